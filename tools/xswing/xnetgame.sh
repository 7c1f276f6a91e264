#!/usr/bin/env bash
# A network game between two copies of the game through real X input, as two new players on one
# machine would play it: each copy on an X display of its own (Xvfb), with its own home folder and
# its own loopback address; xdotool moves, clicks and types as each player's hand. The host names
# himself, chooses to host, connects to his own lobby and creates "Morning round"; the joiner names
# himself, connects, types the host's address into the prompt and clicks OK at once (no Return),
# finds the game in his lobby and joins; he says hello in the room; the host starts; course select,
# match set-up, player select (each makes a player of his own and takes him into the game) and
# play options follow; hole 1 is played to the end, each player swinging with the mouse on his own
# machine when the turn is his and clicking the after-shot panel's OK (or PICK UP) there; the card
# shows on both, the machine that controls it answers No to saving the round and presses Next, and
# both come to hole 2's tee. Every stroke is a real mouse swing; nothing is placed.
#
# Every step waits for what the game shows (the lines its test build prints, the picture coming
# to rest), never a fixed pause, and takes a screenshot of each machine for a person to look at.
# The replay's pace on the watching machine: from each release the watcher's window is grabbed
# as fast as it comes for 6 s; the first grab whose view differs from the one at address is
# the shot shown there. The times go to OUT/replay.txt (seconds from the release), every fifth
# grab to OUT/shotN-watcher-T.png (T the seconds from the release).
#
# Modes (--mode): `hole` (the above: hole 1 to the card and hole 2's tee); `round` (the host
# chooses holes 1, 6 and 10 on the play options, the two play them to the end: every card, Next on
# the machine that controls it, the round's result on both, the last card; then the joiner quits
# from it with the card's Quit and Yes, which ends the round on both, each back at its lobby,
# where no game is listed; at the first hole's third address the watching machine opens its
# in-game menu, which must offer only quit, options, the two views and the chat);
# `quit` (the player whose turn it is at the first tee quits with the options button's Quit and
# Yes: the round ends on both machines, each back at its lobby, where no game is listed); `quit-other` (the same from the
# watching machine); `leave` (the host tees off, then the joiner's program is ended; the host's
# screens are taken every 2 s until it is back at a screen of the network, and a new joiner then
# connects and reaches his lobby; the host makes a new game, the newcomer joins it, and both go
# to hole 1's tee, where each plays a stroke); `server-gone` (the first tee shot played, then the
# host's program is ended under the joiner at his address: the joiner is told "The server has
# closed the connection." with one button, OK, whose click takes him to the connection screen,
# whose Connect asks for a host's address again); `chat` (the chat in the game the two programs
# started first: at the first address the turn owner presses C, types a line and Enter; the line
# must reach the other machine, whose closed panel shows the chat icon for it; there C opens the
# panel with the line and the icon goes; Shift+C closes it; then the owner swings with his panel
# open, and at the next address it is closed and counts so: a line from the other shows the chat
# icon and one C opens it); `freeze` (at the turn owner's second
# and later addresses, the in-game menu's Drop, its Chat, Return to end the chat's line and the
# drop panel's Cancel, then the other orders: Esc before Cancel, OK instead of Cancel, the watching machine's C while the drop
# panel shows; after each, both programs must go on, the address's shot played and its result
# alike on both, and both at the same next address); `chat-freeze` (both, the chat first);
# `options` (the two players of different levels, the joiner's an intermediate: both play options
# open the same; the host changes the tee, the wind with a drag of its slider's thumb and with its
# arrow, the Mulligans with the spinner's arrow and the holes (the front nine), each seen on the
# joiner within a second; the joiner's own clicks there change nothing; only the host starts,
# both start with the same options, both read the same tee, yards and wind at the first address,
# and hole 1 is played to the same card on both). Each
# check that fails says so on a line starting "FAILED:" (in OUT/replay.txt too), and the run
# ends with status 1; a program that hangs is found within bounded waits (--wait S, 60 s).
#
# Usage: tools/xswing/xnetgame.sh [--build DIR] [--out DIR] [--displays ":73 :74"]
#                                 [--addresses "127.0.66.1 127.0.66.2"] [--shots N] [--mode M]
#                                 [--port P] [--wait S]
# (N: the most strokes a hole may take on both machines together before the run gives up, 30.
# P: the games' listen port, written into the start folder's GOLFLNK.INI; by default the first
# port from 29150 that nobody holds on any address, TCP or UDP: a game played on the machine
# holds the standard 2914, and its listener on every address would take the host's connections.)
# Needs: Xvfb, xdotool, xwd and ImageMagick's import, a test build with its demo data.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build-test
out=/tmp/xnetgame
displays=":73 :74"
addresses="127.0.66.1 127.0.66.2"
shots=30
mode=hole
port=""
wait_most=60
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --displays) displays="$2"; shift 2 ;;
    --addresses) addresses="$2"; shift 2 ;;
    --shots) shots="$2"; shift 2 ;;
    --mode) mode="$2"; shift 2 ;;
    --port) port="$2"; shift 2 ;;
    --wait) wait_most="$2"; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--out DIR] [--displays \":73 :74\"] [--addresses \"A B\"] [--shots N] [--mode hole|round|quit|quit-other|leave|server-gone|chat|freeze|chat-freeze|options] [--port P] [--wait S]" >&2; exit 2 ;;
  esac
done
case "$mode" in hole | round | quit | quit-other | leave | server-gone | chat | freeze | chat-freeze | options) ;; *) echo "$0: no mode $mode" >&2; exit 2 ;; esac
for tool in Xvfb xdotool xwd import; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing (apt-get install xvfb xdotool x11-apps imagemagick)" >&2; exit 1; }
done
[ -x "$build/teemark" ] && [ -f "$build/data/teemark.ini" ] || { echo "$0: no game in $build" >&2; exit 1; }
game_bin="$(cd "$build" && pwd)/teemark"
data="$(cd "$build/data" && pwd)"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
rm -f "$out"/*.png "$out"/times.txt "$out"/replay.txt
read -r display_h display_j <<<"$displays"
read -r address_h address_j <<<"$addresses"

work=$(mktemp -d)
pids=()
# The newest first, each gone before the next is asked: a game whose X server went first ends in
# Xlib's exit under its running threads, not its own way out.
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || continue
    for _ in $(seq 100); do kill -0 "${pids[i]}" 2>/dev/null || break; sleep 0.1; done
    kill -9 "${pids[i]}" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
. tools/xswing/xhand.sh

for d in "$display_h" "$display_j"; do
  "${hand[@]}" Xvfb "$d" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb${d#:}.log" 2>&1 &
  pids+=($!)
done
for d in "$display_h" "$display_j"; do
  for _ in $(seq 50); do DISPLAY=$d xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
  DISPLAY=$d xset m 1 1 2>/dev/null || true
done

# One start folder for both (the game only reads there), the mouse calibrated to +-120 counts
# each way as the whole-program tests have it; each player's own home.
start="$work/start"
mkdir -p "$start" "$work/home-h" "$work/home-j"
for entry in "$data"/*; do
  [ "$(basename "$entry")" = teemark.ini ] || ln -s "$entry" "$start/"
done
awk 'BEGIN{skip=0}
     /^\[Mouse\]/{print; print "Dirn=RIGHTHANDED\nMinX=-120\nMaxX=120\nMinY=-120\nMaxY=120\nMouseType=4294967295"; skip=1; next}
     /^\[/{skip=0}
     !skip{print}' "$data/teemark.ini" >"$start/teemark.ini"
# The link's settings of the start folder's own, with the run's listen port.
if [ -z "$port" ]; then
  port=$(python3 -c '
import socket
for port in range(29150, 29250):
    try:
        for kind in (socket.SOCK_STREAM, socket.SOCK_DGRAM):
            s = socket.socket(socket.AF_INET, kind)
            try:
                s.bind(("0.0.0.0", port))
            finally:
                s.close()
    except OSError:
        continue
    print(port)
    break
')
fi
[ -n "$port" ] || { echo "$0: no free port for the games" >&2; exit 1; }
rm -f "$start/GOLFLNK.INI"
sed "s/^LISTENPORT=[0-9]*/LISTENPORT=$port/" "$data/GOLFLNK.INI" >"$start/GOLFLNK.INI"
grep -q "^LISTENPORT=$port" "$start/GOLFLNK.INI" || { echo "$0: no LISTENPORT in $data/GOLFLNK.INI" >&2; exit 1; }
echo "the games listen on port $port" >"$out/port.txt"

