#!/usr/bin/env python3
"""Data point subscribes to an Ember+ console that answers KeepAlive and never a directory request:
each subscribe waits on the console's tree (the first reads it, the others wait for that read).
- Three users, each logged in from an address of its own, keep 34 subscribes each in flight, more
  than the 64 that may wait on one device: those past it are answered 503 at once with
  Retry-After, saying the data point is stored (the service subscribes it on its own); those that
  waited for the console's tree, once that read ends unanswered, 503 saying the data point is
  subscribed once the device answers. Meanwhile
  another user's GET /api/vars and a fresh login from a fifth address are answered, each within
  PROBE_WITHIN (a hang bound, many
  times the 1 s these take on an idle machine; the times are printed). Every data point asked for
  is stored, whatever it was answered.
- SIGTERM with 10 subscribes in flight ends the service within STOP_WITHIN (systemd's
  TimeoutStopSec is 30 s; the time is printed), and each of them is answered 503 with
  Retry-After, none cut off.
With --targets (bench/hung-console-subscribes/run) the bounds are the targets instead: 1 s for
each probe, 5 s for the stop.
Usage: hung_console_subscribes_test.py <service executable> [--targets]"""
import http.client
import json
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from ember_silent_directory import EmberSilentDirectory, add_ember_node
from running_service import (HANG_SECONDS, call, free_port, in_private_network, rest, seconds_to_end,
                             service_output, start_service, stop, verdict, wait_for)

CLIENTS = ("10.78.0.2", "10.78.0.5", "10.78.0.6")  # three users, each with its subscribes in flight
OTHER = "10.78.0.3"     # another user reading the variables meanwhile
NEWCOMER = "10.78.0.4"  # a fresh login meanwhile
PASSWORD = "hung-console-pw"
LOGINS, EACH = 3, 34
PER_DEVICE = 64        # subscribes that may wait on one device; the others are answered at once
AT_STOP = 10
TARGETS = "--targets" in sys.argv[2:]
PROBE_WITHIN = 1.0 if TARGETS else 5.0
STOP_WITHIN = 5.0 if TARGETS else 10.0
WAITS_LINE = "waits for the lookup under way"
READ_ANSWERED_IN = 12  # s: the node's wait for the console's root directory, which ends every subscribe


class Subscribes:
    """`count` data point subscribes to the console at once, each on a thread of its own, each
    made with the next of `cookies` from the matching one of `sources`."""

    def __init__(self, port, console, count, sources=("127.0.0.1",), cookies=(None,), tag="gain"):
        self.answers = []
        self.lock = threading.Lock()
        self.threads = [threading.Thread(target=self.subscribe, daemon=True,
                                         args=(port, console, f"/Ember+/Desk/{tag}-{i}",
                                               sources[i % len(sources)], cookies[i % len(cookies)]))
                        for i in range(count)]
        for t in self.threads:
            t.start()

    def subscribe(self, port, console, path, source, cookie):
        start = time.monotonic()
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=HANG_SECONDS, source_address=(source, 0))
        headers = {}
        try:
            c.request("POST", "/api/store/subscribe",
                      json.dumps({"name": path, "protocol": "node", "ip": console, "path": path}),
                      {"Content-Type": "application/json", **({"Cookie": cookie} if cookie else {})})
            r = c.getresponse()
            status, reply, headers = r.status, json.loads(r.read() or b"null"), dict(r.getheaders())
        except (OSError, ValueError, http.client.HTTPException) as e:  # a stop that cut it off
            status, reply = None, repr(e)
        finally:
            c.close()
        with self.lock:
            self.answers.append((status, reply, time.monotonic() - start, headers))

    def answered(self):
        with self.lock:
            return list(self.answers)

    def join(self):
        for t in self.threads:
            t.join(HANG_SECONDS)


def all_in_flight(svc, device, probed, subscribes, count, problems):
    """Waits until the first subscribe reads the console's tree, the others that may wait on the
    device wait for that read, and those past the device's bound are answered. Subscribes that
    hold their workers keep the last of them from ever being served: that is told as a problem
    once the console's read is near its end, and the test goes on."""
    wait_for(lambda: device.connections() > probed, what="a subscribe reading the console's tree")
    waiting = lambda: service_output(svc).count(WAITS_LINE)  # noqa: E731
    parked = min(count, PER_DEVICE)
    try:
        wait_for(lambda: waiting() >= parked - 1 and len(subscribes.answered()) >= count - parked,
                 timeout=READ_ANSWERED_IN * 2 / 3)
    except AssertionError:
        problems.append(f"only {waiting()} of {parked - 1} subscribes came to wait for the console's tree and "
                        f"{len(subscribes.answered())} of {count - parked} past the device's bound were answered "
                        f"within {READ_ANSWERED_IN * 2 / 3:.0f} s: the others found no worker")


def told_to_come_back(status, reply, headers):
    """A 503 with Retry-After whose reason says the data point is stored."""
    return (status == 503 and headers.get("Retry-After") and isinstance(reply, dict)
            and "the data point is stored" in str(reply.get("error", "")))


def login(port, source):
    status, reply, cookie = rest(port, "POST", "/api/login", {"password": PASSWORD}, source=source)
    assert status == 200 and cookie, (status, reply)
    return cookie


