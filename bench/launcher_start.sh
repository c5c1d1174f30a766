#!/usr/bin/env bash
# Start-up benchmark of the launcher under Wine (needs the set-up and the Windows build).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build --preset windows-test >/dev/null
exec scripts/sandbox.sh /usr/bin/python3 "$PWD/bench/launcher_start.py"
