#!/usr/bin/env python3
"""Import of a large configuration through the running service, as a user does it: one
POST of the configuration document to /api/config/import.

The document holds 10,000 nodes, 100,000 variables (store data points, each with its
own source on one of the nodes) and 10,000 active 1:1 rules between the nodes. Three
imports run against a fresh data root: "replace" into the empty service, "append" of the
same document again (everything unchanged), and "replace" over the imported configuration
(safety copy, removal of everything, import again). For each it prints the wall time of
the request, the CPU time the service spent meanwhile (steadier than wall time on a shared
machine), the load average, and the service's peak resident memory (VmHWM) after it, and
checks that the configuration arrived whole and survives a restart.

The service runs inside a private network namespace (unshare -rn) with only loopback:
UDP nodes bind their sockets there and nothing leaves the machine.
Usage: run.py [--service PATH] [--nodes N] [--variables N] [--rules N] [--kind TYPE]
"""
import argparse
import json
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request
import uuid

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "backend", "tests", "system"))
from running_service import free_port, status_kb  # noqa: E402


def http(port, method, path, body=None, timeout=600):
    data = body if isinstance(body, (bytes, type(None))) else json.dumps(body).encode()
    req = urllib.request.Request(f"http://127.0.0.1:{port}{path}", data=data, method=method,
                                 headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(req, timeout=timeout) as resp:
            return resp.status, json.loads(resp.read() or b"null")
    except urllib.error.HTTPError as e:
        return e.code, json.loads(e.read() or b"null")


def cpu_split(pid):
    """User and system time of the whole process (all its threads) so far, in seconds."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    tick = os.sysconf("SC_CLK_TCK")
    return int(fields[11]) / tick, int(fields[12]) / tick


def cpu_seconds(pid):
    """User and system time of the whole process (all its threads) so far."""
    return sum(cpu_split(pid))


def document(args):
    node_ids = [str(uuid.uuid4()) for _ in range(args.nodes)]
    nodes = [{"id": node_ids[i], "type": args.kind, "name": f"device {i}", "ip": "127.0.0.1",
              "port": 20000 + i % 40000} for i in range(args.nodes)]
    variables = [{"id": str(uuid.uuid4()), "name": f"level {i}", "protocol": "node",
                  "ip": node_ids[i % args.nodes], "path": f"/UDP/level/{i}", "value": str(i),
                  "variable": f"var{i + 1:05d}"} for i in range(args.variables)]
    rules = [{"id": str(uuid.uuid4()), "name": f"rule {i}", "protocol": "node", "ip": node_ids[i % args.nodes],
              "path": f"/UDP/in/{i}", "value": "", "destination": f"node://{node_ids[(i + 1) % args.nodes]}/UDP/send",
              "mode": "1:1", "code": "", "active": True, "logEnabled": False} for i in range(args.rules)]
    return {"format": "norvelcom-tolvareen-config", "formatVersion": 1, "nodes": nodes, "variables": variables,
            "rules": rules}


def start(service, tmp, port, log_level, wrap=None):
    data_root = os.path.join(tmp, "Kestrabond", "Norvelcom", "Tolvareen")
    os.makedirs(os.path.join(data_root, "config"), exist_ok=True)
    with open(os.path.join(data_root, "config", "tolvareen.cfg"), "w") as f:
        f.write(f"[http]\nhost = 127.0.0.1\nport = {port}\n[log]\nlevel = {log_level}\n")
    out = open(os.path.join(tmp, "service.out"), "ab")
    command = (wrap.split() if wrap else []) + [service]
    proc = subprocess.Popen(command, env=dict(os.environ, PROGRAMDATA=tmp), stdin=subprocess.DEVNULL,
                            stdout=out, stderr=subprocess.STDOUT)
    out.close()
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        if proc.poll() is not None:
            raise RuntimeError(f"the service ended at start ({proc.returncode})")
        try:
            if http(port, "GET", "/health", timeout=2)[0] == 200:
                return proc
        except OSError:
            pass
        time.sleep(0.05)
    raise RuntimeError("the service did not answer")


def stop(proc):
    if proc and proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=120)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            raise RuntimeError("the service did not stop within 120 s")
    if proc and proc.returncode != 0:
        raise RuntimeError(f"the service ended with {proc.returncode}")


def counts(port):
    nodes = http(port, "GET", "/api/nodes")[1]
    store = http(port, "GET", "/api/store")[1]
    return len(nodes), len(store["store"]), len(store["rule"]), len(store["subscribe"])


def import_once(port, pid, body, label, expect):
    before = status_kb(pid, "VmRSS")
    user0, sys0 = cpu_split(pid)
    t0 = time.monotonic()
    code, report = http(port, "POST", "/api/config/import", body)
    seconds = time.monotonic() - t0
    user1, sys1 = cpu_split(pid)
    cpu = user1 + sys1 - user0 - sys0
    if code != 200 or not report.get("ok"):
        raise RuntimeError(f"{label}: import answered {code}: {json.dumps(report)[:500]}")
    for section, key, n in expect:
        got = report[section][key]
        if got != n:
            raise RuntimeError(f"{label}: {section}.{key} is {got}, expected {n}")
    row = {"import": label, "seconds": round(seconds, 2), "cpu_seconds": round(cpu, 1),
           "user_seconds": round(user1 - user0, 1), "system_seconds": round(sys1 - sys0, 1),
           "load": round(os.getloadavg()[0], 1), "rss_before_mb": round(before / 1024),
           "rss_after_mb": round(status_kb(pid, "VmRSS") / 1024), "peak_rss_mb": round(status_kb(pid, "VmHWM") / 1024),
           "threads": status_kb(pid, "Threads"), "skipped": len(report["skipped"])}
    print(f"{label}: {row}", file=sys.stderr, flush=True)
    return row


def inside(args):
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    tmp = tempfile.mkdtemp(prefix="tvq-import-bench-")
    proc = None
    rows = []
    try:
        doc = document(args)
        port = free_port()
        proc = start(args.service, tmp, port, args.log_level, args.wrap)
        n, v, r = args.nodes, args.variables, args.rules
        body = json.dumps({"mode": "replace", "config": doc}).encode()
        print(f"document: {len(body) / 1e6:.1f} MB, {n} nodes ({args.kind}), {v} variables, {r} rules",
              file=sys.stderr)
        rows.append(import_once(port, proc.pid, body, "replace into empty", [
            ("nodes", "added", n), ("variables", "added", v), ("rules", "added", r)]))
        if counts(port) != (n, v, r, v + r):
            raise RuntimeError(f"after the import: {counts(port)}")
        if args.only_first:
            return report(rows, args)
        rows.append(import_once(port, proc.pid, json.dumps({"mode": "append", "config": doc}).encode(),
                                "append unchanged", [("nodes", "unchanged", n), ("variables", "unchanged", v),
                                                     ("rules", "unchanged", r)]))
        rows.append(import_once(port, proc.pid, body, "replace over it", [
            ("nodes", "added", n), ("variables", "added", v), ("rules", "added", r)]))
        t0 = time.monotonic()
        stop(proc)
        stop_seconds = time.monotonic() - t0
        proc = start(args.service, tmp, port, args.log_level)
        restart = counts(port)
        if restart != (n, v, r, v + r):
            raise RuntimeError(f"after a restart: {restart}")
        print(f"stop took {stop_seconds:.1f} s; after a restart: {restart[0]} nodes, {restart[1]} variables, "
              f"{restart[2]} rules, {restart[3]} subscriptions", file=sys.stderr)
        stop(proc)
        proc = None
    finally:
        if proc and proc.poll() is None:
            proc.send_signal(signal.SIGINT)  # a profiler in front writes its data then
            try:
                proc.wait(timeout=60)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        if args.keep or sys.exc_info()[0] is not None:
            print(f"kept {tmp} (service output in service.out)", file=sys.stderr)
        else:
            shutil.rmtree(tmp, ignore_errors=True)
    return report(rows, args)


def report(rows, args):
    print("| import | s | CPU s | load | RSS before MB | RSS after MB | peak RSS MB | skipped |")
    print("|---|---|---|---|---|---|---|---|")
    for row in rows:
        print(f"| {row['import']} | {row['seconds']} | {row['cpu_seconds']} | {row['load']} | {row['rss_before_mb']} | "
              f"{row['rss_after_mb']} | {row['peak_rss_mb']} | {row['skipped']} |")
    if args.json:
        with open(args.json, "w") as f:
            json.dump(rows, f, indent=2)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--service", default=os.path.join(ROOT, "build", "backend", "norvelcom-tolvareen-svc"))
    parser.add_argument("--nodes", type=int, default=10000)
    parser.add_argument("--variables", type=int, default=100000)
    parser.add_argument("--rules", type=int, default=10000)
    parser.add_argument("--kind", default="udp-generic", help="node type of every node")
    parser.add_argument("--log-level", default="warning")
    parser.add_argument("--json", help="also write the rows as JSON to this file")
    parser.add_argument("--keep", action="store_true", help="keep the data root")
    parser.add_argument("--wrap", help="command put before the service for the imports, e.g. a profiler "
                                       "(the memory figures are then the profiler's)")
    parser.add_argument("--only-first", action="store_true", help="run only the first import")
    args = parser.parse_args()
    args.service = os.path.abspath(args.service)
    if os.environ.get("TVQ_IN_NETNS") == "1":
        return inside(args)
    # Every UDP node holds two sockets: 10,000 of them need more descriptors than the usual
    # limit. Raising the hard limit needs root; otherwise the soft limit goes up to it.
    try:
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        wanted = max(hard, 65536)
        try:
            resource.setrlimit(resource.RLIMIT_NOFILE, (wanted, wanted))
        except (ValueError, OSError):
            resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    except (ValueError, OSError):
        pass
    if not shutil.which("unshare"):
        print("unshare (util-linux) is needed", file=sys.stderr)
        return 1
    return subprocess.run(["unshare", "-rn", sys.executable, os.path.abspath(__file__)] + sys.argv[1:],
                          env=dict(os.environ, TVQ_IN_NETNS="1")).returncode


if __name__ == "__main__":
    sys.exit(main())
