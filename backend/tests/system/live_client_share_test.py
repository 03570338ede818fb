#!/usr/bin/env python3
"""Live connections (WebSockets) have a share per client as well as per login. Behind a trusted proxy
that leaves login to the service, one forwarded client logging in 31 times holds one client's share
(64) and is refused past it with 429. Then one caller who knows the password logs in once from each
of 47 addresses and opens all it can from each; another user's browser (two tabs of two
connections), this machine and a proxied admin still open theirs (101), and no address holds more
than its client's share.
Prints what the caller got, and /health's time, the service's memory and threads while it is held
(figures, not checked against a bound).
Usage: live_client_share_test.py <service executable>
"""
import json
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from live_user_share_test import PASSWORD, figures, login, proxied
from running_service import free_port, in_private_network, request, start_service, stop
from spool_user_share_test import post
from ws_upgrade import upgrade

CALLER_FROM = [f"10.79.7.{i}" for i in range(1, 48)]  # one caller, 47 addresses
OTHER = "10.79.8.1"
PROXY = "10.79.8.5"
CLIENT_SHARE = 64  # the default of ws.max_per_client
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


def main():
    outer = in_private_network()
    if outer is not None:
        return outer
    script = "".join(f"address add {a}/32 dev lo\n" for a in CALLER_FROM + [OTHER, PROXY])
    subprocess.run(["ip", "-batch", "-"], input=script.encode(), check=True)
    tmp = tempfile.mkdtemp(prefix="tvq-live-client-")
    port = free_port()
    svc = None
    held = []
    try:
        svc = start_service(sys.argv[1], tmp, port, f"[auth]\ntrusted_proxies = {PROXY}\n")
        assert request(port, "POST", "/api/password", {"password": PASSWORD})[0] == 200

        # A proxy that leaves login to the service: one forwarded client, 31 logins, each opening
        # all it can.
        through_proxy = []
        for _ in range(31):
            status, _, cookie = post(port, PROXY, "/api/login", json.dumps({"password": PASSWORD}),
                                     {"X-Forwarded-For": "192.0.2.77"})
            assert status == 200, status
            forwarded = f"Cookie: {cookie.split(';', 1)[0]}\r\nX-Forwarded-For: 192.0.2.77\r\n"
            sockets, status, reason = open_until_refused(port, PROXY, forwarded)
            assert status == 429 and reason.startswith("too many WebSocket connections from this address"), \
                (status, reason)
            through_proxy += sockets
            held += sockets
        assert len(through_proxy) == CLIENT_SHARE, len(through_proxy)

        refusals = set()
        caller = []
        for source in CALLER_FROM:
            cookie = login(port, source)
            sockets, status, reason = open_until_refused(port, source, f"Cookie: {cookie}\r\n")
            assert len(sockets) <= CLIENT_SHARE, (source, len(sockets))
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

        print(f"one caller with {len(CALLER_FROM)} logins from {len(CALLER_FROM)} addresses: {taken} live "
              f"connections (refused with {sorted(refusals)}); then {loaded}; one client behind the proxy with 31 "
              f"logins: {len(through_proxy)}")
    finally:
        for s in held:
            s.close()
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
