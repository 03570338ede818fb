#!/usr/bin/env python3
"""A request's framing is read once, by strict rules, and counts against its sender's bounds: for
each row (strangers flooding chunk framing, a logged-in user's import made of framing only, a login
with a malformed chunk, a WebSocket ping sent in the same packet as its upgrade) what the callers
got and the most the service held in spool files meanwhile. The figures are printed as a table.
Usage: front_framing_table_test.py <service executable>"""
import http.client
import json
import os
import sys
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from front_slow_clients import connect
from front_whole_requests import PASSWORD, add_addresses, crowd_address
from running_service import HANG_SECONDS, call, data_root, free_port, run_table, start_service, stop, wait_for

MB = 1000 * 1000


class Row:
    def __init__(self, name, target):
        self.name, self.target = name, target
        self.got = "-"
        self.spool_max = 0
        self.problems = []


class SpoolWatch:
    """The most bytes the service's open spool files held at once, looked at every 20 ms."""

    def __init__(self, pid, folder):
        self.pid, self.folder = pid, os.path.realpath(folder)
        self.most = 0
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def held(self):
        total = 0
        fds = f"/proc/{self.pid}/fd"
        for fd in os.listdir(fds):
            try:
                if os.readlink(f"{fds}/{fd}").startswith(self.folder):
                    total += os.stat(f"{fds}/{fd}").st_size
            except OSError:
                pass  # closed meanwhile
        return total

    def run(self):
        while not self.stopping.wait(0.02):
            self.most = max(self.most, self.held())

    def stop(self):
        self.stopping.set()
        self.thread.join()
        return self.most


def read_to_end(s):
    """What the service sent until it closed (or reset, once it stopped reading what it refused)."""
    got = b""
    try:
        while True:
            data = s.recv(65536)
            if not data:
                break
            got += data
    except OSError:
        pass
    return got


def flood(port, source, head, piece, replies):
    """Sends `head`, then `piece` again and again until the service ends the connection, reading
    meanwhile; records the status line it answered with."""
    s = connect(port, source)
    got = []

    def read():
        got.append(read_to_end(s))

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    try:
        s.sendall(head)
        deadline = time.monotonic() + HANG_SECONDS
        while time.monotonic() < deadline:
            s.sendall(piece)
    except OSError:
        pass
    reader.join(HANG_SECONDS)
    s.close()
    replies.append((got[0] if got else b"").split(b"\r\n", 1)[0].decode(errors="replace") or "nothing")


