"""A small HTTP server for the Wine tests, with faults on demand.

It speaks just enough HTTP/1.1 for the programs under test and can instead
misbehave on a route: stay silent, reset or close the connection, send an
endless or a trickling body, cut a body short or run past its length."""

import socket
import threading
import time
from dataclasses import dataclass, field

REASONS = {200: "OK", 204: "No Content", 301: "Moved Permanently", 302: "Found",
           304: "Not Modified", 401: "Unauthorized", 403: "Forbidden", 404: "Not Found",
           500: "Internal Server Error"}


@dataclass
class Route:
    body: bytes = b""
    status: int = 200
    headers: dict = field(default_factory=dict)
    # normal, silent, reset, close, endless, trickle, truncate, overlong, nolength,
    # stall (half the body, then nothing), chunked-overlong (more than its Content-Length, chunked)
    mode: str = "normal"
    rate: int = 0  # bytes per second for a throttled normal answer; 0 for full speed
    head: "Route | None" = None  # a different answer for HEAD


@dataclass
class Request:
    method: str
    path: str
    version: str
    headers: dict
    received: float = 0.0  # monotonic time the request arrived
    answered: float = 0.0  # monotonic time the answer's last byte was sent


class HttpServer:
    def __init__(self, host: str, port: int):
        self.requests: list[Request] = []
        self.routes: dict[str, Route] = {}
        self._stop = threading.Event()
        self._lock = threading.Lock()
        self._sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self._sock.bind((host, port))
        self._sock.listen(64)
        self._held: list[socket.socket] = []
        self._thread = threading.Thread(target=self._accept_loop, daemon=True)
        self._thread.start()

    def serve(self, path: str, body: bytes | str = b"", status: int = 200, **kw) -> Route:
        if isinstance(body, str):
            body = body.encode("latin-1")
        route = Route(body=body, status=status, **kw)
        self.routes[path] = route
        return route

    def requested(self, method: str | None = None) -> list[str]:
        with self._lock:
            return [r.path for r in self.requests if method in (None, r.method)]

    def close(self):
        """Stops listening at once (the port is free again) and drops every connection."""
        if self._stop.is_set():
            return
        self._stop.set()
        for s in [self._sock] + self._held:
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            try:
                s.close()
            except OSError:
                pass
        self._thread.join(timeout=5)

    # -- inner workings

    def _accept_loop(self):
        while not self._stop.is_set():
            try:
                conn, _ = self._sock.accept()
            except OSError:
                return
            with self._lock:
                self._held.append(conn)
            threading.Thread(target=self._serve_connection, args=(conn,), daemon=True).start()

    def _serve_connection(self, conn: socket.socket):
        conn.settimeout(30)
        buffer = b""
        try:
            while not self._stop.is_set():
                while b"\r\n\r\n" not in buffer:
                    data = conn.recv(65536)
                    if not data:
                        return
                    buffer += data
                head, buffer = buffer.split(b"\r\n\r\n", 1)
                lines = head.decode("latin-1").split("\r\n")
                method, path, version = (lines[0].split(" ", 2) + ["", ""])[:3]
                headers = {}
                for line in lines[1:]:
                    name, _, value = line.partition(":")
                    headers[name.strip().lower()] = value.strip()
                request = Request(method, path, version, headers, time.monotonic())
                with self._lock:
                    self.requests.append(request)
                route = self.routes.get(path, Route(b"not found", 404))
                if method == "HEAD" and route.head is not None:
                    route = route.head
                keep = self._answer(conn, method, route)
                request.answered = time.monotonic()
                if not keep:
                    return
        except OSError:
            pass
        finally:
            try:
                conn.close()
            except OSError:
                pass

    def _status_line(self, status: int) -> bytes:
        return f"HTTP/1.1 {status} {REASONS.get(status, 'Status')}\r\n".encode()

    def _answer(self, conn: socket.socket, method: str, route: Route) -> bool:
        """Sends the answer; False when the connection is not to be reused."""
        mode, body = route.mode, route.body
        extra = "".join(f"{k}: {v}\r\n" for k, v in route.headers.items()).encode("latin-1")
        if mode == "silent":
            self._stop.wait(120)
            return False
        if mode == "reset":
            if route.body:  # an answer begun, then the connection torn down
                conn.sendall(self._status_line(route.status) + extra +
                             f"Content-Length: {len(body)}\r\n\r\n".encode() + body[: len(body) // 2])
                time.sleep(0.2)
            conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
            return False
        if mode == "close":
            return False
        if mode == "endless":
            conn.sendall(self._status_line(route.status) + extra + b"Connection: close\r\n\r\n")
            chunk = b"a=1*\r\n" * 10000
            while not self._stop.is_set():
                conn.sendall(chunk)
            return False
        if mode == "trickle":
            conn.sendall(self._status_line(route.status) + extra +
                         f"Content-Length: {10**6}\r\nConnection: close\r\n\r\n".encode())
            while not self._stop.is_set():
                conn.sendall(b"x")
                self._stop.wait(1)
            return False

        if mode == "stall":
            conn.sendall(self._status_line(route.status) + extra +
                         f"Content-Length: {len(body)}\r\n\r\n".encode() + body[: len(body) // 2])
            self._stop.wait(120)
            return False
        if mode == "chunked-overlong":
            conn.sendall(self._status_line(route.status) + extra + f"Content-Length: {len(body)}\r\n"
                         "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n".encode())
            if method != "HEAD":
                data = body + b"EXTRA-BYTES-PAST-THE-LENGTH"
                for i in range(0, len(data), 4096):
                    chunk = data[i:i + 4096]
                    conn.sendall(f"{len(chunk):x}\r\n".encode() + chunk + b"\r\n")
                conn.sendall(b"0\r\n\r\n")
            return False

        length = len(body)
        if mode == "truncate":
            sent_body = body[: len(body) // 2]
        elif mode == "overlong":
            sent_body = body + b"EXTRA-BYTES-PAST-THE-LENGTH"
        else:
            sent_body = body
        length_header = b"" if mode == "nolength" else f"Content-Length: {length}\r\n".encode()
        close = mode in ("truncate", "overlong", "nolength")
        conn.sendall(self._status_line(route.status) + extra + length_header +
                     (b"Connection: close\r\n" if close else b"") + b"\r\n")
        if method != "HEAD":
            self._send_body(conn, sent_body, route.rate)
        return not close

    def _send_body(self, conn: socket.socket, body: bytes, rate: int):
        if rate <= 0:
            conn.sendall(body)
            return
        step = max(1, rate // 20)
        for i in range(0, len(body), step):
            if self._stop.is_set():
                return
            conn.sendall(body[i:i + step])
            time.sleep(0.05)
