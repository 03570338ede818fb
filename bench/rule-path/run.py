#!/usr/bin/env python3
"""Rule-path benchmark: a UDP datagram in, through one rule, a UDP datagram out.

Compares this service (1:1, js and lua rules between two UDP Generic nodes, set up through
the REST API against a fresh data root), Node-RED 4.1 (udp in -> udp out, and with a
function node) and a plain socat forwarder, at fixed rates. Prints a table and writes JSON.
All traffic stays on 127.0.0.1, inside a network namespace of the run's own that has only
loopback (the service joins multicast groups and asks for device announcements on every
interface it has, which must not reach the machine's network); Node-RED is installed before,
outside it. Every process started is stopped at the end.

With --build-b the run compares two builds of the service instead: alternating pairs of "ours
1:1" with Node-RED between them (A, Node-RED, B; then B, Node-RED, A; ...) at 10,000 and 50,000
datagrams/s, so that a change in the machine's load falls on both; it gives per pair and as
medians with ranges the service's CPU % and its CPU per delivered datagram relative to that of
the pair's Node-RED run.

Besides delivered share, latency and CPU %, every row gives per delivered datagram the CPU
time, the context switches (voluntary: the process went to sleep; involuntary: it was
preempted, which grows with the machine's load) and, with --syscalls, the system calls
(perf stat attached to the process). These counts say what a datagram costs even on a
busy machine, where CPU % and latency mostly measure the other load. For each rate the
tables end with the ratio of our figures to Node-RED's from the same run.

Two profiles:
  defaults  every system as installed: the kernel's socket settings as they are, this
            service with its default configuration (log.level "information").
  tuned     socket buffers raised for everyone (net.core.*mem_*; restored afterwards, needs
            root), this service at log.level "warning".
"""
import argparse
import datetime
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "backend", "tests", "system"))
from running_service import free_port  # noqa: E402

RATES = [1000, 10000, 50000, 100000]
SYSTEMS = ["socat", "ours 1:1", "ours js", "ours lua", "node-red", "node-red function"]
BUFFER_BYTES = 8 * 1024 * 1024
SYSCTLS = ["rmem_max", "rmem_default", "wmem_max", "wmem_default"]
PROFILES = {
    "defaults": {"log_level": None, "raise_buffers": False},
    "tuned": {"log_level": "warning", "raise_buffers": True},
}
IDLE_SETTLE_S = 1.0
# CPUs the processes under test (--cpus) and the probe (--probe-cpus, else --cpus) run on; None: wherever the
# scheduler puts them.
PIN_CPUS = None
PROBE_CPUS = None


def pinned(command, cpus=None):
    """The command as started on `cpus`, else on the CPUs given with --cpus (taskset), or as it is."""
    cpus = cpus or PIN_CPUS
    return ["taskset", "-c", cpus] + command if cpus else command


def probe_pinned(command):
    return pinned(command, PROBE_CPUS)


