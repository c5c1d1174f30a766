"""The real Kelvrin.exe under Wine: the program update and the content
package update, end to end."""

import subprocess
import time

import pytest

from harness.httpserver import Route
from harness.wine import program, windows, wine_env
from updater_setup import (CONTENTS, CONTENTS_FAILED, MAIN, MAIN_FAILED, NO_LOCAL_CONTENTS, QUESTION_TAIL, TITLE,
                           UpdaterSetup, offer, temporary_files, unpacker_starts)

SUITE = ["TfrmZenfar", "TQestral_F", "TfrmKuvrellViewer", "TfrmSonvara_F", "TfrmMelvaro_F"]
OLD_MAIN = "Update_Main.txt=1*\r\nZenfarBibleUSB.dat=1*\r\nsame.dat=1*\r\n"
NEW_MAIN = "Update_Main.txt=2*\r\nZenfarBibleUSB.dat=2*\r\nsame.dat=1*\r\nnew.dat=1*doc\\\r\n"


@pytest.fixture
def suite_programs():
    """Running stand-ins for the five suite programs, the main program twice."""
    procs = []
    for cls in [SUITE[0]] + SUITE:
        procs.append((cls, subprocess.Popen(["wine", str(program("suiteapp.exe")), cls], env=wine_env(),
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)))
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and not all(len(windows(c)) == (2 if c == SUITE[0] else 1) for c in SUITE):
        time.sleep(0.3)
    yield procs
    for _, p in procs:
        if p.poll() is None:
            p.kill()
            p.wait()


def exit_codes(procs, wait: float = 5.0):
    deadline = time.monotonic() + wait
    codes = []
    for cls, p in procs:
        try:
            codes.append((cls, p.wait(timeout=max(0.1, deadline - time.monotonic()))))
        except subprocess.TimeoutExpired:
            codes.append((cls, None))
    return codes


@pytest.fixture
def main_update(install, update_server):
    updater = UpdaterSetup(install)
    install.write("Update_Main.txt", OLD_MAIN)
    install.write("ZenfarBibleUSB.dat", "old main")
    update_server.serve(MAIN + "Update_Main.txt", NEW_MAIN)
    offer(update_server, MAIN, "ZenfarBibleUSB.dat", b"z" * 1_500_000)
    offer(update_server, MAIN, "new.dat", b"n" * 100_000)
    return updater


def test_yes_ends_the_suite_programs_and_downloads_the_changed_files(main_update, update_server, suite_programs):
    run = main_update.run("Main", answers=("Yes",))
    usb = main_update.install

    [box] = run.boxes
    assert box["caption"] == TITLE
    assert box["text"] == "1" + QUESTION_TAIL  # 1,600,000 bytes and the manifest's own size
    assert box["buttons"] == ["&Yes", "&No"] and box["default"] == "&Yes" and not box["icon"]

    codes = exit_codes(suite_programs)
    # Of the main program's two instances only the one found first ends.
    assert sorted([c for _, c in codes[:2]], key=str) == [4, None]
    assert [c for _, c in codes[2:]] == [4] * 4

    assert usb.read("ZenfarBibleUSB.dat") == b"z" * 1_500_000
    assert usb.read("doc/new.dat") == b"n" * 100_000
    assert usb.read("Update_Main.txt") == NEW_MAIN.encode()
    assert temporary_files(usb) == []
    gets = update_server.requested("GET")
    assert gets[-1] == MAIN + "Update_Main.txt" and MAIN + "same.dat" not in gets
    assert "/Update/USB/doc/new.dat" not in gets  # the URL never holds the folder


@pytest.mark.parametrize("answer", ["No", "Esc", "Close"])
def test_any_answer_but_yes_changes_nothing(main_update, update_server, suite_programs, answer):
    run = main_update.run("Main", answers=(answer,))
    [box] = run.boxes
    assert box["text"] == "1" + QUESTION_TAIL
    assert [c for _, c in exit_codes(suite_programs, wait=1)] == [None] * 6
    usb = main_update.install
    assert usb.read("ZenfarBibleUSB.dat") == b"old main"
    assert usb.read("Update_Main.txt") == OLD_MAIN.encode()
    assert update_server.requested("GET") == [MAIN + "Update_Main.txt"]


def test_failed_size_request_ends_nothing_and_downloads_nothing(main_update, update_server, suite_programs):
    update_server.serve(MAIN + "Update_Main.txt", NEW_MAIN + "missing.dat=1*\r\n")
    run = main_update.run("Main", answers=("OK",))
    assert [b["text"] for b in run.boxes] == [MAIN_FAILED]
    assert [c for _, c in exit_codes(suite_programs, wait=1)] == [None] * 6
    assert update_server.requested("GET") == [MAIN + "Update_Main.txt"]
    assert main_update.install.read("Update_Main.txt") == OLD_MAIN.encode()


def test_two_level_folder_with_missing_first_level_ends_the_run(install, update_server):
    updater = UpdaterSetup(install)
    update_server.serve(MAIN + "Update_Main.txt", "a.dat=1*\r\nb.dat=1*x\\y\\\r\nc.dat=1*\r\n")
    for name in ("a.dat", "b.dat", "c.dat"):
        offer(update_server, MAIN, name, name * 10)
    run = updater.run("Main", answers=("Yes", "OK"))
    assert [b["text"] for b in run.boxes] == ["0" + QUESTION_TAIL, MAIN_FAILED]
    assert install.read("a.dat") == b"a.dat" * 10
    assert not install.exists("c.dat") and not install.exists("x")


