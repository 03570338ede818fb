#!/usr/bin/env python3
"""WebSocket peer for the frame layer tests, built on python3-websockets.

  ws_peer.py server         echo server on 127.0.0.1, prints its port; ends when stdin closes
  ws_peer.py client URL     runs a fixed exchange against an echo endpoint, one line per step
  ws_peer.py browser URL    talks to the service hub like the web app, one line per message
"""
import asyncio
import json
import sys

import websockets


async def echo(ws, path=None):
    async for msg in ws:
        await ws.send(msg)


async def serve():
    async with websockets.serve(echo, "127.0.0.1", 0, compression=None, max_size=None) as server:
        print(server.sockets[0].getsockname()[1], flush=True)
        loop = asyncio.get_running_loop()
        await loop.run_in_executor(None, sys.stdin.read)


async def client(url):
    async with websockets.connect(url, compression=None, max_size=None) as ws:
        await ws.send("hello")
        print("text", await ws.recv(), flush=True)
        await ws.send(["frag1-", "frag2-", "frag3"])
        print("fragments", await ws.recv(), flush=True)
        pong = await ws.ping(b"abcde")
        await asyncio.wait_for(pong, 5)
        print("pong ok", flush=True)
        await ws.send(b"\x00\x01bin")
        print("binary", (await ws.recv()).hex(), flush=True)
        big = "x" * 70000
        await ws.send(big)
        print("big", len(await ws.recv()), flush=True)
        await ws.close()
        print("closed", ws.close_code, flush=True)


async def browser(url):
    async with websockets.connect(url, compression=None, max_size=None) as ws:
        for _ in range(7):  # the welcome and six snapshots
            print("got", json.loads(await ws.recv())["type"], flush=True)
        await ws.send('{"type":"tolvareen.ping"}')
        print("got", await ws.recv(), flush=True)
        await ws.send(['{"type":', '"tolvareen.ping"}'])
        print("got", await ws.recv(), flush=True)
        pong = await ws.ping(b"12345")
        await asyncio.wait_for(pong, 5)
        print("pong ok", flush=True)
        await ws.close()
        print("closed", flush=True)


if __name__ == "__main__":
    if sys.argv[1] == "server":
        asyncio.run(serve())
    elif sys.argv[1] == "browser":
        asyncio.run(browser(sys.argv[2]))
    else:
        asyncio.run(client(sys.argv[2]))
