#!/usr/bin/env python3
"""Sixteen 7.5 MB Lua code checks at once (POST /api/rules/check) from two addresses: each holds
what it costs while it is handled in the large-body budget, so the service's peak resident memory
stays under 300 MB. Every caller is answered: 200 once its turn came, or 503 with the gate's
reason only after its own wait ran out. Then a check whose code does not compile is still told
its line. /health from a third address is answered 200 throughout. Prints the figures.
Usage: large_script_checks_memory_test.py <service executable>
"""
import http.client
import json
import shutil
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from running_service import HANG_SECONDS, free_port, in_private_network, start_service, status_kb, stop  # noqa: E402

CHECKS = 16
CODE_BYTES = 7_500_000
FROM = ["127.0.0.2", "127.0.0.3"]
HEALTH_FROM = "127.0.0.4"
PEAK_MB = 300
# How long a large body waits for room before it is refused (the gate's own bound).
GATE_WAIT_SECONDS = 10.0


def check(port, source, body):
    """(status, parsed answer, seconds) of one code check from `source`."""
    started = time.monotonic()
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=HANG_SECONDS * 5, source_address=(source, 0))
    try:
        c.request("POST", "/api/rules/check", body, {"Content-Type": "application/json"})
        r = c.getresponse()
        return r.status, json.loads(r.read() or b"null"), time.monotonic() - started
    finally:
        c.close()


class HealthProbe:
    """/health from HEALTH_FROM every 0.25 s until stopped: the slowest answer and every failure."""

    def __init__(self, port):
        self.port, self.slowest, self.failures = port, 0.0, []
        self.done = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while not self.done.wait(0.25):
            started = time.monotonic()
            c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=HANG_SECONDS,
                                           source_address=(HEALTH_FROM, 0))
            try:
                c.request("GET", "/health")
                status = c.getresponse().status
                if status != 200:
                    self.failures.append(status)
            except (OSError, http.client.HTTPException) as e:
                self.failures.append(str(e))
            finally:
                c.close()
            self.slowest = max(self.slowest, time.monotonic() - started)

    def stop(self):
        self.done.set()
        self.thread.join()


def lua_body(code):
    return json.dumps({"language": "lua", "code": code}).encode()


def main():
    outer = in_private_network()
    if outer is not None:
        return outer
    tmp = tempfile.mkdtemp(prefix="tvq-large-checks-")
    port = free_port()
    svc = None
    try:
        svc = start_service(sys.argv[1], tmp, port)
        line = "x = 1 "
        body = lua_body(line * (CODE_BYTES // len(line)))
        answers = [None] * CHECKS

        def one(i):
            try:
                answers[i] = check(port, FROM[i % len(FROM)], body)
            except OSError as e:
                answers[i] = (0, str(e), 0.0)

        health = HealthProbe(port)
        workers = [threading.Thread(target=one, args=(i,)) for i in range(CHECKS)]
        for w in workers:
            w.start()
        for w in workers:
            w.join()
        health.stop()
        peak = status_kb(svc.pid, "VmHWM") / 1024.0
        passed = [a for a in answers if a[0] == 200]
        waited_out = [a for a in answers if a[0] == 503]
        print(f"{CHECKS} checks of {CODE_BYTES / 1e6:.1f} MB at once: {len(passed)} answered 200 "
              f"(slowest {max((a[2] for a in passed), default=0):.1f} s), {len(waited_out)} refused after their wait; "
              f"peak {peak:.0f} MB; /health from {HEALTH_FROM} at most {health.slowest:.2f} s")
        assert not health.failures, health.failures
        for status, answer, seconds in answers:
            assert status in (200, 503), (status, answer)
            if status == 200:
                assert answer == {"ok": True}, answer
            else:
                # Refused only for its own wait, never for how many others wait.
                assert answer["error"].startswith("busy: no room within"), answer
                assert seconds >= GATE_WAIT_SECONDS * 0.95, (seconds, answer)
        # The first to arrive fit the budget at once.
        assert len(passed) >= 4, answers
        assert peak < PEAK_MB, f"peak {peak:.0f} MB, not under {PEAK_MB} MB"

        # A large check still says what is wrong, and where.
        status, answer, _ = check(port, FROM[0], lua_body(line * 1_000_000 + "\nx = = 1\n"))
        assert status == 400 and answer["line"] == 2 and answer["ok"] is False, (status, answer)
    finally:
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
