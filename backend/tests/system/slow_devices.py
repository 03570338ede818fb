"""Devices on 127.0.0.1 that hold their client: a TCP device that answers one byte at a time,
slowly and never to the end; a UDP device that drops everything, or answers each datagram with
single bytes, slowly; a mail server that offers STARTTLS and then stays silent or trickles; an
Ember+ provider that keeps its connection alive but never answers a directory request.

Each one counts the connections (or datagrams) it was given, so a test can wait for an exchange
to reach it. One thread per device serves every connection."""
import select
import socket
import threading
import time

TRICKLE_SECONDS = 0.3  # between two bytes of a trickling answer


class _TcpDevice:
    """Accepts every connection; `on_data(conn, bytes)` sees what a client sends and
    `on_tick(conn)` runs every TRICKLE_SECONDS per open connection."""

    def __init__(self):
        self.server = socket.socket()
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(128)
        self.port = self.server.getsockname()[1]
        self.lock = threading.Lock()
        self._connections = 0
        self.clients = {}  # socket -> per-connection state
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def new_state(self):
        return {}

    def on_data(self, conn, state, data):
        pass

    def on_tick(self, conn, state):
        pass

    def _drop(self, conn):
        conn.close()
        with self.lock:
            self.clients.pop(conn, None)

    def _serve(self):
        next_tick = time.monotonic() + TRICKLE_SECONDS
        while not self.stopping.is_set():
            with self.lock:
                watched = list(self.clients)
            wait = max(0.0, next_tick - time.monotonic())
            ready, _, _ = select.select([self.server] + watched, [], [], wait)
            for conn in [c for c in ready if c is not self.server]:
                try:
                    data = conn.recv(65536)
                except OSError:
                    data = b""
                if not data:
                    self._drop(conn)
                    continue
                try:
                    self.on_data(conn, self.clients[conn], data)
                except OSError:
                    self._drop(conn)
            if self.server in ready:
                conn, _ = self.server.accept()
                with self.lock:
                    self.clients[conn] = self.new_state()
                    self._connections += 1
                self._greet(conn)
            if time.monotonic() >= next_tick:
                next_tick = time.monotonic() + TRICKLE_SECONDS
                with self.lock:
                    current = list(self.clients.items())
                for conn, state in current:
                    try:
                        self.on_tick(conn, state)
                    except OSError:
                        self._drop(conn)
        for conn in list(self.clients):
            conn.close()

    def _greet(self, conn):
        try:
            self.on_connect(conn, self.clients[conn])
        except OSError:
            self._drop(conn)

    def on_connect(self, conn, state):
        pass

    def connections(self):
        with self.lock:
            return self._connections

    def open_now(self):
        with self.lock:
            return len(self.clients)

    def close(self):
        self.stopping.set()
        self.thread.join()
        self.server.close()


class TricklingDevice(_TcpDevice):
    """Answers every connection with `prefix` and then endless filler, one byte per tick, and
    never finishes: a whole-exchange deadline must end the wait, not the time between bytes.
    With `after`, the trickle starts only once the client sent that many bytes."""

    def __init__(self, prefix=b"", filler=b"a", after=0):
        self.prefix = prefix
        self.filler = filler
        self.after = after
        super().__init__()

    def new_state(self):
        return {"sent": 0, "heard": 0}

    def on_data(self, conn, state, data):
        state["heard"] += len(data)

    def on_tick(self, conn, state):
        if state["heard"] < self.after:
            return
        i = state["sent"]
        byte = self.prefix[i:i + 1] if i < len(self.prefix) else self.filler
        conn.send(byte)
        state["sent"] += 1


class StartTlsMailServer(_TcpDevice):
    """An SMTP server that greets, offers STARTTLS, says go ahead, and then stays silent
    (`trickle` False) or sends a TLS handshake's worth of junk one byte at a time."""

    def __init__(self, trickle=False):
        self.trickle = trickle
        super().__init__()

    def new_state(self):
        return {"buffer": b"", "tls": False}

    def on_connect(self, conn, state):
        conn.send(b"220 mail.test ESMTP\r\n")

    def on_data(self, conn, state, data):
        if state["tls"]:
            return
        state["buffer"] += data
        while b"\r\n" in state["buffer"]:
            line, state["buffer"] = state["buffer"].split(b"\r\n", 1)
            verb = line[:4].upper()
            if verb in (b"EHLO", b"HELO"):
                conn.send(b"250-mail.test\r\n250 STARTTLS\r\n")
            elif line.upper().startswith(b"STARTTLS"):
                conn.send(b"220 go ahead\r\n")
                state["tls"] = True
                return
            else:
                conn.send(b"250 ok\r\n")

    def on_tick(self, conn, state):
        if self.trickle and state["tls"]:
            conn.send(b"\x16")


def _s101_crc(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0x8408 if crc & 1 else crc >> 1
    return (~crc) & 0xFFFF


def _s101_frame(payload):
    crc = _s101_crc(payload)
    out = bytearray([0xFE])
    for b in payload + bytes([crc & 0xFF, crc >> 8]):
        if b >= 0xF8:
            out += bytes([0xFD, b ^ 0x20])
        else:
            out.append(b)
    out.append(0xFF)
    return bytes(out)


class EmberNoDirectory(_TcpDevice):
    """An Ember+ provider that answers every S101 keep-alive, so its connection looks alive,
    and never answers a directory request."""

    KEEP_ALIVE_RESPONSE = _s101_frame(bytes([0x00, 0x0E, 0x02, 0x01]))

    def new_state(self):
        return {"frame": None}

    def on_data(self, conn, state, data):
        for b in data:
            if b == 0xFE:
                state["frame"] = bytearray()
            elif b == 0xFF and state["frame"] is not None:
                frame, state["frame"] = state["frame"], None
                payload = bytearray()
                escape = False
                for c in frame:
                    if c == 0xFD:
                        escape = True
                        continue
                    payload.append(c ^ 0x20 if escape else c)
                    escape = False
                if len(payload) >= 3 and payload[1] == 0x0E and payload[2] == 0x01:
                    conn.send(self.KEEP_ALIVE_RESPONSE)
            elif state["frame"] is not None:
                state["frame"].append(b)


class UdpDevice:
    """A UDP port on 127.0.0.1 that takes every datagram; silent, or (`trickle`) answering
    each sender with one junk byte per tick for as long as the device runs."""

    def __init__(self, trickle=False):
        self.trickle = trickle
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 0))
        self.port = self.sock.getsockname()[1]
        self.lock = threading.Lock()
        self._datagrams = 0
        self.senders = set()
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        next_tick = time.monotonic() + TRICKLE_SECONDS
        while not self.stopping.is_set():
            ready, _, _ = select.select([self.sock], [], [], max(0.0, next_tick - time.monotonic()))
            if ready:
                try:
                    _, sender = self.sock.recvfrom(65536)
                except OSError:
                    continue
                with self.lock:
                    self._datagrams += 1
                    if len(self.senders) < 256:
                        self.senders.add(sender)
            if time.monotonic() >= next_tick:
                next_tick = time.monotonic() + TRICKLE_SECONDS
                if self.trickle:
                    with self.lock:
                        senders = list(self.senders)
                    for sender in senders:
                        try:
                            self.sock.sendto(b"\x30", sender)
                        except OSError:
                            pass

    def connections(self):
        with self.lock:
            return self._datagrams

    def open_now(self):
        return 0

    def close(self):
        self.stopping.set()
        self.thread.join()
        self.sock.close()
