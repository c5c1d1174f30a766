#!/usr/bin/env bash
# Runs the Wine tests in network and mount namespaces of their own, so the
# update servers can take their fixed ports on 127.0.0.1 and the tests can
# mount a read-only stick without touching the machine. Arguments go to pytest.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ "$(id -u)" = 0 ] || { echo "the Wine tests need root (namespaces, mounts)" >&2; exit 1; }
exec unshare --net --mount --propagation private -- bash "$here/inside.sh" "$@"
