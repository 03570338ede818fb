#!/usr/bin/env python3
"""JSON nested far too deep, through the running service: REST bodies and configuration
imports of 10^3 to 10^6 levels are answered 400 with the bound, browser messages are ignored
(said once in the log) and the connection goes on, and the service keeps answering and stops
cleanly (no crash, no sanitizer report). Usage: deep_json_flood_test.py <service executable>"""
import asyncio
import json
import os
import re
import shutil
import sys
import tempfile
import urllib.error
import urllib.request

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from running_service import (HANG_SECONDS, call, free_port, in_private_network, service_output, start_service, stop,
                             wait_for)

BOUND = "JSON nested deeper than 512 levels"
DEPTHS = [1000, 10000, 100000, 1000000]
MAX_WS_MESSAGE = 1048576
MAX_WS_FRAME = 262144


def nested(shape, depth, inner="1"):
    opening = '{"a":' if shape == "objects" else "["
    closing = "}" if shape == "objects" else "]"
    return opening * depth + inner + closing * depth


def floods():
    for shape in ("objects", "arrays"):
        for depth in DEPTHS:
            yield shape, depth, nested(shape, depth)


def post_raw(port, path, text):
    """A POST of the text as it is; gives (status, parsed JSON answer)."""
    req = urllib.request.Request(f"http://127.0.0.1:{port}{path}", data=text.encode(), method="POST",
                                 headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(req, timeout=HANG_SECONDS) as resp:
            return resp.status, json.loads(resp.read())
    except urllib.error.HTTPError as e:
        return e.code, json.loads(e.read())


def check_rest(port):
    nodes_before = call(port, "GET", "/api/nodes")
    for shape, depth, text in floods():
        for path, error in (("/api/nodes", BOUND),
                            ("/api/config/import", "the request is not valid JSON: JSON Exception: " + BOUND)):
            status, answer = post_raw(port, path, text)
            assert status == 400, f"{path} {shape} {depth}: {status} {answer}"
            assert answer == {"error": error, "ok": False}, f"{path} {shape} {depth}: {answer}"
        status, answer = post_raw(port, "/api/config/import", '{"config":{},"x":' + text + "}")
        assert status == 400 and BOUND in answer["error"], f"import member {shape} {depth}: {answer}"
        assert call(port, "GET", "/health"), "the service stopped answering"
    assert call(port, "GET", "/api/nodes") == nodes_before, "a refused request changed the nodes"


async def check_websocket(port, websockets):
    async with websockets.connect(f"ws://127.0.0.1:{port}/ws", max_size=None) as ws:
        for _ in range(7):  # welcome and six snapshots
            await asyncio.wait_for(ws.recv(), HANG_SECONDS)
        for shape, depth, _ in floods():
            # As much of the flood as one message may carry, in frames the hub takes.
            text = nested(shape, depth, '{"type":"tolvareen.ping"}')[:MAX_WS_MESSAGE]
            await ws.send([text[at:at + MAX_WS_FRAME] for at in range(0, len(text), MAX_WS_FRAME)])
            await ws.send('{"type":"tolvareen.ping"}')
            while True:
                msg = json.loads(await asyncio.wait_for(ws.recv(), HANG_SECONDS))
                if msg["type"] == "tolvareen.pong":
                    break


def main():
    service = os.path.abspath(sys.argv[1])
    outer = in_private_network()
    if outer is not None:
        return outer
    tmp = tempfile.mkdtemp(prefix="tvq-deep-")
    svc = None
    try:
        port = free_port()
        svc = start_service(service, tmp, port)
        check_rest(port)
        try:
            import websockets
        except ImportError:
            print("WebSocket part skipped: python3-websockets missing")
        else:
            asyncio.run(check_websocket(port, websockets))
            # Lines reach the log in order: once the end of the connection is there, all its lines are.
            wait_for(lambda: re.search(r"ws: subscriber #\d+ gone", service_output(svc)),
                     what="the end of the connection")
            told = service_output(svc).count("WebSocket message ignored: " + BOUND)
            assert told == 1, f"the refused messages were logged {told} times, not once for the connection"
        assert call(port, "GET", "/health")
    finally:
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
