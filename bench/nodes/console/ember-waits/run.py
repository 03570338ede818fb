#!/usr/bin/env python3
"""What Ember+ devices that do not answer make the service wait for, as seen from outside.

Case "rules": a console that answers KeepAlive but never a directory request; 40 rule firings
(`POST /api/store/rule/run`, two loopback addresses, all at once) at a parameter 20 levels deep.
Reports how many firings were answered and the slowest, /health from a third address every
0.5 s meanwhile, and the time from SIGTERM to exit with a tree read waiting on the console.

Case "slow": a console that answers every directory request after 25 s
(bench/ember_tree_provider with a pause); 40 clients ask the node's tree over and over for
60 s. Reports tree requests answered and without reply, /health meanwhile, what the trees answered
show (each first entry's name, with how often), and the time from SIGTERM to exit.

Prints one table row per case: label, case, then for "rules" the firings answered, the slowest
firing, /health within 0.5 s, the slowest /health and SIGTERM to exit; for "slow" the tree
requests answered, /health within 0.5 s, the slowest /health, what the tree showed and SIGTERM to
exit.
Usage: run.py <service executable> [--case rules|slow|both] [--label TEXT] [--markdown FILE]
Runs inside a private network namespace (loopback only), like the whole-system tests."""
import argparse
import http.client
import json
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
from ember_silent_directory import EmberSilentDirectory, add_ember_node  # noqa: E402
from running_service import call, free_port, in_private_network, start_service, stop, wait_for  # noqa: E402
from tree_flood import HEALTH_SOURCE, SOURCES  # noqa: E402

WITHIN = 0.5        # seconds: a /health answer this fast counts as answered in time
GIVE_UP = 90.0      # seconds: a request without an answer by then counts as unanswered
STOP_LIMIT = 30.0   # seconds given to the service after SIGTERM before it is killed
DEEP = "/Ember+/" + "/".join(f"Level-{i}" for i in range(1, 21))


def timed(port, method, path, source, body=None, timeout=GIVE_UP):
    """(seconds, status, body) of one request; status None when it got no answer."""
    began = time.monotonic()
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout, source_address=(source, 0))
    try:
        data = json.dumps(body) if body is not None else None
        conn.request(method, path, data, {"Content-Type": "application/json"} if data else {})
        resp = conn.getresponse()
        text = resp.read()
        return time.monotonic() - began, resp.status, text
    except Exception:  # noqa: BLE001 - counted as no answer
        return time.monotonic() - began, None, b""
    finally:
        conn.close()


class HealthSampler:
    """/health from the third address every 0.5 s until stopped."""

    def __init__(self, port):
        self.port, self.times, self.stopping = port, [], threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)

    def run(self):
        while not self.stopping.is_set():
            seconds, status, _ = timed(self.port, "GET", "/health", HEALTH_SOURCE, timeout=10)
            self.times.append(seconds if status == 200 else None)
            self.stopping.wait(max(0.0, 0.5 - seconds))

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stopping.set()
        self.thread.join()

    def summary(self):
        answered = [t for t in self.times if t is not None]
        within = sum(1 for t in answered if t <= WITHIN)
        slowest = f"{max(answered) * 1000:.0f} ms" if answered else "-"
        return f"{within} of {len(self.times)}", slowest


def sigterm_seconds(svc):
    """Seconds from SIGTERM to the end of the process (or "> 30 s" when it had to be killed)."""
    began = time.monotonic()
    svc.send_signal(signal.SIGTERM)
    try:
        svc.wait(timeout=STOP_LIMIT)
    except subprocess.TimeoutExpired:
        svc.kill()
        svc.wait()
        return f"> {STOP_LIMIT:.0f} s (killed)"
    return f"{time.monotonic() - began:.2f} s"