# ---- the two machines ---------------------------------------------------------------------------
# `on h` or `on j` makes that machine's display, window and output the current ones.
declare -A win logs gamepid
on() {
  who=$1
  export DISPLAY
  if [ "$who" = h ]; then DISPLAY=$display_h; else DISPLAY=$display_j; fi
  window=${win[$who]:-}
  log=${logs[$who]}
}
start_game() {  # start_game h|j ADDRESS [SUFFIX]: SUFFIX names a second run's log
  local w=$1 address=$2
  logs[$w]="$out/game-$w${3:-}.log"
  on "$w"
  (cd "$start" && exec env TEEMARK_HOME="$work/home-$w" TEEMARK_WINDOWED=1 SDL_AUDIODRIVER=dummy TEEMARK_POINTER_TRACE=1 \
    TEEMARK_NET_BIND="$address" TEEMARK_NET_BROADCAST="$address_h,$address_j" ASAN_OPTIONS=detect_leaks=0 \
    TEEMARK_NET_TRACE="$out/trace-$w.txt" "$game_bin") >"${logs[$w]}" 2>&1 &
  pids+=($!)
  gamepid[$w]=$!
  local found=""
  for _ in $(seq 1200); do
    found=$(xdotool search --name "The Teemark" 2>/dev/null | head -1 || true)
    [ -n "$found" ] && break
    sleep 0.1
  done
  [ -n "$found" ] || { echo "$0: the game's window never came on $DISPLAY" >&2; cat "${logs[$w]}" >&2; exit 1; }
  win[$w]=$found
  window=$found
}

n=0
shot() {  # shot NAME: the current machine's window as NN-WHO-NAME.png
  n=$((n + 1))
  import -window "$window" "$out/$(printf %02d $n)-$who-$1.png" 2>/dev/null || echo "no picture for $1" >&2
  echo "$(date +%T.%N | cut -c1-12) $(printf %02d $n)-$who-$1" >>"$out/times.txt"
}
cue() {  # cue TEXT [COUNT] [MAX]: until the current game has printed TEXT COUNT times
  local count=${2:-1} end=$((SECONDS + ${3:-120}))
  while [ "$SECONDS" -lt "$end" ]; do
    [ "$(grep -ac -- "$1" "$log")" -ge "$count" ] && return 0
    sleep 0.2
  done
  echo "$0: $who never printed \"$1\" ($count)" >&2
  return 1
}
# look: a fingerprint of what the window shows now, the live indicator (a lamp that never rests,
# at 10,454) left out.
look() { { xwd -silent -id "$window" 2>/dev/null || true; } | convert xwd:- -fill black -draw "rectangle 0,440 40,479" rgb:- 2>/dev/null | md5sum; }
click() {  # click X Y [MAX]
  to "$1" "$2"
  local before
  before=$(look)
  xdotool click 1
  settle "$before" "${3:-10}"
}
rclick() { to "$1" "$2"; xdotool click 3; still; }
typed() {  # typed TEXT: typed into the focused window, the picture settled
  xdotool windowfocus "$window" 2>/dev/null || true
  xdotool type --delay 90 "$1"
  still
}
key() {
  local before
  before=$(look)
  xdotool windowfocus "$window" 2>/dev/null || true
  xdotool key "$1"
  settle "$before"
}
clear_field() { xdotool windowfocus "$window" 2>/dev/null || true; xdotool key End; for _ in $(seq 24); do xdotool key BackSpace; done; }

# ---- lobby, room, start ---------------------------------------------------------------------------
start_game h "$address_h"
start_game j "$address_j"
for w in h j; do
  on "$w"
  cue "Intro ended" 1 300 || true
  xdo mousemove 320 240; xdotool windowfocus "$window" 2>/dev/null || true
  still 30; shot main-menu
done

# The host: his name, Host a game, Connect, his own lobby, a game created.
on h
click 140 262; cue "NETSCREEN [0-9]* 1100"; still; shot connection
click 437 105; clear_field; typed "Hamish"; key Return; shot connection-named
click 378 193; shot connection-host-chosen
click 264 408; cue "NETSCREEN [0-9]* 1107"; still; shot lobby
click 530 157; shot game-create
click 385 179; typed "Morning round"; key Return; shot game-create-named
click 298 233; cue "NETSCREEN [0-9]* 3600"; still; shot room

# The joiner: his name, Join (the first start's choice), Connect, the address typed and OK
# clicked at once, his lobby with the game, the game joined, a line in the room.
on j
click 140 262; cue "NETSCREEN [0-9]* 1100"; still; shot connection
click 437 105; clear_field; typed "Isobel"; key Return; shot connection-named
click 264 408; cue "NETSCREEN [0-9]* 4650"; still; shot address-prompt
click 388 172; clear_field; typed "$address_h"; shot address-typed
click 294 231
if cue "NETSCREEN [0-9]* 1107" 1 30; then shot lobby; else shot address-ok-not-taken; exit 1; fi
cue " 1107 2 " 1 60 || true; still; shot lobby-game-listed
click 323 195; cue "NETSCREEN [0-9]* 3600" 1 60; still; shot room
click 300 395; typed "Hello host"; key Return; cue " 4004 8 25" 1 30 || true; still; shot room-said-hello

on h
cue " 4004 8 75" 1 30 || true; still; shot room-heard-hello
# The joiner's connection validated at the host (19): then Start.
cue " 3600 19 " 1 60 || true; still; shot room-joiner-validated
click 444 462; still; shot room-started
if ! cue " 3600 7 " 1 20; then
  # Refused (the joiner not chosen): the choose control, the joiner's line, Start again.
  shot room-start-refused
  key Escape; click 321 180; click 450 99; shot room-chosen
  click 444 462; cue " 3600 7 " 1 30; still; shot room-started-after-choosing
fi
on j; cue " 3600 7 " 1 30; still; shot room-start-panel

