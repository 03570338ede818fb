#!/usr/bin/env python3
"""Slow readers of a large list built from the database hold neither memory nor workers past one
shared build: 4,000 scheduled tasks with 4 KB payloads (about 16 MB listed).
- Six logged-in users, each from an address of its own, open 12 connections each for
  GET /api/scheduled-tasks and read 1 KiB every 2 s. Meanwhile another user's GET of the list and a
  fresh login are timed, and the service's resident memory is watched. Every reader's list, read
  whole at the end, is the list.
- Then a task fires every second (its firing time is in the list) and four proxied viewers (four
  users of four forwarded clients) each read the list on 4 connections at 40 KiB/s, a reader
  asking a little over a second after the one before: another user's and another proxied viewer's
  GET of the list are timed throughout. A firing is no person's change: the readers share builds,
  and none is refused (with each reader building its own, charged to it, others were refused).
Prints the times and the peak memory; asserts every answer 200 within a hang bound and the memory
under 600 MB (readers each building their own copy held 1.8-2.6 GB). bench/listing-readers prints
the figures against the targets.
Usage: task_list_readers_test.py <service executable> [--tasks N]"""
import hashlib
import json
import sys
import threading
import time
import uuid

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from listing_readers import (Row, figures_table, FRESH_LOGIN, OTHER_USER, PeakRss, SlowReaders, login, logins, network, post_import,
                             reader_address, set_password, timed_get)
from running_service import HANG_SECONDS, call, free_port, run_table, start_service, status_kb, stop, wait_for

USERS, PER_USER = 6, 12
PIECE, EVERY = 1024, 2.0
# Read slowly this long: every reply has begun long before, and none is yet cut by the reply's pace.
SLOW_SECONDS = 6
RSS_BOUND_MB = 600  # one shared build holds about 100 MB; readers each building their own copy held 1.8-2.6 GB
PROXY = "127.0.0.2"
VIEWERS, PER_VIEWER = 4, 4
VIEWER_PIECE, VIEWER_EVERY = 8192, 0.2  # 40 KiB/s
VIEWER_START_EVERY = 1.1  # past the second a listing's firing times may be old: each asks for a newer one


def task_config(tasks):
    group = str(uuid.uuid4())
    return {"format": "norvelcom-tolvareen-config", "formatVersion": 1,
            "routingGroups": [{"id": group, "name": "studio", "description": "", "isDefault": False,
                               "logEnabled": False, "subs": []}],
            "scheduledTasks": [{"id": str(uuid.uuid4()), "name": f"task {i}", "enabled": True, "logEnabled": False,
                                "cron": "0 0 1 1 *", "action": "routing-group", "targetId": group,
                                "payload": f"{i} " + "p" * 4000} for i in range(tasks)]}


def whole(s, got):
    """Status, length and digest of a reply framed by the close (a shared listing's length is
    not known as its head goes out), reading on (fast) from the `got` bytes taken before."""
    data = bytearray(got)
    read = 0
    try:
        while b"\r\n\r\n" not in data:
            chunk = s.recv(1 << 16)
            if not chunk:
                return b"cut", len(data), b""
            data += chunk
        head, _, body = bytes(data).partition(b"\r\n\r\n")
        digest, read = hashlib.sha256(body), len(body)
        while chunk := s.recv(1 << 20):
            digest.update(chunk)
            read += len(chunk)
    except OSError:
        return b"cut", read, b""
    return head.split(b" ", 2)[1], read, digest.digest()



def proxied(user, client):
    return {"X-Norvelcom-Role": "viewer", "X-Norvelcom-User": user, "X-Forwarded-For": client}


def rows_of(executable, tmp, tasks):
    port = free_port()
    proc = start_service(executable, tmp, port, f"[http]\nhost = 0.0.0.0\n[auth]\ntrusted_proxies = {PROXY}\n")
    try:
        set_password(port)
        post_import(port, task_config(tasks))
        return [readers_row(port, proc, tasks), firing_row(port, proc, tasks)]
    finally:
        stop(proc)


