#!/usr/bin/env python3
"""A large reply holds no worker: 64 logged-in users, each from a loopback address of its own
(127.0.1.x), ask for the export of a configuration of 6,000 data points (about 8 MB, past each
address's share of the reply budget) and read it slowly for a few seconds: 16 KiB every 0.25 s,
twice the least pace a reply's client must keep (32 KiB/s while its window is closed), so a reader
the machine starves for a while is not taken for one that stopped. Meanwhile /health from loopback
and from a fresh remote address, and another user's GET /api/vars (logged in from a remote
address, no administrator) are asked one after the other every 0.25 s. The export is one shared
build that the front sends from where it is, so the slow readers hold neither copies nor workers.
After a while each reader takes the rest at once: every whole read is byte-equal to a fast one
(but for the second of its build's "exportedAt": readers that asked while one build ran share the
next one). The same with readers of the store's listing (GET /api/store, about 18 MB), also one
build shared by every reader while the store is unchanged, sent from where it is.

Pass or fail rests on every probe answered, each kind of probe answered at least once while every
reader still holds its reply unread (workers held by the readers answered none before the readers
let go: 15 s and more), and every read whole and equal. How fast a probe is answered depends on
how fast the test's own threads run on a loaded machine, so it is no verdict: the probes' p99 and
slowest are printed against the 0.5 s target.
Usage: front_large_reply_readers_table_test.py <service executable>"""
import http.client
import re
import socket
import struct
import subprocess
import sys
import threading
import time
import uuid
from concurrent.futures import ThreadPoolExecutor

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from front_slow_clients import connect
from running_service import HANG_SECONDS, free_port, logged_in, rest, run_table, service_output, start_service, stop

PASSWORD = "large-replies-pw"
READERS = 64
POINTS = 6000
READER_FROM = [f"127.0.1.{i + 1}" for i in range(READERS)]
FRESH = "10.80.0.1"       # /health from an address that holds nothing
OTHER_USER = "10.80.0.2"  # a logged-in user who is no administrator
# Each read earns twice the waiting it costs: a reader's allowance grows by half a second every
# read, so a stall of the test's own threads uses up only what it had earned (up to the reply's
# 10 s gap, which only a hang reaches). A socket buffer of a few pieces keeps nearly all of the
# reply waiting in the service meanwhile.
PIECE, EVERY = 16 * 1024, 0.25
READER_BUFFER = 4 * PIECE
# Read slowly this long: every reply has begun and its worker is done long before.
SLOW_SECONDS = 5
PATHS = ("/api/config/export", "/api/store")


def network():
    """Ethernet-sized segments (at loopback's 64 KiB the kernel takes most of a reply into the
    socket at once) and the remote addresses."""
    subprocess.run(["ip", "link", "set", "lo", "mtu", "1500"], check=True)
    script = "".join(f"address add {a}/32 dev lo\n" for a in (FRESH, OTHER_USER))
    subprocess.run(["ip", "-batch", "-"], input=script.encode(), check=True)


def configuration():
    """6,000 data points on 60 nodes, each point with a rule reading it."""
    nodes = [str(uuid.uuid4()) for _ in range(60)]
    points = [{"id": str(uuid.uuid4()), "name": f"studio level {i} " + "x" * 180, "protocol": "node",
               "ip": nodes[i % len(nodes)], "path": f"/UDP/level/{i}", "value": f"{i} " + "v" * 300,
               "variable": f"var{i + 1:05d}"} for i in range(POINTS)]
    rules = [{"id": str(uuid.uuid4()), "name": f"follow level {i} " + "r" * 180, "protocol": "node", "ip": nodes[i % len(nodes)],
              "path": f"/UDP/in/{i}", "value": "", "destination": f"node://{nodes[(i + 1) % len(nodes)]}/UDP/send",
              "mode": "1:1", "code": "", "active": True, "logEnabled": False} for i in range(POINTS)]
    return {"format": "norvelcom-tolvareen-config", "formatVersion": 1,
            "nodes": [{"id": n, "type": "udp", "name": f"desk {i}", "ip": "127.0.0.1", "port": 20000 + i}
                      for i, n in enumerate(nodes)],
            "variables": points, "rules": rules}


def timed(port, path, source, cookie=None):
    """(status, seconds) of one GET."""
    t0 = time.monotonic()
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=HANG_SECONDS, source_address=(source, 0))
    try:
        c.request("GET", path, headers={"Cookie": cookie} if cookie else {})
        r = c.getresponse()
        r.read()
        return r.status, time.monotonic() - t0
    finally:
        c.close()