# ---- the game's screens -----------------------------------------------------------------------------
for w in h j; do on "$w"; cue "NETSCREEN [0-9]* 1000" 1 90; still; shot course-select; done
on h; click 552 403
for w in h j; do on "$w"; cue "NETSCREEN [0-9]* 800" 1 60; still; shot match-setup; done
on h; click 552 362
for w in h j; do on "$w"; cue "NETSCREEN [0-9]* 500" 1 60; still; shot player-select; done
# Each makes a player of his own (New, the name, Save) and takes him into the game; the host
# goes on first.
make_player() {  # make_player NAME [LEVEL]: LEVEL 0 to 2, the creation screen's skill line (x 160, y 250 + 20 LEVEL)
  click 218 288 30; shot player-create
  click 222 70; clear_field; typed "$1"; key Return; shot player-create-named
  # A level line asks "Change this player's handicap level?": its OK (265, 237).
  if [ -n "${2:-}" ]; then click 227 $((259 + 20 * $2)); shot player-create-level-question; click 265 237; shot player-create-level-$2; fi
  click 577 405 30; shot player-select-saved
  click 200 92; shot player-select-chosen
}
failed=0
fail() { echo "FAILED: $*" | tee -a "$out/replay.txt" >&2; failed=1; }
on h; make_player Hamish
if [ "$mode" = options ]; then on j; make_player Isobel 1; else on j; make_player Isobel; fi
on h; click 532 422; cue "NETSCREEN [0-9]* 900" 1 60
on j; click 532 422
for w in h j; do on "$w"; cue "NETSCREEN [0-9]* 900" 1 60; still; shot play-options; done
holes="1"
if [ "$mode" = options ]; then
  # ---- one set of play options, the host's -------------------------------------------------------
  # The test build prints the options as they hold: "options: shown ..." when the screen shows
  # (a first time before every machine's players are seated, a second once they are and the
  # preset of the whole table is applied), "options: changed ..." after each change.
  for w in h j; do on "$w"; cue "options: shown " 2 "$wait_most" || fail "$w: the options were never shown for the whole table"; still; shot options-open; done
  opened_h=$(grep -a "options: shown " "${logs[h]}" | tail -1 | cut -d' ' -f3-)
  opened_j=$(grep -a "options: shown " "${logs[j]}" | tail -1 | cut -d' ' -f3-)
  echo "host opened with:   $opened_h" | tee -a "$out/replay.txt"
  echo "joiner opened with: $opened_j" | tee -a "$out/replay.txt"
  [ "$opened_h" = "$opened_j" ] || fail "the two play options screens opened differently"
  # seen_on_joiner WHAT: after the host's action, until the joiner's options read as the host's
  # (its last "changed" line the host's last), at most --wait; the time it took.
  seen_on_joiner() {
    local since now host_line
    since=$(date +%s.%N)
    host_line=$(grep -a "options: changed " "${logs[h]}" | tail -1)
    [ -n "$host_line" ] || { fail "$1: the host's options did not change"; return; }
    for _ in $(seq $((wait_most * 20))); do
      [ "$(grep -a "options: changed " "${logs[j]}" | tail -1)" = "$host_line" ] && break
      sleep 0.05
    done
    now=$(date +%s.%N)
    if [ "$(grep -a "options: changed " "${logs[j]}" | tail -1)" = "$host_line" ]; then
      awk -v a="$since" -v b="$now" -v w="$1" -v l="${host_line#options: changed }" \
        'BEGIN { printf "%s: on the joiner within %.2f s: %s\n", w, b - a, l }' | tee -a "$out/replay.txt"
      awk -v a="$since" -v b="$now" 'BEGIN { exit !(b - a > 1.0) }' && fail "$1 took more than a second to show on the joiner"
    else
      fail "$1 never showed on the joiner"
    fi
    on j; still 5; shot "options-$1-joiner"
  }
  # The tee list (x 186, lines 21 apart from y 69: Women's, Men's, Middle, Champions'): Champions'.
  on h; click 236 142; shot options-tee-host; seen_on_joiner tee
  # The wind slider (381..522 x 93..110, an arrow at each end; the thumb's middle at about
  # x 400 + 1.1 x the wind: 409 for the preset of the lowest level, 8): its thumb dragged to the
  # right (the drag moves it half the pointer's way), then the right arrow once.
  wind_thumb_x=$((400 + $(grep -a "options: shown " "${logs[h]}" | tail -1 | sed 's/.* wind \([0-9]*\) .*/\1/') * 11 / 10))
  on h; to "$wind_thumb_x" 101; xdo mousedown 1 sleep 0.2 mousemove_relative -- 10 0 sleep 0.1 mousemove_relative -- 10 0 \
    sleep 0.1 mousemove_relative -- 10 0 sleep 0.2 mouseup 1; still; shot options-wind-dragged-host; seen_on_joiner wind-drag
  on h; click 516 101; shot options-wind-arrow-host; seen_on_joiner wind-arrow
  # The Mulligans' spinner (its two arrows one above the other at 592, 302): the upper, 9 to 18.
  on h; click 600 310; shot options-mulligans-host; seen_on_joiner mulligans
  # The holes list (x 186, lines 20 apart from y 191: all, the front nine, ...): the front nine,
  # which keeps hole 1 the first.
  on h; click 236 220; shot options-holes-host; seen_on_joiner holes
  # The joiner's own clicks change nothing there: a tee, the wind's left arrow, the spinner's
  # lower arrow.
  on j
  before=$(grep -ac "options: changed " "$log" || true)
  click 236 79; click 386 101; click 600 330; still; shot options-joiner-clicked
  after=$(grep -ac "options: changed " "$log" || true)
  if [ "$before" = "$after" ]; then echo "the joiner's own clicks changed nothing" | tee -a "$out/replay.txt"; else fail "the joiner's own clicks changed its options"; fi
  on h; still; shot options-host-final
fi
if [ "$mode" = round ]; then
  # The holes list (x 186, lines 20 apart from y 191: all, the front nine, the back nine, chosen
  # ones): the front nine, then chosen ones, whose panel opens with those nine; a cell (hole h at
  # x 302 + 24 ((h - 1) mod 9), y 175 + 20 ((h - 1) div 9), 22 x 16) takes its hole out or in.
  # Holes 1, 6 and 10, par 4s without water (the demo course has a pond before the green of
  # holes 3, 7 and 11, which this script's swings, short of a full carry, found again and again
  # from every drop: a hole then never ended): out go 2-5 and 7-9, in comes 10.
  holes="1 6 10"
  on h; click 236 220; shot holes-front-nine
  click 236 260; shot holes-chosen-panel
  for hole in 2 3 4 5 7 8 9 10; do click $((313 + 24 * ((hole - 1) % 9))) $((183 + 20 * ((hole - 1) / 9))); done
  shot holes-chosen
  on j; still; shot holes-chosen-seen
fi
on h; click 563 418
[ "$mode" = options ] || { on j; click 563 418; }
first=${holes%% *}
for w in h j; do on "$w"; cue "play: ready hole $first" 1 120; still 4; shot tee; done

