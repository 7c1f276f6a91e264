#!/usr/bin/env bash
# A new player's tour of the game through real X input, with a screenshot of every screen for a
# person to look at. The game runs under Xvfb on a display of its own, in a start folder of its
# own (a copy of the demo data's, with an uncalibrated mouse as on a first start), and xdotool
# moves, clicks and types as a person would. The game draws its own pointer and reads the
# mouse's relative movements, so a click first pushes the pointer into the top-left corner and
# then moves it by the target's coordinates.
#
# The first run is all real input: calibration, the opening, the main menu, a single round's
# road (course, format, player select, a new player with a trial swing, play options), the hole
# preview, the address and a swing with the mouse, the flight and the after-shot panel, the
# in-game menu and options, both option pages, the hall of fame, the load screen, practice and
# the first lesson with its swing, and the network's road (connection screen, address prompt,
# the lobby hosting alone, the game creation panel). The second run sets a situation up with
# the test build's input script (quick start, the ball a few metres from hole 1's pin) and hands
# the mouse over ("release"): the putt is made with the mouse, then the card.
#
# Usage: tools/xswing/xtour.sh [--build DIR] [--out DIR]
# Needs: Xvfb, xdotool, ImageMagick's import (apt-get install xvfb xdotool imagemagick), a test
# build with its demo data. The screenshots go to --out (default /tmp/xtour), NN-name.png, in
# the order taken; the games' output to game1.log and game2.log there.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build-test
out=/tmp/xtour
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--out DIR]" >&2; exit 2 ;;
  esac
done
for tool in Xvfb xdotool xwd import; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing (apt-get install xvfb xdotool imagemagick)" >&2; exit 1; }
done
[ -x "$build/teemark" ] && [ -f "$build/data/teemark.ini" ] || { echo "$0: no game in $build" >&2; exit 1; }
game_bin="$(cd "$build" && pwd)/teemark"
data="$(cd "$build/data" && pwd)"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
# No pointer acceleration, where xset is at hand: a move of n is n counts (Xvfb moves the
# pointer by XTest's relative motions unaccelerated anyway).
command -v xset >/dev/null && xset m 1 1

