"""A device that missed a deadline and answers again gets the next writes whole; a source whose
rules write to a silent device and a healthy one keeps serving the healthy one.

Per kind with a deadline, ten UDP Generic source nodes each carry a rule writing to the kind's
node (as in slow_peer_writes). The peer reads its answer delay from a file at every exchange
(TVQ_PEER_DELAY_FILE), so the case turns it slow and prompt while it runs:

- the miss: one firing while the peer holds its answer past the kind's deadline, then the peer
  answers in 0.3 s again;
- bursts of ten firings from the ten sources at once, SOON and LATER seconds after the miss;
- the peer silent for SILENT seconds (firings meanwhile are refused with the reason once it
  missed twice), then
  prompt again: a firing every 0.2 s until one arrives gives the time to healthy, and a burst
  fired SOON seconds after the device answers again.

`run_kind` measures one kind on a service of its own, `run_pair` the source with two devices;
the table test asserts on the counts and prints the figures."""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass, field

from running_service import (HANG_SECONDS, call, free_port, run_each, service_output, service_said,
                             start_service, stop, wait_for)
from slow_peer_writes import (DHD_TOKEN, EMBER_PEER, HUE_TOKEN, PEERS, EmberPeer, PeerProcess, json_lines, lua_send, marked,
                              failed_case_account, node_set, node_with_rules, prepare, tree_text,
                              udp_sources)

ANSWER = 0.3       # the peer's answer delay while it is healthy
MISS = 6.5         # past every kind's deadline for one wait (3 to 5 s)
SILENT = MISS      # a silent peer: every answer comes past the deadline
SOON = 2.0         # a burst this long after the miss, or after the device answers again
LATER = float(os.environ.get("TVQ_RECOVERY_LATER", "4"))           # the second burst; 60 in the full run
SILENT_FOR = float(os.environ.get("TVQ_RECOVERY_SILENT_FOR", "8"))  # 30 in the full run
SOURCES = 10
PAIR_FIRINGS = 50
PAIR_RATE = 10.0   # firings per second


def set_delay(path, seconds):
    """The peer's delay from its next exchange on; replaced whole, so no reader sees half."""
    with open(path + ".new", "w") as f:
        f.write(str(seconds))
    os.replace(path + ".new", path)


class Peer(PeerProcess):
    """A peer script of backend/tests/peers reading its delay from `delay_file`."""

    def __init__(self, delay_file, script, *args):
        # answers to exchanges the service gave up on fail: no news
        super().__init__(script, *args, stderr=subprocess.DEVNULL,
                         env=dict(os.environ, TVQ_PEER_DELAY_FILE=delay_file))


class EmberDelayPeer(EmberPeer):
    """The Ember+ provider (node-emberplus) reading its delay from `delay_file`."""

    def __init__(self, delay_file):
        self.port = free_port()
        self.ip = "127.0.0.1"
        self.lock = threading.Lock()
        self.proc = subprocess.Popen(["node", os.path.join(EMBER_PEER, "provider.js"), self.modules, self.ip,
                                      str(self.port), os.path.join(EMBER_PEER, "tree.json")],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                     env=dict(os.environ, TVQ_PEER_DELAY_FILE=delay_file))
        line = self.proc.stdout.readline().strip()
        if line != f"listening {self.port}":
            raise AssertionError(f"the Ember+ provider did not start: {line!r}")


@dataclass
class Kind:
    type: str
    start: object          # delay file -> a started peer
    destination: object    # (node id, source index) -> the rule's destination
    value: object          # number -> the datagram a source is sent (the value written)
    received: object       # peer -> the numbers the device received
    password: str = ""
    ready: object = None   # (http port, node id) -> true once the node can write


def http_bodies(p):
    return marked(r["body"] for r in json_lines(p.output()))


