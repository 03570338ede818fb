"""Browsers that send a message slowly while the store is busy: each reads everything it is sent
and sends one ping message trickled over `send_seconds` (inside the 60 s whole-message deadline),
while client threads add store entries of 32 KB values, each a new one (every browser is sent each,
none replaces another waiting in its queue). Counts the browsers answered with their pong and the service's "fell behind" / "cut" lines."""
import json
import os
import socket
import struct
import threading
import time

from noisy_crowd import post
from running_service import HANG_SECONDS, data_root

FEED_FROM = "127.0.0.253"


class TalkingBrowser:
    def __init__(self, port, address, message_bytes):
        self.pong = False
        self.received = 0
        self.ended = False
        self.s = socket.create_connection(("127.0.0.1", port), timeout=HANG_SECONDS, source_address=(address, 0))
        self.s.sendall((f"GET /ws HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
        text = json.dumps({"type": "tolvareen.ping", "pad": "p" * message_bytes}).encode()
        mask = os.urandom(4)
        head = bytes([0x81, 0xFE]) + struct.pack(">H", len(text)) + mask if len(text) < 65536 else \
            bytes([0x81, 0xFF]) + struct.pack(">Q", len(text)) + mask
        self.frame = head + bytes(b ^ mask[i % 4] for i, b in enumerate(text))
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        buffered = b""
        try:
            while True:
                piece = self.s.recv(65536)
                if not piece:
                    break
                self.received += len(piece)
                window = buffered + piece
                if b"tolvareen.pong" in window:
                    self.pong = True
                buffered = window[-64:]
        except OSError:
            pass
        self.ended = True

    def trickle(self, seconds):
        gap = seconds / len(self.frame)
        start = time.monotonic()
        for i in range(len(self.frame)):
            self.s.sendall(self.frame[i:i + 1])
            time.sleep(max(0.0, start + (i + 1) * gap - time.monotonic()))


def feed(port, stopping, k):
    i = 0
    while not stopping.is_set():
        try:
            post(port, "/api/store/store", {"protocol": "udp", "ip": "10.1.1.1", "path": f"/busy/{k}/{i}",
                                            "value": "v" * 32000 + str(i)}, source=FEED_FROM)
        except OSError:
            stopping.wait(0.05)
        i += 1


def log_lines(tmp, words):
    try:
        with open(os.path.join(data_root(tmp), "data", "tolvareen.log"), errors="replace") as f:
            return sum(1 for line in f if any(w in line for w in words))
    except OSError:
        return 0


def run(port, tmp, browsers=50, send_seconds=55.0, message_bytes=600, feeders=8):
    stopping = threading.Event()
    threads = [threading.Thread(target=feed, args=(port, stopping, k), daemon=True) for k in range(feeders)]
    for t in threads:
        t.start()
    crowd = [TalkingBrowser(port, f"127.0.0.{10 + i % 40}", message_bytes) for i in range(browsers)]
    senders = [threading.Thread(target=b.trickle, args=(send_seconds,), daemon=True) for b in crowd]
    started = time.monotonic()
    for t in senders:
        t.start()
    for t in senders:
        t.join()
    deadline = time.monotonic() + HANG_SECONDS
    while time.monotonic() < deadline and not all(b.pong or b.ended for b in crowd):
        time.sleep(0.2)
    took = time.monotonic() - started
    stopping.set()
    for t in threads:
        t.join()
    answered = sum(b.pong for b in crowd)
    received = sum(b.received for b in crowd)
    for b in crowd:
        b.s.close()
    ended = sum(b.ended and not b.pong for b in crowd)
    return {"browsers": browsers, "answered": answered, "ended": ended, "took": took, "received_mb": received / 1e6,
            "behind": log_lines(tmp, ["fell behind"]), "cut": log_lines(tmp, ["cut: no whole message"])}
