"""The HTTP front's pace against the whole service, the shared part of its table test and bench.

Each row is a client the pace must judge rightly: the service stopped (SIGSTOP) for longer than
the reply pace's gap in the middle of a listing and an export, a slow but steady import, an export
read over a slow link, a remote caller without a session that sends a large body before it reads,
and a client that trickles a body a byte a second. Pass or fail rests on what each client got and
on the service's own account of a cut, never on a clock; the seconds are printed beside the
targets. The sizes are parameters: the test runs them small, the bench at full size."""
import copy
import http.client
import json
import os
import re
import signal
import socket
import threading
import time

from front_slow_clients import MIB, REMOTE, Service, big_code, call, connect
from running_service import HANG_SECONDS, service_output, wait_for

# The body pace: 20 s, and one more second per 500 bytes; the reply pace's gap: 10 s.
BODY_GRACE = 20.0
BODY_MIN_RATE = 500
REPLY_GAP = 10.0
# A trickler must be cut within this many seconds of waiting on it.
TRICKLE_CUT = 30.0


class Row:
    def __init__(self, name, target):
        self.name, self.target = name, target
        self.got = "-"
        self.seconds = None
        self.problems = []


def small_doc(svc, code_bytes):
    """An import document with one store rule of `code_bytes` bytes of code."""
    doc = copy.deepcopy(svc.doc(1))

    def shrink(value):
        if isinstance(value, dict):
            return {k: shrink(v) for k, v in value.items()}
        if isinstance(value, list):
            return [shrink(v) for v in value]
        if isinstance(value, str) and len(value) > MIB:
            return big_code(code_bytes, "paced")
        return value
    return shrink(doc)


def read_reply(s, chunk=65536, rate=None, slow_bytes=None, first=None, go=None):
    """(status, body bytes, problem) of the reply on socket `s`, its first `slow_bytes` (all when
    None) read at `rate` bytes a second when given. With `first` and `go`: after the first chunk,
    sets `first` and reads on only once `go` is set. The problem is None for a whole reply that
    ended in an orderly close."""
    t0 = time.monotonic()
    response = http.client.HTTPResponse(s)
    got = 0
    body = []
    try:
        response.begin()
        while True:
            piece = response.read(chunk)
            if not piece:
                break
            body.append(piece)
            got += len(piece)
            if first is not None and not first.is_set():
                first.set()
                go.wait(HANG_SECONDS)
            if rate and (slow_bytes is None or got < slow_bytes):
                late = t0 + got / rate - time.monotonic()
                if late > 0:
                    time.sleep(late)
        return response.status, b"".join(body), None
    except (OSError, http.client.HTTPException) as e:
        return getattr(response, "status", 0), b"".join(body), f"{type(e).__name__}: {e} after {got} bytes"
    finally:
        if first is not None:
            first.set()


def unsent_replies(port):
    """How many of the service's connections on `port` hold bytes their client has not taken."""
    count = 0
    with open("/proc/net/tcp") as f:
        next(f)
        for line in f:
            fields = line.split()
            if int(fields[1].split(":")[1], 16) == port and fields[3] == "01" and int(fields[4].split(":")[0], 16):
                count += 1
    return count


