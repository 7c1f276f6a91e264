#!/bin/sh
# Runs whole-program roads on demo data whose ground rolls differently, to show that they assert
# rules rather than rests: for each setting a data folder of its own (BUILD/data-SETTING, begun
# as a copy of the build's data so that mkdata keeps every photograph whose key is unchanged) is
# made with one material's rolling friction scaled (mkdata --rolling-friction MATERIAL=PERCENT),
# and the roads run on it. The tests read the data folder the build was configured with
# (BUILD/data, compiled in as TEEMARK_DATA_DIR), so for each run that name is pointed at the
# setting's folder and afterwards given back to the build's own data, which is never rewritten.
#
#   tools/roadcheck/robustness.sh BUILD 'REGEX' SETTING...
#   e.g. tools/roadcheck/robustness.sh build-test 'HolePlayRun|RecordedRoundRun' GREEN=110 GREEN=90 FAIRWAY=110
#        tools/roadcheck/robustness.sh build-test '' GREEN=110     (every test labelled e2e)
#
# BUILD is a configured and built test build; REGEX picks the ctest tests among the e2e ones
# (empty: all of them). Each setting's ctest output is kept in BUILD/robustness-SETTING.log.
# Do not build in BUILD while it runs: the data step would remake the setting's folder.
set -u
build=$(cd "$1" && pwd)
pattern=$2
shift 2
own="$build/data"
kept="$build/data.own"
failed=0

restore() {
  if [ -L "$own" ] && [ -d "$kept" ]; then
    rm "$own" && mv "$kept" "$own"
  fi
}
trap 'restore; exit 2' INT TERM
if [ -L "$own" ] || [ -e "$kept" ]; then
  echo "$own is already pointed elsewhere (a run stopped half-way?): put $kept back first"
  exit 2
fi

for setting in "$@"; do
  echo "== $setting"
  made="$build/data-$setting"
  [ -d "$made" ] || cp -a "$own" "$made"
  if ! "$build/mkdata" --out "$made" --rolling-friction "$setting" > "$made.mkdata.log" 2>&1; then
    echo "mkdata failed for $setting (see $made.mkdata.log)"
    failed=1
    continue
  fi
  mv "$own" "$kept" && ln -s "$made" "$own"
  if ! (cd "$build" && ctest -j3 -L e2e -R "${pattern:-.}" --output-on-failure > "$build/robustness-$setting.log" 2>&1); then
    echo "FAILED with $setting:"
    failed=1
  fi
  grep -E "tests passed|\(Failed\)|\(Timeout\)|\*\*\*" "$build/robustness-$setting.log"
  restore
done
exit $failed