def unstamped(body):
    """The export with its build's time masked."""
    return re.sub(rb'"exportedAt"\s*:\s*"[^"]*"', b'"exportedAt":""', body, count=1)


def whole_reply(s, got=b""):
    """Status and body of a reply framed by the close, reading on from `got`."""
    # Pieces joined once at the end: 64 readers growing one buffer each copy it again and again,
    # which on a loaded machine keeps a reader from its socket for seconds.
    pieces = [bytes(got)]
    while True:
        chunk = s.recv(1 << 20)
        if not chunk:
            break
        pieces.append(chunk)
    return framed(b"".join(pieces))


def framed(data):
    head, _, body = data.partition(b"\r\n\r\n")
    return int(head.split(b" ", 2)[1]), body


def rest_of_reply(s, got):
    """Status and body of a reply framed by the close, its slow start `got` already read. The
    socket's buffer is grown and each read waits inside the kernel for a large piece: the reader
    takes the rest as fast as the kernel brings it, needing hardly any of the test's own time, so
    that 64 of them on a starved machine still read far faster than a reply's pace asks. (Woken
    for every few KiB of a small buffer, they did not, and the service rightly cut them.)"""
    for option in (getattr(socket, "SO_RCVBUFFORCE", None), socket.SO_RCVBUF):
        try:
            s.setsockopt(socket.SOL_SOCKET, option, 16 << 20)
            break
        except (OSError, TypeError):
            continue
    s.settimeout(None)  # blocking: MSG_WAITALL waits in the kernel, bounded by SO_RCVTIMEO
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVTIMEO, struct.pack("ll", int(HANG_SECONDS), 0))
    pieces, buffer = [bytes(got)], bytearray(4 << 20)
    while True:
        n = s.recv_into(buffer, len(buffer), socket.MSG_WAITALL)
        if not n:
            break
        pieces.append(bytes(buffer[:n]))
    return framed(b"".join(pieces))


class Probes:
    """The three probes one after the other every 0.25 s: each one's times and any failure."""

    def __init__(self, port, cookie):
        self.asks = [("/health from loopback", "/health", "127.0.0.1", None),
                     ("/health from a fresh address", "/health", FRESH, None),
                     ("another user's GET /api/vars", "/api/vars", OTHER_USER, cookie)]
        self.port = port
        self.times = {name: [] for name, *_ in self.asks}
        self.spans = {name: [] for name, *_ in self.asks}  # (asked, answered) on the monotonic clock
        self.failed = []
        self.done = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while not self.done.wait(0.25):
            for name, path, source, cookie in self.asks:
                try:
                    asked = time.monotonic()
                    status, took = timed(self.port, path, source, cookie)
                    self.times[name].append(took)
                    self.spans[name].append((asked, time.monotonic()))
                    if status != 200:
                        self.failed.append(f"{name}: {status}")
                except OSError as e:
                    self.failed.append(f"{name}: {e}")

    def stop(self):
        self.done.set()
        self.thread.join()


class Row:
    def __init__(self, name):
        self.name = name
        self.figures = {}
        self.whole = 0
        self.bytes = 0
        self.problems = []