# ---- the holes: each turn on its own machine, to the card ----------------------------------------------
# The turn's machine: the one that printed "play: turn here" for the shot; on the watcher, the
# view between the top and bottom bars before and after (the golfer stands mid-view on the tee, at
# its edge farther on).
# Each swing is the lesson's movement with a back swing to suit what is left: the full one from
# the tee and from far out (the driver's carried about 250 yds, a long iron's some 95 m); nearer in
# the ball goes about as the square of the back swing past a dead start, as measured through this
# script: the short-approach club some 0.3 (N - 7)^2 metres for N samples (16 samples 25 m, 13
# 10 m, 11 4.5 m), the putter some ((N - 1.5) / 6.3)^2 (20 samples 8.5 m, 6 half a metre).
# A ball within the gimme (2 feet, play options' default) is picked up; a ball in the water is
# dropped (the panel's drop, then the drop panel's OK); a ball whose panel offers neither continue
# nor a drop (out of bounds) takes a Mulligan. At most SHOTS strokes a hole (30 by default).
golfer() { xwd -silent -id "$window" 2>/dev/null | convert xwd:- -crop 640x340+0+70 +repage "$1" 2>/dev/null; }
carded() { grep -aqx "play: card hole $hole" "${logs[h]}" && grep -aqx "play: card hole $hole" "${logs[j]}"; }
back_swing() {  # back_swing PLAYER_NUMBER: the back swing's samples for that player's next stroke
  local last metres lie
  last=$(grep -a "play: result hole $hole player $1 " "${logs[$player]}" | tail -1)
  [ -n "$last" ] || { echo 20; return; }
  metres=$(sed 's/.* topin \([0-9.]*\).*/\1/' <<<"$last")
  lie=$(sed 's/.* lie \([0-9A-Fa-f]*\) .*/\1/' <<<"$last")
  awk -v d="${metres:-100}" -v lie="$lie" 'BEGIN {
    green = (substr(lie, length(lie) - 1) == "01")
    n = green ? 1.5 + 6.3 * sqrt(d) : 7 + 1.83 * sqrt(d)
    n = int(n + 0.5); lo = green ? 4 : 8
    print (n < lo ? lo : n > 20 ? 20 : n) }'
}
turn() { grep -a "play: turn" "${logs[$1]}" | sed -n "${s}p"; }
# whose_turn: player and watcher of address s (empty when the hole's card came first).
whose_turn() {
  player=""; watcher=""
  for _ in $(seq 600); do
    if turn h | grep -q "turn here"; then player=h; watcher=j; return; fi
    if turn j | grep -q "turn here"; then player=j; watcher=h; return; fi
    carded && return
    sleep 0.2
  done
}
# stroke: address s swung with the mouse on its machine, the result's panel answered there. On
# hole 1 of the `hole` mode the watcher's window is grabbed as fast as it comes for 6 s from the
# release; the first grab whose view differs from the one at address is the swing shown there
# (OUT/replay.txt), every fifth grab is kept for a person. (The other modes leave the grabs out:
# on a busy machine they cost a minute a stroke.)
stroke() {
  local number samples released shown k at result_player result_watcher result
  [ "$mode" = round ] && [ "$s" = 3 ] && watcher_menu
  number=$(turn "$player" | sed 's/.* player \([0-9]*\) .*/\1/')
  samples=$(back_swing "$number")
  on "$watcher"; still 3; shot "h$hole-shot$s-watcher-before"; golfer "$work/before.png"
  on "$player"; still 3; shot "h$hole-shot$s-address"
  click 312 457; shot "h$hole-shot$s-swing-ready"
  xdo mousemove 512 384
  lesson_swing "$samples"
  released=$(date +%s.%N)
  on "$watcher"
  shown=""
  if [ "$mode" = hole ]; then
    : >"$work/frames.txt"
    for k in $(seq 60); do
      at=$(date +%s.%N)
      xwd -silent -id "$window" >"$work/f$k.xwd" 2>/dev/null || true
      echo "$k $at" >>"$work/frames.txt"
      sleep 0.05
    done
    while read -r k at; do
      convert "xwd:$work/f$k.xwd" -crop 640x340+0+70 +repage "$work/now.png" 2>/dev/null || continue
      if [ -z "$shown" ] && ! cmp -s <(convert "$work/before.png" rgb:- 2>/dev/null) <(convert "$work/now.png" rgb:- 2>/dev/null); then
        shown=$at
        convert "xwd:$work/f$k.xwd" "$out/h$hole-shot$s-watcher-first-moved.png"
      fi
      if [ $((k % 5)) = 1 ]; then
        convert "xwd:$work/f$k.xwd" "$out/h$hole-shot$s-watcher-$(printf %04.1f "$(awk -v a="$at" -v r="$released" 'BEGIN{print a - r}')")s.png"
      fi
    done <"$work/frames.txt"
  fi
  on "$player"; cue "play: result" "$s" 300 || true; result_player=$(date +%s.%N)
  on "$watcher"; cue "play: result" "$s" 300 || true; result_watcher=$(date +%s.%N)
  awk -v r="$released" -v s="${shown:-0}" -v p="$result_player" -v w="$result_watcher" -v n="$s" -v who="$player" -v b="$samples" \
    'BEGIN { printf "shot %d by %s (back swing %d): swing shown on the watcher %s s after the release; result there %.1f s, on the player %.1f s\n",
             n, who, b, (s > 0 ? sprintf("%.1f", s - r) : "not timed"), w - r, p - r }' | tee -a "$out/replay.txt"
  result=$(grep -a "play: result" "${logs[$player]}" | sed -n "${s}p")
  echo "  $player: $result" | tee -a "$out/replay.txt"
  on "$player"; still 3; shot "h$hole-shot$s-result"
  on "$watcher"; still 3; shot "h$hole-shot$s-watcher-result"
  on "$player"
  case "$result" in
    *offered*" 260"*) click 280 191 5; shot "h$hole-shot$s-picked-up" ;;
    *offered*" 262"*) click 306 344 5; shot "h$hole-shot$s-ok" ;;
    *offered*" 296"*)
      # In the water: the panel's drop (in pick up's place), and the drop panel's OK (372, 389)
      # at the first legal point behind (a Mulligan would play the same swing into it again).
      click 280 191 5; shot "h$hole-shot$s-drop-panel"
      click 372 389 5; shot "h$hole-shot$s-dropped" ;;
    *) click 283 211 5; shot "h$hole-shot$s-mulligan" ;;
  esac
  for w in h j; do
    on "$w"
    for _ in $(seq 600); do
      [ "$(grep -ac "play: ready hole" "$log")" -gt "$s" ] && break
      grep -aqx "play: card hole $hole" "$log" && break
      sleep 0.2
    done
  done
}
# watcher_menu (the round's third address: both tee shots played, so its owner has somewhere to
# drop or play again from): the watching machine's Options button and its in-game menu, which
# offers what a watcher may do alone: quit 2, options 8, plan view 16, pin photos 32 and the chat
# 1024 ("play: menu rows 1082"), never drop, replay, the preview or concede; Options again closes
# it. The owner's menu beside it for comparison.
watcher_menu() {
  local rows
  on "$watcher"; still 3; shot "h$hole-shot$s-watcher-options-button"
  click $options_xy; cue "play: menu rows" 1 "$wait_most" || fail "the watching machine's Options opened no menu"
  still 3; shot "h$hole-shot$s-watcher-menu"
  rows=$(grep -a "play: menu rows" "$log" | tail -1 | sed 's/.* rows //')
  if [ "$rows" = 1082 ]; then
    echo "the watching machine $watcher: its menu offers rows $rows (quit, options, plan view, pin photos, chat)" | tee -a "$out/replay.txt"
  else
    fail "the watching machine $watcher's menu offers rows $rows, not 1082"
  fi
  click $options_xy; still 3; shot "h$hole-shot$s-watcher-menu-closed"
  on "$player"; click $options_xy; still 3; shot "h$hole-shot$s-owner-menu"
  echo "the owner $player: its menu offers rows $(grep -a "play: menu rows" "$log" | tail -1 | sed 's/.* rows //')" | tee -a "$out/replay.txt"
  click $options_xy; still 3
}
# no_game_left: the lobbies after a round, once each lists both players (their hails heard) and
# a hail later: no game is listed there, neither the round played nor a box under the host's
# name (which led a joiner to "Waiting for the host..." and the host into a room without Start).
no_game_left() {
  local w back listed
  for w in h j; do
    on "$w"
    kill -0 "${gamepid[$w]}" 2>/dev/null || continue
    back=$(grep -an "^NETSCREEN [0-9]* 1107$" "$log" | tail -1 | cut -d: -f1)
    for _ in $(seq 150); do tail -n +"${back:-1}" "$log" | grep -aq "^LOBBYLIST 0 count=2 " && break; sleep 0.2; done
    sleep 4; still 5; shot lobby-after-round
    listed=$(tail -n +"${back:-1}" "$log" | grep -a "^LOBBYLIST 3 " | grep -v " shown=$" | tail -1 || true)
    if [ -n "$listed" ]; then
      fail "$w's lobby lists a game after the round: $listed"
    else
      echo "$w: no game listed in the lobby after the round" | tee -a "$out/replay.txt"
    fi
  done
}
# play_hole: the current hole's addresses until its card shows on both.
play_hole() {
  local strokes=0
  while ! carded; do
    s=$((s + 1)); strokes=$((strokes + 1))
    [ "$strokes" -le "$shots" ] || { echo "$0: hole $hole not over after $shots strokes" >&2; for w in h j; do on "$w"; shot "h$hole-stroke-cap"; done; exit 1; }
    whose_turn
    carded && break
    [ -n "$player" ] || { echo "$0: no machine has turn $s" >&2; for w in h j; do on "$w"; shot "turn-$s-missing"; done; exit 1; }
    stroke
  done
}
# ended W [MAX]: until machine W's program has ended (at most MAX seconds, 30); false if it runs on.
ended() {
  local pid=${gamepid[$1]}
  for _ in $(seq $((${2:-30} * 5))); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.2; done
  return 1
}
# A way out of a network round (its quit's Yes, a partner gone) ends it on every machine: each
# goes back to its lobby (a partner lost at the connection screen), or its program ends.
# mark W: machine W's network screens so far; where W: what W has come to since its mark, at
# once: "ended", "lobby", "connection" or "" (none of them yet).
declare -A marks
netscreens() { grep -ac "^NETSCREEN [0-9]* 110[07]$" "${logs[$1]}" || true; }
mark() { marks[$1]=$(netscreens "$1"); }
where() {
  kill -0 "${gamepid[$1]}" 2>/dev/null || { echo ended; return; }
  [ "$(netscreens "$1")" -gt "${marks[$1]}" ] || return 0
  case "$(grep -a "^NETSCREEN [0-9]* 110[07]$" "${logs[$1]}" | tail -1)" in
    *1107) echo lobby ;;
    *) echo connection ;;
  esac
}
# landed_after WHAT SECONDS W...: every 2 s a screenshot of each machine still running (named
# WHAT-after-Ns), until each W has come somewhere (at most SECONDS); then where each came, and
# how long after the mark it had (to the 2 s of the screenshots), into OUT/replay.txt.
landed_after() {
  local what=$1 most=$2 since=$SECONDS w k
  shift 2
  declare -A came at
  for ((k = 0; k <= most; k += 2)); do
    for w in "$@"; do
      if [ -z "${came[$w]:-}" ]; then
        came[$w]=$(where "$w")
        [ -n "${came[$w]}" ] && at[$w]=$((SECONDS - since))
      fi
      if kill -0 "${gamepid[$w]}" 2>/dev/null; then on "$w"; shot "$what-after-${k}s"; fi
    done
    local all=1
    for w in "$@"; do [ -n "${came[$w]:-}" ] || all=0; done
    [ "$all" = 1 ] && [ "$k" -ge 6 ] && break
    sleep 2
  done
  for w in "$@"; do
    if [ -n "${came[$w]:-}" ]; then
      echo "$w: $what: ${came[$w]} within ${at[$w]} s" | tee -a "$out/replay.txt"
    else
      echo "$w: $what: still on the same screen after $most s" | tee -a "$out/replay.txt"
    fi
  done
}
# The card's controls: Next (576, 466), Quit (its button at 141, 454); the quit question's Yes
# (the message dialogue's left button, at 233, 225).
card_quit_x=165; card_quit_y=462
yes_x=266; yes_y=237
s=0

