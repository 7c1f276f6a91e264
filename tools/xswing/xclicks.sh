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
# With --aim the road is the aiming cross's instead, once: at the first address of the round,
# plain clicks on the picture left and right of the golfer's aim and press-drag-releases each
# way; the golfer must aim where the click was made, or where the drag let go ("play: aim set"),
# never on the other side of the aim. Then a drag that Esc takes back, and one click on Options,
# which must open the in-game menu; a shot swung, saved and continued; and, in a new game from
# the main menu, the hall of fame's replay of that shot, whose panel's OK must be taken with one
# click. With --fullscreen the game fills the display (--screen WxH, 1024x768 by default) as
# scripts/play starts it; `to` puts the pointer through the picture's scaling.
#
# Usage: tools/xswing/xclicks.sh [--build DIR] [--repeats N] [--out DIR] [--aim] [--fullscreen]
#        [--screen WxH]
# Needs: Xvfb and xdotool (apt-get install xvfb xdotool), a test build with its demo data.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build-test
repeats=10
out=""
aim=0
fullscreen=0
xscreen=1024x768x24
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --repeats) repeats="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --aim) aim=1; shift ;;
    --fullscreen) fullscreen=1; shift ;;
    --screen) xscreen="$2x24"; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--repeats N] [--out DIR] [--aim] [--fullscreen] [--screen WxH]" >&2; exit 2 ;;
  esac
done
. tools/xswing/xcommon.sh
command -v xset >/dev/null && xset m 1 1
[ -n "$out" ] && mkdir -p "$out"

