#!/usr/bin/env python3
"""Browser crowds, large bodies and script bombs against a running service, each case on a
fresh service and data root, with /health asked from an address of its own every 0.1 s:

- crowd: 2,500 WebSocket connections from 40 loopback addresses (63 or 62 each, below the
  per-address cap), held, then closed: how many were taken or refused (and why), threads and
  descriptors while they are open, resident memory idle / peak / 10 s after they closed;
- large: 16 parallel 7.5 MB Lua code checks (POST /api/rules/check) from two addresses: answers
  by status, peak resident memory;
- noisy: 2,500 WebSocket connections from 39 loopback addresses that never read, held 20 s while
  200 rules throwing ~1.9 KB errors are fired by hand from 4 threads (the live log publishes them
  to every browser), then closed: threads, resident memory idle / open / peak / 10 s after close
  and 30 s after (backend/tests/system/noisy_crowd.py, shared with browser_crowd_memory_test.py);
- noisy-imports: the same with a 4 MB configuration import every 5 s while the crowd is there;
- noisy-large: 2,496 such browsers (64 from each of 39 addresses) while 20 rules throw ~900 KB
  errors, twice on one service: memory 30 s after each crowd left against the idle before the first;
- talking: 50 browsers that read everything and each send one message trickled over 55 s while store
  entries of 32 KB values are added from 8 threads: how many got their answer, "fell behind" and cut lines
  (bench/browsers/talking.py);
- bombs: a JavaScript rule that allocates until its memory bound stops it, fired 16 at once,
  four rounds: resident memory idle and 3 s after the last ended.

Prints one table row per case (markdown). Usage: run.py --service PATH [--only CASE ...] [--browsers N]
"""
import argparse
import http.client
import json
import os
import shutil
import socket
import sys
import tempfile
import threading
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "backend", "tests", "system"))
from running_service import free_port, request as rest, start_service, status_kb, stop  # noqa: E402
import noisy_crowd  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import talking as talking_browsers  # noqa: E402

HEALTH_FROM = "127.0.0.250"


def mb(pid, key):
    return status_kb(pid, key) / 1024.0


def threads_of(pid):
    return len(os.listdir(f"/proc/{pid}/task"))


def descriptors_of(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


class HealthSampler(threading.Thread):
    """GET /health from its own address every 0.1 s; keeps the slowest answer and the failures."""

    def __init__(self, port):
        super().__init__(daemon=True)
        self.port, self.slowest, self.samples, self.failed = port, 0.0, 0, 0
        self.done = threading.Event()

    def run(self):
        while not self.done.is_set():
            start = time.monotonic()
            try:
                c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10, source_address=(HEALTH_FROM, 0))
                c.request("GET", "/health")
                ok = c.getresponse().status == 200
                c.close()
            except OSError:
                ok = False
            self.samples += 1
            if ok:
                self.slowest = max(self.slowest, time.monotonic() - start)
            else:
                self.failed += 1
            self.done.wait(0.1)

    def finish(self):
        self.done.set()
        self.join()
        return f"{self.slowest * 1000:.0f} ms ({self.failed} of {self.samples} failed)"