def cpu_ticks(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime + stime of all threads
    except OSError:
        return 0


def rss_kib(pid):
    """Resident set of a process in KiB (0 when it cannot be read)."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def idle_rss(pid):
    """RSS once the system is set up and has had a moment without traffic."""
    time.sleep(IDLE_SETTLE_S)
    return rss_kib(pid)


def context_switches(pid):
    """Voluntary and involuntary context switches of all threads of a process so far."""
    voluntary = involuntary = 0
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return 0, 0
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        voluntary += int(line.split()[1])
                    elif line.startswith("nonvoluntary_ctxt_switches:"):
                        involuntary += int(line.split()[1])
        except OSError:
            pass  # a thread that ended meanwhile
    return voluntary, involuntary


class SyscallCount:
    """Counts the system calls of a process while it is open (perf stat attached to it); 0 when perf is missing
    or not allowed."""

    def __init__(self, pid, enabled):
        self.pid, self.enabled, self.proc, self.count = pid, enabled and pid and shutil.which("perf"), None, None

    def __enter__(self):
        if self.enabled:
            self.proc = subprocess.Popen(["perf", "stat", "-x", ",", "-e", "raw_syscalls:sys_enter", "-p",
                                          str(self.pid)], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                         text=True)
            time.sleep(0.2)  # attached before the traffic starts
        return self

    def __exit__(self, *exc):
        if self.proc:
            self.proc.send_signal(signal.SIGINT)
            _, err = self.proc.communicate(timeout=10)
            for line in err.splitlines():
                fields = line.split(",")
                if len(fields) > 2 and fields[2] == "raw_syscalls:sys_enter" and fields[0].isdigit():
                    self.count = int(fields[0])


def sysctl_text():
    values = []
    for name in SYSCTLS:
        try:
            with open(f"/proc/sys/net/core/{name}") as f:
                values.append(f"{name} {f.read().strip()}")
        except OSError:
            values.append(f"{name} ?")
    return ", ".join(values)


class NoChange:
    def __enter__(self):
        return self

    def __exit__(self, *exc):
        pass


def stop(proc):
    if proc and proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


class Buffers:
    """Raises the kernel's socket buffer sizes for everyone, and restores them."""

    def __init__(self):
        self.saved = {}

    def __enter__(self):
        for name in SYSCTLS:
            path = f"/proc/sys/net/core/{name}"
            try:
                with open(path) as f:
                    self.saved[path] = f.read().strip()
                with open(path, "w") as f:
                    f.write(str(BUFFER_BYTES))
            except OSError as e:
                print(f"note: cannot raise {path} ({e}); socket buffers stay at the system default", file=sys.stderr)
        return self

    def __exit__(self, *exc):
        for path, value in self.saved.items():
            try:
                with open(path, "w") as f:
                    f.write(value)
            except OSError:
                pass


def measure(probe, forward_port, send_from_port, recv_port, rate, seconds, pid, syscalls=False):
    """One run: receiver up, sender paced at `rate`, returns delivered %, latencies, CPU % and, per delivered
    datagram, CPU time, context switches and (with `syscalls`) system calls of the process under test."""
    receiver = subprocess.Popen(probe_pinned([probe, "recv", str(recv_port), "1.0", str(seconds + 10)]),
                                stdout=subprocess.PIPE, text=True)
    receiver.stdout.readline()  # "ready"
    with SyscallCount(pid, syscalls) as calls:
        switches_before = context_switches(pid) if pid else (0, 0)
        ticks_before, t0 = cpu_ticks(pid), time.monotonic()
        sender = subprocess.run(probe_pinned([probe, "send", str(forward_port), str(rate), str(seconds), str(send_from_port)]),
                                capture_output=True, text=True, check=True)
        ticks_after, t1 = cpu_ticks(pid), time.monotonic()
        switches_after = context_switches(pid) if pid else (0, 0)
    out, _ = receiver.communicate(timeout=seconds + 20)
    result = json.loads(out.strip().splitlines()[-1])
    sent = int(sender.stdout.split()[1])
    received = result["received"]
    hz = os.sysconf("SC_CLK_TCK")
    cpu_s = (ticks_after - ticks_before) / hz
    per = (lambda n: n / received) if received else (lambda n: None)
    return {
        "rate": rate,
        "sent": sent,
        "received": received,
        "delivered_pct": 100.0 * received / sent if sent else 0.0,
        "p50_ms": result["p50_ms"],
        "p99_ms": result["p99_ms"],
        "cpu_pct": 100.0 * cpu_s / (t1 - t0) if pid else None,
        "cpu_us_per_datagram": per(cpu_s * 1e6) if pid else None,
        "voluntary_switches_per_datagram": per(switches_after[0] - switches_before[0]) if pid else None,
        "involuntary_switches_per_datagram": per(switches_after[1] - switches_before[1]) if pid else None,
        "syscalls_per_datagram": per(calls.count) if calls.count is not None else None,
    }


def warm_up(probe, forward_port, send_from_port, recv_port):
    """Half a second at 1000/s, not counted: every system starts its measured rates with its first-use work done
    (threads, script engines, JIT)."""
    measure(probe, forward_port, send_from_port, recv_port, 1000, 0.5, None)


def http(port, method, path, body=None):
    data = json.dumps(body).encode() if body is not None else None
    req = urllib.request.Request(f"http://127.0.0.1:{port}{path}", data=data, method=method,
                                 headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(req, timeout=10) as resp:
        return json.loads(resp.read() or b"null")


def wait_http(port, proc, timeout=30, path="/health"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if proc.poll() is not None:
            raise RuntimeError("process ended during start-up")
        try:
            urllib.request.urlopen(f"http://127.0.0.1:{port}{path}", timeout=1).read()
            return
        except Exception:
            time.sleep(0.2)
    raise RuntimeError(f"no answer on port {port}")


def run_ours(args, probe, mode, code, log_level, build=None):
    service = os.path.join(build or args.build, "backend", "norvelcom-tolvareen-svc")
    tmp = tempfile.mkdtemp(prefix="tvq-bench-")
    http_port, send_from, recv_port = free_port(socket.SOCK_STREAM), free_port(socket.SOCK_DGRAM), free_port(socket.SOCK_DGRAM)
    data_root = os.path.join(tmp, "Kestrabond", "Norvelcom", "Tolvareen")
    os.makedirs(os.path.join(data_root, "config"))
    with open(os.path.join(data_root, "config", "tolvareen.cfg"), "w") as f:
        # Without a level the service runs at its default, "information": a line per firing.
        f.write(f"[http]\nhost = 127.0.0.1\nport = {http_port}\n")
        # Device protocols stay on loopback: no Livewire query or multicast join reaches the real network.
        f.write("[dante]\ninterface = 127.0.0.1\n[ravenna]\ninterface = 127.0.0.1\n[livewire]\ninterface = 127.0.0.1\n")
        if log_level:
            f.write(f"[log]\nlevel = {log_level}\n")
    env = dict(os.environ, PROGRAMDATA=tmp)
    proc = subprocess.Popen(pinned([service]), env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    rows, rss = [], 0
    try:
        wait_http(http_port, proc)
        node_in = http(http_port, "POST", "/api/nodes",
                       {"type": "udp-generic", "name": "in", "ip": "127.0.0.1", "port": send_from})["id"]
        node_out = http(http_port, "POST", "/api/nodes",
                        {"type": "udp-generic", "name": "out", "ip": "127.0.0.1", "port": recv_port})["id"]
        local_port = 0
        for _ in range(100):
            leaves = http(http_port, "GET", f"/api/nodes/{node_in}/tree")[0]["children"]
            local_port = int(next(l["value"] for l in leaves if l["name"] == "localPort"))
            if local_port:
                break
            time.sleep(0.1)
        rule = http(http_port, "POST", "/api/store/rule",
                    {"name": "bench", "protocol": "node", "ip": node_in, "path": "/UDP/lastMessage",
                     "destination": f"node://{node_out}/send"})["id"]
        http(http_port, "POST", "/api/store/mode", {"kind": "rule", "id": rule, "mode": mode})
        http(http_port, "POST", "/api/store/code", {"kind": "rule", "id": rule, "code": code})
        http(http_port, "POST", "/api/store/active", {"kind": "rule", "id": rule, "active": True})
        rss = idle_rss(proc.pid)
        warm_up(probe, local_port, send_from, recv_port)
        for rate in args.rates:
            rows.append(measure(probe, local_port, send_from, recv_port, rate, args.seconds, proc.pid, args.syscalls))
    finally:
        stop(proc)
        shutil.rmtree(tmp, ignore_errors=True)
    return {"rows": rows, "idle_rss_kib": rss}


NODE_RED_FLOW = """[
 {"id":"tab","type":"tab","label":"bench"},
 {"id":"in","type":"udp in","z":"tab","name":"","iface":"","port":"%(in)d","ipv":"udp4","multicast":"false","group":"","datatype":"buffer","x":100,"y":100,"wires":[[%(next)s]]},
 %(function)s
 {"id":"out","type":"udp out","z":"tab","name":"","addr":"127.0.0.1","iface":"","port":"%(out)d","ipv":"udp4","outport":"","base64":false,"multicast":"false","x":400,"y":100,"wires":[]}
]"""


def install_node_red(workdir):
    npm = shutil.which("npm")
    subprocess.run([npm, "install", "--no-audit", "--no-fund", "--prefix", workdir, "node-red@4.1"],
                   check=True, stdout=subprocess.DEVNULL)
    return os.path.join(workdir, "node_modules", "node-red", "red.js")


def run_node_red(args, probe, red_js, with_function):
    tmp = tempfile.mkdtemp(prefix="tvq-bench-nr-")
    ui_port, in_port, send_from, recv_port = free_port(socket.SOCK_STREAM), free_port(socket.SOCK_DGRAM), free_port(socket.SOCK_DGRAM), free_port(socket.SOCK_DGRAM)
    function = ('{"id":"fn","type":"function","z":"tab","name":"","func":"return msg;","outputs":1,'
                '"x":250,"y":100,"wires":[["out"]]},') if with_function else ""
    with open(os.path.join(tmp, "flows.json"), "w") as f:
        f.write(NODE_RED_FLOW % {"in": in_port, "out": recv_port, "next": '"fn"' if with_function else '"out"',
                                 "function": function})
    with open(os.path.join(tmp, "settings.js"), "w") as f:
        f.write(f'module.exports = {{ uiHost: "127.0.0.1", uiPort: {ui_port}, flowFile: "flows.json", '
                f'logging: {{ console: {{ level: "warn" }} }}, editorTheme: {{ tours: false }} }};\n')
    proc = subprocess.Popen(pinned([shutil.which("node"), red_js, "-u", tmp, "-s", os.path.join(tmp, "settings.js")]),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    rows, rss = [], 0
    try:
        wait_http(ui_port, proc, timeout=60, path="/")
        time.sleep(1.0)  # flows start just after the editor answers
        rss = idle_rss(proc.pid)
        warm_up(probe, in_port, send_from, recv_port)
        for rate in args.rates:
            rows.append(measure(probe, in_port, send_from, recv_port, rate, args.seconds, proc.pid, args.syscalls))
    finally:
        stop(proc)
        shutil.rmtree(tmp, ignore_errors=True)
    return {"rows": rows, "idle_rss_kib": rss}


def run_socat(args, probe, raise_buffers):
    in_port, send_from, recv_port = free_port(socket.SOCK_DGRAM), free_port(socket.SOCK_DGRAM), free_port(socket.SOCK_DGRAM)
    recv = f"UDP4-RECV:{in_port},bind=127.0.0.1"
    send = f"UDP4-SENDTO:127.0.0.1:{recv_port}"
    if raise_buffers:
        recv += f",rcvbuf={BUFFER_BYTES}"
        send += f",sndbuf={BUFFER_BYTES}"
    proc = subprocess.Popen(pinned(["socat", "-u", recv, send]))
    rows, rss = [], 0
    try:
        time.sleep(0.3)
        rss = idle_rss(proc.pid)
        warm_up(probe, in_port, send_from, recv_port)
        for rate in args.rates:
            rows.append(measure(probe, in_port, send_from, recv_port, rate, args.seconds, proc.pid, args.syscalls))
    finally:
        stop(proc)
    return {"rows": rows, "idle_rss_kib": rss}


def build_label(build):
    """The commit a build directory was made from (git describe of its source tree), else its path."""
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            source = next(line.split("=", 1)[1].strip() for line in f if line.startswith("CMAKE_HOME_DIRECTORY:"))
        return subprocess.run(["git", "-C", source, "describe", "--always", "--dirty"], capture_output=True,
                              text=True, check=True).stdout.strip()
    except (OSError, StopIteration, subprocess.CalledProcessError):
        return build


def run_ab(args, probe, red_js, log_level):
    """Alternating pairs of the two builds with Node-RED between them (A, Node-RED, B; then B, Node-RED, A; ...),
    so that both sides of a pair are set beside the same Node-RED run. Returns one entry per side: pair, build
    ("A"/"B"), its rows and the pair's Node-RED rows."""
    sides = []
    for pair in range(1, args.pairs + 1):
        first, second = ("A", "B") if pair % 2 else ("B", "A")
        runs = {}
        for which in (first, "node-red", second):
            print(f"pair {pair}: {which}", file=sys.stderr, flush=True)
            if which == "node-red":
                runs[which] = run_node_red(args, probe, red_js, False)["rows"]
            else:
                build = args.build if which == "A" else args.build_b
                runs[which] = run_ours(args, probe, "1:1", "", log_level, build)["rows"]
        for which in (first, second):
            sides.append({"pair": pair, "build": which, "ours": runs[which], "node-red": runs["node-red"]})
    return sides


def median(values):
    values = sorted(v for v in values if v is not None)
    if not values:
        return None
    mid = len(values) // 2
    return values[mid] if len(values) % 2 else (values[mid - 1] + values[mid]) / 2


def spread(values, digits):
    """"median (lowest–highest)" of the values."""
    values = [v for v in values if v is not None]
    if not values:
        return "-"
    return f"{median(values):.{digits}f} ({min(values):.{digits}f}–{max(values):.{digits}f})"


def ab_table(sides, labels, rates):
    """Per side run: the service's CPU %, its CPU per delivered datagram and Node-RED's, and their ratio, at each
    rate; then per build the medians with ranges."""
    def at(rows, rate):
        return next((r for r in rows if r["rate"] == rate), None)

    def figures(side, rate):
        ours, red = at(side["ours"], rate), at(side["node-red"], rate)
        if not ours or not red:
            return None
        a, b = ours.get("cpu_us_per_datagram"), red.get("cpu_us_per_datagram")
        return {"cpu_pct": ours["cpu_pct"], "red_cpu_pct": red["cpu_pct"], "us": a, "red_us": b,
                "ratio": a / b if a is not None and b else None, "delivered": ours["delivered_pct"],
                "red_delivered": red["delivered_pct"]}

    lines = ["| pair | build | rate/s | delivered % | CPU % | CPU µs/datagram | Node-RED delivered % | Node-RED CPU % "
             "| Node-RED CPU µs/datagram | CPU per datagram / Node-RED |",
             "|---|---|---|---|---|---|---|---|---|---|"]
    for side in sides:
        for rate in rates:
            f = figures(side, rate)
            if not f:
                continue
            lines.append(f"| {side['pair']} | {side['build']} {labels[side['build']]} | {rate} | {f['delivered']:.2f} | "
                         f"{f['cpu_pct']:.1f} | {per_datagram(f['us'], 2)} | {f['red_delivered']:.2f} | "
                         f"{f['red_cpu_pct']:.1f} | {per_datagram(f['red_us'], 2)} | {per_datagram(f['ratio'], 2)} |")
    lines += ["", "Medians over the pairs (lowest–highest):", "",
              "| build | rate/s | CPU % | CPU µs/datagram | CPU per datagram / Node-RED | Node-RED CPU µs/datagram |",
              "|---|---|---|---|---|---|"]
    for which in ("A", "B"):
        for rate in rates:
            rows = [f for f in (figures(s, rate) for s in sides if s["build"] == which) if f]
            if not rows:
                continue
            lines.append(f"| {which} {labels[which]} | {rate} | {spread([f['cpu_pct'] for f in rows], 1)} | "
                         f"{spread([f['us'] for f in rows], 2)} | {spread([f['ratio'] for f in rows], 2)} | "
                         f"{spread([f['red_us'] for f in rows], 2)} |")
    return "\n".join(lines)


def best_rate(rows):
    ok = [r["rate"] for r in rows if r["delivered_pct"] >= 99.9]
    return max(ok) if ok else 0


def cpu_at(rows, rate):
    for r in rows:
        if r["rate"] == rate and r["cpu_pct"] is not None:
            return f"{r['cpu_pct']:.0f}"
    return "-"


def per_datagram(value, digits):
    return "-" if value is None else f"{value:.{digits}f}"


def ratio(ours, theirs):
    if ours is None or theirs is None:
        return "-"
    return f"{ours / theirs:.2f}" if theirs else "inf"


# Each of our systems beside the Node-RED flow that does the same work.
PAIRS = [("ours 1:1", "node-red"), ("ours js", "node-red function"), ("ours lua", "node-red function")]


def table(systems, rates):
    results = {name: entry["rows"] for name, entry in systems.items()}
    lines = []
    head = ("| system | rate/s | delivered % | p50 ms | p99 ms | CPU % | CPU µs/datagram | "
            "voluntary cs/datagram | involuntary cs/datagram | syscalls/datagram |")
    lines += [head, "|---|---|---|---|---|---|---|---|---|---|"]
    for name, rows in results.items():
        for r in rows:
            cpu = "-" if r["cpu_pct"] is None else f"{r['cpu_pct']:.0f}"
            lines.append(f"| {name} | {r['rate']} | {r['delivered_pct']:.2f} | {r['p50_ms']:.3f} | "
                         f"{r['p99_ms']:.3f} | {cpu} | {per_datagram(r.get('cpu_us_per_datagram'), 1)} | "
                         f"{per_datagram(r.get('voluntary_switches_per_datagram'), 2)} | "
                         f"{per_datagram(r.get('involuntary_switches_per_datagram'), 2)} | "
                         f"{per_datagram(r.get('syscalls_per_datagram'), 1)} |")
    lines.append("")
    lines.append("| system | highest rate with < 0.1 % loss | CPU % at 10000/s | idle RSS MiB |")
    lines.append("|---|---|---|---|")
    for name, rows in results.items():
        rss = systems[name]["idle_rss_kib"] / 1024
        lines.append(f"| {name} | {best_rate(rows)} | {cpu_at(rows, 10000)} | {rss:.1f} |")
    lines.append("")
    lines.append("Ours / Node-RED, same run (below 1 is better for CPU and p99, above 1 for delivered):")
    lines.append("")
    lines.append("| ours vs Node-RED | rate/s | delivered | CPU per delivered datagram | p99 | CPU % |")
    lines.append("|---|---|---|---|---|---|")
    for ours, theirs in PAIRS:
        if ours not in results or theirs not in results:
            continue
        by_rate = {r["rate"]: r for r in results[theirs]}
        for a in results[ours]:
            b = by_rate.get(a["rate"])
            if not b:
                continue
            lines.append(f"| {ours} vs {theirs} | {a['rate']} | {ratio(a['delivered_pct'], b['delivered_pct'])} | "
                         f"{ratio(a.get('cpu_us_per_datagram'), b.get('cpu_us_per_datagram'))} | "
                         f"{ratio(a['p99_ms'], b['p99_ms'])} | {ratio(a['cpu_pct'], b['cpu_pct'])} |")
    return "\n".join(lines)


def write_markdown(path, info, seconds, text, title=None):
    """Puts this run's tables above the earlier runs the file holds; those and the file's opening stay as
    they were. `title` names the run (default: a full run with the machine's cores and the pinning)."""
    head, earlier = "# Rule-path benchmark\n\nCommand: `bench/rule-path/run`; newest run first.\n\n", ""
    try:
        with open(path) as f:
            old = f.read()
        start = old.find("\n## ")
        head, earlier = (old[:start + 1], old[start + 1:]) if start >= 0 else (old.rstrip("\n") + "\n\n", "")
    except OSError:
        pass
    stamp = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    pinning = f", systems on CPUs {info['cpus']}" if info.get("cpus") else ""
    if info.get("probe_cpus") or info.get("cpus"):
        pinning += f", probe on CPUs {info.get('probe_cpus') or info['cpus']}"
    title = title or (f"full run, {info['cores']} cores{pinning}, {seconds:g} s per rate, tuned buffers "
                      f"{BUFFER_BYTES // (1024 * 1024)} MiB")
    run = f"## {stamp}: {title}\n\n" + text.replace("\n## ", "\n### ").replace("## ", "### ", 1)
    with open(path, "w") as f:
        f.write(head + run + "\n")
        if earlier:
            f.write("\n" + earlier)


def in_own_network(args, red_flavours):
    """Runs this script again inside a network namespace of its own with only loopback up, Node-RED installed
    before (the namespace has no way out); returns its exit code."""
    if not shutil.which("unshare"):
        sys.exit("unshare (util-linux) is needed: the service runs in a network namespace of its own")
    given = args.node_red and os.path.join(os.path.abspath(args.node_red), "node_modules", "node-red", "red.js")
    if given and not os.path.exists(given):
        sys.exit(f"{given} missing: npm install --prefix {args.node_red} node-red@4.1")
    red_dir = tempfile.mkdtemp(prefix="tvq-node-red-") if red_flavours and not given else None
    try:
        env = dict(os.environ, TVQ_IN_NETNS="1")
        if given:
            env["TVQ_NODE_RED_JS"] = given
        elif red_dir:
            env["TVQ_NODE_RED_JS"] = install_node_red(red_dir)
        # As root a network namespace alone does (and the tuned profile can still set the buffers); otherwise a
        # user namespace comes with it.
        unshare = ["unshare", "-n"] if os.geteuid() == 0 else ["unshare", "-rn"]
        inner = 'ip link set lo up && exec "$0" "$@"'
        return subprocess.run(unshare + ["sh", "-c", inner, sys.executable, os.path.abspath(__file__)] + sys.argv[1:],
                              env=env).returncode
    finally:
        if red_dir:
            shutil.rmtree(red_dir, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.environ.get("TVQ_BUILD_DIR", os.path.join(ROOT, "build")))
    parser.add_argument("--build-b", help="a second build directory: compare it with --build in alternating pairs")
    parser.add_argument("--pairs", type=int, default=4, help="with --build-b: pairs of runs (default 4)")
    parser.add_argument("--seconds", type=float, default=3.0, help="sending time per rate")
    parser.add_argument("--rates", type=int, nargs="+",
                        help=f"rates per second (default {RATES}; with --build-b 10000 50000)")
    parser.add_argument("--profile", choices=["defaults", "tuned", "both"], default=None,
                        help="defaults: as installed (the headline); tuned: buffers raised, log level warning "
                        "(default both; with --build-b defaults)")
    parser.add_argument("--log-level", help="log.level of the service under test (default: the profile's)")
    parser.add_argument("--skip-node-red", action="store_true")
    parser.add_argument("--node-red", metavar="DIR", help="use the Node-RED installed under DIR (npm install --prefix "
                        "DIR node-red@4.1) instead of installing it afresh for the run")
    parser.add_argument("--syscalls", action="store_true",
                        help="also count system calls per datagram (perf stat attached to each system under test)")
    parser.add_argument("--only", nargs="+", choices=SYSTEMS, metavar="SYSTEM",
                        help="run only these systems (" + ", ".join(f'"{s}"' for s in SYSTEMS) +
                        "); the table file is then not written")
    parser.add_argument("--cpus", help="run every system under test and the probe on these CPUs only (taskset "
                        "list, e.g. 6-7), away from other work on the machine")
    parser.add_argument("--probe-cpus", help="run the probe (sender and receiver) on these CPUs instead of those of "
                        "--cpus, so that it does not take CPU time from the system under test")
    parser.add_argument("--json", default=os.path.join(os.path.dirname(__file__), "results.json"))
    parser.add_argument("--markdown", help="also write the tables with date and machine to this file")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    if args.build_b:
        args.build_b = os.path.abspath(args.build_b)
    args.rates = args.rates or ([10000, 50000] if args.build_b else RATES)
    args.profile = args.profile or ("defaults" if args.build_b else "both")
    global PIN_CPUS, PROBE_CPUS
    PIN_CPUS, PROBE_CPUS = args.cpus, args.probe_cpus
    probe = os.path.join(args.build, "bench", "udp_probe")
    # The probe is not part of the default build.
    if subprocess.run(["cmake", "--build", args.build, "--target", "norvelcom-tolvareen-svc", "udp_probe"]).returncode:
        sys.exit(f"{probe} could not be built")
    for build in filter(None, [args.build, args.build_b]):
        if not os.path.exists(os.path.join(build, "backend", "norvelcom-tolvareen-svc")):
            sys.exit(f"{build}: the service is missing: build the target norvelcom-tolvareen-svc first")
    if args.build_b and args.profile == "both":
        sys.exit("--build-b compares one profile: give --profile defaults or tuned")

    wanted = set(args.only or SYSTEMS)
    if args.skip_node_red:
        wanted -= {"node-red", "node-red function"}
    if args.build_b:
        wanted = {"ours 1:1", "node-red"}
    red_flavours = [(name, name == "node-red function") for name in ("node-red", "node-red function")
                    if name in wanted]
    if os.environ.get("TVQ_IN_NETNS") != "1":
        return in_own_network(args, red_flavours)
    red_js = os.environ.get("TVQ_NODE_RED_JS")

    if args.build_b:
        return main_ab(args, probe, red_js)

    profiles = ["defaults", "tuned"] if args.profile == "both" else [args.profile]
    results, meta = {}, {}
    for profile in profiles:
        settings = PROFILES[profile]
        log_level = args.log_level or settings["log_level"]
        systems = {}
        with (Buffers() if settings["raise_buffers"] else NoChange()):
            meta[profile] = {"sysctl": sysctl_text(), "service_log_level": log_level or "information (default)",
                             "load_before": os.getloadavg()[0]}
            if "socat" in wanted:
                systems["socat"] = run_socat(args, probe, settings["raise_buffers"])
            for name, mode, code in [("ours 1:1", "1:1", ""), ("ours js", "js", "return value"),
                                     ("ours lua", "lua", "return value")]:
                if name in wanted:
                    systems[name] = run_ours(args, probe, mode, code, log_level)
            for name, with_function in red_flavours:
                systems[name] = run_node_red(args, probe, red_js, with_function)
            meta[profile]["load_after"] = os.getloadavg()[0]
        results[profile] = systems

    titles = {"defaults": "Defaults as installed (headline)",
              "tuned": "Tuned: socket buffers raised for all, service log level \"warning\""}
    sections = []
    for profile in profiles:
        m = meta[profile]
        sections.append(f"## {titles[profile]}\n\nKernel: {m['sysctl']}; service log level {m['service_log_level']}; "
                        f"load average {m['load_before']:.1f} before, {m['load_after']:.1f} after.\n\n"
                        + table(results[profile], args.rates))
    text = "\n\n".join(sections)
    print(text)
    info = {"date": datetime.date.today().isoformat(), "cores": os.cpu_count(), "seconds_per_rate": args.seconds,
            "cpus": args.cpus, "probe_cpus": args.probe_cpus,
            "profiles": meta}
    with open(args.json, "w") as f:
        json.dump({"meta": info, "results": results}, f, indent=2)
    if args.markdown and (args.only or args.profile != "both"):
        print(f"note: {args.markdown} is left as it is: it holds full runs only", file=sys.stderr)
    elif args.markdown:
        write_markdown(args.markdown, info, args.seconds, text)
    return 0


def main_ab(args, probe, red_js):
    """The A/B comparison of --build and --build-b; prints and writes its tables."""
    settings = PROFILES[args.profile]
    log_level = args.log_level or settings["log_level"]
    labels = {"A": build_label(args.build), "B": build_label(args.build_b)}
    with (Buffers() if settings["raise_buffers"] else NoChange()):
        meta = {"sysctl": sysctl_text(), "service_log_level": log_level or "information (default)",
                "load_before": os.getloadavg()[0]}
        sides = run_ab(args, probe, red_js, log_level)
        meta["load_after"] = os.getloadavg()[0]
    text = (f"Build A: {labels['A']}; build B: {labels['B']}; profile {args.profile}; kernel: {meta['sysctl']}; "
            f"service log level {meta['service_log_level']}; load average {meta['load_before']:.1f} before, "
            f"{meta['load_after']:.1f} after.\n\n" + ab_table(sides, labels, args.rates))
    print(text)
    info = {"date": datetime.date.today().isoformat(), "cores": os.cpu_count(), "seconds_per_rate": args.seconds,
            "cpus": args.cpus, "probe_cpus": args.probe_cpus, "labels": labels, "profile": meta}
    with open(args.json, "w") as f:
        json.dump({"meta": info, "sides": sides}, f, indent=2)
    if args.markdown:
        pinning = f", service and Node-RED on CPUs {args.cpus}" if args.cpus else ", unpinned"
        if args.probe_cpus:
            pinning += f", probe on CPUs {args.probe_cpus}"
        write_markdown(args.markdown, info, args.seconds, text,
                       f"A/B of two builds in {args.pairs} alternating pairs, {os.cpu_count()} cores{pinning}, "
                       f"{args.seconds:g} s per rate")
    return 0


if __name__ == "__main__":
    sys.exit(main())
