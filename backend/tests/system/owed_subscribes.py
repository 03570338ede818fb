"""200 data point subscribes at once, from four users, to an Ember+ console (a real provider,
node-emberplus) that answers only KeepAlive for a while and then every request it holds, as a
console whose tree service hangs and comes back. Each user asks again after Retry-After whenever
it is answered 503. Every data point asked for is subscribed all the same:
- a console silent for 20 s, longer than the node's 12 s path lookup: the subscribes whose lookup
  timed out are answered 503 saying the data point is stored and is subscribed once the device
  answers (never that the path was not found), those past the 64 that may wait on one device 503
  at once;
- a console silent for 5 s: the lookup ends in time, those past the device's bound are deferred.
In both, within ANSWERED_WITHIN of the console's answer every entry holds its parameter's value,
no entry is given up with an error, there is one entry per parameter and each parameter was
subscribed once on the node (the time the last value took is printed)."""
import http.client
import json
import os
import shutil
import sys
import tempfile
import threading
import time

from ember_provider import Provider, modules_in_private_network
from running_service import (HANG_SECONDS, call, free_port, service_output, start_service,
                             stop, verdict, wait_for)

USERS = ("127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5")  # four callers, each an address of its own
COUNT = 200
# The bound the service is held to from the console's answer: a retry of what is owed waits at most
# the node's 12 s lookup and its 8 s pause; the rest is the loaded machine's.
ANSWERED_WITHIN = 40.0
RETRIES = 100  # a caller's 503s before it gives up: only a service that never stores reaches it


def desk(count):
    return [{"identifier": "Desk", "children": [
        {"identifier": f"gain-{i}", "value": 1000 + i, "type": "integer", "access": "readWrite"}
        for i in range(count)]}]


def path_of(i):
    return f"/Ember+/Desk/gain-{i}"


class Callers:
    """The subscribes, each on a thread of its own from the user `USERS[i % 4]`, all at once;
    a 503 is asked again after its Retry-After until the answer is 200."""

    def __init__(self, port, node):
        self.lock = threading.Lock()
        self.first = {}    # i -> (status, answer) of its first request
        self.final = {}    # i -> status of its last request
        self.threads = [threading.Thread(target=self.subscribe, args=(port, node, i), daemon=True)
                        for i in range(COUNT)]
        for t in self.threads:
            t.start()

    def subscribe(self, port, node, i):
        body = json.dumps({"name": f"gain {i}", "protocol": "node", "ip": node, "path": path_of(i)})
        for attempt in range(RETRIES):
            c = http.client.HTTPConnection("127.0.0.1", port, timeout=HANG_SECONDS, source_address=(USERS[i % 4], 0))
            try:
                c.request("POST", "/api/store/subscribe", body, {"Content-Type": "application/json"})
                r = c.getresponse()
                status, reply, retry = r.status, json.loads(r.read() or b"null"), r.getheader("Retry-After")
            except (OSError, ValueError, http.client.HTTPException) as e:
                status, reply, retry = None, repr(e), "1"
            finally:
                c.close()
            with self.lock:
                self.first.setdefault(i, (status, reply))
                self.final[i] = status
            if status == 200 or status not in (None, 503):
                return
            time.sleep(float(retry or 1))

    def join(self):
        for t in self.threads:
            t.join(HANG_SECONDS * 2)

    def firsts(self):
        with self.lock:
            return dict(self.first)


def values(port):
    return {e["path"]: e for e in call(port, "GET", "/api/store")["subscribe"]}


def hung_then_answering(service, modules, tmp, hang, problems):
    name = f"a console silent for {hang:.0f} s"
    delay = os.path.join(tmp, "delay")
    with open(delay, "w") as f:
        f.write("0")
    provider = Provider(modules, free_port(), tree=os.path.join(tmp, "desk.json"), delay_file=delay)
    port = free_port()
    svc = None
    try:
        svc = start_service(service, tmp, port)
        node = call(port, "POST", "/api/nodes", {"type": "ember-plus", "name": "desk", "ip": "127.0.0.1",
                                                  "port": provider.port})["id"]
        wait_for(lambda: any(n["id"] == node and n["state"] == "connected" for n in call(port, "GET", "/api/nodes")),
                 what="the node connected")
        answers_at = time.time() + hang
        with open(delay, "w") as f:
            f.write(f"until {int(answers_at * 1000)}")
        callers = Callers(port, node)

        # Every value in, counted from the console's answer.
        expected = {path_of(i): str(1000 + i) for i in range(COUNT)}
        held = lambda: sum(1 for p, e in values(port).items() if expected.get(p) == str(e.get("value")))  # noqa: E731
        try:
            wait_for(lambda: held() == COUNT, timeout=hang + ANSWERED_WITHIN, what="every value")
        except AssertionError:
            pass
        took = time.time() - answers_at
        got = held()
        callers.join()
        firsts = callers.firsts()
        owed = [a for a in firsts.values() if a[0] == 503 and "subscribed once the device answers" in str(a[1])]
        deferred = [a for a in firsts.values() if a[0] == 503 and "subscribed once the device has room" in str(a[1])]
        print(f"{name}: {got} of {COUNT} entries hold their value {took:.1f} s after it answered; first answers: "
              f"{sum(1 for a in firsts.values() if a[0] == 200)} 200, {len(owed)} owed (503), "
              f"{len(deferred)} deferred (503), {len(firsts) - len(owed) - len(deferred)} other")
        if got != COUNT:
            problems.append(f"{name}: {got} of {COUNT} entries hold their value {took:.1f} s after it answered")
        not_found = [a for a in firsts.values() if "not found" in str(a[1])]
        if not_found:
            problems.append(f"{name}: {len(not_found)} answers say the path was not found: {not_found[0]!r:.300}")
        unstored = [i for i, status in callers.final.items() if status != 200]
        if unstored or len(callers.final) != COUNT:
            problems.append(f"{name}: {len(callers.final)} callers answered, {len(unstored)} never with 200")

        entries = call(port, "GET", "/api/store")["subscribe"]
        paths = [e["path"] for e in entries]
        if len(paths) != len(set(paths)) or set(paths) != set(expected):
            problems.append(f"{name}: {len(paths)} entries for {len(set(paths))} paths (asked: {COUNT})")
        errors = [e for e in entries if e.get("subscribeError")]
        if errors:
            problems.append(f"{name}: {len(errors)} entries given up, e.g. {errors[0]['subscribeError']!r:.200}")
        log = service_output(svc)
        twice = [i for i in range(COUNT) if log.count(f"Ember+ subscribe: /Desk/gain-{i}\n") != 1]
        if twice:
            problems.append(f"{name}: {len(twice)} parameters not subscribed exactly once on the node, e.g. "
                            f"gain-{twice[0]} {log.count(f'Ember+ subscribe: /Desk/gain-{twice[0]}' + chr(10))} times")
    finally:
        stop(svc)
        provider.stop()


def run(hang):
    """The whole test for a console silent for `hang` seconds; gives the exit code."""
    service = os.path.abspath(sys.argv[1])
    modules, outer = modules_in_private_network(service)
    if outer is not None:
        return outer
    problems = []
    tmp = tempfile.mkdtemp(prefix="tvq-owed-subscribes-")
    try:
        with open(os.path.join(tmp, "desk.json"), "w") as f:
            json.dump(desk(COUNT), f)
        hung_then_answering(service, modules, tmp, hang, problems)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    return verdict(problems)
