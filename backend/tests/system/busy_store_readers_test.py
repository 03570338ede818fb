#!/usr/bin/env python3
"""A busy store's listing answers whatever its slow readers do. The store holds about 21 MB of
data points and a subscribed value a UDP peer changes four times a second; six logged-in users,
each from an address of its own, ask for GET /api/store a little over a second apart (so each
gets a listing of a moment of its own) and read it at 40 KiB/s, holding it all along. Meanwhile,
every 2 s for longer than the wait before a refusal, loopback renames a data point and asks for
the listing, and another logged-in user asks for it after: every answer is 200 and holds the
rename answered before it, and the subscribed value moves on between them. Right after loopback's
listing a colleague (a user of its own each round) opens the same listing, sharing loopback's
build, and reads it slowly to the end (in the first 4 rounds, N with --colleagues N: with each
build charged to its maker while anyone read it, loopback's fourth was refused, and every list of
loopback's after it); loopback then lists every other kind: each is answered 200 (a build's charge
follows its readers: loopback is never refused for what its colleagues read).
Prints the slowest of each; asserts only a hang bound (the README's figures come from
bench/listing-readers).
Usage: busy_store_readers_test.py <service executable> [--points N] [--colleagues N]"""
import json
import socket
import sys
import threading
import time
import uuid

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from listing_readers import (Row, figures_table, OTHER_USER, SlowReaders, login, logins, network, post_import, reader_address,
                             set_password, timed_get)
from running_service import HANG_SECONDS, answer, call, free_port, run_table, start_service, stop, wait_for

READERS = 6
PIECE, EVERY = 8192, 0.2  # 40 KiB/s: a 21 MB listing takes minutes
PROBE_EVERY = 2.0
PROBE_SECONDS = 14.0  # past the 10 s a listing waits for room before it is refused
EDITED_PATH = "/edited-point"
ROUNDS = int(PROBE_SECONDS / PROBE_EVERY) + 1
COLLEAGUE_ROUNDS = 4  # one past the rounds whose builds fill a caller's 64 MiB share of the store's 21 MB listing
OTHER_LISTS = ("/api/vars", "/api/nodes", "/api/scheduled-tasks", "/api/routing-groups", "/api/rules")


def store_config(points):
    """`points` data points, about 3.7 KB each in the listing with their subscribe entries (6,000: about 21 MB)."""
    return {"format": "norvelcom-tolvareen-config", "formatVersion": 1,
            "variables": [{"id": str(uuid.uuid4()), "name": f"studio level {i} " + "x" * 180, "protocol": "udp",
                           "ip": "127.0.0.1:9", "path": f"/level/{i}", "value": f"{i} " + "v" * 1300,
                           "variable": f"var{i + 1:05d}"} for i in range(points)]}


class LivePeer:
    """Sends a new value to the UDP node four times a second."""

    def __init__(self, port):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind(("127.0.0.1", 0))
        self.to, self.done = ("127.0.0.1", port), threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)

    def run(self):
        n = 0
        while not self.done.wait(0.25):
            n += 1
            self.socket.sendto(str(n).encode(), self.to)

    def stop(self):
        self.done.set()
        self.thread.join()
        self.socket.close()


def entries(body):
    return json.loads(body)


def edited_name(listing):
    return next((e["name"] for e in listing["store"] if e["path"] == EDITED_PATH), None)


LIVE_PATH = "/UDP/lastMessage"


def live_value(listing):
    return next((e.get("value") for kind in listing.values() for e in kind if e["path"] == LIVE_PATH), None)



