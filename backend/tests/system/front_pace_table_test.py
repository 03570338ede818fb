#!/usr/bin/env python3
"""The HTTP front's pace judges only the client: the service stopped for longer than the reply
pace's gap mid-listing and mid-export (both read whole, no reset), a 96 KiB import at 64 kbit/s
(200; the former floor cut it), an export whose first 2 MiB are read at 1 Mbit/s (whole), an 8 MB body from a
remote caller without a session (its 403 read) and a body at a byte a second (408 within 30 s of
waiting). The full sizes run in bench/front-slow-clients.
Usage: front_pace_table_test.py <service executable>"""
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from front_pace import run_rows, table
from front_slow_clients import add_remote_addresses
from running_service import in_private_network


def main():
    outer = in_private_network()
    if outer is not None:
        return outer
    add_remote_addresses()
    tmp = tempfile.mkdtemp(prefix="tvq-front-pace-")
    try:
        rows = run_rows(sys.argv[1], tmp, rules=4, export_slow_bytes=2 * 1024 * 1024)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print(table(rows))
    failed = [r for r in rows if r.problems]
    for r in failed:
        print(f"FAILED: {r.name}: {r.problems}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
