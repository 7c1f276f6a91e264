# The hand: how the real-input scripts move the mouse. Sourced.
#
# xdotool, and the Xvfb it talks to, run before everything else on the machine where they may
# (root may raise a priority), as a person's hand and a real X server's input thread do. Left to
# the load, xdotool's pauses stretch and the server stamps a burst of late requests with one
# time: the movement made would not be the movement meant, whatever the game does with it.
hand=()
nice -n -15 true 2>/dev/null && hand=(nice -n -15)
xdo() { "${hand[@]}" xdotool "$@"; }

# lesson_swing [N]: the swing as the first lesson teaches it, in one go of the hand: the button
# held, a slow slide to the right for the back swing (N samples of 18 counts, 20 by default; a
# sample is 25 ms), a pause at the top, a quick sweep back to the left through the ball (43
# counts a sample), the button let go just after impact and the sweep carried on. With
# `hand_log` set, the wall clock's time of the press, the release and the hand's last movement
# is added to that file as each is made ("HH:MM:SS.mmm hand press|release|still"): a loaded
# machine stretches the hand's pauses, and the time xdotool returns says little.
lesson_swing() {
  local args=(mousedown 1)
  stamp() { [ -n "${hand_log:-}" ] && args+=(exec --args 3 sh -c "echo \$(date +%T.%3N) hand $1 >>'$hand_log'"); return 0; }
  stamp press
  args+=(sleep 0.05)
  for _ in $(seq "${1:-20}"); do args+=(mousemove_relative -- 18 0 sleep 0.025); done
  args+=(sleep 0.05)
  for _ in $(seq 10); do args+=(mousemove_relative -- -43 0 sleep 0.025); done
  args+=(mouseup 1)
  stamp release
  for _ in $(seq 12); do args+=(mousemove_relative -- -43 0 sleep 0.025); done
  stamp still
  xdo "${args[@]}"
}

# The pointer, read from the game: `log` is the output of the game the hand is on.
# Where the game's pointer is, as its test build tells it ("pointer: X Y DX DY", DX and DY the
# counts of motion a pixel costs), the last line of the game's output that says so.
pointer() { grep -a '^pointer: ' "$log" | tail -1 | cut -d' ' -f2-; }
# to X Y: the game's pointer to (X, Y) of its 640 x 480 screen (`window` is the game's window,
# 640 x 480 on the display, or the whole display full screen: game_scale, game_ox and game_oy
# from xcommon.sh place the picture on it). Outside a swing the game's pointer follows where the display's
# pointer is, so the display's pointer is put there, and put there again until the game says its
# pointer is there: a screen that opens meanwhile puts the pointer on its own default control. A
# pointer that never gets there (held inside a clip) is told.
to() {
  local tx=$1 ty=$2 at
  for _ in $(seq 12); do
    at=$(pointer)
    [ "$(echo "$at" | cut -d' ' -f1-2)" = "$tx $ty" ] && return 0
    # The game's picture on the window: 640 x 480 as it is, or scaled and centred full screen.
    xdo mousemove --window "$window" $(awk -v x="$tx" -v y="$ty" -v s="${game_scale:-1}" -v ox="${game_ox:-0}" \
      -v oy="${game_oy:-0}" 'BEGIN { printf "%d %d", ox + (x + 0.5) * s, oy + (y + 0.5) * s }')
    # Until the game has moved its pointer (at most 10 s: a busy machine reads late). A pointer
    # that does not move at all is held back by its clip: it is as near as it gets.
    local moved=0
    for _ in $(seq 100); do [ "$(pointer)" != "$at" ] && moved=1 && break; sleep 0.1; done
    [ "$moved" = 1 ] || return 0
  done
  echo "$0: the pointer stays at $(pointer), not $tx $ty" >&2
}

# What the screen shows, as the eye waits for it: `look` (the script's own) fingerprints the window.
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
