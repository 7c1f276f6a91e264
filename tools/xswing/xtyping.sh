#!/usr/bin/env bash
# Names typed through real X input reach their box whole, on a loaded machine too. The game runs
# under Xvfb on a display of its own and xdotool types as a person's hand: from the main menu a
# single round's road to the player select, then for each name New, a click on the name box, the
# box emptied, the name typed (xdotool type --delay 90: capitals with their shift, doubled letters,
# blanks) and Save. Each saved player is looked for in the player's home afterwards: every name
# must be there whole. With --load N, N busy loops run beside the game for the whole run (a machine
# loaded as players met it: more loops than cores).
#
# Usage: tools/xswing/xtyping.sh [--build DIR] [--out DIR] [--load N] [NAME...]
# Needs: Xvfb, xdotool, xwd and ImageMagick's import, a test build with its demo data. A
# screenshot of each named player's creation screen goes to --out (default /tmp/xtyping).
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build-test
out=/tmp/xtyping
load=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --load) load="$2"; shift 2 ;;
    --) shift; break ;;
    -*) echo "usage: $0 [--build DIR] [--out DIR] [--load N] [NAME...]" >&2; exit 2 ;;
    *) break ;;
  esac
done
names=("$@")
[ ${#names[@]} -gt 0 ] || names=("Hamish" "Isobel" "Hello host" "Bobby Lee" "Moss Ossie" "AAron Bell" "Gillespie" "Kessock")
mkdir -p "$out"
out="$(cd "$out" && pwd)"
rm -f "$out"/*.png
xscreen=1024x768x24
. tools/xswing/xcommon.sh
command -v xset >/dev/null && xset m 1 1

# The load: busy loops, ended with the run (they are ours: their ids go to the clean-up's list).
for _ in $(seq "$load"); do
  sh -c 'while :; do :; done' &
  pids+=($!)
done

log="$out/game.log"
(cd "$start" && env TEEMARK_HOME="$work/home" TEEMARK_WINDOWED=1 SDL_AUDIODRIVER=dummy TEEMARK_POINTER_TRACE=1 \
  ASAN_OPTIONS=detect_leaks=0 "$game_bin") >"$log" 2>&1 &
pids+=($!)
find_window "$log"

n=0
shot() {
  n=$((n + 1))
  import -window "$window" "$out/$(printf %02d $n)-$1.png" 2>/dev/null || echo "no picture for $1" >&2
}
cue() {  # cue TEXT [MAX]
  local end=$((SECONDS + ${2:-120}))
  while [ "$SECONDS" -lt "$end" ]; do grep -aq -- "$1" "$log" && return 0; sleep 0.2; done
  echo "$0: the game never printed \"$1\"" >&2
  return 1
}
look() { xwd -silent -id "$window" 2>/dev/null | md5sum; }
click() {  # click X Y [MAX]
  to "$1" "$2"
  local before
  before=$(look)
  xdotool click 1
  settle "$before" "${3:-10}"
}
key() {
  local before
  before=$(look)
  xdotool windowfocus "$window" 2>/dev/null || true
  xdotool key "$1"
  settle "$before"
}

xdo mousemove 320 240; xdotool windowfocus "$window" 2>/dev/null || true
cue "Intro ended" 300 || true
xdo mousemove 320 240; xdotool windowfocus "$window" 2>/dev/null || true
still 30; shot main-menu
click 143 183 30; shot course-select
click 552 403 30; shot game-format
click 552 365 30; shot player-select
for name in "${names[@]}"; do
  click 218 288 30
  click 222 70
  xdotool windowfocus "$window" 2>/dev/null || true
  xdotool key End
  for _ in $(seq 24); do xdotool key BackSpace; done
  xdotool type --delay 90 "$name"
  still
  shot "typed-${name// /_}"
  key Return
  click 577 405 30; shot "saved-${name// /_}"
done

# Every name whole among what the game saved in the player's home.
saved=$(find "$work/home" -type f -exec strings -n 3 {} + 2>/dev/null || true)
missing=0
for name in "${names[@]}"; do
  if grep -qxF -- "$name" <<<"$saved" || grep -qF -- "$name" <<<"$saved"; then
    echo "saved whole: \"$name\""
  else
    echo "NOT saved whole: \"$name\"" >&2
    missing=$((missing + 1))
  fi
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "names saved whole: $(( ${#names[@]} - missing ))/${#names[@]}"
[ "$missing" = 0 ]
