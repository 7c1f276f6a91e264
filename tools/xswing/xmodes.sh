#!/usr/bin/env bash
# The same hand in every mode of the screen, through real X input: the game in a 640 x 480
# window, full screen on a 1024 x 768 display and full screen on a 1920 x 1080 one. In each, from a
# fresh home: the calibration as its screen says (xtour.sh run 9), the swing screen's drive for
# the first lesson's swing (run 8, --carries N drives), the first lesson's capture step swung
# three times (run 11) and a quick start's round of --swings N swings (run 10). The modes run one
# after another on one display by default: side by side they load the machine, and the hand's
# timing with it, differently in each mode. --displays with several deals the modes out to
# them, each display taking its modes in turn.
# The table at the end sets the modes' figures side by side: the stored calibration, the drives,
# how long after each lesson swing's release its comment came, and the round's swings lost. Each
# mode's screenshots and the games' output stay under --out/MODE, its script's output in
# --out/MODE.out: look at them.
#
# Usage: tools/xswing/xmodes.sh [--build DIR] [--out DIR] [--displays ":73"]
#                               [--modes "window fs1024 fs1920"] [--runs "9 8 11 10"] [--carries N] [--swings N]
#                               [--table]    (--table: only the table, from what --out holds)
# Needs: what xtour.sh needs.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build-test
out=/tmp/xmodes
displays=":73"
modes="window fs1024 fs1920"
runs="9 8 11 10"
carries=4
swings=20
table=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --displays) displays="$2"; shift 2 ;;
    --modes) modes="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --carries) carries="$2"; shift 2 ;;
    --swings) swings="$2"; shift 2 ;;
    --table) table=1; shift ;;
    *) echo "usage: $0 [--build DIR] [--out DIR] [--displays \":73 :74\"] [--modes \"window fs1024 fs1920\"]" \
         "[--runs \"9 8 11 10\"] [--carries N] [--swings N] [--table]" >&2
       exit 2 ;;
  esac
done
mkdir -p "$out"
out="$(cd "$out" && pwd)"

one_mode() {  # one_mode MODE DISPLAY
  local how
  case "$1" in
    window) how=(--screen 1024x768) ;;
    fs1024) how=(--fullscreen --screen 1024x768) ;;
    fs1920) how=(--fullscreen --screen 1920x1080) ;;
    *) echo "$0: no mode $1 (window, fs1024, fs1920)" >&2; return 1 ;;
  esac
  rm -rf "${out:?}/$1"
  XSWING_DISPLAY=$2 tools/xswing/xtour.sh --build "$build" --out "$out/$1" --runs "$runs" --carries "$carries" \
    --swings "$swings" "${how[@]}" >"$out/$1.out" 2>&1 || echo "$0: $1 ended with $?" >&2
  echo "$(date +%T) $1 done"
}

# The modes dealt out to the displays; each display takes its modes one after another.
read -r -a mode_list <<<"$modes"
read -r -a display_list <<<"$displays"
workers=()
[ "$table" = 1 ] && display_list=()
for d in "${!display_list[@]}"; do
  (
    for m in "${!mode_list[@]}"; do
      [ $((m % ${#display_list[@]})) = "$d" ] && one_mode "${mode_list[m]}" "${display_list[d]}"
    done
  ) &
  workers+=($!)
done
if [ "${#workers[@]}" -gt 0 ]; then
  trap 'kill "${workers[@]}" 2>/dev/null || true' EXIT
  wait "${workers[@]}" || true
  trap - EXIT
fi

# The table: a column a mode.
python3 - "$out" "${mode_list[@]}" <<'PY'
import datetime, os, re, sys
out, modes = sys.argv[1], sys.argv[2:]
def read(mode, name):
    try:
        return open(os.path.join(out, mode, name), errors="replace").read()
    except OSError:
        return ""
def at(clock):
    return datetime.datetime.strptime(clock, "%H:%M:%S.%f")
rows = {}
for mode in modes:
    cal = read(mode, "calibration.txt")
    figures = dict(re.findall(r"^(\w+)=(\S+)", cal, re.M))
    rows.setdefault("calibration stored", []).append(
        " ".join(f"{k} {v}" for k, v in figures.items() if k != "Dirn") or "none")
    drives = re.findall(r"drive \d+: ([0-9.]*) yards", read(mode, "carry.txt"))
    rows.setdefault("drives (yards)", []).append(", ".join(d or "none" for d in drives) or "none")
    # Each release, and the first comment after it before the next sampling.
    lines = read(mode, "lesson-times.txt").splitlines()
    events = []
    for line in lines:
        m = re.match(r"(\d\d:\d\d:\d\d\.\d+) (.*)", line)
        if m:
            events.append((at(m.group(1)), m.group(2)))
    events.sort(key=lambda e: e[0])
    delays = []
    for i, (when, what) in enumerate(events):
        if what != "hand release":
            continue
        found = "none"
        for later, said in events[i + 1:]:
            if said.startswith("swing: sampling"):
                break
            if said.startswith("lesson: feedback"):
                found = f"{(later - when).total_seconds():.1f} s {said.split()[2]}"
                break
        delays.append(found)
    rows.setdefault("lesson comments after release", []).append("; ".join(delays) or "none")
    tail = read(mode, "round.txt").strip().splitlines()
    rows.setdefault("round", []).append(tail[-1] if tail else "none")
width = max(len(k) for k in rows)
print(f"| {'':{width}} | " + " | ".join(modes) + " |")
print(f"|{'-' * (width + 2)}|" + "|".join("-" * (len(m) + 2) for m in modes) + "|")
for k, v in rows.items():
    print(f"| {k:{width}} | " + " | ".join(v) + " |")
PY
