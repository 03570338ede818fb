#!/usr/bin/env python3
"""The HTTP front's pace judges only the client: the service stopped for longer than the reply
pace's gap mid-listing and mid-export (both read whole, no reset), a 96 KiB import at 64 kbit/s
(200; the former floor cut it), an export whose first 2 MiB are read at 1 Mbit/s (whole), an 8 MB body from a
remote caller without a session (its 403 read) and a body at a byte a second (408 within 30 s of
waiting). The full sizes run in bench/front-slow-clients.
Usage: front_pace_table_test.py <service executable>"""
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from front_pace import run_rows, table
from front_slow_clients import add_remote_addresses
from running_service import run_table


if __name__ == "__main__":
    sys.exit(run_table(lambda tmp: run_rows(sys.argv[1], tmp, rules=4, export_slow_bytes=2 * 1024 * 1024), table,
                       "tvq-front-pace-", add_remote_addresses))
