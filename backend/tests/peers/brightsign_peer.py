#!/usr/bin/env python3
"""Fake BrightSign player: REST API (Digest), legacy web server (port 8008) and the
signage player API (port 9090), each on one loopback address of its own.

  brightsign_peer.py [--address A] [--rest-port P] [--password PW] [--algorithm ALG]
                     [--digest PATH,...] [--servers rest,legacy,signage]

Picks a free 127.x.y.z (unless --address) where the fixed ports 8008 and 9090 are free,
prints "<address> <rest port>", then one JSON line per request:
  {"server": "rest"|"legacy"|"signage", "method", "path", "headers", "body", "auth"}
with "auth" "none", "ok" or "bad: <reason>". With a password, REST paths in --digest
(all REST paths when it is "*") and every legacy path ask for Digest (RFC 7616, checked
with hashlib). Commands on stdin, one JSON line each, answered with a line "ack":
  {"server", "path", "status", "body"}   sets the answer of one path ("path": "*" for all)
Ends when stdin closes. Set TVQ_PEER_DELAY (seconds) to answer every exchange that late (peer_delay.py).
"""
import argparse
import http.server
import json
import random
import socket
import sys
import threading
import urllib.parse

import digest_auth
import peer_delay

REALM = "BrightSign"
answers = {
    ("rest", "/api/v1/health"): (200, '{"status":"ok"}'),
    ("rest", "/api/v1/system"): (200, '{"model":"XT1145","serial":"D7E8","uptime":42,"network":{"dhcp":true},"extra":null}'),
    ("rest", "*"): (200, '{"result":"done"}'),
    ("legacy", "/GetUserVars"): (200, '<BrightSignVarList><BrightSignVar name="headline">Hello &amp;amp; welcome</BrightSignVar>'
                                      '<BrightSignVar name="empty"/><BrightSignVar name="price">4 &lt; 5</BrightSignVar>'
                                      '</BrightSignVarList>'),
    ("legacy", "*"): (200, ""),
    ("signage", "/api"): (200, '{"targets":["ticker","main video"]}'),
}
lock = threading.Lock()
options = None
nonce_counter = [0]


def make_handler(server_name):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def needs_digest(self):
            if not options.password:
                return False
            if server_name == "legacy":
                return True
            if server_name == "rest":
                paths = options.digest.split(",") if options.digest else []
                return "*" in paths or self.path in paths
            return False

        def reply(self, status, body, extra=None):
            data = body.encode("utf-8")
            self.send_response(status)
            for k, v in (extra or []):
                self.send_header(k, v)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def handle_any(self):
            length = int(self.headers.get("Content-Length", "0") or 0)
            body = self.rfile.read(length) if length else b""
            auth = "none"
            header = self.headers.get("Authorization")
            if header:
                reason = digest_auth.verify(header, self.command, "admin", options.password, REALM,
                                            "nonce-" + server_name, options.algorithm)
                fields = digest_auth.parse_authorization(header) or {}
                if reason is None and fields.get("uri") != self.path:
                    reason = "uri differs"
                auth = "ok" if reason is None else "bad: " + reason
            record = {"server": server_name, "method": self.command, "path": self.path,
                      "headers": {k: v for k, v in self.headers.items()},
                      "body": body.decode("utf-8", "replace"), "auth": auth}
            peer_delay.record(json.dumps(record))
            peer_delay.wait()
            if self.needs_digest() and auth != "ok":
                challenge = digest_auth.challenge(REALM, "nonce-" + server_name, options.algorithm)
                self.reply(401, "unauthorized", [("WWW-Authenticate", "Basic realm=\"x\""),
                                                 ("WWW-Authenticate", challenge)])
                return
            path_only = urllib.parse.urlsplit(self.path).path
            with lock:
                status, text = answers.get((server_name, self.path),
                                           answers.get((server_name, path_only), answers.get((server_name, "*"),
                                                                                            (404, ""))))
            if server_name == "signage" and "?" in self.path and (server_name, self.path) not in answers \
                    and status == 200:
                query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query, keep_blank_values=True)
                with lock:
                    targets = json.loads(answers[("signage", "/api")][1]).get("targets", [])
                text = json.dumps({"applied": [t for t in query if t in targets]})
            self.reply(status, text)

        do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = handle_any

    return Handler


def bind_all(address):
    servers = {}
    wanted = options.servers.split(",")
    try:
        for name, port in (("rest", options.rest_port), ("legacy", 8008), ("signage", 9090)):
            if name not in wanted:
                continue
            server = http.server.ThreadingHTTPServer((address, port), make_handler(name), bind_and_activate=False)
            server.allow_reuse_address = True
            server.socket.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            server.server_bind()
            server.server_activate()
            servers[name] = server
    except OSError:
        for s in servers.values():
            s.server_close()
        return None
    return servers


def main():
    global options
    parser = argparse.ArgumentParser()
    parser.add_argument("--address")
    parser.add_argument("--rest-port", type=int, default=0)
    parser.add_argument("--password", default="")
    parser.add_argument("--algorithm", default="SHA-256")
    parser.add_argument("--digest", default="")
    parser.add_argument("--servers", default="rest,legacy,signage")
    options = parser.parse_args()
    servers = None
    for _ in range(200):
        address = options.address or "127.%d.%d.%d" % (random.randint(1, 254), random.randint(0, 254),
                                                        random.randint(2, 254))
        servers = bind_all(address)
        if servers or options.address:
            break
    if not servers:
        print("bind failed", flush=True)
        return
    rest_port = servers["rest"].server_address[1] if "rest" in servers else options.rest_port
    print(address, rest_port, flush=True)
    for s in servers.values():
        threading.Thread(target=s.serve_forever, daemon=True).start()
    for line in sys.stdin:
        command = json.loads(line)
        with lock:
            answers[(command["server"], command["path"])] = (command["status"], command["body"])
        print("ack", flush=True)
    for s in servers.values():
        s.shutdown()
        s.server_close()


if __name__ == "__main__":
    main()
