#!/usr/bin/env python3
"""200 data point subscribes at once to an Ember+ console silent for 20 s, longer than the node's
path lookup: every one is subscribed once it answers (see owed_subscribes.py).
Usage: owed_subscribes_timed_out_test.py <service executable>"""
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from owed_subscribes import run

if __name__ == "__main__":
    sys.exit(run(hang=20.0))
