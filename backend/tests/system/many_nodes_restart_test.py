#!/usr/bin/env python3
"""A service holding thousands of udp-generic nodes: imported through the REST API, then the
service is restarted, comes up healthy with every node connected, and stops after SIGTERM
within the usual bound with exit code 0. Usage: many_nodes_restart_test.py <service executable>
"""
import os
import shutil
import sys
import tempfile
import uuid

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from running_service import HANG_SECONDS, call, free_port, in_private_network, request, start_service, stop, wait_for

NODES = 3000


def document():
    nodes = [{"id": str(uuid.uuid4()), "type": "udp-generic", "name": f"device {i}", "ip": "127.0.0.1",
              "port": 20000 + i} for i in range(NODES)]
    return {"format": "norvelcom-tolvareen-config", "formatVersion": 1, "nodes": nodes, "variables": [],
            "rules": []}


def connected(port):
    return sum(1 for n in call(port, "GET", "/api/nodes") if n["state"] == "connected")


def main():
    service = sys.argv[1]
    outer = in_private_network()
    if outer is not None:
        return outer
    tmp = tempfile.mkdtemp(prefix="tvq-many-nodes-")
    port = free_port()
    svc = None
    try:
        svc = start_service(service, tmp, port)
        code, report = request(port, "POST", "/api/config/import",
                               {"mode": "replace", "config": document()})
        assert code == 200 and report.get("ok"), report
        assert report["nodes"]["added"] == NODES, report["nodes"]
        wait_for(lambda: connected(port) == NODES, timeout=2 * HANG_SECONDS, what="every imported node connected")
        stop(svc)
        svc = None

        svc = start_service(service, tmp, port)
        assert len(call(port, "GET", "/api/nodes")) == NODES
        wait_for(lambda: connected(port) == NODES, timeout=2 * HANG_SECONDS, what="every node connected after the restart")
        assert call(port, "GET", "/health")
        stop(svc)  # SIGTERM; fails unless it ends within STOP_SECONDS with exit code 0
        svc = None
    finally:
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
