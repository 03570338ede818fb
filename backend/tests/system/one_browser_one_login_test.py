#!/usr/bin/env python3
"""One browser, one login. Two tabs of one remote browser share its cookie: the second tab's
login, made while the first tab's session is live, continues that session, so a logout in either
tab closes both tabs' /ws with 4401 "login ended: logged out", and a REST call with the cookie is
then refused with 401 "login required" and why in "reason". A password change and a restart of
the service are told the same way.
Usage: one_browser_one_login_test.py <service executable>
"""
import asyncio
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from login_sockets import browser, closed_for_login
from running_service import free_port, in_private_network, rest, start_service, stop

REMOTE = "10.77.0.2"


def set_password(port, password):
    status, answer, _ = rest(port, "POST", "/api/password", {"password": password})
    assert status == 200, (status, answer)


def login(port, cookie=None):
    """A tab's login: the browser sends the cookie it holds, if any."""
    status, answer, set_cookie = rest(port, "POST", "/api/login", {"password": "pw"}, source=REMOTE, cookie=cookie)
    assert status == 200 and set_cookie.startswith("tvq_session="), (status, answer, set_cookie)
    return set_cookie


def refused_for(port, cookie, reason, what):
    """A 401 says "login required"; why the login ended is in "reason" alone."""
    status, answer, _ = rest(port, "GET", "/api/nodes", source=REMOTE, cookie=cookie)
    assert status == 401, (what, status, answer)
    assert answer == {"error": "login required", "ok": False, "reason": reason}, (what, answer)


async def two_tabs(port):
    set_password(port, "pw")
    # Both tabs stood at the login page; the first logs in, then the second with the cookie
    # the browser now holds.
    first = login(port)
    second = login(port, first)
    assert second == first, (first, second)
    tabs = [await browser(port, REMOTE, first), await browser(port, REMOTE, second)]
    status, answer, _ = rest(port, "POST", "/api/logout", source=REMOTE, cookie=second)
    assert status == 200, answer
    for i, ws in enumerate(tabs):
        await closed_for_login(ws, "logged out", f"tab {i + 1} after the logout in tab 2")
    refused_for(port, first, "logged-out", "after the logout")

    cookie = login(port, first)
    assert cookie != first, "an ended login is not continued"
    ws = await browser(port, REMOTE, cookie)
    set_password(port, "pw")  # the same password set again: still a change that ends every login
    await closed_for_login(ws, "password changed", "the tab after the password change")
    refused_for(port, cookie, "password-changed", "after the password change")
    return login(port)


def main():
    outer = in_private_network()
    if outer is not None:
        return outer
    subprocess.run(["ip", "addr", "add", f"{REMOTE}/32", "dev", "lo"], check=True)
    tmp = tempfile.mkdtemp(prefix="tvq-one-login-")
    svc = None
    try:
        port = free_port()
        config = "[http]\nhost = 0.0.0.0\n"
        svc = start_service(sys.argv[1], tmp, port, config)
        cookie = asyncio.run(two_tabs(port))
        stop(svc)
        svc = start_service(sys.argv[1], tmp, port, config)
        refused_for(port, cookie, "restarted", "after a restart")
    finally:
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)
    print("two tabs of one browser shared one login and ended together; every refusal said why")
    return 0


if __name__ == "__main__":
    sys.exit(main())
