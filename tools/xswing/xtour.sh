#!/usr/bin/env bash
# A new player's tour of the game through real X input, with a screenshot of every screen for a
# person to look at. The game runs under Xvfb on a display of its own, in a start folder of its
# own (a copy of the demo data's, with an uncalibrated mouse as on a first start), and xdotool
# moves, clicks and types as a person would. The game draws its own pointer, which follows the
# display's pointer outside a swing (the swing and the calibration read the mouse's own
# movements); its test build tells where its pointer is (TEEMARK_POINTER_TRACE), and every move is
# made again until the pointer is where it was meant to be. Each step waits
# for what the game shows: the lines its test build prints (an address, a shot's panel, a card,
# a lesson's step, a network screen) and the window's picture coming to rest.
#
# Run 1 is all real input: calibration, the opening, the main menu, a single round's road
# (course, format, player select, a new player with a trial swing, play options), the hole
# preview, the address and a swing with the mouse, the flight and the after-shot panel with its
# SAVE SHOT, the in-game menu and options, both option pages, the hall of fame with the saved
# shot replayed, the load screen, practice and
# the first lesson with its swing, and the network's road (connection screen, address prompt,
# the lobby hosting alone, the game creation panel). Runs 2 and 3 set a situation up with the
# test build's input script and hand the mouse and keyboard over ("release"): in run 2 the ball
# lies 4 m from hole 1's pin and is putted with the mouse, dropped two yards back from the
# in-game menu and putted again; in run 3 it lies 8 inches from the hole after a tap, and
# PICK UP then OK end the hole, the card comes and its Save saves the game; back on the card its
# Next goes on.
#
# Run 4 takes the chip lesson (Practice, the seventh lesson spot, Easy) as its texts say, and run 5
# a tournament's first hole; both all real input from the main menu. Run 14 chips three times in
# that lesson, taking the comment's box as it empties and as its words come back. Run 15 plays a
# match against two computer golfers and asks to quit as the first decides: his result panel,
# and the second golfer's whole turn beneath the question.
#
# With --fullscreen the game fills the display (as scripts/play starts it) instead of a 640 x 480
# window, and --screen WxH sizes the display (1024x768 by default): the pointer is put through the
# game's scaling of its picture to the screen.
#
# Runs 9 to 11 measure the swing itself on a fresh home: 9 the calibration as its screen says (the
# figures it stores), then, under that calibration, 8 the swing screen's drive for the same
# lesson swing (--carries N of them), 11 the first lesson's capture step swung three times (each
# swing's end and its comment timed) and 10 a quick start's round of --swings N swings (20), each
# swing's address, shot and panel told; tools/xswing/xmodes.sh runs them in every mode.
#
# Run 13 shows what the screens tell a player, all real input from the main menu: hole previews
# (a round of one chosen hole each: holes 2 and 17 in yards, then Metric and holes 2, 5, 8 and 12)
# shot every 2 s with the course's length; a computer golfer's turn (Esc at his address, his first
# result panels); and, the ball put there by the input script, the golfer at the view's left edge
# under the plan inset.
#
# Usage: tools/xswing/xtour.sh [--build DIR] [--out DIR] [--runs "1 2 ... 15"] [--fullscreen] [--screen WxH]
#                              [--carries N] [--swings N]
# Needs: Xvfb, xdotool, ImageMagick's import (apt-get install xvfb xdotool imagemagick), a test
# build with its demo data. The screenshots go to --out (default /tmp/xtour), NN-name.png, in
# the order taken (times.txt says when each was taken); the games' output to gameN.log there.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build-test
out=/tmp/xtour
runs="1 2 3"
fullscreen=0
screen=1024x768
carries=1
swings=20
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --carries) carries="$2"; shift 2 ;;
    --swings) swings="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --fullscreen) fullscreen=1; shift ;;
    --screen) screen="$2"; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--out DIR] [--runs \"1 2 3\"] [--fullscreen] [--screen WxH] [--carries N] [--swings N]" >&2
       exit 2 ;;
  esac
done
for tool in xwd import; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing (apt-get install x11-apps imagemagick)" >&2; exit 1; }
done
mkdir -p "$out"
out="$(cd "$out" && pwd)"
# The display, the work folder and their clean-up as every real-input script has them; the start
# folder is a first start's, made below.
xscreen=${screen}x24 xstart=own
. tools/xswing/xcommon.sh
data="$(cd "$build/data" && pwd)"
# No pointer acceleration, where xset is at hand: a move of n is n counts (Xvfb moves the
# pointer by XTest's relative motions unaccelerated anyway).
command -v xset >/dev/null && xset m 1 1

# The start folder: the demo data copied, the large folders linked; teemark.ini names this
# folder, as mkdata writes it. The game only reads here: the players, saved games and settings
# it writes go to the player's home ($work/home).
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
log=""
n=0
shot() {  # shot NAME: the game's window as NN-NAME.png
  n=$((n + 1))
  import -window "$window" "$out/$(printf %02d $n)-$1.png" 2>/dev/null || echo "no picture for $1" >&2
  echo "$(date +%T) $(printf %02d $n)-$1" >>"$out/times.txt"
}
# cue TEXT [COUNT] [MAX]: until the game has printed TEXT COUNT times (1), at most MAX seconds
# (120); false when it never did.
cue() {
  local count=${2:-1} end=$((SECONDS + ${3:-120}))
  while [ "$SECONDS" -lt "$end" ]; do
    [ "$(grep -ac -- "$1" "$log")" -ge "$count" ] && return 0
    sleep 0.2
  done
  echo "$0: the game never printed \"$1\" ($count)" >&2
  return 1
}
# look: a fingerprint of what the window shows now.
look() { xwd -silent -id "$window" 2>/dev/null | md5sum; }
# moving: true when a tenth of the window or more changed within half a second (a preview's
# flight over the hole), false for a picture at rest but for the flag and the wind's sign.
moving() {
  import -window "$window" "$work/moving-a.png" 2>/dev/null || return 1
  sleep 0.5
  import -window "$window" "$work/moving-b.png" 2>/dev/null || return 1
  local changed total
  changed=$(compare -metric AE -fuzz 8% "$work/moving-a.png" "$work/moving-b.png" null: 2>&1 >/dev/null | cut -d' ' -f1)
  total=$(identify -format '%[fx:w*h]' "$work/moving-a.png" 2>/dev/null)
  awk -v c="${changed:-0}" -v t="${total:-1}" 'BEGIN { exit !(c >= t / 10) }'
}
press() {  # press [BUTTON]: a click where the pointer is, its effect shown and settled
  local before
  before=$(look)
  xdotool click "${1:-1}"
  settle "$before"
}
click() {  # click X Y [MAX]: pointer there, a click, its effect shown and settled (MAX: settle's)
  to "$1" "$2"
  local before
  before=$(look)
  xdotool click 1
  settle "$before" "${3:-10}"
}
key() {  # key NAME: a key, its effect shown and settled
  local before
  before=$(look)
  xdotool windowfocus "$window" 2>/dev/null || true
  xdotool key "$1"
  settle "$before"
}
tap() { to "$1" "$2"; xdotool click 1; }  # tap X Y: a click there; the caller waits for what it does
slide() { for _ in $(seq "$1"); do xdo mousemove_relative -- "$2" "$3" sleep 0.025; done; }  # slide N DX DY
# sweep DX DY: one quick sweep, six reports of DX DY 20 ms apart in one go of the hand (an
# xdotool started for each report leaves still samples between them, and the calibration's
# median of three would read a still hand).
sweep() {
  local args=()
  for _ in $(seq 6); do args+=(mousemove_relative -- "$1" "$2" sleep 0.02); done
  xdo "${args[@]}"
}
# The calibration as its screen says, once the round has begun: first slow slides (10 counts a
# report, as a player who read "slowly" made them) and a click, which the screen does not take
# (it asks for quicker sweeps); then quick sweeps each way like a swing's through stroke (120
# counts a report, the calibration the whole-program tests have), and a click. The figures as
# the screen shows them after each, and the confirmation's left button follows (the caller's).
calibrate() {
  slide 20 -10 0; slide 40 10 0; slide 20 -10 0; slide 20 0 -10; slide 40 0 10; slide 20 0 -10
  sleep 1; still; shot calibration-slow
  press; shot calibration-too-slow
  sweep -120 0; sweep 120 0; sweep 0 -120; sweep 0 120
  sleep 1; still; shot calibration-moved
  press; shot calibration-done
}
# The swing as the first lesson teaches it (xhand.sh), from the display's middle.
swing() { xdo mousemove 512 384; lesson_swing "$@"; }
# swing_at X Y [N]: the Swing button at (X, Y) clicked and, as soon as the game samples the swing,
# the lesson's movement (N samples of back swing) made from where the hand is, as a person who
# has read "click Swing, hold the left button..." makes it. Once the game samples, every movement
# of the pointer is the swing's: the pointer carried to the display's middle first is read as a
# back swing or a sweep through the ball before the press meant to start it (the press after a
# back swing ends a lesson's capture, a sweep without the button is a swing of its own), and a
# hand that waits for the picture to come to rest first has held the mouse still for 9 s and more,
# which the lesson answers with "Move the mouse to swing.". False when no sampling began.
swing_at() {
  local sampled
  sampled=$(grep -ac "swing: sampling" "$log" || true)
  # A swing the game samples already (a click that ended the preview may have started it) is
  # swung as it is: Swing is not there to click. A lesson's address has no "play: ready": its
  # steps and its shots' ends say the last sampling is over (the teacher's swing samples too).
  if ! grep -a "play: ready\|swing: sampling\|lesson: step\|lesson: after shot" "$log" | tail -1 |
      grep -q "swing: sampling"; then
    to "$1" "$2"
    xdotool click 1
    cue "swing: sampling" $((sampled + 1)) 30 || return 1
  fi
  sleep 0.3
  lesson_swing "${3:-20}"
}
game_args=""
# start_game LOG [ENV...]: the game (with $game_args) in the start folder, its window found; a
# game that dies before its window comes is started again (xcommon.sh's game_up), twice at most.
start_game() {
  log=$1; shift
  local attempt
  for attempt in 1 2 3; do
    (cd "$start" && env TEEMARK_HOME="$work/home" TEEMARK_WINDOWED=$windowed SDL_AUDIODRIVER=dummy \
      TEEMARK_POINTER_TRACE=1 ASAN_OPTIONS=detect_leaks=0 "$@" "$game_bin" ${game_args:+"$game_args"}) >"$log" 2>&1 &
    game=$!
    pids+=($game)
    game_up "$log" && return 0
  done
  exit 1
}
stop_game() { kill "$game" 2>/dev/null || true; wait "$game" 2>/dev/null || true; }
# The mouse calibrated to +-120 counts each way, as the whole-program tests have it: the runs
# after the first start swing the same whether the first ran or not. The player's own copy of
# teemark.ini (in his home, once the first start has calibrated) is the one the game reads.
calibrated() {
  local ini="$work/home/teemark.ini"
  [ -f "$ini" ] || ini="$start/teemark.ini"
  awk 'BEGIN{skip=0}
       /^\[Mouse\]/{print; print "Dirn=RIGHTHANDED\nMinX=-120\nMaxX=120\nMinY=-120\nMaxY=120\nMouseType=4294967295"; skip=1; next}
       /^\[/{skip=0}
       !skip{print}' "$ini" >"$work/teemark.ini"
  mv "$work/teemark.ini" "$ini"
}

# ---- run 1: a first start, all real input ---------------------------------------------------------
run_first_start() {
start_game "$out/game1.log"
# The title card stands while the game loads, then the calibration screen comes.
blank=$(look); settle "$blank" 120; still 120 4
title=$(look); settle "$title" 120; shot calibration
click 320 300; shot calibration-begun
calibrate
before=$(look); xdotool click 1; settle "$before" 30; sleep 3; shot opening
# The display has no window manager: its focus follows the pointer, and the calibration's slides
# may have left the display's pointer outside the game's window, with the focus (and so the
# keys) elsewhere. Put back over the window (a warp), as a person's pointer would be.
xdo mousemove 320 240; xdotool windowfocus "$window" 2>/dev/null || true
cue "Intro ended" 1 300 || true; still; shot main-menu
# A single round: the course, the format, the players.
click 143 183; shot course-select
click 552 403; shot game-format
click 552 365; shot player-select
click 218 288; shot player-create
click 512 152 30; shot trial-swing
click 325 459; shot trial-swing-ready
swing; sleep 2; still; shot trial-swing-done
click 456 460; shot player-create-after-trial
click 577 405; shot player-select-saved
click 150 90; click 335 121; shot player-select-chosen
click 532 422; shot play-options
click 563 418 60; sleep 4; shot hole-preview
sleep 5; shot hole-preview-later
click 320 400; cue "play: ready hole 1 player 0 strokes 1"; still 40; shot address
# The first swing: the Swing button, then the lesson's movement.
click 312 457; shot swing-ready
swing; sleep 1; shot flight
cue "play: result hole 1 player 0 strokes 1"; still 40; shot after-shot-panel
# SAVE SHOT writes the shot's file (and beeps); the hall of fame replays it below.
click 285 276; shot shot-saved
ls "$work/home/SAVED/SHOTS/" 2>/dev/null | grep -q . || echo "$0: SAVE SHOT wrote no shot file in the player's home" >&2
click 306 344; cue "play: ready hole 1 player 0 strokes 2"; still 40; shot second-address
click 40 460; shot in-game-menu
click 77 407; shot in-game-options
click 120 137; shot in-game-options-sound
click 483 395
click 40 460; click 77 430; shot quit-question
click 266 237 30; shot main-menu-again
# The options, both pages; the hall of fame; the load screen.
click 120 332; shot options-game
click 120 137; shot options-sound
click 537 139; shot options-sound-test
click 483 395
click 140 352; shot hall-of-fame
click 100 107; shot hall-of-fame-player
# The saved shot: the Shots page, its first line, Replay; the replay's panel and its OK.
click 240 414; shot hall-of-fame-shots
click 100 108; shot hall-of-fame-shot
click 545 417; cue "hof: replay ended" 1 120 || echo "$0: the saved shot was not replayed" >&2
still 40; shot hall-of-fame-replay
click 306 344; shot hall-of-fame-after-replay
click 562 462
click 130 203; shot load-game
loadscreen=$(look); key Escape; shot load-game-escaped
# Esc leaves the load screen as its Back does; should it stand, the tour says so and uses Back.
if [ "$(look)" = "$loadscreen" ]; then echo "$0: Esc left the load screen standing" >&2; click 557 435; fi
# Practice and the first lesson, swung as it teaches.
click 118 223; shot practice
click 130 70 30; shot lesson-intro
cue "lesson: hand choice"; still; shot lesson-hand
# The opening talk goes on by itself once its text and speech are done (its text window presses
# Next): the teacher's own swing follows, then the talk on the mouse, which waits at the first
# swing step. A click on Next made when the talk's picture came to rest would meet the step
# after it, so the tour waits on the lesson's own lines instead.
click 368 463 30; cue "lesson: step 4 INTRO01"; shot lesson-first-step
cue "lesson: step 0 DEMOINT" 1 180; shot lesson-demonstration
cue "lesson: step 2 INTRO04" 1 180; still; shot lesson-second-talk
# The movement as this step's text asks it (Swing, the button held through the back swing and the
# sweep, let go): commented on, and the swing over by itself, the panel back.
click 330 456; swing; cue "lesson: after shot" 2; still; shot lesson-capture
click 460 456; cue "lesson: step 3 INTRO06"; still; shot lesson-swing-step
click 330 456; swing; cue "lesson: after shot" 3; still; shot lesson-swing
# End: the practice screen again (the lesson was started from it); Esc leaves it for the menu.
click 547 456; cue "lesson: button 1283"; still; shot lesson-ended
key Escape; shot main-menu-after-practice
# The network: connection screen, address prompt, the lobby hosting alone, game creation.
click 113 261; cue "NETSCREEN [0-9]* 1100"; still; shot connection
click 264 408; cue "NETSCREEN [0-9]* 4650"; still; shot address-prompt
click 407 232
click 378 193; click 264 408; cue "NETSCREEN [0-9]* 1107"; still; shot lobby-hosting
click 530 157; shot game-create
click 385 179; xdotool windowfocus "$window" 2>/dev/null || true; xdotool type --delay 80 "Sunday"; still
shot game-create-named
key Return; shot game-create-ready
click 298 233; shot game-room
stop_game
}

# The input script's start of runs 2 and 3: the main menu's quick start, the hole's preview
# ended with Esc; the test build's verbs and "release" follow.
quick_start_script() { printf 'ready\nwait 300\nclick 176 164\nwait 3000\nkey Escape\nwait 1500\n'; }

# ---- run 2: putts with the mouse on hole 1's green, the drop, the card ------------------------------
# The input script sets the situation up (the quick start, the ball 4 m from the pin) and hands
# the mouse and keyboard over; everything after that is real input.
run_green() {
{ quick_start_script; printf 'place pin 4\nwait 1500\nrelease\n'; } >"$work/green.txt"
game_args=-wireplay  # no opening: the script's clicks meet the main menu
calibrated
start_game "$out/game2.log" TEEMARK_INPUT="$work/green.txt"
cue "play: placed" 1 300; still 40; shot green-address
# The first putt, swung with the mouse: the Swing button, a short back swing, the sweep.
click 312 457; shot putt-ready
swing 14; sleep 1; shot putt-rolling
cue "play: result hole 1 player 0 strokes 1"; still 40; shot putt-panel
click 306 344; cue "play: ready hole 1 player 0 strokes 2"; still 40; shot after-putt
# The in-game menu's drop: its row, two yards farther back with the down arrow, OK.
click 40 460; shot in-game-menu-green
click 79 317; shot drop-panel
key Down; key Down; shot drop-moved
click 372 389; cue "drop: confirmed"; cue "play: ready hole 1 player 0 strokes 3"; still 40; shot after-drop
# Putts until the hole ends (holed, or picked up within the gimme), at most four more: the
# lesson's movement with a back swing to suit the distance (its full 20 samples sent the ball
# some 8.5 m on this green, 6 samples half a metre: about as the square of the back swing).
for stroke in 3 4 5 6; do
  metres=$(grep -a "play: result hole 1 player 0 strokes" "$log" | tail -1 | sed 's/.* topin \([0-9.]*\) .*/\1/')
  samples=$(awk -v d="${metres:-4}" 'BEGIN { n = int(20 * sqrt(d / 8.5) + 0.5); print (n < 4 ? 4 : n > 20 ? 20 : n) }')
  click 312 457; swing "$samples"; cue "play: result hole 1 player 0 strokes $stroke" 1 180; still 40
  shot "putt-$stroke-panel"
  if grep -a "play: result hole 1 player 0 strokes $stroke" "$log" | grep -q " 260"; then
    click 280 191 30; break  # PICK UP
  fi
  click 306 344 30
  grep -aq "play: card" "$log" && break
done
if cue "play: card hole 1" 1 20; then still 40; shot green-card; fi
stop_game
}

# ---- run 3: a ball 8 inches from the hole picked up, then OK; the card saved ----------------------
run_pick_up() {
{ quick_start_script; printf 'place pin 0.2\nwait 1000\nstrike 0.01 90 0\nrelease\n'; } >"$work/pickup.txt"
game_args=-wireplay
calibrated
start_game "$out/game3.log" TEEMARK_INPUT="$work/pickup.txt"
cue "play: result hole 1 player 0 strokes 1" 1 300; still 40; shot pick-up-panel
grep -a "play: result" "$log" | tail -1 | grep -q " 260" || echo "$0: PICK UP is not offered 8 inches from the hole" >&2
# PICK UP, then OK where the panel's OK stood, as the player who met the fault did.
to 280 191; xdotool click 1; sleep 0.3
click 306 344 30; cue "play: card hole 1" 1 60; still 40; shot pick-up-card
if grep -aq "play: ready hole 1 player 0 strokes 2" "$log"; then
  echo "$0: after PICK UP and OK the player plays on from the same spot" >&2
fi
# The card's Save, then the save screen's Save into the first empty slot.
click 80 466; shot save-screen
click 525 386; shot saved
ls "$work/home/SAVED/GAMES/" 2>/dev/null | grep -q . || echo "$0: no saved game in the player's home" >&2
# Back on the card it takes its buttons as before the save: Next goes on (it once stayed grey
# and deaf, only Esc going on).
click 525 431; shot card-after-save
before=$(look)
to 576 466; xdotool click 1; settle "$before" 30
[ "$(look)" != "$before" ] || echo "$0: the card's Next does nothing after a save" >&2
still 40; shot card-next
stop_game
}

# ---- run 4: the chip lesson (Practice, the seventh lesson spot, Easy), done by following its texts --
# All real input from the main menu on: the lesson's talk, its video and the teacher's chip play
# by themselves; at its swing step the texts say to click Swing, hold the button, slide back and
# sweep through. Each swing must count at its first press and end by itself: the ball flies and
# the panel comes back, nothing left hanging with the pointer hidden.
run_chip_lesson() {
game_args=-wireplay
calibrated
start_game "$out/game4.log"
blank=$(look); settle "$blank" 120; still 120 4; shot chip-main-menu
click 118 223; shot chip-practice
click 467 138 30; shot chip-lesson-hole
click 42 401; cue "lesson: step 1 DEMO23" 1 240; shot chip-demonstration
cue "lesson: step 3 L23D" 1 240; still 60; shot chip-swing-step
local ends=0 before
for attempt in 1 2; do
  ends=$(grep -ac "lesson: after shot" "$log" || true)
  click 330 456; shot "chip-swing-$attempt-ready"
  swing 8
  sleep 1; shot "chip-swing-$attempt-1s"
  sleep 2; shot "chip-swing-$attempt-3s"
  if cue "lesson: after shot" $((ends + 1)) 20; then
    still 40; shot "chip-swing-$attempt-over"
  else
    echo "$0: the chip lesson's swing $attempt never ended by itself" >&2
    shot "chip-swing-$attempt-hanging"
    key Escape; still 40; shot "chip-swing-$attempt-escaped"
  fi
done
grep -a "lesson: \|swing: \|play: " "$log" | tail -40 >&2 || true
stop_game
}

# ---- run 5: a tournament's first hole, all real input ---------------------------------------------
# Main menu, Tournament, the set-ups with their defaults, a new player made on the field's player
# select, Start; the round's box answered with its button, the standings' Next, the first hole's
# preview skipped, the tee shot swung with the mouse, its panel's OK, and the second shot's address.
run_tournament() {
game_args=-wireplay
calibrated
start_game "$out/game5.log"
blank=$(look); settle "$blank" 120; still 120 4; shot tour-main-menu
click 110 297 30; shot tour-course-select
click 552 403 30; shot tour-setup
click 552 362 30; shot tour-match-setup
click 552 362 30; shot tour-player-select
click 200 286 30; shot tour-player-create
click 577 405 30; shot tour-player-saved
click 200 92; shot tour-player-in-field
click 532 422 30; shot tour-play-options
click 563 418 60; sleep 2; still 40 2; shot tour-round-box
# The box's OK, where the round's message box puts it (one button between the two places).
click 319 237 30; shot tour-standings
grep -aq "play: ready" "$log" && echo "$0: the round began without its box answered" >&2
click 576 466 60; sleep 3; shot tour-preview
click 320 400; cue "play: ready hole 1 player 0 strokes 1" 1 180; still 40; shot tour-address
grep -a "play: ready hole" "$log" | head -1 | grep -q "hole 1 " || echo "$0: the tournament did not start on hole 1" >&2
click 312 457; shot tour-swing-ready
swing; sleep 1; shot tour-flight
cue "play: result hole 1 player 0 strokes 1" 1 180; still 40; shot tour-after-shot
click 306 344; cue "play: ready hole 1 player 0 strokes 2" 1 180; still 40; shot tour-second-address
stop_game
}

# ---- run 6: a new player on a fresh home, all real input ---------------------------------------------
# The calibration as its words say; Game settings' Match play (Singles keeps its mark); the stored
# computer golfers listed under Choose players, by their named kind, on a home that has made none; a new player named
# by typing; a match against a stored computer golfer: the first lesson's swing at the first tee
# (its length from the game's line), two holes, the quit, and the hall of fame's figures.
run_new_player() {
game_args=""
rm -rf "$work/home"; mkdir -p "$work/home"
start_game "$out/game6.log"
blank=$(look); settle "$blank" 120; still 120 4
title=$(look); settle "$title" 120; shot np-calibration
click 320 300; shot np-calibration-begun
calibrate
before=$(look); xdotool click 1; settle "$before" 30
grep -a -A5 '^\[Mouse\]' "$work/home/teemark.ini" >"$out/np-mouse.txt" 2>/dev/null || echo "no calibration stored" >"$out/np-mouse.txt"
sleep 2; shot np-opening
xdo mousemove 320 240; xdotool windowfocus "$window" 2>/dev/null || true
cue "Intro ended" 1 300 || true; still; shot np-main-menu
click 143 183; shot np-course-select
click 552 403; shot np-game-format
click 150 120; shot np-match-play
click 552 365; shot np-player-select
click 218 288; shot np-player-create
# The name box: a click shows the given name chosen, the first key replaces it.
click 220 70; shot np-name-chosen
xdotool windowfocus "$window" 2>/dev/null || true; xdotool type --delay 90 "Golfer"; still; shot np-name-typed
key Return; shot np-name-kept
click 577 405; shot np-player-saved
# The named kinds of player beside the stored list: the computer golfers (the demo data's, on a
# fresh home), then the people again.
click 58 96; shot np-computer-golfers
to 150 110; sleep 1; still; shot np-computer-details
click 150 90; shot np-computer-chosen
click 58 70; shot np-people
click 150 90; shot np-players-chosen
click 532 422; shot np-play-options
click 563 418 60; sleep 4; shot np-preview
# The computer golfer was chosen first: he is player 0 and plays by himself, the new player is 1.
me=1
click 320 400; cue "play: ready hole 1 player $me" 1 240; still 40; shot np-address
# The first lesson's swing at the first tee, under the calibration made above.
click 312 457; shot np-swing-ready
swing; sleep 1; shot np-flight
cue "play: result hole 1 player $me strokes 1" 1 180; still 40; shot np-after-swing
grep -a "play: result hole 1 player $me strokes 1\|distance" "$log" | head -3 >"$out/np-swing.txt"
play_two_holes
# The third hole's first address of the player's own, then the in-game menu's Quit and Yes.
cue "play: ready hole 3 player $me" 1 300 && still 40 && shot np-hole-3
click 40 460; click 77 430; shot np-quit-question
click 266 237 30; still 40; shot np-main-menu-after-round
click 140 352; shot np-hall-of-fame
click 100 107; shot np-hall-of-fame-player
click 562 462
stop_game
}

# The match's first two holes played on with the mouse from wherever the first swing left the
# ball, until the second hole's card: the player's addresses swung as the lesson teaches (a full
# swing from afar, a shorter back swing near the green and on it, as the square of the back swing
# goes with the distance), his panels' OK (PICK UP once a hole has taken eight strokes), the
# computer golfer's panels left to themselves and answered with OK only when they stand; the
# first card's Next and the next hole's preview ended with a click.
play_two_holes() {
  local seen=0 lines last topin=200 lie=0000 end=$((SECONDS + 1200)) before samples
  while [ "$SECONDS" -lt "$end" ]; do
    lines=$(grep -ac 'play: ready hole\|play: result hole\|play: card hole' "$log" || true)
    if [ "$lines" -le "$seen" ]; then sleep 0.3; continue; fi
    seen=$lines
    last=$(grep -a 'play: ready hole\|play: result hole\|play: card hole' "$log" | tail -1)
    echo "$(date +%T) $last" >>"$out/np-holes.txt"
    case "$last" in
      "play: ready hole "*" player $me "*)
        still 40
        case "$lie" in
          ??01|??02) samples=$(awk -v d="$topin" 'BEGIN { n = int(20 * sqrt(d / 8.5) + 0.5); print (n < 4 ? 4 : n > 20 ? 20 : n) }') ;;
          *) samples=$(awk -v d="$topin" 'BEGIN { n = d > 60 ? 20 : int(20 * sqrt(d / 60) + 0.5); print (n < 6 ? 6 : n) }') ;;
        esac
        click 312 457; swing "$samples" ;;
      "play: result hole "*" player $me "*)
        topin=$(echo "$last" | sed 's/.* topin \([0-9.]*\) .*/\1/')
        lie=$(echo "$last" | sed 's/.* lie \([0-9a-f]*\) .*/\1/')
        still 40
        if echo "$last" | grep -q " 260" && [ "$(echo "$last" | sed 's/.* strokes \([0-9]*\) .*/\1/')" -ge 8 ]; then
          click 280 191 30
        else
          click 306 344 30
        fi ;;
      "play: result hole "*)
        cue "play: ready hole\|play: card hole" "$(( $(grep -ac 'play: ready hole\|play: card hole' "$log") + 1 ))" 20 ||
          { still 40; click 306 344 30; } ;;
      "play: card hole 1"*)
        still 40; shot np-card-hole-1
        click 576 466 60; sleep 3; click 320 400; topin=200; lie=0000 ;;
      "play: card hole 2"*)
        still 40; shot np-card-hole-2
        click 576 466 60; sleep 3; click 320 400
        return 0 ;;
    esac
  done
  echo "$0: the match's second card never came" >&2
  shot np-holes-stuck
}