# The start folder: the demo data copied (the game writes players, saved games and its settings
# there), the large read-only folders linked; teemark.ini names this folder, as mkdata writes it.
start="$work/start"
mkdir -p "$start" "$work/home"
for entry in "$data"/*; do
  case "$(basename "$entry")" in
    cd|course03) ln -s "$entry" "$start/" ;;
    teemark.ini) ;;
    *) cp -a "$entry" "$start/" ;;
  esac
done
dos_data="C:${data//\//\\}"
dos_start="C:${start//\//\\}"
awk -v from="$dos_data" -v to="$dos_start" '{ while ((i = index($0, from)) > 0) $0 = substr($0, 1, i - 1) to substr($0, i + length(from)); print }' \
  "$data/teemark.ini" >"$start/teemark.ini"

# ---- the player's hands -------------------------------------------------------------------------
window=""
n=0
shot() {  # shot NAME: the game's window as NN-NAME.png
  n=$((n + 1))
  import -window "$window" "$out/$(printf %02d $n)-$1.png" 2>/dev/null || echo "no picture for $1" >&2
}
to() {  # to X Y: the game's pointer to (X, Y) of its 640 x 480 screen
  # The display's own pointer first to the root's far corner (a warp: the game, which reads
  # the raw movements, sees nothing of it), so that the push into the corner has room on the
  # display and none of it is lost at the display's edge while the game is too busy to recentre.
  xdotool mousemove 1023 767
  for _ in 1 2 3 4 5 6 7 8; do xdotool mousemove_relative -- -100 -100; done
  sleep 0.1
  local x=$1 y=$2
  while [ "$x" -gt 0 ] || [ "$y" -gt 0 ]; do
    local dx=$((x > 100 ? 100 : x)) dy=$((y > 100 ? 100 : y))
    xdotool mousemove_relative -- "$dx" "$dy"
    x=$((x - dx)); y=$((y - dy))
  done
  sleep 0.3
}
# look: a fingerprint of what the window shows now.
look() { xwd -silent -id "$window" 2>/dev/null | md5sum; }
# still [MAX] [HOLD]: until the window has not changed for HOLD half-seconds (1), at most MAX
# seconds (20); a moving picture (the opening, the preview, a flight) runs on to the limit.
still() {
  local end=$((SECONDS + ${1:-20})) hold=${2:-1} same=0 a b
  a=$(look)
  while [ "$SECONDS" -lt "$end" ]; do
    sleep 0.5
    b=$(look)
    if [ "$a" = "$b" ]; then
      same=$((same + 1))
      [ "$same" -ge "$hold" ] && return 0
    else
      same=0
    fi
    a=$b
  done
}
# settle BEFORE [MAX]: what an action set off has shown and come to rest: first until the
# window differs from BEFORE (at most MAX seconds, 10: a busy machine runs the game slowly, and
# an action that shows nothing new waits that long), then until it is still.
settle() {
  local end=$((SECONDS + ${2:-10}))
  while [ "$SECONDS" -lt "$end" ] && [ "$(look)" = "$1" ]; do sleep 0.3; done
  still
}
click() {  # click X Y [PAUSE]: pointer there, a click, its effect shown and settled
  to "$1" "$2"
  local before
  before=$(look)
  xdotool click 1
  sleep "${3:-0.5}"
  settle "$before"
}
key() {
  local before
  before=$(look)
  xdotool windowfocus "$window" 2>/dev/null || true
  xdotool key "$1"
  sleep "${2:-0.5}"
  settle "$before"
}
slide() { for _ in $(seq "$1"); do xdotool mousemove_relative -- "$2" "$3" sleep 0.025; done; }  # slide N DX DY
# The swing as the first lesson teaches it: the button held, a slow slide to the right for the
# back swing (N samples of 18 counts), a quick sweep back to the left, let go after impact.
swing() {
  xdotool mousedown 1; sleep 0.05
  slide "${1:-20}" 18 0; sleep 0.05
  slide 10 -43 0
  xdotool mouseup 1
  slide 12 -43 0
}
game_args=""
start_game() {  # start_game LOG [ENV...]: the game (with $game_args) in the start folder, its window found
  local log=$1; shift
  (cd "$start" && env TEEMARK_HOME="$work/home" TEEMARK_WINDOWED=1 SDL_AUDIODRIVER=dummy \
    ASAN_OPTIONS=detect_leaks=0 "$@" "$game_bin" ${game_args:+"$game_args"}) >"$log" 2>&1 &
  game=$!
  pids+=($game)
  window=""
  for _ in $(seq 1200); do  # start-up loads the sound banks: a minute and more on a busy machine
    window=$(xdotool search --name "The Teemark" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "$0: the game's window never came" >&2; cat "$log" >&2; exit 1; }
}
stop_game() { kill "$game" 2>/dev/null || true; wait "$game" 2>/dev/null || true; }

# ---- run 1: a first start, all real input ---------------------------------------------------------
start_game "$out/game1.log"
# The title card stands while the game loads, then the calibration screen comes.
blank=$(look); settle "$blank" 120; still 120 4
title=$(look); settle "$title" 120; shot calibration
click 320 300 1.5; shot calibration-begun
slide 20 -10 0; slide 40 10 0; slide 20 -10 0; slide 20 0 -10; slide 40 0 10; slide 20 0 -10
sleep 1; still; shot calibration-moved
before=$(look); xdotool click 1; settle "$before"; shot calibration-done
before=$(look); xdotool click 1; settle "$before" 30; sleep 3; shot opening
still 120 10; shot main-menu  # the opening's pictures move or change at least every few seconds
# A single round: the course, the format, the players.
click 143 183 2; shot course-select
click 552 403 1.5; shot game-format
click 552 365 1.5; shot player-select
click 218 288 1.5; shot player-create
click 512 152 3; shot trial-swing
click 325 459 1.5; shot trial-swing-ready
swing; sleep 2; still; shot trial-swing-done
click 456 460 1.5; shot player-create-after-trial
click 577 405 1.5; shot player-select-saved
click 150 90 1; click 335 121 1; shot player-select-chosen
click 532 422 1.5; shot play-options
before=$(look); to 563 418; xdotool click 1; settle "$before" 60; sleep 4; shot hole-preview
sleep 5; shot hole-preview-later
click 320 400 3; still 40; shot address
# The first swing: the Swing button, then the lesson's movement.
click 312 457 1.5; shot swing-ready
swing; sleep 1; shot flight
sleep 8; still 40; shot after-shot-panel
click 306 344 5; still 40; shot second-address
click 40 460 1.5; shot in-game-menu
click 77 407 2; shot in-game-options
click 120 137 1.2; shot in-game-options-sound
click 483 395 2
click 40 460 1.2; click 77 430 1.5; shot quit-question
click 266 237 3; shot main-menu-again
# The options, both pages; the hall of fame; the load screen.
click 120 332 1.5; shot options-game
click 120 137 1.2; shot options-sound
click 537 139 1.5; shot options-sound-test
click 483 395 1.5
click 140 352 2; shot hall-of-fame
click 100 107 1.5; shot hall-of-fame-player
click 562 462 2
click 130 203 2; shot load-game
key Escape 2; shot load-game-escaped
# Practice and the first lesson, swung as it teaches.
click 118 223 3; shot practice
click 130 70 3; shot lesson-intro
key space 3; shot lesson-hand
before=$(look); to 368 463; xdotool click 1; settle "$before" 30; shot lesson-first-step
to 460 456; xdotool click 1; sleep 5; to 460 456; xdotool click 1; sleep 5; shot lesson-swing-step
to 330 456; xdotool click 1; sleep 1.5; swing; sleep 2; shot lesson-swing
sleep 6; click 547 456 3; click 547 456 3; shot lesson-ended
key Escape 3; shot main-menu-after-practice
# The network: connection screen, address prompt, the lobby hosting alone, game creation.
click 113 261 3; shot connection
click 264 408 3; shot address-prompt
click 407 232 2
click 378 193 1; click 264 408 4; shot lobby-hosting
click 530 157 3; shot game-create
click 385 179 1; xdotool windowfocus "$window" 2>/dev/null || true; xdotool type --delay 80 "Sunday"; sleep 1
shot game-create-named
key Return 2; shot game-create-ready
click 298 233 4; shot game-room
stop_game

# ---- run 2: a putt on hole 1, set up by the input script, played with the mouse -------------------
cat >"$work/putt.txt" <<'SCRIPT'
ready
wait 300
click 176 164
wait 3000
key Escape
wait 1500
place pin 4
wait 1500
release
SCRIPT
game_args=-wireplay  # no opening: the script's clicks meet the main menu
start_game "$out/game2.log" TEEMARK_INPUT="$work/putt.txt"
for _ in $(seq 1200); do grep -aq "play: placed" "$out/game2.log" && break; sleep 0.1; done
sleep 3; still 40; shot green-address
click 312 457 1.5; shot putt-ready
swing 6; sleep 1; shot putt-rolling
sleep 6; still 40; shot putt-panel
click 306 344 5; still 40; shot after-putt
for _ in 1 2 3; do
  grep -aq "play: card" "$out/game2.log" && break
  click 312 457 1.5; swing 4; sleep 6; still 40; shot putt-again-panel; click 306 344 5; still 40
done
shot card
stop_game
echo "$n screenshots in $out"
