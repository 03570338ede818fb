"""Callers that send slowly or not at all against the HTTP front of the whole service, the shared
part of its table test and its bench: strangers (no session) from many addresses, and logged-in
clients with slow uploads. A worker takes a request only when it is whole, a stranger's request is
timed as a whole, a refusal lingers seconds, a slow upload holds no share of the large-body budget,
and the descriptors never run out.

The service runs in a network namespace of its own with loopback and many more local addresses
(10.78.x.y, no loopback addresses: remote hosts to the service). While each crowd runs, /health is
asked every 0.25 s from a remote address that takes no part in it and from loopback, and a login is
made every second from another. Pass or fail rests on what the callers got and on hang deadlines;
the seconds are printed against the targets (/health 0.5 s, crowd connections closed within 30 s).
The sizes are parameters: the test runs them small, the bench at full size."""
import http.client
import json
import multiprocessing
import os
import selectors
import signal
import socket
import subprocess
import threading
import time

from front_slow_clients import MIB, Service, big_code, call
from running_service import HANG_SECONDS, status_kb, wait_for

PASSWORD = "whole-requests-pw"
HEALTH_FROM = "10.79.0.1"
LOGIN_FROM = "10.79.0.2"
IMPORT_FROM = "10.79.0.3"
FRESH = "10.79.0.4"


def crowd_address(i):
    return f"10.78.{i // 250}.{i % 250 + 1}"


def add_addresses(crowd):
    """Addresses on loopback for `crowd` crowd members and the probes."""
    wanted = [crowd_address(i) for i in range(crowd)] + [HEALTH_FROM, LOGIN_FROM, IMPORT_FROM, FRESH]
    script = "".join(f"address add {a}/32 dev lo\n" for a in wanted)
    subprocess.run(["ip", "-batch", "-"], input=script.encode(), check=True)


def login(port, source):
    """The session cookie of a login from `source` (status, cookie)."""
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=HANG_SECONDS, source_address=(source, 0))
    try:
        c.request("POST", "/api/login", json.dumps({"password": PASSWORD}), {"Content-Type": "application/json"})
        r = c.getresponse()
        r.read()
        cookie = ""
        for part in (r.getheader("Set-Cookie") or "").split(";"):
            if part.strip().startswith("tvq_session="):
                cookie = part.strip()
        return r.status, cookie
    finally:
        c.close()


class Crowd:
    """Connections from `sources` that each send `head` (or, for a dict, the head of their source)
    and then `piece` every `every` seconds
    (nothing when piece is empty), reading and dropping what comes, on one thread. With `reopen`,
    a connection the service closed is opened again at once. Records how long each lived: until
    the service's end of the connection was gone (a send failed, or a reset) or, for a crowd that
    sends nothing after its head, until the service's close reached it."""

    def __init__(self, port, sources, head, piece=b"", every=0.1, reopen=False):
        self.port, self.head, self.piece, self.every, self.reopen = port, head, piece, every, reopen
        self.sel = selectors.DefaultSelector()
        self.answered = {}  # socket -> data: half-closed by the service, still sending
        self.lived = []
        self.open_now = 0
        self.failed_opens = 0
        self.sent = 0  # bytes of `piece` sent
        self.stopping = threading.Event()
        self.lock = threading.Lock()
        for source in sources:
            self.open(source)
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def open(self, source):
        s = socket.socket()
        try:
            s.settimeout(HANG_SECONDS)
            s.bind((source, 0))
            s.connect(("127.0.0.1", self.port))
            s.sendall(self.head[source] if isinstance(self.head, dict) else self.head)
            s.setblocking(False)
        except OSError:
            s.close()
            self.failed_opens += 1
            return
        self.sel.register(s, selectors.EVENT_READ, [source, time.monotonic(), time.monotonic() + self.every, False])
        self.open_now += 1

    def closed(self, s, data):
        if s in self.answered:
            del self.answered[s]
        else:
            self.sel.unregister(s)
        s.close()
        self.open_now -= 1
        with self.lock:
            self.lived.append(time.monotonic() - data[1])
        if self.reopen and not self.stopping.is_set():
            self.open(data[0])

    def run(self):
        while not self.stopping.is_set():
            for key, _ in self.sel.select(timeout=0.05):
                try:
                    got = key.fileobj.recv(65536)
                except BlockingIOError:
                    continue
                except OSError:
                    got = b""
                if not got and not self.piece:
                    self.closed(key.fileobj, key.data)
                elif not got:
                    # Answered and half-closed by the service: goes on sending until that fails.
                    self.sel.unregister(key.fileobj)
                    self.answered[key.fileobj] = key.data
            if not self.piece:
                continue
            now = time.monotonic()
            every = [(k.fileobj, k.data) for k in self.sel.get_map().values()] + list(self.answered.items())
            for sock, data in every:
                if now >= data[2]:
                    data[2] = now + self.every
                    try:
                        self.sent += sock.send(self.piece)
                    except BlockingIOError:
                        pass
                    except OSError:
                        self.closed(sock, data)

    def wait_all_closed(self):
        wait_for(lambda: self.open_now == 0, timeout=HANG_SECONDS * 2, what="the service closing the crowd")
        self.stopping.set()

    def close(self):
        self.stopping.set()
        self.thread.join()
        for key in list(self.sel.get_map().values()):
            key.fileobj.close()
        for sock in self.answered:
            sock.close()
        self.sel.close()


