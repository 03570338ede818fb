"""Callers whose requests wait on devices through the HTTP workers (value posts and hand firings
whose rules write to an HTTP REST device), each row on a service of its own, /health asked from
a third address throughout:

- a burst of concurrent value posts, then of hand firings, to a healthy device that answers
  0.3 s late: every caller gets 200 and every write arrives;
- hand firings to a healthy device that answers in 10 ms while 50 callers fire a rule to a
  device that answers 4.7 s late: every caller of the healthy device gets 200;
- 20 callers firing in turn at a healthy 10 ms device while five devices answering 4.7 s late are
  each flooded by 64 callers (together more than the ceiling on parked requests): every caller of
  the healthy device gets 200, and /health answers within the margin of a loaded machine;
- hand firings to a silent device: every caller is answered (200, its write failed with the
  reason logged, or 503 with the reason) within the kind's deadline plus the callers' wait bound.

`run_row` measures one row; the table test asserts on counts and statuses, and
bench/nodes/device-waits/run prints the figures."""
import http.server
import json
import multiprocessing
import queue
import shutil
import signal
import tempfile
import threading
import time
from dataclasses import dataclass, field

from device_waits import HEALTH_MARGIN, HealthWatch, post
from running_service import (HANG_SECONDS, call, check_service_end, free_port, run_each, service_output, service_said,
                             start_service, wait_for)
from silent_device import SilentDevice
from tree_flood import SOURCES

HTTP_DEADLINE = 10.0  # the HTTP REST kind's whole exchange
WAIT_BOUND = 10.0     # how long a caller waits for its turn at a device
# How far beyond deadline + wait bound an answer may come on a loaded 2-core machine before the
# test calls it held: a busy scheduler, never a second deadline.
ANSWER_MARGIN = 15.0


