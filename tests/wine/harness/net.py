"""The test run's network namespace (set up by scripts/sandbox-inner.sh)."""

import subprocess

BLACKHOLE = "127.0.0.2"  # connections are dropped, never answered


def set_online(online: bool):
    """Wine reports a connection while the veth link with the default route is up."""
    subprocess.run(["ip", "link", "set", "kv0", "up" if online else "down"], check=True)
    if online:
        subprocess.run(["ip", "route", "replace", "default", "via", "192.0.2.254", "dev", "kv0"],
                       check=True)
