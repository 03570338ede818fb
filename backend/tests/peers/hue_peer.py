#!/usr/bin/env python3
"""A Hue bridge speaking the REST API version 1, for the Hue node tests.

  hue_peer.py TOKEN   serves on 127.0.0.1, prints its port, then one JSON line per request:
                      {"method", "path", "headers": {name: value}, "body"}
Only TOKEN is a registered user. Like a real bridge it answers HTTP 200 with a JSON array of
{"error": {...}} objects for an unknown user, an unknown light or a bad body, and with
{"success": {...}} objects for each accepted state member. The configuration shows its
public part to anyone and the user list only to TOKEN.
Test controls (not part of the bridge API), by command lines on stdin:
  force STATUS BODY   answer every following request with this status and body
  huge                answer every following request with 5 MiB of JSON
  normal              back to the bridge's own answers
Ends when stdin closes. Set TVQ_PEER_DELAY (seconds) to answer every exchange that late (peer_delay.py).
"""
import http.server
import json
import re
import sys
import threading

import peer_delay

token = sys.argv[1]
forced = None
lock = threading.Lock()
lights = {
    "1": {"name": "Studio A", "state": {"on": True, "bri": 254, "hue": 8000, "ct": 366}},
    "2": {"name": "On Air", "state": {"on": False, "bri": 10}},
    "10": {"name": "Desk", "state": {"on": True, "bri": 100}},
    "11": {"name": "Spare"},
}
STATE_MEMBERS = {"on", "bri", "hue", "sat", "ct", "xy", "alert", "effect", "transitiontime"}


def error(kind, address, description):
    return {"error": {"type": kind, "address": address, "description": description}}


def bridge_answer(method, path, body):
    match = re.fullmatch(r"/api/([^/]*)(/.*)?", path)
    if not match:
        return 404, "<html>not found</html>"
    user, rest = match.group(1), match.group(2) or ""
    public = {"name": "Studio Bridge", "modelid": "BSB002", "apiversion": "1.16.0",
              "swversion": "1935144040", "bridgeid": "001788FFFE000000"}
    if method == "GET" and rest == "/config":
        if user == token:
            public.update({"ipaddress": "127.0.0.1", "whitelist": {token: {"name": "tolvareen#test"}}})
        return 200, json.dumps(public)
    if user != token:
        return 200, json.dumps([error(1, rest or "/", "unauthorized user")])
    if method == "GET" and rest == "/lights":
        with lock:
            return 200, json.dumps(lights)
    put = re.fullmatch(r"/lights/([^/]+)/state", rest)
    if method == "PUT" and put:
        light = put.group(1)
        with lock:
            if light not in lights:
                return 200, json.dumps([error(3, rest, "resource, %s, not available" % rest)])
            try:
                change = json.loads(body)
            except ValueError:
                return 200, json.dumps([error(2, rest, "body contains invalid json")])
            if not isinstance(change, dict) or not change:
                return 200, json.dumps([error(5, rest, "invalid/missing parameters in body")])
            result = []
            for key, value in change.items():
                if key in STATE_MEMBERS:
                    lights[light].setdefault("state", {})[key] = value
                    result.append({"success": {"%s/%s" % (rest, key): value}})
                else:
                    result.append(error(6, "%s/%s" % (rest, key), "parameter, %s, not available" % key))
            return 200, json.dumps(result)
    return 200, json.dumps([error(4, rest, "method, %s, not available for resource, %s" % (method, rest))])


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_any(self):
        length = int(self.headers.get("Content-Length", "0") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
        peer_delay.record(json.dumps({"method": self.command, "path": self.path,
                                       "headers": {k: v for k, v in self.headers.items()}, "body": body}))
        peer_delay.wait()
        with lock:
            answer = forced
        if answer is None:
            status, text = bridge_answer(self.command, self.path, body)
        else:
            status, text = answer
        data = text.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    do_GET = do_POST = do_PUT = do_DELETE = handle_any


def main():
    global forced
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    for line in sys.stdin:
        command, _, rest = line.rstrip("\n").partition(" ")
        with lock:
            if command == "force":
                status, _, text = rest.partition(" ")
                forced = (int(status), text)
            elif command == "huge":
                forced = (200, "[" + ",".join(["0"] * (5 * 1024 * 1024 // 2)) + "]")
            else:
                forced = None
        print("ok " + command, flush=True)
    server.shutdown()


if __name__ == "__main__":
    main()
