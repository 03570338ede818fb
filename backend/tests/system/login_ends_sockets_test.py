#!/usr/bin/env python3
"""A login's live connections end with it. Two remote browsers (two addresses that are not
loopback) log in and open /ws, beside a loopback one that needs no login. One's logout closes
its /ws with code 4401 "login ended: logged out" and leaves the other open; a password change
and a clear made from loopback close every remote /ws with 4401 and their reason. The loopback
browser stays open throughout. The deadline of each close is 5 s from the answer of the request
that ended the login (the service closes at once; only a hang takes that long).
Usage: login_ends_sockets_test.py <service executable>
"""
import asyncio
import json
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import websockets.client

from login_sockets import browser, closed_for_login
from running_service import HANG_SECONDS, free_port, in_private_network, rest, start_service, stop

REMOTE = ["10.77.0.2", "10.77.0.3"]


def login(port, source, password):
    status, answer, cookie = rest(port, "POST", "/api/login", {"password": password}, source=source)
    assert status == 200 and cookie.startswith("tvq_session="), (status, answer, cookie)
    return cookie


async def still_open(ws, what):
    """The browser is still served: a ping is answered."""
    await ws.send(json.dumps({"type": "tolvareen.ping"}))
    while True:
        try:
            message = json.loads(await asyncio.wait_for(ws.recv(), HANG_SECONDS))
        except websockets.exceptions.ConnectionClosed:
            raise AssertionError(f"{what}: /ws closed ({ws.close_code} {ws.close_reason})")
        if message.get("type") == "tolvareen.pong":
            return


async def scenario(port):
    local = await browser(port, "127.0.0.1")
    assert rest(port, "POST", "/api/password", {"password": "first"})[0] == 200

    cookies = [login(port, source, "first") for source in REMOTE]
    a, b = [await browser(port, source, cookie) for source, cookie in zip(REMOTE, cookies)]
    status, answer, _ = rest(port, "POST", "/api/logout", source=REMOTE[0], cookie=cookies[0])
    assert status == 200, answer
    await closed_for_login(a, "logged out", "the browser that logged out")
    await still_open(b, "the other session's browser after a logout")
    await still_open(local, "the loopback browser after a logout")

    left = [b]  # the first sessions' browser that is still open
    for password, why in (("second", "password changed"), ("", "password cleared")):
        current = "second" if password == "" else "first"
        cookies = [login(port, source, current) for source in REMOTE]
        browsers = left + [await browser(port, source, cookie) for source, cookie in zip(REMOTE, cookies)]
        # From loopback, as an admin at the machine; a remote one's change ends every session alike.
        status, answer, _ = rest(port, "POST", "/api/password", {"password": password})
        assert status == 200, answer
        for i, ws in enumerate(browsers):
            await closed_for_login(ws, why, f"remote browser {i + 1} after the {why}")
        await still_open(local, f"the loopback browser after the {why}")
        # Their cookies are of no use any more.
        status, answer, _ = rest(port, "GET", "/api/nodes", source=REMOTE[1], cookie=cookies[1])
        assert status in (401, 403), (status, answer)
        left = []
    await local.close()


def main():
    outer = in_private_network()
    if outer is not None:
        return outer
    for address in REMOTE:
        subprocess.run(["ip", "addr", "add", f"{address}/32", "dev", "lo"], check=True)
    tmp = tempfile.mkdtemp(prefix="tvq-login-ends-")
    svc = None
    try:
        port = free_port()
        svc = start_service(sys.argv[1], tmp, port, "[http]\nhost = 0.0.0.0\n")
        asyncio.run(scenario(port))
    finally:
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)
    print("a login's live connections ended with it; the others stayed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
