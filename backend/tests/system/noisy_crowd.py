"""A crowd of browsers that never read, beside rules that keep throwing long errors into the live
log: shared by browser_crowd_memory_test.py and bench/browsers/run.py.

Rules are sourceless store rules whose Lua destination raises an error of about 1.9 KB (or as long
as asked); a few
client threads fire them by hand (POST /api/store/rule/run) for as long as the crowd lasts, so the
live log feed publishes a batch of long failures to every browser several times a second. The
browsers complete the WebSocket upgrade from many loopback addresses and never read a byte.
"""
import json
import os
import socket
import threading
import time
import urllib.request

from running_service import HANG_SECONDS, data_root, status_kb

FIRE_FROM = "127.0.0.251"


def rss_mb(pid, key="VmRSS"):
    return status_kb(pid, key) / 1024.0


def threads_of(pid):
    return len(os.listdir(f"/proc/{pid}/task"))


def log_count(tmp, words):
    """How many of the service's "ws: subscriber #N" lines hold `words`."""
    try:
        with open(os.path.join(data_root(tmp), "data", "tolvareen.log"), errors="replace") as f:
            return sum(1 for line in f if words in line and "ws: subscriber #" in line)
    except OSError:
        return 0


def gone_count(tmp):
    """How many browsers the service has let go (its "ws: subscriber #N gone" lines)."""
    return log_count(tmp, " gone")