# The game's output with the wall clock's time on each line, as it comes: how long a lesson's
# comment takes after the swing's end.
stamped() { tail -s 0.05 -n +1 -F "$1" 2>/dev/null | python3 -u -c '
import sys, datetime
for line in sys.stdin:
    sys.stdout.write(datetime.datetime.now().strftime("%H:%M:%S.%f")[:-3] + " " + line)' >"$2" & pids+=($!); }

# ---- run 7: on the new home (run 6's calibration), the practice green and the first lesson -------
# The practice screen's putting spot: Options and Esc (the menu closes, the green stays), a short
# putt with its label and the ball at rest before it is put back; then the first lesson's swing
# step swung three times, each swing's end and its comment timed.
run_new_home_practice() {
game_args=-wireplay
local fresh=0
[ -f "$work/home/teemark.ini" ] || fresh=1
start_game "$out/game7.log"
stamped "$log" "$out/game7.stamped"
blank=$(look); settle "$blank" 120; still 120 4
if [ "$fresh" = 1 ]; then
  # Run without run 6 before it: the home is new, and the calibration comes first.
  title=$(look); settle "$title" 120; shot nh-calibration
  click 320 300; calibrate
  before=$(look); xdotool click 1; settle "$before" 30
  xdo mousemove 320 240; xdotool windowfocus "$window" 2>/dev/null || true
  still 120 4
fi
shot nh-main-menu
click 118 223; shot nh-practice
click 548 279 30; cue "lesson: tee 11" 1 60; still 40; shot nh-green
click 35 462; shot nh-green-options
key Escape; shot nh-green-options-escaped
click 313 441; cue "swing: sampling" 1 20 || true; sleep 0.3
xdo mousemove 512 384; lesson_swing 6
cue "lesson: ball at rest" 1 120; shot nh-putt-at-rest
cue "lesson: ball put back" 1 30; still 40; shot nh-putt-put-back
grep -a "lesson: distance\|lesson: label\|lesson: ball" "$log" >"$out/nh-putt.txt"
key Escape; shot nh-practice-again
click 130 70 30; cue "lesson: hand choice" 1 120; still; shot nh-lesson-hand
click 368 463 30; cue "lesson: step 2 INTRO04" 1 300; still; shot nh-swing-step
local after
for i in 1 2 3; do
  after=$(grep -ac "lesson: after shot" "$log" || true)
  click 330 456; swing
  echo "$(date +%T.%3N) swing $i ended (the hand let go)" >>"$out/nh-lesson-times.txt"
  cue "lesson: after shot" $((after + 1)) 60 || true
  sleep 4; shot "nh-swing-$i-comment"
  still 40
done
sleep 2
grep -a "lesson: feedback\|lesson: after shot\|swing: sampling\|lesson: step" "$out/game7.stamped" >>"$out/nh-lesson-times.txt"
stop_game
}

# ---- run 8: the swing screen under run 6's (or 9's) calibration: the lesson's movement, its drive -
# --carries N times, each in a game of its own; carry.txt has one line a drive.
run_new_home_swing() {
local i
for i in $(seq "$carries"); do
  log="$out/game8-$i.log"
  local attempt
  for attempt in 1 2 3; do
    (cd "$start" && TEEMARK_HOME="$work/home" TEEMARK_TEST_SCREEN=swing TEEMARK_WINDOWED=$windowed \
      TEEMARK_FIXED_TIME=1000000 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 exec "$game_bin" -wireplay) >"$log" 2>&1 &
    game=$!; pids+=($game)
    # A game that died while its window was made is started again, as start_game does.
    for _ in $(seq 1200); do grep -aq "swing: ready" "$log" && break; kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
    grep -aq "swing: ready" "$log" && break
    stop_game; cat "$log" >>"$log.died"; echo "$0: the swing screen's game ended at its start (attempt $attempt)" >&2
  done
  cue "swing: ready" 1 120
  window=$(xdotool search --name "The Teemark" 2>/dev/null | head -1 || true)
  sleep 0.5; xdotool windowfocus "$window" 2>/dev/null || true
  # Where the pointer is, as xswing.sh swings: the screen samples from its start, and a pointer
  # carried elsewhere first would be part of the swing, by how far the mode puts it.
  lesson_swing
  cue "distance_yards" 1 60 || true
  echo "drive $i: $(sed -n 's/^distance_yards: //p' "$log" | head -1) yards, swing speed $(sed -n 's/^V: //p' "$log" | head -1)" |
    tee -a "$out/carry.txt"
  [ "$i" = 1 ] && shot nh-swing-screen
  stop_game
done
}

# ---- run 9: a fresh home's calibration, all real input, as the screen says ----------------------
# calibration.txt: the figures it stored (its screenshots show what the screen said of each sweep).
run_fresh_calibration() {
game_args=-wireplay
rm -rf "$work/home"; mkdir -p "$work/home"
start_game "$out/game9.log"
blank=$(look); settle "$blank" 120; still 120 4
title=$(look); settle "$title" 120; shot fc-calibration
click 320 300; shot fc-calibration-begun
calibrate
before=$(look); xdotool click 1; settle "$before" 30; shot fc-after-calibration
grep -a -A5 '^\[Mouse\]' "$work/home/teemark.ini" >"$out/calibration.txt" 2>/dev/null || echo "no calibration stored" >"$out/calibration.txt"
stop_game
}

# ---- run 11: the first lesson's capture step on run 9's home, three swings timed -----------------
# Practice, the first lesson, its talk and the teacher's swing by themselves, then at the capture
# step ("Now you: click Swing, hold the left button...") three swings made as its words say, each
# at once after Swing. lesson-times.txt: when the hand pressed and let go (xhand.sh's hand_log),
# and the game's lines (each stamped with the wall clock as it came) for the samplings, the
# comments and the swings' ends.
run_lesson_capture() {
game_args=-wireplay
start_game "$out/game11.log"
stamped "$log" "$out/game11.stamped"
blank=$(look); settle "$blank" 120; still 120 4; shot lc-main-menu
click 118 223; shot lc-practice
click 130 70 30; cue "lesson: hand choice" 1 120; still; shot lc-lesson-hand
click 368 463 30; cue "lesson: step 2 INTRO04" 1 300; still; shot lc-capture-step
local i after
for i in 1 2 3; do
  after=$(grep -ac "lesson: after shot" "$log" || true)
  hand_log="$out/lesson-times.txt" swing_at 330 456 || echo "$0: swing $i: Swing began no sampling" >&2
  cue "lesson: after shot" $((after + 1)) 60 || true
  sleep 1; shot "lc-swing-$i-comment"
  still 40
done
sleep 2
grep -a "lesson: feedback\|lesson: after shot\|swing: sampling" "$out/game11.stamped" >>"$out/lesson-times.txt"
stop_game
}

# ---- run 10: a quick start's round on run 9's home, --swings N swings all with the mouse ---------
# The input script only opens the round (the main menu's quick start, the preview's Esc) and hands
# the mouse and keyboard over; then each address is swung as the lesson teaches (a shorter back
# swing near and on the green), and whatever the round shows next is answered as a player would:
# the panel by what it offers (the game's line names its enabled buttons: OK 262, or PICK UP 260
# where it is offered, or in the water DROP 296 and the drop panel's OK, else MULLIGAN), each
# card's Next and the next hole's preview ended with Esc, until --swings N swings are made.
# A swing is made when the game sampled before the hand moved ("swing: sampling" after the
# click on Swing) and the hand's whole movement went in; a Swing click that began no sampling is
# no swing and is clicked again. A made swing is lost when the golfer is left at address: no
# shot's panel ("play: result") and nothing else from the game in 120 s after the hand let go.
# It is told, shown, and taken back with Esc. round.txt: a line a swing; round-log.txt: what the
# script saw and did, in order.
run_round() {
{ quick_start_script; printf 'release\n'; } >"$work/round.txt"
game_args=-wireplay
start_game "$out/game10.log" TEEMARK_INPUT="$work/round.txt"
local made=0 lost=0 seen=0 last="" topin=200 lie=0000 end=$((SECONDS + 3600)) samples results started changed=$SECONDS
local pattern='play: ready hole\|play: result hole\|play: card hole' lines pokes=0 before drops tries strokes wet=0
note() { echo "$(date +%T) $*" >>"$out/round-log.txt"; }
while [ "$made" -lt "$swings" ] && [ "$SECONDS" -lt "$end" ]; do
  lines=$(grep -ac "$pattern" "$log" || true)
  if [ "$lines" -le "$seen" ]; then
    # Nothing new for 45 s after a panel or a card: its button again (a click a busy machine
    # missed); after an address, whatever stands there is shown and the address taken again.
    if [ $((SECONDS - changed)) -gt 45 ] && [ -n "$last" ]; then
      pokes=$((pokes + 1))
      note "nothing new 45 s after \"$last\": again"
      shot "round-again-$pokes"
      seen=$((seen - 1))
    else
      sleep 0.3; continue
    fi
  fi
  seen=$lines; changed=$SECONDS
  last=$(grep -a "$pattern" "$log" | tail -1)
  note "$last"
  case "$last" in
    "play: ready hole "*)
      # The flag waves: the picture never comes to rest for long. A moment for the address.
      still 3
      case "$lie" in
        ??01|??02) samples=$(awk -v d="$topin" 'BEGIN { n = int(20 * sqrt(d / 8.5) + 0.5); print (n < 4 ? 4 : n > 20 ? 20 : n) }') ;;
        *) samples=$(awk -v d="$topin" 'BEGIN { n = d > 60 ? 20 : int(20 * sqrt(d / 60) + 0.5); print (n < 6 ? 6 : n) }') ;;
      esac
      results=$(grep -ac 'play: result hole' "$log" || true)
      started=$SECONDS
      [ "$made" -lt 2 ] && shot "round-address-$((made + 1))"
      if [ "$wet" -ge 2 ]; then
        # Dropped at the water's edge twice and still short of its far side: a click on the
        # picture to the right of the pond aims the next one round it, as a player would.
        tap 560 230; sleep 1; still 3; shot "round-aimed-$((made + 1))"; note "aimed at 560 230"
      fi
      if ! hand_log="$work/round-hand.txt" swing_at 312 457 "$samples"; then
        note "Swing began no sampling: no swing made, Swing again"
        shot "round-no-sampling-$made"
        seen=$((seen - 1)); changed=$SECONDS
        continue
      fi
      made=$((made + 1))
      # A loaded machine shows the panel a minute after the swing; the wait runs from the
      # hand's release.
      if cue "play: result hole" $((results + 1)) 120 ||
         [ "$(grep -ac "$pattern" "$log")" -gt "$lines" ]; then
        echo "swing $made: ${last#play: ready } back swing $samples: $(grep -a 'play: result hole' "$log" | tail -1 |
          sed 's/.* topin \([0-9.]*\) .*/\1/') m to the pin after, the panel $((SECONDS - started)) s after Swing" >>"$out/round.txt"
      else
        lost=$((lost + 1))
        echo "swing $made: ${last#play: ready } back swing $samples: LOST, the golfer at address" >>"$out/round.txt"
        shot "round-lost-$made"
        key Escape
      fi ;;
    "play: result hole "*)
      topin=$(echo "$last" | sed 's/.* topin \([0-9.]*\) .*/\1/')
      lie=$(echo "$last" | sed 's/.* lie \([0-9a-f]*\) .*/\1/')
      strokes=$(echo "$last" | sed 's/.* strokes \([0-9]*\) .*/\1/')
      still 3
      [ "$made" -le 2 ] && shot "round-panel-$made"
      case "$last" in *offered*" 296"*) wet=$((wet + 1)) ;; *) wet=0 ;; esac
      case "$last" in
        *offered*" 260"*) tap 280 191; note "PICK UP" ;;
        *offered*" 262"*) tap 306 344; note "OK" ;;
        *offered*" 296"*)
          # In the water: the panel's DROP (in PICK UP's place), then the drop's own panel's
          # OK, until the game says the drop is made.
          shot "round-water-$made"; tap 280 191; note "DROP"
          drops=$(grep -ac "drop: confirmed" "$log" || true)
          for tries in 1 2 3 4 5; do
            sleep 2; still 5
            [ "$(grep -ac "drop: confirmed" "$log" || true)" -gt "$drops" ] && break
            [ "$tries" = 1 ] && shot "round-drop-$made"
            tap 372 389; note "the drop's OK"
          done ;;
        *) tap 283 211; note "MULLIGAN" ;;
      esac ;;
    "play: card hole"*)
      still 5; shot "round-card-$(echo "$last" | sed 's/play: card hole \([0-9]*\).*/\1/')"
      # Next; a preview of the next hole, where one runs over its address, is ended with Esc as
      # the input script ends the first. Only while it runs: at the address Esc asks whether to
      # quit, and a click would aim the shot where it fell.
      before=$(grep -ac 'play: ready hole' "$log" || true)
      tap 576 466; note "the card's Next"
      if cue "play: ready hole" $((before + 1)) 60; then
        sleep 1
        if moving; then
          shot "round-preview-$((made + 1))"
          xdotool windowfocus "$window" 2>/dev/null || true
          xdotool key Escape; note "Esc to the preview"
          sleep 2
        fi
      fi
      topin=200; lie=0000 ;;
  esac
