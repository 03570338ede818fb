#!/usr/bin/env python3
"""A network-audio peer for the discovery and Livewire tests, run inside a network namespace
the test made. It announces SAP sessions and Livewire devices (packets built here from the
protocol descriptions, independent of the service's codecs), answers the Livewire routing
protocol on TCP 93 and reports the READ queries it receives.

Usage: facility_peer.py --netns /proc/PID/ns/net --addr 10.78.0.2 [--iface tvq-disc-b]
Prints READY, then one line per event; reads commands from stdin until it closes:
  sap NAME GROUP CHANNELS [del] [typed]   one SAP announcement to 239.255.255.255:9875
  lwadv INIP NAME VERSION SOURCES         one Livewire advertisement (ADVT 1) to 239.192.255.3:4001
  lwshort INIP VERSION                    one short advertisement (ADVT 2)
  lwrp MODE                               routing-protocol answers: normal, error, silent, mute
  rtp GROUP                               starts gst-launch-1.0 sending L24 RTP to GROUP:5004
Events: READ PORT HEX (a READ query), LWRP LINE (a command line received), SENT WHAT.
"""
import argparse
import asyncio
import ctypes
import os
import socket
import struct
import subprocess
import sys
import threading

CLONE_NEWNET = 0x40000000
SAP_GROUP, SAP_PORT = "239.255.255.255", 9875
LW_GROUP = "239.192.255.3"

out_lock = threading.Lock()


def emit(line):
    with out_lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


def enter_netns(path):
    libc = ctypes.CDLL(None, use_errno=True)
    fd = os.open(path, os.O_RDONLY)
    if libc.setns(fd, CLONE_NEWNET) != 0:
        raise OSError(ctypes.get_errno(), "setns")
    os.close(fd)


def sender(addr):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind((addr, 0))
    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(addr))
    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, 1)
    return s


def sap_packet(addr, name, group, channels, deletion, typed):
    flags = 0x20 | (0x04 if deletion else 0)
    header = struct.pack("!BBH4s", flags, 0, 0x4242, socket.inet_aton(addr))
    sdp = ("v=0\r\no=- 1 1 IN IP4 %s\r\ns=%s\r\nc=IN IP4 %s/32\r\nt=0 0\r\n"
           "m=audio 5004 RTP/AVP 96\r\na=rtpmap:96 L24/48000/%s\r\n" % (addr, name, group, channels))
    payload = (b"application/sdp\x00" if typed else b"") + sdp.encode()
    return header + payload


def item(tag, type_, value):
    return tag.encode() + bytes([type_]) + value


def u32(tag, v):
    return item(tag, 1, struct.pack("!I", v))


def u16(tag, v):
    return item(tag, 8, struct.pack("!H", v))


def u8(tag, v):
    return item(tag, 7, bytes([v]))


def text(tag, s):
    b = s.encode()
    return item(tag, 3, struct.pack("!H", len(b)) + b)


def container(tag, items):
    inner = b"\x00\x00\x00\x00" + struct.pack("!H", len(items)) + b"".join(items)
    return item(tag, 6, struct.pack("!H", len(inner)) + inner)


def advd(items):
    head = bytes([0x03, 0x00, 0x02, 0x06]) + struct.pack("!I", 7) + bytes(8) + b"INFO"
    return head + struct.pack("!H", len(items)) + b"".join(items)


def ip_number(text_ip):
    return struct.unpack("!I", socket.inet_aton(text_ip))[0]


def lw_advert(inip, name, version, sources):
    items = [u8("ADVT", 1),
             container("TERM", [u32("INIP", ip_number(inip)), u16("HWID", 0x0A0B), u32("ADVV", version),
                                u16("NUMS", sources), text("ATRN", name)])]
    for i in range(1, sources + 1):
        stream = ip_number("239.192.0.0") + 256 + i  # 239.192.1.i, channel 256+i
        items.append(container("S%03d" % i, [u32("PSID", i), u32("FSID", stream), u8("FAST", 2),
                                             text("PSNM", "%s src %d" % (name, i))]))
    return advd(items)


