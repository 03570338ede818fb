#!/usr/bin/env python3
"""Every node kind with a deadline, on a device that misses one deadline and then answers in
0.3 s: bursts of ten firings from ten sources, 2 s and LATER seconds after the miss, all
arrive; a device silent for a while refuses firings at once with the reason, and once it
answers again every write fired 2 s or more later arrives. A source whose rules write to a
silent and a healthy HTTP device fires 50 times at 10/s: the healthy one gets all 50, and at
most two writes to the silent one wait for it (the miss, and the ask that finds it still silent). The figures are printed as a table.
TVQ_RECOVERY_LATER and TVQ_RECOVERY_SILENT_FOR give the later burst's and the silence's
seconds (4 and 3 here; 60 and 30 for the full figures).
Usage: device_recovery_table_test.py <service executable> [kind ...]"""
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from device_recovery import kinds, prepare, run_kinds, run_pair, table
from running_service import in_private_network


def main():
    prepare(sys.argv[1], kinds(sys.argv[2:]))  # installs what needs the network, once
    outer = in_private_network()
    if outer is not None:
        return outer
    rows = run_kinds(sys.argv[1], kinds(sys.argv[2:]))
    pair = run_pair(sys.argv[1]) if len(sys.argv) < 3 else None
    print(table(rows, pair))
    failed = False
    for r in rows:
        if r.problems:
            failed = True
            print(f"FAILED: {r.kind}: {r.problems}", file=sys.stderr)
    if pair and pair.problems:
        failed = True
        print(f"FAILED: the source with a silent and a healthy device: {pair.problems}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