done
echo "$made swings, $lost lost" >>"$out/round.txt"
shot round-end
stop_game
}

# ---- run 12: what the screens tell a player, all real input after a quick start ---------------------
# At the first tee: the in-game menu's Plan view twice (the inset goes and comes back), its Pin
# photos on the tee; a swing and its panel (the Result caption), PICK UP far from the hole (its
# reason). Then from the main menu: the sound options' commentary slider moved left, the
# practice map with the pointer resting on two lesson spots (each names its lesson), and the
# drive's lesson with its plate.
run_screens_tell() {
{ quick_start_script; printf 'release\n'; } >"$work/tell.txt"
game_args=-wireplay
calibrated
start_game "$out/game9.log" TEEMARK_INPUT="$work/tell.txt"
cue "play: ready hole 1 player 0 strokes 1" 1 300; still 40; shot tell-address
click 40 460; shot tell-menu
click 77 384; shot tell-plan-off
click 40 460; click 77 384; shot tell-plan-on
click 40 460; click 77 361; shot tell-pin-photos-tee
key Escape; shot tell-pin-photos-closed
click 312 457; swing; cue "play: result hole 1 player 0 strokes 1" 1 180; still 40; shot tell-result-panel
click 280 191; shot tell-pick-up-far
click 306 344 30; still 40
click 40 460; click 77 430; click 266 237 30; still 40; shot tell-main-menu
click 120 332; click 120 137; shot tell-options-sound
click 395 267; click 395 267; click 395 267; to 630 470; still; shot tell-slider-left
click 482 395; shot tell-main-menu-again
click 150 224; shot tell-practice
to 182 343; sleep 1; still; shot tell-practice-spot-drive
to 467 138; sleep 1; still; shot tell-practice-spot-chip
click 182 343 60; still 40; shot tell-lesson-hole
click 42 401 60; sleep 4; still 40; shot tell-lesson-plate
stop_game
}

