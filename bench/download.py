"""Download benchmark of the updater under Wine (run through download.sh).

Downloads a 100 MiB package over loopback from one server, in each of a few
rounds, four ways taking turns: with the real download routine (Kelvrin.exe
Contents); with the bare 8 KiB WinINet read loop under Wine (bare_download.exe);
with the comparator, that loop plus what the routine cannot leave out (a shown
window with the updater's two bars, a bar message only where a bar's fill
changes by a pixel, the pending messages handled after every block, the file
flushed before it is closed: bare_download.exe ... progress); and with native
curl. A content package has no size question, so the updater's overall bar has
no maximum and only the file bar moves; the comparator's bars do the same. Under
Wine the repaints of the bars, not the read loop, set the routine's pace, so
the goal is measured against the comparator. Each throughput is the server's
own time from the request's arrival to the last byte sent, so that the
start-up of a program does not count; the figures are medians over the rounds.
Then the updater's peak memory for a 1 MiB and a 200 MiB package."""

import os
import statistics
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "wine"))

from harness.httpserver import HttpServer  # noqa: E402
from harness.wine import Install, to_windows  # noqa: E402
from updater_setup import CONTENTS, UpdaterSetup  # noqa: E402

MIB = 1 << 20
ROUNDS = 7
SIZE_MIB = 100
GOAL = 0.9  # the updater against the comparator
BASE_URL = "http://127.0.0.1:9000"
# The comparator's option; no total follows, as the updater's overall bar has none for a content package.
PROGRESS = ["progress"]


def serve_package(server: HttpServer, name: str, size: int):
    server.serve(CONTENTS + name, os.urandom(MIB) * (size // MIB))
    server.serve(CONTENTS + "Update_Contents.txt", f"{name}=2*\r\n")


def peak_memory(proc) -> dict:
    """Polls the process's high-water mark of resident memory until it ends."""
    peak = 0
    status = Path(f"/proc/{proc.pid}/status")
    while proc.poll() is None:
        try:
            for line in status.read_text().splitlines():
                if line.startswith("VmHWM:"):
                    peak = max(peak, int(line.split()[1]))
        except OSError:
            pass
        time.sleep(0.05)
    return {"peak_kib": peak}


def served(server: HttpServer, path: str, fetch):
    """Runs fetch; gives the server's time from the arrival of its one GET of
    path to the last byte of the answer, and what fetch returned."""
    before = len(server.requests)
    result = fetch()
    [get] = [r for r in server.requests[before:] if r.method == "GET" and r.path == path]
    return get.answered - get.received, result


def updater_download(server: HttpServer, name: str, size: int) -> tuple[float, int]:
    """Throughput and peak memory of Kelvrin.exe Contents for a served package."""
    usb = Install(f"bench-{size // MIB}")
    updater = UpdaterSetup(usb, {name[:-4]: True})
    usb.write("Update_Contents.txt", "")
    seconds, run = served(server, CONTENTS + name,
                          lambda: updater.run("Contents", name, during=peak_memory, timeout=600))
    if usb.file(name).stat().st_size != size:
        raise RuntimeError("the package did not arrive whole")
    usb.file(name).unlink()
    return size / seconds, run.extra["peak_kib"]


def bare_download(server: HttpServer, install: Install, name: str, size: int, options: list[str]) -> float:
    out = install.file(name)
    seconds, run = served(server, CONTENTS + name, lambda: install.run(
        "bare_download.exe", [BASE_URL + CONTENTS + name, to_windows(out), *options], timeout=600))
    if run.exit_code != 0 or out.stat().st_size != size:
        raise RuntimeError(f"bare_download.exe {' '.join(options)} did not get the package whole")
    out.unlink()
    return size / seconds


def curl_download(server: HttpServer, name: str, size: int) -> float:
    seconds, _ = served(server, CONTENTS + name, lambda: subprocess.run(
        ["curl", "-sf", "-o", "/dev/null", BASE_URL + CONTENTS + name], check=True))
    return size / seconds


def main():
    server = HttpServer("127.0.0.1", 9000)
    try:
        name, size = f"Package{SIZE_MIB}.zip", SIZE_MIB * MIB
        serve_package(server, name, size)
        bare = Install("bench-bare-download")
        bare.copy_program("bare_download.exe")
        rates = {"updater": [], "bare": [], "comparator": [], "curl": []}
        for _ in range(ROUNDS):
            rates["updater"].append(updater_download(server, name, size)[0])
            rates["bare"].append(bare_download(server, bare, name, size, []))
            rates["comparator"].append(bare_download(server, bare, name, size, PROGRESS))
            rates["curl"].append(curl_download(server, name, size))
        median = {k: statistics.median(v) for k, v in rates.items()}

        print(f"{SIZE_MIB} MiB over loopback, median of {ROUNDS} rounds, request to last byte at the server:")
        for key, label in (("updater", "updater (Kelvrin.exe Contents)"),
                           ("bare", "bare 8 KiB WinINet loop under Wine"),
                           ("comparator", "comparator (loop + bar, messages, flush)"),
                           ("curl", "curl (native)")):
            each = ", ".join(f"{r / MIB:.0f}" for r in rates[key])
            print(f"  {label:<42} {median[key] / MIB:7.1f} MiB/s  (rounds: {each})")
        ratio = median["updater"] / median["comparator"]
        print(f"updater / comparator: {ratio:.2f}x (goal at least {GOAL}x)"
              f"{'' if ratio >= GOAL else ': missed'}")
        print(f"updater / bare WinINet loop: {median['updater'] / median['bare']:.2f}x")

        server.routes.clear()
        for size_mib in (1, 200):
            name = f"Package{size_mib}.zip"
            serve_package(server, name, size_mib * MIB)
            _, peak = updater_download(server, name, size_mib * MIB)
            print(f"peak memory of the updater, {size_mib:3d} MiB package: {peak / 1024:6.1f} MiB")
            server.routes.clear()
    finally:
        server.close()


if __name__ == "__main__":
    main()
