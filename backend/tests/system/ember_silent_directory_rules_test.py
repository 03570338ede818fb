#!/usr/bin/env python3
"""An Ember+ console that answers KeepAlive but never a directory request, and 40 rule firings
from two addresses at a parameter 20 levels deep on it: /health from a third address answers
throughout, every firing gets its answer, the failure is logged with its reason (the second
time from what the first lookup learnt, without asking the console again), and SIGTERM ends the
service while a tree read still waits on the console.
Usage: ember_silent_directory_rules_test.py <service executable>"""
import http.client
import json
import shutil
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from ember_silent_directory import EmberSilentDirectory, add_ember_node
from running_service import (HANG_SECONDS, STOP_SECONDS, ask_for_a_tree, call, free_port, in_private_network, service_output,
                             start_service, stop, wait_for)
from tree_flood import HEALTH_SOURCE, SOURCES, get

DEEP = "/Ember+/" + "/".join(f"Level-{i}" for i in range(1, 21))
FIRINGS = 40


def fire(port, source, answers, failures, busy):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=HANG_SECONDS, source_address=(source, 0))
    try:
        conn.request("POST", "/api/store/rule/run", json.dumps({"name": "deep", "value": "1"}),
                     {"Content-Type": "application/json"})
        resp = conn.getresponse()
        body = json.loads(resp.read())
        if resp.status == 503 and body.get("error", "").startswith("busy: "):
            busy.append(1)  # the HTTP workers that wait on devices are all taken: an answer with its reason
        elif resp.status != 200 or body.get("fired") != 1:
            failures.append((resp.status, body))
        answers.append(1)
    except Exception as e:  # noqa: BLE001 - reported by the test
        failures.append(repr(e))
    finally:
        conn.close()


def main():
    service = sys.argv[1]
    outer = in_private_network()
    if outer is not None:
        return outer
    tmp = tempfile.mkdtemp(prefix="tvq-ember-silent-")
    port = free_port()
    device = EmberSilentDirectory()
    svc = None
    try:
        svc = start_service(service, tmp, port)
        node = add_ember_node(port, device)
        call(port, "POST", "/api/store/rule", {"name": "deep", "destination": f"node://{node}{DEEP}"})

        answers, failures, busy = [], [], []
        firings = [threading.Thread(target=fire, args=(port, SOURCES[i % 2], answers, failures, busy), daemon=True)
                   for i in range(FIRINGS)]
        for t in firings:
            t.start()
        wait_for(lambda: device.connections() >= 1, what="a lookup reaching the console")
        health = 0
        until = time.monotonic() + HANG_SECONDS
        while len(answers) < FIRINGS and time.monotonic() < until:  # /health while firings wait
            status, _ = get(port, "/health", HEALTH_SOURCE)
            assert status == 200, status
            health += 1
            time.sleep(0.1)
        for t in firings:
            t.join(HANG_SECONDS)
        assert not any(t.is_alive() for t in firings), "a rule firing never came back"
        assert not failures, failures[:5]
        assert device.most_open() == 1, f"{device.most_open()} lookups reached the console at once"

        # Every firing failed with a reason; one asked the console, the others waited for that
        # lookup and were told what it learnt, or, once the device missed its deadline, were
        # refused by the node's gate.
        # The log is written on a thread of its own: a firing's answer may come before its line.
        rel = DEEP[len("/Ember+"):]

        def reasons_and_refusals():
            lines = service_output(svc).splitlines()
            # The node's own lines: a refused firing's outcome line repeats the reason.
            return ([line for line in lines if f"Ember+ set: '{rel}'" in line and "waits for the lookup" not in line
                     and "Rule fired (set rejected)" not in line],
                    [line for line in lines if "ember-plus->set refused: the device is failing: " in line])

        fired = FIRINGS - len(busy)
        wait_for(lambda: sum(map(len, reasons_and_refusals())) >= fired, what="a reason for every firing")
        reasons, turned_away = reasons_and_refusals()
        assert len(reasons) + len(turned_away) == fired, (len(reasons), len(turned_away), reasons[:3])
        assert sum("not found on device: Timeout: no GetDirectory reply" in line for line in reasons) >= 1, reasons[:3]
        assert all("not found on device: " in line or "not looked up: " in line for line in reasons), reasons[:3]
        asked = device.connections()
        assert call(port, "POST", "/api/store/rule/run", {"name": "deep", "value": "2"})["fired"] == 1
        wait_for(lambda: "(remembered from a lookup " in service_output(svc), what="the remembered failure")
        assert device.connections() == asked, "the second firing asked the console again"

        # SIGTERM while a tree read waits on the console: the service still ends at once.
        threading.Thread(target=ask_for_a_tree, args=(port, node), daemon=True).start()
        wait_for(lambda: device.connections() > asked, what="a tree read reaching the console")
        began = time.monotonic()
        stop(svc)  # SIGTERM; fails unless it ends within STOP_SECONDS with exit code 0
        svc = None
        took = time.monotonic() - began
        print(f"ok: {FIRINGS} firings answered, {health} /health answers meanwhile, SIGTERM to exit {took:.2f} s "
              f"(limit {STOP_SECONDS} s)")
    finally:
        stop(svc)
        device.close()
        shutil.rmtree(tmp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
