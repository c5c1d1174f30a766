#!/usr/bin/env bash
# Download benchmark of the updater under Wine (needs the set-up and the Windows build).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build --preset windows-test >/dev/null
exec scripts/sandbox.sh /usr/bin/python3 "$PWD/bench/download.py"
