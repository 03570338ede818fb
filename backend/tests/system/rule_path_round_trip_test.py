#!/usr/bin/env python3
"""Round trip through the running service: a UDP datagram arrives at a UDP Generic node,
a 1:1 rule writes it to an OSC node, and oscdump (liblo-tools) receives the OSC message.

oscdump listens on every interface, so everything runs in a private network namespace
that only has loopback: the test starts itself again under `unshare -rn`.
Usage: rule_path_round_trip_test.py <path of norvelcom-tolvareen-svc>
"""
import os
import select
import shutil
import socket
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from running_service import call, free_port, start_service, stop, wait_for

SKIP = 77


def inside(service):
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    tmp = tempfile.mkdtemp(prefix="tvq-roundtrip-")
    procs = []
    try:
        http_port = free_port(socket.SOCK_STREAM)
        osc_port = free_port(socket.SOCK_DGRAM)
        dump = subprocess.Popen(["oscdump", "-L", str(osc_port)], stdout=subprocess.PIPE, text=True)
        procs.append(dump)
        procs.append(start_service(service, tmp, http_port))

        sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sender.bind(("127.0.0.1", 0))
        node_in = call(http_port, "POST", "/api/nodes", {"type": "udp-generic", "name": "in", "ip": "127.0.0.1",
                                                          "port": sender.getsockname()[1]})["id"]
        node_out = call(http_port, "POST", "/api/nodes", {"type": "osc", "name": "out", "ip": "127.0.0.1",
                                                           "port": osc_port})["id"]

        def local_port():
            leaves = call(http_port, "GET", f"/api/nodes/{node_in}/tree")[0]["children"]
            return int(next(l["value"] for l in leaves if l["name"] == "localPort"))

        in_port = wait_for(local_port, what="the UDP node's local port")
        rule = call(http_port, "POST", "/api/store/rule",
                    {"name": "fader", "protocol": "node", "ip": node_in, "path": "/UDP/lastMessage",
                     "destination": f"node://{node_out}/OSC/fader/1/level"})["id"]
        assert call(http_port, "POST", "/api/store/active", {"kind": "rule", "id": rule, "active": True})["ok"]

        # The subscription is made when the rule is created; the first datagram may race it.
        got = None
        for _ in range(50):
            sender.sendto(b"0.75", ("127.0.0.1", in_port))
            ready, _, _ = select.select([dump.stdout], [], [], 0.2)
            if ready:
                got = dump.stdout.readline()
                break
        assert got is not None, "oscdump received nothing"
        # "<timestamp> <address> <types> <args>"
        message = got.split(" ", 1)[1].strip()
        assert message == "/fader/1/level f 0.750000", message

        # The rule records what it sent after the send: the device may hear it first.
        def sent_value():
            return next(r.get("sentValue") for r in call(http_port, "GET", "/api/store")["rule"] if r["id"] == rule)
        wait_for(lambda: sent_value() == "0.75", what="the rule's sent value recorded")
        print("round trip ok:", message)
        return 0
    finally:
        for p in procs:
            stop(p)
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    service = os.path.abspath(sys.argv[1])
    if os.environ.get("TVQ_IN_NETNS") == "1":
        return inside(service)
    if not shutil.which("oscdump") or not shutil.which("unshare"):
        print("skipped: oscdump or unshare missing")
        return SKIP
    result = subprocess.run(["unshare", "-rn", sys.executable, os.path.abspath(__file__), service],
                            env=dict(os.environ, TVQ_IN_NETNS="1"))
    return result.returncode


if __name__ == "__main__":
    sys.exit(main())
