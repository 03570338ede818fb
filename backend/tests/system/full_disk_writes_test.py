#!/usr/bin/env python3
"""The data root on a small file system of its own, filled to the last byte: every REST change
answers an error with the reason (507 "the disk is full", or 500 with its reason) or is stored;
what was answered 200 is there after a restart, what was refused is neither listed nor comes
back; /health, a login and reads keep working; once room is freed the same changes are stored.
Usage: full_disk_writes_test.py <service executable>
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from running_service import answer, call, data_root, free_port, request, rest, start_service, stop, verdict

PASSWORD = "full-disk-pw"
LOGIN_FROM = "10.79.5.1"
# A Lua comment: compiles, and needs pages of its own wherever it is stored; small enough that the
# request stays in memory (a body spooled to the full disk would be refused before it is read).
BIG = "-- " + "x" * 40000
TEXT = "y" * 4000  # near the bound of a free text, more than a page holds beside its row


def in_private_network_and_mounts():
    """Runs this script again in a user, network and mount namespace of its own (loopback only,
    and a file system it may mount); None inside, else the inner run's exit code (77: none here)."""
    if os.environ.get("TVQ_IN_NETNS") == "1":
        return None
    if shutil.which("unshare") is None or subprocess.run(["unshare", "-rmn", "true"]).returncode != 0:
        print("skipped: no network and mount namespace here")
        return 77
    inner = 'ip link set lo up && exec "$0" "$@"'
    result = subprocess.run(["unshare", "-rmn", "sh", "-c", inner, sys.executable, os.path.abspath(sys.argv[0]),
                             *sys.argv[1:]], env=dict(os.environ, TVQ_IN_NETNS="1"))
    return result.returncode


def fill(folder):
    """A filler file that takes every byte left; its path."""
    path = os.path.join(folder, "filler")
    with open(path, "wb", buffering=0) as f:
        for size in (1 << 20, 4096, 1):
            try:
                while True:
                    f.write(b"\0" * size)
            except OSError:
                pass
    return path


def login_and_read(port):
    """A login from another address than loopback, and a read with its session."""
    status, _, cookie = rest(port, "POST", "/api/login", {"password": PASSWORD}, source=LOGIN_FROM)
    assert status == 200, f"login answered {status}"
    status, _, _ = rest(port, "GET", "/api/store", source=LOGIN_FROM, cookie=cookie)
    assert status == 200, f"a read with the session answered {status}"


def entry(port, kind, entry_id):
    return next((e for e in call(port, "GET", "/api/store")[kind] if e["id"] == entry_id), None)


def listed(port, path, marker):
    return marker in json.dumps(call(port, "GET", path))


def setup(port):
    """What the changes work on, stored while there is room; the ids by name."""
    ids = {}
    assert request(port, "POST", "/api/password", {"password": PASSWORD})[0] == 200
    for name in ("keep", "gone"):
        ids[name] = call(port, "POST", "/api/store/store",
                         {"protocol": "udp", "ip": "127.0.0.1:9", "path": f"/{name}", "name": name, "value": "1"})["id"]
    ids["rule"] = call(port, "POST", "/api/store/rule", {"protocol": "udp", "ip": "127.0.0.1:9", "path": "/r",
                                                           "name": "rule", "destination": "node://n/a"})["id"]
    for name in ("script", "script-gone"):
        ids[name] = call(port, "POST", "/api/rules", {"name": name, "language": "lua", "code": "return 1"})["id"]
    for name in ("node", "node-gone"):
        ids[name] = call(port, "POST", "/api/nodes", {"type": "udp-generic", "name": name, "ip": "127.0.0.1",
                                                      "port": 9})["id"]
    for name in ("group", "group-gone"):
        ids[name] = call(port, "POST", "/api/routing-groups", {"name": name})["id"]
    for name in ("task", "task-gone"):
        ids[name] = call(port, "POST", "/api/scheduled-tasks", {"name": name, "cron": "0 0 * * *",
                                                               "action": "routing-group", "targetId": ids["group"]})["id"]
    return ids


