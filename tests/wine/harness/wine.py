"""Running the real programs under Wine, and what a test sees of them."""

import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import uuid
from dataclasses import dataclass, field
from pathlib import Path

REPO = Path(__file__).resolve().parents[3]
BUILD = Path(os.environ.get("NIVRA_WINDOWS_BUILD", REPO / "build" / "windows-test"))
FIXTURES = BUILD / "tests" / "fixtures"
PREFIX = Path(os.environ.get("WINEPREFIX", Path.home() / ".wine"))
DRIVE_C = PREFIX / "drive_c"


def program(name: str) -> Path:
    for candidate in (BUILD / "launcher" / name, BUILD / "updater" / name, FIXTURES / name):
        if candidate.exists():
            return candidate
    raise FileNotFoundError(name)


def to_windows(path: Path) -> str:
    """The Windows path Wine gives a Linux path: C: for the prefix's drive, Z: for the rest."""
    path = Path(path).resolve()
    try:
        return "C:\\" + str(path.relative_to(DRIVE_C.resolve())).replace("/", "\\")
    except ValueError:
        return "Z:" + str(path).replace("/", "\\")


def wine_env(extra: dict | None = None) -> dict:
    env = dict(os.environ)
    env.setdefault("WINEDEBUG", "-all")
    if extra:
        env.update(extra)
    return env


def command_line(pid: int) -> str:
    try:
        return Path(f"/proc/{pid}/cmdline").read_bytes().replace(b"\0", b" ").decode("latin-1").strip()
    except OSError:
        return ""


def program_name(cmd: str) -> str:
    """The file name of the program a command line starts, without its folder:
    a folder of the test's own name must not make a program look like another."""
    first = cmd[1:].split('"', 1)[0] if cmd.startswith('"') else cmd.split(" ", 1)[0]
    return first.replace("/", "\\").rsplit("\\", 1)[-1]


def windows(window_class: str) -> list[dict]:
    """The top-level windows of a class, as winctl describes them."""
    out = subprocess.run(["wine", str(program("winctl.exe")), "windows", window_class], capture_output=True,
                         env=wine_env(), timeout=30).stdout
    return [json.loads(line) for line in out.decode("utf-8").splitlines() if line.startswith("{")]


def screenshot(path: Path) -> Path:
    """The whole screen of the run's display, as a PNG."""
    path.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(["import", "-window", "root", str(path)], check=True, capture_output=True)
    return path


def processes_with(token: str) -> list[int]:
    """Linux processes whose environment carries the token: a program under
    test and everything it started."""
    needle = token.encode()
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            if needle in (entry / "environ").read_bytes():
                found.append(int(entry.name))
        except OSError:
            continue
    return found


class BoxWatcher:
    """winctl watching for message boxes and answering them.

    Output goes to files, never to pipes: a Wine program may hand its standard
    handles on to long-lived Wine services, and a pipe would then never end."""

    def __init__(self, answers: tuple[str, ...], started: float):
        self._out = tempfile.NamedTemporaryFile()
        self._started = started
        self._boxes: list[dict] = []
        self._done = threading.Event()
        self._proc = subprocess.Popen(["wine", str(program("winctl.exe")), "boxes", *answers],
                                      stdout=self._out, stderr=subprocess.DEVNULL, env=wine_env())
        self._poller = threading.Thread(target=self._poll, daemon=True)
        self._poller.start()

    def _poll(self):
        """Reads new lines as they come, stamping each box with the seconds
        from the run's start at which it was seen."""
        with open(self._out.name, "rb") as reader:
            pending = b""
            while True:
                pending += reader.read()
                *lines, pending = pending.split(b"\n")
                for line in lines:
                    if line.startswith(b"{"):
                        item = json.loads(line.decode("utf-8"))
                        now = time.monotonic() - self._started
                        if "answered" in item:
                            self._boxes[item["answered"]]["answered"] = now
                        else:
                            item["seen"] = now
                            self._boxes.append(item)
                if self._done.is_set():
                    return
                time.sleep(0.02)

    def stop(self) -> list[dict]:
        time.sleep(0.3)
        self._proc.kill()
        self._proc.wait()
        self._done.set()
        self._poller.join(timeout=5)
        self._out.close()
        return self._boxes


@dataclass
class Start:
    program: str
    command_line: str
    current_folder: str


