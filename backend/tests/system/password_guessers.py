"""Password guessers against the whole service, the shared part of the password-check tests and
their bench. The service runs in a network namespace of its own; "remote" callers are addresses
added to loopback there (no loopback addresses to the service). A trusted proxy is one such
address named in "auth.trusted_proxies"; a client behind it is told by "X-Forwarded-For". A flood
guesses from a fresh address each time: every address of FLOOD_V4 and FLOOD_V6 is local (a route
of kind local on loopback), and a caller binds to any of them."""
import http.client
import itertools
import json
import multiprocessing
import random
import socket
import subprocess
import threading
import time

from running_service import HANG_SECONDS

PASSWORD = "right horse battery"
WRONG = "wrong guess"
DEVICE_COOKIE = "tvq_device"
FLOOD_V4 = "10.88.0.0/16"
FLOOD_V6 = "fd00:77::/64"
IP_FREEBIND = 15  # from <linux/in.h>; the socket module does not name it


def add_addresses(addresses):
    script = "".join(f"address add {a}/32 dev lo\n" for a in addresses)
    subprocess.run(["ip", "-batch", "-"], input=script.encode(), check=True)


def add_flood_networks():
    subprocess.run(["ip", "route", "add", "local", FLOOD_V4, "dev", "lo"], check=True)
    subprocess.run(["ip", "-6", "route", "add", "local", FLOOD_V6, "dev", "lo"], check=True)


def flood_sources(v6_every=5):
    """A source address for each guess, never the same twice in a row: IPv4 ones in rotation over
    16,000 addresses of FLOOD_V4, and every `v6_every`th a fresh one of the one IPv6 /64."""
    counter = itertools.count()
    lock = threading.Lock()

    def next_source():
        with lock:
            n = next(counter)
        if n % v6_every == v6_every - 1:
            return "fd00:77::" + ":".join(f"{random.getrandbits(16):x}" for _ in range(4))
        n = n % 16000
        return f"10.88.{n // 250}.{n % 250 + 1}"
    return next_source


def config(proxy, host="0.0.0.0"):
    """The service's configuration: reachable from the namespace's addresses ("::" for IPv6 ones
    too), `proxy` trusted."""
    return f"[http]\nhost = {host}\n[auth]\ntrusted_proxies = {proxy}\n"


class _Connection(http.client.HTTPConnection):
    """From the source address given, local or not (IP_FREEBIND: a flood's address of a local route)."""

    def connect(self):
        family = socket.AF_INET6 if ":" in self.host else socket.AF_INET
        s = socket.socket(family, socket.SOCK_STREAM)
        try:
            s.setsockopt(socket.SOL_IP, IP_FREEBIND, 1)
            s.settimeout(self.timeout)
            s.bind(self.source_address)
            s.connect((self.host, self.port))
        except BaseException:
            s.close()
            raise
        self.sock = s


class Answer:
    def __init__(self, status, retry_after, body, seconds, cookies=()):
        self.status, self.retry_after, self.body, self.seconds = status, retry_after, body, seconds
        self.cookies = dict(c.split(";", 1)[0].split("=", 1) for c in cookies)  # of Set-Cookie: name -> value
        self.cookie = "=".join(next(iter(self.cookies.items()), ()))  # the first "name=value", or ""

    def __repr__(self):
        return f"{self.status} Retry-After={self.retry_after} {self.body} in {self.seconds:.2f} s"

    @property
    def busy(self):
        """A busy refusal: 503 with a Retry-After, the password not checked."""
        return self.status == 503 and self.retry_after is not None


def ask(port, method, path, body=None, source="127.0.0.1", headers=None, timeout=HANG_SECONDS):
    t0 = time.monotonic()
    c = _Connection("::1" if ":" in source else "127.0.0.1", port, timeout=timeout, source_address=(source, 0))
    try:
        all_headers = {"Content-Type": "application/json", **(headers or {})}
        c.request(method, path, json.dumps(body) if body is not None else None, all_headers)
        r = c.getresponse()
        raw = r.read()
        try:
            answer = json.loads(raw or b"null")
        except ValueError:
            answer = raw[:200]
        return Answer(r.status, r.getheader("Retry-After"), answer, time.monotonic() - t0,
                      r.headers.get_all("Set-Cookie") or ())
    finally:
        c.close()


