#!/usr/bin/env bash
# The first click after a real swing, through real X input: the game runs under Xvfb and
# xdotool moves, swings and clicks as a person does. Each repeat is two games:
#
# - a round: the test build's input script takes the quick start (the longest gimme, 61 cm) and
#   lays the ball 0.7 m from hole 1's pin, then hands the mouse and keyboard over; a real putt
#   (Swing, the lesson's movement with a short back swing) leaves the ball within the gimme; on
#   its panel SAVE SHOT is clicked once, then PICK UP once;
# - practice: from the main menu, all real input, Practice, the green's spot, its Swing button
#   clicked once (the golfer addresses the ball), a real swing, and Swing once more.
#
# Each click is made once, where the game says its pointer stands, and counts as taken when the
# game prints what it does ("play: choice 254" for SAVE SHOT, "play: choice 260" for PICK UP,
# "swing: sampling" for Swing). The figure is printed at the end ("taken 60/60").
#
# Usage: tools/xswing/xclicks.sh [--build DIR] [--repeats N] [--out DIR]
# Needs: Xvfb and xdotool (apt-get install xvfb xdotool), a test build with its demo data.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build-test
repeats=10
out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --repeats) repeats="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--repeats N] [--out DIR]" >&2; exit 2 ;;
  esac
done
xscreen=1024x768x24
. tools/xswing/xcommon.sh
command -v xset >/dev/null && xset m 1 1
[ -n "$out" ] && mkdir -p "$out"

window=""
log=""
game=""
start_game() {  # start_game LOG [ENV...]: the game in the start folder, its window found and focused
  log=$1; shift
  (cd "$start" && env TEEMARK_HOME="$work/home" TEEMARK_WINDOWED=1 SDL_AUDIODRIVER=dummy \
    TEEMARK_POINTER_TRACE=1 ASAN_OPTIONS=detect_leaks=0 "$@" "$game_bin" -wireplay) >"$log" 2>&1 &
  game=$!
  pids+=($game)
  find_window "$log"
  xdo mousemove 512 384
  xdotool windowfocus "$window" 2>/dev/null || true
}
stop_game() {
  kill "$game" 2>/dev/null || true
  wait "$game" 2>/dev/null || true
  [ -z "$out" ] || cp "$log" "$out/" 2>/dev/null || true
}
shot() { [ -z "$out" ] || import -window "$window" "$out/$run-$1.png" 2>/dev/null || true; }
# cue TEXT [COUNT] [MAX]: until the game has printed TEXT COUNT times (1), at most MAX seconds (120).
cue() {
  local count=${2:-1} end=$((SECONDS + ${3:-120}))
  while [ "$SECONDS" -lt "$end" ]; do
    [ "$(grep -ac -- "$1" "$log" || true)" -ge "$count" ] && return 0
    sleep 0.2
  done
  return 1
}
count() { grep -ac -- "$1" "$log" || true; }
look() { xwd -silent -id "$window" 2>/dev/null | md5sum; }
taken=0
tried=0
# once NAME X Y TEXT: the pointer to X Y, one click, taken when TEXT comes once more (20 s).
once() {
  local name=$1 x=$2 y=$3 text=$4 before
  before=$(count "$text")
  to "$x" "$y"
  sleep 0.3
  xdo click 1
  tried=$((tried + 1))
  if cue "$text" $((before + 1)) 20; then
    taken=$((taken + 1))
    echo "  $name: taken"
  else
    echo "  $name: NOT taken" >&2
    [ -n "$out" ] && import -window "$window" "$out/$run-$name-lost.png" 2>/dev/null || true
  fi
}

# The quick start's set-up (plain text, as the game reads it too): course 3, stroke play from the
# first tee, hole 1, a gimme of 61 cm, player file 1.
mkdir -p "$work/home"
printf 'Quickstart Version=1.02\r\nCourseID=3\r\nMatchVersion=2.02\r\nMatchType=0\r\nTees=1\r\nMulligans=0\r\nGimmies=61\r\nHole Selection=0\r\nRandomise Holes=0\r\nNumber Of Holes=1\r\nWind Speed=0\r\nWind Variability=0\r\nWeather Dryness=66\r\nUse Handicaps=0\r\nPlay For Handicaps=0\r\nPlayable Holes=1\r\nNumber Of Players=1\r\nPlayerFileNr=00000001\r\nPlayerType=002\n' \
  >"$work/quickstart.set"

# Player file 1, made by the game itself (the single round's road to Choose players, a new
# player saved with his defaults), for the set-up above; headless, by the test build's script.
printf 'ready\nwait 300\nclick 130 184\nsettle 30000\nclick 552 403\nsettle 30000\nclick 552 365\nsettle 30000\nclick 218 288\nsettle 30000\nclick 577 405\nsettle 30000\nquit\n' \
  >"$work/first.txt"
(cd "$start" && TEEMARK_HOME="$work/home" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TEEMARK_INPUT="$work/first.txt" \
  ASAN_OPTIONS=detect_leaks=0 "$game_bin" -wireplay) >"$work/first.log" 2>&1 || true
[ -f "$work/home/SAVED/PLAYERS/00000001.PLR" ] || { echo "$0: no player file 1" >&2; cat "$work/first.log" >&2; exit 1; }

for run in $(seq "$repeats"); do
  echo "repeat $run"
  # ---- the round ----
  cp "$work/quickstart.set" "$work/home/QCKSTART.SET"
  printf 'ready\nwait 300\nclick 176 164\ncue preview-frame 60000\nkey Escape\ncue address 60000\nplace pin 0.7\nwait 1000\nrelease\n' \
    >"$work/round.txt"
  start_game "$work/round$run.log" TEEMARK_INPUT="$work/round.txt"
  cue "play: placed" 1 300 || { echo "$0: the ball was never placed" >&2; cat "$log" >&2; exit 1; }
  sleep 2
  to 312 457
  xdo click 1
  cue "swing: sampling" 1 30 || { to 312 457; xdo click 1; cue "swing: sampling" 1 30; }
  sleep 0.5
  xdo mousemove 512 384
  lesson_swing 4
  if ! cue "play: result hole 1 player 0 strokes 1" 1 120; then
    echo "$0: no panel after the putt" >&2; stop_game; continue
  fi
  sleep 2
  offered=$(grep -a "play: result hole 1 player 0 strokes 1" "$log" | tail -1)
  echo "  $offered"
  case "$offered" in *" 254"*) once save-shot 285 276 "play: choice 254" ;; *) echo "  SAVE SHOT not offered" >&2 ;; esac
  sleep 1
  shot saved
  case "$offered" in *" 260"*) once pick-up 280 191 "play: choice 260" ;; *) echo "  PICK UP not offered" >&2 ;; esac
  stop_game

  # ---- practice ----
  start_game "$work/practice$run.log"
  cue "pointer: " 1 300 || true
  still 60 2
  shot menu
  to 118 223; xdo click 1; still 60 2
  shot practice
  to 410 317; xdo click 1; still 60 2
  shot green
  once practice-swing 312 440 "swing: sampling"
  sleep 0.5
  xdo mousemove 512 384
  lesson_swing 5
  # The ball rolls out and the golfer stands at it again, the Swing button back.
  sleep 2
  still 60 2
  once practice-swing-again 312 440 "swing: sampling"
  stop_game
done
echo "taken $taken/$tried"
