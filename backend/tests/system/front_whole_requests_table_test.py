#!/usr/bin/env python3
"""Strangers and slow uploads hold no worker, no budget and no descriptors for long: for each crowd
(chunked login bodies trickled by strangers from many addresses, strangers declaring a body and
sending nothing, strangers holding refused 64 MiB bodies, logged-in clients with slow 64 MiB imports
beside a 2 MB import, strangers past a low limit of descriptors) /health from a remote address and
from loopback and logins keep answering. The figures are printed as a table.
Usage: front_whole_requests_table_test.py <service executable>"""
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from front_whole_requests import add_addresses, run_rows, table
from running_service import in_private_network


def main():
    outer = in_private_network()
    if outer is not None:
        return outer
    add_addresses(16)
    tmp = tempfile.mkdtemp(prefix="tvq-front-whole-")
    try:
        rows = run_rows(sys.argv[1], tmp)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print(table(rows))
    failed = [r for r in rows if r.problems]
    for r in failed:
        print(f"FAILED: {r.name}: {r.problems}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
