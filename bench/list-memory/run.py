#!/usr/bin/env python3
"""Resident memory of the service while several callers list large lists at once, through
the REST API of a running service:

- rules: 20 script rules of 3.5 MiB code, GET /api/rules by four callers at once;
- syslog: 8,000 syslog datagrams of 8 KB from one sender, GET /api/syslog by four at once;
- export: 20 value-store rules of 3.5 MiB code, GET /api/config/export by four at once.

For each case it prints the resident memory (VmRSS) when idle before the listings, the peak
(VmHWM, reset just before the listings) while they run, the slowest listing's wall time and
the bytes of one reply. The listings are made by curl. Runs inside a network namespace of its own (the syslog receiver
listens on every interface it has).
Usage: run.py [--service PATH] [--only CASE ...] [--label TEXT]
"""
import argparse
import json
import os
import shutil
import socket
import sys
import tempfile
import subprocess
import time
import urllib.request

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "backend", "tests", "system"))
from running_service import (HANG_SECONDS, free_port, in_private_network, request as http,  # noqa: E402
                             start_service, status_kb, stop)

CALLERS = 4
MIB = 1024 * 1024


def mb(pid, key):
    return status_kb(pid, key) / 1024.0


def reset_peak(pid):
    """VmHWM counts from here on (Linux: 5 to clear_refs)."""
    with open(f"/proc/{pid}/clear_refs", "w") as f:
        f.write("5")


def big_code(bytes_, seed):
    """Lua that compiles, of `bytes_` UTF-8 bytes: comment lines with texts that need escapes in JSON."""
    line = f"-- rule {seed}: \"quoted\" path/to/x back\\slash\ttab caf\u00e9\n"
    code = line * (bytes_ // len(line.encode()))
    return code + "-" * (bytes_ - len(code.encode()))


def get_raw(port, path):
    req = urllib.request.Request(f"http://127.0.0.1:{port}{path}", method="GET")
    with urllib.request.urlopen(req, timeout=HANG_SECONDS * 5) as resp:
        return resp.status, resp.read()


def parallel_listings(port, pid, path, check):
    """CALLERS GETs of path at once, each by curl into a file (a Python reader would time its
    own GIL, not the service); gives (slowest s, reply bytes) and checks every reply."""
    folder = tempfile.mkdtemp(prefix="tvq-lists-replies-")
    try:
        procs = [subprocess.Popen(["curl", "-s", "-o", os.path.join(folder, str(i)), "-w", "%{http_code} %{time_total}",
                                   "--max-time", str(int(HANG_SECONDS * 5)), f"http://127.0.0.1:{port}{path}"],
                                  stdout=subprocess.PIPE, text=True) for i in range(CALLERS)]
        outcomes = [p.communicate()[0].split() for p in procs]
        slowest = max(float(o[1]) for o in outcomes)
        for i, (code, _) in enumerate(outcomes):
            with open(os.path.join(folder, str(i)), "rb") as f:
                body = f.read()
            check(int(code), json.loads(body))
        return slowest, len(body)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def rules_case(port, pid, extra):
    codes = [big_code(int(3.5 * MIB), i) for i in range(20)]
    for i, code in enumerate(codes):
        status, reply = http(port, "POST", "/api/rules", {"name": f"big{i}", "language": "lua", "code": code})
        assert status == 201, reply

    def check(status, body):
        assert status == 200 and len(body) == 20, status
        assert sorted(r["code"] for r in body) == sorted(codes)
    return "/api/rules", check


def syslog_count(port):
    status, body = get_raw(port, "/api/syslog")
    assert status == 200, status
    return len(json.loads(body))


def syslog_case(port, pid, extra):
    """Fills the syslog with `count` datagrams from one sender; what a loaded receiver dropped
    on the way is sent again until the list holds them all."""
    count = 8000
    sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sent = 0
    for _ in range(20):
        have = syslog_count(port)
        if have >= count:
            break
        for _ in range(count - have):
            head = f"<14>Dec 14 23:00:00 bench app{sent % 7}: #{sent} "
            text = head + ("\"quoted\" path/to/x back\\slash " * 300)
            sender.sendto(text.encode()[:8192], ("127.0.0.1", extra["syslog_port"]))
            sent += 1
            if sent % 20 == 0:
                time.sleep(0.01)
        time.sleep(2.0)
    sender.close()

    def check(status, body):
        assert status == 200 and len(body) >= count, (status, len(body))
    return "/api/syslog", check


def export_case(port, pid, extra):
    for i in range(20):
        status, reply = http(port, "POST", "/api/store/rule", {"name": f"big{i}"})
        assert status == 200, reply
        status, reply = http(port, "POST", "/api/store/code",
                             {"kind": "rule", "id": reply["id"], "code": big_code(int(3.5 * MIB), i)})
        assert status == 200 and reply["ok"], reply

    def check(status, body):
        assert status == 200 and len(body["rules"]) == 20, status
    return "/api/config/export", check


CASES = {"rules": rules_case, "syslog": syslog_case, "export": export_case}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--service", default=os.path.join(ROOT, "build", "backend", "norvelcom-tolvareen-svc"))
    parser.add_argument("--only", nargs="*", default=list(CASES))
    parser.add_argument("--label", default="")
    args = parser.parse_args()
    print(f"| case | build | idle MB | peak MB during {CALLERS} listings | peak above idle MB | "
          "slowest listing s | reply MB |")
    print("|---|---|---|---|---|---|---|")
    for case in args.only:
        tmp = tempfile.mkdtemp(prefix="tvq-lists-")
        port = free_port(socket.SOCK_STREAM)
        extra = {"syslog_port": free_port(socket.SOCK_DGRAM)}
        svc = start_service(args.service, tmp, port,
                            f"[syslog]\nport = {extra['syslog_port']}\nenabled = true\n")
        try:
            path, check = CASES[case](port, svc.pid, extra)
            time.sleep(1.0)  # let the set-up's work settle before the idle figure
            idle = mb(svc.pid, "VmRSS")
            reset_peak(svc.pid)
            slowest, size = parallel_listings(port, svc.pid, path, check)
            peak = mb(svc.pid, "VmHWM")
            print(f"| {case} | {args.label} | {idle:.0f} | {peak:.0f} | {peak - idle:.0f} | {slowest:.2f} | "
                  f"{size / 1e6:.1f} |", flush=True)
        finally:
            stop(svc)
            shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    code = in_private_network()
    if code is not None:
        sys.exit(code)
    main()
