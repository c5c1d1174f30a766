"""The real NivraUSB.exe under Wine: start-up, standalone mode, hand-off."""

import pytest

from harness.faults import held_open, read_only
from harness.net import BLACKHOLE
from launcher_setup import (OBSOLETE, STANDALONE_COMMAND, STANDALONE_DISCARDS, TITLE, CLIENT_COMMAND,
                            make_launcher, run_launcher)

INI_BEFORE = b"[Other]\r\nkeep=yes\r\n[Version]\r\nnew=5\r\n"


def commands(run):
    return [(s.program, s.command_line) for s in run.starts]


@pytest.mark.parametrize("engine,result", [("missing", None), ("ok", "1"), ("noentry", None)])
def test_without_engine_only_the_restart_tool_starts(install, engine, result, standalone_server):
    make_launcher(install, engine=engine)
    for name in OBSOLETE + STANDALONE_DISCARDS:
        install.write(name)
    before = install.listing()

    run = run_launcher(install, env={"NIVRA_TEST_DBI_RESULT": result} if result else None)

    assert commands(run) == [("Restart.exe", "Restart.exe")]
    assert run.boxes == []
    assert install.listing() == before
    assert standalone_server.requests == []


@pytest.mark.parametrize("server_text,local_text,expected", [
    ("a.exe=2*\r\nb.exe=1*\r\n", "a.exe=1*\r\nb.exe=1*\r\n", b"1"),
    ("a.exe=1*\r\nb.exe=1*\r\n", "a.exe=1*\r\nb.exe=1*\r\nold.exe=0*\r\n", b"0"),
    ("a.exe=1*\r\n", None, b"1"),
])
def test_reachable_server_records_and_starts_once(install, standalone_server, server_text, local_text,
                                                  expected):
    make_launcher(install)
    for name in OBSOLETE + STANDALONE_DISCARDS:
        install.write(name)
    if local_text is not None:
        install.write("Version.txt", local_text)
    install.write("versioncheck.ini", INI_BEFORE)
    standalone_server.serve("/ZenfarUSB/Version.txt", server_text)

    run = run_launcher(install)

    assert run.exit_code == 0
    assert commands(run) == [("ZenfarBibleUSB.exe", STANDALONE_COMMAND)]
    assert len(STANDALONE_COMMAND) == 23
    assert run.boxes == []
    for name in OBSOLETE + STANDALONE_DISCARDS:
        assert not install.exists(name), name
    assert install.exists("Version.txt") == (local_text is not None)
    ini = install.read("versioncheck.ini")
    assert b"[Other]\r\nkeep=yes" in ini
    assert b"[Version]\r\nnew=" + expected + b"\r\n" in ini

    [request] = standalone_server.requests
    assert (request.method, request.path, request.version) == ("GET", "/ZenfarUSB/Version.txt", "HTTP/1.1")
    assert request.headers["user-agent"] == "Mozilla/3.0 (compatible; Indy Library)"
    assert request.headers["accept"] == "text/html, */*"


@pytest.mark.parametrize("fault", ["404", "500", "redirect", "refused", "blackholed", "silent", "reset"])
def test_failed_fetch_leaves_the_ini_and_starts_within_the_bound(install, standalone_server, fault):
    host = BLACKHOLE if fault == "blackholed" else "127.0.0.1"
    make_launcher(install, standalone=host)
    install.write("Version.txt", "a.exe=1*\r\n")
    install.write("versioncheck.ini", INI_BEFORE)
    route = {"404": dict(status=404), "500": dict(status=500, body="a.exe=9*"),
             "redirect": dict(status=302, headers={"Location": "http://127.0.0.1/other/Version.txt"}),
             "silent": dict(mode="silent"), "reset": dict(mode="reset")}.get(fault)
    if fault == "refused":
        standalone_server.close()
    elif route:
        standalone_server.serve("/ZenfarUSB/Version.txt", **route)
    standalone_server.serve("/other/Version.txt", "a.exe=9*")

    run = run_launcher(install)

    assert commands(run) == [("ZenfarBibleUSB.exe", STANDALONE_COMMAND)]
    assert run.boxes == []
    assert install.read("versioncheck.ini") == INI_BEFORE
    assert run.main_started_after is not None and run.main_started_after < 12
    assert "/other/Version.txt" not in standalone_server.requested()


def check_one_error_box_then_start(run):
    [box] = run.boxes
    assert box["caption"] == TITLE
    assert box["text"] == "Server Connetion Error"
    assert box["buttons"] == ["OK"]
    assert not box["icon"]
    assert commands(run) == [("ZenfarBibleUSB.exe", STANDALONE_COMMAND)]
    # The box was answered after 1.5 s; the main program starts only then.
    assert run.main_started_after > 1.5


