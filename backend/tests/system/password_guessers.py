"""Password guessers against the whole service, the shared part of the password-check test and
its bench. The service runs in a network namespace of its own; "remote" callers are addresses
added to loopback there (no loopback addresses to the service). A trusted proxy is one such
address named in "auth.trusted_proxies"; a client behind it is told by "X-Forwarded-For"."""
import http.client
import json
import subprocess
import threading
import time

from running_service import HANG_SECONDS

PASSWORD = "right horse battery"
WRONG = "wrong guess"


def add_addresses(addresses):
    script = "".join(f"address add {a}/32 dev lo\n" for a in addresses)
    subprocess.run(["ip", "-batch", "-"], input=script.encode(), check=True)


def config(proxy):
    """The service's configuration: reachable from the namespace's addresses, `proxy` trusted."""
    return f"[http]\nhost = 0.0.0.0\n[auth]\ntrusted_proxies = {proxy}\n"


class Answer:
    def __init__(self, status, retry_after, body, seconds, cookie=""):
        self.status, self.retry_after, self.body, self.seconds = status, retry_after, body, seconds
        self.cookie = cookie  # "name=value" of a Set-Cookie, or ""

    def __repr__(self):
        return f"{self.status} Retry-After={self.retry_after} {self.body} in {self.seconds:.2f} s"

    @property
    def busy(self):
        """A busy refusal: 503 with a Retry-After, the password not checked."""
        return self.status == 503 and self.retry_after is not None


def ask(port, method, path, body=None, source="127.0.0.1", headers=None, timeout=HANG_SECONDS):
    t0 = time.monotonic()
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout, source_address=(source, 0))
    try:
        all_headers = {"Content-Type": "application/json", **(headers or {})}
        c.request(method, path, json.dumps(body) if body is not None else None, all_headers)
        r = c.getresponse()
        raw = r.read()
        try:
            answer = json.loads(raw or b"null")
        except ValueError:
            answer = raw[:200]
        cookie = (r.getheader("Set-Cookie") or "").split(";", 1)[0]
        return Answer(r.status, r.getheader("Retry-After"), answer, time.monotonic() - t0, cookie)
    finally:
        c.close()


def login(port, source, password, headers=None, timeout=HANG_SECONDS):
    return ask(port, "POST", "/api/login", {"password": password}, source, headers, timeout)


def forwarded_for(client):
    return {"X-Forwarded-For": client}


class Guessers:
    """Threads sending wrong passwords, each from its source with its headers, back to back
    (after `pause` s), whatever the answer says; counts the answers by status."""

    def __init__(self, port, callers, pause=0.0):
        self.counts = {}
        self.busy_answer = None  # the first busy refusal's answer
        self._lock = threading.Lock()
        self._stop = threading.Event()
        self._threads = [threading.Thread(target=self._guess, args=(port, source, headers, pause), daemon=True)
                         for source, headers in callers]
        for t in self._threads:
            t.start()

    def _count(self, key):
        with self._lock:
            self.counts[key] = self.counts.get(key, 0) + 1

    def _guess(self, port, source, headers, pause):
        while not self._stop.is_set():
            try:
                a = login(port, source, WRONG, headers)
                if a.busy and self.busy_answer is None:
                    self.busy_answer = a
                self._count("busy" if a.busy else a.status)
            except OSError:
                self._count("error")
            if pause:
                self._stop.wait(pause)

    def seen(self, key):
        with self._lock:
            return self.counts.get(key, 0)

    def close(self):
        self._stop.set()
        for t in self._threads:
            t.join(HANG_SECONDS)