# ---- run 13: what the screens tell a player, part two -----------------------------------------------
# All real input from the main menu: single rounds of one chosen hole each (Holes, the front or
# the back nine, Chosen ones, every other hole of that nine taken out), the hole's preview shot
# as its frames and words come (pv-H-UNITS-Ts, T the seconds since Start) and its first address;
# holes 2 and 17 in yards (the English text's default), then the game options' Metric and holes
# 2, 5, 8 and 12 in metres; the course description's length in each. Then a match against a
# stored computer golfer, who plays first: Esc at his first address, the in-game menu's Quit (his
# swing takes no clicks and is over in a second or two: the question comes at the next address), No, and his flight and result panels as they come. Last, the input script
# puts the ball in the rough left of hole 1's first fairway, where the view shows the golfer at
# its left edge behind the plan inset, and hands over: the inset's frame stands in front of him,
# at his address and through his swing.
preview_hole() {  # preview_hole HOLE UNITS: a round of that hole alone from the main menu, its preview
  local hole=$1 units=$2 t cell
  click 143 183; still; shot "pv-$hole-$units-course-select"
  click 552 403; click 552 365; shot "pv-$hole-$units-player-select"
  if ! grep -aq "^pv player made" "$out/run13.txt" 2>/dev/null; then
    click 218 288 30; click 577 405 30; shot "pv-player-saved"
    echo "pv player made" >>"$out/run13.txt"
  fi
  click 150 90; shot "pv-$hole-$units-player-chosen"
  click 532 422 30; shot "pv-$hole-$units-play-options"
  if [ "$hole" -le 9 ]; then click 236 220; else click 236 240; fi
  click 236 260; shot "pv-$hole-$units-holes-panel"
  for cell in $(seq $(( hole <= 9 ? 1 : 10 )) $(( hole <= 9 ? 9 : 18 ))); do
    [ "$cell" = "$hole" ] || click $((313 + 24 * ((cell - 1) % 9))) $((183 + 20 * ((cell - 1) / 9)))
  done
  shot "pv-$hole-$units-hole-chosen"
  # The preview's frames come some 5 s apart and end by themselves at the address: a shot every
  # 2 s until then (a click ends a preview that stands after 60 s).
  local ready="play: ready hole $hole player 0 strokes 1" before
  before=$(grep -ac "$ready" "$log" || true)
  to 563 418; xdotool click 1
  for t in $(seq 2 2 60); do
    sleep 2
    [ "$(grep -ac "$ready" "$log")" -gt "$before" ] && break
    shot "pv-$hole-$units-${t}s"
  done
  [ "$(grep -ac "$ready" "$log")" -gt "$before" ] || click 320 400
  cue "$ready" $((before + 1)) 120; still 40; shot "pv-$hole-$units-address"
  click 40 460; click 77 430; click 266 237 30; still 40
}
readable_window() {  # the game's window whose picture can be read now (`window`)
  local id
  for _ in $(seq 100); do
    for id in $(xdotool search --name "The Teemark" 2>/dev/null || true); do
      xwd -silent -id "$id" >/dev/null 2>&1 && window=$id && return 0
    done
    sleep 0.1
  done
}
run_screens_tell_more() {
game_args=-wireplay
calibrated
: >"$out/run13.txt"
start_game "$out/game13.log"
# The window's picture is read once the game reads the pointer, from the game's window that can be
# read then: full screen, the window first found may be gone by then, and a grab of it failed (the
# tour ended there, its display and the game with it).
cue "^pointer: " 1 300; readable_window
still 120 4; shot more-main-menu
preview_hole 2 yds
preview_hole 17 yds
click 120 332; shot more-options-game
click 428 258; shot more-options-metric
click 483 395; still; shot more-main-menu-metric
for hole in 2 5 8 12; do preview_hole "$hole" m; done
# The match against a stored computer golfer: the golfers' kind, the first of them, the people
# again and the player made above; every hole.
click 143 183; click 552 403; click 552 365; shot cg-player-select
click 58 96; shot cg-computer-golfers
click 150 90; click 58 70; shot cg-people
click 150 90; shot cg-both-chosen
click 532 422 30; click 236 200; shot cg-play-options
# He plays first, at once (a round whose first player is a computer golfer opens on his swing).
# The flag waves through his turn, so the picture never rests: the keys and clicks here wait for
# nothing but the game's lines, or his panels would come and go unseen.
# Esc at his address, then the in-game menu's Quit: the question over his turn, answered No.
# Then a shot every 0.2 s or so through his flight and his result panels, until the next
# player's address.
to 563 418; xdotool click 1
cue "play: ready hole 1 player 0 strokes 1" 1 180; shot cg-address
xdotool windowfocus "$window" 2>/dev/null || true; xdotool key Escape
sleep 1; shot cg-escape
tap 40 460; sleep 1; shot cg-menu
tap 77 430; sleep 1; shot cg-quit-question
sleep 2; shot cg-quit-question-3s
tap 372 237
for k in $(seq 60); do
  grep -aq "play: ready hole 1 player 1 strokes 1" "$log" && break
  shot "cg-turn-$k"; sleep 0.2
done
cue "play: ready hole 1 player 1 strokes 1" 1 180; still 40; shot cg-my-address
stop_game
# The golfer at the left edge of the view: the ball put in the rough left of the first fairway.
{ quick_start_script; printf 'place -48 -63\nwait 1500\nrelease\n'; } >"$work/edge.txt"
start_game "$out/game13-edge.log" TEEMARK_INPUT="$work/edge.txt"
cue "play: placed" 1 300; readable_window; still 40; shot edge-address
to 600 200; still; shot edge-pointer-away
click 40 460; click 77 384; shot edge-plan-off
click 40 460; click 77 384; shot edge-plan-on
# His swing behind the inset, every frame of him drawn alone: shots as the hand swings.
click 312 457
(swing) &
for k in 1 2 3 4 5 6; do sleep 0.4; shot "edge-swing-$k"; done
wait $!
stop_game
}

