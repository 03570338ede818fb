#!/usr/bin/env python3
"""A flooding MQTT publisher: one MQTT 3.1.1 connection to a broker on 127.0.0.1, then PUBLISH
packets (QoS 0) as fast as the socket takes them.

Usage: mqtt_flood.py PORT COUNT PAYLOAD_BYTES [TOPIC_PATTERN] [--forever]
TOPIC_PATTERN holds "{}" for the message number (default "flood/{}"); with --forever the
numbers start again after COUNT until the process is killed. The last message is "flooded"
on the topic "zz/last", on the same connection, so a subscriber that got it got the flood
before it. Prints "connected" once the broker accepted it and "sent N" when done."""
import socket
import sys


def remaining_length(n):
    out = bytearray()
    while True:
        byte = n % 128
        n //= 128
        out.append(byte | (0x80 if n else 0))
        if not n:
            return bytes(out)


def text(s):
    data = s.encode() if isinstance(s, str) else s
    return len(data).to_bytes(2, "big") + data


def packet(kind, body):
    return bytes([kind]) + remaining_length(len(body)) + body


def main():
    port, count, size = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    rest = [a for a in sys.argv[4:] if a != "--forever"]
    pattern = rest[0] if rest else "flood/{}"
    forever = "--forever" in sys.argv
    sock = socket.create_connection(("127.0.0.1", port), timeout=30)
    connect = text("MQTT") + bytes([4, 0x02]) + (600).to_bytes(2, "big") + text("flood-%d" % port)
    sock.sendall(packet(0x10, connect))
    ack = sock.recv(4)
    if len(ack) < 4 or ack[0] != 0x20 or ack[3] != 0:
        print("refused", flush=True)
        return 1
    print("connected", flush=True)
    payload = (b"0123456789abcdef" * (size // 16 + 1))[:size]
    batch = bytearray()
    sent = 0
    while True:
        for i in range(count):
            batch += packet(0x30, text(pattern.format(i)) + payload)
            sent += 1
            if len(batch) >= 256 * 1024:
                sock.sendall(batch)
                batch.clear()
        if not forever:
            break
    batch += packet(0x30, text("zz/last") + b"flooded")
    sock.sendall(batch + bytes([0xE0, 0x00]))
    sock.close()
    print("sent %d" % sent, flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
