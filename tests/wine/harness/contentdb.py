"""A real content database for the Wine tests: SQLite, reached from the
programs under test through ODBC (Wine's odbc32, unixODBC, the SQLite driver)."""

import subprocess
from pathlib import Path

DRIVER = "/usr/lib/i386-linux-gnu/odbc/libsqlite3odbc.so"
DSN = "KuvrellTest"


def sql_text(value) -> str:
    return "'" + str(value).replace("'", "''") + "'"


def create(path: Path, rows: dict[str, bool] | None = None, table: bool = True) -> Path:
    statements = []
    if table:
        statements.append("create table tblConfig (fAppName text, fVersion boolean);")
        for name, flag in (rows or {}).items():
            statements.append(f"insert into tblConfig values ({sql_text(name)}, {int(flag)});")
    subprocess.run(["sqlite3", str(path), "\n".join(statements) or "select 1;"], check=True,
                   capture_output=True)
    return path


def flags(path: Path) -> dict[str, bool]:
    out = subprocess.run(["sqlite3", "-separator", "\t", str(path),
                          "select fAppName, fVersion from tblConfig order by rowid;"],
                         check=True, capture_output=True, text=True).stdout
    return {name: value == "1" for name, value in (line.split("\t") for line in out.splitlines())}


def odbc_ini(path: Path, database: Path) -> Path:
    # NoCreat: a missing database is an error, not a new empty file.
    path.write_text(f"[{DSN}]\nDriver={DRIVER}\nDatabase={database}\nNoCreat=1\n")
    return path
