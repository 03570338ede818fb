#!/usr/bin/env python3
"""Memory of the service under an MQTT flood: a real mosquitto broker on loopback, one MQTT
node, and a publisher that sends TOPICS topics with PAYLOAD-byte payloads (default 1,000,000
x 1 KB). Reports the service's resident memory before, its peak (VmHWM) through the flood and
a tree request of the full table, and its resident memory after the node is removed. Then,
with a second node under an endless flood and a tree request of its full table under way, how
long the service takes to stop after SIGTERM.
Usage: run.py <service executable> [--topics N] [--payload BYTES] [--markdown FILE]
Runs inside a private network namespace (loopback only), like the whole-system tests."""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "backend", "tests", "system"))
sys.dont_write_bytecode = True
from running_service import (ask_for_a_tree, call, free_port, in_private_network, request,  # noqa: E402
                             start_mosquitto, start_service, status_kb, stop, wait_for)

FLOOD = os.path.join(ROOT, "backend", "tests", "peers", "mqtt_flood.py")


def seconds_to_stop_during_a_flood(svc, http_port, broker_port):
    """A second node fills its table from an endless flood; a tree request of it is under way
    when SIGTERM comes. Returns the seconds until the service has ended."""
    node = call(http_port, "POST", "/api/nodes", {"type": "mqtt", "name": "stopping", "ip": "127.0.0.1",
                                                   "port": broker_port})["id"]
    wait_for(lambda: any(n["id"] == node and n["state"] == "connected" for n in call(http_port, "GET", "/api/nodes")),
             timeout=30, what="the second node connected")
    flood = subprocess.Popen([sys.executable, FLOOD, str(broker_port), "1000000", "1024", "again/{}/value",
                              "--forever"], stdout=subprocess.DEVNULL)
    try:
        def full():
            children = call(http_port, "GET", f"/api/nodes/{node}/tree")[0]["children"]
            return any(c["type"] == "info" and "limit reached" in c["name"] for c in children)
        wait_for(full, timeout=120, what="the second node's table full")
        threading.Thread(target=ask_for_a_tree, args=(http_port, node), daemon=True).start()
        time.sleep(0.2)
        began = time.monotonic()
        svc.send_signal(signal.SIGTERM)
        svc.wait(timeout=120)
        return time.monotonic() - began
    finally:
        flood.kill()
        flood.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("service")
    parser.add_argument("--topics", type=int, default=1000000)
    parser.add_argument("--payload", type=int, default=1024)
    parser.add_argument("--markdown")
    parser.add_argument("--poll-tree", action="store_true", help="also ask for the tree once a second during the flood")
    args = parser.parse_args()
    outer = in_private_network()
    if outer is not None:
        return outer
    tmp = tempfile.mkdtemp(prefix="tvq-mqtt-bench-")
    svc = broker = None
    try:
        broker, port = start_mosquitto(tmp)
        http_port = free_port()
        svc = start_service(args.service, tmp, http_port)
        node = call(http_port, "POST", "/api/nodes", {"type": "mqtt", "name": "bench", "ip": "127.0.0.1",
                                                       "port": port})["id"]
        wait_for(lambda: any(n["id"] == node and n["state"] == "connected" for n in call(http_port, "GET", "/api/nodes")),
                 timeout=30, what="the node connected")
        # The flood's last message ("flooded" on zz/last, after every flood topic on the same
        # connection) reaches this data point even when the full table turns the topic away.
        call(http_port, "POST", "/api/store/subscribe",
             {"name": "last", "protocol": "node", "ip": node, "path": "/MQTT/zz/last"})
        before = status_kb(svc.pid, "VmRSS") // 1024
        began = time.monotonic()
        flood = subprocess.Popen([sys.executable, FLOOD, str(port), str(args.topics), str(args.payload),
                                  "bench/{}/value"], stdout=subprocess.DEVNULL)
        trees = 0
        while flood.poll() is None:
            time.sleep(1)
            if args.poll_tree:
                request(http_port, "GET", f"/api/nodes/{node}/tree")
                trees += 1
        assert flood.returncode == 0

        def last_value():
            return next(d.get("value") for d in call(http_port, "GET", "/api/store")["subscribe"] if d["name"] == "last")
        wait_for(lambda: last_value() == "flooded", timeout=600, what="the flood taken by the node")
        flood_seconds = time.monotonic() - began
        flooded = status_kb(svc.pid, "VmRSS") // 1024
        flood_peak = status_kb(svc.pid, "VmHWM") // 1024
        status, tree = request(http_port, "GET", f"/api/nodes/{node}/tree")
        assert status == 200
        notice = [c["name"] for c in tree[0]["children"] if c["type"] == "info"]
        peak = status_kb(svc.pid, "VmHWM") // 1024
        with_tree = status_kb(svc.pid, "VmRSS") // 1024
        request(http_port, "DELETE", f"/api/nodes/{node}")
        wait_for(lambda: not any(n["id"] == node for n in call(http_port, "GET", "/api/nodes")), what="the node removed")
        time.sleep(2)
        after = status_kb(svc.pid, "VmRSS") // 1024
        stop_seconds = seconds_to_stop_during_a_flood(svc, http_port, port)
        svc = None
        lines = [
            f"MQTT flood: {args.topics} topics x {args.payload} bytes, {flood_seconds:.1f} s until the node had taken it"
            + (f", {trees} tree requests during the flood" if args.poll_tree else ""),
            f"- table notice: {notice[-1] if notice else '(none)'}",
            f"- resident before the flood: {before} MB",
            f"- resident after the flood: {flooded} MB (peak through the flood {flood_peak} MB)",
            f"- peak (VmHWM) with one tree of the full table served: {peak} MB (resident after it {with_tree} MB)",
            f"- resident 2 s after the node was removed: {after} MB",
            f"- SIGTERM during an endless flood with a tree request under way: stopped after {stop_seconds:.2f} s",
        ]
        print("\n".join(lines))
        if args.markdown:
            with open(args.markdown, "w") as f:
                f.write("# MQTT flood, resident memory of the service\n\n" + "\n".join(lines) + "\n")
    finally:
        stop(svc)
        if broker:
            broker.kill()
            broker.wait()
        shutil.rmtree(tmp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
