"""A device that answered once late keeps its writes, a silent one costs its sources at most two
deadlines, and a request answers what it did. Each row runs on a service of its own:

- move: one source sends a 5-value move at 1 s spacing to an HTTP REST or a REST JSON device
  that holds only the first request 6.5 s (past the 5 s deadline) and answers the rest in
  0.05 s: all five arrive, in order, and the device is left with the last;
- two sources at 5/s each across one 6.5 s answer: no write lost;
- six silent devices, failing and checked meanwhile, beside a device that misses one deadline:
  the time from the miss until that device is written again;
- one source writing to a silent and a healthy device at 5/s: how long the silent device's
  onset holds the healthy writes (at most two deadlines) and their delay after it;
- a value post and a script run whose rules write to three devices answering in 4 s and then
  to a failing one: 200, each of the three writes arrives once.

`run_row` (device_wait_bursts) runs one row; the table test asserts on counts and statuses and
prints the figures, with bounds only a fault reaches."""
import http.server
import json
import socket
import statistics
import threading
import time
from dataclasses import dataclass, field

from device_wait_bursts import add_http_node, feed, fire, hand_rule
from running_service import HANG_SECONDS, call, service_output, wait_for
from silent_device import SilentDevice
from slow_peer_writes import udp_sources
from tree_flood import SOURCES

DEADLINE = 5.0    # an HTTP exchange's wait for the answer
HOLD = 6.5        # the one late answer: past the deadline
PROMPT = 0.05     # every other answer
SLOW = 4.0        # the slow devices of the request row
# Bounds only a fault reaches on a loaded 2-core machine; the figures are printed.
WRITTEN_AGAIN_BOUND = 8.0
ONSET_MARGIN = 3.0
KINDS = {"http-rest": "/HTTP-REST/POST/x", "rest-json": "/REST-JSON/POST/x"}


