#!/usr/bin/env python3
"""Every node kind that talks to a device, on a silent and on a trickling device (and, for mail,
one that goes quiet after STARTTLS; for Ember+, one that never answers a directory request):
40 concurrent tree, write and action requests from two loopback addresses each get an answer
within the kind's deadline (a result, or 503 with the reason when the caller's own wait ran out
or a flood of callers fills the device's share of parked workers), /health from a third address
answers throughout, and SIGTERM ends the service while requests are pending. Each client asks
once here; bench/nodes/device-waits/run asks twice.

Beside them, callers whose rules write to HTTP devices (device_wait_bursts.py): 16 and 32
concurrent value posts and hand firings to a healthy device answering in 0.3 s all get 200 and
every write arrives; 20 hand firings to a healthy 10 ms device while 50 callers fire a rule to a
4.7 s device all get 200; 20 callers firing in turn at a healthy 10 ms device beside five 4.7 s
devices each flooded by 64 callers all get 200 and /health stays within its margin; every caller of a silent device is answered with its reason within
the deadline plus the wait bound; /health answers throughout every row. Times are printed, not
asserted. The figures are printed as tables.
Usage: device_waits_table_test.py <service executable> [kind ...]"""
import sys
import threading

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import device_wait_bursts
from device_waits import all_cases, run_cases, table
from running_service import in_private_network


def main():
    outer = in_private_network()
    if outer is not None:
        return outer
    kinds = sys.argv[2:]
    rows = []
    # The burst rows run beside the cases (they only need the HTTP REST kind).
    bursts = threading.Thread(target=lambda: rows.extend(
        device_wait_bursts.run_rows(sys.argv[1], device_wait_bursts.all_rows())))
    if not kinds or "http-rest" in kinds:
        bursts.start()
    results = run_cases(sys.argv[1], all_cases(kinds), rounds=1)
    if bursts.is_alive():
        bursts.join()
    print(table(results))
    print()
    print(device_wait_bursts.table(rows))
    failed = 0
    for r in results:
        if r.problems:
            failed += 1
            print(f"FAILED: {r.kind} on a {r.peer} device: {r.problems}", file=sys.stderr)
    for r in rows:
        if r.problems:
            failed += 1
            print(f"FAILED: {r.name}: {r.problems}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
