#!/usr/bin/env python3
"""Live connections (WebSockets) have a share per user: one viewer behind a trusted proxy, and one
session from three addresses, each open as many as they can and are refused past their share with
429 and the reason; an admin from loopback and another proxied user then still open one (101).
Once they all close, the threads come back. Prints /health's time and the service's memory and
threads idle, while held and 30 s after they closed (figures, not checked against a bound).
Usage: live_user_share_test.py <service executable>
"""
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from running_service import (call, free_port, in_private_network, request, rest, start_service, status_kb, stop,
                             wait_for)
from ws_upgrade import upgrade

PROXY = "10.79.2.5"
SESSION_FROM = ["10.79.2.6", "10.79.2.7", "10.79.2.8"]
PASSWORD = "live-share-pw"
SHARE = 100  # the default of ws.max_per_user
TOO_MANY = 3 * SHARE  # a user refused long before this


def proxied(role, user):
    return f"X-Norvelcom-Role: {role}\r\nX-Norvelcom-User: {user}\r\n"


def open_all(port, sources, headers):
    """Opens live connections in turn from `sources` until one is refused: (sockets, status, reason)."""
    held = []
    while len(held) < TOO_MANY:
        s, status, reason = upgrade(port, sources[len(held) % len(sources)], headers)
        if s is None:
            return held, status, reason
        held.append(s)
    raise AssertionError(f"{len(held)} live connections of one user taken")


def login(port, source):
    status, _, cookie = rest(port, "POST", "/api/login", {"password": PASSWORD}, source=source)
    assert status == 200, status
    assert cookie.startswith("tvq_session="), "no session cookie"
    return cookie


def figures(svc, port):
    started = time.monotonic()
    assert call(port, "GET", "/health")["status"] == "ok"
    took = time.monotonic() - started
    return (f"/health {took:.3f} s, {status_kb(svc.pid, 'VmRSS') / 1024:.0f} MB, "
            f"{status_kb(svc.pid, 'Threads')} threads")


def main():
    outer = in_private_network()
    if outer is not None:
        return outer
    script = "".join(f"address add {a}/32 dev lo\n" for a in [PROXY] + SESSION_FROM)
    subprocess.run(["ip", "-batch", "-"], input=script.encode(), check=True)
    tmp = tempfile.mkdtemp(prefix="tvq-live-share-")
    port = free_port()
    svc = None
    held = []
    try:
        svc = start_service(sys.argv[1], tmp, port, f"[auth]\ntrusted_proxies = {PROXY}\n")
        assert request(port, "POST", "/api/password", {"password": PASSWORD})[0] == 200
        idle = figures(svc, port)
        idle_threads = status_kb(svc.pid, "Threads")

        viewer, status, reason = open_all(port, [PROXY], proxied("viewer", "vera"))
        held += viewer
        assert len(viewer) == SHARE and status == 429, (len(viewer), status, reason)
        assert reason == (f'too many live connections of user "vera" via {PROXY}: {SHARE} open, at most {SHARE} '
                          "per user (setting ws.max_per_user)"), reason

        cookie = login(port, SESSION_FROM[0])
        session, status, reason = open_all(port, SESSION_FROM, f"Cookie: {cookie}\r\n")
        held += session
        assert len(session) == SHARE and status == 429, (len(session), status, reason)
        assert reason.startswith("too many live connections of a session from "), reason

        # Neither took what the administrator and other users need.
        for what, source, headers in (("an admin from loopback", "127.0.0.1", ""),
                                      ("another proxied user", PROXY, proxied("viewer", "walt")),
                                      ("a proxied admin", PROXY, proxied("admin", "ada"))):
            s, status, reason = upgrade(port, source, headers)
            assert s is not None, f"{what}: {status} {reason}"
            held.append(s)
        loaded = figures(svc, port)

        for s in held:
            s.close()
        held = []
        wait_for(lambda: status_kb(svc.pid, "Threads") <= idle_threads + 4, what="the connections' threads ended")
        time.sleep(30)  # the figure asked for: memory 30 s after they closed
        after = figures(svc, port)
        print(f"idle: {idle}; {2 * SHARE + 3} live connections held: {loaded}; 30 s after they closed: {after}")
    finally:
        for s in held:
            s.close()
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
