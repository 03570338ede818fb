#!/usr/bin/env python3
"""The front reads a request by the rules of HTTP/1.1 and the WebSocket hub closes by those of
RFC 6455, each row a case on real sockets: `Connection` as a token list (close wins, HTTP/1.0
included; HTTP/1.0 stays open only on keep-alive), exactly one Host in HTTP/1.1 and its value a
host[:port] (the forms browsers and proxies send pass), methods case-sensitive (one the service does
not answer: 501), a chunked request refused by its head answered at the head's end, a head's fields
counted as they come (past the bound: 431 at once, before the head's end), a well-formed head sent a
byte at a time answered, a client's Close answered with its code (1002 for an invalid one), /api/me
naming a role only to a caller who is let in. Stranger rows come from a remote address of the test's
own network.
Usage: front_rfc_rules_table_test.py <service executable>"""
import http.client
import json
import os
import socket
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from front_slow_clients import connect
from front_whole_requests import add_addresses, crowd_address
from running_service import HANG_SECONDS, free_port, run_table, start_service, stop

MAX_FIELDS = 100  # the front's bound of fields in a head


class Row:
    def __init__(self, name, want):
        self.name, self.want = name, want
        self.got = "-"
        self.problems = []

    def expect(self, got, ok):
        self.got = got
        if not ok:
            self.problems.append(f"got {got}, want {self.want}")


def read_reply(s, buffered=b""):
    """(status line, head, body, rest) of one reply with a length, or what came before the end."""
    data = buffered
    deadline = time.monotonic() + HANG_SECONDS
    while b"\r\n\r\n" not in data and time.monotonic() < deadline:
        more = recv(s)
        if not more:
            return (data.split(b"\r\n", 1)[0].decode(errors="replace") or "closed"), data, b"", b""
        data += more
    head, _, rest = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    while len(rest) < length and time.monotonic() < deadline:
        more = recv(s)
        if not more:
            break
        rest += more
    return head.split(b"\r\n", 1)[0].decode(errors="replace"), head, rest[:length], rest[length:]


def recv(s):
    try:
        return s.recv(65536)
    except OSError:  # reset: the service closed with bytes unread
        return b""


def stays_open(port, version, connection):
    """Whether the service answers a second request on the connection of a first one that said
    `Connection: connection` (None: no such field)."""
    field = f"Connection: {connection}\r\n" if connection is not None else ""
    first = f"GET /api/manifest {version}\r\nHost: x\r\n{field}\r\n".encode()
    s = connect(port, "127.0.0.1")
    try:
        s.sendall(first)
        status, _, _, rest = read_reply(s)
        if not status.endswith("200 OK"):
            return f"first: {status}"
        try:
            s.sendall(b"GET /api/manifest HTTP/1.1\r\nHost: x\r\n\r\n")
        except OSError:
            return "closed"
        status, _, _, _ = read_reply(s, rest)
        return "open" if status.endswith("200 OK") else "closed"
    finally:
        s.close()


def connection_rows(port):
    rows = []
    for version, connection, want in [("HTTP/1.1", None, "open"), ("HTTP/1.1", "close, foo", "closed"),
                                      ("HTTP/1.1", "keep-alive, close", "closed"), ("HTTP/1.1", "foo", "open"),
                                      ("HTTP/1.0", None, "closed"), ("HTTP/1.0", "foo", "closed"),
                                      ("HTTP/1.0", "keep-alive", "open"), ("HTTP/1.0", "keep-alive, close", "closed")]:
        row = Row(f"{version}, Connection: {connection if connection is not None else '(none)'}", want)
        got = stays_open(port, version, connection)
        row.expect(got, got == want)
        rows.append(row)
    return rows


def status_of(port, head, source="127.0.0.1", step=None):
    """The status line the service answers `head` with, the head sent whole or `step` bytes at a
    time (without delay: each its own segment)."""
    s = connect(port, source)
    try:
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        try:
            if step is None:
                s.sendall(head)
            else:
                for at in range(0, len(head), step):
                    s.sendall(head[at:at + step])
        except OSError:
            pass  # refused before the end: the reply is there to read
        status, _, _, _ = read_reply(s)
        return status
    finally:
        s.close()


