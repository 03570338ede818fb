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
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

try:
    import websockets
except ImportError:
    print("skipped: python3-websockets missing")
    sys.exit(77)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def call(port, method, path, body=None):
    data = json.dumps(body).encode() if body is not None else None
    req = urllib.request.Request(f"http://127.0.0.1:{port}{path}", data=data, method=method,
                                 headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(req, timeout=10) as resp:
        return resp.status, json.loads(resp.read() or b"null")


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
        for _ in range(6):  # welcome and five snapshots
            await asyncio.wait_for(ws.recv(), 10)
        write_atomically(os.path.join(files, "np.xml"), f"<np><title>{value}</title></np>")
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            msg = json.loads(await asyncio.wait_for(ws.recv(), 10))
            if msg["type"] == "tolvareen.store.update" and msg["payload"]["value"] == value:
                return msg["payload"]
    raise AssertionError("no store update over the WebSocket")


def main():
    service = os.path.abspath(sys.argv[1])
    tmp = tempfile.mkdtemp(prefix="tvq-file-")
    svc = None
    try:
        port = free_port()
        root = os.path.join(tmp, "Kestrabond", "Norvelcom", "Tolvareen")
        files = os.path.join(root, "files")
        os.makedirs(os.path.join(root, "config"))
        os.makedirs(files)
        with open(os.path.join(root, "config", "tolvareen.cfg"), "w") as f:
            f.write(f"[http]\nhost = 127.0.0.1\nport = {port}\n")
        write_atomically(os.path.join(files, "np.xml"), "<np><title>First</title></np>")
        svc = subprocess.Popen([service], env=dict(os.environ, PROGRAMDATA=tmp),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(150):
            try:
                call(port, "GET", "/health")
                break
            except Exception:
                time.sleep(0.1)

        status, added = call(port, "POST", "/api/nodes", {"type": "file", "name": "np", "ip": "np.xml"})
        assert status == 201, status
        node = added["id"]
        for _ in range(100):
            names = {l["name"]: l.get("value") for l in leaves(call(port, "GET", f"/api/nodes/{node}/tree")[1])}
            if any("title" in n for n in names):
                break
            time.sleep(0.1)
        assert any("title" in n for n in names), names

        call(port, "POST", "/api/store/subscribe",
             {"name": "title", "protocol": "node", "ip": node, "path": "/File/fields/np/title"})
        payload = asyncio.run(wait_for_update(port, files, "Second"))
        assert payload["path"] == "/File/fields/np/title", payload

        _, logger = call(port, "POST", "/api/nodes", {"type": "file", "name": "log", "ip": "played.log"})
        call(port, "POST", "/api/store/rule", {"name": "playlog", "destination": f"node://{logger['id']}/log"})
        _, fired = call(port, "POST", "/api/store/rule/run", {"name": "playlog", "value": "on air"})
        assert fired["fired"] == 1, fired
        with open(os.path.join(files, "played.log"), "rb") as f:
            text = f.read()
        assert re.fullmatch(rb"\S+[ T]\S+ on air\r\n", text), text
        print("file node round trip ok")
        return 0
    finally:
        if svc and svc.poll() is None:
            svc.send_signal(signal.SIGTERM)
            try:
                svc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                svc.kill()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
