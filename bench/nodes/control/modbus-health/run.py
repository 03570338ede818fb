#!/usr/bin/env python3
"""/health from a third address while 40 clients from two other addresses ask a Modbus TCP
node's tree over and over, the device accepting every connection and never answering.
Reports how many of ROUNDS /health requests answered within 0.5 s, their median and slowest
time, and the most device connections open at once.
Usage: run.py <service executable> [--rounds N] [--label TEXT] [--markdown FILE]
Runs inside a private network namespace (loopback only), like the whole-system tests."""
import argparse
import os
import shutil
import socket
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "backend", "tests", "system"))
sys.dont_write_bytecode = True
from running_service import free_port, in_private_network, start_service, stop, wait_for  # noqa: E402
from silent_device import SilentDevice, add_modbus_node  # noqa: E402
from tree_flood import HEALTH_SOURCE, TreeFlood, get  # noqa: E402

WITHIN = 0.5      # seconds: the answer time that counts as answered
GIVE_UP = 10.0    # seconds: a /health request that takes longer counts as failed


def health_seconds(port):
    """The time one /health request took, or None when it failed or took more than GIVE_UP."""
    began = time.monotonic()
    try:
        status, _ = get(port, "/health", HEALTH_SOURCE, timeout=GIVE_UP)
    except (OSError, socket.timeout):
        return None
    return time.monotonic() - began if status == 200 else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("service")
    parser.add_argument("--rounds", type=int, default=30)
    parser.add_argument("--label", default="")
    parser.add_argument("--markdown")
    args = parser.parse_args()
    outer = in_private_network()
    if outer is not None:
        return outer
    tmp = tempfile.mkdtemp(prefix="tvq-modbus-health-")
    device = SilentDevice()
    svc = flood = None
    try:
        port = free_port()
        svc = start_service(args.service, tmp, port)
        node = add_modbus_node(port, device)
        flood = TreeFlood(port, f"/api/nodes/{node}/tree")
        flood.start()
        wait_for(lambda: device.connections() >= 2, what="a tree read reaching the device")
        times = []
        for _ in range(args.rounds):
            wait_for(flood.pending, what="a pending tree request")
            times.append(health_seconds(port))
            time.sleep(0.2)
        flood.stop()
        answered = [t for t in times if t is not None]
        within = sum(1 for t in answered if t <= WITHIN)
        median = f"{statistics.median(answered) * 1000:.0f} ms" if answered else "-"
        slowest = f"{max(answered) * 1000:.0f} ms" if answered else "-"
        line = (f"| {args.label} | {within} of {args.rounds} | {args.rounds - len(answered)} | {median} | "
                f"{slowest} | {device.most_open()} | {flood.answered} |")
        print(line)
        if args.markdown:
            with open(args.markdown, "a") as out:
                out.write(line + "\n")
    finally:
        if flood:
            flood.stop()
        stop(svc)
        device.close()
        shutil.rmtree(tmp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
