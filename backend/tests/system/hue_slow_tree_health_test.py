#!/usr/bin/env python3
"""A Hue bridge that answers one byte a second and never ends, and 40 clients from two
addresses asking the node's tree over and over: /health from a third address still answers
while tree requests are pending, and the bridge sees every connection let go.
Usage: hue_slow_tree_health_test.py <service executable>"""
import shutil
import socket
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from running_service import free_port, in_private_network, request, start_service, stop, wait_for
from tree_flood import HEALTH_SOURCE, TreeFlood, get

GENEROUS = 60  # seconds; only a hang reaches it


class TricklingBridge:
    """Accepts on 127.0.0.1, reads the request line, then trickles a reply that never ends."""

    def __init__(self):
        self.server = socket.socket()
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(128)
        self.port = self.server.getsockname()[1]
        self.lock = threading.Lock()
        self.tree_reads = 0          # "/config" requests: the first of every tree read
        self.open = 0
        self.hung_up = 0
        self.tree_read_seen = threading.Event()
        self.stopping = threading.Event()
        threading.Thread(target=self.accept_loop, daemon=True).start()

    def accept_loop(self):
        while not self.stopping.is_set():
            self.server.settimeout(0.2)
            try:
                conn, _ = self.server.accept()
            except OSError:
                continue
            threading.Thread(target=self.serve, args=(conn,), daemon=True).start()

    def serve(self, conn):
        with self.lock:
            self.open += 1
        try:
            head = b""
            conn.settimeout(GENEROUS)
            while b"\r\n" not in head:
                data = conn.recv(4096)
                if not data:
                    return
                head += data
            if head.split(b" ")[1].endswith(b"/config"):
                with self.lock:
                    self.tree_reads += 1
                self.tree_read_seen.set()
            reply = b"HTTP/1.1 200 OK\r\nX-Slow: "
            at = 0
            while not self.stopping.is_set():
                conn.sendall(reply[at:at + 1] if at < len(reply) else b"a")
                at += 1
                time.sleep(1)
        except OSError:
            pass
        finally:
            conn.close()
            with self.lock:
                self.open -= 1
                self.hung_up += 1

    def close(self):
        self.stopping.set()
        self.server.close()


def main():
    service = sys.argv[1]
    outer = in_private_network()
    if outer is not None:
        return outer
    tmp = tempfile.mkdtemp(prefix="tvq-hue-slow-")
    port = free_port()
    bridge = TricklingBridge()
    svc = None
    flood = None
    try:
        svc = start_service(service, tmp, port)
        code, created = request(port, "POST", "/api/nodes", {"type": "hue", "name": "slow bridge",
                                                             "ip": "127.0.0.1", "port": bridge.port,
                                                             "password": "token1"})
        assert code in (200, 201) and created.get("ok"), created
        flood = TreeFlood(port, f"/api/nodes/{created['id']}/tree")
        flood.start()
        assert bridge.tree_read_seen.wait(GENEROUS), "no tree read reached the bridge"

        for _ in range(5):
            wait_for(flood.pending, timeout=GENEROUS, what="a pending tree request")
            status, body = get(port, "/health", HEALTH_SOURCE)
            assert status == 200, (status, body)

        # Another tree read began after the first one's deadline: none holds the bridge for ever.
        wait_for(lambda: bridge.tree_reads >= 2, timeout=GENEROUS, what="a second tree read")
        assert flood.stop(), "a tree request never came back"
        assert not flood.failures, flood.failures[:5]
        wait_for(lambda: bridge.open == 0, timeout=GENEROUS, what="every bridge connection let go")
        assert get(port, "/health", HEALTH_SOURCE)[0] == 200
        stop(svc)  # SIGTERM; fails unless it ends within 10 s with exit code 0
        svc = None
    finally:
        if flood:
            flood.stop()
        stop(svc)
        bridge.close()
        shutil.rmtree(tmp, ignore_errors=True)
    print("ok", flood.answered, "tree answers")


if __name__ == "__main__":
    sys.exit(main())