class Probes:
    """/health from a remote address outside the crowd and from loopback every 0.25 s, a login
    every second from another remote address."""

    def __init__(self, port):
        self.port = port
        self.health_max = self.loopback_max = 0.0
        self.failures = []
        self.logins = 0
        self.done = threading.Event()
        self.threads = [threading.Thread(target=self.health, daemon=True),
                        threading.Thread(target=self.login, daemon=True)]
        for t in self.threads:
            t.start()

    def health(self):
        while not self.done.wait(0.25):
            for source in (HEALTH_FROM, "127.0.0.1"):
                try:
                    status, _, took = call(self.port, "GET", "/health", source=source)
                    if source == HEALTH_FROM:
                        self.health_max = max(self.health_max, took)
                    else:
                        self.loopback_max = max(self.loopback_max, took)
                    if status != 200:
                        self.failures.append(f"/health from {source}: {status}")
                except (OSError, http.client.HTTPException) as e:
                    self.failures.append(f"/health from {source}: {type(e).__name__} {e}")

    def login(self):
        while not self.done.wait(1.0):
            try:
                status, cookie = login(self.port, LOGIN_FROM)
                if status != 200 or not cookie:
                    self.failures.append(f"login answered {status}")
                else:
                    self.logins += 1
            except (OSError, http.client.HTTPException) as e:
                self.failures.append(f"login: {type(e).__name__} {e}")

    def stop(self):
        self.done.set()
        for t in self.threads:
            t.join()


class Row:
    def __init__(self, name, target):
        self.name, self.target = name, target
        self.got = "-"
        self.closed_max = None
        self.probes = None
        self.problems = []


def _crowd_part(port, sources, head, piece, every, reopen, stop, results):
    crowd = Crowd(port, sources, head, piece, every, reopen)
    stop.wait()
    crowd.close()
    results.put(crowd.lived)


class SplitCrowd:
    """A Crowd spread over `parts` processes, each with descriptors and an interpreter of its own:
    for crowds larger than one process may open or drive. Same use as a Crowd (lived, close)."""

    def __init__(self, port, sources, head, piece=b"", every=0.1, reopen=False, parts=4):
        ctx = multiprocessing.get_context("spawn")  # no fork of a process with threads
        self.stop, self.results, self.lived = ctx.Event(), ctx.Queue(), []
        self.parts = [ctx.Process(target=_crowd_part, daemon=True,
                                  args=(port, sources[i::parts], head, piece, every, reopen, self.stop, self.results))
                      for i in range(parts)]
        for p in self.parts:
            p.start()

    def close(self):
        self.stop.set()
        for _ in self.parts:
            self.lived += self.results.get(timeout=HANG_SECONDS)
        for p in self.parts:
            p.join(HANG_SECONDS)


