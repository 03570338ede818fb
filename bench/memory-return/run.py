#!/usr/bin/env python3
"""Memory the service gives back after large transient work, as a user causes it through
the REST API of a running service:

- a JavaScript rule that throws a long text, fired 1,000 times by hand (1 MB and 10 bytes);
- saves of a large routing group (4 x 100,000 entries, 20 x 10,000 entries);
- imports after a 200,000-entry routing group exists (the import's safety copy exports it).

For each case it prints the resident memory (VmRSS) of the service when idle before, right
after the work, and its peak (VmHWM), and the wall time of the slowest request.
Usage: run.py [--service PATH] [--only CASE ...]
"""
import argparse
import os
import shutil
import socket
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "backend", "tests", "system"))
from running_service import free_port, request as http, start_service, status_kb, stop  # noqa: E402


def mb(pid, key):
    return status_kb(pid, key) / 1024.0


def throwing_rule(port, pid, text_bytes, firings=1000):
    name = f"thrower{text_bytes}"
    status, _ = http(port, "POST", "/api/store/rule",
                     {"name": name, "destination": f"js:throw 'x'.repeat({text_bytes})"})
    assert status in (200, 201), status
    slowest = 0.0
    for _ in range(firings):
        start = time.monotonic()
        status, reply = http(port, "POST", "/api/store/rule/run", {"name": name, "value": "1"})
        slowest = max(slowest, time.monotonic() - start)
        assert status == 200 and reply["fired"] == 1, reply
    return slowest


def short_subs(entries):
    # Short names: 100,000 entries stay below the 8 MiB a JSON body may have.
    return [{"rxDevice": f"r{i // 64}", "rxChannel": str(i % 64), "txDevice": f"t{i // 64}",
             "txChannel": str(i % 64)} for i in range(entries)]


def group_saves(port, pid, entries, saves):
    status, group = http(port, "POST", "/api/routing-groups", {"name": f"g{entries}"})
    assert status == 201, group
    body = {"subs": short_subs(entries)}
    slowest = 0.0
    for _ in range(saves):
        start = time.monotonic()
        status, reply = http(port, "PUT", f"/api/routing-groups/{group['id']}", body)
        slowest = max(slowest, time.monotonic() - start)
        assert status == 200 and reply["subCount"] == entries, status
    return slowest


def imports_after_big_group(port, pid, entries=200000, imports=5):
    """The group comes in by an import (too large for one REST body); each later import
    changes one global variable, and its safety copy exports the whole group."""
    group = {"id": "6f1c6f8e-0000-4000-8000-000000000001", "name": "big", "description": "",
             "isDefault": False, "logEnabled": False,
             "subs": [dict(kind="dante", **s) for s in short_subs(entries)]}
    doc = {"format": "norvelcom-tolvareen-config", "formatVersion": 1, "routingGroups": [group]}
    status, reply = http(port, "POST", "/api/config/import", {"mode": "append", "config": doc})
    assert status == 200 and reply.get("ok"), reply
    doc = {"format": "norvelcom-tolvareen-config", "formatVersion": 1,
           "globalVars": [{"index": 1, "name": "a", "value": "1"}]}
    slowest = 0.0
    for i in range(imports):
        doc["globalVars"][0]["value"] = str(i)
        start = time.monotonic()
        status, reply = http(port, "POST", "/api/config/import", {"mode": "append", "config": doc})
        slowest = max(slowest, time.monotonic() - start)
        assert status == 200 and reply.get("ok"), reply
    return slowest


CASES = {
    "throw-1MB": lambda port, pid: throwing_rule(port, pid, 1000000),
    "throw-10B": lambda port, pid: throwing_rule(port, pid, 10),
    "group-4x100k": lambda port, pid: group_saves(port, pid, 100000, 4),
    "group-20x10k": lambda port, pid: group_saves(port, pid, 10000, 20),
    "import-200k-group": imports_after_big_group,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--service", default=os.path.join(ROOT, "build", "backend", "norvelcom-tolvareen-svc"))
    parser.add_argument("--only", nargs="*", default=list(CASES))
    args = parser.parse_args()
    print("| case | idle MB | after MB | peak MB | slowest request s |")
    print("|---|---|---|---|---|")
    for case in args.only:
        tmp = tempfile.mkdtemp(prefix="tvq-memory-")
        port = free_port(socket.SOCK_STREAM)
        svc = start_service(args.service, tmp, port)
        try:
            time.sleep(1.0)  # let start-up settle before the idle figure
            idle = mb(svc.pid, "VmRSS")
            slowest = CASES[case](port, svc.pid)
            time.sleep(1.0)  # freeing after the last reply is not part of the request
            print(f"| {case} | {idle:.0f} | {mb(svc.pid, 'VmRSS'):.0f} | {mb(svc.pid, 'VmHWM'):.0f} | "
                  f"{slowest:.2f} |", flush=True)
        finally:
            stop(svc)
            shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