def test_failed_download_keeps_the_old_manifest(main_update, update_server):
    update_server.serve(MAIN + "new.dat", b"broken", status=500, head=Route(b"n" * 100_000))
    run = main_update.run("Main", answers=("Yes", "OK"))
    assert [b["text"] for b in run.boxes] == ["1" + QUESTION_TAIL, "Failure during InternetOpenUrl "]
    usb = main_update.install
    assert usb.read("ZenfarBibleUSB.dat") == b"z" * 1_500_000
    assert usb.read("Update_Main.txt") == OLD_MAIN.encode()
    # The next run offers the failed file again.
    update_server.serve(MAIN + "new.dat", b"n" * 100_000)
    run = main_update.run("Main", answers=("Yes",))
    assert usb.read("doc/new.dat") == b"n" * 100_000
    assert usb.read("Update_Main.txt") == NEW_MAIN.encode()


def test_signed_program_is_put_in_place_and_a_tampered_one_rejected(install, update_server, tmp_path):
    updater = UpdaterSetup(install)
    install.write("Update_Main.txt", "Update_Main.txt=1*\r\n")
    update_server.serve(MAIN + "Update_Main.txt", "Update_Main.txt=2*\r\nReKelvrin.exe=2*\r\nReMoxtelUSB.exe=2*\r\n")
    good = offer(update_server, MAIN, "ReKelvrin.exe", b"MZ new updater", signed_with=tmp_path)
    offer(update_server, MAIN, "ReMoxtelUSB.exe", b"MZ new unpacker", signed_with=tmp_path)
    update_server.serve(MAIN + "ReMoxtelUSB.exe", b"MZ new unpacker, changed on the way")

    run = updater.run("Main", answers=("Yes", "OK"))

    assert [b["text"] for b in run.boxes] == ["0" + QUESTION_TAIL, "Failure during signature check"]
    assert install.read("ReKelvrin.exe") == good and install.exists("ReKelvrin.exe.sig")
    assert not install.exists("ReMoxtelUSB.exe") and not install.exists("ReMoxtelUSB.exe.sig")
    assert install.read("Update_Main.txt") == b"Update_Main.txt=1*\r\n"
    assert temporary_files(install) == []


# -- content package update

@pytest.fixture
def contents_update(install, update_server):
    updater = UpdaterSetup(install, {"Bible_KRV": True, "Hymns": True})
    install.write("Update_Contents.txt", "Hymns.zip=1*\nBible_KRV.zip=1*bdata\\\n")
    update_server.serve(CONTENTS + "Update_Contents.txt",
                        "Hymns.zip=2*\r\nBible_KRV.zip=2*bdata\\\r\nBible_KRV.zip=3*\r\n")
    offer(update_server, CONTENTS, "Bible_KRV.zip", b"PK" + b"k" * 300_000)
    return updater


def test_package_is_installed_cleared_recorded_and_unpacked(contents_update, update_server):
    run = contents_update.run("Contents", "Bible_KRV.zip")
    usb = contents_update.install
    assert run.boxes == []
    assert usb.read("bdata/Bible_KRV.zip") == b"PK" + b"k" * 300_000
    assert contents_update.flags() == {"Bible_KRV": False, "Hymns": True}
    # The first of the two server lines, in place of the local line of its name.
    assert usb.read("Update_Contents.txt") == b"Hymns.zip=1*\r\nBible_KRV.zip=2*bdata\\\r\n"
    assert unpacker_starts(run) == [f'"{usb.win}MoxtelUSB.exe" Contents Bible_KRV.zip']
    assert update_server.requested("GET").count(CONTENTS + "Bible_KRV.zip") == 1


def test_package_not_listed_changes_nothing(contents_update, update_server):
    run = contents_update.run("Contents", "bible_krv.zip")
    assert run.boxes == []
    assert contents_update.flags() == {"Bible_KRV": True, "Hymns": True}
    assert contents_update.install.read("Update_Contents.txt") == b"Hymns.zip=1*\nBible_KRV.zip=1*bdata\\\n"
    assert update_server.requested() == [CONTENTS + "Update_Contents.txt"]


def test_without_local_manifest_nothing_is_downloaded(contents_update, update_server):
    contents_update.install.file("Update_Contents.txt").unlink()
    run = contents_update.run("Contents", "Bible_KRV.zip")
    assert [b["text"] for b in run.boxes] == [NO_LOCAL_CONTENTS]
    assert not contents_update.install.exists("bdata/Bible_KRV.zip")
    assert contents_update.flags() == {"Bible_KRV": True, "Hymns": True}


def test_package_missing_on_the_server_is_not_recorded(contents_update, update_server):
    del update_server.routes[CONTENTS + "Bible_KRV.zip"]
    run = contents_update.run("Contents", "Bible_KRV.zip")
    assert [b["text"] for b in run.boxes] == [CONTENTS_FAILED]
    assert contents_update.flags() == {"Bible_KRV": True, "Hymns": True}
    assert contents_update.install.read("Update_Contents.txt") == b"Hymns.zip=1*\nBible_KRV.zip=1*bdata\\\n"
    assert temporary_files(contents_update.install) == []
