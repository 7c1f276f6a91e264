#!/usr/bin/env bash
# The include check: every #include of a module under src/ goes down the floors or stays on its
# own floor, and no two folders of one floor include each other. A lower floor that must reach a
# higher one does it through a table of functions the higher floor installs at start-up, never
# through an include (see docs/design.md, "Layout and floors").
#
# The floors, lowest first (folders on one line share a floor):
#   0 platform   1 core   2 display   3 window   4 course   5 sim   6 scene   7 anim sound
#   8 ai   9 play net   10 screens netscreens   11 testscreens (the developer screens of the test build)
# src/main.cpp stands above them all. Exceptions live in tools/includecheck/allowed.txt, one
# "<file> <included header>  # reason" a line.
#
# Usage: tools/includecheck/includecheck.sh [source root]   (exit 0 clean, 1 on a fault)
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
allowed="$root/tools/includecheck/allowed.txt"

cd "$root"
find src -mindepth 2 \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
  xargs -0 grep -H -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' |
  awk -v allowed="$allowed" '
    BEGIN {
      split("platform core display window course sim scene anim sound ai play net screens netscreens testscreens", names, " ")
      split("0 1 2 3 4 5 6 7 7 8 9 9 10 10 11", levels, " ")
      for (i in names) floor[names[i]] = levels[i]
      while ((getline line < allowed) > 0) {
        sub(/#.*/, "", line)
        n = split(line, field, " ")
        if (n == 0) continue
        if (n != 2) { print allowed ": not \"<file> <header>  # reason\": " line; bad = 1; continue }
        allow[field[1] " " field[2]] = 1
      }
      faults = 0
    }
    {
      # file:line:#include "folder/name.h"
      split($0, part, ":")
      file = part[1]; at = part[2]
      header = $0; sub(/^[^"]*"/, "", header); sub(/".*$/, "", header)
      split(file, path, "/"); from = path[2]
      if (!(from in floor)) { print file ": folder src/" from " has no floor"; faults++; next }
      if (header !~ /\//) next                     # a header beside the file itself
      split(header, hpath, "/"); to = hpath[1]
      if (!(to in floor)) next                     # not one of ours (a system or generated header)
      if (from != to && floor[from] == floor[to]) edge[from " " to] = edge[from " " to] file ":" at " "
      if (floor[to] <= floor[from]) next
      key = file " " header
      if (key in allow) { used[key] = 1; next }
      print file ":" at ": includes " header ", a higher floor (" from " " floor[from] " -> " to " " floor[to] ")"
      faults++
    }
    END {
      for (e in edge) {
        split(e, ft, " ")
        if ((ft[2] " " ft[1]) in edge && ft[1] < ft[2]) {
          print "folders src/" ft[1] " and src/" ft[2] " include each other: " edge[e] "/ " edge[ft[2] " " ft[1]]
          faults++
        }
      }
      for (k in allow) if (!(k in used)) { print allowed ": no longer needed: " k; faults++ }
      if (faults > 0 || bad) { print "include check: " faults " fault(s)"; exit 1 }
    }'
# System services go through the platform: no other folder reads the environment itself.
if outside=$(grep -rn -E '(^|[^[:alnum:]_])getenv[[:space:]]*\(' src --include='*.cpp' --include='*.h' | grep -v '^src/platform/'); then
  echo "$outside"
  echo "include check: the environment is read outside src/platform"
  exit 1
fi
echo "include check: every include goes down the floors"
