#!/usr/bin/env python3
"""Strangers and slow uploads against the HTTP front of the whole service, at full size, in a
network namespace of its own: the table of front_whole_requests (16 strangers trickling chunked
login bodies, 40 x 64 strangers declaring 4,096 bytes and sending nothing, 40 x 64 strangers holding
refused 64 MiB bodies at 600 B/s, two logged-in clients with 64 MiB imports at 600 B/s beside a
2 MB import every 20 s, 330 addresses x 64 strangers holding refused bodies against a limit of
20,000 descriptors), then 40 x 64 strangers sending ~31 KiB heads a byte at a time: the busiest
thread of the service (the front's) in per cent of a core. With --crowds, crowds that hold memory
instead: 330 x 64 strangers each holding an unfinished 32 KB head, and 330 x 64 connections of
logged-in callers each holding a spooled body (128 KiB sent of a 64 MiB import, then a byte every
5 s), three times each on one service: /health from a remote address and loopback while each holds,
resident memory idle, at the peak and 10 s after it left (target within 60 MB of idle). Prints
markdown for bench/RESULTS.md.
Usage: run.py [--service PATH] [--no-table] [--no-heads] [--heads-seconds S]
              [--crowds] [--crowd A P] [--hold S]"""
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


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def memory_crowds(executable, tmp, addresses, per_address, hold, rounds=3):
    """Rows of (crowd, round, /health remote max, loopback max, idle, peak, after) for the two
    crowds that hold memory, each `rounds` times on one service."""
    svc = whole.service_with_password(executable, tmp)
    rows = []
    try:
        idle = rss_mb(svc.proc.pid)
        sources = [whole.crowd_address(i) for i in range(addresses) for _ in range(per_address)]
        cookies = {}
        for a in range(addresses):
            status, cookies[whole.crowd_address(a)] = whole.login(svc.port, whole.crowd_address(a))
            assert status == 200, status
        unfinished = whole.unfinished_head()
        for kind in ("unfinished 32 KB heads", "spooled bodies"):
            for n in range(rounds):
                probes = whole.Probes(svc.port)
                if kind.startswith("unfinished"):
                    crowd = whole.SplitCrowd(svc.port, sources, unfinished, b"", 0.1, reopen=True, parts=4)
                else:
                    heads = {source: (f"POST /api/config/import HTTP/1.1\r\nHost: x\r\n"
                                      f"Content-Type: application/json\r\nCookie: {cookie}\r\n"
                                      f"Content-Length: 67108864\r\n\r\n").encode() + b" " * (128 * 1024)
                             for source, cookie in cookies.items()}
                    # A byte every 5 s keeps each body within its pace for minutes.
                    crowd = whole.SplitCrowd(svc.port, sources, heads, b" ", 5.0, parts=4)
                peak = idle
                until = time.monotonic() + hold
                while time.monotonic() < until:
                    peak = max(peak, rss_mb(svc.proc.pid))
                    time.sleep(0.5)  # the sampling interval
                crowd.close()
                probes.stop()
                time.sleep(10)  # memory 10 s after the crowd left
                rows.append((kind, n + 1, probes.health_max, probes.loopback_max, idle, peak, rss_mb(svc.proc.pid),
                             probes.failures[:3]))
    finally:
        svc.stop()
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--service", default=os.path.join(ROOT, "build", "backend", "norvelcom-tolvareen-svc"))
    parser.add_argument("--no-table", action="store_true")
    parser.add_argument("--no-heads", action="store_true")
    parser.add_argument("--heads-seconds", type=float, default=30.0)
    parser.add_argument("--crowds", action="store_true")
    parser.add_argument("--crowd", type=int, nargs=2, default=[330, 64])
    parser.add_argument("--hold", type=float, default=30.0)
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
        if args.crowds:
            print("| crowd | round | /health remote max s (0.5) | /health loopback max s (0.5) | idle MB | peak MB | "
                  "10 s after MB (idle + 60) | problems |\n|---|---|---|---|---|---|---|---|")
            for kind, n, remote, loop, idle, peak, after, problems in memory_crowds(
                    args.service, tmp, args.crowd[0], args.crowd[1], args.hold):
                print(f"| {args.crowd[0]} x {args.crowd[1]} {kind} | {n} | {remote:.3f} | {loop:.3f} | {idle:.0f} | "
                      f"{peak:.0f} | {after:.0f} | {'; '.join(problems) or '-'} |")
            return 0
        if not args.no_table:
            parts = max(4, -(-330 * 64 // (hard - 1000)))
            rows = whole.run_rows(args.service, tmp, chunked=16, silent=(40, 64), refused=(40, 64),
                                  slow=(2, 1, 12, 20.0), descriptors=(20000, 330, 64, 60.0), crowd_parts=parts,
                                  heads=(330, 64, 30.0))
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
