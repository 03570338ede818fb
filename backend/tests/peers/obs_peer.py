#!/usr/bin/env python3
"""obs-websocket 5 stand-in for the OBS node tests, built on python3-websockets.

  obs_peer.py PASSWORD [PORT]   serves on 127.0.0.1 (PASSWORD "-" asks for no authentication),
                                prints its port, then one line per thing seen:
                                "identify <d>", "request <type> <data>", "closed <code>"
                                (1000 after a normal close frame, 1006 without one)
Commands on stdin, one a line:
  event <type> <json>    send an event (op 5)
  raw <text>             send a text frame as it is
  drop                   close every connection
  silent <n>             leave the next n GetSceneList requests unanswered
  busy <n>               answer the next n GetInputList requests with code 207
  collection             switch to the second scene collection (with its two events)
The peer ends when stdin closes. Set TVQ_PEER_DELAY (seconds) to answer every exchange that late (peer_delay.py).
"""
import asyncio
import base64
import hashlib
import json
import os
import sys

import websockets

import peer_delay

PASSWORD = None if sys.argv[1] == "-" else sys.argv[1]
SALT = "c2FsdHNhbHQ="
CHALLENGE = "Y2hhbGxlbmdl"

state = {
    "program": "Main",
    "preview": "Scene A",
    "studio": False,
    "recording": False,
    "scenes": ["Main", "Scene A", "Two  Words"],
    "inputs": {"Mic Aux": [False, "pulse_input_capture"], "Music": [True, "ffmpeg_source"]},
}
COLLECTION_2 = {"scenes": ["Other"], "inputs": {"Guest": [False, "pulse_input_capture"]}, "program": "Other"}
clients = set()
counters = {"silent": 0, "busy": 0}


def b64sha(text):
    return base64.b64encode(hashlib.sha256(text.encode()).digest()).decode()


def out(*parts):
    print(*parts, flush=True)


async def event(event_type, data):
    message = json.dumps({"op": 5, "d": {"eventType": event_type, "eventIntent": 1, "eventData": data}})
    for ws in list(clients):
        try:
            await ws.send(message)
        except Exception:
            pass


def answer(ws, rtype, rid, ok=True, code=100, data=None, comment=None):
    status = {"result": ok, "code": code}
    if comment:
        status["comment"] = comment
    d = {"requestType": rtype, "requestId": rid, "requestStatus": status}
    if data is not None:
        d["responseData"] = data
    return ws.send(json.dumps({"op": 7, "d": d}))


async def request(ws, d):
    rtype, rid, data = d.get("requestType"), d.get("requestId"), d.get("requestData") or {}
    out("request", rtype, json.dumps(d.get("requestData"), sort_keys=True))
    await peer_delay.pause()
    inputs = state["inputs"]
    if rtype == "GetSceneList":
        if counters["silent"] > 0:
            counters["silent"] -= 1
            return
        scenes = [{"sceneName": n, "sceneIndex": i} for i, n in enumerate(state["scenes"])]
        await answer(ws, rtype, rid, data={"currentProgramSceneName": state["program"],
                                           "currentPreviewSceneName": state["preview"] if state["studio"] else None,
                                           "scenes": scenes})
    elif rtype == "GetStreamStatus":
        await answer(ws, rtype, rid, data={"outputActive": False})
    elif rtype == "GetRecordStatus":
        await answer(ws, rtype, rid, data={"outputActive": state["recording"], "outputPaused": False})
    elif rtype == "GetStudioModeEnabled":
        await answer(ws, rtype, rid, data={"studioModeEnabled": state["studio"]})
    elif rtype == "GetInputList":
        if counters["busy"] > 0:
            counters["busy"] -= 1
            await answer(ws, rtype, rid, ok=False, code=207, comment="OBS is not ready")
            return
        await answer(ws, rtype, rid, data={"inputs": [{"inputName": n, "inputKind": k[1]} for n, k in inputs.items()]})
    elif rtype == "GetInputMute":
        name = data.get("inputName")
        if name in inputs:
            await answer(ws, rtype, rid, data={"inputMuted": inputs[name][0]})
        else:
            await answer(ws, rtype, rid, ok=False, code=600, comment="No source was found")
    elif rtype == "SetCurrentProgramScene":
        name = data.get("sceneName")
        if name not in state["scenes"]:
            await answer(ws, rtype, rid, ok=False, code=600, comment="No source was found")
            return
        state["program"] = name
        await answer(ws, rtype, rid)
        await event("CurrentProgramSceneChanged", {"sceneName": name})
    elif rtype == "SetCurrentPreviewScene":
        name = data.get("sceneName")
        if not state["studio"] or name not in state["scenes"]:
            await answer(ws, rtype, rid, ok=False, code=506, comment="Studio mode is not active")
            return
        state["preview"] = name
        await answer(ws, rtype, rid)
        await event("CurrentPreviewSceneChanged", {"sceneName": name})
    elif rtype == "SetStudioModeEnabled":
        state["studio"] = bool(data.get("studioModeEnabled"))
        await answer(ws, rtype, rid)
        await event("StudioModeStateChanged", {"studioModeEnabled": state["studio"]})
    elif rtype == "SetInputMute":
        name = data.get("inputName")
        if name not in inputs:
            await answer(ws, rtype, rid, ok=False, code=600, comment="No source was found")
            return
        inputs[name][0] = bool(data.get("inputMuted"))
        await answer(ws, rtype, rid)
        await event("InputMuteStateChanged", {"inputName": name, "inputMuted": inputs[name][0]})
    elif rtype == "StartRecord" or rtype == "StopRecord":
        state["recording"] = rtype == "StartRecord"
        await answer(ws, rtype, rid)
        await event("RecordStateChanged", {"outputActive": state["recording"],
                                           "outputState": "OBS_WEBSOCKET_OUTPUT_STARTED" if state["recording"]
                                           else "OBS_WEBSOCKET_OUTPUT_STOPPED"})
    elif rtype == "GetStreamServiceSettings":
        await answer(ws, rtype, rid, data={"streamServiceType": "rtmp_custom",
                                           "streamServiceSettings": {"server": "rtmp://example.invalid/live",
                                                                     "key": "SECRET-STREAM-KEY-42"}})
    else:
        await answer(ws, rtype, rid, ok=False, code=204, comment="Your request type is not valid.")


