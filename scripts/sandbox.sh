#!/usr/bin/env bash
# Runs a command in a sandbox of its own: new network and mount namespaces
# (the update servers take their fixed ports on 127.0.0.1, a test may mount a
# read-only stick), an Xvfb display and a fresh Wine prefix.
#   scripts/sandbox.sh COMMAND [ARG...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ "$(id -u)" = 0 ] || { echo "the sandbox needs root (namespaces, mounts)" >&2; exit 1; }
exec unshare --net --mount --propagation private -- bash "$here/sandbox-inner.sh" "$@"
