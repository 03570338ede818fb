#!/usr/bin/env python3
"""Live connections (WebSockets) have a share per login within each client beside the client's share.
An office of 40 browsers behind one address, each logged in (a session and a device cookie of its
own), opens two connections each: all 80 open. One of its browsers then opens all it can and stops
at its own 8 and the client's 64 with 429, logged in again as well; every other browser of the
office still opens one more, and another address opens its own. Behind a trusted proxy that leaves login to the service, one
forwarded client logging in 3 times: its first login takes its own and the client's share, the others
their own. Then one caller who knows the password logs in once from each of 47 addresses and opens
all it can from each; another user's browser (two tabs of two connections), this machine and a
proxied admin still open theirs (101), and no address holds more than a login's own and its client's
share.
Prints what each got, and /health's time, the service's memory and threads while it is held
(figures, not checked against a bound).
Usage: live_client_share_test.py <service executable>
"""
import http.client
import json
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from live_user_share_test import PASSWORD, figures, login, proxied
from running_service import HANG_SECONDS, free_port, in_private_network, request, start_service, stop
from spool_user_share_test import post
from ws_upgrade import upgrade

CALLER_FROM = [f"10.79.7.{i}" for i in range(1, 48)]  # one caller, 47 addresses
OTHER = "10.79.8.1"
PROXY = "10.79.8.5"
OFFICE = "10.79.9.1"
OFFICE_BROWSERS = 40
CLIENT_SHARE = 64  # the default of ws.max_per_client
OWN = 8  # each login's own within its client (BrowserBound::kOwnPerLogin)
TOO_MANY = 4 * CLIENT_SHARE  # an address refused long before this


def open_until_refused(port, source, headers):
    """Live connections from `source` until one is refused: (sockets, status, reason)."""
    held = []
    while len(held) < TOO_MANY:
        s, status, reason = upgrade(port, source, headers)
        if s is None:
            return held, status, reason
        held.append(s)
    raise AssertionError(f"{len(held)} live connections of one address taken")


def browser_login(port, source, kept=None):
    """The cookies a browser at `source` keeps from its login (its session and its device), as a
    Cookie header; `kept`: the header of those it brings. A login the password checks are too busy
    for (503) is asked again after its Retry-After, as the app does."""
    deadline = time.monotonic() + HANG_SECONDS
    headers = {"Content-Type": "application/json"}
    if kept:
        headers["Cookie"] = kept.removeprefix("Cookie: ").removesuffix("\r\n")
    while True:
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=HANG_SECONDS, source_address=(source, 0))
        try:
            c.request("POST", "/api/login", json.dumps({"password": PASSWORD}), headers)
            r = c.getresponse()
            r.read()
            cookies = [v.split(";", 1)[0] for v in r.msg.get_all("Set-Cookie") or []]
            status, retry = r.status, float(r.getheader("Retry-After") or 1)
        finally:
            c.close()
        if status != 503 or time.monotonic() > deadline:
            break
        time.sleep(retry)
    assert status == 200 and any(c.startswith("tvq_session=") for c in cookies) and \
        any(c.startswith("tvq_device=") for c in cookies), (status, cookies)
    return f"Cookie: {'; '.join(cookies)}\r\n"


