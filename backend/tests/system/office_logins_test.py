#!/usr/bin/env python3
"""An office logs in together, and a password change ends what the old password proved.
Forty browsers behind one IPv4 address, then forty on one IPv6 /64, send the right password at the
same moment, each again after a busy refusal's Retry-After: all get in (each burst's time is
printed; the bench holds it to 10 s). Only a POST of a password is a login try: five GETs of
/api/login are no wrong passwords. A browser's device cookie stands beside its address's lock-out,
and so does the one it brought to a login until the browser shows the renewed one (the answer may
have been lost); from then on the one before counts for nothing, and after a password change the
renewed one neither (the new right password meets the lock-out: 429), while the session of that
login is ended. A right password clears the wrong ones sent with a device cookie: the renewed
cookie stands beside a locked-out address again. Two logins of one browser at once: the second is
told it is one login at a time, with Retry-After.
Usage: office_logins_test.py <service executable>
"""
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from password_guessers import (DEVICE_COOKIE, PASSWORD, WRONG, add_addresses, ask, config, login,
                               login_burst)
from running_service import HANG_SECONDS, free_port, in_private_network, start_service, stop

PROXY = "10.79.0.1"
OFFICE_V4 = "10.79.5.1"
OFFICE_V6 = [f"fd00:79::{i + 1:x}" for i in range(40)]
LINKED = "10.79.5.2"   # opens /api/login with GETs
BROWSER = "10.79.5.3"  # keeps its device cookie
OWNER = "10.79.5.4"    # mistypes with its device cookie
TABS = "10.79.5.5"     # logs in from two tabs at once
NEW_PASSWORD = "staple correct"
LOCKED_WITHIN = 16


def office_burst(port, sources, what):
    answers, seconds, refusals = login_burst(port, sources, retry=True)
    assert all(a.status == 200 and a.cookies.get("tvq_session") for a in answers), (what, answers)
    # Every browser is in; ten seconds is the bench's target, a hang the test's bound.
    assert seconds < HANG_SECONDS, (what, seconds)
    print(f"{what}: {len(answers)} right logins at once all in after {seconds:.2f} s, {refusals} busy refusals")


def locked_out(port, source, seconds=4):
    """Wrong passwords without a cookie until the address is locked out for `seconds` at least,
    a wait no step of the test after it comes near."""
    for _ in range(LOCKED_WITHIN):
        a = login(port, source, WRONG)
        if a.status == 429 and int(a.retry_after) >= seconds:
            return
        if a.status == 429:
            time.sleep(int(a.retry_after))  # the lock-out grows with the next wrong password
        else:
            assert a.status == 401, a
    raise AssertionError(f"{source} not locked out for {seconds} s after {LOCKED_WITHIN} tries")


def with_device(port, device, password, source=BROWSER):
    return login(port, source, password, {"Cookie": f"{DEVICE_COOKIE}={device}"})


def only_posts_count(port):
    for _ in range(5):
        a = ask(port, "GET", "/api/login", source=LINKED)
        assert a.status == 405, a
    a = login(port, LINKED, PASSWORD)
    assert a.status == 200, ("five GETs are no wrong passwords", a)


def a_password_change_ends_what_it_proved(port):
    first = login(port, BROWSER, PASSWORD).cookies[DEVICE_COOKIE]
    renewed = with_device(port, first, PASSWORD)
    second = renewed.cookies[DEVICE_COOKIE]
    assert renewed.status == 200 and second != first and second[:32] == first[:32], (first, second)
    locked_out(port, BROWSER)
    # The answer that carried the renewal may have been lost: the cookie the browser brought
    # stands until the renewed one is shown.
    a = with_device(port, first, PASSWORD)
    assert a.status == 200, ("the cookie before a renewal never shown keeps its standing", a)
    third = a.cookies[DEVICE_COOKIE]
    a = with_device(port, third, PASSWORD)
    assert a.status == 200, ("the renewed cookie stands beside the lock-out", a)
    current, session = a.cookies[DEVICE_COOKIE], a.cookies["tvq_session"]
    for spent, what in ((first, "once the renewed cookie was shown, the one before is spent"),
                        (second, "a renewal the browser never showed was replaced by the next")):
        a = with_device(port, spent, PASSWORD)
        assert a.status == 429, (what, a)

    assert ask(port, "POST", "/api/password", {"password": NEW_PASSWORD}, "::1").status == 200
    locked_out(port, BROWSER)
    a = with_device(port, current, NEW_PASSWORD)
    assert a.status == 429, ("a cookie of the old password gives no standing", a)
    a = ask(port, "GET", "/api/nodes", source=BROWSER, headers={"Cookie": f"tvq_session={session}"})
    assert a.status == 401, ("the old password's session is ended", a)


def a_right_password_clears_the_devices_wrong_ones(port):
    device = login(port, OWNER, PASSWORD).cookies[DEVICE_COOKIE]
    for _ in range(5):
        a = with_device(port, device, WRONG, OWNER)
        assert a.status == 401, a
    a = with_device(port, device, PASSWORD, OWNER)
    assert a.status == 200, ("the owner's right login", a)
    renewed = a.cookies[DEVICE_COOKIE]
    locked_out(port, OWNER)
    a = with_device(port, renewed, PASSWORD, OWNER)
    assert a.status == 200, ("the right password cleared the device's wrong ones: it stands again", a)


def one_login_at_a_time(port):
    """Two tabs of one browser send the right password at the same moment: the second, while the
    first is checked, is told so, with Retry-After (tried again until the two meet)."""
    device = login(port, TABS, PASSWORD).cookies[DEVICE_COOKIE]
    tries = []
    for _ in range(20):
        answers = [None, None]
        start = threading.Barrier(2)

        def tab(i):
            start.wait()
            answers[i] = with_device(port, device, PASSWORD, TABS)
        threads = [threading.Thread(target=tab, args=(i,)) for i in range(2)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        tries.append(answers)
        refused = [a for a in answers if a.status != 200]
        if refused:
            a = refused[0]
            assert len(refused) == 1 and a.status == 503 and int(a.retry_after) >= 1, answers
            assert a.body["error"].startswith("one login at a time"), a
            print(f"two tabs at once: one in, the other told {a.body['error']!r} (try {len(tries)})")
            return
    raise AssertionError(f"the two tabs' logins never met: {tries}")


def main():
    outer = in_private_network()
    if outer is not None:
        return outer
    add_addresses([PROXY, OFFICE_V4, LINKED, BROWSER, OWNER, TABS])
    subprocess.run(["ip", "-6", "route", "add", "local", "fd00:79::/64", "dev", "lo"], check=True)
    tmp = tempfile.mkdtemp(prefix="tvq-office-logins-")
    svc = None
    try:
        port = free_port()
        svc = start_service(sys.argv[1], tmp, port, config(PROXY, "::"))
        assert ask(port, "POST", "/api/password", {"password": PASSWORD}, "::1").status == 200
        office_burst(port, [OFFICE_V4] * 40, "one IPv4 address")
        office_burst(port, OFFICE_V6, "40 addresses of one /64")
        only_posts_count(port)
        a_right_password_clears_the_devices_wrong_ones(port)
        one_login_at_a_time(port)
        a_password_change_ends_what_it_proved(port)
    finally:
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)
    print("GETs of /api/login counted for nothing; cookies and sessions of the old password ended")
    return 0


if __name__ == "__main__":
    sys.exit(main())
