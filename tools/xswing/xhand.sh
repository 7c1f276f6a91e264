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
# counts a sample), the button let go just after impact and the sweep carried on.
lesson_swing() {
  local args=(mousedown 1 sleep 0.05)
  for _ in $(seq "${1:-20}"); do args+=(mousemove_relative -- 18 0 sleep 0.025); done
  args+=(sleep 0.05)
  for _ in $(seq 10); do args+=(mousemove_relative -- -43 0 sleep 0.025); done
  args+=(mouseup 1)
  for _ in $(seq 12); do args+=(mousemove_relative -- -43 0 sleep 0.025); done
  xdo "${args[@]}"
}
