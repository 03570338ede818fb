#!/usr/bin/env python3
"""Readers of replies hold no worker: three times the service's workers (48) of stopped readers of
the web application's script from three remote addresses are held while /health from loopback and
a logged-in GET /api/rules from a fourth address go on being answered; no standby worker threads
start for them (the loop sends their replies); the reply's pace cuts them all ("not read" in the
log). A connection whose reply the loop sent is kept alive: its next requests are answered on it.
Pass or fail rests on hang deadlines and thread counts; the times are printed as a table.
Usage: front_reply_readers_table_test.py <service executable>"""
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from front_reply_readers import Service, ethernet_sized_network, keep_alive_row, readers_row, table
from running_service import run_table

WORKERS = 16  # the service's default "http.threads"
# Threads the service may start beside its own while the readers are held (none for them: a
# worker that waited on a reader gave its place to a standby thread, up to one per worker).
OTHER_THREADS = 4


def rows_of(executable, tmp):
    svc = Service(executable, tmp)
    try:
        rows = [keep_alive_row(svc)]
        row = readers_row(svc, f"{3 * WORKERS} stopped readers, 3 remote addresses", 3 * WORKERS)
        if row.threads_most > row.threads_idle + OTHER_THREADS:
            row.problems.append(f"threads rose from {row.threads_idle} to {row.threads_most} while the readers were held")
        rows.append(row)
        return rows
    finally:
        svc.stop()


if __name__ == "__main__":
    sys.exit(run_table(lambda tmp: rows_of(sys.argv[1], tmp), table, "tvq-reply-readers-", ethernet_sized_network))
