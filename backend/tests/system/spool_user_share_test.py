#!/usr/bin/env python3
"""The upload spool behind a trusted proxy, on a data root that is a small file system of its own
(a size-limited tmpfs in the test's own namespaces):
- a viewer declaring four ~60 MiB bodies to admin routes is answered 403 before it sends a byte of
  them, and an admin's 2 MB import made beside them answers 200;
- one user's uploads hold at most its share of the spool (the next is refused 507 with the reason)
  and another user's upload is taken beside them, as is an admin's 2 MB import;
- an upload sent fast but for its last 4 KiB, which then come a byte every 8 s, is cut (408) and
  its spool given back;
- a session's logout, and a password change, end its upload in flight (401) and give its spool back.
Prints how long the cut, the logout and the password change took to give the spool back (figures, not checked).
Usage: spool_user_share_test.py <service executable>"""
import http.client
import json
import subprocess
import sys
import tempfile
import shutil
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from front_spool_budget_table_test import Upload, disk_used, import_head, small_disk_root
from running_service import HANG_SECONDS, free_port, in_private_network, request, start_service, stop, wait_for

MIB = 1024 * 1024
PROXY = "10.79.3.5"
SESSION_FROM = "10.79.3.6"
PASSWORD = "spool-share-pw"
BODY = 60 * MIB


def proxied(role, user):
    return f"X-Norvelcom-Role: {role}\r\nX-Norvelcom-User: {user}\r\n"


def head(method, path, length, extra=""):
    return (f"{method} {path} HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n{extra}"
            f"Content-Length: {length}\r\n\r\n").encode()


def two_mb_import(port):
    """An append import of the service's own export, padded to 2 MB with blanks between tokens."""
    status, export = request(port, "GET", "/api/config/export")
    assert status == 200, status
    return b'{"mode": "append",' + b" " * (2 * MIB) + b'"config": ' + json.dumps(export).encode() + b"}"


def post(port, source, path, body, headers=None):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=HANG_SECONDS, source_address=(source, 0))
    try:
        c.request("POST", path, body, {"Content-Type": "application/json", **(headers or {})})
        r = c.getresponse()
        return r.status, r.read(), r.getheader("Set-Cookie") or ""
    finally:
        c.close()


def refused_before_the_body(port, doc):
    """Four ~60 MiB bodies of a proxied viewer to admin routes: 403 with none of them sent."""
    uploads = []
    try:
        for method, path in (("POST", "/api/config/import"), ("POST", "/api/nodes"), ("PUT", "/api/nodes/1"),
                             ("DELETE", "/api/rules/1")):
            up = Upload(port, PROXY, head(method, path, BODY - len(uploads) * MIB, proxied("viewer", "vera")))
            up.read_answer()  # nothing of the body is sent: an answer now is one made from the head
            assert up.status == 403 and b"admin role required" in up.answer, (method, path, up.status, up.answer)
            uploads.append(up)
        status, answer, _ = post(port, "127.0.0.1", "/api/config/import", doc)
        assert status == 200, (status, answer[:300])
        status, answer, _ = post(port, PROXY, "/api/config/import", doc, {"X-Norvelcom-Role": "admin",
                                                                         "X-Norvelcom-User": "ada"})
        assert status == 200, (status, answer[:300])
    finally:
        for up in uploads:
            up.close()


def one_user_takes_its_share(port, root, doc):
    """A proxied admin's uploads until one is refused; another user's is taken beside them."""
    alice = []
    for _ in range(4):
        up = Upload(port, PROXY, import_head(length=BODY, extra=proxied("admin", "alice")))
        alice.append(up)
        if not up.send(b" " * (BODY - MIB)):
            break
    refused = [u for u in alice if u.status is not None]
    held = [u for u in alice if u.status is None]
    assert held and len(refused) == 1, [(u.status, u.answer[:200]) for u in alice]
    assert refused[0].status == 507 and b'spool budget of user \\"alice\\" via' in refused[0].answer, \
        refused[0].answer[:300]
    bob = Upload(port, PROXY, import_head(length=BODY, extra=proxied("admin", "bob")))
    assert bob.send(b" " * (BODY - MIB)), (bob.status, bob.answer[:300])
    status, answer, _ = post(port, "127.0.0.1", "/api/config/import", doc)
    assert status == 200, (status, answer[:300])
    refused[0].close()
    bob.close()
    return held


