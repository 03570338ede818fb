#!/usr/bin/env python3
"""Browsers that logged in before get in through a distributed guess flood: 300 connections send
wrong passwords, each from an address not used just before (16,000 IPv4 addresses in rotation,
and every fifth from a fresh address of one IPv6 /64), while 10 browsers that hold a device cookie
log in every 6 s, two of them from inside the guessed /64, each again after a busy refusal's
Retry-After. Every one of them gets in (without the device line they were answered 503 while the
flood held every check), and /health from loopback is answered every time. How many got in within 2 s and /health's p99
are printed: on a small loaded machine they follow its pace, so the bench, which runs the flood
for 60 s, holds them to at least 3 in 4 and 0.5 s.
Usage: password_flood_test.py <service executable>
"""
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from password_guessers import (PASSWORD, Browser, add_addresses, add_flood_networks, ask, config,
                               flood_beside_browsers, percentile)
from running_service import free_port, in_private_network, start_service, stop

PROXY = "10.79.0.1"
BROWSERS = [f"10.79.3.{i + 1}" for i in range(8)] + ["fd00:77::b1", "fd00:77::b2"]
FLOOD_SECONDS = 20


def main():
    outer = in_private_network()
    if outer is not None:
        return outer
    add_addresses([PROXY] + BROWSERS[:8])
    add_flood_networks()
    tmp = tempfile.mkdtemp(prefix="tvq-password-flood-")
    svc = None
    try:
        port = free_port()
        svc = start_service(sys.argv[1], tmp, port, config(PROXY, "::"))
        assert ask(port, "POST", "/api/password", {"password": PASSWORD}, "::1").status == 200
        health, logins, guesses = flood_beside_browsers(port, [Browser(port, s) for s in BROWSERS], FLOOD_SECONDS,
                                                        retry=True)
    finally:
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)
    refused = [a for a in logins if a.status != 200]
    quick = [a for a in logins if a.seconds <= 2.0]
    print(f"flood {FLOOD_SECONDS} s, guessers' answers {dict(sorted(guesses.items(), key=str))}; "
          f"browsers' logins {len(logins)}, within 2 s {len(quick)}, slowest {max(a.seconds for a in logins):.2f} s "
          f"(slowest single answer {max(a.slowest_try for a in logins):.2f} s); "
          f"/health p99 {percentile(health, 0.99):.3f} s of {len(health)}")
    assert sum(guesses.values()) > 300 and not guesses.get(200), guesses
    assert not refused, refused
    # Every probe answered; its p99 against 0.5 s is the bench's figure, as the flood's own load
    # on a small machine moves it.
    assert all(t != float("inf") for t in health), sorted(health)[-5:]
    return 0


if __name__ == "__main__":
    sys.exit(main())