def login(port, source, password, headers=None, timeout=HANG_SECONDS):
    return ask(port, "POST", "/api/login", {"password": password}, source, headers, timeout)


def forwarded_for(client):
    return {"X-Forwarded-For": client}


class Browser:
    """A browser at one address that keeps the device cookie its logins set; it sends that alone
    (as after its session ended), so each login is the password check of a known browser."""

    def __init__(self, port, source):
        self.port, self.source, self.device = port, source, ""

    def login(self, timeout=HANG_SECONDS):
        a = login(self.port, self.source, PASSWORD,
                  {"Cookie": f"{DEVICE_COOKIE}={self.device}"} if self.device else None, timeout)
        self.device = a.cookies.get(DEVICE_COOKIE, self.device)
        return a


class Guessers:
    """Threads sending wrong passwords, each from its source (an address, or a function giving the
    next one) with its headers, back to back (after `pause` s), whatever the answer says; counts
    the answers by status."""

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
                a = login(port, source() if callable(source) else source, WRONG, headers)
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


def login_burst(port, sources):
    """A right login from each source, all at the same moment: (the answers in order, seconds until
    the last came)."""
    answers = [None] * len(sources)
    start = threading.Barrier(len(sources) + 1)

    def one(i):
        start.wait()
        answers[i] = login(port, sources[i], PASSWORD)

    threads = [threading.Thread(target=one, args=(i,)) for i in range(len(sources))]
    for t in threads:
        t.start()
    start.wait()
    t0 = time.monotonic()
    for t in threads:
        t.join()
    return answers, time.monotonic() - t0


def _flood_process(port, connections, stop, counts):
    random.seed()  # not the parent's sequence of IPv6 addresses
    crowd = Guessers(port, [(flood_sources(), None)] * connections)
    stop.wait()
    crowd.close()
    counts.put(crowd.counts)


class Flood:
    """`connections` guessers, each guess from a fresh address (flood_sources), in two processes
    of their own so that the interpreter does not pace them. close() gives the answers' counts."""

    def __init__(self, port, connections=300, processes=2):
        self._stop = multiprocessing.Event()
        self._counts = multiprocessing.Queue()
        self._processes = [multiprocessing.Process(target=_flood_process,
                                                   args=(port, connections // processes, self._stop, self._counts))
                           for _ in range(processes)]
        for p in self._processes:
            p.start()

    def close(self):
        self._stop.set()
        counts = {}
        for _ in self._processes:
            for k, v in self._counts.get(timeout=2 * HANG_SECONDS).items():
                counts[k] = counts.get(k, 0) + v
        for p in self._processes:
            p.join(HANG_SECONDS)
        return counts


def flood_beside_browsers(port, browsers, seconds, connections=300, every=6.0):
    """Each browser logs in once, then a Flood runs for `seconds` while each browser logs in again
    every `every` s (staggered) and loopback asks for /health every 0.1 s: (the /health times,
    the browsers' answers during the flood, the guessers' counts)."""
    for b in browsers:
        a = b.login()
        assert a.status == 200 and b.device, (b.source, a)
    health, logins = [], []
    done = threading.Event()

    def probe():
        while not done.is_set():
            a = ask(port, "GET", "/health", source="::1")
            health.append(a.seconds if a.status == 200 else float("inf"))
            done.wait(0.1)

    def browse(i, b):
        done.wait(every * i / len(browsers))
        while not done.is_set():
            started = time.monotonic()
            logins.append(b.login())
            done.wait(max(0.0, every - (time.monotonic() - started)))

    flood = Flood(port, connections)
    try:
        time.sleep(2)  # the flood under way
        threads = [threading.Thread(target=probe)] + [threading.Thread(target=browse, args=(i, b))
                                                     for i, b in enumerate(browsers)]
        for t in threads:
            t.start()
        time.sleep(seconds)
        done.set()
        for t in threads:
            t.join()
    finally:
        done.set()
        counts = flood.close()
    return health, logins, counts


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * p))] if ordered else float("nan")
