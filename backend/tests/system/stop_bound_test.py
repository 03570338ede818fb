#!/usr/bin/env python3
"""SIGTERM while a 60 MiB configuration import stores, the service starved: once the import stores,
every thread of the service is moved onto one core beside 8 busy loops; 40 saves wait behind the
import, and 8 callers send a request every 10 ms, each on a fresh connection, from just before the
signal until the process has ended.
- The process ends by itself within STOP_SECONDS of the signal (the time is printed; with
  --targets it must be within 10 s).
- The import is answered: 200 and whole after a restart, or 503 "the configuration was not stored:
  the service is stopping - the configuration is as before the import" and none of it after a
  restart.
- Every save is answered: stored (and kept after the restart), or refused with a reason and
  Retry-After (and absent).
- No caller's connection is taken and then left without an answer: each is refused at its connect
  or gets a status line.
The test's own clients run on the other cores, so the verdict rests on what the service does, not
on how fast they run. With --loaded the service is not moved: the busy loops run on every core.
Usage: stop_bound_test.py <service executable> [--rules N] [--targets] [--loaded]"""
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from import_beside import Saves, check_saves, import_document, post_import
from running_service import (HANG_SECONDS, STOP_SECONDS, call, free_port, in_private_network, seconds_to_end,
                             service_output, start_service, stop, verdict, wait_for)

STORING_LINE = "config import: storing; saves wait until it ends"
NOT_STORED = "the configuration was not stored: the service is stopping - the configuration is as before the import"
SAVES, FIRST_SLOT = 40, 100
CALLERS, EVERY = 8, 0.01
BUSY_LOOPS = 8
TARGETS = "--targets" in sys.argv[2:]
LOADED = "--loaded" in sys.argv[2:]
STOP_WITHIN = 10.0 if TARGETS else STOP_SECONDS
RULES = int(sys.argv[sys.argv.index("--rules") + 1]) if "--rules" in sys.argv[2:] else 49000  # 60.1 MiB


