#!/usr/bin/env bash
# The inside of scripts/sandbox.sh: sets up the namespace, display and Wine
# prefix, then runs the command.
set -euo pipefail

# Loopback for the servers, and a veth pair with a default route whose
# gateway nobody answers for: Wine then reports an internet connection,
# yet nothing can leave the namespace.
ip link set lo up
ip link add kv0 type veth peer name kv1
ip addr add 192.0.2.1/24 dev kv0
ip link set kv0 up
ip link set kv1 up
ip route add default via 192.0.2.254 dev kv0
# 127.0.0.2 is a black hole: connections to it are never answered.
nft -f - <<'NFT'
table inet nivra_sandbox {
  chain out { type filter hook output priority 0; ip daddr 127.0.0.2 drop; }
}
NFT

work=$(mktemp -d /tmp/nivra-wine.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
export NIVRA_SANDBOX=$work

cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 5>"$work/display"
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n 1 "$work/display")

wineboot -i >/dev/null 2>&1
wineserver -w
# No sound device here: without a driver, a box's beep costs nothing.
wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /t REG_SZ /d "" /f >/dev/null 2>&1
wineserver -w
# One wineserver for the whole run, in this namespace.
wineserver -p

"$@"