class RecordingDevice:
    """An HTTP device on 127.0.0.1 that records every request's body when it arrives (with the
    time) and answers `answer` s later, each request on a thread of its own; `hold_next` holds
    the next request that arrives `seconds` instead; `hold_writes` holds every write (a request
    with a body) until `answer_writes`, while checks (empty GETs) are answered as ever."""

    def __init__(self, answer=PROMPT):
        device = self
        self.answer = answer
        self.lock = threading.Lock()
        self.arrivals = []   # (monotonic time, body)
        self.held = None     # seconds the next request is held
        self.writes_answered = threading.Event()
        self.writes_answered.set()

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def handle_any(self):
                length = int(self.headers.get("Content-Length", "0") or 0)
                body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
                with device.lock:
                    device.arrivals.append((time.monotonic(), body))
                    delay, device.held = (device.held, None) if device.held else (device.answer, None)
                if body and not device.writes_answered.is_set():
                    device.writes_answered.wait(HANG_SECONDS)  # far past the service's deadline
                time.sleep(delay)  # the device's own answer time, not a wait for an event
                try:
                    self.send_response(200)
                    self.send_header("Content-Length", "2")
                    self.end_headers()
                    self.wfile.write(b"{}")
                except (BrokenPipeError, ConnectionResetError):
                    self.close_connection = True  # the service gave up on this answer: no news

            do_GET = do_POST = do_PUT = handle_any

        class Server(http.server.ThreadingHTTPServer):
            daemon_threads = True
            request_queue_size = 256

        self.server = Server(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def hold_next(self, seconds=HOLD):
        with self.lock:
            self.held = seconds

    def hold_writes(self):
        self.writes_answered.clear()

    def answer_writes(self):
        """Answers writes again, those held too."""
        self.writes_answered.set()

    def bodies(self):
        """The bodies of the writes (not the checks' empty GETs), in the order they arrived."""
        with self.lock:
            return [body for _, body in self.arrivals if body]

    def arrived_at(self, body):
        with self.lock:
            return next((t for t, b in self.arrivals if b == body), None)

    def close(self):
        self.writes_answered.set()
        self.server.shutdown()
        self.server.server_close()


@dataclass
class Row:
    name: str
    figures: str = ""
    health_worst: float = 0.0
    health_bound: float = 0.0  # the shared row runner's bound on /health; 0: only that /health answers
    seconds: float = 0.0
    svc: object = None
    problems: list = field(default_factory=list)


def add_node(port, kind, device_port, name):
    if kind == "http-rest":
        return add_http_node(port, device_port, name)
    node = call(port, "POST", "/api/nodes", {"type": kind, "name": name, "ip": "127.0.0.1", "port": device_port})["id"]
    wait_for(lambda: any(n["id"] == node and n["state"] == "connected" for n in call(port, "GET", "/api/nodes")),
             what=f"the node on the {name} device connected")
    return node


def source_rule(port, source, destination, name, active=True):
    """A rule writing what the UDP source node `source` receives to `destination`."""
    rule = call(port, "POST", "/api/store/rule", {"name": name, "protocol": "node", "ip": source,
                                                  "path": "/UDP/lastMessage", "destination": destination})["id"]
    if active:
        assert call(port, "POST", "/api/store/active", {"kind": "rule", "id": rule, "active": True})["ok"]
    return rule


class Sources:
    """`count` UDP source nodes fed from one socket of the test."""

    def __init__(self, port, count):
        self.sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sender.bind(("127.0.0.1", 0))
        self.nodes = udp_sources(port, self.sender.getsockname()[1], count)

    def send(self, i, text):
        self.sender.sendto(text.encode(), ("127.0.0.1", self.nodes[i][1]))

    def warm_up(self, i, device, marker):
        """Sends `marker` from source i until it arrives: a rule's subscription may lag its creation."""
        deadline = time.monotonic() + HANG_SECONDS
        while marker not in device.bodies():
            if time.monotonic() > deadline:
                raise AssertionError(f"source {i}'s warm-up value never reached the device")
            self.send(i, marker)
            until = time.monotonic() + 5
            while time.monotonic() < until and marker not in device.bodies():
                time.sleep(0.05)

    def close(self):
        self.sender.close()


def refusals(svc):
    return service_output(svc).count("the device is failing:")


def rejected(svc, node):
    return service_output(svc).count(f"Rule fired (set rejected): node://{node}")


def move_row(kind):
    """One source, five values a second apart; the first one's answer is held past the deadline."""
    def run(port, tmp, row):
        device = RecordingDevice()
        sources = Sources(port, 1)
        try:
            node = add_node(port, kind, device.port, f"late {kind}")
            source_rule(port, sources.nodes[0][0], f"node://{node}{KINDS[kind]}", "move")
            sources.warm_up(0, device, "warm")
            values = [f"q{i}" for i in range(1, 6)]
            device.hold_next()
            started = time.monotonic()
            for i, value in enumerate(values):
                time.sleep(max(0.0, started + i - time.monotonic()))  # the case: a value a second
                sources.send(0, value)
            wait_for(lambda: set(values) <= set(device.bodies()), timeout=HANG_SECONDS + HOLD,
                     what="every value of the move at the device")
            got = [b for b in device.bodies() if b in values]
            took = device.arrived_at(values[-1]) - started
            row.figures = (f"{len(set(got))}/5 arrived, in order {got == values}, left with {got[-1]}, "
                           f"the last {took:.2f} s after the first was sent; {refusals(row.svc)} refused")
            if got != values:
                row.problems.append(f"the device received {got}, not {values}")
            if refusals(row.svc):
                row.problems.append("writes were refused as failing")
        finally:
            sources.close()
            device.close()
    return Row(f"move of 5 at 1 s, first answer held {HOLD:g} s ({kind})"), run


def two_sources_row(rate=5.0, seconds=10.0):
    """Two sources at `rate` a second each while one answer is held past the deadline."""
    def run(port, tmp, row):
        device = RecordingDevice()
        sources = Sources(port, 2)
        try:
            node = add_http_node(port, device.port, "late")
            for i in range(2):
                source_rule(port, sources.nodes[i][0], f"node://{node}{KINDS['http-rest']}", f"from {i}")
                sources.warm_up(i, device, f"warm{i}")
            count = int(rate * seconds)
            values = [[f"s{i}v{n}" for n in range(count)] for i in range(2)]
            device.hold_next()
            started = time.monotonic()
            for n in range(count):
                time.sleep(max(0.0, started + n / rate - time.monotonic()))  # the case: `rate` a second
                for i in range(2):
                    sources.send(i, values[i][n])
            wanted = set(values[0] + values[1])
            try:
                wait_for(lambda: wanted <= set(device.bodies()), timeout=HANG_SECONDS + HOLD,
                         what="every write at the device")
            except AssertionError:
                pass  # counted below
            got = set(device.bodies()) & wanted
            order_kept = all([b for b in device.bodies() if b in values[i]] == values[i] for i in range(2))
            row.figures = (f"{len(got)}/{len(wanted)} arrived, each source's in order {order_kept}; "
                           f"{rejected(row.svc, node)} write missed its deadline, {refusals(row.svc)} refused")
            if len(got) != len(wanted):
                row.problems.append(f"{len(wanted) - len(got)} of {len(wanted)} writes lost")
            if not order_kept:
                row.problems.append("a source's writes arrived out of order")
        finally:
            sources.close()
            device.close()
    return Row(f"2 sources at {rate:g}/s across one {HOLD:g} s answer"), run


def fire_until_failing(port, rule, stop, failing):
    """Fires `rule` by hand over and over until `stop`; sets `failing` once a firing came back at
    once (refused: the device is failing) rather than after the deadline."""
    n = 0
    while not stop.is_set():
        began = time.monotonic()
        fire(port, rule, f"x{n}", SOURCES[n % 2])
        n += 1
        if time.monotonic() - began < DEADLINE / 2:
            failing.set()
            stop.wait(0.5)  # the case: a firing every half second while it is failing


def six_silent_row(silent_count=6):
    """A device that misses one deadline while six silent devices are failing and checked."""
    def run(port, tmp, row):
        silent = [SilentDevice() for _ in range(silent_count)]
        device = RecordingDevice()
        sources = Sources(port, 1)
        stop = threading.Event()
        firers = []
        try:
            flags = []
            for i, d in enumerate(silent):
                hand_rule(port, add_http_node(port, d.port, f"silent {i}", connects=False), f"silent {i}")
                flags.append(threading.Event())
                firers.append(threading.Thread(target=fire_until_failing, args=(port, f"silent {i}", stop, flags[i]),
                                               daemon=True))
            for t in firers:
                t.start()
            node = add_http_node(port, device.port, "late")
            source_rule(port, sources.nodes[0][0], f"node://{node}{KINDS['http-rest']}", "late")
            sources.warm_up(0, device, "warm")
            for flag in flags:
                wait_for(flag.is_set, timeout=HANG_SECONDS + 3 * DEADLINE, what="every silent device failing")
            device.hold_next()
            sources.send(0, "held")
            # A value every 0.2 s from the held write on, until the device is written after the miss
            # (the held write's deadline passed: it arrived at once, as every write here).
            missed_at = None
            later = []
            n = 0
            while not later:
                time.sleep(0.2)  # the case: a value every 0.2 s
                sources.send(0, f"after{n}")
                n += 1
                if missed_at is None and rejected(row.svc, node) >= 1:
                    missed_at = device.arrived_at("held") + DEADLINE
                if missed_at:
                    later = [t for t in (device.arrived_at(f"after{i}") for i in range(n)) if t and t >= missed_at]
                if n > 5 * (HANG_SECONDS + HOLD):
                    raise AssertionError("the device is never written again after its miss")
            again = min(later) - missed_at
            wanted = {f"after{i}" for i in range(n)}
            try:
                wait_for(lambda: wanted <= set(device.bodies()), what="every later write at the device")
            except AssertionError:
                pass  # counted below
            lost = len(wanted - set(device.bodies()))
            if lost:
                row.problems.append(f"{lost} of {len(wanted)} writes lost")
            row.figures = (f"written again {again:.2f} s after the miss (bound {WRITTEN_AGAIN_BOUND:g} s), "
                           f"{len(wanted) - lost}/{len(wanted)} writes arrived; "
                           f"{refusals(row.svc)} firings to the silent devices refused at once")
            if again > WRITTEN_AGAIN_BOUND:
                row.problems.append(f"written again only {again:.2f} s after the miss")
        finally:
            stop.set()
            for t in firers:
                t.join(HANG_SECONDS)
            sources.close()
            device.close()
            for d in silent:
                d.close()
    return Row(f"a device that missed once, beside {silent_count} failing silent devices"), run


def fire_beside(port, row, sources, healthy, device_port, name, rate, count, connects=True):
    """One source whose rules write each value to the device on `device_port` and to `healthy`,
    `count` values at `rate` a second; gives the device's node and [(sent at, lag at the healthy
    device)] per firing once every write ended."""
    node = add_http_node(port, device_port, name, connects=connects)
    healthy_node = add_http_node(port, healthy.port, "healthy")
    source = sources.nodes[0][0]
    to_device = source_rule(port, source, f"node://{node}{KINDS['http-rest']}", f"to {name}", active=False)
    source_rule(port, source, f"node://{healthy_node}{KINDS['http-rest']}", "to healthy")
    sources.warm_up(0, healthy, "warm")
    assert call(port, "POST", "/api/store/active", {"kind": "rule", "id": to_device, "active": True})["ok"]
    values = [f"v{n}" for n in range(count)]
    sent_at = {}
    started = time.monotonic()
    for n, value in enumerate(values):
        time.sleep(max(0.0, started + n / rate - time.monotonic()))  # the case: `rate` a second
        sent_at[value] = time.monotonic()
        sources.send(0, value)
    wait_for(lambda: set(values) <= set(healthy.bodies()), timeout=HANG_SECONDS + 2 * DEADLINE,
             what="every write at the healthy device")
    wait_for(lambda: rejected(row.svc, node) >= count, what=f"every write to the {name} device ended")
    return node, [(sent_at[v], healthy.arrived_at(v) - sent_at[v]) for v in values]


def onset_row(rate=5.0, seconds=18.0):
    """One source whose rules write to a silent and a healthy device at `rate` a second."""
    def run(port, tmp, row):
        silent = SilentDevice()
        healthy = RecordingDevice(answer=0.0)
        sources = Sources(port, 1)
        try:
            count = int(rate * seconds)
            silent_node, firings = fire_beside(port, row, sources, healthy, silent.port, "silent", rate, count,
                                               connects=False)
            onset = max(lag for _, lag in firings)
            settled_from = firings[0][0] + 2 * DEADLINE + 1.0
            after = [lag for sent, lag in firings if sent >= settled_from]
            median_after = statistics.median(after) if after else float("nan")
            waited = rejected(row.svc, silent_node) - refusals(row.svc)
            row.figures = (f"healthy {len(firings)}/{count}; onset holds it {onset:.2f} s at most "
                           f"({onset / DEADLINE:.2f} deadlines), then median {median_after:.3f} s "
                           f"over {len(after)} writes; {waited} writes waited for the silent device")
            if onset > 2 * DEADLINE + ONSET_MARGIN:
                row.problems.append(f"the onset held the healthy writes {onset:.2f} s")
            if waited > 2:
                row.problems.append(f"{waited} writes waited for the silent device")
        finally:
            sources.close()
            healthy.close()
            silent.close()
    return Row(f"a source's rules to a silent and a healthy device at {rate:g}/s"), run


def request_row():
    """A value post and a script run reaching three 4 s devices and then a failing one."""
    def run(port, tmp, row):
        slow = [RecordingDevice(answer=SLOW) for _ in range(3)]
        silent = SilentDevice()
        try:
            slow_nodes = [add_http_node(port, d.port, f"slow {i}") for i, d in enumerate(slow)]
            failing_node = add_http_node(port, silent.port, "failing", connects=False)
            hand_rule(port, failing_node, "to failing")
            # Failing: missed, and missed again when asked (the firing or the check).
            deadline = time.monotonic() + HANG_SECONDS
            while not refusals(row.svc):
                if time.monotonic() > deadline:
                    raise AssertionError("the silent device never turned failing")
                fire(port, "to failing", "x", SOURCES[0])
            for i, node in enumerate(slow_nodes + [failing_node]):
                call(port, "POST", "/api/store/rule", {"name": f"move {i}", "protocol": "osc", "ip": "h",
                                                       "path": "/move",
                                                       "destination": f"node://{node}{KINDS['http-rest']}"})
            for rule in call(port, "GET", "/api/store")["rule"]:
                if rule["name"].startswith("move "):
                    call(port, "POST", "/api/store/active", {"kind": "rule", "id": rule["id"], "active": True})
            code = "\n".join(f"tvq.node.send({json.dumps(n)}, {json.dumps(KINDS['http-rest'])}, 'script')"
                             for n in slow_nodes + [failing_node])
            script = call(port, "POST", "/api/rules", {"name": "move", "language": "lua", "code": code})["id"]
            answers = []
            for name, ask, body in (
                    ("value post", lambda: feed(port, "move", "posted", SOURCES[0]), "posted"),
                    ("script run", lambda: _post(port, f"/api/rules/{script}/run"), "script")):
                began = time.monotonic()
                status, text = ask()
                took = time.monotonic() - began
                arrived = [d.bodies().count(body) for d in slow]
                answers.append(f"{name}: {status} in {took:.1f} s, writes {arrived}")
                if status != 200:
                    row.problems.append(f"the {name} answered {status}: {text[:200]!r}")
                if arrived != [1, 1, 1]:
                    row.problems.append(f"the {name}'s writes arrived {arrived} times at the three devices")
            row.figures = "; ".join(answers)
        finally:
            for d in slow:
                d.close()
            silent.close()
    return Row("a value post and a script run: three 4 s devices, then a failing one"), run


def _post(port, path):
    from device_waits import post
    return post(port, path, {}, SOURCES[0])


def all_rows():
    return [move_row("http-rest"), move_row("rest-json"), two_sources_row(), six_silent_row(), onset_row(),
            request_row()]


def table(rows):
    lines = ["| case | figures | /health worst | seconds |", "|---|---|---|---|"]
    for r in rows:
        lines.append(f"| {r.name} | {r.figures} | {r.health_worst:.2f} s | {r.seconds:.0f} |")
    return "\n".join(lines)
