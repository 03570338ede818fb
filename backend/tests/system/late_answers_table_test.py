#!/usr/bin/env python3
"""A device that answered once late loses no write and ends at the last value; a silent device
costs a source at most two deadlines; a device that missed once is written again at once beside
six failing silent ones; a value post and a script run that reach a failing device answer 200
with every other write done once (late_answers.py); a device that answers its check but never
its writes costs its source's other rules at most two deadlines at every firing, is refused with
the reason and is written again once it answers (half_silent_device.py). The figures are printed
as a table.
Usage: late_answers_table_test.py <service executable>"""
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from device_wait_bursts import run_row
from half_silent_device import half_silent_row
from late_answers import all_rows, table
from running_service import run_each, run_table


if __name__ == "__main__":
    rows = all_rows() + [half_silent_row()]
    sys.exit(run_table(lambda _tmp: run_each(rows, lambda row_and_run: run_row(sys.argv[1], row_and_run), 3), table))
