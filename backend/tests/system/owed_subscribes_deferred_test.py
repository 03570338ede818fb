#!/usr/bin/env python3
"""200 data point subscribes at once to an Ember+ console silent for 5 s, within the node's path
lookup: those deferred past the device's bound are subscribed too (see owed_subscribes.py).
Usage: owed_subscribes_deferred_test.py <service executable>"""
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from owed_subscribes import run

if __name__ == "__main__":
    sys.exit(run(hang=5.0))