# ---- run 14: a chip lesson comment seen to come, in the same words as the last -------------------
# The chip lesson as run 4 takes it, three chips alike (each short, each told "Short: a longer
# swing."). The comment's box stands empty 0.3 s before its words come: the moment the game says
# it put the empty box on the screen ("lesson: comment box empty") the window is taken at once
# (NN-sign-N-box-empty), and again when it says the words are there (NN-sign-N-box-words); the
# blanks' lengths by the game's clock go to sign.txt.
grab() {  # grab TEXT COUNT NAME: the window taken as soon as the game has printed TEXT COUNT times
  local end=$((SECONDS + 60)) file
  while [ "$(grep -ac -- "$1" "$log")" -lt "$2" ]; do
    [ "$SECONDS" -lt "$end" ] || { echo "$0: the game never printed \"$1\" ($2)" >&2; return 1; }
    sleep 0.01
  done
  n=$((n + 1)); file="$out/$(printf %02d $n)-$3"
  xwd -silent -id "$window" >"$file.xwd" 2>/dev/null || true
  echo "$(date +%T.%N) $(printf %02d $n)-$3" >>"$out/times.txt"
  convert "xwd:$file.xwd" "$file.png" 2>/dev/null && rm -f "$file.xwd"
}
run_comment_sign() {
game_args=-wireplay
calibrated
start_game "$out/game14.log"
blank=$(look); settle "$blank" 120; still 120 4; shot sign-main-menu
click 118 223; shot sign-practice
click 467 138 30; shot sign-lesson-hole
click 42 401; cue "lesson: step 3 L23D" 1 240; still 60; shot sign-swing-step
local attempt ends emptied filled
for attempt in 1 2 3; do
  ends=$(grep -ac "lesson: after shot" "$log" || true)
  swing_at 330 456 8 || echo "$0: chip $attempt was never sampled" >&2
  # The chip's own comment comes once the ball is at rest, after the hand's movement.
  emptied=$(grep -ac "lesson: comment box empty" "$log" || true)
  filled=$(grep -ac "lesson: comment box words" "$log" || true)
  grab "lesson: comment box empty" $((emptied + 1)) "sign-$attempt-box-empty" || true
  grab "lesson: comment box words" $((filled + 1)) "sign-$attempt-box-words" || true
  cue "lesson: after shot" $((ends + 1)) 60 || true
  still 40; shot "sign-$attempt-over"
done
grep -a "lesson: feedback\|lesson: comment box" "$log" | tee "$out/sign.txt" >&2 || true
awk '/comment box empty/ { e = $5 } /comment box words/ && e != "" { print "blank " $5 - e " ms"; e = "" }' "$out/sign.txt" |
  tee -a "$out/sign.txt" >&2
stop_game
}

