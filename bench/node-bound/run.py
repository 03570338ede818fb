#!/usr/bin/env python3
"""Import of more UDP nodes than the service's descriptors hold, as a user does it: one POST of a
configuration document with 12,000 udp-generic nodes to /api/config/import, with the service's
descriptor limit (soft and hard) at 20,000.

Prints, before the import and once the nodes have settled (the number of connected nodes no
longer changes for --settle seconds): the service's threads, open descriptors and resident
memory, and the
latency of 20 GET /health requests one after another (median, slowest, how many got no answer
within 10 s), and how many of 50 connections opened at once get an answer to /health. When the import is refused, the nodes that fit by the refusal's "room for N more"
are imported next and measured the same way.

The service runs inside a private network namespace (unshare -rn) with only loopback.
Usage: run.py [--service PATH] [--nodes N] [--descriptors N] [--settle S]
"""
import argparse
import json
import os
import re
import resource
import shutil
import socket
import statistics
import sys
import tempfile
import time
import urllib.error
import uuid

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "backend", "tests", "system"))
from running_service import free_port, in_private_network, request, start_service, status_kb, stop  # noqa: E402


def http(port, method, path, body=None):
    """(status, parsed answer), for refusals too."""
    try:
        return request(port, method, path, body)
    except urllib.error.HTTPError as e:
        return e.code, json.loads(e.read() or b"null")


def document(count):
    nodes = [{"id": str(uuid.uuid4()), "type": "udp-generic", "name": f"device {i}", "ip": "127.0.0.1",
              "port": 20000 + i % 40000} for i in range(count)]
    return {"format": "norvelcom-tolvareen-config", "formatVersion": 1, "nodes": nodes}


def health_answered(sock):
    """Asks /health on a connected socket; True when an HTTP answer came within its timeout."""
    try:
        sock.sendall(b"GET /health HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n")
        return sock.recv(64).startswith(b"HTTP/1.")
    except OSError:
        return False
    finally:
        sock.close()


def connect(port):
    sock = socket.socket()
    sock.settimeout(10)
    try:
        sock.connect(("127.0.0.1", port))
    except OSError:
        pass
    return sock


def health(port, rounds=20):
    """Median and slowest latency in ms of `rounds` requests one after another, and how many
    got no answer within 10 s."""
    times, missed = [], 0
    for _ in range(rounds):
        t0 = time.monotonic()
        if health_answered(connect(port)):
            times.append((time.monotonic() - t0) * 1000)
        else:
            missed += 1
    if not times:
        return "-", "-", missed
    return round(statistics.median(times), 1), round(max(times), 1), missed


def burst(port, connections=50):
    """Opens `connections` connections at once (as a browser with several tabs does), then asks
    /health on each; how many answered within 10 s."""
    held = [connect(port) for _ in range(connections)]
    return sum(1 for sock in held if health_answered(sock))


def connected(port):
    try:
        code, nodes = http(port, "GET", "/api/nodes")
        return sum(1 for n in nodes if n["state"] == "connected") if code == 200 else None
    except OSError:
        return None


def settle(port, seconds, most=600):
    """Waits until the connected count stays the same for `seconds` (at most `most` seconds)."""
    last, since, deadline = None, time.monotonic(), time.monotonic() + most
    while time.monotonic() < deadline:
        now = connected(port)
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= seconds:
            break
        time.sleep(1)
    return last


def measure(label, pid, port, nodes, settle_seconds):
    state = settle(port, settle_seconds) if nodes else connected(port)
    median, slowest, missed = health(port)
    answered = burst(port)
    row = {"state": label, "nodes": nodes, "connected": state if state is not None else "no answer",
           "threads": status_kb(pid, "Threads"), "rss_mb": round(status_kb(pid, "VmRSS") / 1024), "descriptors": len(os.listdir(f"/proc/{pid}/fd")),
           "health_median_ms": median, "health_max_ms": slowest, "health_missed": missed,
           "burst_answered": answered}
    print(row, file=sys.stderr, flush=True)
    return row


def inside(args):
    resource.setrlimit(resource.RLIMIT_NOFILE, (args.descriptors, args.descriptors))
    tmp = tempfile.mkdtemp(prefix="tvq-node-bound-bench-")
    proc = None
    rows = []
    try:
        port = free_port()
        proc = start_service(args.service, tmp, port)
        rows.append(measure("before the import", proc.pid, port, 0, args.settle))
        t0 = time.monotonic()
        try:
            code, report = http(port, "POST", "/api/config/import",
                                {"mode": "append", "config": document(args.nodes)})
        except OSError as e:
            code, report = None, {"error": str(e)}
        seconds = round(time.monotonic() - t0, 1)
        print(f"import of {args.nodes}: {code} after {seconds} s: {json.dumps(report)[:300]}", file=sys.stderr)
        if code == 200:
            rows.append(measure(f"{args.nodes} imported ({seconds} s)", proc.pid, port, args.nodes, args.settle))
        else:
            rows.append(measure(f"{args.nodes} refused ({code}, {seconds} s)", proc.pid, port, 0, args.settle))
            room = re.search(r"room for (\d+) more", report.get("error", ""))
            if room:
                n = int(room.group(1))
                code, report = http(port, "POST", "/api/config/import", {"mode": "append", "config": document(n)})
                rows.append(measure(f"{n} imported ({code})", proc.pid, port, n, args.settle))
                code, report = http(port, "POST", "/api/nodes", {"type": "udp-generic", "ip": "127.0.0.1", "port": 1})
                print(f"one more node: {code} {report}", file=sys.stderr)
    finally:
        stop(proc)
        shutil.rmtree(tmp, ignore_errors=True)
    print("| state | connected | threads | descriptors | RSS MB | /health median ms | /health max ms | no answer | "
          "50 at once answered |")
    print("|---|---|---|---|---|---|---|---|---|")
    for r in rows:
        print(f"| {r['state']} | {r['connected']} | {r['threads']} | {r['descriptors']} | {r['rss_mb']} | {r['health_median_ms']} | "
              f"{r['health_max_ms']} | {r['health_missed']}/20 | {r['burst_answered']}/50 |")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--service", default=os.path.join(ROOT, "build", "backend", "norvelcom-tolvareen-svc"))
    parser.add_argument("--nodes", type=int, default=12000)
    parser.add_argument("--descriptors", type=int, default=20000)
    parser.add_argument("--settle", type=float, default=10, help="seconds without change that count as settled")
    args = parser.parse_args()
    args.service = os.path.abspath(args.service)
    outer = in_private_network()
    return outer if outer is not None else inside(args)


if __name__ == "__main__":
    sys.exit(main())
