#!/usr/bin/env python3
"""Password guessers pay before the service does, and one client's guesses lock out no other.
Behind a trusted proxy, the throttle keys on the client the proxy forwards: a guesser there is
locked out while a user beside it logs in. A caller that is no trusted proxy cannot pick its key
with "X-Forwarded-For". While a crowd of addresses guesses back to back, password checks are
turned away busy (503 with Retry-After) rather than run, loopback's /health and login are
answered, a right login from a fresh address gets in, each busy refusal an answer, and that
session's password change is checked in its turn; the service then stops in its usual time while
the crowd still guesses.
Usage: password_guessing_test.py <service executable>
"""
import shutil
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from password_guessers import (PASSWORD, WRONG, Guessers, add_addresses, ask, config, forwarded_for,
                               login)
from running_service import HANG_SECONDS, free_port, in_private_network, start_service, stop, wait_for

PROXY = "10.79.0.1"
STRANGER = "10.79.0.2"
FRESH = "10.79.0.3"
CROWD = [f"10.79.1.{i + 1}" for i in range(24)]
# The fifth wrong password starts a lock-out; a few more tries than that must meet it.
LOCKED_WITHIN = 8


def wrong_until_locked(port, source, headers_of):
    """Wrong passwords until a 429 (the lock-out) comes; the answers."""
    answers = []
    for i in range(LOCKED_WITHIN):
        a = login(port, source, WRONG, headers_of(i))
        answers.append(a)
        if a.status == 429:
            assert a.retry_after, a
            return answers
        assert a.status == 401, answers
    raise AssertionError(f"no lock-out after {LOCKED_WITHIN} wrong passwords: {answers}")


def logs_in(a):
    return a.status == 200 and a.body == {"ok": True}


def behind_the_proxy(port):
    guesser = forwarded_for("10.9.0.66")
    wrong_until_locked(port, PROXY, lambda i: guesser)
    for headers in (forwarded_for("10.9.0.7"), {"Forwarded": "for=10.9.0.8;proto=http"},
                    forwarded_for("203.0.113.5, 10.9.0.10")):
        # The guesser locked out again if its last lock-out has run out meanwhile (a wrong
        # password then starts a longer one), and the user right after it.
        wrong_until_locked(port, PROXY, lambda i: guesser)
        a = login(port, PROXY, PASSWORD, headers)
        assert logs_in(a), (headers, a)


def stranger_naming_clients(port):
    # Each wrong password names another client, yet the lock-out comes as for one client: all
    # count against the stranger's own address.
    wrong_until_locked(port, STRANGER, lambda i: forwarded_for(f"10.9.0.{20 + i}"))
    a = login(port, PROXY, PASSWORD, forwarded_for("10.9.0.20"))
    assert logs_in(a), ("the client the stranger named is not locked out", a)


def beside_a_crowd(port, stop_service):
    """Ends with the service stopped while the crowd still guesses: every wait ends with it."""
    crowd = Guessers(port, [(source, None) for source in CROWD for _ in range(2)])
    try:
        wait_for(lambda: crowd.seen("busy") > 0, what=f"a busy refusal among the guessers ({crowd.counts})")
        busy = crowd.busy_answer
        assert busy.body["error"].startswith("password checks are busy") and int(busy.retry_after) >= 1, busy
        health = ask(port, "GET", "/health")
        assert health.status == 200, health
        a = login(port, "127.0.0.1", PASSWORD)
        assert logs_in(a), ("loopback never waits behind guessers", a)
        tries = []
        while not tries or not logs_in(tries[-1]):
            assert sum(t.seconds for t in tries) < HANG_SECONDS, tries
            a = login(port, FRESH, PASSWORD)
            assert logs_in(a) or a.busy, ("a fresh address is answered: in, or busy", a)
            tries.append(a)
            if a.busy:
                time.sleep(float(a.retry_after))  # the client's pace: it comes back when told
        # A caller with a session changes the password (to the same one) beside the crowd: its
        # check is one browser's, and waits its turn ahead of guessers, who do not wait.
        a = ask(port, "POST", "/api/password", {"password": PASSWORD, "currentPassword": PASSWORD}, FRESH,
                {"Cookie": tries[-1].cookie})
        assert a.status == 200, ("a session's check waits its turn, never behind guessers", a)
        stop_service()
    finally:
        crowd.close()
    assert crowd.seen(200) == 0, crowd.counts
    print(f"crowd of {len(CROWD)} x 2 guessers: {crowd.counts}; the fresh address got in at try {len(tries)}")


def main():
    outer = in_private_network()
    if outer is not None:
        return outer
    add_addresses([PROXY, STRANGER, FRESH] + CROWD)
    tmp = tempfile.mkdtemp(prefix="tvq-password-guessing-")
    svc = None
    stopped = []
    try:
        port = free_port()
        svc = start_service(sys.argv[1], tmp, port, config(PROXY))
        assert ask(port, "POST", "/api/password", {"password": PASSWORD}).status == 200
        behind_the_proxy(port)
        stranger_naming_clients(port)
        beside_a_crowd(port, lambda: stopped.append(stop(svc)))
    finally:
        if not stopped:
            stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)
    print("guessers were refused before the hash; other clients got in")
    return 0


if __name__ == "__main__":
    sys.exit(main())
