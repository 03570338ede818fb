#!/usr/bin/env python3
"""An ATEM switcher's UDP control port for tests (127.0.0.1 only).

  atem_peer.py PORT [PRODUCT PROGRAM PREVIEW [SESSION]]
Prints the bound port, then "recv <hex>" per received datagram. A Hello (20 bytes starting
80 14) is answered with a 20-byte reply carrying the session id (default 1234), followed by
a state packet (asking for an acknowledgement) with the blocks "_pin" PRODUCT, and "PrgI"
and "PrvI" of the first mix effect bank with PROGRAM and PREVIEW (defaults "ATEM Mini", 1, 2);
SESSION (four hex digits) replaces the default session id.
While a session is open a packet asking for an acknowledgement is sent every 300 ms, as a
switcher keeps its sessions alive.

Commands on stdin, one per line, each confirmed with "set <command>" (end of stdin stops):
    send HEX        send these bytes to the client
    hello MODE      answer Hellos normally ("normal"), with 8 bytes ("short") or not ("silent")
    pings on|off    the 300 ms keep-alive packets
    off             switched off: nothing is answered or sent until "on" (the port stays bound,
                    so no other socket of the machine can take it meanwhile)
    on PRODUCT PROGRAM PREVIEW SESSION
                    switched on again as a new switcher: no client, state packets from these
"""
import socket
import struct
import sys
import threading
import time

lock = threading.Lock()
state = {"client": None, "session": 0x1234, "hello": "normal", "pings": True, "packet_id": 0, "off": False}


out_lock = threading.Lock()


def out(line):
    # One writer at a time: print writes the text and the line end separately.
    with out_lock:
        print(line, flush=True)


def block(name, payload):
    return struct.pack(">HH4s", 8 + len(payload), 0, name) + payload


def packet(session, blocks=b""):
    # Called with the lock held.
    state["packet_id"] = (state["packet_id"] + 1) & 0x7FFF
    length = 12 + len(blocks)
    return struct.pack(">BBHHHHH", 0x08 | (length >> 8), length & 0xFF, session, 0, 0, 0,
                       state["packet_id"]) + blocks


def dump(product, program, preview):
    name = product.encode()
    return (block(b"_pin", name + b"\0" * (44 - len(name))) + block(b"PrgI", struct.pack(">BBH", 0, 0, program))
            + block(b"PrvI", struct.pack(">BBHBBH", 0, 0, preview, 0, 0, 0)))


def main():
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", int(sys.argv[1])))
    out(sock.getsockname()[1])
    product = sys.argv[2] if len(sys.argv) > 2 else "ATEM Mini"
    program = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    preview = int(sys.argv[4]) if len(sys.argv) > 4 else 2
    if len(sys.argv) > 5:
        state["session"] = int(sys.argv[5], 16)
    state["dump"] = dump(product, program, preview)

    def receive():
        while True:
            try:
                data, sender = sock.recvfrom(65536)
            except OSError:
                return
            with lock:
                if state["off"]:
                    continue
                out("recv " + data.hex())
                if len(data) == 20 and data[:2] == b"\x80\x14":
                    state["client"] = sender
                    mode = state["hello"]
                    session = state["session"]
                    if mode == "silent":
                        continue
                    reply = (struct.pack(">BBHHHHH", 0x10, 0x14, session, 0, 0, 0, 0) + b"\x02" + b"\0" * 7
                             if mode == "normal" else b"\x10\x08" + struct.pack(">H", session) + b"\0" * 4)
                    sock.sendto(reply, sender)
                    if mode == "normal":
                        sock.sendto(packet(session | 0x8000, state["dump"]), sender)

    def ping():
        while True:
            time.sleep(0.3)
            with lock:
                if state["pings"] and state["client"] and state["hello"] == "normal" and not state["off"]:
                    try:
                        sock.sendto(packet(state["session"] | 0x8000), state["client"])
                    except OSError:
                        pass

    threading.Thread(target=receive, daemon=True).start()
    threading.Thread(target=ping, daemon=True).start()
    for line in sys.stdin:
        parts = line.strip().split(" ")
        with lock:
            if parts[0] == "send" and len(parts) == 2 and state["client"]:
                sock.sendto(bytes.fromhex(parts[1]), state["client"])
            elif parts[0] == "hello" and len(parts) == 2:
                state["hello"] = parts[1]
            elif parts[0] == "pings" and len(parts) == 2:
                state["pings"] = parts[1] == "on"
            elif parts[0] == "off" and len(parts) == 1:
                state["off"] = True
            elif parts[0] == "on" and len(parts) >= 5:
                state.update(off=False, client=None, packet_id=0, session=int(parts[-1], 16),
                             dump=dump(" ".join(parts[1:-3]), int(parts[-3]), int(parts[-2])))
        out("set " + line.strip())


if __name__ == "__main__":
    main()