def lw_short(inip, version):
    return advd([u8("ADVT", 2), container("TERM", [u32("INIP", ip_number(inip)), u32("ADVV", version)])])


def read_socket(addr, port):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("", port))  # inside the test's namespace only
    s.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                 socket.inet_aton(LW_GROUP) + socket.inet_aton(addr))
    return s


def read_listener(s, port):
    while True:
        data, _ = s.recvfrom(8192)
        if len(data) >= 20 and data[16:20] == b"READ":
            emit("READ %d %s" % (port, data.hex()))


class Lwrp:
    mode = "normal"

    def __init__(self, name):
        self.name = name

    async def serve(self, reader, writer):
        if self.mode == "mute":
            writer.close()
            return
        try:
            while True:
                line = await asyncio.wait_for(reader.readline(), 5)
                if not line:
                    break
                text_line = line.decode(errors="replace").rstrip("\r\n")
                emit("LWRP " + text_line)
                if self.mode == "silent":
                    continue
                if text_line == "VER":
                    writer.write(('VER LWRP:1.4.3 DEVN:"%s" SYSV:1.0 NDST:2 PRODUCT:"Peer Node" MODEL:"P1"\r\n'
                                  % self.name).encode())
                elif text_line == "DST":
                    writer.write(b'DST 1 NAME:"Out 1" ADDR:"rtp://239.192.1.5:5004"\r\n'
                                 b'DST 2 NAME:"Out 2" ADDR:""\r\n')
                elif text_line.startswith("DST "):
                    if self.mode == "error":
                        writer.write(b"ERROR 1000 bad command\r\n")
                    else:
                        writer.write((text_line + "\r\n").encode())
                await writer.drain()
        except (asyncio.TimeoutError, ConnectionError):
            pass
        writer.close()


def run_lwrp(addr, lwrp, ready):
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(asyncio.start_server(lwrp.serve, addr, 93))
    ready.set()
    loop.run_forever()
    server.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--netns", required=True)
    parser.add_argument("--addr", required=True)
    parser.add_argument("--name", default="Peer Node")
    parser.add_argument("--iface", default="tvq-disc-b")
    args = parser.parse_args()
    enter_netns(args.netns)
    lwrp = Lwrp(args.name)
    ready = threading.Event()
    threading.Thread(target=run_lwrp, args=(args.addr, lwrp, ready), daemon=True).start()
    # Joined before READY: a query the service sends at once must not find nobody listening.
    for port in (4000, 4001):
        threading.Thread(target=read_listener, args=(read_socket(args.addr, port), port), daemon=True).start()
    ready.wait(60)
    out = sender(args.addr)
    gst = []
    emit("READY")
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        cmd = words[0]
        if cmd == "sap":
            out.sendto(sap_packet(args.addr, words[1].replace("_", " "), words[2], words[3],
                                  "del" in words[4:], "typed" in words[4:]), (SAP_GROUP, SAP_PORT))
        elif cmd == "lwadv":
            out.sendto(lw_advert(words[1], words[2].replace("_", " "), int(words[3]), int(words[4])),
                       (LW_GROUP, 4001))
        elif cmd == "lwshort":
            out.sendto(lw_short(words[1], int(words[2])), (LW_GROUP, 4001))
        elif cmd == "lwrp":
            lwrp.mode = words[1]
        elif cmd == "rtp":
            gst.append(subprocess.Popen(
                ["gst-launch-1.0", "-q", "audiotestsrc", "is-live=true", "!", "audioconvert", "!",
                 "audio/x-raw,format=S24BE,channels=2,rate=48000", "!", "rtpL24pay", "!",
                 "udpsink", "host=" + words[1], "port=5004", "multicast-iface=" + args.iface,
                 "auto-multicast=true", "ttl-mc=1"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        emit("SENT " + cmd)
    for p in gst:
        p.terminate()
        p.wait(5)


if __name__ == "__main__":
    main()
