#!/usr/bin/env python3
"""File node through the running service: a file node shows the fields of an XML file,
a change on disk reaches a subscribe data point and every browser over the WebSocket, and
a hand-fired rule appends a log line. Usage: file_node_round_trip_test.py <service executable>
"""
import asyncio
import json
import os
import re
import shutil
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from running_service import HANG_SECONDS, call, data_root, free_port, in_private_network, request, start_service, stop

try:
    import websockets
except ImportError:
    print("skipped: python3-websockets missing")
    sys.exit(77)


def leaves(tree):
    for item in tree:
        if "children" in item:
            yield from leaves(item["children"])
        else:
            yield item


def write_atomically(path, text):
    with open(path + ".tmp", "w") as f:
        f.write(text)
    os.replace(path + ".tmp", path)


async def wait_for_update(port, files, value):
    async with websockets.connect(f"ws://127.0.0.1:{port}/ws") as ws:
        for _ in range(7):  # welcome and six snapshots
            await asyncio.wait_for(ws.recv(), HANG_SECONDS)
        write_atomically(os.path.join(files, "np.xml"), f"<np><title>{value}</title></np>")
        deadline = time.monotonic() + HANG_SECONDS
        while time.monotonic() < deadline:
            msg = json.loads(await asyncio.wait_for(ws.recv(), HANG_SECONDS))
            if msg["type"] == "tolvareen.store.update" and msg["payload"]["value"] == value:
                return msg["payload"]
    raise AssertionError("no store update over the WebSocket")


def main():
    service = os.path.abspath(sys.argv[1])
    outer = in_private_network()
    if outer is not None:
        return outer
    tmp = tempfile.mkdtemp(prefix="tvq-file-")
    svc = None
    try:
        port = free_port()
        files = os.path.join(data_root(tmp), "files")
        os.makedirs(files)
        write_atomically(os.path.join(files, "np.xml"), "<np><title>First</title></np>")
        svc = start_service(service, tmp, port)

        status, added = request(port, "POST", "/api/nodes", {"type": "file", "name": "np", "ip": "np.xml"})
        assert status == 201, status
        node = added["id"]
        for _ in range(100):
            names = {l["name"]: l.get("value") for l in leaves(call(port, "GET", f"/api/nodes/{node}/tree"))}
            if any("title" in n for n in names):
                break
            time.sleep(0.1)
        assert any("title" in n for n in names), names

        call(port, "POST", "/api/store/subscribe",
             {"name": "title", "protocol": "node", "ip": node, "path": "/File/fields/np/title"})
        payload = asyncio.run(wait_for_update(port, files, "Second"))
        assert payload["path"] == "/File/fields/np/title", payload

        logger = call(port, "POST", "/api/nodes", {"type": "file", "name": "log", "ip": "played.log"})
        call(port, "POST", "/api/store/rule", {"name": "playlog", "destination": f"node://{logger['id']}/log"})
        fired = call(port, "POST", "/api/store/rule/run", {"name": "playlog", "value": "on air"})
        assert fired["fired"] == 1, fired
        with open(os.path.join(files, "played.log"), "rb") as f:
            text = f.read()
        assert re.fullmatch(rb"\S+[ T]\S+ on air\r\n", text), text
        print("file node round trip ok")
        return 0
    finally:
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