def crowd_row(svc, name, target, sources, head, piece, every, hold=None):
    """A crowd of strangers until the service has closed every one of its connections (or, with
    `hold`, for that many seconds, reopening what it closes)."""
    row = Row(name, target)
    probes = Probes(svc.port)
    crowd = Crowd(svc.port, sources, head, piece, every, reopen=hold is not None)
    try:
        if hold is None:
            crowd.wait_all_closed()
        else:
            time.sleep(hold)  # the crowd's span: the probes sample meanwhile
    except AssertionError as e:
        row.problems.append(str(e))
    finally:
        crowd.close()
        probes.stop()
    row.probes = probes
    if crowd.lived:
        row.closed_max = max(crowd.lived)
    row.got = f"{len(crowd.lived)} closed by the service, {crowd.failed_opens} not opened"
    row.problems += probes.failures[:5]
    return row


def login_trickle_head():
    return (b"POST /api/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
            b"Transfer-Encoding: chunked\r\n\r\n")


def strangers_chunked_logins(svc, addresses):
    # 600 bytes a second that the chunks carry.
    return crowd_row(svc, f"{addresses} strangers from {addresses} addresses, chunked login bodies at 600 B/s",
                     "closed within 30 s", [crowd_address(i) for i in range(addresses)], login_trickle_head(),
                     b"3c\r\n" + b" " * 60 + b"\r\n", 0.1)


def strangers_silent(svc, addresses, per_address):
    head = (b"POST /api/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
            b"Content-Length: 4096\r\n\r\n")
    sources = [crowd_address(i) for i in range(addresses) for _ in range(per_address)]
    return crowd_row(svc, f"{addresses} x {per_address} strangers declaring 4,096 bytes, sending nothing",
                     "closed within 30 s", sources, head, b"", 0.1)


def strangers_refused(svc, addresses, per_address):
    head = (b"POST /api/config/import HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
            b"Content-Length: 67108864\r\n\r\n")
    sources = [crowd_address(i) for i in range(addresses) for _ in range(per_address)]
    return crowd_row(svc, f"{addresses} x {per_address} strangers, refused 64 MiB bodies at 600 B/s",
                     "closed within 30 s", sources, head, b" " * 60, 0.1)


