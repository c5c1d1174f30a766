#!/usr/bin/env bash
# The demonstration: builds the programs, starts local update servers with a
# small demo installation in a sandbox, runs the programs under Wine and shows
# what they did.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh > /tmp/nivra-demo-setup.log 2>&1 || { tail -n 40 /tmp/nivra-demo-setup.log; exit 1; }
for preset in windows-test; do
  cmake --preset "$preset" -Wno-dev >/dev/null
  cmake --build --preset "$preset" >/dev/null
done
exec scripts/sandbox.sh /usr/bin/python3 "$PWD/scripts/demo.py"
