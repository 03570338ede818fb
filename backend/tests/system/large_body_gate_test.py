#!/usr/bin/env python3
"""Large request bodies share a budget of bytes, not a number of places:
- two 2 MB imports sent slowly (40 KB/s, within the pace a body must keep) hold only their own
  bytes: a third 2 MB import and a 1.5 MB variable write made meanwhile are answered 200, and so
  are the slow ones once whole;
- four chunked bodies trickled from loopback a byte a second hold a step each: a 4 MB import made
  meanwhile is answered 200 (how soon is a bench figure, see bench/front-slow-clients).
Usage: large_body_gate_test.py <service executable>
"""
import json
import shutil
import sys
import tempfile
import threading

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from front_slow_clients import MIB, Trickle, big_code, call, connect
from running_service import free_port, in_private_network, start_service, stop

SLOW_FROM = ["127.0.0.2", "127.0.0.3"]
TRICKLERS_FROM = ["127.0.0.4", "127.0.0.5", "127.0.0.6", "127.0.0.7"]
OTHERS_FROM = "127.0.0.8"
# Bytes a slow body sends each second: above the pace the service asks of a body, so that it is
# slow but never cut.
SLOW_STEP = 40 * 1000


class SlowImport:
    """An import whose body arrives at SLOW_STEP bytes a second until send_rest() sends the rest."""

    def __init__(self, port, source, body):
        self.body, self.sent = body, 0
        self.socket = connect(port, source)
        self.socket.sendall((f"POST /api/config/import HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nContent-Type: application/json\r\n"
                             f"Content-Length: {len(body)}\r\nConnection: close\r\n\r\n").encode())
        self.step()

    def step(self):
        piece = self.body[self.sent:min(self.sent + SLOW_STEP, len(self.body) - 1)]
        self.socket.sendall(piece)  # the last byte is kept for send_rest()
        self.sent += len(piece)

    def send_rest(self):
        self.socket.sendall(self.body[self.sent:])
        self.sent = len(self.body)

    def answer(self):
        """The answer's status line."""
        answer = b""
        while b"\r\n" not in answer:
            piece = self.socket.recv(4096)
            if not piece:
                break
            answer += piece
        self.socket.close()
        return answer.split(b"\r\n", 1)[0].decode()


def import_doc(port, rules):
    """An append import of the service's own export cut to the rules named."""
    status, export, _ = call(port, "GET", "/api/config/export")
    assert status == 200, status
    def wanted(entry):
        text = json.dumps(entry)
        return not any(f'"big{i}"' in text and f"big{i}" not in rules for i in range(2))
    config = {k: ([e for e in v if wanted(e)] if isinstance(v, list) else v) for k, v in export.items()}
    return json.dumps({"config": config, "mode": "append"}).encode()


def main():
    outer = in_private_network()
    if outer is not None:
        return outer
    tmp = tempfile.mkdtemp(prefix="tvq-large-bodies-")
    port = free_port()
    svc = None
    slow = []
    tricklers = None
    keep_going = threading.Event()
    stepper = None
    try:
        svc = start_service(sys.argv[1], tmp, port)
        for i in range(2):
            status, reply, _ = call(port, "POST", "/api/store/rule", {"name": f"big{i}"})
            assert status == 200, reply
            status, reply, _ = call(port, "POST", "/api/store/code",
                                    {"kind": "rule", "id": reply["id"], "code": big_code(2 * MIB - 4096, i)})
            assert status == 200 and reply["ok"], reply
        two_mb = import_doc(port, {"big0"})
        four_mb = import_doc(port, {"big0", "big1"})
        assert 2 * MIB - 8192 < len(two_mb) < 2 * MIB + 65536 and len(four_mb) > 4 * MIB - 16384, \
            (len(two_mb), len(four_mb))

        # Two slow imports hold their bytes, at 40 KB/s, while the others are made.
        slow = [SlowImport(port, source, two_mb) for source in SLOW_FROM]

        def keep_stepping():
            while not keep_going.wait(1.0):
                for s in slow:
                    s.step()
        stepper = threading.Thread(target=keep_stepping, daemon=True)
        stepper.start()
        status, reply, third_s = call(port, "POST", "/api/config/import", raw=two_mb, source=OTHERS_FROM)
        assert status == 200, (status, reply)
        status, reply, write_s = call(port, "PUT", "/api/vars/1", {"name": "large", "value": "v" * (3 * MIB // 2)},
                                      source=OTHERS_FROM)
        assert status == 200, (status, reply)
        print(f"beside two slow 2 MB imports: a third in {third_s:.2f} s, a 1.5 MB variable write in {write_s:.2f} s")
        keep_going.set()
        stepper.join()
        # Both bodies end before either answer is read: a body waiting on the other's import
        # would keep a gap of its own.
        for s in slow:
            s.send_rest()
        answers = [s.answer() for s in slow]
        assert all(" 200 " in a for a in answers), answers

        # Four chunked tricklers beside a 4 MB import.
        head = (f"POST /api/config/import HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nContent-Type: application/json\r\n"
                "Transfer-Encoding: chunked\r\n\r\n")
        tricklers = Trickle(port, TRICKLERS_FROM, head, b"1\r\n \r\n", 1.0)
        status, reply, import_s = call(port, "POST", "/api/config/import", raw=four_mb, source=OTHERS_FROM)
        assert status == 200, (status, reply)
        print(f"beside four chunked tricklers: a 4 MB import in {import_s:.2f} s")
    finally:
        keep_going.set()
        if stepper:
            stepper.join()
        for s in slow:
            s.socket.close()
        if tricklers:
            tricklers.close()
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