# TVQ_PEER_OPENING_DELAY (seconds): a slow OBS that sends its Hello and its Identified that late.
OPENING_DELAY = float(os.environ.get("TVQ_PEER_OPENING_DELAY", "0") or 0)


async def serve_client(ws, path=None):
    hello = {"obsWebSocketVersion": "5.1.0", "rpcVersion": 1}
    if PASSWORD is not None:
        hello["authentication"] = {"challenge": CHALLENGE, "salt": SALT}
    await asyncio.sleep(OPENING_DELAY)
    await ws.send(json.dumps({"op": 0, "d": hello}))
    try:
        identify = json.loads(await ws.recv())
        out("identify", json.dumps(identify.get("d"), sort_keys=True))
        if identify.get("op") != 1:
            await ws.close(4007, "not identified")
            return
        if PASSWORD is not None:
            expected = b64sha(b64sha(PASSWORD + SALT) + CHALLENGE)
            if identify["d"].get("authentication") != expected:
                await ws.close(4009, "Authentication failed.")
                return
        await asyncio.sleep(OPENING_DELAY)
        await ws.send(json.dumps({"op": 2, "d": {"negotiatedRpcVersion": 1}}))
        clients.add(ws)
        async for message in ws:
            msg = json.loads(message)
            if msg.get("op") == 6:
                await request(ws, msg["d"])
    except websockets.ConnectionClosed:
        pass
    finally:
        clients.discard(ws)
        out("closed", ws.close_code)


async def commands():
    loop = asyncio.get_running_loop()
    while True:
        line = await loop.run_in_executor(None, sys.stdin.readline)
        if not line:
            return
        word, _, rest = line.rstrip("\n").partition(" ")
        if word == "event":
            etype, _, data = rest.partition(" ")
            await event(etype, json.loads(data))
        elif word == "raw":
            for ws in list(clients):
                await ws.send(rest)
        elif word == "drop":
            for ws in list(clients):
                await ws.close()
        elif word in counters:
            counters[word] = int(rest)
        elif word == "collection":
            await event("CurrentSceneCollectionChanging", {"sceneCollectionName": "Show"})
            await asyncio.sleep(0.3)
            state.update({k: (dict(v) if isinstance(v, dict) else v) for k, v in COLLECTION_2.items()})
            await event("CurrentSceneCollectionChanged", {"sceneCollectionName": "Second"})
        out("done", word)


async def main():
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    async with websockets.serve(serve_client, "127.0.0.1", port, compression=None, max_size=None) as server:
        out(server.sockets[0].getsockname()[1])
        await commands()


asyncio.run(main())
