#!/usr/bin/env python3
"""HTTPS file server on 127.0.0.1 for the update check tests.

Usage: https_peer.py CERT KEY DOCROOT
Prints the port it listens on, then serves until stdin closes.
  /status/NNN        answers with that status and an empty body
  /short/NAME        announces the file's length plus 100 bytes, sends the file, closes
  /huge-announce     announces 134217729 bytes and sends nothing
  /NAME              the file DOCROOT/NAME (404 when missing)
"""
import http.server
import os
import ssl
import sys
import threading


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def _file(self, name):
        path = os.path.join(self.server.docroot, os.path.basename(name))
        if not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def do_GET(self):
        parts = self.path.split("/")
        if len(parts) >= 3 and parts[1] == "status":
            self.send_response(int(parts[2]))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if self.path == "/huge-announce":
            self.send_response(200)
            self.send_header("Content-Length", "134217729")
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            return
        if len(parts) >= 3 and parts[1] == "short":
            data = self._file(parts[2]) or b""
            self.send_response(200)
            self.send_header("Content-Length", str(len(data) + 100))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(data)
            self.wfile.flush()
            self.close_connection = True
            return
        data = self._file(self.path)
        if data is None:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


def main():
    cert, key, docroot = sys.argv[1:4]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.docroot = docroot
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
