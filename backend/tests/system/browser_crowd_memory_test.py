#!/usr/bin/env python3
"""Browsers that never read, from 39 loopback addresses, while rules keep throwing errors into the
live log: the service's memory stays within the browsers' byte budget (peak under 300 MB) and goes
back once they leave (within 60 MB of idle), a second crowd on the same service keeping no more.
Cases: 2,500 browsers beside 200 rules with ~1.9 KB errors; 624 browsers, twice, beside 20 rules
with ~900 KB errors (blocks of that size are freed between smaller ones that outlive them).
Prints the figures.
Usage: browser_crowd_memory_test.py <service executable>
"""
import os
import resource
import shutil
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from noisy_crowd import row, rss_mb, run_crowd, upgrade  # noqa: E402
from running_service import HANG_SECONDS, call, free_port, in_private_network, start_service, stop  # noqa: E402

ADDRESSES = 39
PEAK_MB = 300
BACK_WITHIN_MB = 60
# (name, browsers, rules, bytes of each error, seconds the crowd stays, crowds one after another)
CASES = [
    ("long lines", 2500, 200, 1900, 20.0, 1),
    ("errors of 900 KB", 624, 20, 900_000, 5.0, 2),
]


def crowd_case(service, name, browsers, rules, error_bytes, hold_seconds, crowds):
    tmp = tempfile.mkdtemp(prefix="tvq-browser-crowd-")
    port = free_port()
    svc = None
    try:
        svc = start_service(service, tmp, port)
        names, idle = None, None
        for crowd in range(1, crowds + 1):
            figures = run_crowd(svc.pid, port, tmp, browsers, ADDRESSES, rules=rules, error_bytes=error_bytes,
                                hold_seconds=hold_seconds, names=names, idle=idle)
            names, idle = figures["names"], figures["idle"]
            print(f"{name}, crowd {crowd}: {row(figures)}")
            assert figures["taken"] > browsers * 9 // 10, figures
            assert figures["peak"] < PEAK_MB, f"peak {figures['peak']:.0f} MB, not under {PEAK_MB} MB"

            # Memory comes back once the crowd left, against the idle before the first crowd:
            # waited for, not timed (the bench gives the time).
            deadline = time.monotonic() + HANG_SECONDS
            while rss_mb(svc.pid) - idle >= BACK_WITHIN_MB and time.monotonic() < deadline:
                time.sleep(0.2)
            back = rss_mb(svc.pid)
            print(f"{name}, after crowd {crowd} closed: {figures['after'] - idle:+.0f} MB over idle at 10 s, "
                  f"{back - idle:+.0f} MB once waited for")
            assert back - idle < BACK_WITHIN_MB, f"{name}: {back:.0f} MB against idle {idle:.0f} MB"

        # The service is whole: it answers and takes a browser again.
        assert call(port, "GET", "/health")["status"] == "ok"
        s, status, reason = upgrade(port, "127.0.0.200")
        assert s is not None, (status, reason)
        s.close()
    finally:
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    service = sys.argv[1]
    outer = in_private_network()
    if outer is not None:
        return outer
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    want = 2 * max(case[1] for case in CASES) + 1024  # the crowd's sockets here and the service's two per browser
    if hard != resource.RLIM_INFINITY and hard < want:
        print(f"skipped: descriptor limit {hard} below {want}")
        return 77
    resource.setrlimit(resource.RLIMIT_NOFILE, (want, hard))
    for case in CASES:
        crowd_case(service, *case)
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
