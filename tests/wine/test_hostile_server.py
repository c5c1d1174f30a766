"""The real programs against an update server that lies or breaks off:
names that Windows stores as another file, settings offered as an update,
cut-short manifests, and programs found through the current folder."""

import pytest

from harness.httpserver import Route
from launcher_setup import STANDALONE_COMMAND, make_launcher, run_launcher
from updater_setup import (CONTENTS, CONTENTS_FAILED, MAIN, NO_SERVER_CONTENTS, NO_SERVER_MAIN, QUESTION_TAIL,
                           UpdaterSetup, offer, temporary_files)

INI_BEFORE = b"[Version]\r\nnew=5\r\n"


# -- names that are refused like ".."

@pytest.mark.parametrize("name,target", [
    ("Tool.exe.", "Tool.exe"),
    ("Tool.exe ", "Tool.exe"),
    ("TOOL.EXE.", "Tool.exe"),
    ("Kelvrin.ini", "Kelvrin.ini"),
    ("KELVRIN.INI", "Kelvrin.ini"),
    ("NivraUSB.ini", "NivraUSB.ini"),
])
def test_entry_stored_as_a_program_or_a_settings_file_is_never_written(install, update_server, name, target):
    updater = UpdaterSetup(install)
    if target == "Tool.exe":
        install.write(target, "old tool")
    elif target == "NivraUSB.ini":
        install.write(target, "[Settings]\r\nStandaloneServer=127.0.0.1\r\n")
    before = install.read(target)
    install.write("Update_Main.txt", "Update_Main.txt=1*\r\n")
    manifest = f"Update_Main.txt=2*\r\n{name}=2*\r\n"
    update_server.serve(MAIN + "Update_Main.txt", manifest)
    offer(update_server, MAIN, name, b"MZ unsigned, or [Settings]\r\nUpdateServer=evil.example\r\n")

    run = updater.run("Main", answers=("Yes",))

    # Refused, it is neither counted nor fetched; the rest of the run goes on.
    assert [b["text"] for b in run.boxes] == ["0" + QUESTION_TAIL]
    assert install.read(target) == before
    assert MAIN + name not in update_server.requested()
    assert install.read("Update_Main.txt") == manifest.encode()
    assert temporary_files(install) == []


def test_settings_file_offered_as_a_package_fails_the_run(install, update_server):
    updater = UpdaterSetup(install)
    before = install.read("Kelvrin.ini")
    install.write("Update_Contents.txt", "kelvrin.ini=1*\r\n")
    update_server.serve(CONTENTS + "Update_Contents.txt", "kelvrin.ini=2*\r\n")
    offer(update_server, CONTENTS, "kelvrin.ini", "[Settings]\r\nUpdateServer=evil.example\r\n")

    run = updater.run("Contents", "kelvrin.ini")

    assert [b["text"] for b in run.boxes] == [CONTENTS_FAILED]
    assert install.read("Kelvrin.ini") == before
    assert install.read("Update_Contents.txt") == b"kelvrin.ini=1*\r\n"


# -- manifests cut short

CUT_SHORT = {"cut short": dict(mode="truncate"), "reset mid-body": dict(mode="reset")}
SERVER_MANIFEST = "".join(f"File{i}.dat=2*\r\n" for i in range(200))


@pytest.mark.parametrize("cut", list(CUT_SHORT))
def test_cut_short_version_list_is_a_failed_fetch(install, standalone_server, cut):
    make_launcher(install)
    install.write("Version.txt", SERVER_MANIFEST.replace("=2*", "=1*"))
    install.write("versioncheck.ini", INI_BEFORE)
    # Whole, the list would differ in every line; cut anywhere, half of it would still count.
    standalone_server.serve("/ZenfarUSB/Version.txt", SERVER_MANIFEST, **CUT_SHORT[cut])

    run = run_launcher(install)

    assert run.boxes == []
    assert [(s.program, s.command_line) for s in run.starts] == [("ZenfarBibleUSB.exe", STANDALONE_COMMAND)]
    assert install.read("versioncheck.ini") == INI_BEFORE


@pytest.mark.parametrize("cut", list(CUT_SHORT))
@pytest.mark.parametrize("mode,base,name,message", [
    ("Main", MAIN, "Update_Main.txt", NO_SERVER_MAIN),
    ("Contents", CONTENTS, "Update_Contents.txt", NO_SERVER_CONTENTS),
])
def test_cut_short_update_manifest_is_a_failed_fetch(install, update_server, cut, mode, base, name, message):
    updater = UpdaterSetup(install, {"File7.dat": True})
    install.write("Update_Contents.txt", SERVER_MANIFEST.replace("=2*", "=1*"))
    update_server.serve(base + name, SERVER_MANIFEST, **CUT_SHORT[cut])

    run = updater.run(mode, "File7.dat")

    assert [b["text"] for b in run.boxes] == [message]
    assert update_server.requested("HEAD") == []
    assert updater.flags() == {"File7.dat": True}


# -- programs found through the current folder

def test_notepad_is_the_systems_whatever_the_current_folder_holds(install, update_server):
    updater = UpdaterSetup(install)
    update_server.serve(MAIN + "Update_Main.txt", "")
    install.write("update.txt", "news")
    install.write("a.zip")
    # The program folder is the current folder of this run.
    install.copy_program("recorder.exe", "notepad.exe")

    run = updater.run("Main")

    assert [s.program for s in run.starts] == ["MoxtelUSB.exe"]
    [notepad] = run.extra["observed"]
    assert "\\system32\\notepad.exe" in notepad.lower()
    assert install.win.lower() + "update.txt" in notepad.lower()


def test_main_program_is_only_taken_from_the_program_folder(install, standalone_server, tmp_path):
    make_launcher(install)
    install.file("ZenfarBibleUSB.exe").unlink()
    standalone_server.serve("/ZenfarUSB/Version.txt", "")
    elsewhere = install.root / "elsewhere"
    elsewhere.mkdir()
    install.copy_program("recorder.exe", "ZenfarBibleUSB.exe", where=elsewhere)

    run = run_launcher(install, cwd=elsewhere)

    assert run.boxes == []
    assert run.starts == []