def slow_imports(svc, holders, per_holder, imports, every):
    """Logged-in clients sending 64 MiB imports at 600 B/s; beside them a 2 MB import every
    `every` seconds from another logged-in client: each must be 200."""
    row = Row(f"{holders} logged-in clients x {per_holder} 64 MiB imports at 600 B/s, a 2 MB import every {every:.0f} s",
              "every 2 MB import 200")
    probes = Probes(svc.port)
    crowds = []
    statuses = []
    try:
        for i in range(holders):
            source = crowd_address(i)
            status, cookie = login(svc.port, source)
            if status != 200:
                row.problems.append(f"holder login answered {status}")
                continue
            head = (f"POST /api/config/import HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                    f"Cookie: {cookie}\r\nContent-Length: 67108864\r\n\r\n").encode()
            crowds.append(Crowd(svc.port, [source] * per_holder, head, b" " * 60, 0.1))
        status, cookie = login(svc.port, IMPORT_FROM)
        doc = json.dumps({"config": svc.doc(1), "mode": "append"}).encode()
        for n in range(imports):
            if n:
                time.sleep(every)  # the client's own schedule
            c = http.client.HTTPConnection("127.0.0.1", svc.port, timeout=HANG_SECONDS * 5,
                                           source_address=(IMPORT_FROM, 0))
            t0 = time.monotonic()
            c.request("POST", "/api/config/import", doc, {"Content-Type": "application/json", "Cookie": cookie})
            r = c.getresponse()
            answer = r.read()
            statuses.append(f"{r.status} in {time.monotonic() - t0:.1f} s")
            if r.status != 200:
                row.problems.append(f"2 MB import answered {r.status}: {answer[:200]!r}")
            c.close()
        still = sum(c.open_now for c in crowds)
        if still < holders * per_holder:
            row.problems.append(f"only {still} of {holders * per_holder} slow imports still sending")
    finally:
        for c in crowds:
            c.close()
        probes.stop()
    row.probes = probes
    row.got = ", ".join(statuses)
    row.problems += probes.failures[:5]
    return row


def stopped_mid_body(svc, pause, rate=40_000):
    """A loopback rule add sent at `rate` bytes a second while the service is stopped (SIGSTOP) for
    `pause` seconds, longer than a body's longest pause: the stop is the service's, not the client's,
    so the rule is added (201)."""
    row = Row(f"300 KB rule sent at {rate // 1000} KB/s, the service stopped {pause:.0f} s mid-body", "201, not 408")
    body = json.dumps({"name": "sent while stopped", "language": "lua", "code": big_code(300_000, "stopped")}).encode()
    s = socket.socket()
    s.settimeout(HANG_SECONDS * 2)
    s.connect(("127.0.0.1", svc.port))
    s.sendall((f"POST /api/rules HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
               f"Content-Length: {len(body)}\r\nConnection: close\r\n\r\n").encode())
    t0 = time.monotonic()
    stopped = resumed = False
    try:
        for at in range(0, len(body), rate // 10):
            s.sendall(body[at:at + rate // 10])
            if not stopped and at >= len(body) // 4:
                # The client, on the same stalled machine, sends nothing meanwhile either.
                svc.proc.send_signal(signal.SIGSTOP)
                stopped = True
                time.sleep(pause)  # the stop's length
                svc.proc.send_signal(signal.SIGCONT)
                resumed = True
                t0 += pause
            late = t0 + (at + rate // 10) / rate - time.monotonic()
            if late > 0:
                time.sleep(late)  # the client's own pace
        response = http.client.HTTPResponse(s)
        response.begin()
        answer = response.read()
        row.got = f"{response.status} after {time.monotonic() - t0 + pause:.1f} s"
        if response.status != 201:
            row.problems.append(f"answered {response.status}: {answer[:200]!r}")
    except (OSError, http.client.HTTPException) as e:
        row.problems.append(f"{type(e).__name__}: {e}")
    finally:
        if stopped and not resumed:
            svc.proc.send_signal(signal.SIGCONT)
        s.close()
    return row


def open_descriptors(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


def descriptor_row(executable, tmp, limit, addresses, per_address, hold, crowd_parts=1):
    """The service with a low limit of descriptors; strangers from `addresses` addresses keep
    `per_address` connections each open, holding refused bodies: /health and logins from
    loopback and from a fresh address keep answering, descriptors stay under the limit."""
    row = Row(f"{addresses} x {per_address} strangers holding refused bodies, {limit} descriptors",
              "answers throughout, descriptors under the limit")
    wrapper = os.path.join(tmp, "limited-service")
    with open(wrapper, "w") as f:
        f.write(f"#!/bin/sh\nexec prlimit --nofile={limit}:{limit} {executable} \"$@\"\n")
    os.chmod(wrapper, 0o755)
    svc = Service(wrapper, tmp, rules=0)
    peak = 0
    try:
        status, _, _ = call(svc.port, "POST", "/api/password", {"password": PASSWORD})
        assert status == 200, status
        probes = Probes(svc.port)
        head = (b"POST /api/config/import HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                b"Content-Length: 67108864\r\n\r\n")
        sources = [crowd_address(i) for i in range(addresses) for _ in range(per_address)]
        crowd = (Crowd(svc.port, sources, head, b" " * 60, 0.1, reopen=True) if crowd_parts == 1 else
                 SplitCrowd(svc.port, sources, head, b" " * 60, 0.1, reopen=True, parts=crowd_parts))
        fresh_failures = 0
        try:
            until = time.monotonic() + hold
            while time.monotonic() < until:
                peak = max(peak, open_descriptors(svc.proc.pid))
                try:
                    status, _, _ = call(svc.port, "GET", "/health", source=FRESH)
                    if status != 200:
                        fresh_failures += 1
                except (OSError, http.client.HTTPException):
                    fresh_failures += 1
                status, _ = login(svc.port, "127.0.0.1")
                if status != 200:
                    row.problems.append(f"loopback login answered {status}")
        finally:
            crowd.close()
            probes.stop()
        row.probes = probes
        row.got = f"peak {peak} descriptors of {limit}; {len(crowd.lived)} closed by the service"
        if fresh_failures:
            row.problems.append(f"/health from a fresh address failed {fresh_failures} times")
        if peak >= limit:
            row.problems.append(f"{peak} descriptors open, the limit is {limit}")
        row.problems += probes.failures[:5]
    finally:
        svc.stop()
    return row


# What the front may hold for requests not yet whole (its default), and what each connection of a
# crowd may add beside: the 4 KiB a stranger is read while memory is short, and its own bookkeeping.
HEADS_BOUND_MB = 32
HEADS_PER_CONNECTION_KB = 12


def unfinished_head():
    """A 32,000-byte head that never ends."""
    return b"GET /health HTTP/1.1\r\nHost: x\r\nX-Pad: " + b"a" * 32000


def unfinished_heads_row(executable, tmp, addresses, per_address, hold):
    """Strangers from `addresses` addresses keep `per_address` connections each sending a long head
    they never end, reopening what the service closes: the memory the service holds stays within the
    front's bound for unfinished requests, and /health and logins keep answering."""
    allowed = HEADS_BOUND_MB + addresses * per_address * HEADS_PER_CONNECTION_KB / 1024
    row = Row(f"{addresses} x {per_address} strangers holding unfinished 32,000-byte heads",
              f"memory peak ≤ idle + {allowed:.0f} MB ({HEADS_BOUND_MB} MB and {HEADS_PER_CONNECTION_KB} KB a "
              f"connection), answers throughout")
    svc = service_with_password(executable, tmp)
    try:
        idle = status_kb(svc.proc.pid, "VmRSS") / 1024
        probes = Probes(svc.port)
        sources = [crowd_address(i) for i in range(addresses) for _ in range(per_address)]
        crowd = SplitCrowd(svc.port, sources, unfinished_head(), b"", 0.1, reopen=True, parts=2)
        try:
            time.sleep(hold)  # the crowd's span: the probes sample meanwhile
        finally:
            crowd.close()
            probes.stop()
        peak = status_kb(svc.proc.pid, "VmHWM") / 1024
        row.probes = probes
        row.got = (f"peak {peak - idle:+.0f} MB over idle ({idle:.0f} MB); "
                   f"{len(crowd.lived)} connections closed by the service")
        if peak - idle > allowed:
            row.problems.append(f"memory rose {peak - idle:.0f} MB over idle")
        row.problems += probes.failures[:5]
    finally:
        svc.stop()
    return row


def service_with_password(executable, tmp):
    svc = Service(executable, tmp, rules=1)
    status, _, _ = call(svc.port, "POST", "/api/password", {"password": PASSWORD})
    assert status == 200, status
    return svc


def run_rows(executable, tmp, chunked=16, silent=(4, 16), refused=(4, 16), slow=(2, 2, 3, 5.0),
             descriptors=(400, 8, 64, 10.0), crowd_parts=1, heads=(48, 64, 10.0)):
    svc = service_with_password(executable, tmp)
    try:
        rows = [stopped_mid_body(svc, 12.0),
                strangers_chunked_logins(svc, chunked),
                strangers_silent(svc, *silent),
                strangers_refused(svc, *refused),
                slow_imports(svc, *slow)]
    finally:
        svc.stop()
    limit, addresses, per_address, hold = descriptors
    sub = os.path.join(tmp, "descriptors")
    os.makedirs(sub, exist_ok=True)
    rows.append(descriptor_row(executable, sub, limit, addresses, per_address, hold, crowd_parts))
    sub = os.path.join(tmp, "heads")
    os.makedirs(sub, exist_ok=True)
    rows.append(unfinished_heads_row(executable, sub, *heads))
    return rows


def table(rows):
    lines = ["| callers | rule | got | slowest closed s (30) | /health remote max s (0.5) | /health loopback max s | logins 200 |",
             "|---|---|---|---|---|---|---|"]
    for r in rows:
        closed = "-" if r.closed_max is None else f"{r.closed_max:.1f}"
        p = r.probes
        remote = "-" if p is None else f"{p.health_max:.3f}"
        loop = "-" if p is None else f"{p.loopback_max:.3f}"
        logins = "-" if p is None else str(p.logins)
        lines.append(f"| {r.name} | {r.target} | {r.got} | {closed} | {remote} | {loop} | {logins} |")
    return "\n".join(lines)
