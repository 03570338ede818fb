"""Slow clients against the whole service, the shared part of the front's table test and its bench.

The service runs in a network namespace of its own with loopback and four more local addresses
(10.77.0.2 to .5, which are no loopback addresses: remote hosts to the service). For each kind of
slow client a row: while the slow clients run, /health from loopback is sampled every 0.25 s, a
4 MB configuration import from loopback and a rule add are made, and the service's memory is
watched; then the time until the service has let go of every slow client, and the memory once
they are gone. Pass or fail rests on hang deadlines only; the figures are printed against the
targets (/health 0.5 s, import 10 s, rule add 1 s, memory back within 60 MB of idle)."""
import http.client
import json
import os
import socket
import subprocess
import threading
import time

from running_service import HANG_SECONDS, free_port, start_service, status_kb, stop, wait_for

MIB = 1024 * 1024
REMOTE = ["10.77.0.2", "10.77.0.3", "10.77.0.4", "10.77.0.5"]
# The service's pace of a body: whole within 20 s + size / 500 bytes/s of waiting; a reply whose
# client takes nothing for 10 s is ended.
BODY_GRACE = 20.0
REPLY_GAP = 10.0


def add_remote_addresses():
    for address in REMOTE:
        subprocess.run(["ip", "addr", "add", f"{address}/32", "dev", "lo"], check=True)


def big_code(bytes_, seed):
    line = f"-- rule {seed}: padding of a large configuration\n"
    code = line * (bytes_ // len(line))
    return code + "-" * (bytes_ - len(code))


def connect(port, source, rcvbuf=None):
    s = socket.socket()
    if rcvbuf:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
    s.settimeout(HANG_SECONDS)
    s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    return s


def call(port, method, path, body=None, source="127.0.0.1", raw=None):
    """(status, parsed answer, seconds) of one request from `source`."""
    t0 = time.monotonic()
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=HANG_SECONDS * 5, source_address=(source, 0))
    try:
        data = raw if raw is not None else (json.dumps(body).encode() if body is not None else None)
        c.request(method, path, data, {"Content-Type": "application/json"})
        r = c.getresponse()
        text = r.read()
        try:
            answer = json.loads(text or b"null")
        except ValueError:
            answer = text
        return r.status, answer, time.monotonic() - t0
    finally:
        c.close()


def server_sockets(port, peers):
    """Server-side connections of the service's port whose client is one of `peers` and that the
    service still holds (established, or the client has closed and the service not yet)."""
    wanted = set()
    for p in peers:
        a = socket.inet_aton(p)
        wanted.add("%08X" % int.from_bytes(a, "little"))
    count = 0
    with open("/proc/net/tcp") as f:
        next(f)
        for line in f:
            fields = line.split()
            local, remote, state = fields[1], fields[2], fields[3]
            if int(local.split(":")[1], 16) == port and remote.split(":")[0] in wanted and state in ("01", "08"):
                count += 1
    return count


class Service:
    """The service with a configuration of NRULES store rules of 2 MiB code: its export is about
    2 MiB per rule; `doc(n)` is an export document cut to n of those rules."""

    def __init__(self, executable, tmp, rules=4):
        self.port = free_port()
        self.proc = start_service(executable, tmp, self.port, "[http]\nhost = 0.0.0.0\n")
        for i in range(rules):
            status, reply, _ = call(self.port, "POST", "/api/store/rule", {"name": f"big{i}"})
            assert status == 200, reply
            status, reply, _ = call(self.port, "POST", "/api/store/code",
                                    {"kind": "rule", "id": reply["id"], "code": big_code(2 * MIB, i)})
            assert status == 200 and reply["ok"], reply
        status, self.export, _ = call(self.port, "GET", "/api/config/export")
        assert status == 200, status
        self.rules = rules

    def doc(self, keep):
        def wanted(entry):
            text = json.dumps(entry)
            return not any(f'"big{i}"' in text for i in range(keep, self.rules))
        return {k: ([e for e in v if wanted(e)] if isinstance(v, list) else v) for k, v in self.export.items()}

    def rss_mb(self):
        return status_kb(self.proc.pid, "VmRSS") / 1024

    def stop(self):
        stop(self.proc)


# ---- the slow clients: each starts its connections and keeps them going in threads ----

