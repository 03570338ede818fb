#!/usr/bin/env python3
"""A DHD console core's Control API for tests: JSON over the WebSocket "/api/ws"
(python3-websockets, 127.0.0.1 only).

  dhd_peer.py PORT TOKEN [options]
    --auth-error-only     reject the token with "success": false and no "error"
    --fail-section NAME   answer "get /NAME/" with error 1202
    --no-levels           answer "get /audio/levels" with error 1203
    --chatty              send an unrelated push before every reply
    --report-close        print "closed <path> <code>" when a connection ends: 1000 after
                          the client's normal close frame, 1006 when it closed without one

Prints the bound port, then "connect <path>" per connection and "recv <json>" (keys
sorted, compact) per message. A "set" changes the model and pushes an "update" to the
connections that subscribed a path above or below it.

Commands on stdin, one per line (end of stdin stops the server):
    push <json>       send <json> to every authenticated connection
    levels <json>     send {"method":"update","payload":{"audio":{"levels":<json>}}}
    silent            close every connection and answer nothing from now on
    answer            answer again
    close             close every connection
Set TVQ_PEER_DELAY (seconds) to answer every exchange that late (peer_delay.py).
"""
import asyncio
import json
import sys

import websockets

import peer_delay

MODEL = {
    "audio": {
        "mixers": {"0": {"faders": {"0": {"_name": "MIC 1", "level": -10.5, "on": True}}}},
        "levels": {},
    },
    "control": {"logics": [{"_name": "L1", "state": False}, {"_name": "L2", "state": True}]},
    "general": {"_version": "9.1", "name": "Studio A"},
    "range": {"min": -100, "max": 10, "empty": None},
}

LEVELS = {
    "1": {"_left": -20.0, "_right": -21.5, "_correlation": 0.9, "_name": "MIC 1"},
    "2": {"_left": -30, "_right": -31, "_name": "MIC 2", "_mode": "VU"},
    "10": {"_left": "-12.5", "_right": -125, "_name": "PGM"},
}


def out(line):
    print(line, flush=True)


def compact(obj):
    return json.dumps(obj, sort_keys=True, separators=(",", ":"))


def segments(path):
    return [s for s in path.split("/") if s]


def lookup(path):
    node = MODEL
    for seg in segments(path):
        if not isinstance(node, dict) or seg not in node:
            return False, None
        node = node[seg]
    return True, node


def store(path, value):
    segs = segments(path)
    node = MODEL
    for seg in segs[:-1]:
        node = node.setdefault(seg, {})
    node[segs[-1]] = value


def wrap(path, value):
    for seg in reversed(segments(path)):
        value = {seg: value}
    return value


class Peer:
    def __init__(self, token, opts):
        self.token = token
        self.opts = opts
        self.silent = False
        self.conns = {}  # websocket -> set of subscribed paths

    async def handler(self, ws, path=None):
        out("connect " + (path or ws.path))
        self.conns[ws] = None  # not authenticated yet
        try:
            async for text in ws:
                msg = json.loads(text)
                out("recv " + compact(msg))
                if self.silent:
                    continue
                await self.answer(ws, msg)
        except websockets.ConnectionClosed:
            pass
        finally:
            self.conns.pop(ws, None)
            if "--report-close" in self.opts:
                out("closed %s %s" % (path or ws.path, ws.close_code))

    async def reply(self, ws, obj):
        await peer_delay.pause()
        if "--chatty" in self.opts:
            await ws.send(compact({"method": "update", "payload": {"general": {"noise": 1}}}))
        await ws.send(compact(obj))

    async def answer(self, ws, msg):
        mid = msg.get("msgID")
        method = msg.get("method")
        if method == "auth":
            if msg.get("token") == self.token:
                self.conns[ws] = set()
                await self.reply(ws, {"msgID": mid, "success": True})
            elif "--auth-error-only" in self.opts:
                await self.reply(ws, {"msgID": mid, "success": False})
            else:
                await self.reply(ws, {"msgID": mid, "success": False,
                                      "error": {"code": 401, "message": "invalid token"}})
            return
        if self.conns.get(ws) is None:
            await self.reply(ws, {"msgID": mid, "success": False, "error": {"code": 403, "message": "auth first"}})
            return
        path = msg.get("path", "")
        if method == "get":
            name = segments(path)[0] if segments(path) else ""
            if path == "/audio/levels":
                if "--no-levels" in self.opts:
                    await self.reply(ws, {"msgID": mid, "success": False,
                                          "error": {"code": 1203, "message": "no levels"}})
                else:
                    await self.reply(ws, {"msgID": mid, "success": True, "path": path, "payload": LEVELS})
                return
            fail = self.opts[self.opts.index("--fail-section") + 1] if "--fail-section" in self.opts else None
            found, value = lookup(path)
            if name == fail or not found:
                await self.reply(ws, {"msgID": mid, "success": False,
                                      "error": {"code": 1202, "message": "unknown path"}})
            else:
                await self.reply(ws, {"msgID": mid, "success": True, "path": path, "payload": value})
        elif method == "subscribe":
            self.conns[ws].add(path)
            await self.reply(ws, {"msgID": mid, "success": True})
        elif method == "unsubscribe":
            self.conns[ws].discard(path)
            await self.reply(ws, {"msgID": mid, "success": True})
        elif method == "set":
            store(path, msg.get("payload"))
            await self.reply(ws, {"msgID": mid, "success": True})
            update = compact({"method": "update", "payload": wrap(path, msg.get("payload"))})
            for other, paths in list(self.conns.items()):
                if paths and any(path.startswith(p) or p.startswith(path) for p in paths):
                    try:
                        await other.send(update)
                    except websockets.ConnectionClosed:
                        pass

    async def command(self, line):
        cmd, _, arg = line.strip().partition(" ")
        live = [ws for ws, paths in self.conns.items() if paths is not None]

        async def send_all(text):
            for ws in live:
                try:
                    await ws.send(text)
                except websockets.ConnectionClosed:
                    pass  # a client that is just leaving

        if cmd == "push":
            await send_all(arg)
        elif cmd == "levels":
            await send_all(compact({"method": "update", "payload": {"audio": {"levels": json.loads(arg)}}}))
        elif cmd == "silent":
            self.silent = True
            for ws in list(self.conns):
                await ws.close()
        elif cmd == "answer":
            self.silent = False
        elif cmd == "close":
            for ws in list(self.conns):
                await ws.close()
        out("done " + cmd)


async def main():
    port = int(sys.argv[1])
    peer = Peer(sys.argv[2], sys.argv[3:])
    async with websockets.serve(peer.handler, "127.0.0.1", port, compression=None,
                                max_size=None, ping_interval=None) as server:
        out(server.sockets[0].getsockname()[1])
        loop = asyncio.get_running_loop()
        while True:
            line = await loop.run_in_executor(None, sys.stdin.readline)
            if not line:
                break
            await peer.command(line)


if __name__ == "__main__":
    asyncio.run(main())
