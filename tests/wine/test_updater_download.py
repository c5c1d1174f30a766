"""The real download routine under Wine, through the content package
update: faults of the server, authenticity of program files, and the window
while files arrive."""

import time
from pathlib import Path

import pytest
from PIL import Image

from harness.httpserver import Route
from harness.signing import wrong_key
from harness.wine import DRIVE_C, REPO, screenshot, windows
from updater_setup import (CONTENTS, CONTENTS_FAILED, MAIN, QUESTION_TAIL, TITLE, UpdaterSetup, offer,
                           temporary_files, window_once_bars_move)

PACKAGE = b"PK\x03\x04" + bytes(range(256)) * 400  # 100 KiB and a bit
ARTIFACTS = REPO / "build" / "test-results"


@pytest.fixture
def contents(install, update_server):
    updater = UpdaterSetup(install, {"Bible": True, "Tool.exe": True})
    install.write("Update_Contents.txt", "Bible.zip=1*bdata\\\r\nTool.exe=1*\r\n")
    install.write("bdata/Bible.zip", "old package")
    install.write("Tool.exe", "old tool")
    update_server.serve(CONTENTS + "Update_Contents.txt", "Bible.zip=2*bdata\\\r\nTool.exe=2*\r\n")
    return updater


def unchanged(updater):
    usb = updater.install
    assert usb.read("bdata/Bible.zip") == b"old package"
    assert usb.read("Tool.exe") == b"old tool"
    assert not usb.exists("Tool.exe.sig")
    assert temporary_files(usb) == []
    assert usb.read("Update_Contents.txt") == b"Bible.zip=1*bdata\\\r\nTool.exe=1*\r\n"
    assert updater.flags() == {"Bible": True, "Tool.exe": True}


FAULTS = {
    "size request 404": (dict(status=404), CONTENTS_FAILED),
    "transfer 404": (dict(body=b"not here", status=404, head=Route(PACKAGE)), "Failure during InternetOpenUrl "),
    "transfer 500": (dict(body=b"oops", status=500, head=Route(PACKAGE)), "Failure during InternetOpenUrl "),
    "cut in the middle": (dict(body=PACKAGE, mode="truncate"), "Failure during InternetReadFile"),
    "reset": (dict(body=PACKAGE, mode="reset", head=Route(PACKAGE)), "Failure during InternetReadFile"),
    "longer than announced": (dict(body=PACKAGE, mode="chunked-overlong"), "Failure during InternetReadFile"),
    "stall": (dict(body=PACKAGE, mode="stall", head=Route(PACKAGE)), "Failure during InternetReadFile"),
    "transfer never answers": (dict(body=PACKAGE, mode="silent", head=Route(PACKAGE)),
                               "Failure during InternetOpenUrl "),
    "endless past the announced size": (dict(mode="endless", head=Route(PACKAGE)), "Failure during InternetReadFile"),
}


@pytest.mark.parametrize("fault", list(FAULTS))
def test_failed_transfer_leaves_the_target_and_no_temporary_file(contents, update_server, fault):
    route, message = FAULTS[fault]
    update_server.serve(CONTENTS + "Bible.zip", **route)

    run = contents.run("Contents", "Bible.zip")

    assert [b["text"] for b in run.boxes] == [message]
    assert all(b["caption"] == TITLE for b in run.boxes)
    assert run.seconds < 60
    unchanged(contents)


@pytest.mark.slow
def test_endless_transfer_without_any_size_ends_at_the_bound(contents, update_server):
    update_server.serve(CONTENTS + "Bible.zip", mode="endless", head=Route(mode="nolength"))
    run = contents.run("Contents", "Bible.zip", timeout=300)
    assert [b["text"] for b in run.boxes] == ["Failure during InternetReadFile"]
    unchanged(contents)


def test_download_leaves_no_copy_in_the_user_profile(contents, update_server):
    marker = b"PK\x03\x04 a package found nowhere else " + bytes(range(256)) * 64
    update_server.serve(CONTENTS + "Bible.zip", marker)
    run = contents.run("Contents", "Bible.zip")
    assert run.boxes == []
    assert contents.install.read("bdata/Bible.zip") == marker
    copies = [p for p in (DRIVE_C / "users").rglob("*")
              if p.is_file() and p.stat().st_size == len(marker) and p.read_bytes() == marker]
    assert copies == []


@pytest.mark.parametrize("signature", ["tampered", "missing", "wrong key", "not DER"])
def test_program_file_without_a_valid_signature_is_not_put_in_place(contents, update_server, tmp_path, signature):
    tool = offer(update_server, CONTENTS, "Tool.exe", b"MZ new tool", signed_with=tmp_path)
    if signature == "tampered":
        update_server.serve(CONTENTS + "Tool.exe", tool + b" and a virus")
    elif signature == "missing":
        del update_server.routes[CONTENTS + "Tool.exe.sig"]
    elif signature == "wrong key":
        staging = tmp_path / "wrong"
        staging.write_bytes(tool)
        from harness.signing import sign
        update_server.serve(CONTENTS + "Tool.exe.sig", sign(staging, wrong_key()).read_bytes())
    else:
        update_server.serve(CONTENTS + "Tool.exe.sig", b"\x30\x44" + b"\xff" * 60)

    run = contents.run("Contents", "Tool.exe")

    assert [b["text"] for b in run.boxes] == ["Failure during signature check"]
    unchanged(contents)


