#!/usr/bin/env python3
"""Large request bodies are worked on a few at a time: while two large bodies are being read (their
clients send slowly) and two more wait, the next large one is refused at once with 503 and the
reason, and small requests from another address (/health, a small code check) are answered; once
the large ones end, a large body is taken again.
Usage: large_body_gate_test.py <service executable>
"""
import http.client
import json
import shutil
import socket
import sys
import tempfile
import threading

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from running_service import HANG_SECONDS, call, free_port, in_private_network, start_service, stop, wait_for

LARGE = 1024 * 1024  # from this size on a body is large
SLOW_FROM = "127.0.0.2"
OTHERS_FROM = "127.0.0.3"


def check_body(size):
    """A Lua code check whose JSON body is `size` bytes."""
    head = b'{"language":"lua","code":"-- '
    tail = b'"}'
    return head + b"x" * (size - len(head) - len(tail)) + tail


def post(port, address, path, body):
    """(status, error text or None) of one POST from `address`."""
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=HANG_SECONDS, source_address=(address, 0))
    try:
        c.request("POST", path, body, {"Content-Type": "application/json"})
        r = c.getresponse()
        reply = json.loads(r.read() or b"null")
        return r.status, reply.get("error") if isinstance(reply, dict) else None
    finally:
        c.close()


# Bytes a slow body sends each second: above the pace the service asks of a body (32 KiB/s after
# 5 s), so that it is slow but not cut; 2 MiB last about 50 s.
SLOW_STEP = 40 * 1024


class SlowBody:
    """A large check whose body arrives slowly, as long as the test wants."""

    def __init__(self, port):
        self.body = check_body(2 * LARGE)
        self.sent = 0
        self.socket = socket.socket()
        self.socket.settimeout(HANG_SECONDS)
        self.socket.bind((SLOW_FROM, 0))
        self.socket.connect(("127.0.0.1", port))
        self.socket.sendall((f"POST /api/rules/check HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
                             f"Content-Type: application/json\r\nContent-Length: {len(self.body)}\r\n\r\n").encode())
        self.trickle()

    def trickle(self):
        try:
            self.socket.sendall(self.body[self.sent:self.sent + SLOW_STEP])
            self.sent += SLOW_STEP
        except OSError:
            pass  # refused after its wait: the service closed it


def main():
    service = sys.argv[1]
    outer = in_private_network()
    if outer is not None:
        return outer
    tmp = tempfile.mkdtemp(prefix="tvq-large-bodies-")
    port = free_port()
    svc = None
    slow = []
    stop_trickling = threading.Event()
    trickler = None
    try:
        svc = start_service(service, tmp, port)
        # A large body that arrives whole is taken.
        assert post(port, OTHERS_FROM, "/api/rules/check", check_body(LARGE)) == (200, None)

        # Two large bodies worked on and two waiting (the default 16 workers), kept alive by
        # a piece each second, just above the pace a body must keep.
        slow = [SlowBody(port) for _ in range(4)]

        def keep_trickling():
            while not stop_trickling.wait(1.0):
                for s in slow:
                    s.trickle()
        trickler = threading.Thread(target=keep_trickling, daemon=True)
        trickler.start()

        # The next large one is refused (a probe that came before the slow ones took their
        # places is simply answered).
        refusals = []

        def refused():
            status, error = post(port, OTHERS_FROM, "/api/rules/check", check_body(LARGE))
            if status == 503:
                refusals.append(error)
            return status == 503
        wait_for(refused, what="a large body refused")
        error = refusals[0]
        assert error.startswith("busy: "), error
        assert "large request bod" in error and "try again shortly" in error, error

        # Small requests, from another address and from the same one, do not wait on them.
        assert call(port, "GET", "/health")["status"] == "ok"
        small = json.dumps({"language": "lua", "code": "return 1"}).encode()
        assert post(port, OTHERS_FROM, "/api/rules/check", small) == (200, None)
        assert post(port, SLOW_FROM, "/api/rules/check", small) == (200, None)

        # Once the large ones end, a large body is taken again.
        stop_trickling.set()
        trickler.join()
        for s in slow:
            s.socket.close()
        wait_for(lambda: post(port, OTHERS_FROM, "/api/rules/check", check_body(LARGE)) == (200, None),
                 what="a large body taken after the others ended")
    finally:
        stop_trickling.set()
        if trickler:
            trickler.join()
        for s in slow:
            s.socket.close()
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
