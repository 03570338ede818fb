#!/usr/bin/env python3
"""Recording HTTP server for the HTTP rule-target tests.

  http_peer.py    serves on 127.0.0.1, prints its port, then one JSON line per request:
                  {"method", "path", "headers": {name: value}, "body"}
A POST to /__answer sets the answer for the requests that follow:
  {"status": 200, "body": "...", "server": "name" or null}
Ends when stdin closes. Set TVQ_PEER_DELAY (seconds) to answer every exchange that late (peer_delay.py).
"""
import http.server
import json
import sys
import threading

import peer_delay

answer = {"status": 200, "body": "ok", "server": "peer"}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def version_string(self):
        return answer["server"] or ""

    def send_header(self, keyword, value):
        if keyword.lower() == "server" and not answer["server"]:
            return
        super().send_header(keyword, value)

    def handle_any(self):
        global answer
        length = int(self.headers.get("Content-Length", "0") or 0)
        body = self.rfile.read(length) if length else b""
        if self.path == "/__answer":
            answer = json.loads(body)
            self.send_response(204)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        record = {"method": self.command, "path": self.path,
                  "headers": {k: v for k, v in self.headers.items()},
                  "body": body.decode("utf-8", "replace")}
        peer_delay.record(json.dumps(record))
        peer_delay.wait()
        data = answer["body"].encode("utf-8")
        self.send_response(answer["status"])
        if answer["status"] not in (204, 304):
            self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if answer["status"] not in (204, 304):
            self.wfile.write(data)

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = handle_any


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