def readers_row(proc, port, path, reference, cookies, other_cookie):
    row = Row(f"{READERS} logged-in users reading {path} {PIECE} B every {EVERY} s")
    row.bytes = len(reference)
    probes = Probes(port, other_cookie)
    sockets = []
    sent_at = []
    first_at = [None] * READERS  # when each reader got the first bytes of its reply
    begun_at = held_until = 0.0
    try:
        for source, cookie in zip(READER_FROM, cookies):
            s = connect(port, source, rcvbuf=READER_BUFFER)
            s.sendall(f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nCookie: {cookie}\r\n\r\n".encode())
            sockets.append(s)
            sent_at.append(time.monotonic())
        reads = [(None, b"")] * READERS

        # Each reader reads slowly for SLOW_SECONDS from its own request (the pace of its reply runs
        # from then, however long a loaded machine takes to send the other 63), then the rest at
        # once on the same thread: no reader waits for a thread to start or for the others.
        def read(i):
            got = b""
            try:
                while time.monotonic() + EVERY < sent_at[i] + SLOW_SECONDS:
                    time.sleep(EVERY)
                    got += sockets[i].recv(PIECE)
                    if got and first_at[i] is None:
                        first_at[i] = time.monotonic()
                reads[i] = rest_of_reply(sockets[i], got)
            except OSError as e:
                reads[i] = (str(e), got)

        readers = [threading.Thread(target=read, args=(i,), daemon=True) for i in range(READERS)]
        for t in readers:
            t.start()
        # The readers' pace, not a wait for an event: the probes measure the slow phase, not the
        # readers' rush to the end.
        time.sleep(max(0.0, sent_at[-1] + SLOW_SECONDS - time.monotonic()))
        probes.stop()
        for t in readers:
            t.join()
        held_until = sent_at[0] + SLOW_SECONDS
        begun_at = max((at for at in first_at if at is not None), default=held_until)
        if None in first_at:
            row.problems.append(f"{first_at.count(None)} readers got nothing in their slow phase")
        for i, (status, body) in enumerate(reads):
            if status == 200 and unstamped(body) == unstamped(reference):
                row.whole += 1
            elif len(row.problems) < 4:
                a, b = unstamped(body), unstamped(reference)
                at = next((k for k in range(min(len(a), len(b))) if a[k] != b[k]), min(len(a), len(b)))
                row.problems.append(f"reader {READER_FROM[i]}: {status}, {len(body)} of {len(reference)} bytes, "
                                    f"differing at {at}: {a[at - 20:at + 40]!r} for {b[at - 20:at + 40]!r}")
    except (AssertionError, OSError) as e:
        row.problems.append(str(e))
    finally:
        probes.stop()
        for s in sockets:
            s.close()
    for name, times in probes.times.items():
        times = sorted(times)
        if not times:
            row.problems.append(f"{name}: never answered")
            continue
        p99 = times[min(len(times) - 1, int(len(times) * 0.99))]
        row.figures[name] = (len(times), times[len(times) // 2], p99, times[-1])
        # From the moment every reply has begun until the first reader leaves its slow phase, every
        # reader holds its reply unread: a probe asked and answered then was answered beside them,
        # which workers held by the readers would not do.
        if not any(begun_at <= asked and answered < held_until for asked, answered in probes.spans[name]):
            row.problems.append(f"{name}: not asked and answered while all {READERS} readers held their "
                                f"replies (slowest {times[-1]:.1f} s)")
    if probes.failed:
        row.problems.append(f"probes failed: {probes.failed[:4]}")
    if row.problems:
        said = [line for line in service_output(proc).splitlines() if "HTTP front" in line]
        row.problems.append(f"the front said: {said[:4]}")
    return row


def rows_of(executable, tmp):
    port = free_port()
    proc = start_service(executable, tmp, port, "[http]\nhost = 0.0.0.0\n")
    try:
        status, answer, _ = rest(port, "POST", "/api/password", {"password": PASSWORD})
        assert status == 200, answer
        status, answer, _ = rest(port, "POST", "/api/config/import", {"mode": "replace", "config": configuration()})
        assert status == 200, answer

        def login(source):
            return logged_in(port, PASSWORD, source)[0]

        # As many at once as the password checks run (two, and one more for loopback).
        with ThreadPoolExecutor(3) as pool:
            cookies = list(pool.map(login, READER_FROM))
        other_cookie = login(OTHER_USER)
        rows = []
        for path in PATHS:
            s = connect(port, "127.0.0.1")
            s.sendall(f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n\r\n".encode())
            status, reference = whole_reply(s)
            s.close()
            assert status == 200, status
            rows.append(readers_row(proc, port, path, reference, cookies, other_cookie))
        return rows
    finally:
        stop(proc)


def table(rows):
    lines = ["| readers | reply bytes | whole and equal | probe | answers | median s | p99 s (0.5) | max s |",
             "|---|---|---|---|---|---|---|---|"]
    for r in rows:
        for name, (count, median, p99, most) in r.figures.items():
            lines.append(f"| {r.name} | {r.bytes} | {r.whole} of {READERS} | {name} | {count} | {median:.3f} | "
                         f"{p99:.3f} | {most:.3f} |")
        if r.problems:
            lines.append(f"| {r.name} | problems: {'; '.join(r.problems)} | | | | | | |")
    return "\n".join(lines)


if __name__ == "__main__":
    sys.exit(run_table(lambda tmp: rows_of(sys.argv[1], tmp), table, "tvq-large-replies-", network))
