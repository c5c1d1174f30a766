"""Download benchmark of the updater under Wine (run through download.sh).

Downloads a 100 MiB package over loopback with the real download routine
(Kelvrin.exe Contents) and with native curl from the same server in the same
run, and reports both throughputs; then the updater's peak memory for a
1 MiB and a 200 MiB package."""

import os
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "wine"))

from harness.httpserver import HttpServer  # noqa: E402
from harness.wine import Install  # noqa: E402
from updater_setup import CONTENTS, UpdaterSetup  # noqa: E402

MIB = 1 << 20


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


def updater_download(server: HttpServer, size_mib: int) -> tuple[float, int]:
    name = f"Package{size_mib}.zip"
    serve_package(server, name, size_mib * MIB)
    usb = Install(f"bench-{size_mib}")
    updater = UpdaterSetup(usb, {name[:-4]: True})
    usb.write("Update_Contents.txt", "")
    run = updater.run("Contents", name, during=peak_memory, timeout=600)
    if usb.file(name).stat().st_size != size_mib * MIB:
        raise RuntimeError("the package did not arrive whole")
    [get] = [r for r in server.requests if r.method == "GET" and r.path == CONTENTS + name]
    seconds = get.answered - get.received
    usb.file(name).unlink()
    return size_mib * MIB / seconds, run.extra["peak_kib"]


def curl_download(url: str) -> float:
    out = subprocess.run(["curl", "-s", "-o", "/dev/null", "-w", "%{speed_download}", url],
                         check=True, capture_output=True, text=True).stdout
    return float(out)


def main():
    server = HttpServer("127.0.0.1", 9000)
    try:
        updater_rate, _ = updater_download(server, 100)
        curl_rate = curl_download(f"http://127.0.0.1:9000{CONTENTS}Package100.zip")
        print(f"100 MiB over loopback: updater {updater_rate / MIB:7.1f} MiB/s, curl {curl_rate / MIB:7.1f} MiB/s "
              f"({updater_rate / curl_rate:.0%} of curl; goal at least 50%)")
        server.routes.clear()
        for size in (1, 200):
            _, peak = updater_download(server, size)
            print(f"peak memory of the updater, {size:3d} MiB package: {peak / 1024:6.1f} MiB")
    finally:
        server.close()


if __name__ == "__main__":
    main()
