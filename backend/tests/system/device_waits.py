"""Every node kind that talks to a device, on a device that holds its client (silent, trickling,
and kind-specific ways), under 40 concurrent tree, write and action requests from two loopback
addresses, while /health is asked from a third; then SIGTERM while requests are pending.

`run_case` measures one case on a service of its own; the table test asserts on the figures
and bench/nodes/device-waits/run prints them."""
import json
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time
from dataclasses import dataclass, field

from running_service import HANG_SECONDS, STOP_SECONDS, call, check_service_end, free_port, kill_after_stop_hung, run_each, start_service, wait_for
from silent_device import SilentDevice
from slow_devices import EmberNoDirectory, StartTlsMailServer, TricklingDevice, UdpDevice
from tree_flood import HEALTH_SOURCE, SOURCES

CLIENTS = 40
ROUNDS = 2  # each client asks each of its kind's requests this often (the table test asks once)
HTTP_TRICKLE = b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nX-Slow: "
HUE_TOKEN = "0123456789abcdef0123456789abcdef01234567"
EMBER_PATH = "/" + "/".join(f"level{i}" for i in range(20))


@dataclass
class Kind:
    type: str
    tree: bool = True
    set: tuple = None      # (path, value) written by a rule fired by hand
    action: tuple = None   # (path, value) sent by a script rule run by hand
    deadline: float = 1.0  # the kind's longest whole exchange for one request, in seconds
    udp: bool = False
    trickle: bytes = b""   # what a trickling device starts its answer with
    password: str = ""
    peers: tuple = ("silent", "trickling")
    reads_tree: bool = False  # its tree is read from the device: a read that failed says so


KINDS = [
    Kind("http-rest", set=("/HTTP-REST/POST/x", "1"), action=("/HTTP-REST/POST/x", "1"), deadline=10,
         trickle=HTTP_TRICKLE),
    Kind("rest-json", set=("/REST-JSON/POST/x", "1"), action=("/REST-JSON/POST/x", "1"), deadline=10,
         trickle=HTTP_TRICKLE),
    Kind("ws-generic", action=("/send", "hello"), trickle=HTTP_TRICKLE),
    Kind("udp-generic", set=("/UDP/send", "hello"), udp=True),
    Kind("osc", set=("/OSC/fader/1", "0.5"), udp=True),
    Kind("mail", action=("/send", json.dumps({"to": "a@b.test", "subject": "s", "body": "b"})), deadline=70,
         trickle=b"220 mail.test ESMTP ready", peers=("silent", "trickling", "starttls-silent", "starttls-trickling")),
    Kind("dhd-api", reads_tree=True, set=("/DHD/audio/mixers/0/faders/0/fader", "0"), deadline=35,
         trickle=HTTP_TRICKLE),
    Kind("ember-plus", set=(EMBER_PATH, "1"), deadline=30, trickle=b"\xfe\x00\x0e",
         peers=("silent", "trickling", "no-directory")),
    Kind("dr-auron", set=("/Auron/set/volume", "1"), trickle=HTTP_TRICKLE),
    Kind("wheatstone", set=("/Wheatstone/inputs/1/on", "1"), trickle=b"<"),
    Kind("obs-studio", set=("/OBS/recording", "1"), action=("/OBS/recording", "1"), trickle=HTTP_TRICKLE),
    Kind("vmix-api", set=("/vMix/functions/Cut", ""), action=("/vMix/functions/Cut", ""), trickle=b"VERSION OK "),
    Kind("blackmagic-atem", udp=True),
    Kind("casparcg", action=("/VERSION", ""), deadline=7, trickle=b"201 VERSION OK\r\n"),
    Kind("brightsign", set=("/BrightSign/uservars/x", "1"), action=("/BrightSign/uservars/x", "1"),
         deadline=10, trickle=HTTP_TRICKLE),
    Kind("nmos", set=("/NMOS/senders/s1/master_enable", "1"), action=("/NMOS/senders/s1/master_enable", "1"),
         deadline=10, trickle=HTTP_TRICKLE),
    Kind("mqtt", trickle=b"\x20"),
    Kind("modbus-tcp", reads_tree=True, action=("/read/holding/0/1", ""), deadline=7.5, trickle=b"\x00"),
    Kind("snmp", reads_tree=True, action=("/get", "1.3.6.1.2.1.1.1.0"), deadline=1.5, udp=True),
    Kind("hue", reads_tree=True, action=("/lights/1/on", "true"), deadline=12, trickle=HTTP_TRICKLE,
         password=HUE_TOKEN),
    Kind("dmx", set=("/DMX/1", "255"), udp=True),
]

# How far beyond a kind's own deadline a request may take on a loaded 2-core machine before the
# test calls it held: a worker queue and a busy scheduler, never a second exchange deadline.
REQUEST_MARGIN = 15.0
# /health answers within this on a loaded machine (the target of 0.5 s is a measurement).
HEALTH_MARGIN = 5.0
# SIGTERM ends the service within this on a loaded machine (the target of 5 s is a measurement).
STOP_MARGIN = 15.0


