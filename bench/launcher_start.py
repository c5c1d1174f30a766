"""Start-up benchmark of the launcher under Wine (run through launcher_start.sh).

Measures the time from starting a program to the main program's start for:
a bare program that only starts the main program; the plain comparator
(bare_check.exe), which initialises the database engine, makes one WinINet GET
of the manifest on loopback and starts the main program; that comparator with
COM initialised, and with a hidden window too; and the real NivraUSB.exe,
against a standalone server on loopback and against a silent one. The
launcher cannot hand over before it has a COM apartment for its application
and has made its hidden form (a COM apartment makes a window of its own, and
the first window of a process starts Wine's display driver, winex11.drv), so
the goal is measured against the comparator with both; the ratio to the plain
one is shown beside it. The programs take turns in each round, so that a
slower spell of the machine weighs on all of them alike."""

import statistics
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "wine"))

from harness.httpserver import HttpServer  # noqa: E402
from harness.wine import Install  # noqa: E402
from launcher_setup import make_launcher  # noqa: E402

ROUNDS = 9
SILENT_ROUNDS = 3
GOAL = 1.2  # the launcher against the comparator with COM apartment and hidden window
POLL = 0.002  # how closely the main program's start is seen
MANIFEST = "/ZenfarUSB/Version.txt"
VERSIONS = "".join(f"File{i}.exe={i}.0*\r\n" for i in range(50))

PROGRAMS = [  # key, label, program, arguments
    ("bare", "bare program (only starts the main program)", "bare_launcher.exe", []),
    ("check", "plain comparator (engine, one GET, start)", "bare_check.exe", []),
    ("com", "comparator + COM apartment", "bare_check.exe", ["com"]),
    ("gui", "comparator + COM apartment + hidden window", "bare_check.exe", ["com", "window"]),
    ("launcher", "NivraUSB.exe, server on loopback", "NivraUSB.exe", []),
]


def time_to_main(server: HttpServer, install: Install, exe: str, args: list[str]) -> float:
    install.start_log.unlink(missing_ok=True)
    before = len(server.requests)
    run = install.run(exe, args, answers=("leave",), poll=POLL)
    if run.main_started_after is None:
        raise RuntimeError(f"{exe} did not start the main program")
    fetched = [r.path for r in server.requests[before:] if r.method == "GET"]
    if fetched != ([] if exe == "bare_launcher.exe" else [MANIFEST]):
        raise RuntimeError(f"{exe} fetched {fetched}")
    return run.main_started_after


def report(label: str, times: list[float]) -> float:
    median = statistics.median(times)
    print(f"  {label:<46} {median * 1000:7.0f} ms  (min {min(times) * 1000:.0f}, max {max(times) * 1000:.0f})")
    return median


def main():
    server = HttpServer("127.0.0.1", 80)
    server.serve(MANIFEST, VERSIONS)
    try:
        usb = make_launcher(Install("bench-launcher"))
        usb.write("Version.txt", VERSIONS)
        for exe in ("bare_launcher.exe", "bare_check.exe"):
            usb.copy_program(exe)

        times = {key: [] for key, *_ in PROGRAMS}
        for round_ in range(ROUNDS + 1):  # the first round warms the caches
            for key, _, exe, args in PROGRAMS:
                seconds = time_to_main(server, usb, exe, args)
                if round_:
                    times[key].append(seconds)

        print(f"start to the main program's start, median of {ROUNDS} rounds:")
        median = {key: report(label, times[key]) for key, label, *_ in PROGRAMS}

        server.serve(MANIFEST, mode="silent")
        silent = report("NivraUSB.exe, silent server",
                        [time_to_main(server, usb, "NivraUSB.exe", []) for _ in range(SILENT_ROUNDS)])
    finally:
        server.close()

    ratio = median["launcher"] / median["gui"]
    print(f"launcher / comparator + COM apartment + hidden window: {ratio:.2f}x (goal within {GOAL}x)"
          f"{'' if ratio <= GOAL else ': missed'}")
    print(f"launcher / plain comparator: {median['launcher'] / median['check']:.2f}x; "
          f"COM adds {(median['com'] - median['check']) * 1000:.0f} ms to the comparator, "
          f"the window {(median['gui'] - median['com']) * 1000:.0f} ms more (Wine's display driver starts with "
          f"the first window)")
    print(f"launcher overhead on loopback: {(median['launcher'] - median['bare']) * 1000:.0f} ms; "
          f"with a silent server: {(silent - median['bare']) * 1000:.0f} ms")


if __name__ == "__main__":
    main()
