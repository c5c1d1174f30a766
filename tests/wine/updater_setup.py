"""An updater installation: the real Kelvrin.exe, a stand-in unpacker, and
the content database as SQLite through ODBC."""

import time

from harness import contentdb
from harness.signing import sign
from harness.wine import Install, windows

TITLE = "젠파르바이블 USB 업데이트"
MAIN = "/Update/USB/"
CONTENTS = "/Update/Contents/"
OFFLINE = "인터넷이 연결되지 않았습니다. 확인하시고 업데이트를 실행하시기 바랍니다."
MAIN_FAILED = "인터내셔널 업데이트에 실패하였습니다."
CONTENTS_FAILED = "컨텐츠 업데이트에 실패하였습니다."
NO_UNPACKER = "MoxtelUSB.exe 파일이 없습니다. 본사에 문의하시기 바랍니다."
NO_SERVER_MAIN = "서버에 Update_Main.txt 파일이 없습니다."
NO_SERVER_CONTENTS = "서버에 Update_Contents.txt 파일이 없습니다."
NO_LOCAL_CONTENTS = "Update_Contents.txt 파일이 없습니다."
QUESTION_TAIL = "MB 용량의 업데이트가 있습니다. 업데이트를 하시겠습니까?"


class UpdaterSetup:
    def __init__(self, install: Install, rows: dict[str, bool] | None = None, dsn: bool = True,
                 unpacker: bool = True, database: bool = True):
        self.install = install
        install.copy_program("Kelvrin.exe")
        if unpacker:
            install.copy_program("recorder.exe", "MoxtelUSB.exe")
        self.database = install.root / "KuvrellViewer.sqlite"
        if database:
            contentdb.create(self.database, rows or {})
        self.odbc_ini = contentdb.odbc_ini(install.root / "odbc.ini", self.database)
        settings = {"UpdateServer": "127.0.0.1"}
        if dsn:
            settings["ContentDatabaseDsn"] = contentdb.DSN
        install.write("Kelvrin.ini", "[Settings]\r\n" + "".join(f"{k}={v}\r\n" for k, v in settings.items()))

    def flags(self) -> dict[str, bool]:
        return contentdb.flags(self.database)

    def run(self, *args: str, **kw):
        env = {"ODBCINI": str(self.odbc_ini), **kw.pop("env", {})}
        return self.install.run("Kelvrin.exe", list(args), env=env, **kw)


def offer(server, base: str, name: str, body: bytes | str, signed_with=None, **route):
    """A file on the update server; a program file with its signature beside it."""
    data = body.encode("latin-1") if isinstance(body, str) else body
    server.serve(base + name, data, **route)
    if signed_with is not None:
        staging = signed_with / name.replace("\\", "_")
        staging.write_bytes(data)
        server.serve(base + name + ".sig", sign(staging).read_bytes())
    return data


def temporary_files(install: Install) -> list[str]:
    return [name for name in install.listing() if name.endswith(".kvdl")]


def unpacker_starts(run):
    return [s.command_line for s in run.starts if s.program == "MoxtelUSB.exe"]


def window_once_bars_move(proc, seconds: float, every_bar: bool = False):
    """The updater's window, as winctl describes it, once a bar has moved
    (or every bar), or None when the program ends or the time runs out first."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and proc.poll() is None:
        for window in windows("TfmUpdate"):
            if not window["visible"]:
                continue
            moved = [c["pos"] > 0 for c in window["children"] if "pos" in c]
            if moved and (all(moved) if every_bar else any(moved)):
                return window
            break
        time.sleep(0.2)
    return None