def changes(ids, round_name):
    """(name, method, path, body, seen(port)): every write route once; seen tells whether the
    change is what the service holds. Texts carry the round's name, so each round's are its own."""
    m = f"{round_name}-mark"
    rule, r = ids["rule"], lambda port: entry(port, "rule", ids["rule"])
    src = lambda i: {"protocol": "udp", "ip": "127.0.0.1:9", "path": f"/{m}/{i}", "name": f"{m}-{i}", "value": BIG}
    rows = [(f"create store entry {i}", "POST", "/api/store/store", src(i),
             lambda port, i=i: listed(port, "/api/store", f"/{m}/{i}")) for i in range(5)]
    rows += [
        ("create rule", "POST", "/api/store/rule", {**src("rule"), "destination": f"node://n/{m}"},
         lambda port: listed(port, "/api/store", f"/{m}/rule")),
        ("rule code", "POST", "/api/store/code", {"kind": "rule", "id": rule, "code": BIG + m},
         lambda port: r(port)["code"] == BIG + m),
        ("rule destination", "POST", "/api/store/destination", {"kind": "rule", "id": rule, "destination": f"node://n/{m}"},
         lambda port: r(port)["destination"] == f"node://n/{m}"),
        # The same settings in both rounds: a refused one is changed by the next round.
        ("rule mode", "POST", "/api/store/mode", {"kind": "rule", "id": rule, "mode": "string"},
         lambda port: r(port)["mode"] == "string"),
        ("rule active", "POST", "/api/store/active", {"kind": "rule", "id": rule, "active": True},
         lambda port: r(port)["active"] is True),
        ("rule log", "POST", "/api/store/log", {"kind": "rule", "id": rule, "enabled": True},
         lambda port: r(port)["logEnabled"] is True),
        ("delete store entry", "DELETE", f"/api/store/store/{ids['gone']}", None,
         lambda port: entry(port, "store", ids["gone"]) is None),
        ("create script rule", "POST", "/api/rules", {"name": f"{m}-s", "language": "lua", "code": BIG},
         lambda port: listed(port, "/api/rules", f"{m}-s")),
        ("change script rule", "PUT", f"/api/rules/{ids['script']}", {"name": f"{m}-s2", "language": "lua", "code": BIG},
         lambda port: listed(port, "/api/rules", f"{m}-s2")),
        ("delete script rule", "DELETE", f"/api/rules/{ids['script-gone']}", None,
         lambda port: not listed(port, "/api/rules", ids["script-gone"])),
        ("global variable", "PUT", "/api/vars/3", {"name": f"{m}-v", "value": BIG},
         lambda port: listed(port, "/api/vars", f"{m}-v")),
        ("create node", "POST", "/api/nodes", {"type": "udp-generic", "name": f"{m}-n", "ip": "127.0.0.1", "port": 9,
                                                "password": BIG},
         lambda port: listed(port, "/api/nodes", f"{m}-n")),
        ("change node", "PUT", f"/api/nodes/{ids['node']}", {"name": f"{m}-n2", "ip": "127.0.0.1", "port": 9},
         lambda port: listed(port, "/api/nodes", f"{m}-n2")),
        ("delete node", "DELETE", f"/api/nodes/{ids['node-gone']}", None,
         lambda port: not listed(port, "/api/nodes", ids["node-gone"])),
        ("create routing group", "POST", "/api/routing-groups", {"name": f"{m}-g", "description": TEXT},
         lambda port: listed(port, "/api/routing-groups", f"{m}-g")),
        ("change routing group", "PUT", f"/api/routing-groups/{ids['group']}", {"name": f"{m}-g2"},
         lambda port: listed(port, "/api/routing-groups", f"{m}-g2")),
        ("delete routing group", "DELETE", f"/api/routing-groups/{ids['group-gone']}", None,
         lambda port: not listed(port, "/api/routing-groups", ids["group-gone"])),
        ("create task", "POST", "/api/scheduled-tasks", {"name": f"{m}-t", "cron": "0 0 * * *", "action": "routing-group",
                                                          "targetId": ids["group"], "payload": TEXT},
         lambda port: listed(port, "/api/scheduled-tasks", f"{m}-t")),
        ("change task", "PUT", f"/api/scheduled-tasks/{ids['task']}", {"name": f"{m}-t2"},
         lambda port: listed(port, "/api/scheduled-tasks", f"{m}-t2")),
        ("delete task", "DELETE", f"/api/scheduled-tasks/{ids['task-gone']}", None,
         lambda port: not listed(port, "/api/scheduled-tasks", ids["task-gone"])),
        ("import", "POST", "/api/config/import",
         {"mode": "append", "config": {"format": "norvelcom-tolvareen-config", "formatVersion": 1, "nodes": [],
                                       "rules": [], "variables": [{"id": "6f1c1f0e-6a43-4d43-9d3e-%012d" % len(m),
                                                                   "name": f"{m}-i", "protocol": "udp",
                                                                   "ip": "127.0.0.1:9", "path": f"/{m}/i",
                                                                   "variable": "var0900%d" % len(m), "value": BIG}]}},
         lambda port: listed(port, "/api/store", f"/{m}/i")),
    ]
    return rows


