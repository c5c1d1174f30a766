#!/usr/bin/env bash
# Manifest comparison benchmark, native (needs the set-up).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset native >/dev/null
cmake --build --preset native --target manifest_bench >/dev/null
exec build/native/bench/manifest_bench
