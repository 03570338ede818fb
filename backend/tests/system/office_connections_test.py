#!/usr/bin/env python3
"""An office's browsers behind one address get their connections. 40 browsers of one address, each
logged in, open six kept-alive connections each (as a browser does to one host), a request on each:
all 240 answered, none refused. One login alone then opens all it can: it stops at its own 8 and all
but the last 16 of the address's 64 (429, with the reason), and every other browser of the office
still opens one more. At another address a caller without a login opens all it can: it stops at 48
(429), and a browser logged in there still opens its six.
Usage: office_connections_test.py <service executable>
"""
import http.client
import json
import shutil
import sys
from concurrent.futures import ThreadPoolExecutor
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from live_client_share_test import browser_login
from live_user_share_test import PASSWORD
from password_guessers import add_addresses, config
from running_service import HANG_SECONDS, free_port, in_private_network, request, start_service, stop

PROXY = "10.79.0.1"
OFFICE = "10.79.9.1"
ELSEWHERE = "10.79.9.2"
BROWSERS = 40
PER_BROWSER = 6  # connections a browser opens to one host
OWN = 8          # each login's own connections (HttpFrontLimits::ownConnectionsPerLogin)
PER_ADDRESS = 64
KEPT = 16        # of the address's, what no one holder takes
TOO_MANY = 4 * PER_ADDRESS


def connect(port, source, cookie, path="/api/manifest"):
    """A kept-alive connection from `source` with one request answered: (connection or None, status, body).
    The request is one whose answer keeps the connection (as a browser's of the app's files does)."""
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=HANG_SECONDS, source_address=(source, 0))
    headers = {"Cookie": cookie.removeprefix("Cookie: ").removesuffix("\r\n")} if cookie else {}
    try:
        c.request("GET", path, headers=headers)
        r = c.getresponse()
        body = r.read()
    except (ConnectionError, http.client.HTTPException) as e:
        c.close()
        return None, None, repr(e)
    if r.status != 200 or r.will_close:
        c.close()
        try:
            body = json.loads(body)
        except ValueError:
            pass
        return None, r.status, body
    return c, r.status, body


def open_until_refused(port, source, cookie, held):
    """Connections until one is refused: (how many opened, status, body of the refusal)."""
    opened = 0
    while opened < TOO_MANY:
        c, status, body = connect(port, source, cookie)
        if c is None:
            return opened, status, body
        held.append(c)
        opened += 1
    raise AssertionError(f"{opened} connections of one address taken")


def main():
    outer = in_private_network()
    if outer is not None:
        return outer
    add_addresses([PROXY, OFFICE, ELSEWHERE])
    tmp = tempfile.mkdtemp(prefix="tvq-office-connections-")
    port = free_port()
    svc = None
    held = []
    try:
        svc = start_service(sys.argv[1], tmp, port, config(PROXY))
        assert request(port, "POST", "/api/password", {"password": PASSWORD})[0] == 200
        with ThreadPoolExecutor(8) as pool:
            browsers = list(pool.map(lambda _: browser_login(port, OFFICE), range(BROWSERS)))

        started = time.monotonic()
        with ThreadPoolExecutor(BROWSERS) as pool:  # every browser at once, its six one after another
            tabs = list(pool.map(lambda cookie: [connect(port, OFFICE, cookie) for _ in range(PER_BROWSER)], browsers))
        seconds = time.monotonic() - started
        refused = [(status, body) for each in tabs for c, status, body in each if c is None]
        held += [c for each in tabs for c, _, _ in each if c is not None]
        assert not refused, f"{len(refused)} of the office's {BROWSERS * PER_BROWSER} refused: {refused[:3]}"

        # One login cannot take every connection of its address.
        more, status, body = open_until_refused(port, OFFICE, browsers[0], held)
        assert status == 429 and "this login holds its own" in body.get("error", ""), (status, body)
        assert PER_BROWSER + more == OWN + PER_ADDRESS - KEPT, more
        for n, cookie in enumerate(browsers[1:], 1):
            c, status, body = connect(port, OFFICE, cookie)
            assert c is not None, f"office browser {n}'s seventh beside one that took all it could: {status} {body}"
            held.append(c)

        # Nor can a caller without a login.
        stranger, status, body = open_until_refused(port, ELSEWHERE, None, held)
        assert status == 429 and "callers without a login hold" in body.get("error", ""), (status, body)
        assert stranger == PER_ADDRESS - KEPT, stranger
        there = browser_login(port, ELSEWHERE)
        for n in range(PER_BROWSER):
            c, status, body = connect(port, ELSEWHERE, there)
            assert c is not None, f"a browser beside the stranger, its connection {n + 1}: {status} {body}"
            held.append(c)
    finally:
        for c in held:
            c.close()
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)
    print(f"an office of {BROWSERS} browsers at one address, {PER_BROWSER} kept-alive connections each: "
          f"{BROWSERS * PER_BROWSER} of {BROWSERS * PER_BROWSER} answered in {seconds:.2f} s; one login alone "
          f"stopped at {PER_BROWSER + more} (429), the other {BROWSERS - 1} each opened one more; a caller without "
          f"a login stopped at {stranger} (429), a browser beside it opened its {PER_BROWSER}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