def upgrade(port, address):
    """A WebSocket upgrade from `address`: (socket or None, status, reason text)."""
    s = socket.socket()
    s.settimeout(30)
    try:
        s.bind((address, 0))
        s.connect(("127.0.0.1", port))
        s.sendall((f"GET /ws HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                   "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = s.recv(65536)
            if not chunk:
                break
            head += chunk
        status = int(head.split(b" ", 2)[1]) if head.startswith(b"HTTP/") else 0
        if status == 101:
            return s, status, ""
        body = head.split(b"\r\n\r\n", 1)[1] if b"\r\n\r\n" in head else b""
        try:
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    break
                body += chunk
        except OSError:
            pass
        s.close()
        try:
            reason = json.loads(body)["error"]
        except (ValueError, KeyError, TypeError):
            reason = body.decode(errors="replace")[:80]
        return None, status, reason
    except OSError as e:
        s.close()
        return None, 0, str(e)


def crowd(service, browsers=2500, addresses=40):
    tmp = tempfile.mkdtemp(prefix="tvq-bench-crowd-")
    port = free_port()
    svc = start_service(service, tmp, port)
    held = []
    try:
        time.sleep(2)
        idle = mb(svc.pid, "VmRSS")
        health = HealthSampler(port)
        health.start()
        refused = {}
        for i in range(browsers):
            s, status, reason = upgrade(port, f"127.0.0.{10 + i % addresses}")
            if s:
                held.append(s)
            else:
                key = f"{status} {reason.split(':')[0]}"
                refused[key] = refused.get(key, 0) + 1
        time.sleep(2)
        threads, descriptors, open_rss = threads_of(svc.pid), descriptors_of(svc.pid), mb(svc.pid, "VmRSS")
        for s in held:
            s.close()
        time.sleep(10)
        after = mb(svc.pid, "VmRSS")
        peak = mb(svc.pid, "VmHWM")
        slowest = health.finish()
        print(f"| crowd: {browsers} browsers, {addresses} addresses | taken {len(held)}, refused "
              f"{sum(refused.values())} ({'; '.join(f'{k}: {v}' for k, v in refused.items()) or '-'}) | "
              f"threads {threads}, descriptors {descriptors} | idle {idle:.0f} / open {open_rss:.0f} / "
              f"peak {peak:.0f} / 10 s after close {after:.0f} MB ({after - idle:+.0f}) | /health slowest {slowest} |")
    finally:
        for s in held:
            s.close()
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)


def large(service, parallel=16, size=7_500_000):
    tmp = tempfile.mkdtemp(prefix="tvq-bench-large-")
    port = free_port()
    svc = start_service(service, tmp, port)
    try:
        time.sleep(2)
        idle = mb(svc.pid, "VmRSS")
        line = "x = 1 "
        body = json.dumps({"language": "lua", "code": line * (size // len(line))}).encode()
        statuses = {}
        slowest = [0.0]
        lock = threading.Lock()

        def check(address):
            start = time.monotonic()
            try:
                c = http.client.HTTPConnection("127.0.0.1", port, timeout=120, source_address=(address, 0))
                c.request("POST", "/api/rules/check", body, {"Content-Type": "application/json"})
                r = c.getresponse()
                text = r.read()
                key = str(r.status)
                if r.status != 200:
                    key += " " + json.loads(text).get("error", "")[:40]
                c.close()
            except (OSError, ValueError) as e:
                key = f"error {type(e).__name__}"
            with lock:
                statuses[key] = statuses.get(key, 0) + 1
                slowest[0] = max(slowest[0], time.monotonic() - start)

        health = HealthSampler(port)
        health.start()
        workers = [threading.Thread(target=check, args=(f"127.0.0.{2 + i % 2}",)) for i in range(parallel)]
        for w in workers:
            w.start()
        for w in workers:
            w.join()
        time.sleep(1)
        slowest_health = health.finish()
        peak = mb(svc.pid, "VmHWM")
        after = mb(svc.pid, "VmRSS")
        print(f"| large: {parallel} x {size / 1e6:.1f} MB Lua checks, 2 addresses | "
              f"{'; '.join(f'{k}: {v}' for k, v in sorted(statuses.items()))}; slowest {slowest[0]:.1f} s | "
              f"idle {idle:.0f} / peak {peak:.0f} / after {after:.0f} MB | /health slowest {slowest_health} |")
    finally:
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)


def noisy(service, browsers=2500, addresses=39, import_every=None):
    tmp = tempfile.mkdtemp(prefix="tvq-bench-noisy-")
    port = free_port()
    svc = start_service(service, tmp, port)
    try:
        time.sleep(2)
        figures = noisy_crowd.run_crowd(svc.pid, port, tmp, browsers, addresses, import_every=import_every,
                                        later_seconds=30.0)
        print(noisy_crowd.row(figures).replace("| noisy crowd:", "| noisy:", 1), flush=True)
    finally:
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)


def noisy_large(service, browsers=2496, addresses=39, rules=20, error_bytes=900_000, crowds=2):
    tmp = tempfile.mkdtemp(prefix="tvq-bench-noisy-large-")
    port = free_port()
    svc = start_service(service, tmp, port)
    try:
        time.sleep(2)
        names, idle = None, None
        for crowd_number in range(1, crowds + 1):
            figures = noisy_crowd.run_crowd(svc.pid, port, tmp, browsers, addresses, rules=rules,
                                            error_bytes=error_bytes, later_seconds=30.0, names=names, idle=idle)
            names, idle = figures["names"], figures["idle"]
            print(noisy_crowd.row(figures).replace("| noisy crowd:", f"| noisy-large, crowd {crowd_number}:", 1),
                  flush=True)
    finally:
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)


def talking(service, browsers=50):
    tmp = tempfile.mkdtemp(prefix="tvq-bench-talking-")
    port = free_port()
    svc = start_service(service, tmp, port)
    try:
        f = talking_browsers.run(port, tmp, browsers)
        print(f"| talking: {f['browsers']} browsers each sending a message over 55 s, 32 KB store entries added from 8 threads | "
              f"answered {f['answered']} of {f['browsers']} in {f['took']:.0f} s, closed unanswered {f['ended']}; \"fell behind\" {f['behind']}, "
              f"cut {f['cut']}; read {f['received_mb']:.0f} MB | - | - | - |", flush=True)
    finally:
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)


