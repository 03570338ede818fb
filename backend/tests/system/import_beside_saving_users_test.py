#!/usr/bin/env python3
"""Five users, each with 40 saves (global variables, a slot each) sent while a large configuration
import stores, from an address of its own.
- Beside the storing import: another user's GET /api/vars and a fresh login are answered, each
  within PROBE_WITHIN (a hang bound; the times are printed). Every save is answered: stored (2xx),
  or refused with a reason and Retry-After (those past what may wait aside are answered at once).
  After a restart every stored save is there and no refused one, and the import whole.
- SIGTERM once the import stores and the saves are sent: the service ends within STOP_WITHIN of
  the import's answer (the stop waits for an import under way, no longer); every save is answered
  (stored, or 503 with Retry-After), none cut off; the import is answered, stored whole (200) or
  refused (503) with nothing of it stored, as a restart shows.
The test imports 12,000 rules (14 MB); bench/import-beside-writers/saving-users runs it with
52,000 (62 MB), --targets (1 s for each probe, 5 s from the import's answer to the process's end)
and --stop-after 1.5 (SIGTERM 1.5 s after the import was posted, or once it stores if later; with
--early, 1.5 s after it was posted, whatever it does then, the saves sent at once).
Usage: import_beside_saving_users_test.py <service executable> [--rules N] [--targets] [--stop-after S] [--early]"""
import http.client
import json
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from import_beside import Saves, check_saves, import_document, post_import
from running_service import (HANG_SECONDS, STOP_SECONDS, call, free_port, in_private_network, rest, service_output,
                             start_service, stop, verdict, wait_for)

USERS = [f"10.79.0.{2 + u}" for u in range(5)]  # each user saves from an address of its own
OTHER = "10.79.0.8"     # another user reading the variables meanwhile
NEWCOMER = "10.79.0.9"  # a fresh login meanwhile
PASSWORD = "saving-users-pw"
EACH = 40
FIRST_SLOT = 100
STORING_LINE = "config import: storing; saves wait until it ends"
TARGETS = "--targets" in sys.argv[2:]
PROBE_WITHIN = 1.0 if TARGETS else 10.0
STOP_WITHIN = 5.0 if TARGETS else 20.0


def option(name, default, kind):
    return kind(sys.argv[sys.argv.index(name) + 1]) if name in sys.argv[2:] else default


RULES = option("--rules", 12000, int)
STOP_AFTER = option("--stop-after", 0.0, float)
EARLY = "--early" in sys.argv[2:]  # the saves and SIGTERM do not wait for the import to store


def check_after_restart(port, stored, refused, import_stored, problems):
    """After a restart: each stored save in its slot, no refused one, the import whole or not at all."""
    names = {v["idx"]: v["name"] for v in call(port, "GET", "/api/vars")}
    lost = [a[1] for a in stored if names.get(a[0]) != a[1]]
    kept = [a[1] for a in refused if names.get(a[0]) == a[1]]
    if lost:
        problems.append(f"after a restart {len(lost)} stored saves are missing, e.g. {lost[0]}")
    if kept:
        problems.append(f"after a restart {len(kept)} refused saves are there, e.g. {kept[0]}")
    rules = sum(1 for e in call(port, "GET", "/api/store")["rule"] if e["path"].startswith("/big/"))
    if rules != (RULES if import_stored else 0):
        problems.append(f"after a restart {rules} rules of the import are there; it was "
                        f"{'stored' if import_stored else 'refused'}")


class Import(threading.Thread):
    """The import posted from this machine; its answer and when it came."""

    def __init__(self, port, text):
        super().__init__(daemon=True)
        self.port, self.text, self.result, self.answered_at = port, text, None, None
        self.began = time.monotonic()

    def run(self):
        try:
            self.result = post_import(self.port, self.text)
        except (OSError, ValueError, http.client.HTTPException) as e:
            self.result = (None, repr(e), 0.0)
        self.answered_at = time.monotonic()