KINDS = [
    Kind("http-rest", lambda f: Peer(f, "http_peer.py"), node_set(lambda i: "/HTTP-REST/POST/x"),
         lambda v: f"q{v}", http_bodies),
    Kind("rest-json", lambda f: Peer(f, "http_peer.py"), node_set(lambda i: "/REST-JSON/POST/x"),
         lambda v: f"q{v}", http_bodies),
    Kind("mail", lambda f: Peer(f, "smtp_peer.py", "plain"), lua_send(lambda i: "/send"),
         lambda v: json.dumps({"to": "a@b.test", "subject": f"q{v}", "body": "b"}),
         lambda p: marked(r["data"] for r in json_lines(p.output()) if r.get("event") == "mail")),
    Kind("brightsign", lambda f: Peer(f, "brightsign_peer.py"), node_set(lambda i: "/BrightSign/uservars/x"),
         lambda v: f"q{v}",
         lambda p: marked(r["body"] for r in json_lines(p.output()) if r.get("path") == "/SetValues")),
    Kind("nmos", lambda f: Peer(f, "nmos_peer.py"), node_set(lambda i: "/NMOS/receivers/r1/sender_id"),
         lambda v: f"q{v}",
         lambda p: marked(r["body"] for r in json_lines(p.output()) if r.get("method") == "PATCH"),
         ready=lambda port, node: "Return" in tree_text(port, node)),
    Kind("hue", lambda f: Peer(f, "hue_peer.py", HUE_TOKEN), lua_send(lambda i: "/lights/1/bri"), str,
         lambda p: [json.loads(r["body"])["bri"] for r in json_lines(p.output()) if r["method"] == "PUT"],
         password=HUE_TOKEN),
    Kind("casparcg", lambda f: Peer(f, "casparcg_peer.py", 0), lua_send(lambda i: "/"), lambda v: f"PLAY 1-1 q{v}",
         lambda p: marked(bytes.fromhex(l[4:]).decode(errors="replace") for l in p.output() if l.startswith("cmd "))),
    Kind("ws-generic", lambda f: Peer(f, "ws_generic_peer.py", "serve", 0), lua_send(lambda i: "/send"),
         lambda v: f"q{v}", lambda p: marked(l for l in p.output() if l.startswith("recv "))),
    Kind("dhd-api", lambda f: Peer(f, "dhd_peer.py", 0, DHD_TOKEN),
         node_set(lambda i: "/DHD/audio/mixers/0/faders/0/level"), str,
         lambda p: [int(float(m["payload"])) for m in json_lines(l[5:] for l in p.output() if l.startswith("recv "))
                    if m.get("method") == "set"], password=DHD_TOKEN),
    Kind("obs-studio", lambda f: Peer(f, "obs_peer.py", "-"), node_set(lambda i: "/OBS/SetCurrentProgramScene"),
         lambda v: json.dumps({"sceneName": f"q{v}"}),
         lambda p: marked(l for l in p.output() if l.startswith("request SetCurrentProgramScene"))),
    Kind("ember-plus", EmberDelayPeer, node_set(lambda i: "/Ember+/Console/Fader-1/Gain"), str,
         lambda p: p.output()),
]


@dataclass
class Burst:
    name: str
    delivered: int = 0
    refused: int = 0
    seconds: float = 0.0   # from the burst until every firing ended and its writes arrived


@dataclass
class Row:
    kind: str
    missed: str = ""             # how the firing held past the deadline ended
    bursts: list = field(default_factory=list)
    silent_refused: int = 0      # firings refused at once while the device was silent
    silent_fired: int = 0
    healthy_after: float = -1.0  # seconds from the device answering again to the first write through
    problems: list = field(default_factory=list)


class Firings:
    """How the service's log says the firings of one node's rules ended."""

    def __init__(self, svc, kind, node):
        self.svc, self.kind, self.node = svc, kind, node

    def _lines(self):
        return service_output(self.svc).splitlines()

    def done(self, v):
        """'ok', 'failed' or None (not ended yet) for the firing of value v."""
        text = self.kind.value(v)
        for line in self._lines():
            if line.endswith(f" = {text}") and f"node://{self.node}" in line or f"value={text} (" in line:
                return "ok"
            if f"value={text})" in line:
                return "failed"
        return None

    def rejected(self):
        """Firings of node writes that ended without the write (each logs one line)."""
        return sum(f"Rule fired (set rejected): node://{self.node}" in line for line in self._lines())

    def ended(self, values, rejected_before):
        """How many firings of `values` ended, well or not."""
        return sum(self.done(v) is not None for v in values) + self.rejected() - rejected_before

    def refusals(self):
        return sum("the device is failing:" in line for line in self._lines())