def test_signed_program_file_is_put_in_place_with_its_signature(contents, update_server, tmp_path):
    tool = offer(update_server, CONTENTS, "Tool.exe", b"MZ new tool", signed_with=tmp_path)
    run = contents.run("Contents", "Tool.exe")
    usb = contents.install
    assert run.boxes == []
    assert usb.read("Tool.exe") == tool
    assert usb.read("Tool.exe.sig") == update_server.routes[CONTENTS + "Tool.exe.sig"].body
    assert temporary_files(usb) == []
    assert contents.flags()["Tool.exe"] is False


def take_picture(name: str) -> Image.Image:
    return Image.open(screenshot(ARTIFACTS / f"updater-window-{name}.png")).convert("RGB")


def bar_fill(image: Image.Image, left: int, top: int, width: int) -> float:
    """How much of a progress bar's middle row differs from its empty right end."""
    y = top + 7
    empty = image.getpixel((left + width - 3, y))
    filled = sum(1 for x in range(left + 2, left + width - 2) if sum(
        abs(a - b) for a, b in zip(image.getpixel((x, y)), empty)) > 60)
    return filled / (width - 4)


def test_window_shows_banner_label_and_both_bars_moving(install, update_server):
    updater = UpdaterSetup(install)
    install.write("Update_Main.txt", "Update_Main.txt=1*\r\n")
    manifest = "Update_Main.txt=2*\r\nBible_KRV.dat=2*\r\nHymns.dat=2*\r\n"
    update_server.serve(MAIN + "Update_Main.txt", manifest)
    offer(update_server, MAIN, "Bible_KRV.dat", b"b" * 400_000, rate=120_000)
    offer(update_server, MAIN, "Hymns.dat", b"h" * 200_000, rate=120_000)
    seen = {}

    def watch(proc):
        if window_once_bars_move(proc, 40) is None:
            return
        time.sleep(0.8)
        seen["early"] = (windows("TfmUpdate")[0], take_picture("early"))
        time.sleep(2.5)
        seen["later"] = (windows("TfmUpdate")[0], take_picture("later"))

    run = updater.run("Main", answers=("Yes",), during=watch)

    assert [b["text"] for b in run.boxes] == ["0" + QUESTION_TAIL]
    assert "early" in seen and "later" in seen, "the window never showed progress"
    info, early = seen["early"]
    later_info, later = seen["later"]

    # Layout: caption, no title-bar buttons, client area, controls in their places.
    assert info["caption"] == TITLE
    assert not info["style"] & 0x00080000  # no system menu
    left, top, width, height = info["client"]
    assert (width, height) == (394, 141)
    by_place = {tuple(c["rect"]): c for c in info["children"]}
    assert by_place[(0, 0, 394, 113)]["class"].lower() == "static"
    bars = sorted((c for c in info["children"] if c["class"].lower() == "msctls_progress32"), key=lambda c: c["rect"][1])
    assert [tuple(b["rect"]) for b in bars] == [(0, 113, 394, 14), (0, 127, 394, 14)]
    assert not bars[0]["style"] & 1 and bars[1]["style"] & 1  # pb2 smooth
    label = [c for c in info["children"] if c["rect"][:2] == [108, 93]]
    assert label and label[0]["text"] in ("\\Bible_KRV.dat", "\\Hymns.dat")

    # The banner is drawn: white at its corner, the blue word in the middle.
    assert min(early.getpixel((left + 2, top + 2))) > 230
    blue = [early.getpixel((left + x, top + 40)) for x in range(110, 380, 3)]
    assert any(b > r + 60 and b > 120 for r, g, b in blue)

    # The label lies above the picture: dark letters on the form's colour.
    lx, ly, lw, lh = label[0]["rect"]
    letters = [early.getpixel((left + x, top + y)) for x in range(lx, lx + lw) for y in range(ly, ly + lh)]
    assert any(max(p) < 90 for p in letters)

    # Both bars moved, and went on moving.
    later_bars = sorted((c for c in later_info["children"] if c["class"].lower() == "msctls_progress32"),
                        key=lambda c: c["rect"][1])
    assert bars[1]["pos"] > 0 and later_bars[1]["pos"] > bars[1]["pos"]
    assert bar_fill(early, left, top + 127, 394) > 0.02
    assert bar_fill(later, left, top + 127, 394) > bar_fill(early, left, top + 127, 394)
    assert bar_fill(early, left, top + 113, 394) > 0.02