class Trickle:
    """Connections that send a head and then a body a byte at a time."""

    def __init__(self, port, sources, head, piece, every):
        self.port, self.sources, self.head, self.piece, self.every = port, sources, head, piece, every
        self.done = threading.Event()
        self.sockets = [connect(port, s) for s in sources]
        for s in self.sockets:
            s.sendall(head.encode())
        self.threads = [threading.Thread(target=self.run, args=(s,), daemon=True) for s in self.sockets]
        for t in self.threads:
            t.start()

    def run(self, s):
        while not self.done.wait(self.every):
            try:
                s.sendall(self.piece)
            except OSError:
                return

    def close(self):
        self.done.set()
        for s in self.sockets:
            s.close()


class NonReaders:
    """Connections that send requests and never read a byte of the replies."""

    def __init__(self, port, sources, requests):
        self.sockets = []
        for source in sources:
            s = connect(port, source, rcvbuf=4096)
            try:
                s.sendall(requests.encode())
            except OSError:
                pass
            self.sockets.append(s)

    def close(self):
        for s in self.sockets:
            s.close()


def chunked_trickle(svc):
    head = f"POST /api/config/import HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
    return Trickle(svc.port, ["127.0.0.2", "127.0.0.3"], head, b"1\r\n \r\n", 1.0), ["127.0.0.2", "127.0.0.3"]


def length_trickle(svc):
    head = (f"POST /api/config/import HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
            f"Content-Length: {2 * MIB}\r\n\r\n")
    return Trickle(svc.port, ["127.0.0.4", "127.0.0.5"], head, b" ", 5.0), ["127.0.0.4", "127.0.0.5"]


def login_trickle(svc):
    head = "POST /api/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
    return Trickle(svc.port, [REMOTE[0]] * 8, head, b"1\r\n \r\n", 1.0), [REMOTE[0]]


def pipelined_static(svc):
    # The largest file of the web application, as a browser would ask for it.
    status, index, _ = call(svc.port, "GET", "/")
    path = "/"
    if isinstance(index, bytes):
        import re
        found = re.findall(rb'src="(/[^"]+\.js)"', index)
        if found:
            path = found[0].decode()
    requests = f"GET {path} HTTP/1.1\r\nHost: x\r\n\r\n" * 25
    sources = [REMOTE[1]] * 12 + [REMOTE[2]] * 12
    return NonReaders(svc.port, sources, requests), [REMOTE[1], REMOTE[2]]


def stalled_exports(svc):
    requests = "GET /api/config/export HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"
    return NonReaders(svc.port, ["127.0.0.1"] * 16, requests), ["127.0.0.1"]


ROWS = [
    ("chunked body at 1 byte/s (2, loopback)", chunked_trickle, f"{BODY_GRACE:.0f} s"),
    ("Content-Length body at 1 byte per 5 s (2, loopback)", length_trickle, f"{BODY_GRACE:.0f} s"),
    ("login body trickled, remote without session (8)", login_trickle, f"{BODY_GRACE:.0f} s"),
    ("24 connections pipelining GETs, never read (2 remote)", pipelined_static, f"{REPLY_GAP:.0f} s no progress"),
    ("16 stalled export readers (loopback)", stalled_exports, f"{REPLY_GAP:.0f} s no progress"),
]


class Row:
    def __init__(self, name, deadline):
        self.name, self.deadline = name, deadline
        self.health_max = 0.0
        self.health_failed = 0
        self.import_s = None
        self.import_status = None
        self.rule_s = None
        self.rule_status = None
        self.cut_s = None
        self.idle_mb = self.peak_mb = self.after_mb = 0.0
        self.problems = []


