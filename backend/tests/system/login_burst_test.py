#!/usr/bin/env python3
"""A burst of right logins all get in: 40 browsers at 40 addresses send the right password at
the same moment; each waits its turn for a password check, or, when its turn would not come
within a few seconds, is told at once to come back after Retry-After, and does. No answer waits
30 s. Each login sets the device cookie beside the session cookie. Prints the time until all are in.
Usage: login_burst_test.py <service executable>
"""
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from password_guessers import DEVICE_COOKIE, PASSWORD, add_addresses, ask, config, login_burst
from running_service import free_port, in_private_network, start_service, stop

PROXY = "10.79.0.1"
BROWSERS = [f"10.79.4.{i + 1}" for i in range(40)]


def main():
    outer = in_private_network()
    if outer is not None:
        return outer
    add_addresses([PROXY] + BROWSERS)
    tmp = tempfile.mkdtemp(prefix="tvq-login-burst-")
    svc = None
    try:
        port = free_port()
        svc = start_service(sys.argv[1], tmp, port, config(PROXY))
        assert ask(port, "POST", "/api/password", {"password": PASSWORD}).status == 200
        answers, all_in, refusals = login_burst(port, BROWSERS, retry=True)
        refused = [(source, a) for source, a in zip(BROWSERS, answers) if a.status != 200]
        assert not refused, refused
        assert all(a.slowest_try < 15 for a in answers), "an answer waited as long as the old 30 s line"
        for a in answers:
            assert a.body == {"ok": True} and a.cookies.get("tvq_session") and a.cookies.get(DEVICE_COOKIE), a
        assert len({a.cookies[DEVICE_COOKIE] for a in answers}) == len(answers), "each browser its own device"
    finally:
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)
    print(f"{len(BROWSERS)} right logins at once: all in after {all_in:.2f} s, {refusals} busy refusals, slowest "
          f"single answer {max(a.slowest_try for a in answers):.2f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
