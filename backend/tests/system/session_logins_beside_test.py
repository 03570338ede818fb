#!/usr/bin/env python3
"""A session's login is one browser's login, checked like anyone's: four sessions send the right
password back to back from ten connections each (their live session cookie alone) while ten
browsers with a device cookie and ten without log in every 6 s, each again after a busy
refusal's Retry-After. Every browser gets in every time, and no answer waits 30 s to be refused.
How many got in within 2 s is printed; the bench, with 300 connections, holds it to 3 in 4.
Usage: session_logins_beside_test.py <service executable>
"""
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from password_guessers import PASSWORD, add_addresses, ask, config, logins_beside_sessions
from running_service import free_port, in_private_network, start_service, stop

PROXY = "10.79.0.1"
SESSIONS = [f"10.79.6.{i + 1}" for i in range(4)]
KNOWN = [f"10.79.7.{i + 1}" for i in range(10)]
NEW = [f"10.79.8.{i + 1}" for i in range(10)]
SECONDS = 20


def main():
    outer = in_private_network()
    if outer is not None:
        return outer
    add_addresses([PROXY] + SESSIONS + KNOWN + NEW)
    tmp = tempfile.mkdtemp(prefix="tvq-session-logins-")
    svc = None
    try:
        port = free_port()
        svc = start_service(sys.argv[1], tmp, port, config(PROXY, "::"))
        assert ask(port, "POST", "/api/password", {"password": PASSWORD}, "::1").status == 200
        logins, counts = logins_beside_sessions(port, SESSIONS, KNOWN, NEW, 40, SECONDS)
    finally:
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)
    quick = sum(1 for a in logins if a.status == 200 and a.seconds <= 2.0)
    print(f"sessions' answers {dict(sorted(counts.items(), key=str))}; browsers' logins {len(logins)}, "
          f"in within 2 s {quick}, slowest {max(a.seconds for a in logins):.2f} s, slowest single answer "
          f"{max(a.slowest_try for a in logins):.2f} s")
    assert counts.get(200, 0) > 0, counts
    assert all(a.status == 200 for a in logins), [a for a in logins if a.status != 200]
    assert all(a.slowest_try < 30 for a in logins), "an answer waited 30 s"
    return 0


if __name__ == "__main__":
    sys.exit(main())
