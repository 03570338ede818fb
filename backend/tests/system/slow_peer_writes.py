"""Every node kind that writes to a device, on a healthy device that answers every exchange
ANSWER_DELAY late (fire-and-forget kinds: a device that records what came): rule firings from
many source nodes at once all reach the device.

Ten UDP Generic source nodes each carry a rule writing what they receive to the kind's node
(a rule write for kinds that take one, else a script action from the rule's inline Lua). Each
source is first warmed up alone, its exchange ended before the next (its rule's subscription
may lag its creation); then datagrams
to eight sources are sent together from eight threads (eight firings on the sources' own
threads within a few milliseconds), and then two more sources get one datagram 10 ms apart.
Every value written is a number of its own, so the device's record shows which arrived and
in what order.

`run_case` measures one kind on a service of its own; the table test asserts on the figures
and bench/nodes/device-waits/run prints them."""
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass, field

from running_service import (HANG_SECONDS, call, free_port, run_each, service_output, service_said, service_stacks,
                             start_service, stop, wait_for)
from slow_devices import ANSWER_DELAY, ModbusDevice, SnmpAgentDevice, UdpDevice, VmixDevice

PEERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "peers")
EMBER_PEER = os.path.join(PEERS, "emberplus")
BURST = 8      # firings from as many threads at once
PAIR = 2       # rules of two more sources, 10 ms apart
SOURCES = BURST + PAIR
PAIR_GAP = 0.01
HUE_TOKEN = "0123456789abcdef0123456789abcdef01234567"
DHD_TOKEN = "dhd-test-token"


class PeerProcess:
    """A peer script of backend/tests/peers answering ANSWER_DELAY late. Its first output line
    names where it listens; every further line is kept."""

    def __init__(self, script, *args, env=None, stderr=None):
        self.proc = subprocess.Popen([sys.executable, os.path.join(PEERS, script), *map(str, args)],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, cwd=PEERS,
                                     stderr=stderr, env=env or dict(os.environ, TVQ_PEER_DELAY=str(ANSWER_DELAY)))
        words = self.proc.stdout.readline().split()
        if not words:
            raise AssertionError(f"{script} did not start")
        self.ip, self.port = (words[0], int(words[1])) if len(words) > 1 else ("127.0.0.1", int(words[0]))
        self.lock = threading.Lock()
        self.lines = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            with self.lock:
                self.lines.append(line.rstrip("\n"))

    def output(self):
        with self.lock:
            return list(self.lines)

    def close(self):
        try:
            self.proc.stdin.close()
            self.proc.wait(HANG_SECONDS)
        except (OSError, subprocess.TimeoutExpired):
            self.proc.kill()
            self.proc.wait()


class DevicePeer:
    """A device of slow_devices.py (it runs in this process) in the shape of PeerProcess."""

    def __init__(self, device, lines):
        self.device, self.ip, self.port = device, "127.0.0.1", device.port
        self.output = lines

    def close(self):
        self.device.close()


class EmberPeer:
    """The Ember+ provider of backend/tests/peers/emberplus (node-emberplus), handling every
    request ANSWER_DELAY late; `output` gives the values its "Gain" parameter took by sets."""

    modules = None  # node-emberplus, installed before the network namespace (ember_plus_round_trip_test)

    def __init__(self):
        self.port = free_port()
        self.ip = "127.0.0.1"
        self.lock = threading.Lock()
        self.proc = subprocess.Popen(["node", os.path.join(EMBER_PEER, "provider.js"), self.modules, self.ip,
                                      str(self.port), os.path.join(EMBER_PEER, "tree.json")],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                     env=dict(os.environ, TVQ_PEER_DELAY=str(ANSWER_DELAY)))
        line = self.proc.stdout.readline().strip()
        if line != f"listening {self.port}":
            raise AssertionError(f"the Ember+ provider did not start: {line!r}")

    def output(self):
        with self.lock:
            self.proc.stdin.write("history 0.0.0\n")
            self.proc.stdin.flush()
            return json.loads(self.proc.stdout.readline())

    def close(self):
        self.proc.kill()
        self.proc.wait()


