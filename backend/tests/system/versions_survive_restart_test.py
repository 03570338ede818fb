#!/usr/bin/env python3
"""Record versions over a restart of the service: one record of each kind a user edits, a script
rule feeding a variable, then the service stopped and started again on the same data root. Every
record reads the same version as before, and a save based on the version read before the restart
is stored (200), as a form left open over the restart would save. The key the versions are made
with is kept in the data root, readable by the service's owner alone.
Usage: versions_survive_restart_test.py <service executable>
"""
import os
import shutil
import stat
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from running_service import answer, call, data_root, free_port, in_private_network, start_service, stop


def created(port):
    """One record of each kind: {kind: (how to read it, how to save a new name into it with a version)}."""
    group = call(port, "POST", "/api/routing-groups", {"name": "g", "subs": [{"rxDevice": "rx", "rxChannel": "1"}]})["id"]
    task = call(port, "POST", "/api/scheduled-tasks", {"name": "t", "cron": "0 0 1 1 *", "targetId": group})["id"]
    assert answer(port, "PUT", "/api/vars/1", {"name": "tally", "value": "0"})[0] == 200
    node = call(port, "POST", "/api/nodes", {"type": "udp-generic", "name": "n", "ip": "127.0.0.1", "port": 9})["id"]
    rule = call(port, "POST", "/api/rules", {"name": "feeder", "code": 'tvq.vars.set(1, "fed")'})["id"]
    point = call(port, "POST", "/api/store/rule", {"name": "p", "protocol": "osc", "ip": "127.0.0.1:9", "path": "/a"})["id"]

    def listed(path, key, value, pick=lambda body: body):
        return lambda: next(r for r in pick(call(port, "GET", path)) if r[key] == value)

    return {
        "routing group": (lambda: call(port, "GET", f"/api/routing-groups/{group}"),
                          lambda v: ("PUT", f"/api/routing-groups/{group}", {"name": "g2", "version": v})),
        "scheduled task": (lambda: call(port, "GET", f"/api/scheduled-tasks/{task}"),
                           lambda v: ("PUT", f"/api/scheduled-tasks/{task}", {"name": "t2", "version": v})),
        "global variable": (listed("/api/vars", "idx", 1),
                            lambda v: ("PUT", "/api/vars/1", {"name": "tally2", "value": "0", "version": v})),
        "node": (listed("/api/nodes", "id", node),
                 lambda v: ("PUT", f"/api/nodes/{node}", {"name": "n2", "ip": "127.0.0.1", "port": 9, "version": v})),
        "script rule": (listed("/api/rules", "id", rule),
                        lambda v: ("PUT", f"/api/rules/{rule}",
                                   {"name": "feeder2", "code": 'tvq.vars.set(1, "fed")', "version": v})),
        "data point": (listed("/api/store", "id", point, lambda body: body["rule"]),
                       lambda v: ("POST", "/api/store/code", {"kind": "rule", "id": point, "code": "x", "version": v})),
    }, rule


def main():
    outer = in_private_network()
    if outer is not None:
        return outer
    tmp = tempfile.mkdtemp(prefix="tvq-versions-restart-")
    svc = None
    try:
        port = free_port()
        svc = start_service(sys.argv[1], tmp, port)
        kinds, feeder = created(port)
        # The rule writes the variable's live value: a person's version does not move with it.
        assert answer(port, "POST", f"/api/rules/{feeder}/run")[0] == 200
        assert kinds["global variable"][0]()["value"] == "fed"
        before = {kind: read()["version"] for kind, (read, _) in kinds.items()}
        stop(svc)
        svc = start_service(sys.argv[1], tmp, port)
        problems = []
        for kind, (read, save) in kinds.items():
            now = read()["version"]
            if now != before[kind]:
                problems.append(f"{kind}: version {before[kind]} before the restart, {now} after")
            method, path, body = save(before[kind])
            status, reply = answer(port, method, path, body)
            if status != 200:
                problems.append(f"{kind}: a save based on the version read before the restart: {status} {reply}")
        key = os.stat(os.path.join(data_root(tmp), "service.key"))
        if stat.S_IMODE(key.st_mode) & 0o077:
            problems.append(f"service.key is readable by others: {oct(stat.S_IMODE(key.st_mode))}")
        assert not problems, "\n".join(problems)
    finally:
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)
    print("six kinds of record read the same version after a restart, and saves based on it were stored")
    return 0


if __name__ == "__main__":
    sys.exit(main())
