#!/usr/bin/env python3
"""An import being stored while another caller changes a record of each kind every 20 ms (data
points, scheduled tasks, global variables, script rules). The import's transaction takes only the
import's rows: whether the database refuses it (its data root on a small file system of its own,
filled to within 2 MiB) or stores it, every change answered 2xx is in the running service and
after a restart, each change answered with an error is in neither, and the import is as it
answered: a refused one leaves nothing of it, a stored one is there whole. The refused import is
repeated three times, since the writes that meet it fall into a window of a fraction of a second.
Another caller reads the store's listing all along: no listing shows a rule of a refused import
(its rules were listed while it stored).
Usage: import_beside_writes_test.py <service executable>
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from import_beside import Beside, import_document, post_import
from running_service import (answer, call, data_root, free_port, in_private_network, start_service, stop,
                             verdict)

REFUSED_RULES = 12000   # about 14 MB of document: far more than the room left
STORED_RULES = 2000
ROOM_LEFT = 2 << 20
PACE = 0.02
REFUSED_TEXT = "the configuration was not stored: the disk is full - the configuration is as before the import"


def fill_to_within(folder, room):
    """A filler file that leaves `room` bytes free on the folder's file system; its path."""
    path = os.path.join(folder, "filler")
    st = os.statvfs(folder)
    size = max(0, st.f_bavail * st.f_frsize - room)
    with open(path, "wb") as f:
        chunk = b"\0" * (1 << 20)
        while size > 0:
            f.write(chunk[:min(size, len(chunk))])
            size -= min(size, len(chunk))
    return path


class Writers:
    """One caller per record kind, each changing a record every 20 ms until stopped; what each
    change was answered, in the order made."""
    SLOTS = range(100, 1000)

    def __init__(self, port, tag, group, next_slot):
        self.port, self.tag, self.group = port, tag, group
        self.next_slot = next_slot  # shared across rounds: [next global variable slot]
        self.done = threading.Event()
        self.made = []  # (kind, key, status, reply)
        self.slowest = 0.0  # seconds: the longest a change waited for its answer
        self.lock = threading.Lock()
        self.threads = [threading.Thread(target=self.run, args=(kind,)) for kind in
                        ("data point", "scheduled task", "global variable", "script rule")]

    def change(self, kind, i):
        name = f"{self.tag}-{kind.split()[-1]}-{i}"
        if kind == "data point":
            return name, answer(self.port, "POST", "/api/store/store",
                                {"protocol": "udp", "ip": "127.0.0.1:9", "path": f"/{name}", "name": name, "value": "1"})
        if kind == "scheduled task":
            return name, answer(self.port, "POST", "/api/scheduled-tasks",
                                {"name": name, "cron": "0 0 * * *", "action": "routing-group", "targetId": self.group})
        if kind == "script rule":
            return name, answer(self.port, "POST", "/api/rules", {"name": name, "language": "lua", "code": "return 1"})
        with self.lock:
            slot = self.SLOTS[self.next_slot[0] % len(self.SLOTS)]
            self.next_slot[0] += 1
        return (slot, name), answer(self.port, "PUT", f"/api/vars/{slot}", {"name": name, "value": name})

    def run(self, kind):
        i = 0
        while not self.done.is_set():
            began = time.monotonic()
            try:
                key, (status, reply) = self.change(kind, i)
            except OSError as e:
                key, status, reply = f"{self.tag}-{kind}-{i}", 0, str(e)
            with self.lock:
                self.made.append((kind, key, status, reply))
                self.slowest = max(self.slowest, time.monotonic() - began)
            i += 1
            time.sleep(PACE)

    def start(self):
        for t in self.threads:
            t.start()

    def stop(self):
        self.done.set()
        for t in self.threads:
            t.join()


def held(port):
    """What the running service holds, as the texts each kind of change is found by."""
    store = call(port, "GET", "/api/store")
    return {
        "data point": {e["path"][1:] for e in store["store"]},
        "scheduled task": {t["name"] for t in call(port, "GET", "/api/scheduled-tasks")},
        "script rule": {r["name"] for r in call(port, "GET", "/api/rules")},
        "global variable": {(v["idx"], v["name"]) for v in call(port, "GET", "/api/vars")},
        "global variable names": {v["name"] for v in call(port, "GET", "/api/vars")},
        "rule paths": {e["path"] for e in store["rule"]},
    }


def listed_rules(port, marker, answered):
    """(200, how many of the import's rules the store's listing shows while it is not answered)."""
    status, store = answer(port, "GET", "/api/store")
    if status != 200 or answered.is_set():
        return status, 0
    return status, sum(1 for e in store["rule"] if e["path"].startswith(f"/{marker}/"))


def check_changes(made, now, where):
    """Every change answered 2xx is held (a global variable slot: unless a later stored change
    of the slot replaced it), every change answered otherwise is not."""
    problems = []
    last_stored_name = {}
    for kind, key, status, _ in made:
        if kind == "global variable" and 200 <= status < 300:
            last_stored_name[key[0]] = key[1]
    for kind, key, status, reply in made:
        stored = 200 <= status < 300
        if status not in (200, 201, 500, 503, 507) or (not stored and not (isinstance(reply, dict) and reply.get("error"))):
            problems.append(f"{kind} {key}: answered {status} {reply!r:.200}")
            continue
        if kind == "global variable":
            slot, name = key
            if stored and last_stored_name.get(slot) == name and key not in now[kind]:
                problems.append(f"{where}: global variable {name} (slot {slot}) was answered {status} but is missing")
            if not stored and name in now["global variable names"]:
                problems.append(f"{where}: global variable {name} was answered {status} but is there")
        elif stored and key not in now[kind]:
            problems.append(f"{where}: {kind} {key} was answered {status} but is missing")
        elif not stored and key in now[kind]:
            problems.append(f"{where}: {kind} {key} was answered {status} but is there")
    return problems