def make_device(kind, peer):
    if kind.udp:
        return UdpDevice(trickle=peer == "trickling")
    if peer == "silent":
        return SilentDevice()
    if peer == "trickling":
        return TricklingDevice(kind.trickle)
    if peer == "starttls-silent":
        return StartTlsMailServer(trickle=False)
    if peer == "starttls-trickling":
        return StartTlsMailServer(trickle=True)
    if peer == "no-directory":
        return EmberNoDirectory()
    raise ValueError(peer)


def post(port, path, body, source, timeout=HANG_SECONDS):
    """One POST from `source`; gives (status, body)."""
    import http.client
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout, source_address=(source, 0))
    try:
        data = json.dumps(body).encode()
        conn.request("POST", path, body=data, headers={"Content-Type": "application/json"})
        resp = conn.getresponse()
        return resp.status, resp.read()
    finally:
        conn.close()


def get(port, path, source, timeout=HANG_SECONDS):
    import http.client
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout, source_address=(source, 0))
    try:
        conn.request("GET", path)
        resp = conn.getresponse()
        return resp.status, resp.read()
    finally:
        conn.close()


def requests_of(port, kind, node):
    """The kind's requests as (label, function of source address giving (status, body))."""
    out = []
    # Only a hang outlasts the kind's own deadline by more than the margin.
    hang = max(HANG_SECONDS, kind.deadline + REQUEST_MARGIN)
    if kind.tree:
        out.append(("tree", lambda src: get(port, f"/api/nodes/{node}/tree", src, hang)))
    if kind.set:
        name = f"write-{node}"
        path, value = kind.set
        call(port, "POST", "/api/store/rule", {"name": name, "destination": f"node://{node}{path}"})
        out.append(("set", lambda src: post(port, "/api/store/rule/run", {"name": name, "value": value}, src,
                                            hang)))
    if kind.action:
        path, value = kind.action
        code = f"tvq.node.send({json.dumps(node)}, {json.dumps(path)}, {json.dumps(value)})"
        rule = call(port, "POST", "/api/rules", {"name": f"send-{node}", "language": "lua", "code": code})["id"]
        out.append(("action", lambda src: post(port, f"/api/rules/{rule}/run", {}, src, hang)))
    return out


class Flood:
    """CLIENTS threads from the two source addresses; each asks the kind's requests in turn,
    `rounds` times, or until stopped when `rounds` is None."""

    def __init__(self, requests, rounds):
        self.requests = requests
        self.rounds = rounds
        self.lock = threading.Lock()
        self.in_flight = 0
        self.answered = 0
        self.busy = 0  # answered 503 with the reason
        self.slowest = 0.0
        self.slowest_label = ""
        self.failures = []
        self.stopping = threading.Event()
        self.threads = [threading.Thread(target=self.ask, args=(SOURCES[i % 2], i), daemon=True)
                        for i in range(CLIENTS)]
        for thread in self.threads:
            thread.start()

    def ask(self, source, index):
        done = 0
        while not self.stopping.is_set() and (self.rounds is None or done < self.rounds * len(self.requests)):
            label, ask = self.requests[(index + done) % len(self.requests)]
            done += 1
            with self.lock:
                self.in_flight += 1
            started = time.monotonic()
            busy = False
            try:
                status, body = ask(source)
                answer = json.loads(body)
                # A caller whose own wait for the device ran out, or that meets a flood of callers
                # parked on the device, is answered 503 with its reason: an answer, not a hang.
                busy = status == 503 and isinstance(answer, dict) and bool(answer.get("error"))
                if status != 200 and not busy:
                    raise AssertionError(f"status {status}: {body[:200]!r}")
                ok = True
            except Exception as e:  # noqa: BLE001 - counted and shown by the caller
                ok = False
                error = f"{label}: {e!r}"
            took = time.monotonic() - started
            with self.lock:
                self.in_flight -= 1
                if ok:
                    self.answered += 1
                    self.busy += busy
                    if took > self.slowest:
                        self.slowest, self.slowest_label = took, label
                elif not self.stopping.is_set() or self.rounds is not None:
                    self.failures.append(error)

    def pending(self):
        with self.lock:
            return self.in_flight > 0

    def count(self):
        with self.lock:
            return self.answered

    def join(self):
        for thread in self.threads:
            thread.join(HANG_SECONDS * 3)
        return not any(thread.is_alive() for thread in self.threads)

    def stop(self):
        self.stopping.set()
        return self.join()


class HealthWatch:
    """Asks /health from the third address over and over; keeps the slowest answer and failures."""

    def __init__(self, port):
        self.port = port
        self.worst = 0.0
        self.samples = 0
        self.failures = []
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self.watch, daemon=True)
        self.thread.start()

    def watch(self):
        while not self.stopping.is_set():
            started = time.monotonic()
            try:
                status, _ = get(self.port, "/health", HEALTH_SOURCE)
                if status != 200:
                    self.failures.append(f"/health answered {status}")
            except Exception as e:  # noqa: BLE001 - counted by the caller
                self.failures.append(f"/health failed: {e!r}")
            self.worst = max(self.worst, time.monotonic() - started)
            self.samples += 1
            self.stopping.wait(0.05)  # a sample every 50 ms is plenty: this paces, it waits for nothing

    def stop(self):
        self.stopping.set()
        self.thread.join(HANG_SECONDS)


