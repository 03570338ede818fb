#!/usr/bin/env python3
"""Prints the device-wait table (backend/tests/system/device_waits.py) for a service executable,
as a Markdown table for bench/RESULTS.md (each client asking twice), then the burst rows
(backend/tests/system/device_wait_bursts.py: value posts and hand firings whose rules write to
HTTP devices, healthy, slow and silent), then the slow-peer write table
(backend/tests/system/slow_peer_writes.py: writes sent and arrived against a healthy device
that answers 0.3 s late, and the time until a burst of eight firings had all arrived). The
cases run four at a time, each on a service of its own inside a network namespace that has
only loopback.
Usage: run.py <service executable> [--only-slow-peer] [kind ...]"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "backend", "tests",
                                "system"))
import device_wait_bursts  # noqa: E402
import slow_peer_writes  # noqa: E402
from device_waits import all_cases, run_cases, table  # noqa: E402
from running_service import in_private_network  # noqa: E402


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    outer = in_private_network()
    if outer is not None:
        return outer
    kinds = [k for k in sys.argv[2:] if k != "--only-slow-peer"]
    if "--only-slow-peer" not in sys.argv:
        results = run_cases(sys.argv[1], all_cases(kinds))
        print(table(results))
        for r in results:
            for problem in r.problems:
                print(f"- {r.kind} / {r.peer}: {problem[:300]}")
        print()
        rows = device_wait_bursts.run_rows(sys.argv[1], device_wait_bursts.all_rows())
        print(device_wait_bursts.table(rows))
        for r in rows:
            for problem in r.problems:
                print(f"- {r.name}: {problem[:300]}")
        print()
    results = slow_peer_writes.run_cases(sys.argv[1], slow_peer_writes.targets(kinds))
    print(slow_peer_writes.table(results))
    for r in results:
        for problem in r.problems:
            print(f"- {r.kind} / healthy slow device: {problem[:300]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
