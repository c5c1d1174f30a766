#!/usr/bin/env bash
# The whole test run on a fresh Debian 12 machine: set-up, both builds, the
# native unit tests, a bounded fuzzing run and the Wine tests. Ends with one
# line "N passed, N failed" and fails when any test failed.
#   FUZZ_SECONDS   length of the fuzzing run (default 60)
#   Arguments are passed to pytest (for example -k launcher).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
results=$root/build/test-results
mkdir -p "$results"
rm -f "$results"/*.xml

scripts/setup.sh > "$results/setup.log" 2>&1 || { tail -n 40 "$results/setup.log"; echo "0 passed, 1 failed"; exit 1; }
if ! scripts/build.sh > "$results/build.log" 2>&1; then
  tail -n 60 "$results/build.log"
  echo "0 passed, 1 failed"
  exit 1
fi

echo "== native unit tests"
ctest --preset native --output-junit "$results/native.xml" 2>&1 | tail -n 3

echo "== fuzzing (${FUZZ_SECONDS:-60} s)"
fuzz_ok=0
if cmake --preset fuzz -Wno-dev >/dev/null && cmake --build --preset fuzz >/dev/null; then
  corpus=$(mktemp -d)
  cp tests/fuzz/corpus/* "$corpus"/
  if build/fuzz/tests/fuzz/manifest_fuzz -max_total_time="${FUZZ_SECONDS:-60}" -max_len=4096 \
       -print_final_stats=0 "$corpus" > "$results/fuzz.log" 2>&1; then
    fuzz_ok=1
  else
    tail -n 30 "$results/fuzz.log"
  fi
  rm -rf "$corpus"
fi
echo "manifest fuzzing: $([ $fuzz_ok = 1 ] && echo passed || echo FAILED)"

echo "== Wine tests"
tests/wine/run.sh -q -rfE --junitxml="$results/wine.xml" "$@" 2>&1 | tail -n 40

/usr/bin/python3 - "$results" "$fuzz_ok" <<'PY'
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

results, fuzz_ok = Path(sys.argv[1]), sys.argv[2] == "1"
passed, failed = int(fuzz_ok), int(not fuzz_ok)
for name in ("native.xml", "wine.xml"):
    path = results / name
    if not path.exists():
        failed += 1
        print(f"{name}: no results")
        continue
    for case in ET.parse(path).getroot().iter("testcase"):
        outcome = [child.tag for child in case]
        if "skipped" in outcome:
            continue
        if "failure" in outcome or "error" in outcome:
            failed += 1
        else:
            passed += 1
print(f"{passed} passed, {failed} failed")
sys.exit(1 if failed else 0)
PY