# ---- the chat and the in-game menu's orders (modes chat, freeze, chat-freeze) -----------------------
# Every wait here is bounded (--wait, 60 s): a program that waits for ever is told, not waited for.
seen_count() { grep -ac -- "$2" "${logs[$1]}" || true; }  # seen_count W TEXT
# The test build's lines for the chat: "NETLOG <ms> 4000 96 1" the panel opened, "... 4000 40 0"
# closed; "... 4033 8 1" the sign that a line came while the panel was closed, "... 4033 40 0"
# the sign gone; "NETCHAT <ms> <colour> <name>: <text>" a line shown (75 another machine's).
chat_line="Chip close, chaps: catch"
# The in-game menu's places (its rows built from the bottom, 23 pixels apart: quit 432, options,
# plan view, photograph, play again, drop 317, the hole preview, the chat 271) and the drop
# panel's OK (372, 389) and Cancel (372, 415).
options_xy="40 462"; drop_row="79 317"; chat_row="79 271"; drop_ok="372 389"; drop_cancel="372 415"
chat_first_game() {
  hole=$first; s=1
  whose_turn
  [ -n "$player" ] || { fail "no machine has the first address"; return 1; }
  local opened heard signs
  on "$watcher"; still 3; shot chat-watcher-before
  heard=$(seen_count "$watcher" "NETCHAT [0-9]* 75 ")
  signs=$(seen_count "$watcher" "NETLOG [0-9]* 4033 8 1")
  on "$player"; still 3; shot chat-address
  opened=$(seen_count "$player" "NETLOG [0-9]* 4000 96 1")
  to 600 250
  key c; shot chat-open
  cue "NETLOG [0-9]* 4000 96 1" $((opened + 1)) "$wait_most" || fail "C at the first address opened no chat panel on $player"
  typed "$chat_line"; shot chat-typed
  key Return; shot chat-sent
  on "$watcher"
  if cue "NETCHAT [0-9]* 75 " $((heard + 1)) "$wait_most"; then
    # (A line that comes with a letter missing is the typing's, a key lost on its way in.)
    local came
    came=$(grep -a "NETCHAT [0-9]* 75 " "$log" | sed -n "$((heard + 1))p" | sed 's/^NETCHAT [0-9]* 75 [^:]*: //')
    if [ "$came" = "$chat_line" ]; then
      echo "chat: \"$chat_line\" typed on $player arrived on $watcher" | tee -a "$out/replay.txt"
    else
      fail "the line typed on $player arrived on $watcher as \"$came\", not \"$chat_line\" (keys lost on the way in)"
    fi
  else
    fail "the line typed on $player never arrived on $watcher"
  fi
  cue "NETLOG [0-9]* 4033 8 1" $((signs + 1)) "$wait_most" || fail "no sign on $watcher of the line that came while its panel was closed"
  still 3; shot chat-watcher-heard
  on "$player"; still 3; shot chat-own-line
  # The watcher opens the panel (the sign goes, the line is there), and Shift+C (a capital, typed
  # into the panel's entry, which has the keys while it is open) is thrown away with Esc, which
  # closes the panel.
  on "$watcher"
  opened=$(seen_count "$watcher" "NETLOG [0-9]* 4000 96 1")
  to 600 250
  key c
  cue "NETLOG [0-9]* 4000 96 1" $((opened + 1)) "$wait_most" || fail "C on the watching machine $watcher opened no chat panel"
  cue "NETLOG [0-9]* 4033 40 0" 1 "$wait_most" || fail "the sign on $watcher stayed with its panel open"
  still 3; shot chat-watcher-open
  key shift+c; shot chat-watcher-typed-capital
  key Escape; shot chat-watcher-closed
  # The turn owner closes his panel with C (Return gave the keys back to the play screen); the
  # in-game menu's Chat (its row at 79, 316 on a tee, where neither play again nor drop is
  # offered) opens it again, and Esc closes it.
  on "$player"; key c; shot chat-closed
  opened=$(seen_count "$player" "NETLOG [0-9]* 4000 96 1")
  click $options_xy; shot chat-menu
  click 79 316; shot chat-menu-chat
  cue "NETLOG [0-9]* 4000 96 1" $((opened + 1)) "$wait_most" || fail "the in-game menu's Chat opened no chat panel on $player"
  key Escape; shot chat-menu-chat-closed
}

# The chat from one address to the next (mode chat): the turn owner opens his panel again with C
# (Return ends its empty line, the keys back to the screen) and swings with it open; the panel
# stands beside the result (at 0,302). At the next address, the other machine's turn, it is not
# drawn and must count as closed: its close is printed there ("4000 40 0"), a line the new turn
# owner sends shows the chat icon ("4033 8 1"), and one C opens the panel at its place in the sky.
chat_line2="Your honour, partner"
chat_next_address() {
  hole=$first; s=1
  whose_turn
  [ -n "$player" ] || { fail "no machine has the first address"; return 1; }
  local first_owner=$player other=$watcher opened closes signs heard
  on "$first_owner"
  opened=$(seen_count "$first_owner" "NETLOG [0-9]* 4000 96 1")
  to 600 250; key c
  cue "NETLOG [0-9]* 4000 96 1" $((opened + 1)) "$wait_most" || fail "C opened no chat panel on $first_owner before the swing"
  key Return; shot chat-open-for-the-swing
  closes=$(seen_count "$first_owner" "NETLOG [0-9]* 4000 40 0")
  stroke
  s=2
  whose_turn
  [ "$player" = "$other" ] || { fail "the second address is not $other's"; return 1; }
  on "$first_owner"
  if cue "NETLOG [0-9]* 4000 40 0" $((closes + 1)) "$wait_most"; then
    echo "chat: the panel open through $first_owner's swing closed at the next address" | tee -a "$out/replay.txt"
  else
    fail "at the next address the panel on $first_owner was not closed (counted as open, drawn nowhere)"
  fi
  still 3; shot chat-next-address
  signs=$(seen_count "$first_owner" "NETLOG [0-9]* 4033 8 1")
  heard=$(seen_count "$first_owner" "NETCHAT [0-9]* 75 ")
  on "$other"
  opened=$(seen_count "$other" "NETLOG [0-9]* 4000 96 1")
  to 600 250; key c
  cue "NETLOG [0-9]* 4000 96 1" $((opened + 1)) "$wait_most" || fail "C at the second address opened no chat panel on $other"
  typed "$chat_line2"; key Return; shot chat-next-line-sent
  on "$first_owner"
  cue "NETCHAT [0-9]* 75 " $((heard + 1)) "$wait_most" || fail "the line typed on $other never arrived on $first_owner"
  if cue "NETLOG [0-9]* 4033 8 1" $((signs + 1)) "$wait_most"; then
    echo "chat: the line from $other showed the chat icon on $first_owner" | tee -a "$out/replay.txt"
  else
    fail "the line from $other came to $first_owner with no icon"
  fi
  still 3; shot chat-next-address-sign
  opened=$(seen_count "$first_owner" "NETLOG [0-9]* 4000 96 1")
  to 600 250; key c
  if cue "NETLOG [0-9]* 4000 96 1" $((opened + 1)) "$wait_most"; then
    echo "chat: one C opened the panel on $first_owner at the next address" | tee -a "$out/replay.txt"
  else
    fail "one C at the next address opened no chat panel on $first_owner"
  fi
  still 3; shot chat-next-address-open
  key Escape; shot chat-next-address-closed
  on "$other"; key Escape; shot chat-next-other-closed
}

