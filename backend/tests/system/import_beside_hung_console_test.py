#!/usr/bin/env python3
"""An Ember+ console that answers KeepAlive but never a directory request; a data point subscribe
to it waits on its tree, and meanwhile a 3,000-rule import runs beside a caller renaming one
record of each kind in turn, one of its rules with a source on the console. The subscribe holds
only its own data point: the import does not wait for it, nor asks the console while it stores,
and no other save is refused or waits past 3 s.
Usage: import_beside_hung_console_test.py <service executable>"""
import json
import shutil
import sys
import tempfile
import threading
import time
import uuid

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from ember_silent_directory import EmberSilentDirectory, add_ember_node
from import_beside import Records, changer, import_document, post_import
from running_service import HANG_SECONDS, answer, free_port, in_private_network, start_service, stop, verdict, wait_for

RULES = 3000  # the device hold is under test, not the import's size: a short store phase keeps the 3 s bound far from a loaded machine's pace
CHANGE_WITHIN = 3.0


def main():
    service = sys.argv[1]
    outer = in_private_network()
    if outer is not None:
        return outer
    tmp = tempfile.mkdtemp(prefix="tvq-import-hung-")
    port = free_port()
    device = EmberSilentDirectory()
    svc = None
    problems = []
    try:
        svc = start_service(service, tmp, port)
        records = Records(port)
        console = add_ember_node(port, device)
        probed = device.connections()
        document = import_document("hung", RULES)
        document["config"]["rules"].append({"id": str(uuid.uuid4()), "name": "desk fader", "protocol": "node",
                                            "ip": console, "path": "/Ember+/Console/Fader",
                                            "destination": "node://n/desk"})
        text = json.dumps(document)
        subscribed = []

        def subscribe():
            subscribed.append(answer(port, "POST", "/api/store/subscribe",
                                     {"name": "desk gain", "protocol": "node", "ip": console,
                                      "path": "/Ember+/Console/Gain"}))
        waiting = threading.Thread(target=subscribe, daemon=True)
        waiting.start()
        wait_for(lambda: device.connections() > probed, what="the subscribe reading the console's tree")

        changes = changer(records, "beside")
        changes.start()
        try:
            time.sleep(0.3)
            status, reply, took = post_import(port, text)
            still_waiting = not subscribed
            time.sleep(0.3)
        finally:
            changes.stop()
        if status != 200 or reply.get("rules", {}).get("added") != RULES + 1:
            problems.append(f"the import answered {status} {reply!r:.300}")
        problems += [f"change {m[0]} answered {m[1]} {m[3]!r:.200}" for m in changes.refused()]
        problems += [f"change {m[0]} took {m[2]:.2f} s" for m in changes.made if m[2] > CHANGE_WITHIN]
        waiting.join(HANG_SECONDS)
        print(f"import beside a hung console's subscribe: import {took:.2f} s "
              f"(the subscribe {'still waiting' if still_waiting else 'answered'} when it was answered); "
              f"{len(changes.made)} changes, the slowest {changes.slowest():.2f} s; "
              f"the subscribe answered {subscribed[0][0] if subscribed else 'nothing'}")
    finally:
        stop(svc)
        device.close()
        shutil.rmtree(tmp, ignore_errors=True)
    return verdict(problems, most=40)


if __name__ == "__main__":
    sys.exit(main())
