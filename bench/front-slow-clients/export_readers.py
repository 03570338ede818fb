#!/usr/bin/env python3
"""Slow export readers that come one after another: a configuration of `rules` store rules of 2 MiB,
`readers` clients asking GET /api/config/export `every` seconds apart from loopback, each reading
at `rate` bytes a second (above the reply pace, so none is cut), all held until the last has read
for a while; the service's resident memory idle and at its peak, and how many bytes the readers
got. In a network namespace of its own. Prints one markdown row.
Usage: export_readers.py [--service PATH] [--rules 20] [--readers 17] [--every 2] [--rate 65536]"""
import argparse
import os
import socket
import sys
import tempfile
import threading
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "backend", "tests", "system"))
sys.dont_write_bytecode = True
from front_slow_clients import Service  # noqa: E402
from running_service import HANG_SECONDS, in_private_network  # noqa: E402


class SlowReader(threading.Thread):
    def __init__(self, port, rate, stopping):
        super().__init__(daemon=True)
        self.port, self.rate, self.stopping, self.got, self.status = port, rate, stopping, 0, ""

    def run(self):
        s = socket.socket()
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 65536)
        s.settimeout(HANG_SECONDS)
        s.connect(("127.0.0.1", self.port))
        s.sendall(b"GET /api/config/export HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
        start = time.monotonic()
        try:
            while not self.stopping.is_set():
                piece = s.recv(16384)
                if not piece:
                    break
                if not self.status:
                    self.status = piece.split(b"\r\n", 1)[0].decode(errors="replace")
                self.got += len(piece)
                time.sleep(max(0.0, start + self.got / self.rate - time.monotonic()))
        except OSError:
            pass
        s.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--service", default=os.path.join(ROOT, "build", "backend", "norvelcom-tolvareen-svc"))
    parser.add_argument("--rules", type=int, default=20)
    parser.add_argument("--readers", type=int, default=17)
    parser.add_argument("--every", type=float, default=2.0)
    parser.add_argument("--rate", type=int, default=65536)
    args = parser.parse_args()
    outer = in_private_network()
    if outer is not None:
        return outer
    tmp = tempfile.mkdtemp(prefix="tvq-bench-exports-")
    svc = Service(args.service, tmp, rules=args.rules)
    try:
        time.sleep(2)
        idle = peak = svc.rss_mb()
        stopping = threading.Event()
        readers = []
        for _ in range(args.readers):
            readers.append(SlowReader(svc.port, args.rate, stopping))
            readers[-1].start()
            until = time.monotonic() + args.every
            while time.monotonic() < until:
                peak = max(peak, svc.rss_mb())
                time.sleep(0.1)
        for _ in range(50):  # five more seconds with all of them reading
            peak = max(peak, svc.rss_mb())
            time.sleep(0.1)
        stopping.set()
        for r in readers:
            r.join()
        statuses = {}
        for r in readers:
            statuses[r.status] = statuses.get(r.status, 0) + 1
        export_mb = len(str(svc.export)) / 1e6
        print(f"| {args.readers} export readers {args.every:g} s apart at {args.rate // 1024} KiB/s, export about "
              f"{export_mb:.1f} MB | {statuses} | idle {idle:.0f} / peak {peak:.0f} MB |")
    finally:
        svc.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