def fire_together(sender, sources, kind, values):
    """One datagram to each source at the same moment, from as many threads."""
    gate = threading.Barrier(len(values))

    def send(i):
        gate.wait()
        sender.sendto(kind.value(values[i]).encode(), ("127.0.0.1", sources[i][1]))

    threads = [threading.Thread(target=send, args=(i,)) for i in range(len(values))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


def settled(firings, peer, kind, values, refusals_before):
    """Each firing of `values` either arrived or was refused with the reason; gives (delivered,
    refused) then, else None."""
    got = kind.received(peer)
    delivered = sum(v in got for v in values)
    refused = firings.refusals() - refusals_before
    return (delivered, refused) if delivered + refused >= len(values) else None


def burst(name, firings, peer, kind, sender, sources, values):
    """Fires `values` from the sources at once; gives its Burst once every firing is accounted for."""
    refusals_before = firings.refusals()
    started = time.monotonic()
    fire_together(sender, sources, kind, values)
    delivered, refused = wait_for(lambda: settled(firings, peer, kind, values, refusals_before),
                                  what=f"the {name} burst's writes")
    return Burst(name, delivered, refused, time.monotonic() - started)


def run_kind(service, kind):
    """One kind: the miss, two bursts, the silence; gives its Row. Never raises for what the
    service does: problems are listed in the row."""
    row = Row(kind.type)
    tmp = tempfile.mkdtemp(prefix=f"tvq-recovery-{kind.type}-")
    delay_file = os.path.join(tmp, "delay")
    set_delay(delay_file, ANSWER)
    port = free_port()
    peer = svc = None
    sources = []
    sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sender.bind(("127.0.0.1", 0))
    try:
        peer = kind.start(delay_file)
        svc = start_service(service, tmp, port)
        node, sources = node_with_rules(port, kind, peer, sender, f"recovering {kind.type}")
        firings = Firings(svc, kind, node)

        def send(i, v):
            sender.sendto(kind.value(v).encode(), ("127.0.0.1", sources[i][1]))

        # Warm-up, one source at a time, until its value arrives: a rule's subscription may lag
        # its creation.
        for i in range(SOURCES):
            v = 1 + i
            deadline = time.monotonic() + HANG_SECONDS
            while v not in kind.received(peer):
                if time.monotonic() > deadline:
                    raise AssertionError(f"source {i}'s warm-up value never reached the device")
                send(i, v)
                until = time.monotonic() + 5
                while time.monotonic() < until and v not in kind.received(peer):
                    time.sleep(0.05)
            wait_for(lambda: firings.done(v), what="a warm-up firing's end")

        # The miss: one firing while the peer holds its answer past the deadline; the peer is
        # prompt again once that exchange has begun.
        set_delay(delay_file, MISS)
        rejected_before = firings.rejected()
        send(0, 100)
        wait_for(lambda: 100 in kind.received(peer) or firings.done(100) or firings.rejected() > rejected_before,
                 what="the held firing at the device")
        set_delay(delay_file, ANSWER)
        wait_for(lambda: firings.done(100) or firings.rejected() > rejected_before, what="the held firing's end")
        missed_at = time.monotonic()
        row.missed = firings.done(100) or "rejected"

        time.sleep(SOON)  # the case: a burst this long after the miss
        row.bursts.append(burst(f"{SOON:g} s after the miss", firings, peer, kind, sender, sources,
                                [200 + i for i in range(SOURCES)]))
        time.sleep(max(0.0, missed_at + LATER - time.monotonic()))
        row.bursts.append(burst(f"{LATER:g} s after the miss", firings, peer, kind, sender, sources,
                                [300 + i for i in range(SOURCES)]))

        # Silent for a while: firings meanwhile end at once after the first one's deadline. The
        # device answers again once every one of them ended.
        set_delay(delay_file, SILENT)
        refusals_before = firings.refusals()
        rejected_before = firings.rejected()
        silent_until = time.monotonic() + SILENT_FOR
        v = 400
        while time.monotonic() < silent_until:
            send(v % SOURCES, v)
            v += 1
            time.sleep(0.5)  # the case: a firing every half second while the device is silent
        silent = list(range(400, v))
        wait_for(lambda: firings.ended(silent, rejected_before) >= len(silent), what="the silent phase's firings")
        row.silent_fired = len(silent)
        row.silent_refused = firings.refusals() - refusals_before
        set_delay(delay_file, ANSWER)
        answers_at = time.monotonic()
        # A firing every 0.2 s until one gets through.
        v = 500
        while True:
            sent_at = time.monotonic()
            refusals_before = firings.refusals()
            send(v % SOURCES, v)
            delivered, _ = wait_for(lambda: settled(firings, peer, kind, [v], refusals_before),
                                    what="a firing after the silence")
            if delivered:
                row.healthy_after = sent_at - answers_at
                break
            if time.monotonic() - answers_at > HANG_SECONDS:
                raise AssertionError("the device answers again but writes never get through")
            v += 1
            time.sleep(0.2)  # the case: a firing every 0.2 s
        time.sleep(max(0.0, answers_at + SOON - time.monotonic()))
        row.bursts.append(burst(f"{SOON:g} s after silence", firings, peer, kind, sender, sources,
                                [600 + i for i in range(SOURCES)]))
        for b in row.bursts:
            if b.delivered != SOURCES:
                row.problems.append(f"burst {b.name}: {b.delivered} of {SOURCES} arrived, {b.refused} refused")
        if row.problems:
            row.problems += failed_case_account(svc, port, sources, kind.type, raised=False)
        stop(svc)
        svc = None
    except Exception as e:  # noqa: BLE001 - a case that could not run is a problem of its own
        row.problems.append(f"the case failed: {str(e)[:3000]}")
        row.problems += failed_case_account(svc, port, sources, kind.type, raised=True)
    finally:
        if svc:
            svc.kill()
            svc.wait()
        if peer:
            peer.close()
        sender.close()
        shutil.rmtree(tmp, ignore_errors=True)
    return row


@dataclass
class PairResult:
    fired: int = 0
    healthy: int = 0
    silent_ran: int = 0       # firings whose write went to the silent device and missed
    silent_refused: int = 0   # refused at once with the reason
    slowest: float = 0.0      # seconds from a firing to its write at the healthy device, the most
    total: float = 0.0        # from the first firing until the healthy device had all
    problems: list = field(default_factory=list)


def run_pair(service):
    """One UDP source with two rules: to a silent HTTP device and to a prompt one; PAIR_FIRINGS
    firings at PAIR_RATE a second."""
    result = PairResult()
    tmp = tempfile.mkdtemp(prefix="tvq-recovery-pair-")
    silent_file, healthy_file = os.path.join(tmp, "silent"), os.path.join(tmp, "healthy")
    set_delay(silent_file, SILENT)
    set_delay(healthy_file, 0)
    port = free_port()
    silent = healthy = svc = None
    sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sender.bind(("127.0.0.1", 0))
    try:
        silent, healthy = Peer(silent_file, "http_peer.py"), Peer(healthy_file, "http_peer.py")
        svc = start_service(service, tmp, port)
        # The silent device answered its connect check: it goes silent only for the writes.
        set_delay(silent_file, 0)
        nodes = {}
        for name, peer in (("silent", silent), ("healthy", healthy)):
            nodes[name] = call(port, "POST", "/api/nodes", {"type": "http-rest", "name": name, "ip": peer.ip,
                                                            "port": peer.port})["id"]
        wait_for(lambda: sum(n["id"] in nodes.values() and n["state"] == "connected"
                             for n in call(port, "GET", "/api/nodes")) == 2, what="both nodes connected")
        set_delay(silent_file, SILENT)
        source, local = udp_sources(port, sender.getsockname()[1])[0]
        for name in ("silent", "healthy"):
            rule = call(port, "POST", "/api/store/rule",
                        {"name": f"to {name}", "protocol": "node", "ip": source, "path": "/UDP/lastMessage",
                         "destination": f"node://{nodes[name]}/HTTP-REST/POST/x"})["id"]
            assert call(port, "POST", "/api/store/active", {"kind": "rule", "id": rule, "active": True})["ok"]
        # Warm-up against the healthy device only (the silent one is not yet written to).
        warm = 0
        deadline = time.monotonic() + HANG_SECONDS
        while not warm or warm not in http_bodies(healthy):
            if time.monotonic() > deadline:
                raise AssertionError("the warm-up value never reached the healthy device")
            warm += 1
            sender.sendto(f"q{warm}".encode(), ("127.0.0.1", local))
            until = time.monotonic() + 10
            while time.monotonic() < until and warm not in http_bodies(healthy):
                time.sleep(0.05)
        wait_for(lambda: sum(f"Rule fired (set rejected): node://{nodes['silent']}" in l
                             for l in service_output(svc).splitlines()) >= warm, what="the warm-up's silent writes")
        refusals_before = service_output(svc).count("the device is failing:")
        rejected_before = service_output(svc).count(f"Rule fired (set rejected): node://{nodes['silent']}")
        values = [100 + i for i in range(PAIR_FIRINGS)]
        sent_at, arrived_at = {}, {}

        def all_arrived():
            got = http_bodies(healthy)
            now = time.monotonic()
            for v in values:
                if v in got and v not in arrived_at:
                    arrived_at[v] = now
            return len(arrived_at) == len(values)

        def watch_arrivals():  # the arrival times while the firings go on
            until = time.monotonic() + HANG_SECONDS
            while not all_arrived() and time.monotonic() < until:
                time.sleep(0.02)

        watcher = threading.Thread(target=watch_arrivals)
        watcher.start()
        started = time.monotonic()
        for i, v in enumerate(values):
            time.sleep(max(0.0, started + i / PAIR_RATE - time.monotonic()))  # the case: 10 firings a second
            sent_at[v] = time.monotonic()
            sender.sendto(f"q{v}".encode(), ("127.0.0.1", local))
        watcher.join()
        wait_for(lambda: service_output(svc).count(f"Rule fired (set rejected): node://{nodes['silent']}")
                 - rejected_before >= len(values), what="every write to the silent device ended")
        result.fired = len(values)
        result.healthy = len(arrived_at)
        result.total = max(arrived_at.values()) - started
        result.slowest = max(arrived_at[v] - sent_at[v] for v in values)
        result.silent_refused = service_output(svc).count("the device is failing:") - refusals_before
        result.silent_ran = result.fired - result.silent_refused
        if result.healthy != result.fired:
            result.problems.append(f"{result.healthy} of {result.fired} writes reached the healthy device")
        if result.silent_ran > 2:
            # Each write that ran waited the silent device's deadline: the first makes it suspect,
            # a second asked meanwhile (or the check) finds it still silent, and the rest are
            # refused at once (the warm-up's writes may have turned it failing already).
            result.problems.append(f"{result.silent_ran} writes to the silent device waited for it")
        stop(svc)
        svc = None
    except Exception as e:  # noqa: BLE001
        result.problems.append(f"the case failed: {str(e)[:3000]}")
        result.problems.append(service_said(svc))
    finally:
        if svc:
            svc.kill()
            svc.wait()
        for peer in (silent, healthy):
            if peer:
                peer.close()
        sender.close()
        shutil.rmtree(tmp, ignore_errors=True)
    return result


def kinds(only=None):
    return [k for k in KINDS if not only or k.type in only]


def run_kinds(service, cases, parallel=4):
    return run_each(cases, lambda kind: run_kind(service, kind), parallel)


def table(rows, pair):
    names = [b.name for b in rows[0].bursts] if rows and rows[0].bursts else []
    lines = ["| kind | held firing | " + " | ".join(f"burst {n}: delivered (s)" for n in names) +
             " | refused while silent | healthy after it answers |",
             "|---|---|" + "---|" * len(names) + "---|---|"]
    for r in rows:
        cells = [f"{b.delivered}/{SOURCES} ({b.seconds:.2f})" for b in r.bursts] + [""] * (len(names) - len(r.bursts))
        lines.append(f"| {r.kind} | {r.missed} | " + " | ".join(cells) +
                     f" | {r.silent_refused}/{r.silent_fired} | {r.healthy_after:.2f} s |")
    if pair:
        lines.append("")
        lines.append(f"source with a silent and a healthy device, {pair.fired} firings at {PAIR_RATE:g}/s: healthy "
                     f"{pair.healthy}/{pair.fired}, slowest write {pair.slowest:.2f} s after its firing, all within "
                     f"{pair.total:.2f} s; silent device: {pair.silent_ran} waited, {pair.silent_refused} refused at once")
    return "\n".join(lines)
