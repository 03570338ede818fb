#!/usr/bin/env python3
"""An MQTT node on a real mosquitto broker that a publisher floods without end (1 KB payloads
on ever new topics): the node's tree shows its full table, /health still answers, a tree of
the full table is served, and SIGTERM during the flood and a tree request ends the service
within 5 seconds with exit code 0.
Usage: mqtt_flood_stop_test.py <service executable>"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from running_service import (call, check_service_end, free_port, in_private_network, start_mosquitto, start_service,
                             stop, wait_for)

PEERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "peers")
STOP_SECONDS = 5


def full_notice(port, node):
    children = call(port, "GET", f"/api/nodes/{node}/tree")[0]["children"]
    return any(c["type"] == "info" and "limit reached" in c["name"] for c in children)


def main():
    service = sys.argv[1]
    if shutil.which("mosquitto") is None:
        print("skipped: no mosquitto")
        return 77
    outer = in_private_network()
    if outer is not None:
        return outer
    tmp = tempfile.mkdtemp(prefix="tvq-mqtt-flood-")
    svc = broker = publisher = None
    try:
        broker, broker_port = start_mosquitto(tmp)
        http_port = free_port()
        svc = start_service(service, tmp, http_port)
        node = call(http_port, "POST", "/api/nodes", {"type": "mqtt", "name": "flooded", "ip": "127.0.0.1",
                                                       "port": broker_port})["id"]
        wait_for(lambda: any(n["id"] == node and n["state"] == "connected" for n in call(http_port, "GET", "/api/nodes")),
                 timeout=30, what="the node connected")
        publisher = subprocess.Popen([sys.executable, os.path.join(PEERS, "mqtt_flood.py"), str(broker_port),
                                      "1000000", "1024", "flood/{}/value", "--forever"],
                                     stdout=subprocess.DEVNULL)
        wait_for(lambda: full_notice(http_port, node), timeout=60, what="the topic table full")
        assert call(http_port, "GET", "/health")

        # A tree request under way while the service is told to stop.
        threading.Thread(target=lambda: call(http_port, "GET", f"/api/nodes/{node}/tree"), daemon=True).start()
        time.sleep(0.2)  # lets the request reach a worker; the check below does not depend on it
        began = time.monotonic()
        svc.send_signal(signal.SIGTERM)
        killed = False
        try:
            svc.wait(timeout=STOP_SECONDS)
        except subprocess.TimeoutExpired:
            svc.kill()
            svc.wait()
            killed = True
        took = time.monotonic() - began
        proc, svc = svc, None
        check_service_end(proc, True, killed)
        assert not killed, f"the service did not stop within {STOP_SECONDS} s of SIGTERM during a flood"
        print(f"stopped {took:.2f} s after SIGTERM")
    finally:
        stop(svc)
        for p in (publisher, broker):
            if p and p.poll() is None:
                p.kill()
                p.wait()
        shutil.rmtree(tmp, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
