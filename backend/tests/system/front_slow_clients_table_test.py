#!/usr/bin/env python3
"""Slow clients do not hold the HTTP front: for each kind (trickled bodies, a trickled login from a
remote host without a session, pipelined requests never read from two remote addresses, stalled
export readers on loopback) /health from loopback keeps answering, a 4 MB import and a rule add
succeed, the service lets go of the slow clients and its memory comes back. The figures are printed
as a table.
Usage: front_slow_clients_table_test.py <service executable>"""
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from front_slow_clients import add_remote_addresses, run_rows, table
from running_service import in_private_network


def main():
    outer = in_private_network()
    if outer is not None:
        return outer
    add_remote_addresses()
    tmp = tempfile.mkdtemp(prefix="tvq-front-slow-")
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