# One address's orders on the turn owner's machine (a word each: drop, chat, watcher-c,
# watcher-esc, return, esc, cancel, ok), then the address's shot: both programs must go on (the
# result within the wait on both, the same result), and both must come to the same next address.
# The menu's Chat begins the chat's line, which keeps the pointer until Return sends it or Esc
# closes the chat: a player ends the line so before he reaches the drop panel's buttons, and the
# watcher who opened his chat closes it before his own turn's Swing.
freeze_orders() {
  local name=$1 order rp rw tp tw dp dw result
  shift
  whose_turn
  if carded || [ -z "$player" ]; then return 2; fi
  rp=$(seen_count "$player" "play: result"); rw=$(seen_count "$watcher" "play: result")
  dp=$(seen_count "$player" "drop: confirmed"); dw=$(seen_count "$watcher" "drop: confirmed")
  on "$watcher"; still 3; shot "$name-watcher-address"
  on "$player"; still 3; shot "$name-address"
  for order in "$@"; do
    case "$order" in
      drop) on "$player"; click $options_xy; shot "$name-menu"; click $drop_row; shot "$name-drop-panel"
            on "$watcher"; still 3; shot "$name-watcher-drop-panel" ;;
      chat) on "$player"; click $options_xy; shot "$name-menu-again"; click $chat_row; shot "$name-chat" ;;
      watcher-c) on "$watcher"; to 600 250; key c; shot "$name-watcher-chat" ;;
      watcher-esc) on "$watcher"; key Escape; shot "$name-watcher-esc" ;;
      return) on "$player"; key Return; shot "$name-return" ;;
      esc) on "$player"; key Escape; shot "$name-esc" ;;
      cancel) on "$player"; click $drop_cancel 15; shot "$name-cancel" ;;
      ok) on "$player"; click $drop_ok 15; shot "$name-ok" ;;
    esac
  done
  on "$watcher"; still 3; shot "$name-watcher-after"
  if [ "$*" != "${*%ok}" ]; then
    for w in "$player" "$watcher"; do
      on "$w"
      local before=$([ "$w" = "$player" ] && echo "$dp" || echo "$dw")
      cue "drop: confirmed" $((before + 1)) "$wait_most" || { fail "$name: the drop's OK not taken on $w"; return 1; }
    done
    on "$player"; still 5
    [ "$(grep -a "drop: confirmed" "${logs[$player]}" | tail -1)" = "$(grep -a "drop: confirmed" "${logs[$watcher]}" | tail -1)" ] ||
      fail "$name: the drop differs between the machines"
  fi
  # The address's shot, from where the orders left the ball.
  tp=$(seen_count "$player" "play: turn"); tw=$(seen_count "$watcher" "play: turn")
  on "$player"; still 3; shot "$name-before-swing"
  click 312 457 5; xdo mousemove 512 384
  lesson_swing 14
  for w in "$player" "$watcher"; do
    on "$w"
    local before=$([ "$w" = "$player" ] && echo "$rp" || echo "$rw")
    if ! cue "play: result" $((before + 1)) "$wait_most"; then
      shot "$name-no-result"
      fail "$name: $w showed no result of the shot within $wait_most s (a program waiting: see $out/trace-$w.txt)"
      return 1
    fi
  done
  result=$(grep -a "play: result" "${logs[$player]}" | tail -1)
  [ "${result%% offered*}" = "$(grep -a "play: result" "${logs[$watcher]}" | tail -1 | sed 's/ offered.*//')" ] ||
    fail "$name: the shot's result differs between the machines"
  echo "$name: the shot played on both: $result" | tee -a "$out/replay.txt"
  on "$player"; still 3; shot "$name-result"
  case "$result" in
    *offered*" 260"*) click 280 191 5 ;;
    *offered*" 262"*) click 306 344 5 ;;
    *offered*" 296"*) click 280 191 5; click 372 389 5 ;;
    *) click 283 211 5 ;;
  esac
  # The next address (or the card) on both, and the same one.
  for w in h j; do
    on "$w"
    local t=$([ "$w" = "$player" ] && echo "$tp" || echo "$tw") end=$((SECONDS + wait_most))
    while [ "$SECONDS" -lt "$end" ]; do
      [ "$(seen_count "$w" "play: turn")" -gt "$t" ] && break
      grep -aqx "play: card hole $hole" "$log" && break
      sleep 0.2
    done
  done
  local next_h next_j
  next_h=$(grep -a "play: turn" "${logs[h]}" | tail -1 | sed 's/.* hole /hole /')
  next_j=$(grep -a "play: turn" "${logs[j]}" | tail -1 | sed 's/.* hole /hole /')
  if [ "$next_h" = "$next_j" ]; then
    echo "$name: both machines at the same address: $next_h" | tee -a "$out/replay.txt"
  else
    fail "$name: the machines' addresses differ (h: $next_h, j: $next_j)"
  fi
  for w in h j; do on "$w"; still 3; shot "$name-next"; done
  s=$(seen_count "$player" "play: turn")
}
freeze_steps() {
  hole=$first
  # Both tee off: every address after holds a previous spot (the menu offers the drop).
  for s in 1 2; do whose_turn; [ -n "$player" ] || { fail "no machine has address $s"; return 1; }; stroke; done
  local k=0 r
  s=3
  for orders in "drop chat return cancel" "drop chat esc cancel" "drop chat return ok" "drop watcher-c cancel watcher-esc" "drop chat esc ok"; do
    k=$((k + 1))
    echo "orders $k: $orders" | tee -a "$out/replay.txt"
    r=0
    freeze_orders "orders$k" $orders || r=$?
    [ "$r" = 2 ] && { echo "the hole ended before orders $k" | tee -a "$out/replay.txt"; break; }
    [ "$r" = 0 ] || return 1
  done
}

case "$mode" in
chat | freeze | chat-freeze)
  if [ "$mode" != freeze ]; then chat_first_game || true; fi
  if [ "$mode" = chat ]; then chat_next_address || true; fi
  if [ "$mode" != chat ]; then freeze_steps || true; fi
  for w in h j; do on "$w"; kill -0 "${gamepid[$w]}" 2>/dev/null && shot "$mode-end" || true; done
  echo "screenshots and logs in $out"
  if [ "$failed" != 0 ]; then echo "$0: $mode: see the FAILED lines above" >&2; exit 1; fi
  echo "$mode: every check passed" | tee -a "$out/replay.txt"
  exit 0
  ;;
