"""Callers beside a configuration import: a document of script rules, the import posted and timed,
a caller changing one record of each kind in turn, and a caller reading the lists; each keeps every
answer it got and how long it took."""
import http.client
import json
import threading
import time
import uuid

from running_service import HANG_SECONDS, answer, call, free_port


def import_document(marker, count):
    """An append of `count` script rules with about 1.2 KB of code each (12,000 rules: 14 MB)."""
    code = "-- " + "x" * 1100 + "\nreturn 1"
    rules = [{"id": str(uuid.uuid4()), "name": f"{marker}-{i}", "protocol": "udp", "ip": "127.0.0.1:9",
              "path": f"/{marker}/{i}", "destination": f"node://n/{marker}", "code": code} for i in range(count)]
    return {"mode": "append", "config": {"format": "norvelcom-tolvareen-config", "formatVersion": 1, "rules": rules}}


def post_import(port, text):
    """(status, answer, seconds) of one import of the document text."""
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=HANG_SECONDS * 4)
    began = time.monotonic()
    try:
        c.request("POST", "/api/config/import", text, {"Content-Type": "application/json"})
        r = c.getresponse()
        return r.status, json.loads(r.read() or b"null"), time.monotonic() - began
    finally:
        c.close()


class Records:
    """One record of each kind a user edits, made in the running service; their ids."""
    KINDS = ("node", "routing group", "scheduled task", "global variable", "script rule", "data point")
    SLOT = 7

    def __init__(self, port):
        self.port = port
        self.node = call(port, "POST", "/api/nodes", {"type": "udp-generic", "name": "edited node",
                                                      "ip": "127.0.0.1", "port": free_port()})["id"]
        self.group = call(port, "POST", "/api/routing-groups", {"name": "edited group"})["id"]
        self.task = call(port, "POST", "/api/scheduled-tasks", {"name": "edited task", "cron": "0 0 1 1 *",
                                                                "action": "routing-group",
                                                                "targetId": self.group})["id"]
        self.rule = call(port, "POST", "/api/rules", {"name": "edited rule", "language": "lua",
                                                      "code": "return 1"})["id"]
        self.change("global variable", "edited variable")
        self.change("data point", "edited point")

    def change(self, kind, name):
        """(status, answer) of renaming the kind's record to `name`."""
        p = self.port
        if kind == "node":
            return answer(p, "PUT", f"/api/nodes/{self.node}", {"name": name, "ip": "127.0.0.1", "port": 9})
        if kind == "routing group":
            return answer(p, "PUT", f"/api/routing-groups/{self.group}", {"name": name})
        if kind == "scheduled task":
            return answer(p, "PUT", f"/api/scheduled-tasks/{self.task}", {"name": name})
        if kind == "global variable":
            return answer(p, "PUT", f"/api/vars/{self.SLOT}", {"name": name, "value": name})
        if kind == "script rule":
            return answer(p, "PUT", f"/api/rules/{self.rule}", {"name": name, "language": "lua", "code": "return 1"})
        return answer(p, "POST", "/api/store/store", {"protocol": "udp", "ip": "127.0.0.1:9", "path": "/edited-point",
                                                      "name": name, "value": name})

    def names(self):
        """The name each kind's record has in the running service."""
        p = self.port
        store = call(p, "GET", "/api/store")
        return {
            "node": next(n["name"] for n in call(p, "GET", "/api/nodes") if n["id"] == self.node),
            "routing group": next(g["name"] for g in call(p, "GET", "/api/routing-groups") if g["id"] == self.group),
            "scheduled task": next(t["name"] for t in call(p, "GET", "/api/scheduled-tasks") if t["id"] == self.task),
            "global variable": next(v["name"] for v in call(p, "GET", "/api/vars") if v["idx"] == self.SLOT),
            "script rule": next(r["name"] for r in call(p, "GET", "/api/rules") if r["id"] == self.rule),
            "data point": next(e["name"] for e in store["store"] if e["path"] == "/edited-point"),
        }


