#!/usr/bin/env bash
# Picks a short putt up through real X input: the test build's input script starts the standard
# quick start, puts the ball 20 cm (8 inches) from hole 1's pin, taps it a few centimetres and
# hands the mouse over to the person ("release"); xdotool then moves the pointer onto PICK UP and
# clicks as xdotool does, the press and the release a moment apart. The hole must end: the game
# prints its score card's line. (A click whose press and release reached the game in one pass of
# its loop used to be lost, and the player's OK then played on from the same spot.)
#
# Usage: tools/xswing/xpickup.sh [--build DIR]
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
click 176 164
wait 3000
key Escape
wait 1500
place pin 0.2
wait 1000
strike 0.01 90 0
release
SCRIPT
log="$work/game.log"
(cd "$start" && TEEMARK_HOME="$work/home" TEEMARK_INPUT="$work/setup.txt" TEEMARK_WINDOWED=1 \
  TEEMARK_FIXED_TIME=1000000 SDL_AUDIODRIVER=dummy exec "$game_bin" -wireplay) >"$log" 2>&1 &
pids+=($!)
wait_for "$log" "play: result" 120 || { echo "no shot result" >&2; cat "$log" >&2; exit 1; }
result=$(grep -a "play: result" "$log" | tail -1)
echo "$result"
case "$result" in *" 260 "*) ;; *) echo "pick up is not offered" >&2; exit 1 ;; esac
sleep 2
window=$(xdotool search --onlyvisible --name . | head -1 || true)
[ -n "$window" ] && xdotool windowfocus "$window" 2>/dev/null || true
# The panel puts the pointer on OK (306, 344); PICK UP stands at (280, 191).
xdotool mousemove_relative -- -26 -153
sleep 0.5
xdotool click 1
if wait_for "$log" "play: card hole" 20; then
  echo "picked up: $(grep -a "play: card" "$log" | tail -1)"
else
  echo "the click on PICK UP did nothing" >&2
  exit 1
fi
