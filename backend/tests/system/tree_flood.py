"""Clients that ask one node's tree over and over from two loopback addresses, as a viewer's
browsers may, and the plain GET that they and the /health checks use."""
import http.client
import json
import threading

from running_service import HANG_SECONDS

SOURCES = ("127.0.0.2", "127.0.0.3")
HEALTH_SOURCE = "127.0.0.4"  # a third address, apart from the tree clients


def get(port, path, source, timeout=HANG_SECONDS):
    """One GET from `source`; gives (status, body)."""
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout, source_address=(source, 0))
    try:
        conn.request("GET", path)
        resp = conn.getresponse()
        return resp.status, resp.read()
    finally:
        conn.close()


class TreeFlood:
    """`clients` threads, alternating between the two source addresses, each asking `tree_path`
    again as soon as its last answer came."""

    def __init__(self, port, tree_path, clients=40):
        self.port = port
        self.tree_path = tree_path
        self.lock = threading.Lock()
        self.in_flight = 0
        self.answered = 0
        self.failures = []
        self.stopping = threading.Event()
        self.threads = [threading.Thread(target=self.ask, args=(SOURCES[i % 2],), daemon=True)
                        for i in range(clients)]

    def start(self):
        for thread in self.threads:
            thread.start()

    def ask(self, source):
        while not self.stopping.is_set():
            with self.lock:
                self.in_flight += 1
            try:
                status, body = get(self.port, self.tree_path, source)
                if status != 200:
                    self.failures.append(f"tree answered {status}")
                json.loads(body)
            except Exception as e:  # noqa: BLE001 - reported by the test
                self.failures.append(f"tree request failed: {e!r}")
            finally:
                with self.lock:
                    self.in_flight -= 1
                    self.answered += 1

    def pending(self):
        with self.lock:
            return self.in_flight > 0

    def stop(self):
        """Stops the clients and waits for each one's last answer; false if one never came."""
        self.stopping.set()
        for thread in self.threads:
            thread.join(HANG_SECONDS)
        return not any(thread.is_alive() for thread in self.threads)
