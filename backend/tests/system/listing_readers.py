"""Slow readers of a large listing and the callers timed beside them: the shared part of the
listing readers' tests and their bench.

Readers are logged-in users, each from a loopback address of its own (127.0.2.x), holding
connections that asked for a listing and take its reply at a pace of their own. Another user logs
in from a remote address (10.81.0.2), and fresh logins come from 10.81.0.3."""
import http.client
import json
import subprocess
import threading
import time
from concurrent.futures import ThreadPoolExecutor

from front_slow_clients import connect
from running_service import HANG_SECONDS, logged_in, rest, status_kb

PASSWORD = "listing-readers-pw"
OTHER_USER = "10.81.0.2"
FRESH_LOGIN = "10.81.0.3"


def reader_address(i):
    return f"127.0.2.{i + 1}"


def network():
    """Ethernet-sized segments (at loopback's 64 KiB the kernel takes much of a reply into the
    socket at once) and the remote addresses."""
    subprocess.run(["ip", "link", "set", "lo", "mtu", "1500"], check=True)
    script = "".join(f"address add {a}/32 dev lo\n" for a in (OTHER_USER, FRESH_LOGIN))
    subprocess.run(["ip", "-batch", "-"], input=script.encode(), check=True)


def login(port, source):
    """(session cookie, seconds) of a login from `source`."""
    return logged_in(port, PASSWORD, source)


def logins(port, sources):
    """Cookies of logins from `sources`, as many at once as the password checks run."""
    with ThreadPoolExecutor(2) as pool:
        return [cookie for cookie, _ in pool.map(lambda s: login(port, s), sources)]


def timed_get(port, path, source="127.0.0.1", cookie=None, headers=None):
    """(status, body, seconds until its head came, seconds until the whole body came) of one GET."""
    t0 = time.monotonic()
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=HANG_SECONDS, source_address=(source, 0))
    try:
        c.request("GET", path, headers={**({"Cookie": cookie} if cookie else {}), **(headers or {})})
        r = c.getresponse()
        answered = time.monotonic() - t0
        body = r.read()
        return r.status, body, answered, time.monotonic() - t0
    finally:
        c.close()


class SlowReaders:
    """Connections that each ask for `path` with a cookie of `cookies` (in turn, the i-th from
    reader_address(i)) and then take `piece` bytes every `every` s; `start_every` s apart. They
    keep the bytes they took. With `then`, each reader's own thread calls then(socket, bytes taken)
    as soon as it is told to stop reading slowly, its answer in `results`: no reader waits for
    another thread meanwhile. `callers`, when given, are (source address, header lines) in place
    of the cookies: callers a trusted proxy names."""

    def __init__(self, port, path, cookies, connections, piece, every, start_every=0.0, then=None, callers=None):
        callers = callers or [(reader_address(i), f"Cookie: {cookie}\r\n") for i, cookie in enumerate(cookies)]
        self.port, self.path, self.piece, self.every, self.then = port, path, piece, every, then
        self.done = threading.Event()
        self.got = [bytearray() for _ in range(connections)]
        self.results = [None] * connections
        self.sockets = []
        self.threads = []
        self.first_asked = None
        for i in range(connections):
            if i and start_every:
                time.sleep(start_every)  # each reader's listing is built at a moment of its own
            source, head = callers[i % len(callers)]
            s = connect(port, source, rcvbuf=4096)
            s.sendall(f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n{head}\r\n".encode())
            self.first_asked = self.first_asked or time.monotonic()
            self.sockets.append(s)
            t = threading.Thread(target=self.read, args=(i,), daemon=True)
            t.start()
            self.threads.append(t)

    def read(self, i):
        while not self.done.wait(self.every):
            try:
                got = self.sockets[i].recv(self.piece)
            except OSError:
                break
            if not got:
                break
            self.got[i] += got
        if self.then:
            self.results[i] = self.then(self.sockets[i], bytes(self.got[i]))

    def stop_reading(self):
        self.done.set()
        for t in self.threads:
            t.join()

    def close(self):
        self.stop_reading()
        for s in self.sockets:
            s.close()


class PeakRss:
    """The service's largest resident memory while it runs, looked at every 0.1 s."""

    def __init__(self, pid):
        self.pid, self.peak_kb = pid, 0
        self.done = threading.Event()
        self.thread = threading.Thread(target=self.watch, daemon=True)
        self.thread.start()

    def watch(self):
        while True:
            self.peak_kb = max(self.peak_kb, status_kb(self.pid, "VmRSS"))
            if self.done.wait(0.1):
                return

    def stop(self):
        self.done.set()
        self.thread.join()
        return self.peak_kb / 1024


def set_password(port):
    status, reply, _ = rest(port, "POST", "/api/password", {"password": PASSWORD})
    assert status == 200, reply


def post_import(port, config):
    """A replace import of `config` from loopback."""
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=HANG_SECONDS * 4)
    try:
        c.request("POST", "/api/config/import", json.dumps({"mode": "replace", "config": config}),
                  {"Content-Type": "application/json"})
        r = c.getresponse()
        body = r.read()
        assert r.status == 200, body[:300]
    finally:
        c.close()


class Row:
    def __init__(self, name):
        self.name, self.figures, self.problems = name, {}, []


def figures_table(rows, figure_head):
    """The figures of each row, one line each, under a head naming what the figure column holds."""
    lines = [f"| readers | {figure_head} |", "|---|---|---|"]
    for r in rows:
        for what, figure in r.figures.items():
            lines.append(f"| {r.name} | {what} | {figure:.3f} |" if isinstance(figure, float) else
                         f"| {r.name} | {what} | {figure} |")
    return "\n".join(lines)
