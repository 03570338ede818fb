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
    (as after its session ended), so each login is the password check of a known browser. One
    that does not keep it (`keeps=False`: a cleared browser) logs in as a new browser each time."""

    def __init__(self, port, source, keeps=True):
        self.port, self.source, self.device, self.keeps = port, source, "", keeps

    def login(self, timeout=HANG_SECONDS):
        a = login(self.port, self.source, PASSWORD,
                  {"Cookie": f"{DEVICE_COOKIE}={self.device}"} if self.device else None, timeout)
        if self.keeps:
            self.device = a.cookies.get(DEVICE_COOKIE, self.device)
        return a


class Guessers:
    """Threads sending wrong passwords (or `password`), each from its source (an address, or a
    function giving the next one) with its headers, back to back (after `pause` s), whatever the
    answer says; counts the answers by status."""

    def __init__(self, port, callers, pause=0.0, password=WRONG):
        self.password = password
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
                a = login(port, source() if callable(source) else source, self.password, headers)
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
        return self.counts


def login_until_in(port, source, headers=None):
    """A right login, sent again after each busy refusal's Retry-After: (the last answer, the busy
    refusals before it). The answer's `seconds` are timed from the first try, `slowest_try` is the
    slowest single answer on the way."""
    refusals, slowest, started = 0, 0.0, time.monotonic()
    while True:
        a = login(port, source, PASSWORD, headers)
        slowest = max(slowest, a.seconds)
        # A burst of 40 checks on two starved cores takes about a minute: only a hang waits three.
        if not a.busy or time.monotonic() - started > 3 * HANG_SECONDS:
            a.seconds, a.slowest_try = time.monotonic() - started, slowest
            return a, refusals
        refusals += 1
        time.sleep(float(a.retry_after))


def login_burst(port, sources, retry=False):
    """A right login from each source, all at the same moment, each sent again after a busy
    refusal's Retry-After when `retry`: (the answers in order, seconds until the last came, the
    busy refusals on the way)."""
    answers = [None] * len(sources)
    refusals = [0] * len(sources)
    start = threading.Barrier(len(sources) + 1)

    def one(i):
        start.wait()
        if retry:
            answers[i], refusals[i] = login_until_in(port, sources[i])
        else:
            answers[i] = login(port, sources[i], PASSWORD)

    threads = [threading.Thread(target=one, args=(i,)) for i in range(len(sources))]
    for t in threads:
        t.start()
    start.wait()
    t0 = time.monotonic()
    for t in threads:
        t.join()
    return answers, time.monotonic() - t0, sum(refusals)


def _flood_process(port, connections, stop, counts, callers, password, pause):
    random.seed()  # not the parent's sequence of IPv6 addresses
    callers = callers or [(flood_sources(), None)]
    crowd = Guessers(port, [callers[i % len(callers)] for i in range(connections)], pause, password)
    stop.wait()
    crowd.close()
    counts.put(crowd.counts)


class Flood:
    """`connections` guessers, each guess from a fresh address (flood_sources), or each from one of
    `callers` ((address, headers) pairs, in turn) sending `password`, again `pause` s after each
    answer, in two processes of their own so that the interpreter does not pace them. close() gives
    the answers' counts."""

    def __init__(self, port, connections=300, processes=2, callers=None, password=WRONG, pause=0.0):
        self._stop = multiprocessing.Event()
        self._counts = multiprocessing.Queue()
        self._processes = [multiprocessing.Process(target=_flood_process,
                                                   args=(port, connections // processes, self._stop, self._counts,
                                                         callers[k::processes] if callers else None, password,
                                                         pause))
                           for k in range(processes)]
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


def sessions_crowd(port, sources, connections):
    """A Flood of the sessions logged in from `sources`, `connections` in all, each sending the
    right password with its session cookie alone, back to back."""
    callers = []
    for source in sources:
        a = login(port, source, PASSWORD)
        assert a.status == 200, a
        callers.append((source, {"Cookie": f"tvq_session={a.cookies['tvq_session']}"}))
    return Flood(port, connections, callers=callers, password=PASSWORD)


def flood_beside_browsers(port, browsers, seconds, connections=300, every=6.0, crowd=None, retry=False):
    """Each browser logs in once, then a Flood (or what `crowd` () starts, closed the same way)
    runs for `seconds` while each browser logs in again every `every` s (staggered), sent again
    after each busy refusal's Retry-After when `retry`, and loopback asks for /health every 0.1 s:
    (the /health times, the browsers' answers during the flood, each timed from its first try and
    with the slowest single answer on the way as `slowest_try`, the crowd's counts)."""
    for b in browsers:
        a = b.login()
        assert a.status == 200 and (b.device or not b.keeps), (b.source, a)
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
            a = b.login()
            slowest = a.seconds
            while retry and a.busy and time.monotonic() - started < HANG_SECONDS:
                time.sleep(float(a.retry_after))  # told to come back: it does, until it is in
                a = b.login()
                slowest = max(slowest, a.seconds)
            a.seconds, a.slowest_try = time.monotonic() - started, slowest
            logins.append(a)
            done.wait(max(0.0, every - (time.monotonic() - started)))

    flood = crowd() if crowd else Flood(port, connections)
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


def logins_beside_sessions(port, sessions, known, new, connections, seconds):
    """Browsers with a device cookie at `known` and without at `new` log in every 6 s (again after a
    busy refusal's Retry-After) for `seconds` beside a sessions_crowd of the sessions of `sessions`:
    (the browsers' answers, as flood_beside_browsers gives them, the sessions' answers by status)."""
    browsers = [Browser(port, s) for s in known] + [Browser(port, s, keeps=False) for s in new]
    _, logins, counts = flood_beside_browsers(port, browsers, seconds, every=6.0, retry=True,
                                              crowd=lambda: sessions_crowd(port, sessions, connections))
    return logins, counts


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * p))] if ordered else float("nan")