window=""
log=""
game=""
start_game() {  # start_game LOG [ENV...]: the game in the start folder, its window found and focused
  log=$1; shift
  local attempt
  for attempt in 1 2 3; do
    (cd "$start" && env TEEMARK_HOME="$work/home" TEEMARK_WINDOWED=$windowed SDL_AUDIODRIVER=dummy \
      TEEMARK_POINTER_TRACE=1 ASAN_OPTIONS=detect_leaks=0 "$@" "$game_bin" -wireplay) >"$log" 2>&1 &
    game=$!
    pids+=($game)
    # The window as shown once the game has made its picture; started again if it died first.
    game_up "$log" && break
    [ "$attempt" = 3 ] && exit 1
  done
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

# ---- the aiming cross (--aim) ----
faults=0
fault() { echo "  $1: FAULT: $2" >&2; faults=$((faults + 1)); }
# The game's lines since line FROM of its output that say TEXT.
since() { tail -n +"$(($1 + 1))" "$log" | grep -a -- "$2" || true; }
# aim_press NAME X DX: the pointer to X on the picture (y 250), the button pressed there, the
# hand slid DX pixels of the display in ten steps (0: a plain click), the button let go. The
# cross must come up at X and, the release, leave the golfer's aim where the cross stood last:
# at X for a click, on the side the hand went for a drag.
aim_press() {
  local name=$1 x=$2 dx=$3 from up last set before
  to "$x" 250
  sleep 0.3
  shot "$name-before"
  from=$(wc -l <"$log")
  before=$(count "play: aim set")
  if [ "$dx" = 0 ]; then
    xdo click 1
  else
    xdo mousedown 1
    sleep 0.3
    for _ in $(seq 10); do xdo mousemove_relative -- $((dx / 10)) 0; sleep 0.1; done
    sleep 1
    shot "$name-held"
    xdo mouseup 1
  fi
  cue "play: aim set" $((before + 1)) 20 || { fault "$name" "no aim set"; return 0; }
  still 20
  shot "$name-after"
  up=$(since "$from" "play: aim cross" | head -1 | cut -d' ' -f4)
  last=$(since "$from" "play: aim cross" | tail -1 | cut -d' ' -f4)
  set=$(since "$from" "play: aim set" | tail -1 | cut -d' ' -f4)
  echo "  $name: pressed at $x, the cross came up at ${up:-none}, stood last at ${last:-none}; aim set $set"
  [ "$up" = "$x" ] || fault "$name" "the cross came up at ${up:-none}, not under the press at $x"
  [ "$set" = "$last" ] || fault "$name" "the aim ($set) is not where the cross stood ($last)"
  if [ "$dx" = 0 ]; then
    [ "$set" = "$x" ] || fault "$name" "a click at $x aimed at $set"
  elif [ "$dx" -gt 0 ]; then
    [ "$set" -gt "$x" ] || fault "$name" "dragged right from $x, aimed at $set"
  else
    [ "$set" -lt "$x" ] || fault "$name" "dragged left from $x, aimed at $set"
  fi
}

aim_road() {
  cp "$work/quickstart.set" "$work/home/QCKSTART.SET"
  printf 'ready\nwait 300\nclick 176 164\ncue preview-frame 60000\nkey Escape\ncue address 60000\nwait 1000\nrelease\n' \
    >"$work/aim.txt"
  start_game "$work/aim.log" TEEMARK_INPUT="$work/aim.txt"
  cue "play: ready hole 1 player 0 strokes 1" 1 300 || { echo "$0: no address" >&2; cat "$log" >&2; exit 1; }
  sleep 2
  still 60 2
  shot address
  # The golfer aims down the middle of the tee's picture at first: clicks on either side of it,
  # far and near, then drags each way, each from the aim the last one left.
  aim_press click-left 200 0
  aim_press click-right 440 0
  aim_press click-far-left 120 0
  aim_press click-far-right 540 0
  aim_press click-middle 330 0
  aim_press drag-right 250 300
  aim_press drag-left 450 -300
  # A drag that Esc takes back: the aim stays, and the first click on Options opens the menu.
  local from before
  to 300 250
  sleep 0.3
  from=$(wc -l <"$log")
  before=$(since 0 "play: aim set" | tail -1)
  xdo mousedown 1
  sleep 0.3
  for _ in $(seq 5); do xdo mousemove_relative -- 20 0; sleep 0.1; done
  sleep 0.5
  shot esc-held
  xdo key Escape
  sleep 0.5
  xdo mouseup 1
  sleep 1
  still 20
  shot esc-after
  [ -z "$(since "$from" "play: aim set")" ] || fault esc "the release after Esc set the aim"
  echo "  esc: the aim stays (${before:-none})"
  once options-after-esc 40 460 "play: menu rows"
  still 20
  shot menu-after-esc
  xdo key Escape
  sleep 1
  still 20
  # The shot: Swing, the lesson's swing; its panel's SAVE SHOT and OK, each clicked once.
  once swing 312 457 "swing: sampling"
  sleep 0.5
  xdo mousemove 512 384
  lesson_swing
  cue "play: result hole 1 player 0 strokes 1" 1 120 || { fault shot "no panel after the drive"; stop_game; return 0; }
  sleep 2
  still 40
  shot panel
  once save-shot 285 276 "play: choice 254"
  sleep 1
  once ok 306 344 "play: choice 262"
  stop_game
  # The hall of fame replays the shot saved: its panel's OK, clicked once, leads back to the list.
  [ -n "$(ls "$work/home/SAVED/SHOTS/" 2>/dev/null)" ] || { fault replay "no shot saved"; return 0; }
  start_game "$work/hof.log"
  cue "pointer: " 1 300 || true
  still 60 2
  for step in "140 352" "240 414" "100 108"; do
    # shellcheck disable=SC2086
    to $step; sleep 0.3; xdo click 1; sleep 1; still 60 2
  done
  shot hall-of-fame-shot
  to 545 417; sleep 0.3; xdo click 1
  cue "hof: replay ended" 1 120 || { fault replay "the saved shot was not replayed"; stop_game; return 0; }
  still 40
  shot replay-panel
  once replay-ok 306 344 "play: choice 262"
  still 40
  shot replay-after-ok
  stop_game
}

if [ "$aim" = 1 ]; then
  run=aim
  aim_road
  echo "taken $taken/$tried, faults $faults"
  [ "$faults" = 0 ] && [ "$taken" = "$tried" ]
  exit
fi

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