def udp_peer(answer=None):
    device = UdpDevice(answer=answer)
    return DevicePeer(device, device.datagrams)


def marked(texts):
    """The numbers written as "q<n>" in what the device received."""
    return [int(n) for text in texts for n in re.findall(r"q(\d+)", text)]


def json_lines(lines):
    out = []
    for line in lines:
        try:
            out.append(json.loads(line))
        except ValueError:
            pass
    return out


def osc_numbers(datagrams):
    """The first argument of each OSC message (a float or an int32), as a whole number."""
    out = []
    for data in datagrams:
        comma = data.find(b",", (data.find(b"\0") // 4 + 1) * 4)
        if comma < 0:
            continue
        tags = data[comma + 1:data.index(b"\0", comma)]
        start = comma + (len(tags) + 2 + 3) // 4 * 4
        if tags[:1] == b"f":
            out.append(round(struct.unpack(">f", data[start:start + 4])[0]))
        elif tags[:1] == b"i":
            out.append(struct.unpack(">i", data[start:start + 4])[0])
        elif tags[:1] == b"s":
            out += marked([data[start:data.index(b"\0", start)].decode()])
    return out


def dmx_levels(datagrams):
    """Each new level of channels 1..SOURCES in the Art-Net universes sent, in order."""
    out, last = [], [0] * SOURCES
    for data in datagrams:
        if not data.startswith(b"Art-Net\0") or data[8:10] != b"\x00\x50":
            continue
        levels = data[18:18 + SOURCES]
        for channel, level in enumerate(levels):
            if level != last[channel]:
                out.append(level)
                last[channel] = level
    return out


def lua_send(path):
    """A rule destination that sends the value as a script action of the node."""
    return lambda node, i: f"lua:tvq.node.send({json.dumps(node)}, {json.dumps(path(i))}, value)"


def node_set(path):
    return lambda node, i: f"node://{node}{path(i)}"


@dataclass
class Target:
    type: str
    start: object              # gives a started peer (PeerProcess or DevicePeer)
    destination: object        # (node id, source index) -> the rule's destination
    value: object              # number -> the datagram a source is sent (the value written)
    received: object           # peer -> the numbers the device received, in order of arrival
    serialises: bool           # the kind's exchanges with one device run one after another
    password: str = ""
    ready: object = None       # (http port, node id) -> true once the node can write
    note: str = ""


def tree_text(port, node):
    return json.dumps(call(port, "GET", f"/api/nodes/{node}/tree"))


TARGETS = [
    Target("http-rest", lambda: PeerProcess("http_peer.py"), node_set(lambda i: "/HTTP-REST/POST/x"),
           lambda v: f"q{v}", lambda p: marked(r["body"] for r in json_lines(p.output())), serialises=False),
    Target("rest-json", lambda: PeerProcess("http_peer.py"), node_set(lambda i: "/REST-JSON/POST/x"),
           lambda v: f"q{v}", lambda p: marked(r["body"] for r in json_lines(p.output())), serialises=False),
    Target("mail", lambda: PeerProcess("smtp_peer.py", "plain"), lua_send(lambda i: "/send"),
           lambda v: json.dumps({"to": "a@b.test", "subject": f"q{v}", "body": "b"}),
           lambda p: marked(r["data"] for r in json_lines(p.output()) if r.get("event") == "mail"), serialises=False),
    Target("ws-generic", lambda: PeerProcess("ws_generic_peer.py", "serve", 0), lua_send(lambda i: "/send"),
           lambda v: f"q{v}", lambda p: marked(l for l in p.output() if l.startswith("recv ")), serialises=True),
    Target("udp-generic", udp_peer, node_set(lambda i: "/UDP/send"), lambda v: f"q{v}",
           lambda p: marked(d.decode(errors="replace") for d in p.output()), serialises=True),
    Target("osc", udp_peer, node_set(lambda i: "/OSC/fader/1"), str, lambda p: osc_numbers(p.output()),
           serialises=True),
    Target("dhd-api", lambda: PeerProcess("dhd_peer.py", 0, DHD_TOKEN),
           node_set(lambda i: "/DHD/audio/mixers/0/faders/0/level"), str,
           lambda p: [int(float(m["payload"])) for m in json_lines(l[5:] for l in p.output() if l.startswith("recv "))
                      if m.get("method") == "set"], serialises=True, password=DHD_TOKEN),
    Target("ember-plus", EmberPeer, node_set(lambda i: "/Ember+/Console/Fader-1/Gain"), str,
           lambda p: p.output(), serialises=True),
    Target("dr-auron", lambda: PeerProcess("auron_peer.py", 0), node_set(lambda i: "/Auron/set/volume"), str,
           lambda p: [m["param"] for m in json_lines(l[5:] for l in p.output() if l.startswith("recv "))
                      if m.get("msg") == "volume"], serialises=True),
    Target("wheatstone", lambda: PeerProcess("wheatstone_peer.py"), node_set(lambda i: "/Wheatstone/inputs/1/fader"),
           lambda v: f"q{v}", lambda p: marked(l for l in p.output() if l.startswith("line ")), serialises=True),
    Target("obs-studio", lambda: PeerProcess("obs_peer.py", "-"), node_set(lambda i: "/OBS/SetCurrentProgramScene"),
           lambda v: json.dumps({"sceneName": f"q{v}"}),
           lambda p: marked(l for l in p.output() if l.startswith("request SetCurrentProgramScene")), serialises=True),
    Target("vmix-api", lambda: DevicePeer(d := VmixDevice(), d.received), node_set(lambda i: "/vMix/functions/SetText"),
           lambda v: f"Value=q{v}", lambda p: marked(p.output()), serialises=True),
    Target("casparcg", lambda: PeerProcess("casparcg_peer.py", 0), lua_send(lambda i: "/"),
           lambda v: f"PLAY 1-1 q{v}",
           lambda p: marked(bytes.fromhex(l[4:]).decode(errors="replace") for l in p.output() if l.startswith("cmd ")),
           serialises=False),
    Target("brightsign", lambda: PeerProcess("brightsign_peer.py"), node_set(lambda i: "/BrightSign/uservars/x"),
           lambda v: f"q{v}",
           lambda p: marked(r["body"] for r in json_lines(p.output()) if r.get("path") == "/SetValues"),
           serialises=False),
    Target("nmos", lambda: PeerProcess("nmos_peer.py"), node_set(lambda i: "/NMOS/receivers/r1/sender_id"),
           lambda v: f"q{v}",
           lambda p: marked(r["body"] for r in json_lines(p.output()) if r.get("method") == "PATCH"),
           serialises=False, ready=lambda port, node: "Return" in tree_text(port, node)),
    Target("modbus-tcp", lambda: DevicePeer(d := ModbusDevice(), d.received), lua_send(lambda i: f"/register/{i}"),
           str, lambda p: [value for _, value in p.output()], serialises=False),
    Target("snmp", lambda: DevicePeer(d := SnmpAgentDevice(), d.oids), lua_send(lambda i: "/get"),
           lambda v: f"1.3.6.1.4.1.99.{v}.0",
           lambda p: [int(oid.split(".")[-2]) for oid in p.output() if oid.startswith("1.3.6.1.4.1.99.")],
           serialises=False),
    Target("hue", lambda: PeerProcess("hue_peer.py", HUE_TOKEN), lua_send(lambda i: "/lights/1/bri"), str,
           lambda p: [json.loads(r["body"])["bri"] for r in json_lines(p.output()) if r["method"] == "PUT"],
           serialises=False, password=HUE_TOKEN),
    Target("dmx", udp_peer, node_set(lambda i: f"/DMX/Channel-{i + 1}"), str, lambda p: dmx_levels(p.output()),
           serialises=True),
]


@dataclass
class Result:
    kind: str
    sent: int = 0
    arrived: int = 0
    burst_seconds: float = 0.0
    pair: str = ""
    problems: list = field(default_factory=list)


def udp_sources(port, sender_port, count=SOURCES):
    """`count` UDP Generic nodes listening for `sender_port`; gives [(node id, local port)]."""
    out = []
    for i in range(count):
        node = call(port, "POST", "/api/nodes", {"type": "udp-generic", "name": f"source {i}", "ip": "127.0.0.1",
                                                 "port": sender_port})["id"]

        def local_port(node=node):
            leaves = call(port, "GET", f"/api/nodes/{node}/tree")[0]["children"]
            return int(next(leaf["value"] for leaf in leaves if leaf["name"] == "localPort"))

        out.append((node, wait_for(local_port, what="a source's local port")))
    return out


def sources_said(port, sources):
    """Each source node's count of datagrams taken and the last one, for a case that failed:
    whether a value that never fired reached its source."""
    said = []
    for i, (node, _) in enumerate(sources):
        try:
            leaves = {leaf["name"]: leaf["value"] for leaf in call(port, "GET", f"/api/nodes/{node}/tree")[0]["children"]}
            said.append(f"{i}: {leaves.get('count')} taken, last {leaves.get('lastMessage')!r}, "
                        f"{leaves.get('dropped')} dropped")
        except Exception as e:  # noqa: BLE001 - the account is extra; its absence says why
            said.append(f"{i}: no answer ({e})")
    return "the sources said: " + "; ".join(said)


def failed_case_account(svc, port, sources, name, raised):
    """What a failed case adds to its problems: the service's last lines and the sources' count
    (once they exist); a case that raised while the service ran also prints its threads."""
    if raised:
        print(f"---- where the service's threads were when the {name} case failed ----\n"
              f"{service_stacks(svc)}", file=sys.stderr)
    return [service_said(svc)] + ([sources_said(port, sources)] if svc and sources else [])


def node_with_rules(port, target, peer, sender, name):
    """Adds `target`'s node on `peer`, waits until it can write, and makes one active rule per
    UDP source (fed by `sender`) writing to it; gives the node's id and the sources."""
    node = call(port, "POST", "/api/nodes", {"type": target.type, "name": name, "ip": peer.ip,
                                             "port": peer.port, "password": target.password})["id"]
    wait_for(lambda: any(n["id"] == node and n["state"] == "connected" for n in call(port, "GET", "/api/nodes")),
             what="the node connected")
    if target.ready:
        wait_for(lambda: target.ready(port, node), what="the node ready to write")
    sources = udp_sources(port, sender.getsockname()[1])
    for i, (source, _) in enumerate(sources):
        rule = call(port, "POST", "/api/store/rule",
                    {"name": f"write {i}", "protocol": "node", "ip": source, "path": "/UDP/lastMessage",
                     "destination": target.destination(node, i)})["id"]
        assert call(port, "POST", "/api/store/active", {"kind": "rule", "id": rule, "active": True})["ok"]
    return node, sources


def firing_order(log, target, values):
    """The values in the order the service logged their firings ("Rule fired: ... = <value>" for
    a rule write, "Rule lua ok - value=<value> (" for a script action)."""
    order = []
    for line in log.splitlines():
        for v in values:
            text = target.value(v)
            if v not in order and (line.endswith(f" = {text}") or f"value={text} (" in line):
                order.append(v)
    return order


def arrived(target, peer, values):
    got = target.received(peer)
    return all(v in got for v in values)


def run_case(service, target, wait=HANG_SECONDS):
    """One kind against its healthy slow device; gives its Result. Never raises for what the
    service does: problems are listed in the result."""
    result = Result(target.type)
    tmp = tempfile.mkdtemp(prefix=f"tvq-slow-peer-{target.type}-")
    port = free_port()
    peer = None
    svc = None
    sources = []
    sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sender.bind(("127.0.0.1", 0))
    try:
        peer = target.start()
        svc = start_service(service, tmp, port)
        node, sources = node_with_rules(port, target, peer, sender, f"slow {target.type}")

        def send(i, v):
            sender.sendto(target.value(v).encode(), ("127.0.0.1", sources[i][1]))

        # Warm-up, one source at a time: a rule's subscription may lag its creation, so a value
        # is sent again until it arrives; this phase counts for nothing.
        for i in range(SOURCES):
            v = 1 + i
            deadline = time.monotonic() + wait
            while not arrived(target, peer, [v]):
                if time.monotonic() > deadline:
                    raise AssertionError(f"source {i}'s warm-up value never reached the device")
                send(i, v)
                until = time.monotonic() + 5
                while time.monotonic() < until and not arrived(target, peer, [v]):
                    time.sleep(0.05)
            # Its exchange over (its firing logged), so the next one starts on a quiet node.
            wait_for(lambda: firing_order(service_output(svc), target, [v]), what="a warm-up firing's end")

        # The burst: eight threads send at the same moment.
        burst = [11 + i for i in range(BURST)]
        gate = threading.Barrier(BURST)
        threads = [threading.Thread(target=lambda i=i: (gate.wait(), send(i, burst[i]))) for i in range(BURST)]
        started = time.monotonic()
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        deadline = started + wait
        while not arrived(target, peer, burst) and time.monotonic() < deadline:
            time.sleep(0.02)
        result.burst_seconds = time.monotonic() - started
        got = target.received(peer)
        result.sent = BURST + PAIR
        result.arrived = sum(v in got for v in burst)
        if result.arrived < BURST:
            result.problems.append(f"{result.arrived} of {BURST} burst writes arrived (missing "
                                   f"{[v for v in burst if v not in got]})")

        # Two rules of two sources 10 ms apart.
        first, second = 21, 22
        before = len(target.received(peer))
        send(BURST, first)
        time.sleep(PAIR_GAP)  # the gap between the two firings is the case, not a wait for something
        send(BURST + 1, second)
        wait_for_pair = time.monotonic() + wait
        while not arrived(target, peer, [first, second]) and time.monotonic() < wait_for_pair:
            time.sleep(0.02)
        later = target.received(peer)[before:]
        pair_arrived = [v for v in (first, second) if v in later]
        result.arrived += len(pair_arrived)
        result.pair = f"{len(pair_arrived)}/2"
        if len(pair_arrived) < 2:
            result.problems.append(f"{len(pair_arrived)} of the 2 paired writes arrived")
        elif target.serialises:
            # Whether the device saw them in the order their firings were logged, for the table
            # only: a firing is logged on its own thread after the node took its write, so on a
            # loaded machine two firings 10 ms apart may be logged in the other order than the
            # node took them; the order the node took them in is not seen from outside.
            fired = wait_for(lambda: len(firing_order(service_output(svc), target, (first, second))) == 2
                             and firing_order(service_output(svc), target, (first, second)),
                             what="the paired firings in the log")
            in_order = later.index(first) < later.index(second)
            result.pair += " in order" if in_order == (fired == [first, second]) else " out of order"
        if not result.problems:
            # Every firing ended as a success, with its exchange answered, before the stop.
            every = burst + [first, second]
            wait_for(lambda: len(firing_order(service_output(svc), target, every)) == len(every),
                     what="every firing logged as done")
        if result.problems:
            result.problems += failed_case_account(svc, port, sources, target.type, raised=False)
        stop(svc)  # SIGTERM: ends with exit code 0 and no sanitizer report, or raises
        svc = None
    except Exception as e:  # noqa: BLE001 - a case that could not run is a problem of its own
        result.problems.append(f"the case failed: {str(e)[:3000]}")
        result.problems += failed_case_account(svc, port, sources, target.type, raised=True)
    finally:
        if svc:
            svc.kill()
            svc.wait()
        if peer:
            peer.close()
        sender.close()
        shutil.rmtree(tmp, ignore_errors=True)
    return result


def targets(only=None):
    return [t for t in TARGETS if not only or t.type in only]


def prepare(service, cases):
    """What must happen before the network namespace: node-emberplus needs npm's registry."""
    if any(t.type == "ember-plus" for t in cases):
        from ember_provider import modules_dir
        EmberPeer.modules = modules_dir(service)


def run_cases(service, cases, parallel=4):
    return run_each(cases, lambda target: run_case(service, target), parallel)


def table(results):
    lines = [f"| kind | writes sent | arrived | burst of {BURST}: all arrived after | pair 10 ms apart |",
             "|---|---|---|---|---|"]
    for r in results:
        lines.append(f"| {r.kind} | {r.sent} | {r.arrived} | {r.burst_seconds:.2f} s | {r.pair} |")
    return "\n".join(lines)
