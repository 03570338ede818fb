#!/usr/bin/env python3
"""A service with few descriptors: an import of more UDP nodes than fit is refused whole with
"too many nodes: ..." and changes nothing, the nodes that fit are imported and connect, one more
added through the API is refused, and the service keeps answering /health with hundreds of
browser connections open beside the nodes. Usage: node_bound_health_test.py <service executable>
"""
import json
import re
import resource
import shutil
import socket
import sys
import tempfile
import urllib.error
import uuid

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from running_service import HANG_SECONDS, call, free_port, in_private_network, request, start_service, stop, wait_for

DESCRIPTORS = 1024  # soft and hard: the service cannot raise it
RESERVE = 512       # kept free for the HTTP front, the database and the log
PER_NODE = 3        # counted for every node, whatever its kind
BROWSER_ADDRESSES = [f"127.0.0.{i}" for i in range(2, 7)]
CONNECTIONS_PER_ADDRESS = 50  # below the front's per-address cap


def document(count):
    nodes = [{"id": str(uuid.uuid4()), "type": "udp-generic", "name": f"device {i}", "ip": "127.0.0.1",
              "port": 20000 + i} for i in range(count)]
    return {"format": "norvelcom-tolvareen-config", "formatVersion": 1, "nodes": nodes}


def refusal(port, method, path, body):
    """The error text of a request answered 400; None when it succeeded."""
    try:
        request(port, method, path, body)
        return None
    except urllib.error.HTTPError as e:
        assert e.code == 400, e.code
        return json.loads(e.read())["error"]


def connected(port):
    return sum(1 for n in call(port, "GET", "/api/nodes") if n["state"] == "connected")


def open_browser_connections(port):
    held = []
    for address in BROWSER_ADDRESSES:
        for _ in range(CONNECTIONS_PER_ADDRESS):
            s = socket.socket()
            s.settimeout(HANG_SECONDS)
            s.bind((address, 0))
            s.connect(("127.0.0.1", port))
            held.append(s)
    return held


def main():
    service = sys.argv[1]
    outer = in_private_network()
    if outer is not None:
        return outer
    resource.setrlimit(resource.RLIMIT_NOFILE, (DESCRIPTORS, DESCRIPTORS))
    tmp = tempfile.mkdtemp(prefix="tvq-node-bound-")
    port = free_port()
    svc = None
    held = []
    try:
        svc = start_service(service, tmp, port)
        error = refusal(port, "POST", "/api/config/import", {"mode": "append", "config": document(2000)})
        assert error, "an import past the bound was applied"
        prefix = (f"too many nodes: 2000 more beside 0 pass the descriptor bound (limit {DESCRIPTORS} less "
                  f"{RESERVE} kept for the HTTP front, the database and the log; ")
        assert error.startswith(prefix), error
        room = int(re.fullmatch(r".*: room for (\d+) more", error).group(1))
        assert 0 < room <= (DESCRIPTORS - RESERVE) // PER_NODE, error
        assert call(port, "GET", "/api/nodes") == [], "a refused import changes nothing"

        code, report = request(port, "POST", "/api/config/import", {"mode": "append", "config": document(room)})
        assert code == 200 and report["nodes"]["added"] == room, report
        wait_for(lambda: connected(port) == room, timeout=2 * HANG_SECONDS, what="every imported node connected")

        # Each node counts with the share of the heaviest kind; adds go on until that is used up.
        most = (DESCRIPTORS - RESERVE) // PER_NODE
        nodes = room
        while True:
            assert nodes <= most, f"{nodes} nodes added, more than {most} fit"
            error = refusal(port, "POST", "/api/nodes", {"type": "udp-generic", "ip": "127.0.0.1", "port": 30000 + nodes})
            if error:
                break
            nodes += 1
        assert error.startswith(f"too many nodes: 1 more beside {nodes} pass the descriptor bound"), error
        assert error.endswith("room for 0 more"), error
        assert len(call(port, "GET", "/api/nodes")) == nodes
        wait_for(lambda: connected(port) == nodes, timeout=2 * HANG_SECONDS, what="every added node connected")

        held = open_browser_connections(port)
        assert call(port, "GET", "/health")
        assert len(call(port, "GET", "/api/nodes")) == nodes
    finally:
        for s in held:
            s.close()
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
