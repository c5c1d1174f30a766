"""Faults a stick meets in use: a file another program holds open, a
write-protected stick."""

import contextlib
import subprocess
from pathlib import Path

from harness.wine import program, to_windows, wine_env


@contextlib.contextmanager
def held_open(path: Path):
    """Another program holds the file open without sharing."""
    proc = subprocess.Popen(["wine", str(program("holdfile.exe")), to_windows(path)],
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
