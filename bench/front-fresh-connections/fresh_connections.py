#!/usr/bin/env python3
"""A client that sends each request on a fresh connection, closing each once it has read the answer,
is capped by the connections it uses, not by those whose answers it read: 40 such requests in
flight from one address, 1,000 a round, nine rounds, once asking the service to keep the
connection and once to close it: none refused for the address's 64 connections.
The front counts a connection against its address until it has taken it back from its worker and
seen its client's close: on a starved machine that lags a client that reconnects at once, which is
then refused with 429 though it holds fewer than 64 (about a fifth of the requests on two cores
beside four busy loops, before and after the shares per login). So this is a bench, not a test of
the suite, until that count follows the client's close.
Usage: fresh_connections.py <service executable>
"""
import http.client
import os
import shutil
import sys
from concurrent.futures import ThreadPoolExecutor
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "backend", "tests", "system"))
from password_guessers import add_addresses, config
from running_service import HANG_SECONDS, free_port, in_private_network, start_service, stop

PROXY = "10.79.0.1"
CLIENT = "10.79.9.5"
IN_FLIGHT = 40
PER_CALLER = 25
ROUNDS = 9


def one_caller(port, connection):
    """PER_CALLER requests, each on a connection of its own closed after its answer: their statuses."""
    statuses = []
    for _ in range(PER_CALLER):
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=HANG_SECONDS, source_address=(CLIENT, 0))
        try:
            c.request("GET", "/api/manifest", headers={"Connection": connection})
            r = c.getresponse()
            body = r.read()
            statuses.append(r.status if r.status == 200 else (r.status, body[:200]))
        finally:
            c.close()
    return statuses


def main():
    outer = in_private_network()
    if outer is not None:
        return outer
    add_addresses([PROXY, CLIENT])
    tmp = tempfile.mkdtemp(prefix="tvq-fresh-connections-")
    svc = None
    seen = {}
    try:
        port = free_port()
        svc = start_service(sys.argv[1], tmp, port, config(PROXY))
        started = time.monotonic()
        with ThreadPoolExecutor(IN_FLIGHT) as callers:
            for connection in ("keep-alive", "close"):
                for _ in range(ROUNDS):
                    for statuses in callers.map(lambda _: one_caller(port, connection), range(IN_FLIGHT)):
                        for status in statuses:
                            seen[(connection, status)] = seen.get((connection, status), 0) + 1
        seconds = time.monotonic() - started
    finally:
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)
    print(f"{2 * ROUNDS * IN_FLIGHT * PER_CALLER} requests on fresh connections, {IN_FLIGHT} in flight, "
          f"in {seconds:.2f} s: {seen}")
    refused = {k: n for k, n in seen.items() if k[1] != 200}
    assert not refused, refused
    return 0


if __name__ == "__main__":
    sys.exit(main())