quit | quit-other)
  # ---- a quit from the play screen: the options button, its Quit row (the menu's lowest, at
  # 79, 432), the question, Yes.
  hole=$first; s=1
  whose_turn
  [ -n "$player" ] || { echo "$0: no machine has the first turn" >&2; exit 1; }
  quitter=$([ "$mode" = quit ] && echo "$player" || echo "$watcher")
  other=$([ "$quitter" = h ] && echo j || echo h)
  on "$quitter"; still 3; shot quit-address
  click 40 462; shot quit-menu
  echo "$quitter ($([ "$quitter" = "$player" ] && echo the turn owner || echo watching)): its menu offers rows $(grep -a "play: menu rows" "$log" | tail -1 | sed 's/.* rows //')" | tee -a "$out/replay.txt"
  click 79 432; shot quit-question
  mark h; mark j
  on "$quitter"; click $yes_x $yes_y 5; shot quit-yes
  landed_after quit 40 h j
  for w in h j; do on "$w"; kill -0 "${gamepid[$w]}" 2>/dev/null && { still 5; shot quit-landed; } || true; done
  no_game_left
  echo "screenshots and logs in $out"
  [ "$failed" = 0 ] || exit 1
  exit 0
  ;;
server-gone)
  # ---- the host's program ended under the joiner: the first tee shot played, the joiner at his
  # next address; the notice (its text id, 577 in the test build's NETMESSAGE line), its one
  # button clicked where the message box puts it (318, 237), the connection screen (1100, never
  # the lobby 1107) and its Connect's address prompt (4650).
  hole=$first; s=1
  whose_turn
  [ -n "$player" ] || { echo "$0: no machine has the first turn" >&2; exit 1; }
  stroke
  on j
  for _ in $(seq $((wait_most * 5))); do
    [ "$(grep -ac "play: ready hole" "$log")" -ge 2 ] && break
    sleep 0.2
  done
  still 3; shot gone-before
  told=$(grep -ac "^NETMESSAGE " "$log" || true)
  mark j
  kill -TERM "${gamepid[h]}" 2>/dev/null || true
  gone=$(date +%s.%N)
  ended h 10 || echo "h: still running 10 s after SIGTERM" | tee -a "$out/replay.txt"
  on j
  if cue "^NETMESSAGE " $((told + 1)) "$wait_most"; then
    awk -v a="$gone" -v b="$(date +%s.%N)" 'BEGIN { printf "the joiner was told %.1f s after the host was ended\n", b - a }' | tee -a "$out/replay.txt"
    text=$(grep -a "^NETMESSAGE " "$log" | sed -n "$((told + 1))p" | cut -d' ' -f3)
    [ "$text" = 577 ] && echo "the joiner's notice: text 577, the server closed the connection" | tee -a "$out/replay.txt" ||
      fail "the joiner was told text $text, not 577 (the server closed the connection)"
  else
    fail "the joiner was never told that the host had gone"
  fi
  still 5; shot gone-notice
  echo "under the notice: the $(where j) screen" | tee -a "$out/replay.txt"
  click 318 237 15; shot gone-notice-ok
  for _ in $(seq $((wait_most * 5))); do [ -n "$(where j)" ] && break; sleep 0.2; done
  came=$(where j)
  still 5; shot gone-landed
  case "$came" in
    connection) echo "the joiner's OK took him to the connection screen" | tee -a "$out/replay.txt" ;;
    *) fail "the joiner's OK took him to \"${came:-nowhere}\", not the connection screen" ;;
  esac
  prompts=$(grep -ac "NETSCREEN [0-9]* 4650" "$log" || true)
  click 264 408
  if cue "NETSCREEN [0-9]* 4650" $((prompts + 1)) 30; then
    echo "the connection screen's Connect asks for a host's address again" | tee -a "$out/replay.txt"
  else
    fail "the connection screen's Connect brought no address prompt"
  fi
  still; shot gone-connect-again
  echo "screenshots and logs in $out"
  [ "$failed" = 0 ] || exit 1
  exit 0
  ;;
leave)
  # ---- a partner who leaves: the first address played, then the joiner's program ended.
  hole=$first; s=1
  whose_turn
  [ -n "$player" ] || { echo "$0: no machine has the first turn" >&2; exit 1; }
  stroke
  on j; shot leave-before
  kill -TERM "${gamepid[j]}" 2>/dev/null || true
  left=$(date +%s)
  ended j 10 || echo "j: still running 10 s after SIGTERM" | tee -a "$out/replay.txt"
  on h
  for k in $(seq 30); do
    shot "leave-host-$((2 * k))s"
    grep -aq "NETSCREEN [0-9]* 1107\|NETSCREEN [0-9]* 1100" "$log" && [ "$(grep -ac "NETSCREEN [0-9]* 1107\|NETSCREEN [0-9]* 1100" "$log")" -gt 2 ] && break
    sleep 2
  done
  echo "host: $(grep -a "NETSCREEN" "$log" | tail -1) $(($(date +%s) - left)) s after the joiner left" | tee -a "$out/replay.txt"
  still 5; shot leave-host-settled
  # A new joiner: the same player's program again, his address typed, OK, his lobby.
  start_game j "$address_j" -again
  on j; cue "Intro ended" 1 300 || true; still 30; shot rejoin-main-menu
  click 140 262; cue "NETSCREEN [0-9]* 1100"; still; shot rejoin-connection
  click 264 408; cue "NETSCREEN [0-9]* 4650" 1 30 || true; still; shot rejoin-address-prompt
  click 388 172; clear_field; typed "$address_h"; click 294 231
  if cue "NETSCREEN [0-9]* 1107" 1 60; then still; shot rejoin-lobby; else shot rejoin-not-in; fi
  cue "LOBBYLIST 0 count=2" 1 30 && echo "rejoined: both listed" | tee -a "$out/replay.txt" || echo "rejoined: the host not listed" | tee -a "$out/replay.txt"
  on h; still; shot rejoin-host-lobby
  # The host answers the message (OK) and makes a new game; the newcomer joins it (its box, found
  # by its name among the games his lobby shows), the host starts, both take their saved players
  # and come to hole 1's tee, where each plays one stroke with the mouse.
  click 318 237; shot rejoin-host-told-ok
  rooms=$(grep -ac "NETSCREEN [0-9]* 3600$" "$log" || true)
  validated=$(grep -ac " 3600 19 " "$log" || true)
  started=$(grep -ac " 3600 7 " "$log" || true)
  click 530 157; shot rejoin-game-create
  click 385 179; clear_field; typed "Second round"; key Return
  click 298 233; cue "NETSCREEN [0-9]* 3600$" $((rooms + 1)) 60; still; shot rejoin-host-room
  on j
  box=""
  for _ in $(seq 100); do
    box=$(grep -a "^LOBBYLIST 3 " "$log" | tail -1 | sed 's/.* shown=//' | tr ',' '\n' | grep -nx "Second round" | cut -d: -f1 || true)
    [ -n "$box" ] && break
    sleep 0.2
  done
  if [ -z "$box" ]; then
    # Not under its new name: the one game listed is taken (the host's, as his lobby shows it).
    shot rejoin-game-not-listed-by-name
    listed=$(grep -a "^LOBBYLIST 3 " "$log" | tail -1 | sed 's/.* shown=//' || true)
    echo "newcomer's lobby: \"Second round\" not listed; games shown: \"$listed\"" | tee -a "$out/replay.txt"
    [ -n "$listed" ] && [ "${listed#*,}" = "$listed" ] || { echo "$0: no single game listed for the newcomer" >&2; exit 1; }
    box=1
  fi
  still; shot rejoin-game-listed
  click $((323 + 62 * (box - 1))) 195; cue "NETSCREEN [0-9]* 3600$" 1 60; still; shot rejoin-room
  on h; cue " 3600 19 " $((validated + 1)) 60 || true; still; shot rejoin-host-joiner-validated
  # What each machine has shown so far, counted before Start: course select may come at once.
  declare -A seen
  for w in h j; do
    on "$w"
    # (grep -c says 0 with a failure status: the newcomer's fresh output has none of them yet.)
    for screen in 1000 800 500 900; do seen[$w$screen]=$(grep -ac "NETSCREEN [0-9]* $screen$" "$log" || true); done
    seen[${w}turns]=$(grep -ac "play: turn" "$log" || true)
    seen[${w}results]=$(grep -ac "play: result" "$log" || true)
  done
  on h; click 444 462; still; shot rejoin-room-started
  if ! cue " 3600 7 " $((started + 1)) 20; then
    shot rejoin-room-start-refused
    key Escape; click 321 180; click 450 99; shot rejoin-room-chosen
    click 444 462; cue " 3600 7 " $((started + 1)) 30; still; shot rejoin-room-started-after-choosing
  fi
  next_screen() {  # next_screen SCREEN NAME: both machines on it (its next showing), a shot of each
    local w
    for w in h j; do on "$w"; cue "NETSCREEN [0-9]* $1$" $((seen[$w$1] + 1)) 90; still; shot "rejoin-$2"; done
  }
  next_screen 1000 course-select
  on h; click 552 403
  next_screen 800 match-setup
  on h; click 552 362
  next_screen 500 player-select
  on h; click 200 92; shot rejoin-player-select-chosen; click 532 422
  cue "NETSCREEN [0-9]* 900$" $((seen[h900] + 1)) 60
  on j; click 200 92; shot rejoin-player-select-chosen; click 532 422
  next_screen 900 play-options
  on h; click 563 418
  on j; click 563 418
  # Strokes until the newcomer has played one (three at most): whose turn it is, the swing on his
  # machine, its result on both, the panel's OK (or what the result offers) on his.
  for k in 1 2 3; do
    player=""
    for _ in $(seq 900); do
      for w in h j; do
        line=$(grep -a "play: turn" "${logs[$w]}" | sed -n "$((seen[${w}turns] + k))p" || true)
        case "$line" in *"turn here"*) player=$w ;; esac
      done
      [ -n "$player" ] && break
      sleep 0.2
    done
    [ -n "$player" ] || { for w in h j; do on "$w"; shot "rejoin-turn-$k-missing"; done; echo "$0: no machine has turn $k of the second game" >&2; exit 1; }
    watcher=$([ "$player" = h ] && echo j || echo h)
    on "$watcher"; still 3; shot "rejoin-shot$k-watcher-before"
    on "$player"; still 3; shot "rejoin-shot$k-address"
    click 312 457; shot "rejoin-shot$k-swing-ready"
    xdo mousemove 512 384
    lesson_swing 20
    released=$(date +%s.%N)
    for w in "$player" "$watcher"; do
      on "$w"; cue "play: result" $((seen[${w}results] + k)) 300 || true
      awk -v r="$released" -v t="$(date +%s.%N)" -v n="$k" -v w="$w" 'BEGIN { printf "second game, stroke %d: its result on %s %.1f s after the release\n", n, w, t - r }' | tee -a "$out/replay.txt"
    done
    result=$(grep -a "play: result" "${logs[$player]}" | sed -n "$((seen[${player}results] + k))p" || true)
    echo "  $player: $result" | tee -a "$out/replay.txt"
    on "$player"; still 3; shot "rejoin-shot$k-result"
    on "$watcher"; still 3; shot "rejoin-shot$k-watcher-result"
    on "$player"
    case "$result" in
      *offered*" 262"*) click 306 344 5 ;;
      *offered*" 296"*) click 280 191 5; click 372 389 5 ;;
      *) click 283 211 5 ;;
    esac
    shot "rejoin-shot$k-answered"
    if [ "$player" = j ]; then echo "the newcomer played his stroke" | tee -a "$out/replay.txt"; break; fi
  done
  for w in h j; do on "$w"; still 10; shot rejoin-after-strokes; done
  echo "screenshots and logs in $out"
  exit 0
  ;;