def rows_of(executable, tmp, points, colleague_rounds):
    port = free_port()
    proc = start_service(executable, tmp, port, "[http]\nhost = 0.0.0.0\n")
    row = Row(f"{READERS} users reading GET /api/store ({points} data points, a value changing 4 times a second) "
              f"at {PIECE * 5 // 1024} KiB/s, {colleague_rounds} colleagues reading loopback's listings")
    readers = peer = None
    slow_colleagues = []
    try:
        set_password(port)
        post_import(port, store_config(points))
        peer_socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        peer_socket.bind(("127.0.0.1", 0))
        node = call(port, "POST", "/api/nodes", {"type": "udp-generic", "name": "live", "ip": "127.0.0.1",
                                                 "port": peer_socket.getsockname()[1]})["id"]
        peer_socket.close()

        def local_port():
            leaves = call(port, "GET", f"/api/nodes/{node}/tree")[0]["children"]
            return int(next(l["value"] for l in leaves if l["name"] == "localPort"))

        peer = LivePeer(wait_for(local_port, what="the UDP node's local port"))
        status, reply = answer(port, "POST", "/api/store/subscribe",
                               {"protocol": "node", "ip": node, "path": LIVE_PATH})
        assert status == 200, reply
        peer.thread.start()
        wait_for(lambda: live_value(entries(timed_get(port, "/api/store")[1])) not in (None, ""),
                 what="a live value in the listing")
        cookies = logins(port, [reader_address(i) for i in range(READERS)])
        colleagues = logins(port, [reader_address(READERS + i) for i in range(colleague_rounds)])
        other_cookie, _ = login(port, OTHER_USER)

        readers = SlowReaders(port, "/api/store", cookies, READERS, PIECE, EVERY, start_every=1.2)
        times = {"loopback's rename": [], "loopback's GET after it": [], "another user's GET": [],
                 "loopback's other lists": []}
        values = set()
        listed = 0
        began = time.monotonic()
        for i in range(ROUNDS):
            round_began = time.monotonic()
            name = f"renamed {i}"
            t0 = time.monotonic()
            status, reply = answer(port, "POST", "/api/store/store", {"protocol": "udp", "ip": "127.0.0.1:9",
                                                                      "path": EDITED_PATH, "name": name, "value": i})
            times["loopback's rename"].append(time.monotonic() - t0)
            if status != 200:
                row.problems.append(f"round {i}: the rename answered {status} {reply!r:.200}")
            for who, source, cookie in (("loopback's GET after it", "127.0.0.1", None),
                                        ("another user's GET", OTHER_USER, other_cookie)):
                status, body, _, took = timed_get(port, "/api/store", source, cookie)
                times[who].append(took)
                if status != 200:
                    row.problems.append(f"round {i}: {who} answered {status} after {took:.1f} s: {body[:200]!r}")
                    continue
                listed = max(listed, len(body))
                listing = entries(body)
                if edited_name(listing) != name:
                    row.problems.append(f"round {i}: {who} showed {edited_name(listing)!r}, not {name!r}")
                values.add(live_value(listing))
                if who == "loopback's GET after it" and i < colleague_rounds:
                    # Loopback's listing once the rename's request has ended (a listing begun before
                    # that is not shared), and the colleague's within the second after it.
                    timed_get(port, "/api/store")
                    colleague = (reader_address(READERS + i), f"Cookie: {colleagues[i]}\r\n")
                    slow_colleagues.append(SlowReaders(port, "/api/store", [], 1, PIECE, EVERY, callers=[colleague]))
            for path in OTHER_LISTS:
                status, body, _, took = timed_get(port, path)
                times["loopback's other lists"].append(took)
                if status != 200:
                    row.problems.append(f"round {i}: loopback's GET {path} answered {status} after {took:.1f} s: "
                                        f"{body[:200]!r}")
            time.sleep(max(0.0, round_began + PROBE_EVERY - time.monotonic()))
        row.figures = {who: max(t) for who, t in times.items()}
        row.figures["probing"] = time.monotonic() - began
        slowest = max(max(t) for t in times.values())
        if slowest > HANG_SECONDS / 2:
            row.problems.append(f"a probe waited {slowest:.1f} s")
        if len(values) < 2:
            row.problems.append(f"the live value did not move: {values}")
        taken = [len(got) for got in readers.got]
        if min(taken) == 0:
            row.problems.append(f"a reader took nothing: {taken}")
        wait_for(lambda: all(b"\r\n" in c.got[0] for c in slow_colleagues), what="every colleague's answer")
        refused = [bytes(c.got[0][:12]) for c in slow_colleagues if not c.got[0].startswith(b"HTTP/1.1 200")]
        if refused:
            row.problems.append(f"{len(refused)} colleagues not answered 200: {refused[:4]}")
        row.figures["listed bytes"] = listed
        row.figures["readers' bytes taken"] = sum(taken)
        row.figures["live values seen"] = len(values)
    finally:
        if readers:
            readers.close()
        for colleague in slow_colleagues:
            colleague.close()
        if peer and peer.thread.is_alive():
            peer.stop()
        stop(proc)
    return [row]


if __name__ == "__main__":
    count = int(sys.argv[sys.argv.index("--points") + 1]) if "--points" in sys.argv else 6000
    colleague_rounds = int(sys.argv[sys.argv.index("--colleagues") + 1]) if "--colleagues" in sys.argv else COLLEAGUE_ROUNDS
    sys.exit(run_table(lambda tmp: rows_of(sys.argv[1], tmp, count, colleague_rounds),
                       lambda rows: figures_table(rows, "probe | slowest s"), "tvq-busy-store-", network))
