#!/usr/bin/env python3
"""A first Ember+ subscribe reads the console's tree; on a console that does not answer its
directory requests that read waits on the console. Meanwhile data points on another node are
added and removed at once: the subscription table is not held while a node is asked. The add
completes while the console's subscribe is still waiting (no timed assertion: the console never
answers, so the first subscribe can only end by its deadline or the stop).
Usage: ember_first_subscribe_table_test.py <service executable>"""
import shutil
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from ember_silent_directory import EmberSilentDirectory, add_ember_node
from running_service import call, free_port, in_private_network, service_output, start_service, stop, wait_for


def main():
    service = sys.argv[1]
    outer = in_private_network()
    if outer is not None:
        return outer
    tmp = tempfile.mkdtemp(prefix="tvq-ember-table-")
    port = free_port()
    device = EmberSilentDirectory()
    svc = None
    try:
        svc = start_service(service, tmp, port)
        console = add_ember_node(port, device)
        other = call(port, "POST", "/api/nodes", {"type": "udp-generic", "name": "other", "ip": "127.0.0.1",
                                                   "port": free_port()})["id"]
        probed = device.connections()

        answered = []

        def first_subscribe():
            try:
                call(port, "POST", "/api/store/subscribe",
                     {"name": "desk gain", "protocol": "node", "ip": console, "path": "/Ember+/Console/Gain"})
            except OSError:
                pass  # cut off by the stop
            answered.append(1)
        held = threading.Thread(target=first_subscribe, daemon=True)
        held.start()
        wait_for(lambda: device.connections() > probed, what="the first subscribe reading the console's tree")

        began = time.monotonic()
        added = call(port, "POST", "/api/store/subscribe",
                     {"name": "other", "protocol": "node", "ip": other, "path": "/UDP/lastMessage"})
        took = time.monotonic() - began
        assert not answered, "the console's subscribe ended before the other add was answered"
        assert held.is_alive()
        # The log is written on a thread of its own: the line may follow the answer.
        wait_for(lambda: f"Subscribed: node://{other}/UDP/lastMessage" in service_output(svc),
                 what="the other data point subscribed")
        store = call(port, "GET", "/api/store")
        entry = next(d for d in store["subscribe"] if d["name"] == "other")
        call(port, "DELETE", f"/api/store/subscribe/{entry['id']}")
        wait_for(lambda: f"Unsubscribed: node://{other}/UDP/lastMessage" in service_output(svc),
                 what="the other data point removed meanwhile")
        assert not answered, "the console's subscribe ended before the other remove was done"
        print(f"ok: a data point on another node added in {took * 1000:.0f} ms while the console's first "
              f"subscribe waited on it ({added})")
    finally:
        stop(svc)  # SIGTERM also ends the read waiting on the console
        device.close()
        shutil.rmtree(tmp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