class FreshCallers:
    """Callers that each open a connection, send one request and read its reply to the end, every
    EVERY s until told to stop. A connection that is taken and then ends without a status line is
    kept (what went wrong); refusals at the connect and answers are counted."""

    def __init__(self, port):
        self.port, self.done = port, threading.Event()
        self.lock, self.refused, self.answered, self.unanswered = threading.Lock(), 0, {}, []
        self.threads = [threading.Thread(target=self.run, daemon=True) for _ in range(CALLERS)]
        for t in self.threads:
            t.start()

    def run(self):
        while not self.done.is_set():
            self.once()
            time.sleep(EVERY)

    def once(self):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.settimeout(HANG_SECONDS)
        try:
            try:
                s.connect(("127.0.0.1", self.port))
            except ConnectionRefusedError:
                with self.lock:
                    self.refused += 1
                return
            got, error = b"", None
            try:
                s.sendall(b"GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
                while True:
                    chunk = s.recv(65536)
                    if not chunk:
                        break
                    got += chunk
            except OSError as e:
                error = repr(e)
            with self.lock:
                if got.startswith(b"HTTP/1.1 "):
                    status = got.split(b" ", 2)[1].decode()
                    self.answered[status] = self.answered.get(status, 0) + 1
                else:
                    self.unanswered.append(f"{len(got)} bytes, {error or 'closed'}")
        except OSError as e:
            with self.lock:
                self.unanswered.append(f"connect: {e!r}")
        finally:
            s.close()

    def stop(self):
        self.done.set()
        for t in self.threads:
            t.join(HANG_SECONDS)


class Starved:
    """The service's threads on one core beside busy loops there (or, loaded, busy loops on every
    core); the test's own threads on the other cores."""

    def __init__(self, pid):
        cores = sorted(os.sched_getaffinity(0))
        self.core = cores[0]
        if len(cores) > 1:
            os.sched_setaffinity(0, cores[1:])
        loop = ["sh", "-c", "while :; do :; done"]
        if LOADED:
            self.loops = [subprocess.Popen(loop) for _ in range(BUSY_LOOPS)]
        else:
            subprocess.run(["taskset", "-a", "-p", "-c", str(self.core), str(pid)], check=True,
                           stdout=subprocess.DEVNULL)
            self.loops = [subprocess.Popen(["taskset", "-c", str(self.core)] + loop) for _ in range(BUSY_LOOPS)]

    def end(self):
        for p in self.loops:
            p.send_signal(signal.SIGKILL)
            p.wait()
        os.sched_setaffinity(0, range(os.cpu_count()))


class Import(threading.Thread):
    def __init__(self, port, text):
        super().__init__(daemon=True)
        self.port, self.text, self.result = port, text, None

    def run(self):
        try:
            self.result = post_import(self.port, self.text)
        except OSError as e:
            self.result = (None, repr(e), 0.0)


def stop_beside_the_import(service, tmp, text, problems):
    port = free_port()
    svc = start_service(service, tmp, port)
    starved = callers = None
    try:
        importing = Import(port, text)
        importing.start()
        wait_for(lambda: STORING_LINE in service_output(svc) or importing.result is not None,
                 timeout=HANG_SECONDS * 2, what="the import storing")
        assert importing.result is None, f"the import ended before the stop: {importing.result!r:.300}"
        starved = Starved(svc.pid)
        saves = Saves(port, [("127.0.0.1", None)], SAVES, "stop", FIRST_SLOT)
        saves.all_sent()
        callers = FreshCallers(port)
        wait_for(lambda: callers.answered or callers.unanswered, what="a caller's first answer")
        took = seconds_to_end(svc)
        callers.stop()
        starved.end()
        starved = None
        importing.join(HANG_SECONDS * 4)
        status, reply, _ = importing.result
        print(f"SIGTERM with a {RULES}-rule ({len(text) / 2**20:.1f} MiB) import storing, the service "
              f"{'beside busy loops on every core' if LOADED else 'on one core beside busy loops'}: "
              f"the process ended {took:.2f} s after it; the import answered {status}; callers on fresh "
              f"connections: {callers.answered} answered, {callers.refused} refused at connect, "
              f"{len(callers.unanswered)} taken and left without an answer")
        if svc.poll() is None or took > STOP_WITHIN:
            problems.append(f"the process ended {took:.2f} s after SIGTERM (bound {STOP_WITHIN} s), "
                            f"still running: {svc.poll() is None}")
        if status == 200:
            imported = True
        elif status == 503 and isinstance(reply, dict) and reply.get("error") == NOT_STORED:
            imported = False
        else:
            problems.append(f"the import was answered {status} {reply!r:.300}")
            imported = None
        if callers.unanswered:
            problems.append(f"{len(callers.unanswered)} connections were taken and left without an answer: "
                            f"{callers.unanswered[:4]}")
        stored, refused = check_saves(saves.join(), SAVES, problems, "the stop")
        if problems:
            said = [line for line in service_output(svc).splitlines()
                    if "import" in line or "HTTP front" in line or "Stop-Signal" in line or "beendet" in line]
            problems.append(f"the service said: {said[-12:]}")
        stop(svc)
        svc = start_service(service, tmp, port)
        rules = sum(1 for e in call(port, "GET", "/api/store")["rule"] if e["path"].startswith("/big/"))
        if imported is not None and rules != (RULES if imported else 0):
            problems.append(f"after a restart {rules} rules of the import are there; it was answered {status}")
        names = {v["idx"]: v["name"] for v in call(port, "GET", "/api/vars")}
        lost = [a[1] for a in stored if names.get(a[0]) != a[1]]
        kept = [a[1] for a in refused if names.get(a[0]) == a[1]]
        if lost or kept:
            problems.append(f"after a restart: stored saves missing {lost[:3]}, refused saves there {kept[:3]}")
    finally:
        if callers:
            callers.stop()
        if starved:
            starved.end()
        stop(svc)


def main():
    service = sys.argv[1]
    outer = in_private_network()
    if outer is not None:
        return outer
    text = json.dumps(import_document("big", RULES))
    problems = []
    tmp = tempfile.mkdtemp(prefix="tvq-stop-bound-")
    try:
        stop_beside_the_import(service, tmp, text, problems)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    return verdict(problems)


if __name__ == "__main__":
    sys.exit(main())