# ---- run 15: a computer golfer's turn, and a question over the next one -------------------------------
# All real input from the main menu: a match of the player made here and two stored computer
# golfers, the player first. His drive swung with the mouse and its panel's OK; then Esc as the
# first computer golfer decides (his aiming cross moves): the play screen reads the key once his
# turn is over, and "Do you really want to quit?" comes over his result as the second golfer
# steps up, who plays on beneath it. Each golfer's result panel is taken the moment the game
# says it is open (NN-cg-result-P-K: it is pressed at once, the lie box under it); the second
# golfer's whole turn a frame every 0.05 s or so (NN-cg-under-question-K: his swing, his flight
# with the fly-over, his result, the question whole over all of it); then No, and the player's
# next address.
grab_now() {  # grab_now NAME: the window taken at once (xwd; PNG at the run's end)
  n=$((n + 1))
  xwd -silent -id "$window" >"$out/$(printf %02d $n)-$1.xwd" 2>/dev/null || true
  echo "$(date +%T.%N) $(printf %02d $n)-$1" >>"$out/times.txt"
}
# grab_result PLAYER: his result panel taken three times as soon as the game has printed it.
grab_result() {
  local end=$((SECONDS + 240)) k
  until grep -aq "play: result hole 1 player $1 strokes 1" "$log"; do
    [ "$SECONDS" -lt "$end" ] || { echo "$0: no result for player $1" >&2; return 1; }
    sleep 0.005
  done
  for k in 1 2 3; do grab_now "cg-result-$1-$k"; done
}
run_computer_turn() {
game_args=-wireplay
calibrated
start_game "$out/game15.log"
cue "^pointer: " 1 300; readable_window
still 120 4; shot cg-main-menu
click 143 183; click 552 403; click 552 365; shot cg-player-select
click 218 288 30; click 577 405 30; click 150 90; shot cg-player-chosen
click 58 96; click 150 90; click 150 110; shot cg-golfers-chosen
click 532 422 30; shot cg-play-options
to 563 418; xdotool click 1
cue "play: ready hole 1 player 0 strokes 1" 1 180; click 320 400
cue "play: ready hole 1 player 0 strokes 1" 1 180; still 40; shot cg-my-address
click 312 457; swing
cue "play: result hole 1 player 0 strokes 1" 1 180; still 40; shot cg-my-result
# Esc as soon as the first golfer's decision moves his aiming cross.
xdotool windowfocus "$window" 2>/dev/null || true
local crosses end k
crosses=$(grep -ac "play: aim cross" "$log" || true)
tap 306 344
end=$((SECONDS + 120))
while [ "$(grep -ac "play: aim cross" "$log")" -le "$crosses" ] && [ "$SECONDS" -lt "$end" ]; do sleep 0.005; done
xdotool key Escape; echo "$(date +%T.%N) Escape" >>"$out/times.txt"
grab_result 1 || true
for k in $(seq 600); do
  grab_now "cg-under-question-$k"
  grep -aq "play: result hole 1 player 2 strokes 1" "$log" && break
  sleep 0.05
done
grab_result 2 || true
still 40; shot cg-question-at-the-next-address
tap 372 237; cue "play: ready hole 1 player [0-2] strokes 2" 1 240 || true; still 40; shot cg-after-no
stop_game
local f
for f in "$out"/*.xwd; do [ -e "$f" ] && convert "xwd:$f" "${f%.xwd}.png" && rm -f "$f"; done
}

for run in $runs; do
  case "$run" in
    1) run_first_start ;;
    2) run_green ;;
    3) run_pick_up ;;
    4) run_chip_lesson ;;
    5) run_tournament ;;
    6) run_new_player ;;
    7) run_new_home_practice ;;
    8) run_new_home_swing ;;
    9) run_fresh_calibration ;;
    10) run_round ;;
    11) run_lesson_capture ;;
    12) run_screens_tell ;;
    13) run_screens_tell_more ;;
    14) run_comment_sign ;;
    15) run_computer_turn ;;
  esac
done
echo "$n screenshots in $out"
