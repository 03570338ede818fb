#!/usr/bin/env python3
"""Spooled request bodies stay within their disk budget, on a data root that is a small file system
of its own (a size-limited tmpfs mounted in the test's own namespaces): one session's 16 uploads of
64 MiB from four addresses hold at most the caller's budget on disk, the others are refused at once
with the reason; a disk that others filled refuses a large body (declared or chunked) with the
reason; meanwhile /health, logins and small requests keep working. A trusted proxy's caller whose
role is "none" or empty is a stranger: its 64 MiB body is not read, let alone spooled.
Usage: front_spool_budget_table_test.py <service executable>"""
import http.client
import json
import os
import selectors
import socket
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from front_slow_clients import MIB, call
from front_whole_requests import PASSWORD, Probes, add_addresses, crowd_address, login
from running_service import HANG_SECONDS, data_root, free_port, run_table, start_service, stop, wait_for

PROXY = "10.79.0.5"
OTHER = "10.79.0.6"
DISK_MIB = 384
CALLER_BUDGET = 128 * MIB  # what one caller's spool files may hold at once
BODY = 64 * MIB
PIECE = 64 * 1024


def disk_used(path):
    st = os.statvfs(path)
    return (st.f_blocks - st.f_bfree) * st.f_frsize


def small_disk_root(tmp):
    """The service's data root under `tmp`, made a file system of DISK_MIB of its own (in the
    test's own mount namespace); the caller unmounts it."""
    root = data_root(tmp)
    os.makedirs(root)
    subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={DISK_MIB}m", "tmpfs", root], check=True)
    return root


class Upload:
    """One connection sending a request head and then a body the service may refuse at any point."""

    def __init__(self, port, source, head):
        self.sock = socket.socket()
        self.sock.settimeout(HANG_SECONDS)
        self.sock.bind((source, 0))
        self.sock.connect(("127.0.0.1", port))
        self.sock.sendall(head)
        self.sock.setblocking(False)
        self.status, self.answer, self.sent = None, b"", 0

    def send(self, data):
        """Sends `data` unless an answer comes first; True when all of it went."""
        sel = selectors.DefaultSelector()
        sel.register(self.sock, selectors.EVENT_READ | selectors.EVENT_WRITE)
        view = memoryview(data)
        try:
            while view:
                events = sel.select(HANG_SECONDS)
                assert events, "neither an answer nor room to send within the hang deadline"
                if events[0][1] & selectors.EVENT_READ:
                    self.read_answer()
                    return False
                try:
                    n = self.sock.send(view[:PIECE])
                except BlockingIOError:
                    continue
                except (BrokenPipeError, ConnectionResetError):
                    # The front drains a refused body only so far (megabytes, seconds) before it
                    # closes: a client that sent past that on a busy machine finds the answer
                    # waiting ahead of the reset.
                    self.read_answer()
                    return False
                view = view[n:]
                self.sent += n
            return True
        finally:
            sel.close()

    def read_answer(self):
        self.sock.settimeout(HANG_SECONDS)
        r = http.client.HTTPResponse(self.sock)
        r.begin()
        self.status, self.answer = r.status, r.read()

    def close(self):
        self.sock.close()


def import_head(cookie="", length=BODY, extra=""):
    cookie_line = f"Cookie: {cookie}\r\n" if cookie else ""
    framing = "Transfer-Encoding: chunked\r\n" if length is None else f"Content-Length: {length}\r\n"
    return (f"POST /api/config/import HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
            f"{cookie_line}{extra}{framing}\r\n").encode()


class Row:
    def __init__(self, name, rule):
        self.name, self.rule, self.got, self.problems, self.probes = name, rule, "-", [], None


def small_requests_work(port, cookie, row):
    """/health, a login and a small write from a remote session are answered as always."""
    status, _, _ = call(port, "GET", "/health", source=OTHER)
    if status != 200:
        row.problems.append(f"/health answered {status}")
    status, fresh = login(port, OTHER)
    if status != 200 or not fresh:
        row.problems.append(f"a login answered {status}")
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=HANG_SECONDS, source_address=(OTHER, 0))
    try:
        c.request("POST", "/api/rules", json.dumps({"name": "small", "language": "lua", "code": "return 1"}),
                  {"Content-Type": "application/json", "Cookie": cookie})
        r = c.getresponse()
        answer = r.read()
        if r.status != 201:
            row.problems.append(f"a small rule add answered {r.status}: {answer[:200]!r}")
    finally:
        c.close()


def expect_refused(row, up, what, reason):
    if up.status != 507 or reason not in up.answer.decode(errors="replace"):
        row.problems.append(f"{what}: {up.status} {up.answer[:300]!r}, not 507 with \"{reason}\"")


