#!/usr/bin/env python3
"""A Modbus TCP device that accepts and never answers, and 40 clients from two addresses
asking the node's tree over and over: /health from a third address still answers while tree
requests are pending, only one connection at a time reaches the device, and every one is let go.
Usage: modbus_silent_tree_health_test.py <service executable>"""
import json
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from running_service import free_port, in_private_network, start_service, stop, wait_for
from silent_device import SilentDevice, add_modbus_node
from tree_flood import HEALTH_SOURCE, TreeFlood, get


def main():
    service = sys.argv[1]
    outer = in_private_network()
    if outer is not None:
        return outer
    tmp = tempfile.mkdtemp(prefix="tvq-modbus-silent-")
    port = free_port()
    device = SilentDevice()
    svc = None
    flood = None
    try:
        svc = start_service(service, tmp, port)
        node = add_modbus_node(port, device)
        flood = TreeFlood(port, f"/api/nodes/{node}/tree")
        flood.start()
        wait_for(lambda: device.connections() >= 2, what="a tree read reaching the device")
        for _ in range(5):
            wait_for(flood.pending, what="a pending tree request")
            status, body = get(port, "/health", HEALTH_SOURCE)
            assert status == 200, (status, body)

        # A second tree read began after the first one's deadline: none holds the device for ever.
        wait_for(lambda: device.connections() >= 3, what="a second tree read")
        assert flood.stop(), "a tree request never came back"
        assert not flood.failures, flood.failures[:5]
        assert device.most_open() == 1, f"{device.most_open()} tree reads reached the device at once"
        wait_for(lambda: device.open_now() == 0, what="every device connection let go")
        tree = json.loads(get(port, f"/api/nodes/{node}/tree", HEALTH_SOURCE)[1])
        assert tree[0]["name"] == "Modbus TCP", tree
        assert get(port, "/health", HEALTH_SOURCE)[0] == 200
        stop(svc)  # SIGTERM; fails unless it ends in time with exit code 0
        svc = None
    finally:
        if flood:
            flood.stop()
        stop(svc)
        device.close()
        shutil.rmtree(tmp, ignore_errors=True)
    print("ok", flood.answered, "tree answers")


if __name__ == "__main__":
    sys.exit(main())
