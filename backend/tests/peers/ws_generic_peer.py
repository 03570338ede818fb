#!/usr/bin/env python3
"""WebSocket servers for the generic WebSocket node tests (127.0.0.1 only).

  ws_generic_peer.py serve PORT [TOKEN]
      python3-websockets server on PORT (0: any); prints the bound port, then per
      connection "connect origin=<Origin> auth=<Authorization>" and per message
      "recv <text>". With TOKEN, a handshake without "Bearer TOKEN" is refused with 401.
      Messages starting with "cmd:" are commands:
        cmd:say <text>   send <text> back        cmd:empty   send an empty text frame
        cmd:big <n>      send n times "x"        cmd:close   close the connection
        cmd:bin <hex>    send the bytes as a binary frame
        cmd:split <n>    send n times "y" as one message in fragments of 8 MiB
  ws_generic_peer.py raw
      hand-made server; after the handshake it sends: text "frag-" without FIN, ping
      "p1", continuation "end" with FIN, an empty text frame, text "after"; then prints
      "frame <opcode> <payload>" for each frame the client sends.
Ends when stdin closes.
"""
import asyncio
import base64
import hashlib
import http
import struct
import sys

import websockets


def out(line):
    print(line, flush=True)


async def wait_stdin():
    await asyncio.get_running_loop().run_in_executor(None, sys.stdin.read)


async def serve(port, token):
    async def check(path, headers):
        if token and headers.get("Authorization") != "Bearer " + token:
            return http.HTTPStatus.UNAUTHORIZED, [], b"no\n"
        return None

    async def handler(ws, path=None):
        out("connect origin=%s auth=%s" % (ws.request_headers.get("Origin"),
                                           ws.request_headers.get("Authorization")))
        async for msg in ws:
            out("recv " + msg)
            if msg.startswith("cmd:say "):
                await ws.send(msg[8:])
            elif msg.startswith("cmd:split "):
                total = int(msg[10:])
                step = 8 * 1024 * 1024
                await ws.send(["y" * min(step, total - i) for i in range(0, total, step)])
            elif msg.startswith("cmd:bin "):
                await ws.send(bytes.fromhex(msg[8:]))
            elif msg == "cmd:empty":
                await ws.send("")
            elif msg.startswith("cmd:big "):
                await ws.send("x" * int(msg[8:]))
            elif msg == "cmd:close":
                await ws.close()

    async with websockets.serve(handler, "127.0.0.1", port, process_request=check,
                                compression=None, max_size=None, ping_interval=None) as server:
        out(server.sockets[0].getsockname()[1])
        await wait_stdin()


def frame(opcode, payload, fin=True):
    head = bytes([(0x80 if fin else 0) | opcode])
    n = len(payload)
    if n < 126:
        head += bytes([n])
    elif n < 65536:
        head += bytes([126]) + struct.pack(">H", n)
    else:
        head += bytes([127]) + struct.pack(">Q", n)
    return head + payload


async def raw():
    async def handle(reader, writer):
        request = await reader.readuntil(b"\r\n\r\n")
        key = [l.split(b":", 1)[1].strip() for l in request.split(b"\r\n") if l.lower().startswith(b"sec-websocket-key:")][0]
        accept = base64.b64encode(hashlib.sha1(key + b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11").digest())
        writer.write(b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                     b"Sec-WebSocket-Accept: " + accept + b"\r\n\r\n")
        writer.write(frame(0x1, b"frag-", fin=False) + frame(0x9, b"p1") + frame(0x0, b"end")
                     + frame(0x1, b"") + frame(0x1, b"after"))
        await writer.drain()
        try:
            while True:
                b0, b1 = await reader.readexactly(2)
                n = b1 & 0x7F
                if n == 126:
                    n = struct.unpack(">H", await reader.readexactly(2))[0]
                elif n == 127:
                    n = struct.unpack(">Q", await reader.readexactly(8))[0]
                mask = await reader.readexactly(4) if b1 & 0x80 else b"\0\0\0\0"
                data = bytes(c ^ mask[i % 4] for i, c in enumerate(await reader.readexactly(n)))
                out("frame %d %s" % (b0 & 0x0F, data.decode("utf-8", "replace")))
        except (asyncio.IncompleteReadError, ConnectionError):
            pass

    server = await asyncio.start_server(handle, "127.0.0.1", 0)
    out(server.sockets[0].getsockname()[1])
    await wait_stdin()


if __name__ == "__main__":
    if sys.argv[1] == "serve":
        asyncio.run(serve(int(sys.argv[2]), sys.argv[3] if len(sys.argv) > 3 else ""))
    else:
        asyncio.run(raw())
