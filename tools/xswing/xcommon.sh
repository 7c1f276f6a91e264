# What the real-input scripts share: a display of their own under Xvfb, a loopback address of
# their own for the games' network, a start folder with the demo data and a calibrated mouse, and
# clean-up of what they started. Sourced, with `build` set;
# `xscreen` chooses the display's size (800x600x24), and `xstart=own` leaves the start folder to
# the script (the tour makes a first start's).

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing (apt-get install xvfb xdotool)" >&2; exit 1; }
done
[ -x "$build/teemark" ] && [ -f "$build/data/teemark.ini" ] || { echo "$0: no game in $build" >&2; exit 1; }
game_bin="$(cd "$build" && pwd)/teemark"

work=$(mktemp -d)
pids=()
cleanup() {
  # The newest first: the game goes before its display.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "${BASH_SOURCE[0]}")/xhand.sh"

# The game in a 640 x 480 window, or (fullscreen=1) filling the display: its picture is then
# scaled by the smaller of the two ratios and centred, and `to` puts the pointer through that.
xsize=${xscreen:-800x600x24}
xsize=${xsize%x*}
if [ "${fullscreen:-0}" = 1 ]; then
  windowed=0
  read -r game_scale game_ox game_oy < <(awk -v w="${xsize%x*}" -v h="${xsize#*x}" 'BEGIN {
    s = w / 640 < h / 480 ? w / 640 : h / 480; printf "%s %d %d\n", s, (w - int(640 * s)) / 2, (h - int(480 * s)) / 2 }')
else
  windowed=1
  game_scale=1 game_ox=0 game_oy=0
fi

# A display of our own (XSWING_DISPLAY names one, where displays are shared out among users).
# The server keeps its default of starting over when its last client goes: with -noreset every
# full-screen game died in the GL driver while making its window, in a window none did.
display=${XSWING_DISPLAY:-:$((90 + RANDOM % 100))}
lock="/tmp/.X${display#:}-lock"
if [ -f "$lock" ] && kill -0 "$(tr -dc 0-9 <"$lock")" 2>/dev/null; then
  echo "$0: display $display is in use (its server $(tr -dc 0-9 <"$lock") holds $lock)" >&2
  exit 1
fi
"${hand[@]}" Xvfb "$display" -screen 0 "${xscreen:-800x600x24}" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
pids+=($xvfb)
export DISPLAY=$display
# Until the server answers (a loaded machine starts it slowly); one that ended meanwhile, or
# never answers, ends the run with what it said, rather than leave the game to fail later.
for _ in $(seq 300); do
  xdotool getmouselocation >/dev/null 2>&1 && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
if ! kill -0 "$xvfb" 2>/dev/null || ! xdotool getmouselocation >/dev/null 2>&1; then
  echo "$0: the X server on $display never answered" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi

# The games' sockets on a loopback address of the run's own (127.N.M.1, N and M from the process
# id, claimed for the run by a listener on 127.N.M.255:64999 as the tests claim theirs), their
# broadcasts kept there: a tour beside a test run neither lists the tests' players and games in
# its lobby nor is heard in theirs.
python3 -c '
import os, socket, sys, time
first = os.getppid() % (254 * 254)
for step in range(254 * 254):
    pair = (first + step) % (254 * 254)
    net = "127.%d.%d." % (1 + pair // 254, 1 + pair % 254)
    claim = socket.socket()
    try:
        claim.bind((net + "255", 64999))
        claim.listen(1)
    except OSError:
        claim.close()
        continue
    print(net + "1", flush=True)
    break
time.sleep(86400)
' >"$work/loopback" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/loopback" ] && break; sleep 0.1; done
[ -s "$work/loopback" ] || { echo "$0: no loopback address of its own" >&2; exit 1; }
export TEEMARK_NET_BIND=$(cat "$work/loopback") TEEMARK_NET_BROADCAST=$(cat "$work/loopback")

# The start folder: the demo data's, with the mouse calibrated to +-120 counts each way (as the
# whole-program tests have it), so that no calibration screen comes first.
if [ "${xstart:-}" != own ]; then
  start="$work/start"
  mkdir -p "$start" "$work/home"
  for entry in "$(cd "$build/data" && pwd)"/*; do
    [ "$(basename "$entry")" = teemark.ini ] || ln -s "$entry" "$start/"
  done
  awk 'BEGIN{skip=0}
       /^\[Mouse\]/{print; print "Dirn=RIGHTHANDED\nMinX=-120\nMaxX=120\nMinY=-120\nMaxY=120\nMouseType=4294967295"; skip=1; next}
       /^\[/{skip=0}
       !skip{print}' "$build/data/teemark.ini" >"$start/teemark.ini"
fi

# wait_for LOG TEXT SECONDS: until the game has printed TEXT; false when it never did.
wait_for() {
  for _ in $(seq $(($3 * 10))); do grep -aq "$2" "$1" && return 0; sleep 0.1; done
  return 1
}

# game_up LOG: once the game ($game, started with TEEMARK_POINTER_TRACE=1) has printed its first
# pointer line, sets `window` to its window as shown (SDL's GL renderer makes the window again
# as it starts, and the first one found may be gone). False when the game ended first: under
# Xvfb, full screen, the GL driver now and then falls over while the window is made, which
# says nothing of the game a run looks at; the caller starts it again.
game_up() {
  window=""
  for _ in $(seq 1800); do
    if grep -aq '^pointer: ' "$1"; then
      window=$(xdotool search --onlyvisible --name "The Teemark" 2>/dev/null | tail -1 || true)
      [ -n "$window" ] && xwd -silent -id "$window" >/dev/null 2>&1 && return 0
    fi
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  kill "$game" 2>/dev/null || true; wait "$game" 2>/dev/null || true
  echo "$0: the game ended before its window came; its log in $1.died" >&2
  cat "$1" >>"$1.died"
  sleep 2
  return 1
}

# find_window LOG: sets `window` to the game's window on this display once it is there; start-up
# loads the sound banks, a minute and more on a busy machine. The run ends, with the game's
# log, when it never comes.
find_window() {
  window=""
  for _ in $(seq 1200); do
    window=$(xdotool search --name "The Teemark" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && return 0
    sleep 0.1
  done
  echo "$0: the game's window never came on $DISPLAY" >&2
  cat "$1" >&2
  exit 1
}
