"""The demonstration run inside the sandbox (see demo.sh): a demo
installation on a local update server, the real programs under Wine."""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "wine"))

import time  # noqa: E402

from harness.httpserver import HttpServer  # noqa: E402
from harness.wine import REPO, Install, screenshot, windows  # noqa: E402
from launcher_setup import make_launcher, run_launcher  # noqa: E402
from updater_setup import CONTENTS, MAIN, UpdaterSetup, offer, unpacker_starts, window_once_bars_move  # noqa: E402

OUT = REPO / "build" / "demo"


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


def watch_window(proc):
    """Takes a picture of the updater's window while both bars move."""
    if window_once_bars_move(proc, 60, every_bar=True) is None:
        return {}
    time.sleep(1)
    shot = screenshot(OUT / "updater-window.png")
    return {"window": windows("TfmUpdate")[0], "screenshot": shot}


def updater_demo():
    print("\n== Kelvrin.exe Main, then Kelvrin.exe Contents, against the update server on port 9000")
    server = HttpServer("127.0.0.1", 9000)
    staging = OUT / "signing"
    staging.mkdir(parents=True, exist_ok=True)
    try:
        usb = Install("demo-updater")
        updater = UpdaterSetup(usb, {"Bible_KRV": True, "Hymns": True})
        usb.write("Update_Main.txt", "Update_Main.txt=2026.11*\r\nReKelvrin.exe=3.0*\r\nmanual.txt=1*help\\\r\n")
        usb.write("update.txt", "What is new in this update.")
        main_manifest = ("Update_Main.txt=2026.12*\r\nReKelvrin.exe=3.1*\r\nmanual.txt=2*help\\\r\n"
                         "Bible_KRV.zip=2026.12*bdata\\\r\n")
        server.serve(MAIN + "Update_Main.txt", main_manifest)
        offer(server, MAIN, "ReKelvrin.exe", b"MZ" + b"\x90" * 300_000, signed_with=staging, rate=150_000)
        offer(server, MAIN, "manual.txt", "How to use the suite.\r\n" * 20_000, rate=150_000)
        offer(server, MAIN, "Bible_KRV.zip", b"PK" + b"b" * 400_000, rate=150_000)
        show("local Update_Main.txt", usb.read("Update_Main.txt").decode())
        show("server's Update_Main.txt", main_manifest)

        run = updater.run("Main", answers=("Yes",), during=watch_window)

        show("size question (answered Yes)", "\n".join(f"[{b['caption']}] {b['text']}  {b['buttons']}"
                                                      for b in run.boxes))
        window = run.extra.get("window")
        if window:
            bars = sorted((c for c in window["children"] if "progress" in c["class"].lower()),
                          key=lambda c: c["rect"][1])
            label = [c["text"] for c in window["children"] if c["rect"][:2] == [108, 93]]
            show("the window during the downloads",
                 f"caption {window['caption']!r}, label {label[0] if label else ''!r}, "
                 + ", ".join(f"{name} {b['pos']}/{b['max']} bytes" for name, b in zip(("pb1 (file)", "pb2 (run)"), bars))
                 + f"\nscreenshot: {run.extra['screenshot']}")
        show("program folder after the update", "\n".join(sorted(usb.listing())))
        show("Notepad opened with", "\n".join(run.extra.get("observed", [])) or "(nothing)")
        show("unpacker started with", "\n".join(unpacker_starts(run)) or "(nothing)")

        usb.write("Update_Contents.txt", "Hymns.zip=1*\r\nBible_KRV.zip=2026.11*bdata\\\r\n")
        server.serve(CONTENTS + "Update_Contents.txt", "Hymns.zip=2*\r\nBible_KRV.zip=2026.12*bdata\\\r\n")
        offer(server, CONTENTS, "Hymns.zip", b"PK" + b"h" * 200_000)
        show("content flags before", str(updater.flags()))
        before = len(unpacker_starts(run))
        run = updater.run("Contents", "Hymns.zip")
        show("content flags after Kelvrin.exe Contents Hymns.zip", str(updater.flags()))
        show("local Update_Contents.txt after", usb.read("Update_Contents.txt").decode())
        show("unpacker started with", "\n".join(unpacker_starts(run)[before:]) or "(nothing)")
    finally:
        server.close()


if __name__ == "__main__":
    launcher_demo()
    updater_demo()
