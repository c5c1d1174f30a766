"""Start-up benchmark of the launcher under Wine (run through launcher_start.sh).

Measures the time from starting a program to the main program's start, for
the real NivraUSB.exe against a standalone server on loopback and against a
silent one, and for a bare program that only starts the main program."""

import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "wine"))

from harness.httpserver import HttpServer  # noqa: E402
from harness.wine import Install  # noqa: E402
from launcher_setup import make_launcher  # noqa: E402

ROUNDS = 7


def time_to_main(install: Install, exe: str) -> float:
    install.start_log.unlink(missing_ok=True)
    run = install.run(exe, answers=("leave",))
    if run.main_started_after is None:
        raise RuntimeError(f"{exe} did not start the main program")
    return run.main_started_after


def measure(label: str, install: Install, exe: str, rounds: int = ROUNDS) -> float:
    time_to_main(install, exe)  # warm the caches
    times = [time_to_main(install, exe) for _ in range(rounds)]
    median = statistics.median(times)
    print(f"{label:<44} median {median * 1000:7.0f} ms  (min {min(times) * 1000:.0f}, max {max(times) * 1000:.0f})")
    return median


def main():
    server = HttpServer("127.0.0.1", 80)
    server.serve("/ZenfarUSB/Version.txt", "".join(f"File{i}.exe={i}.0*\r\n" for i in range(50)))
    try:
        bare = Install("bench-bare")
        bare.copy_program("bare_launcher.exe")
        bare.copy_program("recorder.exe", "ZenfarBibleUSB.exe")
        base = measure("bare program (only starts the main program)", bare, "bare_launcher.exe")

        usb = make_launcher(Install("bench-launcher"))
        usb.write("Version.txt", "".join(f"File{i}.exe={i}.0*\r\n" for i in range(50)))
        real = measure("NivraUSB.exe, server on loopback", usb, "NivraUSB.exe")

        server.serve("/ZenfarUSB/Version.txt", mode="silent")
        silent = measure("NivraUSB.exe, silent server", usb, "NivraUSB.exe", rounds=3)
    finally:
        server.close()
    print(f"launcher overhead on loopback: {(real - base) * 1000:.0f} ms; with a silent server: "
          f"{(silent - base) * 1000:.0f} ms")


if __name__ == "__main__":
    main()
