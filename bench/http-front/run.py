#!/usr/bin/env python3
"""Strangers and slow uploads against the HTTP front of the whole service, at full size, in a
network namespace of its own: the table of front_whole_requests (16 strangers trickling chunked
login bodies, 40 x 64 strangers declaring 4,096 bytes and sending nothing, 40 x 64 strangers holding
refused 64 MiB bodies at 600 B/s, two logged-in clients with 64 MiB imports at 600 B/s beside a
2 MB import every 20 s, 330 addresses x 64 strangers holding refused bodies against a limit of
20,000 descriptors), then 40 x 64 strangers sending ~31 KiB heads a byte at a time: the busiest
thread of the service (the front's) in per cent of a core. Prints markdown for bench/RESULTS.md.
Usage: run.py [--service PATH] [--no-table] [--no-heads] [--heads-seconds S]"""
import argparse
import os
import resource
import shutil
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "backend", "tests", "system"))
sys.dont_write_bytecode = True
import front_whole_requests as whole  # noqa: E402
from front_slow_clients import Service  # noqa: E402
from running_service import in_private_network  # noqa: E402


def thread_ticks(pid):
    ticks = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            ticks[tid] = int(fields[11]) + int(fields[12])
        except (OSError, IndexError):
            pass
    return ticks


def byte_heads(executable, tmp, addresses, per_address, seconds):
    """Strangers sending a head of ~31 KiB, its last kilobyte a byte at a time per connection and
    turn; (busiest thread % of a core, whole process %, connections closed, bytes a second)."""
    svc = Service(executable, tmp, rules=0)
    try:
        head = b"GET /health HTTP/1.1\r\nHost: x\r\nX-Pad: " + b"a" * 30000
        sources = [whole.crowd_address(i) for i in range(addresses) for _ in range(per_address)]
        crowd = whole.Crowd(svc.port, sources, head, b"a", 0.02, reopen=True)
        before, sent_before = thread_ticks(svc.proc.pid), crowd.sent
        t0 = time.monotonic()
        time.sleep(seconds)  # the span measured
        after, sent = thread_ticks(svc.proc.pid), crowd.sent - sent_before
        elapsed = time.monotonic() - t0
        crowd.close()
        hz = os.sysconf("SC_CLK_TCK")
        deltas = [after[t] - before.get(t, 0) for t in after]
        busiest = max(deltas) / hz / elapsed * 100
        total = sum(deltas) / hz / elapsed * 100
        return busiest, total, len(crowd.lived), sent / elapsed
    finally:
        svc.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--service", default=os.path.join(ROOT, "build", "backend", "norvelcom-tolvareen-svc"))
    parser.add_argument("--no-table", action="store_true")
    parser.add_argument("--no-heads", action="store_true")
    parser.add_argument("--heads-seconds", type=float, default=30.0)
    args = parser.parse_args()
    outer = in_private_network()
    if outer is not None:
        return outer
    # The crowd's 21,120 client sockets: each process may open as many as the service (20,000), so
    # the crowd is spread over processes of its own.
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    whole.add_addresses(330)
    with open("/proc/loadavg") as f:
        load = f.read().split()[:3]
    print(f"Load average before: {' '.join(load)}\n")
    tmp = tempfile.mkdtemp(prefix="tvq-bench-whole-")
    try:
        if not args.no_table:
            parts = max(4, -(-330 * 64 // (hard - 1000)))
            rows = whole.run_rows(args.service, tmp, chunked=16, silent=(40, 64), refused=(40, 64),
                                  slow=(2, 1, 12, 20.0), descriptors=(20000, 330, 64, 60.0), crowd_parts=parts)
            print(whole.table(rows))
            for r in rows:
                if r.problems:
                    print(f"\nproblems of {r.name}: {r.problems}")
        if not args.no_heads:
            shutil.rmtree(tmp, ignore_errors=True)
            os.makedirs(tmp)
            busiest, total, closed, rate = byte_heads(args.service, tmp, 40, 64, args.heads_seconds)
            print(f"\n40 x 64 strangers sending ~31 KiB heads a byte at a time for {args.heads_seconds:.0f} s: "
                  f"busiest thread {busiest:.1f} % of a core (target under 20 %), whole service {total:.1f} %, "
                  f"{rate:,.0f} bytes a second sent one at a time ({busiest * 1e4 / max(rate, 1):.2f} µs of the "
                  f"busiest thread per byte), {closed} connections closed by the service.")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