def one_session_many_uploads(port, root):
    row = Row("one session's 16 connections from 4 addresses, 64 MiB bodies all but the last byte",
              f"spool on disk at most the caller's {CALLER_BUDGET // MIB} MiB; the rest 507 with the reason")
    _, cookie = login(port, crowd_address(0))
    before = disk_used(root)
    probes = Probes(port)
    uploads = [Upload(port, crowd_address(i % 4), import_head(cookie)) for i in range(16)]
    peak = 0
    try:
        # Side by side, a mebibyte each in turn: a body that waits 10 s for its next byte is cut.
        holding = list(uploads)
        for n in range(BODY // MIB):
            piece = b" " * (MIB - 1 if n == BODY // MIB - 1 else MIB)
            holding = [u for u in holding if u.send(piece)]
        peak = disk_used(root) - before
        refused = [u for u in uploads if u.status is not None]
        for u in refused:
            expect_refused(row, u, "a refused upload", "spool budget of a session")
        if peak > CALLER_BUDGET + MIB:
            row.problems.append(f"the spool holds {peak / MIB:.1f} MiB, more than the caller's budget")
        if not holding:
            row.problems.append("no upload was taken")
        small_requests_work(port, cookie, row)
        for u in holding:  # the last byte: each body reaches its handler
            u.sock.setblocking(True)
            u.sock.sendall(b" ")
            u.read_answer()
            u.close()
            if u.status == 507:
                row.problems.append(f"a held upload ended {u.status}: {u.answer[:200]!r}")
        wait_for(lambda: disk_used(root) - before < MIB, what="the spool files gone once handled")
        row.got = (f"{len(holding)} held ({peak / MIB:.1f} MiB on disk), "
                   f"{len(refused)} answered {sorted({u.status for u in refused})}")
    finally:
        for u in uploads:
            u.close()
        probes.stop()
    row.probes = probes
    row.problems += probes.failures[:5]
    return row


def full_disk(port, root):
    row = Row("a disk others filled to 80 MiB free: a 16 MiB import, declared and chunked",
              "507 with the reason at once; /health, logins, small requests answered")
    filler = os.path.join(root, "filler")
    st = os.statvfs(root)
    with open(filler, "wb") as f:
        f.truncate(0)
        room = st.f_bavail * st.f_frsize - 80 * MIB
        for _ in range(room // MIB):
            f.write(b"\0" * MIB)
    _, cookie = login(port, crowd_address(1))
    probes = Probes(port)
    before = disk_used(root)
    got = []
    try:
        for what, head, body in (
                ("declared", import_head(cookie, 16 * MIB), b" " * (16 * MIB)),
                ("chunked", import_head(cookie, None), (b"100000\r\n" + b" " * MIB + b"\r\n") * 16 + b"0\r\n\r\n")):
            up = Upload(port, crowd_address(1), head)
            try:
                if up.send(body):
                    up.read_answer()
                expect_refused(row, up, what, "the disk is too full for request bodies")
                got.append(f"{what} {up.status} after {up.sent / MIB:.1f} MiB sent")
            finally:
                up.close()
        grown = disk_used(root) - before
        if grown > 16 * MIB:
            row.problems.append(f"{grown / MIB:.1f} MiB written past the share of the free space")
        small_requests_work(port, cookie, row)
        row.got = ", ".join(got)
    finally:
        probes.stop()
        os.remove(filler)
    row.probes = probes
    row.problems += probes.failures[:5]
    return row


def proxied_without_role(port, root):
    row = Row("a trusted proxy's callers naming role \"none\" and an empty role, 64 MiB imports",
              "strangers: answered 401 at once, nothing spooled")
    got = []
    before = disk_used(root)
    for role in ("none", ""):
        up = Upload(port, PROXY, import_head(extra=f"X-Norvelcom-Role: {role}\r\n"))
        try:
            up.send(b" " * BODY)
            if up.status is None:
                up.read_answer()
            if up.status != 401:
                row.problems.append(f"role {role!r}: {up.status} {up.answer[:200]!r}, not 401")
            got.append(f"{role or 'empty'}: {up.status} after {up.sent / MIB:.1f} MiB sent")
        finally:
            up.close()
    grown = disk_used(root) - before
    if grown > MIB:
        row.problems.append(f"{grown / MIB:.1f} MiB spooled for strangers")
    row.got = ", ".join(got)
    return row


def run_rows(executable, tmp):
    root = small_disk_root(tmp)
    svc = None
    try:
        port = free_port()
        svc = start_service(executable, tmp, port, f"[http]\nhost = 0.0.0.0\n[auth]\ntrusted_proxies = {PROXY}\n")
        status, _, _ = call(port, "POST", "/api/password", {"password": PASSWORD})
        assert status == 200, status
        return [one_session_many_uploads(port, root), full_disk(port, root), proxied_without_role(port, root)]
    finally:
        stop(svc)
        subprocess.run(["umount", root])


def table(rows):
    lines = ["| callers | rule | got | /health remote max s | /health loopback max s | logins 200 |",
             "|---|---|---|---|---|---|"]
    for r in rows:
        p = r.probes
        cells = ["-", "-", "-"] if p is None else [f"{p.health_max:.3f}", f"{p.loopback_max:.3f}", str(p.logins)]
        lines.append(f"| {r.name} | {r.rule} | {r.got} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def add_test_addresses():
    add_addresses(4)
    subprocess.run(["ip", "-batch", "-"], input=f"address add {PROXY}/32 dev lo\naddress add {OTHER}/32 dev lo\n".encode(),
                   check=True)


def main():
    return run_table(lambda tmp: run_rows(sys.argv[1], tmp), table, prefix="tvq-spool-budget-",
                     before=add_test_addresses, own_mounts=True)


if __name__ == "__main__":
    sys.exit(main())