def ask(port, path, source="127.0.0.1", rcvbuf=None):
    s = connect(port, source, rcvbuf=rcvbuf)
    s.sendall(f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n".encode())
    return s


def whole_json(status, body, problem, what):
    if problem:
        return [f"{what}: {problem}"]
    if status != 200:
        return [f"{what} answered {status}"]
    try:
        json.loads(body)
    except ValueError as e:
        return [f"{what} is no whole JSON text ({len(body)} bytes): {e}"]
    return []


def stopped_service(svc, pause):
    """The service stopped for `pause` s early in a listing and an export to clients with a small
    receive buffer: each client takes a first part, stops until the service waits on it, and reads
    on while the service is stopped. Both read whole, no reset."""
    row = Row(f"service stopped {pause:.0f} s mid-listing and mid-export", "both whole, no reset")
    with small_send_buffers():
        return stopped_service_row(svc, pause, row)


class small_send_buffers:
    """The service's send buffers kept to 64 KiB while it lasts (in the test's own network
    namespace): a reply has sent little when the service stops, so the pause is not covered by
    what the client took before it."""
    PATH = "/proc/sys/net/ipv4/tcp_wmem"

    def __enter__(self):
        self.saved = None
        try:
            with open(self.PATH) as f:
                saved = f.read().strip()
            with open(self.PATH, "w") as f:
                f.write("4096 16384 65536")
            self.saved = saved
        except OSError as e:  # the rule holds all the same; the row is only less searching
            print(f"note: the send buffers keep their size here ({e})")

    def __exit__(self, *exc):
        if self.saved is not None:
            with open(self.PATH, "w") as f:
                f.write(self.saved)


def stopped_service_row(svc, pause, row):
    results = {}
    started = {}
    go = threading.Event()
    threads = []
    t0 = time.monotonic()
    for what, path in (("listing", "/api/store"), ("export", "/api/config/export")):
        s = ask(svc.port, path, rcvbuf=65536)
        started[what] = threading.Event()

        def reader(s=s, what=what):
            results[what] = read_reply(s, first=started[what], go=go)
            s.close()
        threads.append(threading.Thread(target=reader, daemon=True))
        threads[-1].start()
    try:
        for event in started.values():
            event.wait(HANG_SECONDS)
        wait_for(lambda: unsent_replies(svc.port) >= 2, what="both replies waiting on their clients")
        os.kill(svc.proc.pid, signal.SIGSTOP)
        go.set()
        time.sleep(pause)  # the pause under test, not a wait for an event
    finally:
        go.set()
        os.kill(svc.proc.pid, signal.SIGCONT)
    for t in threads:
        t.join(HANG_SECONDS * 2)
    row.seconds = time.monotonic() - t0
    sizes = []
    for what in ("listing", "export"):
        if what not in results:
            row.problems.append(f"the {what} never ended")
            continue
        status, body, problem = results[what]
        sizes.append(f"{what} {len(body) / MIB:.1f} MiB")
        row.problems += whole_json(status, body, problem, what)
    row.got = ", ".join(sizes)
    return row


def paced_import(port, body, rate, source="127.0.0.1"):
    """(status, seconds) of an import whose body is sent at `rate` bytes a second."""
    s = connect(port, source)
    t0 = time.monotonic()
    s.sendall((f"POST /api/config/import HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
               f"Content-Length: {len(body)}\r\nConnection: close\r\n\r\n").encode())
    step = 1024
    try:
        for at in range(0, len(body), step):
            s.sendall(body[at:at + step])
            late = t0 + (at + step) / rate - time.monotonic()
            if late > 0:
                time.sleep(late)
    except OSError:
        pass  # cut off: the answer tells why
    status, _, problem = read_reply(s)
    s.close()
    return (status if not problem else 0), time.monotonic() - t0


def slow_import(svc, body_bytes, bits_per_second):
    rate = bits_per_second / 8
    body = json.dumps({"config": small_doc(svc, body_bytes), "mode": "append"}).encode()
    # The floor before, 32 KiB/s after 5 s, cut a body at this rate after 5 / (1 - rate / 32 KiB) s.
    old_cut = 5 / (1 - rate / 32768) if rate < 32768 else float("inf")
    row = Row(f"import of {len(body) / 1024:.0f} KiB at {bits_per_second // 1000} kbit/s",
              f"200 (32 KiB/s after 5 s cut it after {old_cut:.0f} s)")
    status, row.seconds = paced_import(svc.port, body, rate)
    row.got = str(status)
    if status != 200:
        row.problems.append(f"answered {status}")
    return row


def slow_export(svc, bits_per_second, slow_bytes=None):
    """An export read at `bits_per_second` (its first `slow_bytes`, then at once): whole."""
    part = "" if slow_bytes is None else f" (its first {slow_bytes / MIB:.0f} MiB)"
    row = Row(f"export read at {bits_per_second // 1000} kbit/s{part}", "whole")
    t0 = time.monotonic()
    s = ask(svc.port, "/api/config/export")
    status, body, problem = read_reply(s, chunk=8192, rate=bits_per_second / 8, slow_bytes=slow_bytes)
    s.close()
    row.seconds = time.monotonic() - t0
    row.got = f"{len(body) / MIB:.1f} MiB"
    row.problems += whole_json(status, body, problem, "the export")
    return row


def refused_large_body(svc, body_bytes):
    """A remote caller without a session sends its whole body before it reads, as Python's
    http.client does: it reads its 403."""
    row = Row(f"{body_bytes / 1e6:.0f} MB body, remote without a session", "403 read")
    t0 = time.monotonic()
    try:
        status, answer, _ = call(svc.port, "POST", "/api/config/import", raw=b" " * body_bytes, source=REMOTE[3])
        row.got = f"{status} {answer.get('error') if isinstance(answer, dict) else answer!r}"
        if status != 403 or not isinstance(answer, dict) or not answer.get("error"):
            row.problems.append(f"answered {row.got}")
    except (OSError, http.client.HTTPException) as e:
        row.got = type(e).__name__
        row.problems.append(f"the caller never read its answer: {e}")
    row.seconds = time.monotonic() - t0
    return row


SLOW_CUT = re.compile(r"request body from 127\.0\.0\.(\d+) came too slowly \((\d+) bytes after ([\d.]+) s")


def trickler(svc, source="127.0.0.6"):
    """A body a byte a second: answered 408 with its reason; the service's own account of the
    waiting it charged stays within TRICKLE_CUT."""
    row = Row("body at a byte a second", f"408 within {TRICKLE_CUT:.0f} s of waiting")
    s = connect(svc.port, source)
    t0 = time.monotonic()
    s.sendall(b"POST /api/rules HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
              b"Content-Length: 100000\r\n\r\n")
    done = threading.Event()

    def trickle():
        while not done.wait(1.0):
            try:
                s.sendall(b" ")
            except OSError:
                return
    sender = threading.Thread(target=trickle, daemon=True)
    sender.start()
    status, body, problem = read_reply(s)
    done.set()
    sender.join()
    s.close()
    row.seconds = time.monotonic() - t0
    if status != 408 or b"did not arrive in time" not in body:
        row.problems.append(f"answered {status} {body[:200]!r} ({problem})")
    try:
        last = source.rsplit(".", 1)[1]
        found = wait_for(lambda: [m for m in SLOW_CUT.findall(service_output(svc.proc)) if m[0] == last],
                         what="the service's account of the cut")
        waited = float(found[-1][2])
        row.got = f"{status} after {found[-1][1]} bytes, {waited:.1f} s of waiting"
        if waited > TRICKLE_CUT:
            row.problems.append(f"cut after {waited:.1f} s of waiting, more than {TRICKLE_CUT:.0f} s")
    except AssertionError as e:
        row.problems.append(str(e))
    return row


def run_rows(executable, tmp, rules=4, pause=15.0, import_bytes=96 * 1024, import_bits=64_000,
             export_bits=1_000_000, export_slow_bytes=None, refused_bytes=8_000_000):
    """The rows on one service with `rules` store rules of 2 MiB: the slow clients side by side,
    then the stopped service on its own (it stops everyone)."""
    svc = Service(executable, tmp, rules=rules)
    try:
        rows = {}
        jobs = {
            "import": lambda: slow_import(svc, import_bytes, import_bits),
            "export": lambda: slow_export(svc, export_bits, export_slow_bytes),
            "refused": lambda: refused_large_body(svc, refused_bytes),
            "trickler": lambda: trickler(svc),
        }
        threads = [threading.Thread(target=lambda k=k, f=f: rows.__setitem__(k, f()), daemon=True)
                   for k, f in jobs.items()]
        for t in threads:
            t.start()
        for t in threads:
            t.join(HANG_SECONDS * 10)
        result = []
        for k in jobs:
            if k in rows:
                result.append(rows[k])
            else:
                missing = Row(k, "-")
                missing.problems.append("never ended")
                result.append(missing)
        result.append(stopped_service(svc, pause))
        return result
    finally:
        svc.stop()


def table(rows):
    lines = ["| client | rule | got | s |", "|---|---|---|---|"]
    for r in rows:
        seconds = "-" if r.seconds is None else f"{r.seconds:.1f}"
        lines.append(f"| {r.name} | {r.target} | {r.got} | {seconds} |")
    return "\n".join(lines)
