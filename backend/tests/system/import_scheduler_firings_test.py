#!/usr/bin/env python3
"""Tasks due at single seconds while a 12,000-rule import is read and stored, three imports in
turn: every task fires once, at its second or within the second after (its "Scheduler: firing"
line stamped so), and its lastTriggered is that second. Beside them a task due every second fires
at most once a second, and the seconds it missed are caught up within the second after (by one
firing for all of them). The scheduler neither waits for the import nor loses a second to it.
Usage: import_scheduler_firings_test.py <service executable>"""
import json
import re
import shutil
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from import_beside import import_document, post_import
from running_service import (call, free_port, in_private_network, service_output, start_service, stop, verdict,
                             wait_for)

RULES = 12000
IMPORTS = 3
TASKS_EACH = 8   # due at each of the 8 seconds after the import is posted
LATE_AT_MOST = 1  # seconds after its due second a firing may be caught up in
EVERY = "every second"
STAMP = re.compile(r"^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d) \[Information\] .*Scheduler: firing '([^']+)'")


def cron_at(second):
    t = time.localtime(second)  # the service runs in the same zone
    return f"{t.tm_sec} {t.tm_min} {t.tm_hour} {t.tm_mday} {t.tm_mon} *"


def firings(svc):
    """Each task name's firing stamps (epoch seconds), from the service's lines."""
    seen = {}
    for line in service_output(svc).splitlines():
        m = STAMP.match(line)
        if m:
            seen.setdefault(m.group(2), []).append(int(time.mktime(time.strptime(m.group(1), "%Y-%m-%d %H:%M:%S"))))
    return seen


def main():
    service = sys.argv[1]
    outer = in_private_network()
    if outer is not None:
        return outer
    tmp = tempfile.mkdtemp(prefix="tvq-import-scheduler-")
    port = free_port()
    svc = None
    problems = []
    due = {}  # task name: its second
    inside = []  # per import: how many tasks fell due while it ran
    try:
        svc = start_service(service, tmp, port)
        group = call(port, "POST", "/api/routing-groups", {"name": "target"})["id"]
        every = call(port, "POST", "/api/scheduled-tasks", {"name": EVERY, "cron": "* * * * * *",
                                                             "action": "routing-group", "targetId": group})["id"]
        wait_for(lambda: EVERY in firings(svc), what="the first firing of the task due every second")
        for n in range(IMPORTS):
            text = json.dumps(import_document(f"imp{n}", RULES))
            start = int(time.time()) + 4  # room to make the tasks first
            for k in range(TASKS_EACH):
                name = f"import{n}-due{k}"
                due[name] = start + k
                call(port, "POST", "/api/scheduled-tasks", {"name": name, "cron": cron_at(start + k),
                                                            "action": "routing-group", "targetId": group})
            while time.time() < start - 0.5:
                time.sleep(0.05)
            began = time.time()
            status, reply, took = post_import(port, text)
            ended = time.time()
            if status != 200:
                problems.append(f"import {n} answered {status} {reply!r:.300}")
            inside.append(sum(1 for k in range(TASKS_EACH) if began <= start + k < ended))
            print(f"import {n}: {took:.2f} s, {inside[-1]} of its {TASKS_EACH} tasks due while it ran")
            # every task of this round is past due before the next round's are made
            while time.time() < start + TASKS_EACH + LATE_AT_MOST + 1:
                time.sleep(0.1)

        # The lines are written on a thread of their own: the log has caught up once the task due
        # every second has a line for a second past the last task's.
        wait_for(lambda: firings(svc).get(EVERY, [0])[-1] > max(due.values()) + LATE_AT_MOST,
                 what="the log past the last task's second")
        call(port, "PUT", f"/api/scheduled-tasks/{every}", {"enabled": False})
        time.sleep(1.5)  # a pass under way when it was disabled has written its line
        seen = firings(svc)
        stored = {t["name"]: t["lastTriggered"] for t in call(port, "GET", "/api/scheduled-tasks")}
        lateness = []
        for name, second in sorted(due.items(), key=lambda d: d[1]):
            stamps = seen.get(name, [])
            if len(stamps) != 1:
                problems.append(f"{name} (due {time.ctime(second)}) fired {len(stamps)} times")
                continue
            lateness.append(stamps[0] - second)
            if not 0 <= stamps[0] - second <= LATE_AT_MOST:
                problems.append(f"{name} fired {stamps[0] - second} s after its second")
            if stored.get(name) != second:
                problems.append(f"{name}: lastTriggered {stored.get(name)}, due {second}")
        each_second = seen.get(EVERY, [])
        span = each_second[-1] - each_second[0] + 1
        if len(each_second) > span:
            problems.append(f"the task due every second fired {len(each_second)} times in the {span} seconds "
                            f"from its first firing to its last")
        gaps = [b - a for a, b in zip(each_second, each_second[1:]) if b - a > 1 + LATE_AT_MOST]
        if gaps:
            problems.append(f"the task due every second did not fire for {max(gaps) - 1} s at a stretch")
        if not any(inside):
            problems.append("no task fell due while an import ran: the test proved nothing")
        print(f"{len(due)} tasks, {sum(inside)} due during an import; fired late by (s): {lateness}; "
              f"the task due every second fired {len(each_second)} times in {span} seconds")
    finally:
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)
    return verdict(problems, most=40)


if __name__ == "__main__":
    sys.exit(main())
