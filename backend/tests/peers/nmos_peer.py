#!/usr/bin/env python3
"""Fake NMOS endpoint: an IS-04 Query API (registry) or Node API, and an IS-05 Connection
API, on 127.0.0.1.

  nmos_peer.py [--port P] [--mode registry|node] [--versions JSON]

Prints its port, then one JSON line per request: {"method", "path", "headers", "body"}.
The registry lists node "n1" (href this server), its device "d1" with an sr-ctrl control
pointing at this server's Connection API, device "d2" without one (its node "n2" has an href
without a trailing slash), senders "s1" (d1) and "s2" (d2) and receivers "r1" (d1) and
"r?2#x" (d1); d4 (sender s4) has its Connection API
on 127.0.0.2 (a second listener of this fake), d5 (sender s5) names https on this plain server. PATCH of .../single/<senders|receivers>/<id>/staged answers 200 for known ids
(after percent-decoding), 404 otherwise.
Commands on stdin, one JSON line each, answered with a line "ack":
  {"path", "status", "body"}   the answer to GETs of that path (body any JSON value, or a
                               text when "raw" is true)
Ends when stdin closes. Set TVQ_PEER_DELAY (seconds) to answer every exchange that late (peer_delay.py).
"""
import argparse
import http.server
import json
import sys
import threading
import urllib.parse

import peer_delay

lock = threading.Lock()
answers = {}


def model(port, versions, mode):
    me = f"http://127.0.0.1:{port}/"
    nodes = [{"id": "n1", "label": "Camera node", "hostname": "cam1.local", "href": me},
             {"id": "n2", "label": "Encoder", "hostname": None, "href": "http://127.0.0.1:1"},
             {"label": "no id"}, 7]
    devices = [{"id": "d1", "label": "Camera", "type": "urn:x-nmos:device:pipeline", "node_id": "n1",
                "controls": [{"type": "urn:x-nmos:control:manifest-base", "href": "http://127.0.0.1:1/wrong/"},
                             {"type": "urn:x-nmos:control:sr-ctrl/v1.1", "href": me + "x-nmos/connection/v1.1/"}]},
               {"id": "d2", "label": "Encoder", "type": "urn:x-nmos:device:generic", "node_id": "n2",
                "controls": []},
               {"id": "d3", "label": "Orphan", "node_id": "n9"},
               {"id": "d4", "label": "Elsewhere", "node_id": "n1", "controls": [
                   {"type": "urn:x-nmos:control:sr-ctrl/v1.1",
                    "href": f"http://127.0.0.2:{port}/x-nmos/connection/v1.1"}]},
               {"id": "d5", "label": "Secure", "node_id": "n1", "controls": [
                   {"type": "urn:x-nmos:control:sr-ctrl/v1.1",
                    "href": f"https://127.0.0.1:{port}/x-nmos/connection/v1.1/"}]}]
    senders = [{"id": "s1", "label": "Cam out", "transport": "urn:x-nmos:transport:rtp", "device_id": "d1",
                "flow_id": "f1", "tags": {"x": [1]}},
               {"id": "s2", "label": "Enc out", "transport": "urn:x-nmos:transport:rtp", "device_id": "d2",
                "flow_id": None},
               {"id": "s4", "device_id": "d4"}, {"id": "s5", "device_id": "d5"}, {"id": "s9", "device_id": "d9"}]
    receivers = [{"id": "r1", "label": "Return", "transport": "urn:x-nmos:transport:rtp",
                  "format": "urn:x-nmos:format:video", "device_id": "d1"},
                 {"id": "r?2#x", "label": "Odd id", "transport": "urn:x-nmos:transport:rtp",
                  "format": "urn:x-nmos:format:audio", "device_id": "d1"}]
    api = "query" if mode == "registry" else "node"
    best = "v1.3"
    result = {f"/x-nmos/{api}/": (200, versions)}
    result[f"/x-nmos/{'node' if api == 'query' else 'query'}/"] = (404, {"code": 404})
    base = f"/x-nmos/{api}/{best}/"
    if mode == "registry":
        result[base + "nodes"] = (200, nodes)
    else:
        result[base + "self"] = (200, {"id": "n1", "label": "Single node", "hostname": "one", "href": ""})
    result[base + "devices"] = (200, devices)
    result[base + "senders"] = (200, senders)
    result[base + "receivers"] = (200, receivers)
    return result


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, data):
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def handle_any(self):
        length = int(self.headers.get("Content-Length", "0") or 0)
        body = self.rfile.read(length) if length else b""
        record = {"method": self.command, "path": self.path,
                  "headers": {k: v for k, v in self.headers.items()},
                  "body": body.decode("utf-8", "replace")}
        peer_delay.record(json.dumps(record))
        peer_delay.wait()
        if self.command == "PATCH":
            parts = self.path.split("/")
            # /x-nmos/connection/v1.1/single/<kind>/<id>/staged
            known = {"senders": {"s1", "s2", "s4", "s5"}, "receivers": {"r1", "r?2#x"}}
            if len(parts) == 8 and parts[4] == "single" and parts[7] == "staged" and \
                    urllib.parse.unquote(parts[6]) in known.get(parts[5], ()):
                with lock:
                    status = answers.get("PATCH", (200, None))[0]
                self.reply(status, body or b"{}")
            else:
                self.reply(404, b'{"code":404}')
            return
        with lock:
            status, value = answers.get(self.path, (404, {"code": 404}))
        data = value.encode("utf-8") if isinstance(value, str) else json.dumps(value).encode("utf-8")
        self.reply(status, data)

    do_GET = do_PATCH = do_PUT = do_POST = handle_any


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--mode", default="registry")
    parser.add_argument("--versions", default='["v1.0/", "v1.1/", "v1.2/", "v1.3/"]')
    options = parser.parse_args()
    http.server.ThreadingHTTPServer.allow_reuse_address = True
    for _ in range(50):
        server = http.server.ThreadingHTTPServer(("127.0.0.1", options.port), Handler)
        port = server.server_address[1]
        try:
            second = http.server.ThreadingHTTPServer(("127.0.0.2", port), Handler)
            break
        except OSError:
            server.server_close()
            if options.port:
                raise
    answers.update(model(port, json.loads(options.versions), options.mode))
    print(port, flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    threading.Thread(target=second.serve_forever, daemon=True).start()
    for line in sys.stdin:
        command = json.loads(line)
        with lock:
            value = command["body"] if command.get("raw") else json.loads(command["body"])
            answers[command["path"]] = (command["status"], value)
        print("ack", flush=True)
    for s in (server, second):
        s.shutdown()
        s.server_close()


if __name__ == "__main__":
    main()
