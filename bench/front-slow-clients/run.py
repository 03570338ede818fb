#!/usr/bin/env python3
"""Slow clients against the HTTP front of the whole service, in a network namespace of its own:
the table of front_slow_clients (trickled bodies, a trickled login from a remote host without a
session, pipelined requests never read from two remote addresses, sixteen stalled export readers on
loopback: /health from loopback, a 4 MB import and a rule add meanwhile, the time until the slow
clients are let go, memory), the pace's table of front_pace at full size (the service stopped 15 s
mid-way through a 20 MB listing and export, a 400 KiB import at 64 kbit/s, the whole export read at
1 Mbit/s, an 8 MB body from a remote caller without a session, a body at a byte a second) and the
legitimate slow link (a 20 MB import sent at 1 Mbit/s and an export read at 1 Mbit/s). Prints
markdown for bench/RESULTS.md.
Usage: run.py [--service PATH] [--no-slow-link] [--no-pace]"""
import argparse
import os
import shutil
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "backend", "tests", "system"))
sys.dont_write_bytecode = True
import front_pace  # noqa: E402
from front_slow_clients import add_remote_addresses, run_rows, slow_link, table  # noqa: E402
from running_service import in_private_network  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--service", default=os.path.join(ROOT, "build", "backend", "norvelcom-tolvareen-svc"))
    parser.add_argument("--no-slow-link", action="store_true")
    parser.add_argument("--no-pace", action="store_true")
    args = parser.parse_args()
    outer = in_private_network()
    if outer is not None:
        return outer
    add_remote_addresses()
    with open("/proc/loadavg") as f:
        load = f.read().split()[:3]
    tmp = tempfile.mkdtemp(prefix="tvq-bench-front-")
    try:
        rows = run_rows(args.service, tmp)
        print(table(rows))
        for r in rows:
            if r.problems:
                print(f"\nproblems of {r.name}: {r.problems}")
        if not args.no_pace:
            shutil.rmtree(tmp, ignore_errors=True)
            os.makedirs(tmp)
            pace = front_pace.run_rows(args.service, tmp, rules=10, import_bytes=400 * 1024)
            print("\n" + front_pace.table(pace))
            for r in pace:
                if r.problems:
                    print(f"\nproblems of {r.name}: {r.problems}")
        if not args.no_slow_link:
            shutil.rmtree(tmp, ignore_errors=True)
            os.makedirs(tmp)
            status, sent, import_s, got, export_s = slow_link(args.service, tmp)
            print(f"\nSlow link, 1 Mbit/s from loopback: import of {sent} bytes answered {status} after "
                  f"{import_s:.1f} s; export of {got} bytes read in {export_s:.1f} s.")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print(f"\nLoad average at the start: {' '.join(load)}.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