class HttpDevice:
    """A healthy HTTP device on 127.0.0.1 that answers every request `delay` seconds late, each
    on a thread of its own, and records the bodies it received."""

    def __init__(self, delay, report=None):
        device = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def handle_any(self):
                length = int(self.headers.get("Content-Length", "0") or 0)
                body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
                with device.lock:
                    device.began += 1
                time.sleep(device.delay)  # the device's own answer time, not a wait for an event
                with device.lock:
                    device.bodies.append(body)
                if report is not None:
                    report.put(("body", body))
                self.send_response(200)
                self.send_header("Content-Length", "2")
                self.end_headers()
                if self.command != "HEAD":
                    self.wfile.write(b"ok")

            do_GET = do_POST = do_PUT = do_HEAD = handle_any

        class Server(http.server.ThreadingHTTPServer):
            daemon_threads = True
            request_queue_size = 256

        self.delay = delay
        self.lock = threading.Lock()
        self.bodies = []
        self.began = 0  # requests that reached the device, answered or not
        self.server = Server(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def reached(self):
        with self.lock:
            return self.began

    def received(self):
        with self.lock:
            return list(self.bodies)

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def _serve_device(delay, report, stop):
    device = HttpDevice(delay, report)
    report.put(("port", device.port))
    stop.wait()
    device.close()


class HttpDeviceProcess:
    """An HttpDevice in a process of its own, used as one: its answer time stays its own however
    many threads the test's process runs beside it (its floods, the other devices)."""

    def __init__(self, delay):
        ctx = multiprocessing.get_context("spawn")  # no fork of a process with threads
        self.report, self.stopping = ctx.Queue(), ctx.Event()
        self.process = ctx.Process(target=_serve_device, args=(delay, self.report, self.stopping), daemon=True)
        self.process.start()
        self.lock = threading.Lock()
        self.bodies = []
        self.port = 0
        wait_for(lambda: self.take() or self.port, what="the device process listening")

    def take(self):
        with self.lock:
            while True:
                try:
                    what, value = self.report.get_nowait()
                except queue.Empty:
                    return False
                if what == "port":
                    self.port = value
                else:
                    self.bodies.append(value)

    def received(self):
        self.take()
        with self.lock:
            return list(self.bodies)

    def close(self):
        self.stopping.set()
        # The process ends once what it reported is read: it is read while it ends.
        deadline = time.monotonic() + HANG_SECONDS
        while self.process.is_alive() and time.monotonic() < deadline:
            self.take()
            self.process.join(0.1)
        if self.process.is_alive():
            self.process.kill()
            self.process.join()


@dataclass
class Answer:
    status: int = 0
    error: str = ""
    seconds: float = 0.0
    failure: str = ""


def ask_together(count, ask, rounds=1):
    """`ask(i)` from `count` threads at once, alternating the two source addresses, each thread
    asking `rounds` times one after another (i = thread * rounds + round); gives the answers in
    order of i."""
    answers = [Answer() for _ in range(count * rounds)]
    start = threading.Event()

    def one(caller):
        start.wait()
        for i in range(caller * rounds, (caller + 1) * rounds):
            began = time.monotonic()
            try:
                status, body = ask(i, SOURCES[caller % 2])
                answers[i].status = status
                try:
                    answer = json.loads(body)
                    answers[i].error = answer.get("error", "") if isinstance(answer, dict) else ""
                except ValueError:
                    answers[i].failure = f"not JSON: {body[:200]!r}"
            except Exception as e:  # noqa: BLE001 - shown by the caller
                answers[i].failure = repr(e)
            answers[i].seconds = time.monotonic() - began

    threads = [threading.Thread(target=one, args=(i,), daemon=True) for i in range(count)]
    for thread in threads:
        thread.start()
    start.set()
    return threads, answers


def joined(threads):
    for thread in threads:
        thread.join(HANG_SECONDS * 3)
    return not any(thread.is_alive() for thread in threads)


def add_http_node(port, device_port, name, connects=True):
    """An HTTP REST node on the device; connected (its probe was answered) when `connects`."""
    node = call(port, "POST", "/api/nodes", {"type": "http-rest", "name": name, "ip": "127.0.0.1",
                                             "port": device_port})["id"]
    if connects:
        wait_for(lambda: any(n["id"] == node and n["state"] == "connected" for n in call(port, "GET", "/api/nodes")),
                 what=f"the node on the {name} device connected")
    return node


def hand_rule(port, node, name):
    call(port, "POST", "/api/store/rule", {"name": name, "destination": f"node://{node}/HTTP-REST/POST/x"})


def value_rule(port, node, name):
    rule = call(port, "POST", "/api/store/rule", {"name": name, "protocol": "osc", "ip": "h", "path": f"/{name}",
                                                  "destination": f"node://{node}/HTTP-REST/POST/x"})
    call(port, "POST", "/api/store/active", {"kind": "rule", "id": rule["id"], "active": True})


def fire(port, name, value, source):
    return post(port, "/api/store/rule/run", {"name": name, "value": value}, source)


def feed(port, name, value, source):
    return post(port, "/api/store/value", {"protocol": "osc", "ip": "h", "path": f"/{name}", "value": value}, source)


def warm_up(port, device, ask):
    """One write alone until it arrives: the node is connected before the burst."""
    marker = f"warm{time.monotonic_ns()}"
    status, body = ask(marker)
    if status != 200:
        raise AssertionError(f"the warm-up write answered {status}: {body[:200]!r}")
    wait_for(lambda: any(marker in body for body in device.received()), what="the warm-up write at the device")


@dataclass
class Row:
    name: str
    callers: int = 0
    ok: int = 0            # answered 200
    refused: int = 0       # answered 503 with the reason
    arrived: int = 0       # writes the device received (of the callers')
    slowest: float = 0.0
    median: float = 0.0
    health_worst: float = 0.0
    health_bound: float = 0.0  # the worst /health the row takes; 0: only that /health answers
    seconds: float = 0.0
    note: str = ""
    svc: object = None
    problems: list = field(default_factory=list)


def summarise(row, answers):
    row.callers = len(answers)
    row.ok = sum(a.status == 200 for a in answers)
    row.refused = sum(a.status == 503 and bool(a.error) for a in answers)
    times = sorted(a.seconds for a in answers)
    row.slowest = times[-1] if times else 0.0
    row.median = times[len(times) // 2] if times else 0.0
    failures = [a.failure for a in answers if a.failure]
    if failures:
        row.problems.append(f"{len(failures)} callers without an answer, e.g. {failures[:3]}")


def expect_all_written(row, answers, device, values):
    summarise(row, answers)
    if row.ok != row.callers:
        row.problems.append(f"{row.callers - row.ok} of {row.callers} callers were not answered 200: "
                            f"{sorted({(a.status, a.error) for a in answers if a.status != 200})[:3]}")
    wanted = set(values)
    wait_for(lambda: wanted <= set(device.received()) or row.problems, what="every write at the device")
    row.arrived = len(wanted & set(device.received()))
    if row.arrived != len(wanted):
        row.problems.append(f"{len(wanted) - row.arrived} of {len(wanted)} writes never arrived")


def burst_row(kind, count):
    """`count` concurrent value posts (kind "value") or hand firings (kind "hand") whose rules
    write to a healthy device that answers 0.3 s late."""
    def run(port, tmp, row):
        device = HttpDevice(0.3)
        try:
            node = add_http_node(port, device.port, "healthy 300 ms")
            if kind == "value":
                value_rule(port, node, "burst")
                ask = lambda i, source: feed(port, "burst", f"q{i}", source)  # noqa: E731
            else:
                hand_rule(port, node, "burst")
                ask = lambda i, source: fire(port, "burst", f"q{i}", source)  # noqa: E731
            warm_up(port, device, lambda marker: ask(marker, SOURCES[0]))
            threads, answers = ask_together(count, ask)
            if not joined(threads):
                row.problems.append("a caller never came back")
            expect_all_written(row, answers, device, [f"q{i}" for i in range(count)])
        finally:
            device.close()
    return Row(f"{count} {'value posts' if kind == 'value' else 'hand firings'}, healthy 0.3 s device"), run


def beside_slow_row(slow_callers=50, healthy_callers=20):
    """`healthy_callers` hand firings to a healthy 10 ms device while `slow_callers` fire a rule
    to a device that answers 4.7 s late."""
    def run(port, tmp, row):
        slow, healthy = HttpDevice(4.7), HttpDevice(0.01)
        try:
            hand_rule(port, add_http_node(port, slow.port, "slow 4.7 s"), "slow")
            hand_rule(port, add_http_node(port, healthy.port, "healthy 10 ms"), "healthy")
            warm_up(port, healthy, lambda marker: fire(port, "healthy", marker, SOURCES[0]))
            probes = slow.reached()  # the node's connect probe reached it too
            slow_threads, slow_answers = ask_together(slow_callers, lambda i, s: fire(port, "slow", f"s{i}", s))
            # The healthy callers come once every slow caller waits on its device (or was answered).
            wait_for(lambda: slow.reached() - probes + sum(a.status != 0 for a in slow_answers) >= slow_callers,
                     what="the slow callers under way")
            threads, answers = ask_together(healthy_callers, lambda i, s: fire(port, "healthy", f"h{i}", s))
            if not joined(threads):
                row.problems.append("a caller of the healthy device never came back")
            expect_all_written(row, answers, healthy, [f"h{i}" for i in range(healthy_callers)])
            if not joined(slow_threads):
                row.problems.append("a caller of the slow device never came back")
            slowest = max(a.seconds for a in slow_answers)
            row.note = (f"the {slow_callers} callers of the 4.7 s device: {sum(a.status == 200 for a in slow_answers)} "
                        f"answered 200, {sum(a.status == 503 for a in slow_answers)} 503, slowest {slowest:.2f} s")
        finally:
            slow.close()
            healthy.close()
    return Row(f"{healthy_callers} hand firings, healthy 10 ms device, beside {slow_callers} to a 4.7 s device"), run


CEILING_REFUSAL = "requests wait on devices already"


class DeviceFlood:
    """`callers` threads that fire the rule `name` over and over until stopped, each at most once
    a second (the Retry-After of a refusal). Counts the answers by status and keeps
    the reasons of the refusals."""

    def __init__(self, port, name, callers, shared=None):
        self.shared = shared  # (array of answered counts, index, event set on a refusal for the ceiling)
        self.lock = threading.Lock()
        self.statuses = {}
        self.reasons = set()
        self.failures = []
        self.answered = 0
        self.stopping = threading.Event()
        self.threads = [threading.Thread(target=self.ask, args=(port, name, SOURCES[i % 2]), daemon=True)
                        for i in range(callers)]
        for thread in self.threads:
            thread.start()

    def ask(self, port, name, source):
        sent = 0
        while not self.stopping.is_set():
            sent += 1
            began = time.monotonic()
            try:
                status, body = fire(port, name, f"{source}-{threading.get_ident()}-{sent}", source)
                error = json.loads(body).get("error", "") if status != 200 else ""
            except Exception as e:  # noqa: BLE001 - a stranger's lot, shown with the row
                with self.lock:
                    self.failures.append(repr(e))
                continue
            with self.lock:
                self.answered += 1
                self.statuses[status] = self.statuses.get(status, 0) + 1
                if error:
                    self.reasons.add(error.split(" (")[0])
            if self.shared:
                counts, index, ceiling = self.shared
                with counts.get_lock():
                    counts[index] += 1
                if CEILING_REFUSAL in error:
                    ceiling.set()
            # A caller asks at most once a second (the Retry-After of a refusal): this paces the
            # flood, so that the test's own threads do not starve the machine; it waits for nothing.
            self.stopping.wait(max(0.0, 1.0 - (time.monotonic() - began)))

    def refused_for_the_ceiling(self):
        with self.lock:
            return any(CEILING_REFUSAL in reason for reason in self.reasons)

    def count(self):
        with self.lock:
            return self.answered

    def stop(self):
        self.stopping.set()
        return joined(self.threads)


def _flood_slow_devices(devices, callers_each, ports, go, counts, ceiling, stopping, results):
    """In a process of its own: `devices` devices answering 4.7 s late (their ports to `ports`),
    then, once `go` names the service's port, `callers_each` callers flooding each device's rule
    "slow<k>" until `stopping`; what they were answered goes to `results`."""
    slow = [HttpDevice(4.7) for _ in range(devices)]
    try:
        ports.put([device.port for device in slow])
        port = go.get()
        floods = [DeviceFlood(port, f"slow{k}", callers_each, (counts, k, ceiling)) for k in range(devices)]
        stopping.wait()
        ended = all(f.stop() for f in floods)
        statuses, reasons, failures = {}, set(), []
        for f in floods:
            for status, n in f.statuses.items():
                statuses[status] = statuses.get(status, 0) + n
            reasons |= f.reasons
            failures += f.failures
        results.put((ended, statuses, sorted(reasons), failures))
    finally:
        for device in slow:
            device.close()


class SlowDeviceFloods:
    """Slow devices and the callers that flood them, in a process of their own: the floods' threads
    never starve the test's own (its healthy device's callers, its /health probe)."""

    def __init__(self, devices, callers_each):
        ctx = multiprocessing.get_context("spawn")  # no fork of a process with threads
        self.callers_each = callers_each
        self.ports, self.go, self.results = ctx.Queue(), ctx.Queue(), ctx.Queue()
        self.counts, self.ceiling, self.stopping = ctx.Array("i", devices), ctx.Event(), ctx.Event()
        self.process = ctx.Process(target=_flood_slow_devices, daemon=True,
                                   args=(devices, callers_each, self.ports, self.go, self.counts, self.ceiling,
                                         self.stopping, self.results))
        self.process.start()
        self.device_ports = self.ports.get(timeout=HANG_SECONDS)

    def start(self, port):
        self.go.put(port)

    def under_way(self):
        """The devices hold all the ceiling lets them, or (on a machine so loaded that the slow devices
        miss their deadlines and their writes fail at once) each flood was answered a round."""
        with self.counts.get_lock():
            counts = list(self.counts)
        return self.ceiling.is_set() or all(n >= self.callers_each for n in counts)

    def stop(self):
        """(every caller came back, answers by status, refusal reasons, cut connections), or None."""
        self.stopping.set()
        try:
            return self.results.get(timeout=HANG_SECONDS * 3)
        except queue.Empty:
            return None
        finally:
            self.process.join(HANG_SECONDS)
            if self.process.is_alive():
                self.process.kill()
                self.process.join()


def flooded_devices_row(devices=5, callers_each=64, healthy_callers=20, firings_each=5):
    """`healthy_callers` callers each firing `firings_each` times in turn at a healthy 10 ms device
    while `devices` devices answering 4.7 s late are each flooded by `callers_each` callers, so
    that together they fill what the ceiling on parked requests lets them."""
    def run(port, tmp, row):
        floods = SlowDeviceFloods(devices, callers_each)
        # The healthy device answers from a process of its own too.
        healthy = HttpDeviceProcess(0.01)
        try:
            for k, device_port in enumerate(floods.device_ports):
                hand_rule(port, add_http_node(port, device_port, f"slow 4.7 s #{k}"), f"slow{k}")
            hand_rule(port, add_http_node(port, healthy.port, "healthy 10 ms"), "healthy")
            warm_up(port, healthy, lambda marker: fire(port, "healthy", marker, SOURCES[0]))
            floods.start(port)
            # The healthy callers come once the flooded devices are under way.
            wait_for(floods.under_way, what="the flooded devices under way")
            threads, answers = ask_together(healthy_callers, lambda i, s: fire(port, "healthy", f"h{i}", s),
                                            firings_each)
            if not joined(threads):
                row.problems.append("a caller of the healthy device never came back")
            expect_all_written(row, answers, healthy, [f"h{i}" for i in range(healthy_callers * firings_each)])
        finally:
            result = floods.stop()
            healthy.close()
            if result is None:
                row.problems.append("the floods never reported back")
            else:
                ended, statuses, reasons, failures = result
                if not ended:
                    row.problems.append("a caller of a flooded device never came back")
                row.note = (f"the {devices * callers_each} callers of the 4.7 s devices: "
                            + ", ".join(f"{n} × {status}" for status, n in sorted(statuses.items()))
                            + f", {len(failures)} cut ({sorted(set(failures))[:2]}); refused as {reasons[:4]}")
    row = Row(f"{healthy_callers} callers × {firings_each} hand firings, healthy 10 ms device, beside {devices} "
              f"4.7 s devices each flooded by {callers_each} callers")
    row.health_bound = HEALTH_MARGIN
    return row, run


def silent_row(count=16):
    """`count` concurrent hand firings to a silent device."""
    def run(port, tmp, row):
        device = SilentDevice()
        try:
            hand_rule(port, add_http_node(port, device.port, "silent", connects=False), "silent")
            threads, answers = ask_together(count, lambda i, s: fire(port, "silent", f"q{i}", s))
            if not joined(threads):
                row.problems.append("a caller never came back")
            summarise(row, answers)
            odd = [(a.status, a.error) for a in answers if a.status not in (200, 503) or (a.status == 503 and not a.error)]
            if odd:
                row.problems.append(f"answers neither 200 nor 503 with the reason: {odd[:3]}")
            if row.slowest > HTTP_DEADLINE + WAIT_BOUND + ANSWER_MARGIN:
                row.problems.append(f"a caller waited {row.slowest:.1f} s")
            # A firing answered 200 failed on the device: its reason is in the log.
            if row.ok:
                wait_for(lambda: any("HTTP-REST" in line and "200" not in line
                                     for line in service_output(row.svc).splitlines()),
                         what="the reason of a failed write in the log")
        finally:
            device.close()
    return Row(f"{count} hand firings, silent device"), run


def run_row(service, row_and_run):
    """One row on a service of its own; gives the Row. Never raises for what the service does."""
    row, run = row_and_run
    tmp = tempfile.mkdtemp(prefix="tvq-bursts-")
    port = free_port()
    svc = None
    health = None
    began = time.monotonic()
    try:
        svc = start_service(service, tmp, port)
        row.svc = svc
        health = HealthWatch(port)
        run(port, tmp, row)
    except Exception as e:  # noqa: BLE001 - a row that could not run is a problem of its own
        row.problems.append(f"the row failed: {e!r}")
    finally:
        if row.problems and svc:
            row.problems.append(service_said(svc))
        if health:
            health.stop()
            row.health_worst = health.worst
            if health.failures:
                row.problems.append(f"/health failed {len(health.failures)} times, e.g. {health.failures[:2]}")
            elif row.health_bound and health.worst > row.health_bound:
                row.problems.append(f"/health took {health.worst:.1f} s")
        if svc:
            svc.send_signal(signal.SIGTERM)
            try:
                svc.wait(timeout=HANG_SECONDS)
                check_service_end(svc, True, False)
            except Exception as e:  # noqa: BLE001 - shown with the row
                svc.kill()
                svc.wait()
                row.problems.append(f"the service did not end well: {str(e)[:500]}")
        row.svc = None
        shutil.rmtree(tmp, ignore_errors=True)
    row.seconds = time.monotonic() - began
    return row


def all_rows(sizes=(16, 32)):
    rows = []
    for count in sizes:
        rows.append(burst_row("value", count))
        rows.append(burst_row("hand", count))
    rows.append(beside_slow_row())
    rows.append(flooded_devices_row())
    rows.append(silent_row())
    return rows


def run_rows(service, rows, parallel=3):
    return run_each(rows, lambda row: run_row(service, row), parallel)


def table(rows):
    lines = ["| callers | answered 200 | 503 with the reason | writes arrived | median answer | slowest answer "
             "| worst /health | row |",
             "|---|---|---|---|---|---|---|---|"]
    for r in rows:
        lines.append(f"| {r.name} | {r.ok} of {r.callers} | {r.refused} | {r.arrived} | {r.median:.2f} s "
                     f"| {r.slowest:.2f} s | {r.health_worst:.2f} s | {r.seconds:.0f} s |")
        if getattr(r, "note", ""):
            lines.append(f"| ({r.note}) | | | | | | | |")
    return "\n".join(lines)