@dataclass
class Result:
    kind: str
    peer: str
    requests: int = 0
    unanswered: int = 0
    busy: int = 0
    slowest: float = 0.0
    slowest_label: str = ""
    health_worst: float = 0.0
    health_samples: int = 0
    health_failures: int = 0
    stop_seconds: float = 0.0
    problems: list = field(default_factory=list)


def run_case(service, kind, peer, rounds=ROUNDS):
    """One kind on one device under the flood; gives its Result. Never raises for what the
    service does: problems are listed in the result."""
    result = Result(kind.type, peer)
    tmp = tempfile.mkdtemp(prefix=f"tvq-waits-{kind.type}-")
    port = free_port()
    device = make_device(kind, peer)
    svc = None
    flood = None
    health = None
    try:
        svc = start_service(service, tmp, port)
        node = call(port, "POST", "/api/nodes", {"type": kind.type, "name": f"{kind.type} {peer}", "ip": "127.0.0.1",
                                                 "port": device.port, "password": kind.password})["id"]
        requests = requests_of(port, kind, node)
        health = HealthWatch(port)
        flood = Flood(requests, rounds)
        if not flood.join():
            result.problems.append("a request never came back")
        result.requests = len(requests) * rounds * CLIENTS
        result.unanswered = len(flood.failures)
        result.busy = flood.busy
        result.slowest, result.slowest_label = flood.slowest, flood.slowest_label
        if flood.failures:
            result.problems.append(f"{len(flood.failures)} requests without an answer, e.g. {flood.failures[:3]}")
        if flood.slowest > kind.deadline + REQUEST_MARGIN:
            result.problems.append(f"a {flood.slowest_label} request took {flood.slowest:.1f} s "
                                   f"(deadline {kind.deadline} s)")

        if kind.reads_tree:
            status, body = get(port, f"/api/nodes/{node}/tree", HEALTH_SOURCE)
            text = body.decode(errors="replace").lower()
            if status != 200 or not any(word in text for word in ("error", "timed out", "no response")):
                result.problems.append(f"the tree of a device that did not answer shows no error: {body[:300]!r}")

        # Stop while requests are pending: a second flood, SIGTERM once it is under way.
        flood = Flood(requests, None)
        wait_for(lambda: flood.pending() and (flood.count() >= CLIENTS // 2 or device.open_now() > 0),
                 what="the second flood under way")
        health.stop()
        started = time.monotonic()
        svc.send_signal(signal.SIGTERM)
        killed = False
        try:
            svc.wait(timeout=STOP_SECONDS)
        except subprocess.TimeoutExpired:
            kill_after_stop_hung(svc)
            killed = True
        result.stop_seconds = time.monotonic() - started
        try:
            check_service_end(svc, True, killed)
        except AssertionError as e:
            result.problems.append(str(e)[:2000])
        svc = None
        if result.stop_seconds > STOP_MARGIN:
            result.problems.append(f"SIGTERM took {result.stop_seconds:.1f} s")
    except Exception as e:  # noqa: BLE001 - a case that could not run is a problem of its own
        result.problems.append(f"the case failed: {e!r}")
    finally:
        if health:
            health.stop()
            result.health_worst = health.worst
            result.health_samples = health.samples
            result.health_failures = len(health.failures)
            if health.failures:
                result.problems.append(f"/health failed {len(health.failures)} times, e.g. {health.failures[:2]}")
            elif health.worst > HEALTH_MARGIN:
                result.problems.append(f"/health took {health.worst:.1f} s")
        if flood:
            flood.stop()
        if svc:
            svc.send_signal(signal.SIGKILL)
            svc.wait()
            try:
                os.remove(svc.tvq_output)
            except OSError:
                pass
        device.close()
        shutil.rmtree(tmp, ignore_errors=True)
    return result


def all_cases(only=None):
    return [(kind, peer) for kind in KINDS for peer in kind.peers if not only or kind.type in only]


def run_cases(service, cases, parallel=4, rounds=ROUNDS):
    """Runs the cases `parallel` at a time; gives the results in the order of `cases`."""
    return run_each(cases, lambda case: run_case(service, case[0], case[1], rounds), parallel)


def table(results):
    lines = ["| kind | device | requests | without answer | 503 with the reason | slowest request | worst /health "
             "| SIGTERM |",
             "|---|---|---|---|---|---|---|---|"]
    for r in results:
        lines.append(f"| {r.kind} | {r.peer} | {r.requests} | {r.unanswered} | {r.busy} "
                     f"| {r.slowest:.2f} s ({r.slowest_label}) "
                     f"| {r.health_worst:.2f} s | {r.stop_seconds:.2f} s |")
    return "\n".join(lines)
