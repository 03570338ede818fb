"""Readers of replies that take them slowly or not at all, against the whole service: the shared
part of the front's reply-readers table test and its bench.

A reply's bytes that the client's socket has no room for wait beside the connection and the
front's loop sends them, so a slow or stopped reader holds a descriptor and its waiting bytes,
never a worker, and is cut by the reply's pace. Readers of the web application's script (its
largest file) come from three remote addresses (10.77.0.2 to .4, see front_slow_clients); a
caller logged in from a fourth (10.77.0.5) and /health from loopback are timed meanwhile."""
import http.client
import json
import re
import os
import socket
import subprocess
import threading
import time

from front_slow_clients import REMOTE, add_remote_addresses, connect, server_sockets
from running_service import HANG_SECONDS, free_port, start_service, stop, wait_for, service_output

PASSWORD = "readers-test"
READERS_FROM = REMOTE[:3]
LOGGED_IN_FROM = REMOTE[3]


def rest(port, method, path, body=None, source="127.0.0.1", cookie=None):
    """(status, answer bytes, session cookie it set, seconds) of one request from `source`."""
    t0 = time.monotonic()
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=HANG_SECONDS, source_address=(source, 0))
    try:
        headers = {"Content-Type": "application/json"}
        if cookie:
            headers["Cookie"] = cookie
        c.request(method, path, json.dumps(body) if body is not None else None, headers)
        r = c.getresponse()
        answer = r.read()
        return r.status, answer, (r.getheader("Set-Cookie") or "").split(";", 1)[0], time.monotonic() - t0
    finally:
        c.close()


def ethernet_sized_network():
    """The namespace's loopback with an Ethernet's segment size and the remote addresses. At the
    loopback's own 64 KiB segments the kernel takes a whole script into a socket whose client reads
    nothing, and no reply would wait on its reader at all."""
    subprocess.run(["ip", "link", "set", "lo", "mtu", "1500"], check=True)
    add_remote_addresses()


class Service:
    """The service listening on every address, a password set, one caller logged in remotely."""

    def __init__(self, executable, tmp, extra_config=""):
        self.port = free_port()
        self.proc = start_service(executable, tmp, self.port, "[http]\nhost = 0.0.0.0\n" + extra_config)
        status, answer, _, _ = rest(self.port, "POST", "/api/password", {"password": PASSWORD})
        assert status == 200, answer
        status, answer, self.cookie, _ = rest(self.port, "POST", "/api/login", {"password": PASSWORD}, LOGGED_IN_FROM)
        assert status == 200 and self.cookie.startswith("tvq_session="), (status, answer)
        status, index, _, _ = rest(self.port, "GET", "/")
        scripts = re.findall(rb'src="(?:\./|/)?([^"]+\.js)"', index)
        assert status == 200 and scripts, "the start page names its script"
        self.script = "/" + scripts[0].decode()
        status, body, _, _ = rest(self.port, "GET", self.script)
        assert status == 200, status
        self.script_bytes = len(body)

    def threads(self):
        return len(os.listdir(f"/proc/{self.proc.pid}/task"))

    def health(self):
        status, _, _, took = rest(self.port, "GET", "/health")
        return status, took

    def rules(self):
        status, _, _, took = rest(self.port, "GET", "/api/rules", source=LOGGED_IN_FROM, cookie=self.cookie)
        return status, took

    def said(self, text):
        return text in service_output(self.proc)

    def stop(self):
        stop(self.proc)


class Readers:
    """`count` connections spread over READERS_FROM that each ask for `path` and then read
    `piece` bytes every `every` s (never, with no piece). With `again`, a reader the service cut
    asks again on a new connection until closed."""

    def __init__(self, port, path, count, piece=0, every=1.0, again=False):
        self.port, self.path, self.again = port, path, again
        self.done = threading.Event()
        self.lock = threading.Lock()
        self.sockets = [self.open(READERS_FROM[i % len(READERS_FROM)]) for i in range(count)]
        self.cut = 0
        self.threads = []
        if piece:
            self.threads = [threading.Thread(target=self.read, args=(i, piece, every), daemon=True)
                            for i in range(count)]
            for t in self.threads:
                t.start()

    def open(self, source):
        s = connect(self.port, source, rcvbuf=4096)
        s.sendall(f"GET {self.path} HTTP/1.1\r\nHost: x\r\n\r\n".encode())
        return s

    def read(self, i, piece, every):
        while not self.done.wait(every):
            try:
                if self.sockets[i].recv(piece):
                    continue
            except OSError:
                pass
            with self.lock:
                self.cut += 1
                if not self.again or self.done.is_set():
                    return
                self.sockets[i].close()
                try:
                    self.sockets[i] = self.open(READERS_FROM[i % len(READERS_FROM)])
                except OSError:
                    return

    def close(self):
        self.done.set()
        with self.lock:
            for s in self.sockets:
                s.close()
        for t in self.threads:
            t.join()