def imported_rules(now, marker):
    return sum(1 for p in now["rule paths"] if p.startswith(f"/{marker}/"))


def run_import(port, tag, group, next_slot, marker, count, disk=None):
    """Writers running, the import posted and answered, the writers stopped; (import answer, changes,
    problems of the listings read beside it)."""
    document = json.dumps(import_document(marker, count))
    filler = fill_to_within(disk, ROOM_LEFT) if disk else None
    writers = Writers(port, tag, group, next_slot)
    writers.start()
    answered = threading.Event()
    # Only what is stored is listed: none of the import's rules before its answer.
    lister = Beside(lambda i: [("listing", lambda: listed_rules(port, marker, answered))])
    lister.start()
    try:
        time.sleep(0.2)  # the writers are under way before the import begins
        status, reply, _ = post_import(port, document)
        answered.set()
        time.sleep(0.3)  # and go on past its answer
    finally:
        writers.stop()
        lister.stop()
        if filler:
            os.remove(filler)
    early = [rules for _, listing_status, _, rules in lister.made if listing_status == 200 and rules]
    print(f"  {tag}: {len(lister.made)} store listings beside it, "
          f"{len(early)} showing its rules before it was answered{': up to ' + str(max(early)) if early else ''}")
    shown = [f"{tag}: {len(early)} store listings showed its rules before it was answered (up to {max(early)})"
             ] if early and disk else []  # a stored import's rules are listed once stored, before its answer comes
    stored = sum(1 for m in writers.made if 200 <= m[2] < 300)
    print(f"  {tag}: import {status} {str(reply.get('error', '') if isinstance(reply, dict) else reply)[:100]}; "
          f"{len(writers.made)} changes beside it, {stored} answered 2xx, the slowest in {writers.slowest:.2f} s")
    return status, reply, writers.made, shown


def main():
    service = sys.argv[1]
    outer = in_private_network(own_mounts=True)
    if outer is not None:
        return outer
    tmp = tempfile.mkdtemp(prefix="tvq-import-beside-")
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=48m", "tvq-import-beside", tmp], check=True)
    # The request spool gets a file system of its own: the import's document is read whole
    # before the database meets the full disk.
    spool = os.path.join(data_root(tmp), "tmp")
    os.makedirs(spool)
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=160m", "tvq-import-beside-spool", spool], check=True)
    port = free_port()
    svc = None
    problems = []
    made = []
    try:
        svc = start_service(service, tmp, port)
        group = call(port, "POST", "/api/routing-groups", {"name": "target"})["id"]
        next_slot = [0]
        rules_before = len(held(port)["rule paths"])

        for n in range(3):
            status, reply, changes, shown = run_import(port, f"refused{n}", group, next_slot, f"imp{n}",
                                                       REFUSED_RULES, disk=tmp)
            made += changes
            problems += shown
            if status != 507 or not isinstance(reply, dict) or reply.get("error") != REFUSED_TEXT:
                problems.append(f"refused import {n}: answered {status} {reply!r:.300}")
            now = held(port)
            problems += check_changes(changes, now, f"refused import {n}, running")
            if imported_rules(now, f"imp{n}") or len(now["rule paths"]) != rules_before:
                problems.append(f"refused import {n}: the running service holds rules of it")

        status, reply, changes, shown = run_import(port, "stored", group, next_slot, "imps", STORED_RULES)
        made += changes
        problems += shown
        if status != 200 or not isinstance(reply, dict) or reply.get("rules", {}).get("added") != STORED_RULES:
            problems.append(f"stored import: answered {status} {reply!r:.300}")
        now = held(port)
        problems += check_changes(changes, now, "stored import, running")
        if imported_rules(now, "imps") != STORED_RULES:
            problems.append(f"stored import: {imported_rules(now, 'imps')} of its rules run")

        stop(svc)
        svc = None
        svc = start_service(service, tmp, port)
        now = held(port)
        problems += check_changes(made, now, "after restart")
        for n in range(3):
            if imported_rules(now, f"imp{n}"):
                problems.append(f"after restart: rules of refused import {n} are there")
        if imported_rules(now, "imps") != STORED_RULES:
            problems.append(f"after restart: {imported_rules(now, 'imps')} rules of the stored import are there")
        print(f"{len(made)} changes beside the imports, "
              f"{sum(1 for m in made if 200 <= m[2] < 300)} answered 2xx, "
              f"answers: {sorted({m[2] for m in made})}")
    finally:
        stop(svc)
        subprocess.run(["umount", spool])
        subprocess.run(["umount", tmp])
        shutil.rmtree(tmp, ignore_errors=True)
    return verdict(problems, most=60)


if __name__ == "__main__":
    sys.exit(main())
