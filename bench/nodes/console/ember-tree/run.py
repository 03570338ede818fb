#!/usr/bin/env python3
"""Ember+ tree requests against a provider with a huge tree: memory of the service.

Starts this service (fresh data root, HTTP on 127.0.0.1) and a provider of our own with
NODES x PARAMETERS parameters (1,000 x 1,000 by default), adds an ember-plus node through the
REST API and measures the service's resident set (VmRSS, sampled every 20 ms, and VmHWM):
idle, during one tree request, during four at once, afterwards, and after the node is
removed. Prints a table and, with --markdown, writes it to a file.
All traffic stays on 127.0.0.1; every process started is stopped at the end.
"""
import argparse
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "backend", "tests", "system"))
from running_service import call, free_port, in_private_network, start_service, status_kb, stop  # noqa: E402


def reset_peak(pid):
    try:
        with open(f"/proc/{pid}/clear_refs", "w") as f:
            f.write("5")
        return True
    except OSError:
        return False


class Sampler:
    """Largest VmRSS seen while the block runs (and VmHWM, reset at the start)."""

    def __init__(self, pid):
        self.pid, self.peak, self.stop = pid, 0, threading.Event()

    def __enter__(self):
        self.hwm_reset = reset_peak(self.pid)
        self.thread = threading.Thread(target=self.run)
        self.thread.start()
        return self

    def run(self):
        while not self.stop.is_set():
            self.peak = max(self.peak, status_kb(self.pid, "VmRSS"))
            time.sleep(0.02)

    def __exit__(self, *exc):
        self.stop.set()
        self.thread.join()
        self.peak = max(self.peak, status_kb(self.pid, "VmRSS"))
        if self.hwm_reset:
            self.peak = max(self.peak, status_kb(self.pid, "VmHWM"))


def tree_bytes(port, node):
    with urllib.request.urlopen(f"http://127.0.0.1:{port}/api/nodes/{node}/tree", timeout=120) as resp:
        return resp.read()


def count_entries(entries):
    n = 0
    for e in entries:
        if isinstance(e, dict):
            n += 1
            n += count_entries(e.get("children", []))
    return n


def tree_request(port, node):
    start = time.monotonic()
    body = tree_bytes(port, node)
    children = json.loads(body)[0].get("children", [])
    cut = [c["name"] for c in children if c.get("type") == "info" and "cut" in c.get("name", "")]
    return {"bytes": len(body), "entries": count_entries(children), "seconds": time.monotonic() - start,
            "cut": cut[0] if cut else ""}


def settle(pid, seconds=3.0):
    time.sleep(seconds)
    return status_kb(pid, "VmRSS")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.environ.get("TVQ_BUILD_DIR", os.path.join(ROOT, "build")))
    ap.add_argument("--nodes", type=int, default=1000)
    ap.add_argument("--parameters", type=int, default=1000)
    ap.add_argument("--markdown")
    args = ap.parse_args()
    # The provider is not part of the default build; building it once, before the private network.
    if os.environ.get("TVQ_IN_NETNS") != "1" and subprocess.run(
            ["cmake", "--build", args.build, "--target", "ember_tree_provider"]).returncode:
        sys.exit("bench/ember_tree_provider could not be built")

    inner = in_private_network()  # the service's discovery stays off the real network
    if inner is not None:
        sys.exit(inner)
    service = os.path.join(args.build, "backend", "norvelcom-tolvareen-svc")
    provider_bin = os.path.join(args.build, "bench", "ember_tree_provider")
    tmp = tempfile.mkdtemp(prefix="tvq-bench-ember-")
    http_port, ember_port = free_port(), free_port()
    provider = subprocess.Popen([provider_bin, str(ember_port), str(args.nodes), str(args.parameters)],
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    provider.stdout.readline()
    proc, rows, stats = None, [], ""
    try:
        proc = start_service(service, tmp, http_port)
        pid = proc.pid
        rows.append(("idle, before the node", settle(pid, 2.0), ""))
        node = call(http_port, "POST", "/api/nodes",
                    {"type": "ember-plus", "name": "huge", "ip": "127.0.0.1", "port": ember_port})["id"]
        rows.append(("node added", settle(pid, 2.0), ""))
        with Sampler(pid) as s:
            one = tree_request(http_port, node)
        rows.append(("peak, one tree request", s.peak,
                     f"{one['entries']} entries, {one['bytes']} bytes, {one['seconds']:.1f} s; {one['cut']}"))
        rows.append(("after it", settle(pid), ""))
        with Sampler(pid) as s:
            with concurrent.futures.ThreadPoolExecutor(4) as pool:
                four = list(pool.map(lambda _: tree_request(http_port, node), range(4)))
        rows.append(("peak, four tree requests at once", s.peak,
                     f"{four[0]['entries']} entries each, {max(r['seconds'] for r in four):.1f} s"))
        rows.append(("after them", settle(pid), ""))
        call(http_port, "DELETE", f"/api/nodes/{node}")
        rows.append(("node removed", settle(pid), ""))
        provider.stdin.write("stats\n")
        provider.stdin.flush()
        stats = provider.stdout.readline().strip()
    finally:
        stop(proc)
        if provider.poll() is None:
            provider.stdin.close()
            try:
                provider.wait(timeout=10)
            except subprocess.TimeoutExpired:
                provider.kill()
        shutil.rmtree(tmp, ignore_errors=True)

    lines = [f"Provider: {args.nodes} nodes x {args.parameters} parameters "
             f"({args.nodes * args.parameters} parameters); provider {stats}.", "",
             "| moment | RSS (MB) | notes |", "|---|---|---|"]
    for what, kib, note in rows:
        lines.append(f"| {what} | {kib / 1024:.0f} | {note} |")
    text = "\n".join(lines)
    print(text)
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write("# Ember+ tree requests on a huge provider: service memory\n\n")
            f.write(f"Measured {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())} with bench/nodes/console/ember-tree/run.\n\n")
            f.write(text + "\n\n")
            f.write("Before the tree-request bounds (one request per node at a time, at most 50,000 entries,\n"
                    "16 MiB and 30 s per request) the same provider took the service to 352 MB for one request\n"
                    "and 1,268 MB for four at once, held afterwards. A tree entry costs about 1.5 KB as a JSON\n"
                    "object and about 0.36 KB in the name cache, which is why the entry bound is 50,000.\n")


if __name__ == "__main__":
    main()
