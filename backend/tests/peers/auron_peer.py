#!/usr/bin/env python3
"""A D&R Auron console's WebSocket API "/auron" for tests (python3-websockets,
127.0.0.1 only).

  auron_peer.py PORT [TOKEN]
Prints the bound port, then "connect <path> origin=<Origin> auth=<Authorization>" per
connection and "recv <text>" per message. With TOKEN a handshake without
"Bearer TOKEN" is refused with 401. Answers {"msg":"get_api_version"} with
{"msg":"api_version","param":"2.1"}.

Commands on stdin, one per line (end of stdin stops the server):
    send <text>    send <text> to every connection
    bin <hex>      send the bytes as a binary frame
    close          close every connection
    refuse         refuse new handshakes with 503 (and close the open ones)
    accept         accept handshakes again

Set TVQ_PEER_DELAY (seconds) to answer every exchange that late (peer_delay.py).
    flood <n> [<bytes>]  send {"msg":"name<i>","param":i} for i = 1..n (with <bytes>: a text
                   param of that length) to every connection
"""
import asyncio
import http
import sys

import websockets

import peer_delay


def out(line):
    print(line, flush=True)


async def main():
    port = int(sys.argv[1])
    token = sys.argv[2] if len(sys.argv) > 2 else ""
    conns = set()
    state = {"refuse": False}

    async def check(path, headers):
        if state["refuse"]:
            return http.HTTPStatus.SERVICE_UNAVAILABLE, [], b"busy\n"
        if token and headers.get("Authorization") != "Bearer " + token:
            return http.HTTPStatus.UNAUTHORIZED, [], b"no\n"
        return None

    async def handler(ws, path=None):
        out("connect %s origin=%s auth=%s" % (path or ws.path, ws.request_headers.get("Origin"),
                                              ws.request_headers.get("Authorization")))
        conns.add(ws)
        try:
            async for msg in ws:
                out("recv " + (msg if isinstance(msg, str) else msg.hex()))
                if msg == '{"msg":"get_api_version"}':
                    await peer_delay.pause()
                    await ws.send('{"msg":"api_version","param":"2.1"}')
        except websockets.ConnectionClosed:
            pass
        finally:
            conns.discard(ws)

    async with websockets.serve(handler, "127.0.0.1", port, process_request=check, compression=None,
                                max_size=None, ping_interval=None) as server:
        out(server.sockets[0].getsockname()[1])
        loop = asyncio.get_running_loop()
        while True:
            line = await loop.run_in_executor(None, sys.stdin.readline)
            if not line:
                break
            cmd, _, arg = line.rstrip("\n").partition(" ")
            if cmd in ("send", "bin"):
                for ws in list(conns):
                    try:
                        await ws.send(arg if cmd == "send" else bytes.fromhex(arg))
                    except websockets.ConnectionClosed:
                        pass  # a client that is just leaving
            elif cmd in ("close", "refuse"):
                state["refuse"] = cmd == "refuse"
                for ws in list(conns):
                    await ws.close()
            elif cmd == "flood":
                count, _, size = arg.partition(" ")
                for ws in list(conns):
                    try:
                        for i in range(1, int(count) + 1):
                            param = '"%s"' % ("p" * int(size)) if size else str(i)
                            await ws.send('{"msg":"name%d","param":%s}' % (i, param))
                    except websockets.ConnectionClosed:
                        pass
            elif cmd == "accept":
                state["refuse"] = False
            out("done " + cmd)


if __name__ == "__main__":
    asyncio.run(main())