def case_rules(service, tmp):
    device = EmberSilentDirectory()
    svc = None
    try:
        port = free_port()
        svc = start_service(service, tmp, port)
        node = add_ember_node(port, device)
        call(port, "POST", "/api/store/rule", {"name": "deep", "destination": f"node://{node}{DEEP}"})
        results = []
        firings = [threading.Thread(target=lambda s=SOURCES[i % 2]: results.append(
            timed(port, "POST", "/api/store/rule/run", s, {"name": "deep", "value": "1"})), daemon=True)
            for i in range(40)]
        with HealthSampler(port) as health:
            for t in firings:
                t.start()
            for t in firings:
                t.join(GIVE_UP + 5)
        answered = [r for r in results if r[1] == 200]
        slowest = f"{max(r[0] for r in answered):.1f} s" if answered else "-"
        within, health_slowest = health.summary()
        threading.Thread(target=lambda: timed(port, "GET", f"/api/nodes/{node}/tree", SOURCES[0]), daemon=True).start()
        opened = device.connections()
        wait_for(lambda: device.connections() > opened, timeout=GIVE_UP, what="a tree read reaching the console")
        took = sigterm_seconds(svc)
        svc = None
        return ["rules", f"{len(answered)} of 40", slowest, within, health_slowest, took]
    finally:
        if svc and svc.poll() is None:
            stop(svc)
        device.close()


def case_slow(service, tmp, provider_bin):
    ember_port = free_port()
    provider = subprocess.Popen([provider_bin, str(ember_port), "5", "5", "25000"], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, text=True)
    provider.stdout.readline()
    svc = None
    try:
        port = free_port()
        svc = start_service(service, tmp, port)
        node = call(port, "POST", "/api/nodes", {"type": "ember-plus", "name": "slow desk", "ip": "127.0.0.1",
                                                 "port": ember_port})["id"]
        results, stopping = [], threading.Event()
        shown = {}

        def ask(source):
            while not stopping.is_set():
                r = timed(port, "GET", f"/api/nodes/{node}/tree", source)
                results.append(r)
                if r[1] == 200:
                    try:
                        first = json.loads(r[2])[0]
                        name = first["name"] if first.get("type") == "error" else first["children"][0]["name"]
                        shown[name] = shown.get(name, 0) + 1
                    except (ValueError, LookupError, TypeError):
                        pass

        clients = [threading.Thread(target=ask, args=(SOURCES[i % 2],), daemon=True) for i in range(40)]
        with HealthSampler(port) as health:
            for t in clients:
                t.start()
            time.sleep(60)
            stopping.set()
            for t in clients:
                t.join(GIVE_UP + 5)
        unanswered = sum(1 for r in results if r[1] is None)
        within, health_slowest = health.summary()
        took = sigterm_seconds(svc)
        svc = None
        return ["slow", f"{len(results) - unanswered} of {len(results)}", within, health_slowest,
                "; ".join(f"\"{name}\" ({count})" for name, count in shown.items()) or "-", took]
    finally:
        if svc and svc.poll() is None:
            stop(svc)
        provider.stdin.close()
        try:
            provider.wait(timeout=60)
        except subprocess.TimeoutExpired:
            provider.kill()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("service")
    parser.add_argument("--provider", help="bench/ember_tree_provider (default: beside the service's build)")
    parser.add_argument("--case", choices=("rules", "slow", "both"), default="both")
    parser.add_argument("--label", default="")
    parser.add_argument("--markdown")
    args = parser.parse_args()
    service = os.path.abspath(args.service)
    provider_bin = args.provider or os.path.join(os.path.dirname(os.path.dirname(service)), "bench",
                                                 "ember_tree_provider")
    # The provider is not part of the default build; building it once, before the private network.
    if not args.provider and os.environ.get("TVQ_IN_NETNS") != "1" and subprocess.run(
            ["cmake", "--build", os.path.dirname(os.path.dirname(service)), "--target", "ember_tree_provider"]).returncode:
        sys.exit("bench/ember_tree_provider could not be built")
    outer = in_private_network()
    if outer is not None:
        return outer
    lines = []
    if args.case in ("rules", "both"):
        tmp = tempfile.mkdtemp(prefix="tvq-ember-rules-")
        try:
            lines.append(" | ".join(["", args.label] + case_rules(service, tmp) + [""]).strip())
        finally:
            shutil.rmtree(tmp, ignore_errors=True)
        print(lines[-1], flush=True)
    if args.case in ("slow", "both"):
        tmp = tempfile.mkdtemp(prefix="tvq-ember-slow-")
        try:
            lines.append(" | ".join(["", args.label] + case_slow(service, tmp, provider_bin) + [""]).strip())
        finally:
            shutil.rmtree(tmp, ignore_errors=True)
        print(lines[-1], flush=True)
    if args.markdown:
        with open(args.markdown, "a") as out:
            out.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
