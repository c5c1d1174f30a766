"""A launcher installation: the real NivraUSB.exe with stand-ins for the
suite programs it starts and for the database engine."""

from harness import contentdb
from harness.wine import Install

TITLE = "젠파르바이블 USB"
STANDALONE_COMMAND = "ZenfarBibleUSB.exe 7316"
CLIENT_COMMAND = "ZenfarBibleUSB.exe USB7316"
OBSOLETE = ["Vemrod.exe", "Tolvique.exe", "Olquen.exe", "Nurqel.exe"]
STAGED = ["ReZenfarBibleUSB.exe", "ReTarvoskUSB.exe", "ReKuvrellViewer.exe", "ReKelvrin.exe",
          "ReMoxtelUSB.exe"]
STANDALONE_DISCARDS = STAGED + ["Update.txt", "Update_USB.txt"]


def make_launcher(install: Install, engine: str = "ok", standalone: str = "127.0.0.1",
                  update: str = "127.0.0.1", settings: dict | None = None) -> Install:
    install.copy_program("NivraUSB.exe")
    install.copy_program("recorder.exe", "ZenfarBibleUSB.exe")
    install.copy_program("recorder.exe", "Restart.exe")
    if engine == "ok":
        install.copy_program("fake_idapi.dll", "IDAPI32.DLL")
    elif engine == "noentry":
        install.copy_program("fake_idapi_noentry.dll", "IDAPI32.DLL")
    values = {"StandaloneServer": standalone, "UpdateServer": update, **(settings or {})}
    install.write("NivraUSB.ini", "[Settings]\r\n" + "".join(f"{k}={v}\r\n" for k, v in values.items()))
    return install


def run_launcher(install: Install, **kw):
    return install.run("NivraUSB.exe", **kw)


class ClientSetup:
    """Client mode: the client program in a current folder of its own, and
    the content database as SQLite through ODBC."""

    def __init__(self, install: Install, rows: dict[str, bool] | None = None, dsn: bool = True,
                 table: bool = True):
        self.install = install
        self.database = contentdb.create(install.root / "KuvrellViewer.sqlite", rows, table)
        self.odbc_ini = contentdb.odbc_ini(install.root / "odbc.ini", self.database)
        make_launcher(install, settings={"ContentDatabaseDsn": contentdb.DSN} if dsn else None)
        self.cwd = install.root / "client"
        self.cwd.mkdir()
        install.copy_program("recorder.exe", "TarvoskUSB.exe", where=self.cwd)

    def flags(self) -> dict[str, bool]:
        return contentdb.flags(self.database)

    def run(self, **kw):
        env = {"ODBCINI": str(self.odbc_ini), **kw.pop("env", {})}
        return self.install.run("NivraUSB.exe", cwd=self.cwd, env=env, **kw)