def timed(work):
    start = time.monotonic()
    result = work()
    return result, time.monotonic() - start


def beside_three_logins(service, tmp, problems):
    port = free_port()
    device = EmberSilentDirectory()
    svc = None
    try:
        svc = start_service(service, tmp, port, "[http]\nhost = 0.0.0.0\n")
        status, reply, _ = rest(port, "POST", "/api/password", {"password": PASSWORD})
        assert status == 200, (status, reply)
        console = add_ember_node(port, device)
        probed = device.connections()
        cookies = [login(port, client) for client in CLIENTS]
        reader = login(port, OTHER)
        subscribes = Subscribes(port, console, LOGINS * EACH, CLIENTS, cookies)
        all_in_flight(svc, device, probed, subscribes, LOGINS * EACH, problems)

        (vars_status, _, _), vars_took = timed(lambda: rest(port, "GET", "/api/vars", source=OTHER, cookie=reader))
        (login_status, _, _), login_took = timed(lambda: rest(port, "POST", "/api/login", {"password": PASSWORD},
                                                                source=NEWCOMER))
        early = subscribes.answered()
        meanwhile = len(early)
        print(f"beside {LOGINS} users with {EACH} subscribes each to a hung console in flight: "
              f"another user's GET /api/vars {vars_took:.2f} s, a fresh login {login_took:.2f} s "
              f"({meanwhile} of {LOGINS * EACH} subscribes answered meanwhile, the slowest of them in "
              f"{max((a[2] for a in early), default=0):.2f} s)")
        for what, status, took in (("GET /api/vars", vars_status, vars_took), ("a login", login_status, login_took)):
            if status != 200 or took > PROBE_WITHIN:
                problems.append(f"{what} answered {status} in {took:.2f} s (bound {PROBE_WITHIN} s)")
        if meanwhile == LOGINS * EACH:
            problems.append("every subscribe was answered before the probes: they did not run beside them")

        subscribes.join()
        answers = subscribes.answered()
        told = [a for a in answers if told_to_come_back(a[0], a[1], a[3])]
        at_once = [a for a in told if "once the device has room" in a[1]["error"]]
        # The console's tree read ends unanswered: what waited for it is owed, never "not found".
        owed = [a for a in told if "once the device answers" in a[1]["error"]]
        other = [a[:3] for a in answers if a not in at_once and a not in owed]
        print(f"the subscribes: {len(answers)} answered, {len(at_once)} of them at once with 503 (the slowest "
              f"of those in {max((a[2] for a in at_once), default=0):.2f} s), {len(owed)} owed once the console's "
              f"read ended (503), the slowest in {max(a[2] for a in answers):.2f} s")
        if len(answers) != LOGINS * EACH or other:
            problems.append(f"{len(answers)} subscribes answered, refused otherwise: {other[:3]!r:.300}")
        if len(at_once) != max(0, LOGINS * EACH - PER_DEVICE):
            problems.append(f"{len(at_once)} subscribes were told to come back, "
                            f"{LOGINS * EACH - PER_DEVICE} were past the device's bound")
        stored = {e["path"] for e in call(port, "GET", "/api/store")["subscribe"]}
        missing = [i for i in range(LOGINS * EACH) if f"/Ember+/Desk/gain-{i}" not in stored]
        if missing:
            problems.append(f"{len(missing)} data points asked for are not stored, e.g. gain-{missing[0]}")
    finally:
        stop(svc)
        device.close()


def stop_beside_subscribes(service, tmp, problems):
    port = free_port()
    device = EmberSilentDirectory()
    svc = None
    try:
        svc = start_service(service, tmp, port)
        console = add_ember_node(port, device)
        probed = device.connections()
        subscribes = Subscribes(port, console, AT_STOP, tag="fader")
        all_in_flight(svc, device, probed, subscribes, AT_STOP, problems)
        took = seconds_to_end(svc)
        print(f"SIGTERM with {AT_STOP} subscribes to a hung console in flight: the service ended in {took:.2f} s")
        if took > STOP_WITHIN:
            problems.append(f"the service took {took:.2f} s to end after SIGTERM (bound {STOP_WITHIN} s)")
        subscribes.join()
        cut = [a[:3] for a in subscribes.answered() if not told_to_come_back(a[0], a[1], a[3])]
        if cut:
            problems.append(f"{len(cut)} of {AT_STOP} subscribes in flight were not answered 503 with Retry-After "
                            f"at the stop: {cut[:3]!r:.300}")
    finally:
        stop(svc)  # kills it, when it still runs, and checks how it ended
        device.close()


def main():
    service = sys.argv[1]
    outer = in_private_network()
    if outer is not None:
        return outer
    for address in (*CLIENTS, OTHER, NEWCOMER):
        subprocess.run(["ip", "addr", "add", f"{address}/32", "dev", "lo"], check=True)
    problems = []
    for case in (beside_three_logins, stop_beside_subscribes):
        tmp = tempfile.mkdtemp(prefix="tvq-hung-subscribes-")
        try:
            case(service, tmp, problems)
        finally:
            shutil.rmtree(tmp, ignore_errors=True)
    return verdict(problems)


if __name__ == "__main__":
    sys.exit(main())