def trickle_is_cut(port, root):
    """An upload sent at once but for its last 4 KiB, which then come a byte every 8 s: cut."""
    before = disk_used(root)
    up = Upload(port, PROXY, import_head(length=BODY, extra=proxied("admin", "carol")))
    assert up.send(b" " * (BODY - 4096)), (up.status, up.answer[:300])
    started = time.monotonic()
    deadline = started + HANG_SECONDS
    while up.status is None:
        assert time.monotonic() < deadline, "a trickling upload not cut"
        if not up.send(b" "):
            break
        time.sleep(8)
    assert up.status == 408, (up.status, up.answer[:300])
    cut = time.monotonic() - started
    wait_for(lambda: disk_used(root) < before + MIB, what="the cut upload's spool given back")
    up.close()
    return cut


def login_end_ends_the_upload(port, root, end, reason):
    """A session's upload in flight, then `end(cookie)` ends its login: 401 "login required" with
    why in "reason", and its spool given back."""
    status, _, cookie = post(port, SESSION_FROM, "/api/login", json.dumps({"password": PASSWORD}))
    assert status == 200, status
    cookie = cookie.split(";")[0]
    before = disk_used(root)
    up = Upload(port, SESSION_FROM, import_head(cookie=cookie, length=BODY))
    try:
        assert up.send(b" " * (30 * MIB)), (up.status, up.answer[:300])
        wait_for(lambda: disk_used(root) > before + 29 * MIB, what="the upload spooled")
        end(cookie)
        started = time.monotonic()
        wait_for(lambda: disk_used(root) < before + MIB, what="the ended login's upload spool given back")
        freed = time.monotonic() - started
        up.read_answer()
        assert up.status == 401, (up.status, up.answer[:300])
        assert json.loads(up.answer) == {"error": "login required", "ok": False, "reason": reason}, up.answer[:300]
        return freed
    finally:
        up.close()


def logout(port):
    def end(cookie):
        status, _, _ = post(port, SESSION_FROM, "/api/logout", b"", {"Cookie": cookie})
        assert status == 200, status
    return end


def password_change(port):
    def end(cookie):
        assert request(port, "POST", "/api/password", {"password": PASSWORD + "-2"})[0] == 200
    return end


def main():
    outer = in_private_network(own_mounts=True)
    if outer is not None:
        return outer
    subprocess.run(["ip", "-batch", "-"], input=f"address add {PROXY}/32 dev lo\naddress add {SESSION_FROM}/32 dev lo\n"
                   .encode(), check=True)
    tmp = tempfile.mkdtemp(prefix="tvq-spool-share-")
    root = small_disk_root(tmp)
    svc = None
    try:
        port = free_port()
        svc = start_service(sys.argv[1], tmp, port, f"[auth]\ntrusted_proxies = {PROXY}\n")
        assert request(port, "POST", "/api/password", {"password": PASSWORD})[0] == 200
        doc = two_mb_import(port)
        refused_before_the_body(port, doc)
        empty = disk_used(root)
        held = one_user_takes_its_share(port, root, doc)
        for up in held:
            up.close()
        # The spool of closed uploads is given back once the service sees them close.
        wait_for(lambda: disk_used(root) < empty + MIB, what="the closed uploads' spool given back")
        cut = trickle_is_cut(port, root)
        freed = [(what, login_end_ends_the_upload(port, root, end(port), reason))
                 for what, end, reason in (("a logout", logout, "logged-out"),
                                           ("a password change", password_change, "password-changed"))]
        print(f"{len(held)} of alice's 60 MiB uploads held; a trickle cut after {cut:.1f} s; " +
              "; ".join(f"{what} gave its upload's spool back in {s:.3f} s" for what, s in freed))
    finally:
        stop(svc)
        subprocess.run(["umount", root])
        shutil.rmtree(tmp, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
