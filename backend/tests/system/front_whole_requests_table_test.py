#!/usr/bin/env python3
"""Strangers and slow uploads hold no worker, no budget and no descriptors for long: for each crowd
(chunked login bodies trickled by strangers from many addresses, strangers declaring a body and
sending nothing, strangers holding refused 64 MiB bodies, logged-in clients with slow 64 MiB imports
beside a 2 MB import, strangers past a low limit of descriptors, strangers holding long unfinished
heads, whose memory stays within the front's bound) /health from a remote address and
from loopback and logins keep answering. The figures are printed as a table.
Usage: front_whole_requests_table_test.py <service executable>"""
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from front_whole_requests import add_addresses, run_rows, table
from running_service import run_table


if __name__ == "__main__":
    sys.exit(run_table(lambda tmp: run_rows(sys.argv[1], tmp), table, "tvq-front-whole-",
                       lambda: add_addresses(48)))