def bombs(service, parallel=16, rounds=4):
    tmp = tempfile.mkdtemp(prefix="tvq-bench-bombs-")
    port = free_port()
    svc = start_service(service, tmp, port)
    try:
        status, _ = rest(port, "POST", "/api/store/rule",
                         {"name": "bomb", "destination": "js:let a = []; for (;;) a.push(new Array(100000).fill(1.5))"})
        assert status in (200, 201), status
        time.sleep(2)
        idle = mb(svc.pid, "VmRSS")
        health = HealthSampler(port)
        health.start()
        errors = []

        def fire():
            try:
                rest(port, "POST", "/api/store/rule/run", {"name": "bomb", "value": "1"})
            except OSError as e:
                errors.append(str(e))

        for _ in range(rounds):
            workers = [threading.Thread(target=fire) for _ in range(parallel)]
            for w in workers:
                w.start()
            for w in workers:
                w.join()
        ended = mb(svc.pid, "VmRSS")
        time.sleep(3)
        after = mb(svc.pid, "VmRSS")
        peak = mb(svc.pid, "VmHWM")
        slowest = health.finish()
        print(f"| bombs: JS memory bomb, {parallel} at once x {rounds} | {len(errors)} failed requests | "
              f"idle {idle:.0f} / at end {ended:.0f} / peak {peak:.0f} / 3 s after {after:.0f} MB "
              f"({after - idle:+.0f}) | /health slowest {slowest} |")
    finally:
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--service", default=os.path.join(ROOT, "build", "backend", "norvelcom-tolvareen-svc"))
    parser.add_argument("--only", nargs="*",
                        choices=["crowd", "noisy", "noisy-imports", "noisy-large", "talking", "large", "bombs"])
    parser.add_argument("--browsers", type=int, default=2500, help="browsers of the crowd case")
    args = parser.parse_args()
    print("| case | outcome | process | memory | /health |")
    print("|---|---|---|---|---|")
    cases = (("crowd", lambda service: crowd(service, args.browsers)),
             ("noisy", lambda service: noisy(service, args.browsers)),
             ("noisy-imports", lambda service: noisy(service, args.browsers, import_every=5.0)),
             ("noisy-large", noisy_large),
             ("talking", talking), ("large", large),
             ("bombs", bombs))
    for name, case in cases:
        if not args.only or name in args.only:
            case(args.service)


if __name__ == "__main__":
    main()
