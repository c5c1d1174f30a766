"""Faults a stick meets in use: a file another program holds open, a
write-protected stick."""

import contextlib
import subprocess
from pathlib import Path

from harness.wine import program, to_windows, wine_env


@contextlib.contextmanager
def held_open(path: Path, others_may_read: bool = False):
    """Another program holds the file open: without sharing, or letting
    others read it, as the system does with a running program's file."""
    args = [to_windows(path)] + (["read"] if others_may_read else [])
    proc = subprocess.Popen(["wine", str(program("holdfile.exe")), *args],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=wine_env())
    try:
        line = proc.stdout.readline().strip()
        if line != b"held":
            raise RuntimeError(f"holdfile: {line!r}")
        yield
    finally:
        proc.kill()
        proc.wait()


@contextlib.contextmanager
def read_only(path: Path):
    """A read-only bind mount over a file or folder (the run has its own mount namespace)."""
    subprocess.run(["mount", "--bind", str(path), str(path)], check=True)
    try:
        subprocess.run(["mount", "-o", "remount,bind,ro", str(path)], check=True)
        yield
    finally:
        subprocess.run(["umount", "-l", str(path)], check=True)
