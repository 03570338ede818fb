#!/usr/bin/env python3
"""The login line takes turns by what each client did, not by when it came; each case in a
service of its own, at the build's defaults.
Newcomers beside guessers: 300 addresses x 2 connections send wrong passwords (again 0.2 s after
each answer) while every 2 s a right login comes from an address that never tried: each is
answered (let in, or busy with Retry-After) long before the 30 s the line once kept it, and
newcomers get in, since every guessing address ranks behind them as soon as it has guessed wrong
or come back before its Retry-After (how many is the pace of checks: the bench holds it to 3 in 4).
An office beside sessions: four sessions send the right password with their session cookie on
300 connections (their browser's second login is told "one login at a time", which they ignore)
while 40 browsers behind one address log in at once, each again after Retry-After: all get in,
none waiting 30 s. The times are printed; the bench holds them to 2 s and 10 s.
Usage: login_line_turns_test.py <service executable>
"""
import shutil
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from password_guessers import (PASSWORD, Flood, add_addresses, ask, config, login, login_burst,
                               sessions_crowd)
from running_service import free_port, in_private_network, start_service, stop

PROXY = "10.79.0.1"
GUESSERS = [f"10.80.{i // 250}.{i % 250 + 1}" for i in range(300)]
NEWCOMERS = [f"10.81.0.{i + 1}" for i in range(40)]
OFFICE = "10.79.5.1"
SESSIONS = [f"10.79.6.{i + 1}" for i in range(4)]
FLOOD_SECONDS = 20
# No answer comes near the 30 s a login once waited in line before it was refused.
NEVER_AS_LONG = 15


def service(executable, what):
    tmp = tempfile.mkdtemp(prefix=f"tvq-login-line-{what}-")
    port = free_port()
    svc = start_service(executable, tmp, port, config(PROXY))
    assert ask(port, "POST", "/api/password", {"password": PASSWORD}).status == 200
    return svc, port, tmp


def newcomers_beside_guessers(executable):
    svc, port, tmp = service(executable, "guessers")
    try:
        flood = Flood(port, 600, callers=[(source, None) for source in GUESSERS], pause=0.2)
        answers = []
        try:
            time.sleep(2)  # the flood under way
            for source in NEWCOMERS[:FLOOD_SECONDS // 2]:
                started = time.monotonic()
                answers.append(login(port, source, PASSWORD))
                time.sleep(max(0.0, 2.0 - (time.monotonic() - started)))
        finally:
            guesses = flood.close()
    finally:
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)
    let_in = [a for a in answers if a.status == 200]
    print(f"newcomers beside 300 x 2 guessers: {len(let_in)} of {len(answers)} let in, answered within 2 s "
          f"{sum(1 for a in answers if a.seconds <= 2.0)}, slowest {max(a.seconds for a in answers):.2f} s; "
          f"guessers' answers {dict(sorted(guesses.items(), key=str))}")
    assert not guesses.get(200), guesses
    assert all(a.status == 200 or a.busy for a in answers), answers
    assert all(a.seconds < NEVER_AS_LONG for a in answers), answers
    # How many get in is the pace of checks on this machine (the bench holds it to 3 in 4): here,
    # that a newcomer is let in beside the flood at all, and none waits for its answer.
    assert let_in, answers


def office_beside_sessions(executable):
    svc, port, tmp = service(executable, "sessions")
    try:
        crowd = sessions_crowd(port, SESSIONS, 300)
        try:
            time.sleep(2)  # the sessions under way
            answers, seconds, refusals = login_burst(port, [OFFICE] * 40, retry=True)
        finally:
            counts = crowd.close()
    finally:
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)
    print(f"an office of 40 beside four sessions on 300 connections: all in after {seconds:.2f} s, {refusals} "
          f"busy refusals, slowest single answer {max(a.slowest_try for a in answers):.2f} s; sessions' answers "
          f"{dict(sorted(counts.items(), key=str))}")
    assert all(a.status == 200 for a in answers), [a for a in answers if a.status != 200]
    assert all(a.slowest_try < NEVER_AS_LONG for a in answers), "an answer waited as long as the old line"
    assert counts.get(200), counts


def main():
    outer = in_private_network()
    if outer is not None:
        return outer
    add_addresses([PROXY, OFFICE] + GUESSERS + NEWCOMERS + SESSIONS)
    newcomers_beside_guessers(sys.argv[1])
    office_beside_sessions(sys.argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main())
