#!/usr/bin/env bash
# Builds both builds: the native one (logic and unit tests) and the Windows
# programs with their test fixtures.
set -euo pipefail
cd "$(dirname "$0")/.."
for preset in native windows-test; do
  cmake --preset "$preset" -Wno-dev >/dev/null
  cmake --build --preset "$preset"
done