@dataclass
class Run:
    exit_code: int
    boxes: list[dict]
    starts: list[Start]
    seconds: float
    main_started_after: float | None = None  # seconds from the launch to the main program's record
    exited_after: float | None = None  # seconds from the launch to the program's own end
    output: str = ""
    extra: dict = field(default_factory=dict)


class Install:
    """A program folder under the Wine prefix's C: drive."""

    def __init__(self, name: str):
        self.root = DRIVE_C / "t" / f"{name}-{uuid.uuid4().hex[:6]}"
        self.path = self.root / "USB"
        self.path.mkdir(parents=True)
        self.win = to_windows(self.path) + "\\"

    # -- files

    def file(self, name: str) -> Path:
        return self.path / name.replace("\\", "/")

    def write(self, name: str, data: bytes | str = b"") -> Path:
        p = self.file(name)
        p.parent.mkdir(parents=True, exist_ok=True)
        p.write_bytes(data.encode("latin-1") if isinstance(data, str) else data)
        return p

    def exists(self, name: str) -> bool:
        return self.file(name).exists()

    def read(self, name: str) -> bytes:
        return self.file(name).read_bytes()

    def copy_program(self, source: str, name: str | None = None, where: Path | None = None) -> Path:
        target = (where or self.path) / (name or source)
        shutil.copyfile(program(source), target)
        return target

    def listing(self) -> set[str]:
        return {str(p.relative_to(self.path)) for p in self.path.rglob("*")}

    # -- what the stand-ins recorded

    @property
    def start_log(self) -> Path:
        return self.root / "started.log"

    def starts(self) -> list[Start]:
        log = self.start_log
        if not log.exists():
            return []
        starts = []
        for line in log.read_bytes().decode("latin-1").splitlines():
            if line:
                name, cmd, cwd = line.split("\t")
                starts.append(Start(name, cmd, cwd))
        return starts

    # -- running

    def run(self, exe: str, args: list[str] | None = None, cwd: Path | None = None,
            answers: tuple[str, ...] = ("OK",), env: dict | None = None, timeout: float = 90,
            main_log: Path | None = None, during=None, observe: tuple[str, ...] = ("notepad",),
            poll: float = 0.05) -> Run:
        """Starts a program of the folder, answers its boxes, and waits until
        it and everything it started have ended. Programs whose file name
        holds one of `observe` (Notepad, say) are recorded in
        extra["observed"] and ended, since they would wait for a user. The
        main program's start is seen to within `poll` seconds."""
        token = f"NIVRA_TEST_RUN={uuid.uuid4().hex}"
        key, value = token.split("=")
        started = time.monotonic()
        watcher = BoxWatcher(answers, started)
        main_log = main_log or self.start_log
        output_file = tempfile.TemporaryFile()
        proc = subprocess.Popen(["wine", str(self.file(exe)), *(args or [])], cwd=str(cwd or self.path),
                                env=wine_env({key: value, "NIVRA_TEST_STARTS": to_windows(self.start_log),
                                              **(env or {})}),
                                stdout=output_file, stderr=subprocess.STDOUT)
        main_after = None
        extra = {}
        try:
            if during:
                extra = during(proc) or {}
            while proc.poll() is None:
                if main_after is None and main_log.exists():
                    main_after = time.monotonic() - started
                if time.monotonic() - started > timeout:
                    proc.kill()
                    raise TimeoutError(f"{exe} still running after {timeout} s")
                time.sleep(poll)
            exited_after = time.monotonic() - started
            output_file.seek(0)
            output = output_file.read().decode("latin-1", "replace")
            # Programs it started run on; wait for them too.
            observed = extra.setdefault("observed", [])
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline:
                live = processes_with(token)
                if not live:
                    break
                for pid in live:
                    cmd = command_line(pid)
                    if any(name.lower() in program_name(cmd).lower() for name in observe):
                        observed.append(cmd)
                        try:
                            os.kill(pid, 9)
                        except OSError:
                            pass
                if main_after is None and main_log.exists():
                    main_after = time.monotonic() - started
                time.sleep(poll)
            if main_after is None and main_log.exists():
                main_after = time.monotonic() - started
        finally:
            boxes = watcher.stop()
            output_file.close()
        return Run(proc.returncode, boxes, self.starts(), time.monotonic() - started, main_after, exited_after,
                   output, extra)