esac

# ---- hole by hole: the card on both; its Next on the machine that controls it ----------------------------
set -- $holes
while [ $# -gt 0 ]; do
  hole=$1; shift
  play_hole
  for w in h j; do on "$w"; cue "play: card hole $hole" 1 60; still 10; shot "h$hole-card"; done
  if [ $# -eq 0 ] && { [ "$mode" = round ] || [ "$mode" = options ]; }; then break; fi
  # The machine that controls this hole's card: the one whose card, since it showed, says its
  # Next is on (the control passes from card to card).
  controls() { awk -v card="play: card hole $hole" '$0 == card { seen = 1; next } seen && /^play: card next / { print; exit }' "${logs[$1]}" | grep -q "next on"; }
  control=""
  for _ in $(seq 100); do
    controls h && control=h && break
    controls j && control=j && break
    sleep 0.2
  done
  [ -n "$control" ] || { echo "$0: no machine controls the card" >&2; exit 1; }
  other=$([ "$control" = h ] && echo j || echo h)
  on "$other"; shot "h$hole-card-next-grey"
  on "$control"
  if [ "$mode" = hole ]; then
    # Nine holes and more still to play: the question whether to save the round (No).
    shot "h$hole-card-save-question"
    click 372 237; shot "h$hole-card-not-saved"
  fi
  click 576 466; shot "h$hole-card-next"
  if [ "$mode" = hole ]; then
    for w in h j; do on "$w"; cue "play: ready hole 2" 1 180; still 10; shot tee2; done
  fi
done
grep -a "play: card\|play: ready hole\|play: wind hole\|play: round over" "${logs[h]}" | sed 's/^/h: /' | tee -a "$out/replay.txt"
grep -a "play: card\|play: ready hole\|play: wind hole\|play: round over" "${logs[j]}" | sed 's/^/j: /' | tee -a "$out/replay.txt"
if [ "$mode" = round ]; then
  # ---- the round's end: its result on both (OK), the last card, Quit and Yes on each -----------------
  for w in h j; do
    on "$w"
    cue "play: round over" 1 60 || true; still 5; shot round-over
    key Return; still 5; shot last-card
  done
  if cmp -s <(grep -a "play: card scores" "${logs[h]}") <(grep -a "play: card scores" "${logs[j]}"); then
    echo "the same card on both at every hole" | tee -a "$out/replay.txt"
  else
    echo "the cards differ" | tee -a "$out/replay.txt"
  fi
  # The joiner quits first: the round ends on both (each back at its lobby); a machine still on
  # its card then quits from it too.
  mark h; mark j
  for w in j h; do
    [ -z "$(where "$w")" ] || continue
    on "$w"
    click $card_quit_x $card_quit_y; shot last-card-quit-question
    click $yes_x $yes_y 5; shot last-card-quit-yes
    if [ "$w" = j ]; then landed_after last-card-quit 40 j h; else landed_after last-card-quit 40 h; fi
  done
  for w in h j; do on "$w"; kill -0 "${gamepid[$w]}" 2>/dev/null && { still 5; shot round-landed; } || true; done
  no_game_left
fi
if [ "$mode" = options ]; then
  # ---- the same game on both: the options at Start, the first address, the card -------------------
  for what in "options: start " "play: address hole $first " "play: card scores "; do
    if cmp -s <(grep -a "$what" "${logs[h]}") <(grep -a "$what" "${logs[j]}") && grep -aq "$what" "${logs[h]}"; then
      echo "the same on both: $(grep -a "$what" "${logs[h]}" | head -1)" | tee -a "$out/replay.txt"
    else
      fail "\"$what\" differs: host $(grep -a "$what" "${logs[h]}" | head -1) / joiner $(grep -a "$what" "${logs[j]}" | head -1)"
    fi
  done
  echo "screenshots and logs in $out"
  if [ "$failed" != 0 ]; then echo "$0: $mode: see the FAILED lines above" >&2; exit 1; fi
  echo "$mode: every check passed" | tee -a "$out/replay.txt"
  exit 0
fi
echo "screenshots and logs in $out; replay pace in $out/replay.txt"
if [ "$failed" != 0 ]; then echo "$0: $mode: see the FAILED lines above" >&2; exit 1; fi