def run_row(svc, name, make, deadline):
    row = Row(name, deadline)
    row.idle_mb = svc.rss_mb()
    row.peak_mb = row.idle_mb
    done = threading.Event()
    import_doc = json.dumps({"config": svc.doc(2), "mode": "append"}).encode()

    def sample():
        while not done.wait(0.25):
            row.peak_mb = max(row.peak_mb, svc.rss_mb())
            try:
                status, answer, took = call(svc.port, "GET", "/health")
                row.health_max = max(row.health_max, took)
                if status != 200:
                    row.health_failed += 1
            except OSError:
                row.health_failed += 1

    sampler = threading.Thread(target=sample, daemon=True)
    sampler.start()
    t0 = time.monotonic()
    clients, peers = make(svc)

    def watch_cut():
        try:
            wait_for(lambda: server_sockets(svc.port, peers) > 0 or time.monotonic() - t0 > 2,
                     what="the slow clients")
            wait_for(lambda: server_sockets(svc.port, peers) == 0, timeout=HANG_SECONDS * 2,
                     what="the service letting go of the slow clients")
            row.cut_s = time.monotonic() - t0
        except AssertionError as e:
            row.problems.append(str(e))

    watcher = threading.Thread(target=watch_cut, daemon=True)
    watcher.start()
    try:
        time.sleep(1.0)  # the slow clients are in before the probes start
        row.rule_status, answer, row.rule_s = call(svc.port, "POST", "/api/rules",
                                                   {"name": f"probe {name}", "language": "lua", "code": "return 1"})
        if row.rule_status != 201:
            row.problems.append(f"rule add answered {row.rule_status}: {answer}")
        row.import_status, report, row.import_s = call(svc.port, "POST", "/api/config/import", raw=import_doc)
        if row.import_status != 200:
            row.problems.append(f"import answered {row.import_status}: {str(report)[:200]}")
        watcher.join()
    finally:
        clients.close()
        done.set()
        sampler.join()
    if row.health_failed:
        row.problems.append(f"/health failed {row.health_failed} times")
    try:
        wait_for(lambda: svc.rss_mb() <= row.idle_mb + 60, what="memory back within 60 MB of idle")
    except AssertionError as e:
        row.problems.append(str(e))
    row.after_mb = svc.rss_mb()
    return row


def run_rows(executable, tmp):
    svc = Service(executable, tmp)
    try:
        return [run_row(svc, name, make, deadline) for name, make, deadline in ROWS]
    finally:
        svc.stop()


def table(rows):
    lines = ["| slow clients | stated cut | all cut after s | /health max s (0.5) | 4 MB import s (10) | "
             "rule add s (1) | idle MB | peak MB | after MB |",
             "|---|---|---|---|---|---|---|---|---|"]
    for r in rows:
        fmt = lambda v: "-" if v is None else f"{v:.2f}"
        lines.append(f"| {r.name} | {r.deadline} | {fmt(r.cut_s)} | {r.health_max:.3f} | {fmt(r.import_s)} | "
                     f"{fmt(r.rule_s)} | {r.idle_mb:.0f} | {r.peak_mb:.0f} | {r.after_mb:.0f} |")
    return "\n".join(lines)


# ---- a legitimate slow link ----

def slow_link(executable, tmp, bits_per_second=1_000_000):
    """A 20 MB import sent at 1 Mbit/s and an export read at 1 Mbit/s, both from loopback:
    (import status, import s, export bytes, export s)."""
    svc = Service(executable, tmp, rules=10)
    rate = bits_per_second / 8
    try:
        body = json.dumps({"config": svc.doc(10), "mode": "append"}).encode()
        s = connect(svc.port, "127.0.0.1")
        t0 = time.monotonic()
        s.sendall((f"POST /api/config/import HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                   f"Content-Length: {len(body)}\r\nConnection: close\r\n\r\n").encode())
        step = 8192
        for at in range(0, len(body), step):
            s.sendall(body[at:at + step])
            late = t0 + (at + step) / rate - time.monotonic()
            if late > 0:
                time.sleep(late)
        reply = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            reply += chunk
        import_s = time.monotonic() - t0
        import_status = int(reply.split(b" ", 2)[1]) if reply else 0
        s.close()

        # The system's own receive buffer: one smaller than the loopback segment (64 KiB) keeps the
        # sender waiting on window probes, which no real 1 Mbit/s link does.
        s = connect(svc.port, "127.0.0.1")
        t0 = time.monotonic()
        s.sendall(b"GET /api/config/export HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
        got = 0
        while True:
            chunk = s.recv(step)
            if not chunk:
                break
            got += len(chunk)
            late = t0 + got / rate - time.monotonic()
            if late > 0:
                time.sleep(late)
        export_s = time.monotonic() - t0
        s.close()
        return import_status, len(body), import_s, got, export_s
    finally:
        svc.stop()