def upgrade(port, address, timeout=HANG_SECONDS):
    """A WebSocket upgrade from `address` that never reads past the answer's head: the socket, or
    None and the status with the reason of a refusal."""
    s = socket.socket()
    s.settimeout(timeout)
    try:
        s.bind((address, 0))
        s.connect(("127.0.0.1", port))
        s.sendall((f"GET /ws HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                   "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = s.recv(1)  # up to the head's end only: the rest stays unread
            if not chunk:
                break
            head += chunk
        status = int(head.split(b" ", 2)[1]) if head.startswith(b"HTTP/") else 0
        if status == 101:
            return s, status, ""
        s.close()
        return None, status, head.decode(errors="replace")[:120]
    except OSError as e:
        s.close()
        return None, 0, str(e)


def post(port, path, body, source=FIRE_FROM):
    req = urllib.request.Request(f"http://127.0.0.1:{port}{path}", data=json.dumps(body).encode(), method="POST",
                                 headers={"Content-Type": "application/json"})
    opener = urllib.request.build_opener(_SourceHandler(source))
    with opener.open(req, timeout=HANG_SECONDS) as resp:
        return resp.status, json.loads(resp.read() or b"null")


class _SourceHandler(urllib.request.HTTPHandler):
    def __init__(self, source):
        super().__init__()
        self.source = source

    def http_open(self, req):
        import http.client

        def connection(host, **kw):
            return http.client.HTTPConnection(host, source_address=(self.source, 0), **kw)
        return self.do_open(connection, req)


def add_failing_rules(port, rules, error_bytes=1900):
    """`rules` sourceless rules whose Lua destination raises an error of `error_bytes` bytes."""
    names = []
    for i in range(rules):
        name = f"noisy-{i}"
        code = f"lua:error(string.rep('e', {error_bytes}) .. ' {i}')"
        status, answer = post(port, "/api/store/rule", {"name": name, "destination": code})
        assert status in (200, 201), (status, answer)
        names.append(name)
    return names


class RuleFirer:
    """Fires the rules by hand over and over from a few threads until stopped."""

    def __init__(self, port, names, threads=4):
        self.port, self.names, self.stopping = port, names, threading.Event()
        self.fired = 0
        self.failed = 0
        self.lock = threading.Lock()
        self.workers = [threading.Thread(target=self.run, args=(k, threads), daemon=True) for k in range(threads)]

    def start(self):
        for w in self.workers:
            w.start()
        return self

    def run(self, k, threads):
        i = k
        while not self.stopping.is_set():
            try:
                post(self.port, "/api/store/rule/run", {"name": self.names[i % len(self.names)], "value": "1"})
                with self.lock:
                    self.fired += 1
            except OSError:
                with self.lock:
                    self.failed += 1
                self.stopping.wait(0.05)
            i += threads

    def stop(self):
        self.stopping.set()
        for w in self.workers:
            w.join()


def import_document(port, mib=4):
    """An append import of about `mib` MiB: store rules of 2 MiB of Lua comments each, added to the
    service and taken from its own export."""
    for i in range(mib // 2):
        status, rule = post(port, "/api/store/rule", {"name": f"bulk-{i}"})
        assert status in (200, 201), (status, rule)
        line = f"-- bulk {i}: padding of a large configuration\n"
        code = line * ((2 * 1024 * 1024 - 4096) // len(line))
        status, answer = post(port, "/api/store/code", {"kind": "rule", "id": rule["id"], "code": code})
        assert status == 200 and answer["ok"], answer
    with urllib.request.urlopen(f"http://127.0.0.1:{port}/api/config/export", timeout=HANG_SECONDS) as resp:
        config = json.loads(resp.read())
    return {"config": config, "mode": "append"}


class Importer:
    """Imports `document` every `every` seconds from an address of its own until stopped; keeps
    how many were answered 200 and the slowest."""

    def __init__(self, port, document, every=5.0):
        self.port, self.document, self.every = port, document, every
        self.stopping = threading.Event()
        self.done, self.failed, self.slowest = 0, [], 0.0
        self.worker = threading.Thread(target=self.run, daemon=True)

    def start(self):
        self.worker.start()
        return self

    def run(self):
        while not self.stopping.is_set():
            started = time.monotonic()
            try:
                status, answer = post(self.port, "/api/config/import", self.document, source="127.0.0.252")
                self.done += 1 if status == 200 else 0
                if status != 200:
                    self.failed.append(status)
            except Exception as e:  # a refusal (urllib raises for 4xx/5xx) or a broken connection
                self.failed.append(str(e)[:60])
            took = time.monotonic() - started
            self.slowest = max(self.slowest, took)
            self.stopping.wait(max(0.0, self.every - took))

    def stop(self):
        self.stopping.set()
        self.worker.join()


class PeakSampler(threading.Thread):
    """Samples the service's resident memory and threads every 0.1 s; keeps the largest."""

    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid, self.rss, self.threads = pid, 0.0, 0
        self.done = threading.Event()

    def run(self):
        while not self.done.is_set():
            try:
                self.rss = max(self.rss, rss_mb(self.pid))
                self.threads = max(self.threads, threads_of(self.pid))
            except OSError:
                pass
            self.done.wait(0.1)

    def finish(self):
        self.done.set()
        self.join()


def open_crowd(port, browsers, addresses, first=10):
    """Opens `browsers` connections round-robin over 127.0.0.<first>..; gives (held, refusals)."""
    held, refused = [], {}
    for i in range(browsers):
        s, status, reason = upgrade(port, f"127.0.0.{first + i % addresses}")
        if s:
            held.append(s)
        else:
            key = f"{status} {reason.splitlines()[0] if reason else ''}"[:60]
            refused[key] = refused.get(key, 0) + 1
    return held, refused


def run_crowd(svc_pid, port, tmp, browsers=2500, addresses=39, rules=200, hold_seconds=20.0, after_seconds=10.0,
              settle=None, import_every=None, later_seconds=None, error_bytes=1900, names=None, idle=None):
    """The whole case on a started service: figures as a dict. `settle` (optional) waits for the
    service to come back after the crowd left; its time is reported, not asserted. With
    `import_every`, a 4 MB import is made that often while the crowd is there; with `later_seconds`,
    memory is taken again that long after the crowd closed. A second crowd on the same service
    passes the first one's rule `names` (figures["names"]) and `idle`."""
    if names is None:
        names = add_failing_rules(port, rules, error_bytes)
    document = import_document(port) if import_every else None
    if idle is None:
        idle = rss_mb(svc_pid)
    importer = Importer(port, document, import_every).start() if document else None
    firer = RuleFirer(port, names).start()
    sampler = PeakSampler(svc_pid)
    sampler.start()
    held = []
    try:
        started = time.monotonic()
        held, refused = open_crowd(port, browsers, addresses)
        opened_in = time.monotonic() - started
        time.sleep(hold_seconds)  # the crowd sits there while the rules fail: this is the load, not a wait
        open_threads, open_rss = threads_of(svc_pid), rss_mb(svc_pid)
    finally:
        for s in held:
            s.close()
    closed_at = time.monotonic()
    firer.stop()
    if importer:
        importer.stop()
    time.sleep(max(0.0, after_seconds - (time.monotonic() - closed_at)))
    after = rss_mb(svc_pid)
    sampler.finish()
    peak = max(sampler.rss, rss_mb(svc_pid, "VmHWM"))
    later = None
    if later_seconds:
        time.sleep(max(0.0, later_seconds - (time.monotonic() - closed_at)))
        later = rss_mb(svc_pid)
    return {
        "imports": importer.done if importer else None, "import_failed": importer.failed if importer else [],
        "import_slowest": importer.slowest if importer else None, "later": later, "later_seconds": later_seconds,
        "browsers": browsers, "addresses": addresses, "rules": len(names), "names": names, "error_bytes": error_bytes,
        "taken": len(held), "refused": refused,
        "opened_in": opened_in, "fired": firer.fired, "fire_failed": firer.failed,
        "threads": max(sampler.threads, open_threads), "idle": idle, "open": open_rss, "peak": peak,
        "after": after, "gone": gone_count(tmp), "refused_snapshot": log_count(tmp, " refused: busy"),
    }


def error_size(error_bytes):
    return f"{error_bytes / 1000:.1f} KB" if error_bytes < 100_000 else f"{error_bytes / 1000:.0f} KB"


def row(figures):
    refused = figures["refused"]
    return (f"| noisy crowd: {figures['browsers']} non-reading browsers, {figures['addresses']} addresses, "
            f"{figures['rules']} rules throwing ~{error_size(figures['error_bytes'])} errors ({figures['fired']} firings) | "
            f"taken {figures['taken']}, refused {sum(refused.values())} "
            f"({'; '.join(f'{k}: {v}' for k, v in refused.items()) or '-'}), let go by the service {figures['gone']}"
            f"{', closed for want of room for a store snapshot ' + str(figures['refused_snapshot']) if figures.get('refused_snapshot') else ''} | "
            f"threads {figures['threads']} | idle {figures['idle']:.0f} / open {figures['open']:.0f} / "
            f"peak {figures['peak']:.0f} / 10 s after close {figures['after']:.0f} MB "
            f"({figures['after'] - figures['idle']:+.0f})"
            + (f" / {figures['later_seconds']:.0f} s after {figures['later']:.0f} MB "
               f"({figures['later'] - figures['idle']:+.0f})" if figures.get("later") is not None else "")
            + (f"; 4 MB imports: {figures['imports']} answered 200, failed {len(figures['import_failed'])}"
               f" {figures['import_failed'][:3]}, slowest {figures['import_slowest']:.1f} s"
               if figures.get("imports") is not None else "") + " |")
