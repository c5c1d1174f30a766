#!/usr/bin/env bash
# Runs the Wine tests in a sandbox of their own; arguments go to pytest.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
exec "$here/../../scripts/sandbox.sh" /usr/bin/python3 -m pytest -p no:cacheprovider "$@"