def firing_row(port, proc, tasks):
    row = Row(f"{VIEWERS} proxied viewers x {PER_VIEWER} connections reading GET /api/scheduled-tasks ({tasks} tasks, "
              f"one firing every second) at {VIEWER_PIECE * 5 // 1024} KiB/s, asking {VIEWER_START_EVERY} s apart")
    group = call(port, "GET", "/api/routing-groups")[0]["id"]
    every = call(port, "POST", "/api/scheduled-tasks", {"name": "every second", "cron": "* * * * * *",
                                                        "action": "routing-group", "targetId": group})["id"]
    fired = lambda: call(port, "GET", f"/api/scheduled-tasks/{every}")["lastTriggered"]
    first_firing = wait_for(lambda: fired() or None, what="the first firing")
    other_cookie, _ = login(port, OTHER_USER)
    viewer_heads = ["".join(f"{k}: {v}\r\n" for k, v in proxied(f"viewer {k}", f"192.0.2.{k + 1}").items())
                    for k in range(VIEWERS)]
    rss = PeakRss(proc.pid)
    times = {"another user's GET": [], "another proxied viewer's GET": []}
    probing = threading.Event()

    def probe():
        while True:
            for who, source, cookie, headers in (
                    ("another user's GET", OTHER_USER, other_cookie, None),
                    ("another proxied viewer's GET", PROXY, None, proxied("vera", "192.0.2.99"))):
                status, body, _, took = timed_get(port, "/api/scheduled-tasks", source, cookie, headers)
                times[who].append(took)
                if status != 200 or len(json.loads(body)) != tasks + 1:
                    row.problems.append(f"{who}: {status} after {took:.1f} s: {body[:200]!r}")
            if probing.is_set():
                return
    prober = threading.Thread(target=probe, daemon=True)
    prober.start()
    readers = SlowReaders(port, "/api/scheduled-tasks", [], VIEWERS * PER_VIEWER, VIEWER_PIECE, VIEWER_EVERY,
                          start_every=VIEWER_START_EVERY, callers=[(PROXY, head) for head in viewer_heads])
    try:
        # Probed until every reader has its answer's head.
        wait_for(lambda: all(b"\r\n" in got for got in readers.got), what="every reader's answer")
        probing.set()
        prober.join()
        refused = [bytes(got[:12]) for got in readers.got if not got.startswith(b"HTTP/1.1 200")]
        if refused:
            row.problems.append(f"{len(refused)} readers not answered 200: {refused[:4]}")
    finally:
        readers.close()
    peak = rss.stop()
    if fired() == first_firing:
        row.problems.append("the task did not fire while the readers read")
    row.figures = {**{f"{who}, slowest s": max(t) for who, t in times.items()},
                   "probes": sum(len(t) for t in times.values()), "memory peak MB": peak}
    if max(max(t) for t in times.values()) > HANG_SECONDS / 2:
        row.problems.append("a probe waited past half the hang bound")
    if peak > RSS_BOUND_MB:
        row.problems.append(f"the service held {peak:.0f} MB")
    return row


def readers_row(port, proc, tasks):
    row = Row(f"{USERS} users x {PER_USER} connections reading GET /api/scheduled-tasks ({tasks} tasks) "
              f"{PIECE} B every {EVERY:.0f} s")
    readers = None
    try:
        status, reference, _, _ = timed_get(port, "/api/scheduled-tasks")
        assert status == 200 and len(json.loads(reference)) == tasks, status
        cookies = logins(port, [reader_address(i) for i in range(USERS)])
        other_cookie, _ = login(port, OTHER_USER)
        idle_mb = status_kb(proc.pid, "VmRSS") / 1024
        rss = PeakRss(proc.pid)
        # Collected by the readers' own threads, not as a copy here: only their pace counts.
        readers = SlowReaders(port, "/api/scheduled-tasks", cookies, USERS * PER_USER, PIECE, EVERY, then=whole)
        answered, gets, logins_took = [], [], []
        probing = threading.Event()

        # Beside the readers on a thread of its own, so that a probe under way never holds the
        # readers past their slow phase (a reader taking nothing for 10 s is cut by the pace).
        def probe():
            while True:  # one round at least, however soon the slow phase ends
                status, body, head, took = timed_get(port, "/api/scheduled-tasks", OTHER_USER, other_cookie)
                answered.append(head)
                gets.append(took)
                if status != 200 or body != reference:
                    row.problems.append(f"another user's GET: {status}, {len(body)} of {len(reference)} bytes")
                _, took = login(port, FRESH_LOGIN)
                logins_took.append(took)
                if probing.is_set():
                    return
        prober = threading.Thread(target=probe, daemon=True)
        prober.start()
        # The readers' pace, not a wait for an event: counted from the first request, whose reply's
        # pace runs from then.
        time.sleep(max(0.0, readers.first_asked + SLOW_SECONDS - time.monotonic()))
        # Each reader then reads the rest at once on its own thread.
        readers.stop_reading()
        reads = readers.results
        probing.set()
        prober.join()
        peak = rss.stop()
        expected = (b"200", len(reference), hashlib.sha256(reference).digest())
        equal = sum(1 for read in reads if read == expected)
        if equal != len(reads):
            row.problems.append(f"{len(reads) - equal} of {len(reads)} readers' lists not whole and equal")
        row.figures = {"listed bytes": len(reference), "another user's GET answered (its head), slowest s": max(answered),
                       "another user's GET read whole, slowest s": max(gets),
                       "a fresh login, slowest s": max(logins_took), "memory idle MB": idle_mb,
                       "memory peak MB": peak, "whole and equal": f"{equal} of {len(reads)}"}
        if max(gets + logins_took) > HANG_SECONDS / 2:
            row.problems.append(f"a probe waited {max(gets + logins_took):.1f} s")
        if peak > RSS_BOUND_MB:
            row.problems.append(f"the service held {peak:.0f} MB")
    finally:
        if readers:
            readers.close()
    return row


if __name__ == "__main__":
    count = int(sys.argv[sys.argv.index("--tasks") + 1]) if "--tasks" in sys.argv else 4000
    sys.exit(run_table(lambda tmp: rows_of(sys.argv[1], tmp, count),
                       lambda rows: figures_table(rows, "figure | value"), "tvq-task-readers-", network))