def office(port, held):
    """40 browsers of one address, each logged in, two live connections each; then one of them
    opens all it can, each other one more, and another address one. What it saw, as text."""
    with ThreadPoolExecutor(OFFICE_BROWSERS) as pool:
        browsers = list(pool.map(lambda _: browser_login(port, OFFICE), range(OFFICE_BROWSERS)))
    started = time.monotonic()
    for cookie in browsers:
        for _ in range(2):
            s, status, reason = upgrade(port, OFFICE, cookie)
            assert s is not None, f"an office browser's tab: {status} {reason}"
            held.append(s)
    opened = time.monotonic() - started
    # One login cannot take every socket: it stops at its own and the client's share.
    sockets, status, reason = open_until_refused(port, OFFICE, browsers[0])
    held += sockets
    assert status == 429 and reason.startswith("too many WebSocket connections from this address"), (status, reason)
    assert 2 + len(sockets) == OWN + CLIENT_SHARE, len(sockets)
    # Nor does logging in again from the same browser give it more.
    again = browser_login(port, OFFICE, browsers[0])
    s, status, reason = upgrade(port, OFFICE, again)
    assert s is None and status == 429, ("a second login of the browser that took all it could", status, reason)
    for n, cookie in enumerate(browsers[1:], 1):
        s, status, reason = upgrade(port, OFFICE, cookie)
        assert s is not None, f"office browser {n}'s third tab beside one that took all it could: {status} {reason}"
        held.append(s)
    cookie = login(port, OTHER)
    s, status, reason = upgrade(port, OTHER, f"Cookie: {cookie}\r\n")
    assert s is not None, f"another address beside the office: {status} {reason}"
    held.append(s)
    return (f"an office of {OFFICE_BROWSERS} browsers at one address: {2 * OFFICE_BROWSERS} of "
            f"{2 * OFFICE_BROWSERS} open in {opened:.2f} s; one of them stopped at {2 + len(sockets)} (429, logged "
            "in again too), "
            f"the other {OFFICE_BROWSERS - 1} each opened a third, another address its own")


def main():
    outer = in_private_network()
    if outer is not None:
        return outer
    script = "".join(f"address add {a}/32 dev lo\n" for a in CALLER_FROM + [OTHER, PROXY, OFFICE])
    subprocess.run(["ip", "-batch", "-"], input=script.encode(), check=True)
    tmp = tempfile.mkdtemp(prefix="tvq-live-client-")
    port = free_port()
    svc = None
    held = []
    try:
        svc = start_service(sys.argv[1], tmp, port, f"[auth]\ntrusted_proxies = {PROXY}\n")
        assert request(port, "POST", "/api/password", {"password": PASSWORD})[0] == 200

        seen_office = office(port, held)
        for s in held:
            s.close()
        held = []

        # A proxy that leaves login to the service: one forwarded client, 3 logins, each opening
        # all it can.
        through_proxy = []
        for _ in range(3):
            status, _, cookie = post(port, PROXY, "/api/login", json.dumps({"password": PASSWORD}),
                                     {"X-Forwarded-For": "192.0.2.77"})
            assert status == 200, status
            forwarded = f"Cookie: {cookie.split(';', 1)[0]}\r\nX-Forwarded-For: 192.0.2.77\r\n"
            sockets, status, reason = open_until_refused(port, PROXY, forwarded)
            assert status == 429 and reason.startswith("too many WebSocket connections from this address"), \
                (status, reason)
            through_proxy += sockets
            held += sockets
        assert len(through_proxy) == 3 * OWN + CLIENT_SHARE, len(through_proxy)

        refusals = set()
        caller = []
        for source in CALLER_FROM:
            cookie = login(port, source)
            sockets, status, reason = open_until_refused(port, source, f"Cookie: {cookie}\r\n")
            assert len(sockets) <= OWN + CLIENT_SHARE, (source, len(sockets))
            assert status in (429, 503), (status, reason)
            refusals.add(status)
            caller += sockets
            held += sockets
        taken = len(caller)
        assert 503 in refusals, f"the caller's {taken} connections never met the pool's bound: {refusals}"

        # Another user's browser, two tabs of two connections each, this machine and a proxied admin.
        cookie = login(port, OTHER)
        for what, source, headers in [("another user's tab", OTHER, f"Cookie: {cookie}\r\n")] * 4 + [
                ("this machine", "127.0.0.1", ""), ("a proxied admin", PROXY, proxied("admin", "ada"))]:
            s, status, reason = upgrade(port, source, headers)
            assert s is not None, f"{what}: {status} {reason}"
            held.append(s)
        loaded = figures(svc, port)

        print(f"{seen_office}; one caller with {len(CALLER_FROM)} logins from {len(CALLER_FROM)} addresses: {taken} "
              f"live connections (refused with {sorted(refusals)}); then {loaded}; one client behind the proxy with 3 "
              f"logins: {len(through_proxy)}")
    finally:
        for s in held:
            s.close()
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
