"""Devices on 127.0.0.1 that hold their client: a TCP device that answers one byte at a time,
slowly and never to the end; a UDP device that drops everything, or answers each datagram with
single bytes, slowly; a mail server that offers STARTTLS and then stays silent or trickles; an
Ember+ provider that keeps its connection alive but never answers a directory request; and
healthy slow devices that answer every exchange after ANSWER_DELAY and record what they got
(a vMix TCP API, a Modbus TCP server, an SNMP agent, and a UDP port that keeps every datagram).

Each one counts the connections (or datagrams) it was given, so a test can wait for an exchange
to reach it. One thread per device serves every connection."""
import heapq
import select
import socket
import threading
import time

TRICKLE_SECONDS = 0.3  # between two bytes of a trickling answer
ANSWER_DELAY = 0.3  # how late a healthy slow device answers each exchange
RECORD_LIMIT = 100000  # what a recording device keeps at most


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
        self.later = []  # heap of (when, order, connection, bytes): answers that wait
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def new_state(self):
        return {}

    def send_later(self, conn, data, delay=ANSWER_DELAY):
        """Sends `data` after `delay` without holding up the other connections (serving thread only)."""
        heapq.heappush(self.later, (time.monotonic() + delay, id(data), conn, data))

    def _send_due(self):
        while self.later and self.later[0][0] <= time.monotonic():
            _, _, conn, data = heapq.heappop(self.later)
            if conn in self.clients:
                try:
                    conn.sendall(data)
                except OSError:
                    self._drop(conn)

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
            wait = max(0.0, min([next_tick] + [self.later[0][0]] if self.later else [next_tick]) - time.monotonic())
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
            self._send_due()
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
    each sender with one junk byte per tick for as long as the device runs. It keeps what it
    received in `received` (datagrams in order of arrival); `answer(data)`, when given, gives
    the reply to one datagram, sent ANSWER_DELAY later."""

    def __init__(self, trickle=False, answer=None):
        self.trickle = trickle
        self.answer = answer
        self.received = []
        self.later = []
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
            until = min(next_tick, self.later[0][0]) if self.later else next_tick
            ready, _, _ = select.select([self.sock], [], [], max(0.0, until - time.monotonic()))
            if ready:
                try:
                    data, sender = self.sock.recvfrom(65536)
                except OSError:
                    continue
                with self.lock:
                    self._datagrams += 1
                    if len(self.received) < RECORD_LIMIT:
                        self.received.append(data)
                    if len(self.senders) < 256:
                        self.senders.add(sender)
                reply = self.answer(data) if self.answer else None
                if reply:
                    heapq.heappush(self.later, (time.monotonic() + ANSWER_DELAY, id(reply), reply, sender))
            while self.later and self.later[0][0] <= time.monotonic():
                _, _, reply, sender = heapq.heappop(self.later)
                try:
                    self.sock.sendto(reply, sender)
                except OSError:
                    pass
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

    def datagrams(self):
        with self.lock:
            return list(self.received)

    def open_now(self):
        return 0

    def close(self):
        self.stopping.set()
        self.thread.join()
        self.sock.close()


class _RecordingTcpDevice(_TcpDevice):
    """A healthy slow device: `exchange(state, data)` takes what a client sent and gives the
    answers (each sent ANSWER_DELAY later); what it counts as received goes to `record`."""

    def __init__(self):
        self.records = []
        super().__init__()

    def record(self, item):
        with self.lock:
            if len(self.records) < RECORD_LIMIT:
                self.records.append(item)

    def received(self):
        with self.lock:
            return list(self.records)

    def new_state(self):
        return {"buffer": b""}

    def on_data(self, conn, state, data):
        state["buffer"] += data
        for answer in self.exchange(state):
            self.send_later(conn, answer)

    def exchange(self, state):
        return []


class VmixDevice(_RecordingTcpDevice):
    """vMix's TCP API: VERSION, XML, SUBSCRIBE and FUNCTION lines, each answered late;
    records every FUNCTION line."""

    DOCUMENT = b"<vmix><version>27.0.0.49</version><inputs></inputs></vmix>"

    def exchange(self, state):
        answers = []
        while b"\r\n" in state["buffer"]:
            line, state["buffer"] = state["buffer"].split(b"\r\n", 1)
            if line == b"VERSION":
                answers.append(b"VERSION OK 27.0.0.49\r\n")
            elif line == b"XML":
                answers.append(b"XML %d\r\n%s\r\n" % (len(self.DOCUMENT), self.DOCUMENT))
            elif line.startswith(b"SUBSCRIBE "):
                answers.append(b"SUBSCRIBE OK " + line[10:] + b"\r\n")
            elif line.startswith(b"FUNCTION "):
                self.record(line.decode("utf-8", "replace"))
                answers.append(b"FUNCTION OK Completed\r\n")
        return answers


class ModbusDevice(_RecordingTcpDevice):
    """A Modbus TCP server whose registers and coils all read 0; records every register
    write as (address, value) and echoes it, as the protocol asks."""

    def exchange(self, state):
        answers = []
        buf = state["buffer"]
        while len(buf) >= 7 and len(buf) >= 6 + int.from_bytes(buf[4:6], "big"):
            size = 6 + int.from_bytes(buf[4:6], "big")
            frame, buf = buf[:size], buf[size:]
            head, function, body = frame[:7], frame[7], frame[8:]
            if function == 6:
                self.record((int.from_bytes(body[0:2], "big"), int.from_bytes(body[2:4], "big")))
                pdu = frame[7:12]
            elif function == 5:
                pdu = frame[7:12]
            elif function in (1, 2, 3, 4):
                count = int.from_bytes(body[2:4], "big")
                data = bytes((count + 7) // 8) if function in (1, 2) else bytes(2 * count)
                pdu = bytes([function, len(data)]) + data
            else:
                pdu = bytes([function | 0x80, 1])
            answers.append(head[:4] + (len(pdu) + 1).to_bytes(2, "big") + head[6:7] + pdu)
        state["buffer"] = buf
        return answers


def _ber(tag, body):
    size = len(body)
    length = bytes([size]) if size < 128 else bytes([0x80 | ((size.bit_length() + 7) // 8)]) + size.to_bytes(
        (size.bit_length() + 7) // 8, "big")
    return bytes([tag]) + length + body


def _ber_items(data):
    """The (tag, body) items one after another in `data`."""
    items, i = [], 0
    while i + 2 <= len(data):
        tag, size = data[i], data[i + 1]
        i += 2
        if size & 0x80:
            n = size & 0x7F
            size = int.from_bytes(data[i:i + n], "big")
            i += n
        items.append((tag, data[i:i + size]))
        i += size
    return items


def _oid_text(body):
    parts = [body[0] // 40, body[0] % 40] if body else []
    value = 0
    for b in body[1:]:
        value = (value << 7) | (b & 0x7F)
        if not b & 0x80:
            parts.append(value)
            value = 0
    return ".".join(map(str, parts))


class SnmpAgentDevice(UdpDevice):
    """An SNMP v1/v2c agent that answers every GetRequest late, each OID with the text "v";
    `oids()` gives the OIDs asked, in order of arrival."""

    def __init__(self):
        super().__init__(answer=self._answer)

    @staticmethod
    def _parse(data):
        (_, message), = _ber_items(data)[:1]
        version, community, pdu = _ber_items(message)[:3]
        request_id, status, index, bindings = _ber_items(pdu[1])[:4]
        oids = [_ber_items(b[1])[0][1] for b in _ber_items(bindings[1])]
        return version, community, pdu[0], request_id, oids

    def _answer(self, data):
        try:
            version, community, kind, request_id, oids = self._parse(data)
        except (ValueError, IndexError):
            return None
        if kind != 0xA0:
            return None
        bindings = b"".join(_ber(0x30, _ber(0x06, oid) + _ber(0x04, b"v")) for oid in oids)
        pdu = _ber(0xA2, _ber(0x02, request_id[1]) + _ber(0x02, b"\0") + _ber(0x02, b"\0") + _ber(0x30, bindings))
        return _ber(0x30, _ber(version[0], version[1]) + _ber(community[0], community[1]) + pdu)

    def oids(self):
        out = []
        for data in self.datagrams():
            try:
                out += [_oid_text(oid) for oid in self._parse(data)[4]]
            except (ValueError, IndexError):
                pass
        return out
