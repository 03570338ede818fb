#!/usr/bin/env python3
"""A large import beside a caller renaming one record of each kind in turn (node, routing group,
scheduled task, global variable, script rule, data point) and a caller reading the lists. The
import holds other writers off only while it stores: no change is refused, none waits longer than
the whole import and no list half as long (a list that waited for the import, or a change that
waited for all of it, fails on any machine's pace; the store list, whose size grows with the
import's rules, is measured only); every change answered 2xx is kept after a restart. Prints the
import's time, the slowest change and the slowest list. The test imports 12,000 rules (14 MB);
bench/import-beside-writers runs it with 48,000 (58 MB) and --targets, which also holds each change
to 3 s and each list to 1 s.
Usage: import_beside_writers_test.py <service executable> [--rules N] [--targets]"""
import json
import shutil
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from import_beside import LISTS, Records, changer, import_document, last_stored, list_reader, post_import
from running_service import free_port, in_private_network, start_service, stop, verdict

CHANGE_WITHIN = 3.0
LIST_WITHIN = 1.0
MEASURED_ONLY = "/api/store"


def main():
    service = sys.argv[1]
    rules = int(sys.argv[sys.argv.index("--rules") + 1]) if "--rules" in sys.argv else 12000
    outer = in_private_network()
    if outer is not None:
        return outer
    tmp = tempfile.mkdtemp(prefix="tvq-import-writers-")
    port = free_port()
    svc = None
    problems = []
    try:
        svc = start_service(service, tmp, port)
        records = Records(port)
        text = json.dumps(import_document("big", rules))
        changes, reader = changer(records, "beside"), list_reader(port)
        changes.start()
        reader.start()
        time.sleep(0.3)  # both under way before the import begins
        try:
            status, reply, took = post_import(port, text)
            time.sleep(0.3)  # and on past its answer
        finally:
            changes.stop()
            reader.stop()
        if status != 200 or reply.get("rules", {}).get("added") != rules:
            problems.append(f"the import answered {status} {reply!r:.300}")
        problems += [f"change {m[0]} answered {m[1]} {m[3]!r:.200}" for m in changes.refused()]
        problems += [f"list {m[0]} answered {m[1]}" for m in reader.refused()]
        targets = "--targets" in sys.argv
        change_within = CHANGE_WITHIN if targets else max(CHANGE_WITHIN, took)
        list_within = LIST_WITHIN if targets else max(LIST_WITHIN, took / 2)
        problems += [f"change {m[0]} took {m[2]:.2f} s" for m in changes.made if m[2] > change_within]
        problems += [f"list {m[0]} took {m[2]:.2f} s" for m in reader.made
                     if m[2] > list_within and m[0] != MEASURED_ONLY]
        kept = last_stored(changes.made)
        if records.names() != kept:
            problems.append(f"running: {records.names()} where the last stored changes are {kept}")
        stop(svc)
        svc = None
        svc = start_service(service, tmp, port)
        if records.names() != kept:
            problems.append(f"after restart: {records.names()} where the last stored changes are {kept}")
        slowest_list = max(reader.slowest(path) for path in LISTS if path != MEASURED_ONLY)
        each_list = ", ".join(f"{path} {reader.slowest(path):.2f} s" for path in LISTS)
        print(f"import beside writers ({rules} rules, {len(text) / 1e6:.0f} MB): import {took:.2f} s; "
              f"{len(changes.made)} changes, the slowest {changes.slowest():.2f} s; {len(reader.made)} list reads, "
              f"the slowest {slowest_list:.2f} s (each list's slowest: {each_list})")
    finally:
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)
    return verdict(problems, most=40)


if __name__ == "__main__":
    sys.exit(main())
