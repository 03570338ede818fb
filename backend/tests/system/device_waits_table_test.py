#!/usr/bin/env python3
"""Every node kind that talks to a device, on a silent and on a trickling device (and, for mail,
one that goes quiet after STARTTLS; for Ember+, one that never answers a directory request):
40 concurrent tree, write and action requests from two loopback addresses each get an answer
within the kind's deadline (a result, or 503 with the reason past the bound of HTTP workers
that wait on devices), /health from a third address answers throughout, and SIGTERM ends
the service while requests are pending. The figures are printed as a table.
Usage: device_waits_table_test.py <service executable> [kind ...]"""
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from device_waits import all_cases, run_cases, table
from running_service import in_private_network


def main():
    outer = in_private_network()
    if outer is not None:
        return outer
    results = run_cases(sys.argv[1], all_cases(sys.argv[2:]))
    print(table(results))
    failed = [r for r in results if r.problems]
    for r in failed:
        print(f"FAILED: {r.kind} on a {r.peer} device: {r.problems}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
