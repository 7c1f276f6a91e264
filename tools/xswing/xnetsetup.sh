#!/usr/bin/env bash
# The network set-up screen through real X input: the test build's input script goes from the
# main menu to the connection screen and hands the mouse and keyboard over ("release"); xdotool
# then presses Set-up, chooses the address book, opens the entry editor with New, types a name
# and a host into its fields, confirms it, and leaves. The book (TKLINKS.LBK of the run's own
# home, where the game writes the player's copy of the data's) must hold the new entry,
# GOLFLNK.INI its connect mode 0, and the game must be back on the connection screen.
#
# The script leaves the game's pointer at (320, 240) of its window, which stands at (80, 60) of
# the 800 x 600 display, so that the display's pointer is there too; every move after that is
# relative, as a hand moves a mouse.
#
# Usage: tools/xswing/xnetsetup.sh [--build DIR]
# Needs: Xvfb and xdotool (apt-get install xvfb xdotool), a test build with its demo data.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build-test
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    *) echo "usage: $0 [--build DIR]" >&2; exit 2 ;;
  esac
done
. tools/xswing/xcommon.sh

cat >"$work/setup.txt" <<'SCRIPT'
wait 300
click 140 262
moveto 320 240
release
SCRIPT
log="$work/game.log"
(cd "$start" && TEEMARK_HOME="$work/home" TEEMARK_INPUT="$work/setup.txt" TEEMARK_WINDOWED=1 \
  TEEMARK_FIXED_TIME=1000000 SDL_AUDIODRIVER=dummy exec "$game_bin" -wireplay) >"$log" 2>&1 &
pids+=($!)
wait_for "$log" "NETSCREEN .* 1100" 60 || { echo "no connection screen" >&2; cat "$log" >&2; exit 1; }
window=$(xdotool search --onlyvisible --name . | head -1 || true)
[ -n "$window" ] || { echo "no game window" >&2; exit 1; }
xdotool windowfocus "$window" 2>/dev/null || true
# A click at a point of the game's 640 x 480 window, reached by a relative move from where the
# pointer is; the press and the release a moment apart.
px=320
py=240
at() {
  xdotool mousemove_relative -- $(($1 - px)) $(($2 - py))
  px=$1
  py=$2
  sleep 0.3
  xdotool click 1
  sleep 0.5
}
at 560 70                                      # Set-up
wait_for "$log" "NETSCREEN .* 2600" 20 || { echo "no set-up screen" >&2; cat "$log" >&2; exit 1; }
at 245 273                                     # the address book
at 565 381                                     # New
wait_for "$log" "NETSCREEN .* 2850" 20 || { echo "no entry editor" >&2; cat "$log" >&2; exit 1; }
at 398 134; xdotool type --delay 80 "desk"; xdotool key Return; sleep 0.3
at 398 153; xdotool type --delay 80 "127.0.0.1"; xdotool key Return; sleep 0.3
at 280 226                                     # OK
sleep 0.5
at 573 468                                     # leave
wait_for "$log" "NETSCREEN .* 1100.*" 20
grep -aq "desk" "$work/home/TKLINKS.LBK" || { echo "the book lacks the new entry" >&2; exit 1; }
grep -aq "ConnectToMode=0" "$work/home/GOLFLNK.INI" || { echo "the connect mode was not written" >&2; exit 1; }
[ "$(grep -ac "NETSCREEN .* 1100" "$log")" -ge 2 ] || { echo "not back on the connection screen" >&2; exit 1; }
echo "entry added through real input; back on the connection screen"