# Rows whose first write on a full disk is a file of its own (the import's safety copy): 507.
MUST_SAY_FULL = ("import",)

# Rows whose writes need pages of their own: on a full disk they must fail with the reason.
NEED_PAGES = ("create store entry 0", "rule code", "create script rule", "global variable", "create routing group",
              "create task")


def cut_safety_copies(tmp):
    """Safety copies of the import that are not whole: a copy the disk cut short must not stay."""
    folder = os.path.join(data_root(tmp), "backup")
    found = []
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        try:
            with open(os.path.join(folder, name)) as f:
                json.load(f)
        except ValueError:
            found.append(f"the safety copy {name} is cut short")
    return found


def run_round(port, rows):
    """Every change once; the problems found, and the names answered as stored."""
    problems, stored = [], []
    for name, method, path, body, seen in rows:
        status, reply = answer(port, method, path, body)
        error = reply.get("error", "") if isinstance(reply, dict) else ""
        print(f"  {name:<22} {status} {error[:90]}")
        if status in (200, 201):
            stored.append(name)
            if isinstance(reply, dict) and reply.get("ok") is False and name != "import":
                problems.append(f"{name}: {status} with ok false: {reply}")
        elif status not in (500, 507) or not isinstance(reply, dict) or not reply.get("error"):
            problems.append(f"{name}: answered {status} {reply!r:.200}")
        elif status == 507 and "the disk is full" not in reply["error"]:
            problems.append(f"{name}: 507 without the reason: {reply['error']}")
        elif name in MUST_SAY_FULL and status != 507:
            problems.append(f"{name}: {status} where a full disk is 507: {reply['error']}")
        elif seen(port):
            problems.append(f"{name}: refused ({status}) but listed as changed")
    return problems, stored


def main():
    service = sys.argv[1]
    outer = in_private_network_and_mounts()
    if outer is not None:
        return outer
    subprocess.run(["ip", "address", "add", f"{LOGIN_FROM}/32", "dev", "lo"], check=True)
    tmp = tempfile.mkdtemp(prefix="tvq-full-disk-")
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=24m", "tvq-full-disk", tmp], check=True)
    port = free_port()
    svc = None
    problems = []
    try:
        svc = start_service(service, tmp, port)
        ids = setup(port)

        filler = fill(tmp)
        print("with the disk full:")
        full_rows = changes(ids, "full")
        found, stored = run_round(port, full_rows)
        problems += [f"full disk: {p}" for p in found]
        for name in NEED_PAGES:
            if name in stored:
                problems.append(f"full disk: {name} answered as stored, though it needs room")
        problems += [f"full disk: {p}" for p in cut_safety_copies(tmp)]
        assert answer(port, "GET", "/health")[0] == 200, "/health on a full disk"
        login_and_read(port)
        for path in ("/api/store", "/api/rules", "/api/nodes", "/api/scheduled-tasks", "/api/routing-groups"):
            status, _ = answer(port, "GET", path)
            if status != 200:
                problems.append(f"full disk: GET {path} answered {status}")

        os.remove(filler)
        print("with room again:")
        free_rows = changes(ids, "freed")
        found, freed_stored = run_round(port, free_rows)
        problems += [f"freed: {p}" for p in found]
        problems += [f"freed: {name} not stored" for name, *_ in free_rows if name not in freed_stored]

        stop(svc)
        svc = None
        svc = start_service(service, tmp, port)
        # What was answered as stored is there; what was refused did not come back. A later
        # round's change of the same setting overwrites an earlier one, so only a round's own
        # marks are asked after.
        for name, _method, _path, _body, seen in full_rows:
            if name in stored and not name.startswith(("rule ", "delete ", "change ")) and not seen(port):
                problems.append(f"after restart: {name} was answered as stored but is missing")
            if name not in stored and not name.startswith(("rule ", "delete ")) and seen(port):
                problems.append(f"after restart: {name} was refused but is there")
        for name, _method, _path, _body, seen in free_rows:
            if name in freed_stored and not seen(port):
                problems.append(f"after restart: {name} (after freeing) is missing")
        print(f"full disk: {len(full_rows) - len(stored)} of {len(full_rows)} changes refused, "
              f"stored: {stored or 'none'}")
    finally:
        stop(svc)
        subprocess.run(["umount", tmp])
        shutil.rmtree(tmp, ignore_errors=True)
    return verdict(problems)


if __name__ == "__main__":
    sys.exit(main())