def beside_the_import(service, tmp, text, stops, problems):
    port = free_port()
    svc = None
    try:
        svc = start_service(service, tmp, port, "[http]\nhost = 0.0.0.0\n")
        status, reply, _ = rest(port, "POST", "/api/password", {"password": PASSWORD})
        assert status == 200, (status, reply)
        login = lambda source: rest(port, "POST", "/api/login", {"password": PASSWORD}, source=source)  # noqa: E731
        cookies = [login(source)[2] for source in USERS]
        reader = login(OTHER)[2]
        importing = Import(port, text)
        importing.start()
        if not (stops and EARLY):
            wait_for(lambda: STORING_LINE in service_output(svc) or importing.result is not None,
                     what="the import storing")
        saves = Saves(port, list(zip(USERS, cookies)), EACH, "stop" if stops else "beside", FIRST_SLOT)
        saves.all_sent()
        where = "the stop" if stops else "beside the import"
        if stops:
            time.sleep(max(0.0, importing.began + STOP_AFTER - time.monotonic()))  # the bench's moment, if later
            signalled = time.monotonic()
            svc.terminate()
            try:
                svc.wait(timeout=STOP_SECONDS)
            except subprocess.TimeoutExpired:
                pass
            ended = time.monotonic()
            importing.join(HANG_SECONDS)
            status, reply, _ = importing.result
            after_answer = ended - (importing.answered_at or ended)
            print(f"SIGTERM {signalled - importing.began:.2f} s into a {RULES}-rule import with "
                  f"{len(USERS)} x {EACH} saves sent: the import answered {status}, the process ended "
                  f"{ended - signalled:.2f} s after SIGTERM, {after_answer:.2f} s after the import's answer")
            if after_answer > STOP_WITHIN or svc.poll() is None:
                problems.append(f"the process ended {after_answer:.2f} s after the import's answer "
                                f"(bound {STOP_WITHIN} s), still running: {svc.poll() is None}")
            import_stored = status == 200
            if status not in (200, 503):
                problems.append(f"the import was answered {status} {reply!r:.300} at the stop")
            stored, refused = check_saves(saves.join(), len(USERS) * EACH, problems, where)
            stop(svc)
            svc = start_service(service, tmp, port, "[http]\nhost = 0.0.0.0\n")
        else:
            (vars_status, _, _), vars_took = timed(lambda: rest(port, "GET", "/api/vars", source=OTHER, cookie=reader))
            (login_status, _, _), login_took = timed(lambda: login(NEWCOMER))
            meanwhile = importing.result is None
            importing.join(HANG_SECONDS * 2)
            status, reply, took = importing.result
            print(f"beside a {RULES}-rule import ({took:.2f} s) storing with {len(USERS)} x {EACH} saves sent: "
                  f"another user's GET /api/vars {vars_took:.2f} s, a fresh login {login_took:.2f} s "
                  f"({'while' if meanwhile else 'after'} the import stored)")
            for what, got, took in (("GET /api/vars", vars_status, vars_took), ("a login", login_status, login_took)):
                if got != 200 or took > PROBE_WITHIN:
                    problems.append(f"{what} answered {got} in {took:.2f} s (bound {PROBE_WITHIN} s)")
            import_stored = status == 200 and isinstance(reply, dict) and reply.get("rules", {}).get("added") == RULES
            if not import_stored:
                problems.append(f"the import answered {status} {reply!r:.300}")
            stored, refused = check_saves(saves.join(), len(USERS) * EACH, problems, where)
            stop(svc)
            svc = start_service(service, tmp, port)
        check_after_restart(port, stored, refused, import_stored, problems)
    finally:
        stop(svc)


def timed(work):
    began = time.monotonic()
    result = work()
    return result, time.monotonic() - began


def main():
    service = sys.argv[1]
    outer = in_private_network()
    if outer is not None:
        return outer
    for address in USERS + [OTHER, NEWCOMER]:
        subprocess.run(["ip", "addr", "add", f"{address}/32", "dev", "lo"], check=True)
    text = json.dumps(import_document("big", RULES))
    problems = []
    for stops in (False, True):
        tmp = tempfile.mkdtemp(prefix="tvq-saving-users-")
        try:
            beside_the_import(service, tmp, text, stops, problems)
        finally:
            shutil.rmtree(tmp, ignore_errors=True)
    return verdict(problems)


if __name__ == "__main__":
    sys.exit(main())
