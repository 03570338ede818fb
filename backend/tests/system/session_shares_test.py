#!/usr/bin/env python3
"""No client's logins end another user's session, and whoever knows the password keeps no
newcomer out. Ten users log in from addresses of their own; one address then logs in 64 times
more (four browsers at a time, each again after Retry-After): its own first session ends
("too-many-logins"), no user's does. Then a client sends the right password without a cookie from
300 addresses, back to back, while every 2 s a newcomer from an address of its own logs in (again
after Retry-After): at least 3 in 4 of them get in within 10 s, and every user's session is still
live after it.
Usage: session_shares_test.py <service executable>
"""
import shutil
import sys
from concurrent.futures import ThreadPoolExecutor
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from password_guessers import PASSWORD, Flood, add_addresses, ask, config, login, login_until_in
from running_service import free_port, in_private_network, start_service, stop

PROXY = "10.79.0.1"
USERS = [f"10.79.9.{i + 1}" for i in range(10)]
ONE_CLIENT = "10.79.9.100"
HOLDER = [f"10.82.{i // 250}.{i % 250 + 1}" for i in range(300)]
NEWCOMERS = [f"10.81.1.{i + 1}" for i in range(20)]
CROWD_SECONDS = 20


def session_of(port, source):
    a = login(port, source, PASSWORD)
    assert a.status == 200, (source, a)
    return a.cookies["tvq_session"]


def refusal(port, source, session):
    """None while the session lets its user in; the reason it was refused otherwise."""
    a = ask(port, "GET", "/api/nodes", source=source, headers={"Cookie": f"tvq_session={session}"})
    return None if a.status == 200 else (a.status, a.body)


def users_still_in(port, users, what):
    ended = {source: why for source, session in users.items() if (why := refusal(port, source, session))}
    assert not ended, (what, ended)


def main():
    outer = in_private_network()
    if outer is not None:
        return outer
    add_addresses([PROXY, ONE_CLIENT] + USERS + HOLDER + NEWCOMERS)
    tmp = tempfile.mkdtemp(prefix="tvq-session-shares-")
    svc = None
    try:
        port = free_port()
        svc = start_service(sys.argv[1], tmp, port, config(PROXY))
        assert ask(port, "POST", "/api/password", {"password": PASSWORD}).status == 200
        users = {source: session_of(port, source) for source in USERS}

        first = session_of(port, ONE_CLIENT)
        started = time.monotonic()
        with ThreadPoolExecutor(4) as browsers:  # four browsers of it, each logging in 16 times
            answers = list(browsers.map(lambda _: login_until_in(port, ONE_CLIENT)[0], range(64)))
        seconds = time.monotonic() - started
        assert all(a.status == 200 for a in answers), [a for a in answers if a.status != 200]
        status, body = refusal(port, ONE_CLIENT, first)
        assert status == 401 and body.get("reason") == "too-many-logins", (status, body)
        users_still_in(port, users, "after one client's 65 logins")
        print(f"one address logged in 65 times ({seconds:.2f} s for the last 64): its first session ended, "
              "no user's")

        crowd = Flood(port, 300, callers=[(source, None) for source in HOLDER], password=PASSWORD)
        newcomers = []
        try:
            time.sleep(2)  # the crowd under way
            for source in NEWCOMERS[:CROWD_SECONDS // 2]:
                started = time.monotonic()
                newcomers.append(login_until_in(port, source)[0])
                time.sleep(max(0.0, 2.0 - (time.monotonic() - started)))
        finally:
            counts = crowd.close()
        users_still_in(port, users, "after the password holder's crowd")
    finally:
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)
    quick = [a for a in newcomers if a.status == 200 and a.seconds <= 10]
    print(f"the right password from 300 addresses back to back: answers {dict(sorted(counts.items(), key=str))}; "
          f"newcomers in within 10 s {len(quick)} of {len(newcomers)}, slowest {max(a.seconds for a in newcomers):.2f} s")
    assert counts.get(200), counts
    assert all(a.status == 200 for a in newcomers), [a for a in newcomers if a.status != 200]
    assert 4 * len(quick) >= 3 * len(newcomers), newcomers
    return 0


if __name__ == "__main__":
    sys.exit(main())
