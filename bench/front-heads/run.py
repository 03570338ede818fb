#!/usr/bin/env python3
"""Heads of many fields and heads sent a byte at a time against the HTTP front of the whole service,
in a network namespace of its own, strangers from 4 remote addresses (16 each):
- 64 heads of 6,200 fields (31 KiB, within the head's byte bound) sent at once, `--rounds` times:
  the slowest answer (target 1 s; 431 is an answer), /health from a remote address and from
  loopback beside them (target 0.5 s); then the front thread's time for one such head (target
  20 ms), from `--single` heads one after the other;
- 64 strangers dribbling a well-formed 31 KiB head a byte at a time, each connection opened again
  once the service answered or cut it, for `--seconds`: the service's CPU in per cent of a core
  (target under 25 %) and /health p50/p99 (target p99 0.5 s), for a head of 6,200 tiny fields and
  for one of 90 fields of 340 bytes (within the bound of fields), each connection paced to send its
  head over the whole span, then as fast as the crowd goes.
Prints markdown for bench/RESULTS.md.
Usage: run.py [--service PATH] [--rounds N] [--single N] [--seconds S]"""
import argparse
import http.client
import multiprocessing
import os
import selectors
import shutil
import socket
import sys
import tempfile
import threading
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "backend", "tests", "system"))
sys.dont_write_bytecode = True
import front_whole_requests as whole  # noqa: E402
from running_service import HANG_SECONDS, cpu_ticks, free_port, in_private_network, start_service, stop  # noqa: E402

ADDRESSES, PER_ADDRESS = 4, 16
REQUEST = b"GET /health HTTP/1.1\r\nHost: x\r\n"
MANY_FIELDS = REQUEST + b"a:1\r\n" * 6200 + b"\r\n"  # 31 KiB
LONG_FIELDS = REQUEST + b"".join(b"F%02d: %s\r\n" % (i, b"v" * 340) for i in range(90)) + b"\r\n"


def connect(port, source):
    s = socket.socket()
    s.settimeout(HANG_SECONDS)
    s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return s


def status_line(s):
    data = b""
    while b"\r\n" not in data:
        try:
            more = s.recv(4096)
        except OSError:
            more = b""
        if not more:
            return "closed"
        data += more
    return data.split(b"\r\n", 1)[0].decode(errors="replace")


def thread_runtimes(pid):
    """Nanoseconds each thread of `pid` ran, by thread id."""
    times = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                times[tid] = int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return times


class HealthProbe:
    """/health from a remote address outside the crowd and from loopback, every 0.1 s."""

    def __init__(self, port):
        self.port = port
        self.times = {whole.HEALTH_FROM: [], "127.0.0.1": []}
        self.failures = 0
        self.done = threading.Event()
        self.threads = [threading.Thread(target=self.run, args=(source,), daemon=True) for source in self.times]
        for t in self.threads:
            t.start()

    def run(self, source):
        while not self.done.wait(0.1):
            t0 = time.monotonic()
            c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=HANG_SECONDS,
                                           source_address=(source, 0))
            try:
                c.request("GET", "/health")
                r = c.getresponse()
                r.read()
                if r.status != 200:
                    self.failures += 1
            except (OSError, http.client.HTTPException):
                self.failures += 1
            finally:
                c.close()
            self.times[source].append(time.monotonic() - t0)

    def stop(self):
        self.done.set()
        for t in self.threads:
            t.join()

    def summary(self, source):
        values = sorted(self.times[source]) or [0.0]
        pick = lambda q: values[min(len(values) - 1, int(q * len(values)))]  # noqa: E731
        return pick(0.5), pick(0.99), values[-1]


