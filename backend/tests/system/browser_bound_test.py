#!/usr/bin/env python3
"""A service with few descriptors takes browsers (WebSocket connections) from many loopback
addresses until its browser bound, refuses the next one with 503 and the reason, keeps answering
/health and the API meanwhile, and takes a browser again once one has left.
Usage: browser_bound_test.py <service executable>
"""
import os
import resource
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from running_service import call, data_root, free_port, in_private_network, start_service, stop, wait_for
from ws_upgrade import upgrade

DESCRIPTORS = 600      # soft and hard: the service cannot raise it
RESERVE = 256          # kept free beside the browsers
PER_BROWSER = 2        # its socket and its wake-up socket
MOST = (DESCRIPTORS - RESERVE) // PER_BROWSER


def service_log(tmp):
    with open(os.path.join(data_root(tmp), "data", "tolvareen.log"), errors="replace") as f:
        return f.read()


def main():
    service = sys.argv[1]
    outer = in_private_network()
    if outer is not None:
        return outer
    resource.setrlimit(resource.RLIMIT_NOFILE, (DESCRIPTORS, DESCRIPTORS))
    tmp = tempfile.mkdtemp(prefix="tvq-browser-bound-")
    port = free_port()
    svc = None
    held = []
    try:
        svc = start_service(service, tmp, port)
        refusal = None
        while refusal is None:
            assert len(held) <= MOST, f"{len(held)} browsers taken, more than {MOST} fit"
            # Loopback addresses count like any other: 40 of them, as behind a local proxy.
            s, status, error = upgrade(port, f"127.0.0.{10 + len(held) % 40}")
            if s:
                held.append(s)
            else:
                assert status == 503, (status, error)
                refusal = error
        assert len(held) > 0, refusal
        assert refusal.startswith(f"too many browser connections: {len(held)} open pass the descriptor bound "
                                  f"(limit {DESCRIPTORS} less {RESERVE} kept for "), refusal
        assert refusal.endswith(f" per browser)"), refusal

        # The service stays up and answers beside the browsers it holds.
        assert call(port, "GET", "/health")["status"] == "ok"
        assert call(port, "GET", "/api/nodes") == []
        s, status, error = upgrade(port, "127.0.0.200")
        assert s is None and status == 503 and error.startswith("too many browser connections: "), (status, error)

        # Browsers that leave make room for the next. Two leave, so that one descriptor the
        # service opened meanwhile (a log rotation, a refused try still closing) cannot keep
        # the one browser's room taken.
        held.pop().close()
        held.pop().close()

        def taken():
            # Tried only while the service shows room for one more browser (its socket counted
            # once it connects): before it lets go of the leaver's descriptors every try is
            # refused, and each refused try holds a descriptor while it closes, so that tries in
            # a row could keep the room taken by themselves on a busy machine.
            if len(os.listdir(f"/proc/{svc.pid}/fd")) + 1 + PER_BROWSER > DESCRIPTORS - RESERVE:
                return False
            s, status, error = upgrade(port, "127.0.0.201")
            if s:
                held.append(s)
            return s is not None
        wait_for(taken, what="a browser taken after one left")
        # Said once in the log, not once per refused browser.
        wait_for(lambda: "ws: refusing browsers: too many browser connections: " in service_log(tmp),
                 what="the refusal in the log")
    finally:
        for s in held:
            s.close()
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