def fields(count, size=8):
    return b"".join(b"F%d: %s\r\n" % (i, b"v" * size) for i in range(count))


TINY_FIELDS = b"a:1\r\n" * 6200  # 31,000 bytes: within the head's byte bound


def host_and_field_rows(port):
    stranger = crowd_address(0)
    cases = [
        ("HTTP/1.1 without Host", b"GET /api/manifest HTTP/1.1\r\nX: 1\r\n\r\n", None, "127.0.0.1", "400"),
        ("HTTP/1.1 with two Host fields", b"GET /api/manifest HTTP/1.1\r\nHost: x\r\nHost: y\r\n\r\n", None,
         "127.0.0.1", "400"),
        ("HTTP/1.0 without Host", b"GET /api/manifest HTTP/1.0\r\n\r\n", None, "127.0.0.1", "200"),
        # The forms browsers and proxies send, beside values that are no host[:port]
        ("Host with a port", b"GET /api/manifest HTTP/1.1\r\nHost: 127.0.0.1:9164\r\n\r\n", None, "127.0.0.1",
         "200"),
        ("IPv6 literal Host", b"GET /api/manifest HTTP/1.1\r\nHost: [::1]:9164\r\n\r\n", None, "127.0.0.1", "200"),
        ("lower-case field names", b"GET /api/manifest HTTP/1.1\r\nhost: localhost\r\nuser-agent: t\r\n\r\n",
         None, "127.0.0.1", "200"),
        ("Host with a blank", b"GET /api/manifest HTTP/1.1\r\nHost: a b\r\n\r\n", None, "127.0.0.1", "400"),
        ("Host with a port that is no number", b"GET /api/manifest HTTP/1.1\r\nHost: x:80a\r\n\r\n", None,
         "127.0.0.1", "400"),
        ("IPv6 Host without its bracket", b"GET /api/manifest HTTP/1.1\r\nHost: [::1:9164\r\n\r\n", None,
         "127.0.0.1", "400"),
        ("empty Host", b"GET /api/manifest HTTP/1.1\r\nHost: \r\n\r\n", None, "127.0.0.1", "400"),
        # Methods are case-sensitive: "get" is a method the service does not answer
        ("POST /health", b"POST /health HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", None, "127.0.0.1",
         "200"),
        ("a lower-case get", b"get /api/manifest HTTP/1.1\r\nHost: x\r\n\r\n", None, "127.0.0.1", "501"),
        ("a lower-case options", b"options /api/nodes HTTP/1.1\r\nHost: x\r\n\r\n", None, "127.0.0.1", "501"),
        ("an unknown method", b"BREW /health HTTP/1.1\r\nHost: x\r\n\r\n", None, "127.0.0.1", "501"),
        # A chunked request the head alone refuses is answered at its head's end (no body byte sent);
        # one that is not refused is read to its end.
        ("a stranger's chunked POST /api/nodes, its head alone",
         b"POST /api/nodes HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n", None, crowd_address(2),
         "403"),
        ("a chunked POST /api without a route, its head alone",
         b"POST /api HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n", None, "127.0.0.1", "404"),
        ("a chunked POST /health, whole", b"POST /health HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
         b"2\r\n{}\r\n0\r\n\r\n", None, "127.0.0.1", "200"),
        (f"a stranger's head of {MAX_FIELDS} fields", b"GET /api/manifest HTTP/1.1\r\nHost: x\r\n" +
         fields(MAX_FIELDS - 1) + b"\r\n", None, stranger, "200"),
        (f"a stranger's head of {MAX_FIELDS + 1} fields", b"GET /api/manifest HTTP/1.1\r\nHost: x\r\n" +
         fields(MAX_FIELDS) + b"\r\n", None, stranger, "431"),
        # Without its end: the field past the bound is enough.
        ("a stranger's 6,200 fields, the head not ended", b"GET /api/manifest HTTP/1.1\r\nHost: x\r\n" +
         TINY_FIELDS, None, stranger, "431"),
        ("a stranger's well-formed 31 KiB head, a byte at a time", b"GET /api/manifest HTTP/1.1\r\nHost: x\r\n" +
         fields(90, 340) + b"\r\n", 1, stranger, "200"),
        ("the same, a byte at a time", b"GET /api/manifest HTTP/1.1\r\nHost: x\r\n" + TINY_FIELDS, 1, stranger,
         "431"),
    ]
    rows = []
    for name, head, step, source, want in cases:
        row = Row(name, want)
        got = status_of(port, head, source, step)
        row.expect(got, got.split(" ")[1:2] == [want])
        rows.append(row)
    return rows


