#!/usr/bin/env python3
"""The checks that every whole-system test makes when it stops the service: a stand-in
service (a small HTTP server answering /health on the configured loopback port) ends in
each way that must fail a test, and once cleanly. Usage: running_service_checks_test.py
<service executable> (not used: the stand-in takes its place)."""
import os
import shutil
import socket
import stat
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from running_service import HANG_SECONDS, STOP_SECONDS, call, free_port, start_service, stop

# The interpreter of this test, not the first python3 on PATH (which may be a slow wrapper).
STAND_IN = f'#!{sys.executable}\n' + r'''import configparser, http.server, os, signal, sys
root = os.path.join(os.environ["PROGRAMDATA"], "Kestrabond", "Norvelcom", "Tolvareen")
cfg = configparser.ConfigParser()
cfg.read(os.path.join(root, "config", "tolvareen.cfg"))
behaviour = os.environ["TVQ_STAND_IN"]

class Health(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path == "/crash":  # dies when the test says so, never before its start-up check
            os.kill(os.getpid(), signal.SIGSEGV)
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.end_headers()
        self.wfile.write(b'{"ok":true}')
    def log_message(self, *args):
        pass

def on_term(signum, frame):
    if behaviour == "hang":
        return
    print("stopping", flush=True)
    if behaviour.startswith("report:"):
        print(behaviour[len("report:"):], file=sys.stderr, flush=True)
        os._exit(0)
    os._exit(int(behaviour) if behaviour.isdigit() else 0)

signal.signal(signal.SIGTERM, on_term)
server = http.server.HTTPServer((cfg["http"]["host"], int(cfg["http"]["port"])), Health)
server.serve_forever()
'''

# behaviour of the stand-in -> a text the failure must contain (None: must pass)
CASES = [
    ("0", None),
    ("1", "exit code 1 after SIGTERM"),
    ("66", "exit code 66 after SIGTERM"),
    ("report:==1==ERROR: AddressSanitizer: heap-use-after-free on address 0x6020", "(ERROR: AddressSanitizer)"),
    ("report:x.cpp:3:7: runtime error: signed integer overflow", "(runtime error:)"),
    ("report:WARNING: ThreadSanitizer: data race (pid=7)", "(WARNING: ThreadSanitizer)"),
    ("report:==1==ERROR: LeakSanitizer: detected memory leaks", "(ERROR: LeakSanitizer)"),
    ("hang", f"did not stop within {STOP_SECONDS} seconds"),
    ("crash", "before it was stopped"),
]


def run_case(stand_in, behaviour, expected):
    tmp = tempfile.mkdtemp(prefix="tvq-checks-")
    os.environ["TVQ_STAND_IN"] = behaviour
    try:
        port = free_port(socket.SOCK_STREAM)
        svc = start_service(stand_in, tmp, port)
        if behaviour == "crash":
            try:
                call(port, "GET", "/crash")
            except Exception:
                pass  # no answer: it died
            svc.wait(timeout=HANG_SECONDS)
        output = svc.tvq_output
        try:
            stop(svc)
        except AssertionError as e:
            message = str(e)
            assert expected is not None, f"{behaviour}: failed although it ended cleanly: {message}"
            assert expected in message, f"{behaviour}: {expected!r} not in {message!r}"
            if behaviour.startswith("report:"):  # the output is shown with the failure
                assert behaviour[len("report:"):] in message, message
            assert os.path.exists(output), "the output must stay for a failed run"
            os.remove(output)
            return
        assert expected is None, f"{behaviour}: passed, expected a failure with {expected!r}"
        assert not os.path.exists(output), "the output of a clean run is removed"
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    folder = tempfile.mkdtemp(prefix="tvq-stand-in-")
    try:
        stand_in = os.path.join(folder, "service")
        with open(stand_in, "w") as f:
            f.write(STAND_IN)
        os.chmod(stand_in, stat.S_IRWXU)
        for behaviour, expected in CASES:
            run_case(stand_in, behaviour, expected)
        print(f"{len(CASES)} ways of ending checked")
        return 0
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
