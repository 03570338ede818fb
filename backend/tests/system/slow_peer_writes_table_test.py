#!/usr/bin/env python3
"""Every node kind that writes to a device, against a healthy device that answers every
exchange 0.3 s late: eight rule firings from eight source nodes at once and two rules of two
more sources 10 ms apart all reach the device, the pair in the order sent where the kind's
exchanges with one device run one after another; SIGTERM then ends the service cleanly. The
figures are printed as a table.
Usage: slow_peer_writes_table_test.py <service executable> [kind ...]"""
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from running_service import in_private_network
from slow_peer_writes import prepare, run_cases, table, targets


def main():
    prepare(sys.argv[1], targets(sys.argv[2:]))  # installs what needs the network, once
    outer = in_private_network()
    if outer is not None:
        return outer
    results = run_cases(sys.argv[1], targets(sys.argv[2:]))
    print(table(results))
    failed = [r for r in results if r.problems]
    for r in failed:
        print(f"FAILED: {r.kind} on a healthy slow device: {r.problems}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