def heads_at_once(port, head):
    """Seconds from sending to the status line of each of 64 heads sent at once, and the lines."""
    sockets = [connect(port, whole.crowd_address(a)) for a in range(ADDRESSES) for _ in range(PER_ADDRESS)]
    answers = [None] * len(sockets)
    t0 = time.monotonic()

    def one(i):
        try:
            sockets[i].sendall(head)
        except OSError:
            pass  # answered before the end: the reply is there to read
        answers[i] = (time.monotonic() - t0, status_line(sockets[i]))
        answers[i] = (time.monotonic() - t0, answers[i][1])

    threads = [threading.Thread(target=one, args=(i,)) for i in range(len(sockets))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for s in sockets:
        s.close()
    return answers


def front_time_per_head(pid, port, head, count):
    """Milliseconds the busiest thread (the front's) ran per head, `count` heads one after another,
    less what it ran idle for as long."""
    def busiest_during(work):
        before = thread_runtimes(pid)
        t0 = time.monotonic()
        work()
        after = thread_runtimes(pid)
        return max(after[t] - before.get(t, 0) for t in after), time.monotonic() - t0

    def send_all():
        for _ in range(count):
            s = connect(port, whole.crowd_address(0))
            try:
                try:
                    s.sendall(head)
                except OSError:
                    pass
                status_line(s)
            finally:
                s.close()

    busy, seconds = busiest_during(send_all)
    idle, _ = busiest_during(lambda: time.sleep(seconds))
    return max(0, busy - idle) / count / 1e6


def dribbler(port, source, count, head, seconds, rate, sent):
    """`count` connections from `source`, each sending `head` a byte at a time, `rate` bytes a
    second (0: as fast as the round goes), opened again once the service answered or cut it; adds
    the bytes sent to `sent`."""
    gap = 1.0 / rate if rate else 0.0
    sel = selectors.DefaultSelector()
    state = {}

    due = {}

    def open_one():
        s = connect(port, source)
        s.setblocking(False)
        sel.register(s, selectors.EVENT_READ)
        state[s] = 0
        due[s] = time.monotonic()

    def drop(s):
        sel.unregister(s)
        del state[s]
        del due[s]
        s.close()
        open_one()

    for _ in range(count):
        open_one()
    end = time.monotonic() + seconds
    total = 0
    while time.monotonic() < end:
        if gap:
            time.sleep(max(0.0, min(due.values()) - time.monotonic()))
        for key, _ in sel.select(timeout=0):
            drop(key.fileobj)  # answered (or cut): a new connection starts over
        now = time.monotonic()
        for s in list(state):
            at = state[s]
            if at >= len(head) or now < due[s]:
                continue  # the whole head is sent (waiting for the answer), or not yet time
            try:
                total += s.send(head[at:at + 1])
                state[s] = at + 1
                due[s] += gap
            except BlockingIOError:
                pass
            except OSError:
                drop(s)
    for s in list(state):
        s.close()
    with sent.get_lock():
        sent.value += total


def dribble(pid, port, head, seconds, rate):
    """(service CPU % of a core, health probe, bytes a second sent) while 64 strangers dribble."""
    sent = multiprocessing.Value("q", 0)
    workers = [multiprocessing.Process(target=dribbler, args=(port, whole.crowd_address(a), PER_ADDRESS, head,
                                                             seconds, rate, sent)) for a in range(ADDRESSES)]
    ticks0, t0 = cpu_ticks(pid), time.monotonic()
    probe = HealthProbe(port)
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    probe.stop()
    elapsed = time.monotonic() - t0
    cpu = (cpu_ticks(pid) - ticks0) / os.sysconf("SC_CLK_TCK") / elapsed * 100
    return cpu, probe, sent.value / elapsed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--service", default=os.path.join(ROOT, "build", "backend", "norvelcom-tolvareen-svc"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--single", type=int, default=50)
    parser.add_argument("--seconds", type=float, default=20.0)
    args = parser.parse_args()
    outer = in_private_network()
    if outer is not None:
        return outer
    whole.add_addresses(ADDRESSES)
    with open("/proc/loadavg") as f:
        print(f"Load average before: {' '.join(f.read().split()[:3])}\n")
    tmp = tempfile.mkdtemp(prefix="tvq-bench-heads-")
    port = free_port()
    svc = start_service(args.service, tmp, port, "[http]\nhost = 0.0.0.0\n")
    try:
        print("| case | rule | got |\n|---|---|---|")
        slowest, statuses = 0.0, set()
        probe = HealthProbe(port)
        for _ in range(args.rounds):
            answers = heads_at_once(port, MANY_FIELDS)
            slowest = max([slowest] + [a[0] for a in answers])
            statuses |= {a[1] for a in answers}
        probe.stop()
        _, remote99, remote_max = probe.summary(whole.HEALTH_FROM)
        _, loop99, loop_max = probe.summary("127.0.0.1")
        print(f"| 64 heads of 6,200 fields at once, {args.rounds} rounds | each answered within 1 s, /health "
              f"<= 0.5 s | slowest answer {slowest:.3f} s ({', '.join(sorted(statuses))}); /health remote max "
              f"{remote_max:.3f} s, loopback max {loop_max:.3f} s; {probe.failures} failed |")
        per_head = front_time_per_head(svc.pid, port, MANY_FIELDS, args.single)
        print(f"| one head of 6,200 fields ({args.single} one after another) | <= 20 ms of the front's loop | "
              f"{per_head:.3f} ms of the busiest thread per head |")
        paced = len(MANY_FIELDS) / args.seconds  # each head sent over the whole span, as a dribbler would
        for name, head, pace in [("6,200 tiny fields", MANY_FIELDS, paced), ("90 fields of 340 bytes", LONG_FIELDS, paced),
                                 ("6,200 tiny fields", MANY_FIELDS, 0), ("90 fields of 340 bytes", LONG_FIELDS, 0)]:
            cpu, probe, rate = dribble(svc.pid, port, head, args.seconds, pace)
            how = f"{pace:,.0f} bytes/s each" if pace else "each as fast as it goes"
            p50, p99, most = probe.summary(whole.HEALTH_FROM)
            l50, l99, lmost = probe.summary("127.0.0.1")
            print(f"| 64 strangers from 4 addresses dribbling a 31 KiB head of {name} a byte at a time, "
                  f"{how}, {args.seconds:.0f} s | service < 25 % of a core, /health p99 <= 0.5 s | service {cpu:.1f} % of "
                  f"a core at {rate:,.0f} bytes/s sent one at a time ({cpu * 1e4 / max(rate, 1):.2f} µs a byte); /health remote p50 {p50:.3f} / p99 {p99:.3f} "
                  f"/ max {most:.3f} s, loopback p50 {l50:.3f} / p99 {l99:.3f} / max {lmost:.3f} s; "
                  f"{probe.failures} failed |")
    finally:
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
