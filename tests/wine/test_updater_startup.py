"""The real Kelvrin.exe under Wine: connection test, modes, the content
database and the hand-off to the unpacker."""

import os

import pytest

from harness import net
from updater_setup import (MAIN, CONTENTS, NO_UNPACKER, OFFLINE, TITLE, UpdaterSetup, unpacker_starts)


@pytest.fixture
def quiet_server(update_server):
    """An update server with nothing to update in either mode."""
    update_server.serve(MAIN + "Update_Main.txt", "")
    update_server.serve(CONTENTS + "Update_Contents.txt", "")
    return update_server


def test_offline_shows_its_box_under_the_default_title_and_nothing_else(install, quiet_server):
    updater = UpdaterSetup(install)
    install.write("a.zip")
    net.set_online(False)
    run = updater.run("Main")
    [box] = run.boxes
    assert (box["caption"], box["text"], box["buttons"], box["icon"]) == ("Kelvrin", OFFLINE, ["OK"], False)
    assert run.exit_code == 0
    assert quiet_server.requests == []
    assert run.starts == [] and run.extra["observed"] == []
    assert run.seconds > 1.2  # six questions, 200 ms after each


@pytest.mark.parametrize("args", [(), ("main",), ("Other", "x.zip")])
def test_without_a_mode_the_database_is_opened_then_nothing_but_the_pause(install, quiet_server, args):
    updater = UpdaterSetup(install)
    install.write("bdata/a.zip")
    run = updater.run(*args)
    assert run.exit_code == 0
    assert run.boxes == [] and run.starts == [] and run.extra["observed"] == []
    assert quiet_server.requests == []
    assert run.seconds > 3.2


@pytest.mark.parametrize("database", ["jet, the only provider under Wine, is missing", "data source file missing"])
def test_database_that_cannot_be_opened_is_reported_and_ends_the_run(install, quiet_server, database):
    updater = UpdaterSetup(install, dsn=database.startswith("data"), database=False)
    install.write("a.zip")
    run = updater.run("Main")
    [box] = run.boxes
    assert box["caption"] == TITLE
    assert box["icon"] and box["buttons"] == ["OK"]
    assert box["text"]
    assert unpacker_starts(run) == [] and run.extra["observed"] == []
    assert quiet_server.requests == []
    assert run.exited_after - box["answered"] < 1.5  # no two-second pause after the box


@pytest.mark.parametrize("mode,package,expected", [
    ("Main", "A.ZIP", '"{folder}MoxtelUSB.exe" Main'),
    ("Main", "bdata/a.zip", '"{folder}MoxtelUSB.exe" Main'),
    ("Main", "gdata/a.zip", '"{folder}MoxtelUSB.exe" Main'),
    ("Contents", "bdata/x.zip", '"{folder}MoxtelUSB.exe" Contents Bible KRV.zip'),
    ("Contents", "gdata/x.zip", '"{folder}MoxtelUSB.exe" Contents Bible KRV.zip'),
    ("Contents", "a.zip", '"{folder}MoxtelUSB.exe" Contents Bible KRV.zip'),
])
def test_waiting_package_starts_the_unpacker(install, quiet_server, mode, package, expected):
    updater = UpdaterSetup(install)
    install.write("Update_Contents.txt", "")
    install.write("update.txt", "news")
    install.write(package)
    args = [mode] + (["Bible KRV.zip"] if mode == "Contents" else [])

    run = updater.run(*args)

    assert run.boxes == []
    assert unpacker_starts(run) == [expected.format(folder=install.win)]
    notepad = [cmd for cmd in run.extra["observed"] if "update.txt" in cmd.lower()]
    assert len(notepad) == (1 if mode == "Main" else 0)
    if notepad:
        assert install.win.lower() + "update.txt" in notepad[0].lower()


def _place(install, name, kind):
    if kind == "folder":
        (install.path / name).mkdir(parents=True)
        return
    path = install.write(name)
    if kind == "read-only":
        path.chmod(0o444)
    elif kind in ("hidden", "system"):
        # Wine keeps DOS attributes in an extended attribute of the file.
        os.setxattr(path, "user.DOSATTRIB", b"0x2" if kind == "hidden" else b"0x4")


@pytest.mark.parametrize("entries,counts", [
    pytest.param({"h.zip": "hidden", "bdata/s.zip": "system", "gdata/d.zip": "folder"}, False,
                 id="hidden-system-and-folder"),
    # Wine, like Windows, matches a wildcard against the short 8.3 name too:
    # a download's temporary file must not pass for a package that way.
    pytest.param({"Bible.zip.kvdl": "plain"}, False, id="download-temporary-file"),
    pytest.param({"B.ZIP": "read-only"}, True, id="read-only-package"),
])
def test_package_search_counts_only_plain_zip_files(install, quiet_server, entries, counts):
    updater = UpdaterSetup(install)
    for name, kind in entries.items():
        _place(install, name, kind)
    run = updater.run("Main")
    assert unpacker_starts(run) == ([f'"{install.win}MoxtelUSB.exe" Main'] if counts else [])
    assert len(run.extra["observed"]) == (1 if counts else 0)


@pytest.mark.parametrize("mode", ["Main", "Contents"])
def test_missing_unpacker_is_reported_and_waits_for_the_user(install, quiet_server, mode):
    updater = UpdaterSetup(install, unpacker=False)
    install.write("Update_Contents.txt", "")
    install.write("update.txt", "news")
    install.write("gdata/a.zip")
    run = updater.run(mode, answers=("OK@1500",))
    [box] = run.boxes
    assert (box["caption"], box["text"], box["icon"]) == (TITLE, NO_UNPACKER, False)
    assert len(run.extra["observed"]) == (1 if mode == "Main" else 0)
    assert box["answered"] - box["seen"] > 1.4  # the box waited for its reader


def test_program_folder_with_blanks(tmp_path, quiet_server):
    from harness.wine import Install
    install = Install("with blanks")
    install.path = install.path.rename(install.root / "My USB Stick")
    install.win = install.win.replace("\\USB\\", "\\My USB Stick\\")
    updater = UpdaterSetup(install)
    install.write("a.zip")
    run = updater.run("Main")
    assert unpacker_starts(run) == [f'"{install.win}MoxtelUSB.exe" Main']
