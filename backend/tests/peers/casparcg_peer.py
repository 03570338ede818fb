#!/usr/bin/env python3
"""A CasparCG server's AMCP port for tests (127.0.0.1 only).

  casparcg_peer.py PORT
Prints the bound port, then "conn" per accepted connection and "cmd <hex>" per received
line, with the line's bytes (CR LF included) as hexadecimal, so tests see exactly what came.

Answers (after the configured delay):
    INFO      200 INFO OK / 1 720p5000 PLAYING / 2 1080i5000 PLAYING / empty line
    VERSION   201 VERSION OK / 2.3.3 LTS
    other     202 <first word> OK

Commands on stdin, one per line, each confirmed with "set <command>" (end of stdin stops
the server):
    answer WORD HEX   answer lines starting with WORD with these bytes ("-": say nothing)
    delay MS          wait MS milliseconds before each answer (default 250, or TVQ_PEER_DELAY)
"""
import socket
import socketserver
import sys
import threading
import time

import peer_delay

lock = threading.Lock()
answers = {
    "INFO": b"200 INFO OK\r\n1 720p5000 PLAYING\r\n2 1080i5000 PLAYING\r\n\r\n",
    "VERSION": b"201 VERSION OK\r\n2.3.3 LTS\r\n",
}
settings = {"delay": peer_delay.DELAY or 0.25}


def out(line):
    with lock:
        print(line, flush=True)


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        out("conn")
        pending = b""
        while True:
            try:
                data = self.request.recv(4096)
            except OSError:
                return
            if not data:
                return
            pending += data
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                line += b"\n"
                out("cmd " + line.hex())
                word = line.decode("utf-8", "replace").strip().split(" ")[0].upper()
                with lock:
                    reply = answers.get(word, ("202 %s OK\r\n" % word).encode())
                    delay = peer_delay.current() if peer_delay.DELAY_FILE else settings["delay"]
                if reply == b"-":
                    continue
                time.sleep(delay)
                try:
                    self.request.sendall(reply)
                except OSError:
                    return


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True


def main():
    server = Server(("127.0.0.1", int(sys.argv[1])), Handler)
    out(server.server_address[1])
    threading.Thread(target=server.serve_forever, daemon=True).start()
    for line in sys.stdin:
        parts = line.strip().split(" ")
        with lock:
            if parts[0] == "answer" and len(parts) == 3:
                answers[parts[1].upper()] = b"-" if parts[2] == "-" else bytes.fromhex(parts[2])
            elif parts[0] == "delay" and len(parts) == 2:
                settings["delay"] = int(parts[1]) / 1000.0
        out("set " + line.strip())
    server.shutdown()
    server.server_close()


if __name__ == "__main__":
    main()
