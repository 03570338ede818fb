#!/usr/bin/env python3
"""A session its browser keeps using is never ended by other logins from its own address. A browser
logs in, and so does a colleague behind the same address who then sends nothing; a script on the
same address then logs in 128 times without a cookie (four at a time), while the browser sends a
request after each round of logins: every one of its requests is let in. The session ended for room
is the one least recently used (the colleague's first), and its next request is told why: 401,
reason "too-many-logins", "login required: signed out because too many sessions were opened from
this address".
Usage: session_in_use_test.py <service executable>
"""
import shutil
import sys
from concurrent.futures import ThreadPoolExecutor
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from password_guessers import PASSWORD, add_addresses, ask, config, login_until_in
from running_service import free_port, in_private_network, start_service, stop

PROXY = "10.79.0.1"
OFFICE = "10.79.9.100"
SCRIPT_LOGINS = 128
AT_ONCE = 4
ENDED = {"error": "login required: signed out because too many sessions were opened from this address",
         "ok": False, "reason": "too-many-logins"}


def session_of(port, source):
    a, _ = login_until_in(port, source)
    assert a.status == 200, (source, a)
    return a.cookies["tvq_session"]


def use(port, session):
    """The browser's request with its session: (status, body)."""
    a = ask(port, "GET", "/api/nodes", source=OFFICE, headers={"Cookie": f"tvq_session={session}"})
    return a.status, a.body


def main():
    outer = in_private_network()
    if outer is not None:
        return outer
    add_addresses([PROXY, OFFICE])
    tmp = tempfile.mkdtemp(prefix="tvq-session-in-use-")
    svc = None
    try:
        port = free_port()
        svc = start_service(sys.argv[1], tmp, port, config(PROXY))
        assert ask(port, "POST", "/api/password", {"password": PASSWORD}).status == 200
        browser = session_of(port, OFFICE)
        colleague = session_of(port, OFFICE)  # logged in, then away from the desk
        assert use(port, browser)[0] == 200
        refused = []
        started = time.monotonic()
        with ThreadPoolExecutor(AT_ONCE) as script:
            for done in range(0, SCRIPT_LOGINS, AT_ONCE):
                answers = list(script.map(lambda _: login_until_in(port, OFFICE)[0], range(AT_ONCE)))
                assert all(a.status == 200 for a in answers), [a for a in answers if a.status != 200]
                status, body = use(port, browser)
                if status != 200:
                    refused.append((done + AT_ONCE, status, body))
        seconds = time.monotonic() - started
        assert not refused, f"the browser in use was refused after logins {refused[:3]}"
        colleague_now = use(port, colleague)
    finally:
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)
    print(f"{SCRIPT_LOGINS} logins from the browser's own address in {seconds:.2f} s: the browser's "
          f"{SCRIPT_LOGINS // AT_ONCE} requests all let in; the colleague's idle session: {colleague_now}")
    assert colleague_now == (401, ENDED), colleague_now
    return 0


if __name__ == "__main__":
    sys.exit(main())