def test_unreadable_local_copy_shows_one_box_then_starts(install, standalone_server):
    make_launcher(install)
    local = install.write("Version.txt", "a.exe=1*\r\n")
    standalone_server.serve("/ZenfarUSB/Version.txt", "a.exe=2*\r\n")
    with held_open(local):
        run = run_launcher(install, answers=("OK@1500",))
    check_one_error_box_then_start(run)
    assert not install.exists("versioncheck.ini")


@pytest.mark.parametrize("what", ["ini file", "whole stick"])
def test_write_protected_ini_shows_one_box_then_starts(install, standalone_server, what):
    make_launcher(install)
    install.write("Vemrod.exe")
    install.write("versioncheck.ini", INI_BEFORE)
    standalone_server.serve("/ZenfarUSB/Version.txt", "a.exe=2*\r\n")
    target = install.file("versioncheck.ini") if what == "ini file" else install.path
    with read_only(target):
        run = run_launcher(install, answers=("OK@1500",))
    check_one_error_box_then_start(run)
    assert install.exists("Vemrod.exe") == (what == "whole stick")
    assert install.read("versioncheck.ini") == INI_BEFORE


def test_client_program_only_in_program_folder_means_standalone(install, standalone_server, tmp_path):
    make_launcher(install)
    install.copy_program("recorder.exe", "TarvoskUSB.exe")
    standalone_server.serve("/ZenfarUSB/Version.txt", "")
    elsewhere = install.root / "elsewhere"
    elsewhere.mkdir()
    run = run_launcher(install, cwd=elsewhere)
    assert commands(run) == [("ZenfarBibleUSB.exe", STANDALONE_COMMAND)]
    assert standalone_server.requested() == ["/ZenfarUSB/Version.txt"]


def test_folder_named_like_the_client_program_means_standalone(install, standalone_server):
    make_launcher(install)
    (install.path / "TarvoskUSB.exe").mkdir()
    standalone_server.serve("/ZenfarUSB/Version.txt", "")
    run = run_launcher(install)
    assert commands(run) == [("ZenfarBibleUSB.exe", STANDALONE_COMMAND)]


def test_client_program_in_current_folder_means_client_mode(install, standalone_server):
    make_launcher(install)
    install.write("Olquen.exe")
    cwd = install.root / "client"
    cwd.mkdir()
    install.copy_program("recorder.exe", "TarvoskUSB.exe", where=cwd)
    (cwd / "Nurqel.exe").write_bytes(b"")

    run = run_launcher(install, cwd=cwd)

    assert commands(run) == [("ZenfarBibleUSB.exe", CLIENT_COMMAND)]
    assert len(CLIENT_COMMAND) == 26
    assert not install.exists("Olquen.exe")
    assert (cwd / "Nurqel.exe").exists()
    assert standalone_server.requests == []


BAD_BODIES = {
    "nul bytes": b"a.exe=1*\r\n\x00\x00b.exe=2*\r\n",
    "byte order mark": b"\xef\xbb\xbfa.exe=2*\r\n",
    "mixed line ends": b"a.exe=2*\nb.exe=1*\r\rc.exe=1*\n\r",
    "very long line": b"a.exe=" + b"9" * (4 << 20) + b"*\r\n",
    "binary garbage": bytes(range(256)) * 64,
}


@pytest.mark.parametrize("name", list(BAD_BODIES) + ["endless"])
def test_bad_manifests_never_keep_the_main_program_from_starting(install, standalone_server, name):
    make_launcher(install)
    install.write("Version.txt", "a.exe=1*\r\n")
    if name == "endless":
        standalone_server.serve("/ZenfarUSB/Version.txt", mode="endless")
    else:
        standalone_server.serve("/ZenfarUSB/Version.txt", BAD_BODIES[name])

    run = run_launcher(install)

    assert run.exit_code == 0
    assert commands(run) == [("ZenfarBibleUSB.exe", STANDALONE_COMMAND)]
    assert run.boxes == []
    assert run.main_started_after < 12
    if name == "endless":
        assert not install.exists("versioncheck.ini")
    elif name in ("byte order mark", "nul bytes"):
        # The mark belongs to the first name; after a NUL nothing is read.
        assert b"new=0" in install.read("versioncheck.ini")
    else:
        assert b"new=1" in install.read("versioncheck.ini") or name == "binary garbage"
