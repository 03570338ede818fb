#!/usr/bin/env python3
"""2,500 browsers that never read, from 39 loopback addresses, while rules keep throwing long
errors into the live log: the service's memory stays within the browsers' byte budget (peak
under 300 MB) and goes back once they leave (within 60 MB of idle). Prints the figures.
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

BROWSERS = 2500
ADDRESSES = 39
PEAK_MB = 300
BACK_WITHIN_MB = 60


def main():
    service = sys.argv[1]
    outer = in_private_network()
    if outer is not None:
        return outer
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    want = 2 * BROWSERS + 1024  # the crowd's sockets here and the service's two per browser
    if hard != resource.RLIM_INFINITY and hard < want:
        print(f"skipped: descriptor limit {hard} below {want}")
        return 77
    resource.setrlimit(resource.RLIMIT_NOFILE, (want, hard))
    tmp = tempfile.mkdtemp(prefix="tvq-browser-crowd-")
    port = free_port()
    svc = None
    try:
        svc = start_service(service, tmp, port)
        figures = run_crowd(svc.pid, port, tmp, BROWSERS, ADDRESSES)
        print(row(figures))
        assert figures["taken"] > BROWSERS * 9 // 10, figures
        assert figures["peak"] < PEAK_MB, f"peak {figures['peak']:.0f} MB, not under {PEAK_MB} MB"

        # Memory comes back once the crowd left: waited for, not timed (the bench gives the time).
        started = time.monotonic()
        deadline = started + HANG_SECONDS
        while rss_mb(svc.pid) - figures["idle"] >= BACK_WITHIN_MB and time.monotonic() < deadline:
            time.sleep(0.2)
        back = rss_mb(svc.pid)
        print(f"after the crowd closed: {figures['after'] - figures['idle']:+.0f} MB over idle at 10 s, "
              f"{back - figures['idle']:+.0f} MB once waited for")
        assert back - figures["idle"] < BACK_WITHIN_MB, f"{back:.0f} MB against idle {figures['idle']:.0f} MB"

        # The service is whole: it answers and takes a browser again.
        assert call(port, "GET", "/health")["status"] == "ok"
        s, status, reason = upgrade(port, "127.0.0.200")
        assert s is not None, (status, reason)
        s.close()
    finally:
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