class Beside(threading.Thread):
    """A caller that repeats `step(i)` until stopped, keeping (what, status, seconds) of each."""

    def __init__(self, step):
        super().__init__(daemon=True)
        self.step, self.done, self.made = step, threading.Event(), []

    def run(self):
        i = 0
        while not self.done.is_set():
            for what, call_it in self.step(i):
                began = time.monotonic()
                try:
                    status, reply = call_it()
                except OSError as e:
                    status, reply = 0, str(e)
                self.made.append((what, status, time.monotonic() - began, reply))
            i += 1
            time.sleep(0.02)

    def stop(self):
        self.done.set()
        self.join(HANG_SECONDS)

    def slowest(self, what=None):
        return max((m[2] for m in self.made if what is None or m[0] == what), default=0.0)

    def refused(self):
        return [m for m in self.made if not 200 <= m[1] < 300]


def changer(records, tag):
    """Renames one record of each kind in turn: the change's what is (kind, name)."""
    def step(i):
        return [((kind, f"{tag}-{i}"), lambda kind=kind: records.change(kind, f"{tag}-{i}")) for kind in records.KINDS]
    return Beside(step)


LISTS = ("/api/nodes", "/api/routing-groups", "/api/scheduled-tasks", "/api/rules", "/api/vars", "/api/store")


def list_reader(port, lists=LISTS):
    """Reads each list in turn."""
    return Beside(lambda i: [(path, lambda path=path: answer(port, "GET", path)) for path in lists])


def last_stored(made):
    """The name of the last change of each kind that was answered 2xx."""
    last = {}
    for (kind, name), status, _, _ in made:
        if 200 <= status < 300:
            last[kind] = name
    return last


class Saves:
    """`each` saves of global variables (a slot each) for every (source address, cookie or None) of
    `senders`, all at once, a thread each; (slot, name, status, reply, headers, seconds) of each
    once answered (status None: cut off)."""

    def __init__(self, port, senders, each, tag, first_slot):
        self.answers, self.lock, self.sent = [], threading.Lock(), threading.Semaphore(0)
        self.threads = []
        for u, (source, cookie) in enumerate(senders):
            for i in range(each):
                slot = first_slot + u * each + i
                self.threads.append(threading.Thread(target=self.save, daemon=True,
                                                     args=(port, source, cookie, slot, f"{tag}-{slot}")))
        for t in self.threads:
            t.start()

    def save(self, port, source, cookie, slot, name):
        began = time.monotonic()
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=HANG_SECONDS * 2, source_address=(source, 0))
        status, reply, headers = None, None, {}
        try:
            c.request("PUT", f"/api/vars/{slot}", json.dumps({"name": name, "value": name}),
                      {"Content-Type": "application/json", **({"Cookie": cookie} if cookie else {})})
            self.sent.release()
            r = c.getresponse()
            status, reply, headers = r.status, json.loads(r.read() or b"null"), dict(r.getheaders())
        except (OSError, ValueError, http.client.HTTPException) as e:
            reply = repr(e)
        finally:
            c.close()
        with self.lock:
            self.answers.append((slot, name, status, reply, headers, time.monotonic() - began))

    def all_sent(self):
        for _ in self.threads:
            assert self.sent.acquire(timeout=HANG_SECONDS), "a save was never sent"

    def join(self):
        for t in self.threads:
            t.join(HANG_SECONDS * 2)
        with self.lock:
            return list(self.answers)


def refused_with_reason(a):
    _, _, status, reply, headers, _ = a
    return status == 503 and headers.get("Retry-After") and isinstance(reply, dict) and reply.get("error")


def check_saves(answers, sent, problems, where):
    """All `sent` saves answered: stored, or refused with a reason and Retry-After. Prints the counts."""
    stored = [a for a in answers if a[2] is not None and 200 <= a[2] < 300]
    refused = [a for a in answers if refused_with_reason(a)]
    other = [a for a in answers if a not in stored and a not in refused]
    if len(answers) != sent or other:
        problems.append(f"{where}: {len(answers)} saves answered, neither stored nor refused with a reason: "
                        f"{[(a[0], a[2], a[3]) for a in other[:3]]!r:.300}")
    print(f"  {where}: {len(stored)} saves stored, {len(refused)} refused (the slowest refusal in "
          f"{max((a[5] for a in refused), default=0):.2f} s, the slowest save in "
          f"{max((a[5] for a in answers), default=0):.2f} s)")
    return stored, refused