def framing_floods(svc, tmp, connections=16):
    row = Row(f"{connections} strangers flooding chunk framing (spaces, extensions)", "400 or 431 each, spool <= 8 MB")
    head = b"POST /api/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
    forms = [b"1" + b" " * 65536, b";" + b"a" * 65535]  # white space before ";" and an endless extension
    watch = SpoolWatch(svc.pid, os.path.join(data_root(tmp), "tmp"))
    replies = []
    threads = [threading.Thread(target=flood, args=(svc.tvq_port, crowd_address(i % 4), head, forms[i % 2], replies))
               for i in range(connections)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    row.spool_max = watch.stop()
    row.got = ", ".join(sorted(set(replies)))
    if len(replies) != connections or any(not r.startswith("HTTP/1.1 4") for r in replies):
        row.problems.append(f"replies: {replies}")
    if row.spool_max > 8 * MB:
        row.problems.append(f"spooled {row.spool_max} bytes")
    return row


def framing_only_import(svc, tmp):
    row = Row("a user's chunked import of framing only", "400, spool <= one body")
    head = (b"POST /api/config/import HTTP/1.1\r\nHost: x\r\nCookie: " + svc.tvq_cookie.encode() +
            b"\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n")
    watch = SpoolWatch(svc.pid, os.path.join(data_root(tmp), "tmp"))
    replies = []
    flood(svc.tvq_port, "127.0.0.1", head, (b"1;" + b"e" * 4000 + b"\r\n{\r\n") * 16, replies)
    row.spool_max = watch.stop()
    row.got = replies[0] if replies else "-"
    if not row.got.startswith("HTTP/1.1 400"):
        row.problems.append(f"reply: {replies}")
    if row.spool_max > 64 * 1024:
        row.problems.append(f"spooled {row.spool_max} bytes for a body that carried a few")
    return row


def malformed_chunked_login(svc):
    row = Row("a stranger's login with a malformed chunk size", "400 with the reason")
    s = connect(svc.tvq_port, crowd_address(5))
    try:
        s.sendall(b"POST /api/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                  b"Transfer-Encoding: chunked\r\n\r\nzz\r\n{\"password\":\"x\"}\r\n0\r\n\r\n")
        got = read_to_end(s)
    finally:
        s.close()
    row.got = got.split(b"\r\n", 1)[0].decode(errors="replace")
    if not row.got.startswith("HTTP/1.1 400") or b"malformed" not in got:
        row.problems.append(f"reply: {got[:300]!r}")
    return row


def ping_with_upgrade(svc):
    row = Row("a WebSocket ping in the packet of its upgrade", "its pong")
    upgrade = (b"GET /ws HTTP/1.1\r\nHost: x\r\nCookie: " + svc.tvq_cookie.encode() +
               b"\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
               b"Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n")
    ping = bytes([0x89, 0x84, 1, 2, 3, 4]) + bytes(b ^ m for b, m in zip(b"ping", [1, 2, 3, 4]))
    s = connect(svc.tvq_port, "127.0.0.1")
    try:
        s.sendall(upgrade + ping)
        got = b""
        head_end = -1
        pong = False
        deadline = time.monotonic() + HANG_SECONDS
        while not pong and time.monotonic() < deadline:
            data = s.recv(65536)
            if not data:
                break
            got += data
            head_end = got.find(b"\r\n\r\n")
            at = head_end + 4 if head_end >= 0 else len(got)
            while head_end >= 0 and at + 2 <= len(got):  # the frames after the 101
                length = got[at + 1] & 0x7F
                start = at + 2 + (2 if length == 126 else 8 if length == 127 else 0)
                if start > len(got):
                    break
                if length >= 126:
                    length = int.from_bytes(got[at + 2:start], "big")
                if got[at] == 0x8A and got[start:start + length] == b"ping":
                    pong = True
                    break
                at = start + length
    finally:
        s.close()
    row.got = "pong" if pong else got[:60].decode(errors="replace")
    if not pong:
        row.problems.append(f"no pong: {got[:300]!r}")
    return row


def rows_of(executable, tmp):
    port = free_port()
    svc = start_service(executable, tmp, port, "[http]\nhost = 0.0.0.0\n")
    svc.tvq_port = port
    try:
        assert call(port, "POST", "/api/password", {"password": PASSWORD}) is not None
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=HANG_SECONDS)
        c.request("POST", "/api/login", json.dumps({"password": PASSWORD}), {"Content-Type": "application/json"})
        r = c.getresponse()
        r.read()
        svc.tvq_cookie = next(p.strip() for p in (r.getheader("Set-Cookie") or "").split(";")
                              if p.strip().startswith("tvq_session="))
        c.close()
        return [framing_floods(svc, tmp), framing_only_import(svc, tmp), malformed_chunked_login(svc),
                ping_with_upgrade(svc)]
    finally:
        stop(svc)


def table(rows):
    lines = ["| callers | rule | got | spool max MB |", "|---|---|---|---|"]
    for r in rows:
        lines.append(f"| {r.name} | {r.target} | {r.got} | {r.spool_max / MB:.3f} |")
    return "\n".join(lines)


if __name__ == "__main__":
    sys.exit(run_table(lambda tmp: rows_of(sys.argv[1], tmp), table, "tvq-front-framing-", lambda: add_addresses(8)))
