#!/usr/bin/env python3
"""Slow clients do not hold the HTTP front: for each kind (trickled bodies, a trickled login from a
remote host without a session, pipelined requests never read from two remote addresses, stalled
export readers on loopback) /health from loopback keeps answering, a 4 MB import and a rule add
succeed, the service lets go of the slow clients and its memory comes back. The figures are printed
as a table.
Usage: front_slow_clients_table_test.py <service executable>"""
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from front_slow_clients import add_remote_addresses, run_rows, table
from running_service import run_table


if __name__ == "__main__":
    sys.exit(run_table(lambda tmp: run_rows(sys.argv[1], tmp), table, "tvq-front-slow-", add_remote_addresses))