def read_reply(s, pause=0.0):
    """Status and body of one reply framed by its Content-Length, read 4 KiB at a time."""
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = s.recv(4096)
        assert chunk, f"closed within the head: {data[:200]!r}"
        data += chunk
    head, body = data.split(b"\r\n\r\n", 1)
    length = int(re.search(rb"(?i)\r\ncontent-length: *(\d+)", head).group(1))
    while len(body) < length:
        if pause:
            time.sleep(pause)  # a slow reader: the reply waits in the service meanwhile
        chunk = s.recv(4096)
        assert chunk, f"closed after {len(body)} of {length} bytes"
        body += chunk
    assert len(body) == length, "nothing beyond the reply"
    return int(head.split(b" ", 2)[1]), body


class Probes:
    """/health from loopback and GET /api/rules from the logged-in caller, one after the other
    while running: the slowest of each and whether any failed."""

    def __init__(self, svc):
        self.svc = svc
        self.health_max = self.rules_max = 0.0
        self.samples = 0
        self.failed = []
        self.done = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while not self.done.wait(0.25):
            try:
                status, took = self.svc.health()
                self.health_max = max(self.health_max, took)
                if status != 200:
                    self.failed.append(f"/health {status}")
                status, took = self.svc.rules()
                self.rules_max = max(self.rules_max, took)
                if status != 200:
                    self.failed.append(f"/api/rules {status}")
                self.samples += 1
            except OSError as e:
                self.failed.append(str(e))

    def stop(self):
        self.done.set()
        self.thread.join()


class Row:
    def __init__(self, name):
        self.name = name
        self.health_max = self.rules_max = 0.0
        self.threads_idle = self.threads_most = 0
        self.cut_s = None
        self.problems = []


def readers_row(svc, name, count, piece=0, every=1.0, seconds=None):
    """`count` readers of the app script (stopped, or reading `piece` bytes every `every` s) held
    until the service cuts them by the reply's pace (with `seconds`, cut readers ask again until
    then); the probes run all along."""
    row = Row(name)
    row.threads_idle = row.threads_most = svc.threads()
    probes = Probes(svc)
    t0 = time.monotonic()
    readers = Readers(svc.port, svc.script, count, piece, every, again=seconds is not None)
    try:
        wait_for(lambda: server_sockets(svc.port, READERS_FROM) >= count, what="the readers taken")
        # Every reader's reply began (its worker is done) once the probes get through after them.
        rounds = probes.samples + 4
        while (probes.samples < rounds or (seconds and time.monotonic() - t0 < seconds)) and not probes.failed:
            row.threads_most = max(row.threads_most, svc.threads())
            time.sleep(0.1)
        if seconds:
            readers.close()
            row.name += f", cut ones asking again for {seconds:.0f} s ({readers.cut} cut)"
        wait_for(lambda: server_sockets(svc.port, READERS_FROM) == 0, timeout=HANG_SECONDS * 2,
                 what="the service cutting the readers by the reply's pace")
        row.cut_s = time.monotonic() - t0
    except AssertionError as e:
        row.problems.append(str(e))
    finally:
        readers.close()
        probes.stop()
    row.health_max, row.rules_max = probes.health_max, probes.rules_max
    if probes.failed:
        row.problems.append(f"probes failed: {probes.failed[:5]}")
    if not svc.said("not read"):
        row.problems.append("no reply was logged as not read")
    return row


def keep_alive_row(svc):
    """One connection reads the app script slowly, so that its reply waits in the service, then
    asks for the manifest and the script again on the same connection."""
    row = Row("keep-alive after a reply the loop sent: script read slowly, manifest, script")
    s = connect(svc.port, READERS_FROM[0], rcvbuf=4096)
    try:
        for path, pause in ((svc.script, 0.005), ("/api/manifest", 0.0), (svc.script, 0.0)):
            s.sendall(f"GET {path} HTTP/1.1\r\nHost: x\r\n\r\n".encode())
            status, body = read_reply(s, pause)
            if status != 200 or (path == svc.script and len(body) != svc.script_bytes):
                row.problems.append(f"{path}: {status}, {len(body)} bytes")
    except (AssertionError, OSError) as e:
        row.problems.append(f"the connection did not carry on: {e}")
    finally:
        s.close()
    return row


def table(rows):
    lines = ["| readers of the app script | /health max s (0.5) | logged-in /api/rules max s (1) | "
             "threads idle / most | all cut after s | problems |",
             "|---|---|---|---|---|---|"]
    for r in rows:
        cut = "-" if r.cut_s is None else f"{r.cut_s:.1f}"
        threads = f"{r.threads_idle} / {r.threads_most}" if r.threads_idle else "-"
        lines.append(f"| {r.name} | {r.health_max:.3f} | {r.rules_max:.3f} | {threads} | {cut} | "
                     f"{'; '.join(r.problems) or 'none'} |")
    return "\n".join(lines)
