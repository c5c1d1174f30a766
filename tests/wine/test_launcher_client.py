"""The real NivraUSB.exe under Wine in client mode: staged copies, the
connection test, the content database and the contents check."""

import pytest

from harness import net
from harness.faults import held_open
from harness.signing import sign, wrong_key
from harness.wine import program
from launcher_setup import CLIENT_COMMAND, TITLE, ClientSetup

CONTENTS = "/Update/Contents/Update_Contents.txt"
ROWS = {"Bible_KRV": False, "Hymns": False, "Atlas": True, "Old": True}
PROGRAMS = ["ZenfarBibleUSB.exe", "TarvoskUSB.exe", "KuvrellViewer.exe", "Kelvrin.exe", "MoxtelUSB.exe"]


def commands(run):
    return [(s.program, s.command_line) for s in run.starts]


def stand_in(tag: str) -> bytes:
    """A runnable stand-in that can be told apart by its bytes."""
    return program("recorder.exe").read_bytes() + tag.encode()


@pytest.fixture
def client(install):
    return ClientSetup(install, ROWS)


def test_contents_check_sets_each_listed_flag(client, update_server):
    update_server.serve(CONTENTS, "Bible_KRV.zip=2026.12*bdata\\\r\nHymns.zip=3*\r\nAtlas.zip=5*\r\nNew.zip=1*\r\n")
    client.install.write("Update_Contents.txt", "Bible_KRV.zip=2026.11*bdata\\\r\nHymns.zip=3*\r\nAtlas.zip=5*\r\n"
                                                "Old.zip=1*\r\n")
    run = client.run()
    assert run.boxes == []
    assert commands(run) == [("ZenfarBibleUSB.exe", CLIENT_COMMAND)]
    assert client.flags() == {"Bible_KRV": True, "Hymns": False, "Atlas": False, "Old": True}
    [request] = update_server.requests
    assert (request.method, request.path) == ("GET", CONTENTS)


def test_without_local_copy_every_listed_package_is_flagged(client, update_server):
    update_server.serve(CONTENTS, "Bible_KRV.zip=1*\r\nHymns.zip=1*\r\n")
    run = client.run()
    assert commands(run) == [("ZenfarBibleUSB.exe", CLIENT_COMMAND)]
    assert client.flags() == {"Bible_KRV": True, "Hymns": True, "Atlas": True, "Old": True}


@pytest.mark.parametrize("fault", ["offline", "no data source", "server down"])
def test_quiet_paths_touch_no_flag_and_start_once(install, update_server, fault):
    client = ClientSetup(install, ROWS, dsn=fault != "no data source")
    update_server.serve(CONTENTS, "Bible_KRV.zip=9*\r\n")
    if fault == "server down":
        update_server.close()
    if fault == "offline":
        net.set_online(False)
    run = client.run()
    assert run.boxes == []
    assert commands(run) == [("ZenfarBibleUSB.exe", CLIENT_COMMAND)]
    assert client.flags() == ROWS
    # Offline, or without a database (Jet does not exist under Wine), nothing is fetched.
    if fault != "server down":
        assert update_server.requests == []


@pytest.mark.parametrize("fault", ["local copy unreadable", "table missing"])
def test_check_errors_show_one_box_then_start(install, update_server, fault):
    client = ClientSetup(install, ROWS, table=fault != "table missing")
    update_server.serve(CONTENTS, "Bible_KRV.zip=2*\r\n")
    local = install.write("Update_Contents.txt", "Bible_KRV.zip=1*\r\n")
    if fault == "local copy unreadable":
        with held_open(local):
            run = client.run(answers=("OK@1500",))
    else:
        run = client.run(answers=("OK@1500",))
    [box] = run.boxes
    assert (box["caption"], box["text"], box["buttons"], box["icon"]) == (
        TITLE, "Server Connetion Error", ["OK"], False)
    assert commands(run) == [("ZenfarBibleUSB.exe", CLIENT_COMMAND)]
    assert run.main_started_after > 1.5
    if fault == "local copy unreadable":
        assert client.flags() == ROWS


def test_every_signed_staged_copy_is_put_in_service(client):
    usb = client.install
    for name in PROGRAMS:
        usb.write(name, stand_in("old " + name))
        staged = usb.write("Re" + name, stand_in("new " + name))
        sign(staged)
    usb.write("Oskrel.exe", "obsolete updater")
    for name in ("KuvrellViewerNew.exe", "Version.txt", "versioncheck.ini"):
        usb.write(name, "leftover")
    net.set_online(False)

    run = client.run()

    for name in PROGRAMS:
        assert usb.read(name) == stand_in("new " + name), name
        assert not usb.exists("Re" + name)
        assert usb.exists(name + ".sig") and not usb.exists("Re" + name + ".sig")
    for name in ("Oskrel.exe", "KuvrellViewerNew.exe", "Version.txt", "versioncheck.ini"):
        assert not usb.exists(name), name
    assert commands(run) == [("ZenfarBibleUSB.exe", CLIENT_COMMAND)]


@pytest.mark.parametrize("signature", ["tampered", "truncated", "missing", "wrong key", "garbage"])
def test_staged_copy_that_fails_the_check_is_deleted_and_the_current_file_kept(client, signature):
    usb = client.install
    usb.write("ZenfarBibleUSB.exe", stand_in("current"))
    usb.write("Oskrel.exe", "obsolete updater")
    for staged in ("ReZenfarBibleUSB.exe", "ReKelvrin.exe"):
        path = usb.write(staged, stand_in("staged"))
        sig = sign(path, wrong_key()) if signature == "wrong key" else sign(path)
        if signature == "tampered":
            usb.write(staged, stand_in("staged, then changed"))
        elif signature == "truncated":
            sig.write_bytes(sig.read_bytes()[:-5])
        elif signature == "missing":
            sig.unlink()
        elif signature == "garbage":
            sig.write_bytes(b"\x30\x82\xff\xff" + b"\x00" * 40)
    net.set_online(False)

    run = client.run()

    assert usb.read("ZenfarBibleUSB.exe") == stand_in("current")
    for staged in ("ReZenfarBibleUSB.exe", "ReKelvrin.exe"):
        assert not usb.exists(staged) and not usb.exists(staged + ".sig")
    assert not usb.exists("Kelvrin.exe")
    assert usb.exists("Oskrel.exe")
    assert commands(run) == [("ZenfarBibleUSB.exe", CLIENT_COMMAND)]


def test_staged_main_program_waits_while_the_current_one_runs(client):
    usb = client.install
    current = usb.write("ZenfarBibleUSB.exe", stand_in("running"))
    sign(usb.write("ReZenfarBibleUSB.exe", stand_in("new")))
    net.set_online(False)
    with held_open(current, others_may_read=True):
        run = client.run()
    assert usb.read("ZenfarBibleUSB.exe") == stand_in("running")
    assert usb.read("ReZenfarBibleUSB.exe") == stand_in("new")
    assert usb.exists("ReZenfarBibleUSB.exe.sig")
    assert commands(run) == [("ZenfarBibleUSB.exe", CLIENT_COMMAND)]

    # The next start puts it in service.
    run = client.run()
    assert usb.read("ZenfarBibleUSB.exe") == stand_in("new")


def test_obsolete_updater_stays_without_a_staged_one(client):
    client.install.write("Oskrel.exe", "obsolete updater")
    net.set_online(False)
    client.run()
    assert client.install.exists("Oskrel.exe")
