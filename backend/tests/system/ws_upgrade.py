"""A WebSocket upgrade made by hand on a plain socket, for tests that hold many live connections
without a client library's threads or buffers."""
import json
import socket

from running_service import HANG_SECONDS


def upgrade(port, source, headers=""):
    """A WebSocket upgrade from `source` with `headers` (lines ending in CRLF) added: (socket or
    None, status, error text of a refusal)."""
    s = socket.socket()
    s.settimeout(HANG_SECONDS)
    s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    s.sendall((f"GET /ws HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               f"Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n{headers}\r\n").encode())
    head = b""
    while b"\r\n\r\n" not in head:
        chunk = s.recv(4096)
        assert chunk, f"connection closed before the answer: {head!r}"
        head += chunk
    status = int(head.split(b" ", 2)[1])
    if status == 101:
        return s, status, None
    body = head.split(b"\r\n\r\n", 1)[1]
    while True:
        chunk = s.recv(4096)
        if not chunk:
            break
        body += chunk
    s.close()
    return None, status, json.loads(body)["error"]