def frame(opcode, payload):
    """A masked client frame (payload under 126 bytes)."""
    mask = os.urandom(4)
    return bytes([0x80 | opcode, 0x80 | len(payload)]) + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload))


def close_answer(port, payload):
    """The payload of the Close the hub answers a client's Close with, then whether it closed."""
    s = connect(port, "127.0.0.1")
    try:
        s.sendall(b"GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
                  b"Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n")
        data = b""
        deadline = time.monotonic() + HANG_SECONDS
        while b"\r\n\r\n" not in data and time.monotonic() < deadline:
            more = recv(s)
            if not more:
                return "no upgrade"
            data += more
        if not data.startswith(b"HTTP/1.1 101"):
            return data.split(b"\r\n", 1)[0].decode(errors="replace")
        data = data.split(b"\r\n\r\n", 1)[1]
        s.sendall(frame(0x8, payload))
        while time.monotonic() < deadline:
            while len(data) >= 2:  # the frames before the Close (welcome, snapshots), then the Close
                length, at = data[1] & 0x7F, 2
                if length == 126:
                    length, at = int.from_bytes(data[2:4], "big"), 4
                elif length == 127:
                    length, at = int.from_bytes(data[2:10], "big"), 10
                if len(data) < at + length:
                    break
                opcode, body, data = data[0] & 0x0F, data[at:at + length], data[at + length:]
                if opcode == 0x8:
                    code = str(int.from_bytes(body[:2], "big")) if len(body) >= 2 else "empty"
                    return code + (", closed" if not recv(s) else ", still open")
            more = recv(s)
            if not more:
                return "closed without a Close"
            data += more
        return "no Close"
    finally:
        s.close()


def close_rows(port):
    rows = []
    for name, payload, want in [("1000", b"\x03\xe8", "1000"), ("1001 with a reason", b"\x03\xe9bye", "1001"),
                                ("no code", b"", "empty"), ("1005, never sent", b"\x03\xed", "1002"),
                                ("999", b"\x03\xe7", "1002"), ("one byte", b"\x03", "1002"),
                                ("a reason that is no UTF-8", b"\x03\xe8\xc3\x28", "1007")]:
        row = Row(f"a client's WebSocket Close: {name}", f"Close {want} back, then closed")
        got = close_answer(port, payload)
        row.expect(got, got == f"{want}, closed")
        rows.append(row)
    return rows


def me_rows(port):
    rows = []
    for name, source, want in [("a stranger", crowd_address(1), ("none", False)), ("loopback", "127.0.0.1",
                                                                                  ("admin", True))]:
        row = Row(f"GET /api/me from {name}", f"role {want[0]}, authed {str(want[1]).lower()}")
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=HANG_SECONDS, source_address=(source, 0))
        try:
            c.request("GET", "/api/me")
            r = c.getresponse()
            status, body = f" {r.status}", r.read()
        finally:
            c.close()
        me = json.loads(body or b"{}")
        row.expect(f"{status.split(' ')[1]}, role {me.get('role')}, authed {str(me.get('authed')).lower()}",
                   (me.get("role"), me.get("authed")) == want)
        rows.append(row)
    return rows


def rows_of(executable, tmp):
    port = free_port()
    svc = start_service(executable, tmp, port, "[http]\nhost = 0.0.0.0\n")
    try:
        return connection_rows(port) + host_and_field_rows(port) + close_rows(port) + me_rows(port)
    finally:
        stop(svc)


def table(rows):
    lines = ["| case | rule | got |", "|---|---|---|"]
    lines += [f"| {r.name} | {r.want} | {r.got} |" for r in rows]
    return "\n".join(lines)


if __name__ == "__main__":
    sys.exit(run_table(lambda tmp: rows_of(sys.argv[1], tmp), table, "tvq-front-rfc-", lambda: add_addresses(4)))
