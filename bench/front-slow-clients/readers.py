#!/usr/bin/env python3
"""Readers of the web application's script against the whole service, in a network namespace of
its own (loopback at an Ethernet's segment size, see front_reply_readers): strangers from three
remote addresses that read it 1 KB every 2 s, and as many that read nothing, while /health from
loopback and a logged-in GET /api/rules from a fourth address are timed every 0.25 s until the
service has cut every reader by the reply's pace; the readers that read ask again once cut, for
40 s. Prints markdown for bench/RESULTS.md.
Usage: readers.py [--service PATH] [--readers N] [--seconds S]"""
import argparse
import os
import shutil
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "backend", "tests", "system"))
sys.dont_write_bytecode = True
from front_reply_readers import Service, ethernet_sized_network, readers_row, table  # noqa: E402
from running_service import in_private_network  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--service", default=os.path.join(ROOT, "build", "backend", "norvelcom-tolvareen-svc"))
    parser.add_argument("--readers", type=int, default=128)
    parser.add_argument("--seconds", type=float, default=40.0)
    args = parser.parse_args()
    outer = in_private_network()
    if outer is not None:
        return outer
    ethernet_sized_network()
    with open("/proc/loadavg") as f:
        load = " ".join(f.read().split()[:3])
    tmp = tempfile.mkdtemp(prefix="tvq-bench-readers-")
    try:
        svc = Service(args.service, tmp)
        try:
            rows = [readers_row(svc, f"{args.readers} strangers reading 1 KB / 2 s", args.readers, 1024, 2.0,
                                seconds=args.seconds),
                    readers_row(svc, f"{args.readers} strangers reading nothing", args.readers)]
        finally:
            svc.stop()
        print(f"load average at start: {load}\n")
        print(table(rows))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
