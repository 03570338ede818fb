#!/usr/bin/env python3
"""Stereo L24 at 48 kHz in 1 ms RTP packets to a multicast group, paced on the monotonic clock,
with a 20 ms 1 kHz tone burst (-6 dBFS) every 500 ms. Prints the wall-clock send time (ms) of
each burst's first packet, one a line.

usage: sender.py GROUP PORT LOCAL_ADDRESS"""
import math
import socket
import struct
import sys
import time

group, port, local = sys.argv[1], int(sys.argv[2]), sys.argv[3]
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind((local, 0))
s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(local))
FRAMES = 48
silence = b"\0" * (FRAMES * 6)
burst = []
for k in range(20):
    b = bytearray()
    for f in range(FRAMES):
        v = int(math.sin(2 * math.pi * 1000 * (k * FRAMES + f) / 48000) * 0.5 * 8388607)
        b += v.to_bytes(3, "big", signed=True) * 2
    burst.append(bytes(b))
t0 = time.monotonic()
n = 0
while True:
    due = t0 + n / 1000.0
    while True:
        left = due - time.monotonic()
        if left <= 0:
            break
        time.sleep(min(left, 0.0005))
    phase = n % 500
    header = struct.pack("!BBHII", 0x80, 97, n & 0xFFFF, (n * FRAMES) & 0xFFFFFFFF, 0x12345678)
    if phase == 0:
        print(f"{time.time() * 1000:.3f}", flush=True)
    s.sendto(header + (burst[phase] if phase < 20 else silence), (group, port))
    n += 1
