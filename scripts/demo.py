"""The demonstration run inside the sandbox (see demo.sh): a demo
installation on a local update server, the real programs under Wine."""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "wine"))

from harness.httpserver import HttpServer  # noqa: E402
from launcher_setup import make_launcher, run_launcher  # noqa: E402
from harness.wine import Install  # noqa: E402


def show(title: str, text: str):
    print(f"\n--- {title}")
    print(text.rstrip())


def launcher_demo():
    print("== NivraUSB.exe, standalone installation")
    server = HttpServer("127.0.0.1", 80)
    try:
        server.serve("/ZenfarUSB/Version.txt",
                     "ZenfarBibleUSB.exe=2.4.1*\r\nKuvrellViewer.exe=1.9*\r\nBible_KRV.zip=2026.12*bdata\\\r\n")
        usb = make_launcher(Install("demo-standalone"))
        usb.write("Version.txt", "ZenfarBibleUSB.exe=2.4.0*\r\nKuvrellViewer.exe=1.9*\r\n")
        for name in ("Vemrod.exe", "ReKelvrin.exe", "Update_USB.txt"):
            usb.write(name, "old")
        show("program folder before", "\n".join(sorted(usb.listing())))
        show("server's Version.txt", server.routes["/ZenfarUSB/Version.txt"].body.decode())
        show("local Version.txt", usb.read("Version.txt").decode())

        run = run_launcher(usb)

        show("requests the server saw", "\n".join(f"{r.method} {r.path} ({r.headers.get('user-agent')})"
                                                  for r in server.requests))
        show("versioncheck.ini written", usb.read("versioncheck.ini").decode())
        show("program folder after", "\n".join(sorted(usb.listing())))
        show("programs started", "\n".join(f"{s.program}: command line \"{s.command_line}\""
                                          for s in run.starts))
        show("message boxes", "\n".join(b["text"] for b in run.boxes) or "(none)")
    finally:
        server.close()


if __name__ == "__main__":
    launcher_demo()
