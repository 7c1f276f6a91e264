#!/bin/sh
# Runs whole-program roads on demo data whose ground rolls differently, to show that they assert
# rules rather than rests: for each setting the demo data is made again with one material's
# rolling friction scaled (mkdata --rolling-friction MATERIAL=PERCENT), the roads run, and at the
# end the data is made again as it was.
#
#   tools/roadcheck/robustness.sh BUILD 'REGEX' SETTING...
#   e.g. tools/roadcheck/robustness.sh build-test 'HolePlayRun|RecordedRoundRun' GREEN=110 GREEN=90 FAIRWAY=110
#
# BUILD is a configured test build (its data folder is the one the tests read); REGEX picks the
# ctest tests. Only photographs whose key is unchanged are kept, so each setting remakes the
# course files, the club distances and the lesson swings, not the renders.
set -u
build=$1
pattern=$2
shift 2
data="$build/data"
failed=0
for setting in "$@"; do
  echo "== $setting"
  if ! "$build/mkdata" --out "$data" --rolling-friction "$setting" > "$build/robustness-mkdata.log" 2>&1; then
    echo "mkdata failed for $setting"
    failed=1
    break
  fi
  if ! (cd "$build" && ctest -j2 -R "$pattern" --output-on-failure); then
    echo "FAILED with $setting"
    failed=1
  fi
done
echo "== restoring the demo data"
"$build/mkdata" --out "$data" > "$build/robustness-mkdata.log" 2>&1 || failed=1
exit $failed
