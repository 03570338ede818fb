#!/usr/bin/env python3
"""A legitimate slow link is not cut: a 20 MB configuration import sent at 1 Mbit/s and an export
read at 1 Mbit/s, both from loopback, complete (about 160 s each).
Usage: front_slow_link_test.py <service executable>"""
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from front_slow_clients import slow_link
from running_service import in_private_network


def main():
    outer = in_private_network()
    if outer is not None:
        return outer
    tmp = tempfile.mkdtemp(prefix="tvq-front-slow-link-")
    try:
        status, sent, import_s, got, export_s = slow_link(sys.argv[1], tmp)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print(f"import of {sent} bytes at 1 Mbit/s: {status} after {import_s:.1f} s; "
          f"export of {got} bytes read at 1 Mbit/s in {export_s:.1f} s")
    assert status == 200, status
    assert got > 19_000_000, got
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
