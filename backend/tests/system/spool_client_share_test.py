#!/usr/bin/env python3
"""The upload spool has a share per client as well as per login, and its reserve is for this machine
and a proxy's admins, not for whoever logged in with the password. One address logs in 8 times and
each login declares uploads of shrinking size (60 MiB down to 1 MiB) until each is refused, holding
what it is given; an admin's 2 MB import then answers 200 from loopback, through the trusted proxy and
from another user's session. Prints what the address held on the spool's disk (a small tmpfs of its own).
Usage: spool_client_share_test.py <service executable>"""
import json
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from front_spool_budget_table_test import Upload, disk_used, import_head, small_disk_root
from running_service import free_port, in_private_network, request, start_service, stop
from spool_user_share_test import MIB, post, two_mb_import

PROXY = "10.79.9.5"
CALLER_FROM = "10.79.9.6"
OTHER = "10.79.9.7"
PASSWORD = "spool-client-pw"
LOGINS = 8
SIZES = [60 * MIB, 30 * MIB, 16 * MIB, 8 * MIB, 4 * MIB, 2 * MIB, 1 * MIB]
CALLER_SHARE = 64 * MIB  # of the 160 MiB the spool may hold on the test's disk


def login(port, source):
    status, _, cookie = post(port, source, "/api/login", json.dumps({"password": PASSWORD}))
    assert status == 200, status
    return cookie.split(";", 1)[0]


def fill(port, cookies):
    """Each login's uploads, largest first, until each size is refused: the uploads still held."""
    held = []
    for cookie in cookies:
        for size in SIZES:
            up = Upload(port, CALLER_FROM, import_head(cookie=cookie, length=size))
            # All but the last 64 KiB: a refused body is answered before that much is read.
            if up.send(b" " * (size - 64 * 1024)):
                held.append(up)
            else:
                assert up.status == 507, (up.status, up.answer[:300])
                up.close()
    return held


def main():
    outer = in_private_network(own_mounts=True)
    if outer is not None:
        return outer
    script = "".join(f"address add {a}/32 dev lo\n" for a in (PROXY, CALLER_FROM, OTHER))
    subprocess.run(["ip", "-batch", "-"], input=script.encode(), check=True)
    tmp = tempfile.mkdtemp(prefix="tvq-spool-client-")
    root = small_disk_root(tmp)
    svc = None
    held = []
    try:
        port = free_port()
        svc = start_service(sys.argv[1], tmp, port, f"[auth]\ntrusted_proxies = {PROXY}\n")
        assert request(port, "POST", "/api/password", {"password": PASSWORD})[0] == 200
        doc = two_mb_import(port)
        other = login(port, OTHER)
        empty = disk_used(root)
        held = fill(port, [login(port, CALLER_FROM) for _ in range(LOGINS)])
        taken = disk_used(root) - empty
        for what, source, headers in (("this machine", "127.0.0.1", {}),
                                      ("a proxied admin", PROXY, {"X-Norvelcom-Role": "admin",
                                                                  "X-Norvelcom-User": "ada"}),
                                      ("another user's session", OTHER, {"Cookie": other})):
            status, answer, _ = post(port, source, "/api/config/import", doc, headers)
            assert status == 200, (what, status, answer[:300])
        assert taken <= CALLER_SHARE + MIB, f"{LOGINS} logins of one address hold {taken / MIB:.1f} MiB"
        print(f"{LOGINS} logins of one address hold {taken / MIB:.1f} MiB ({len(held)} uploads not refused "
              "while sending); "
              "the admin's 2 MB imports from loopback, through the proxy and another session answered 200")
    finally:
        for up in held:
            up.close()
        stop(svc)
        subprocess.run(["umount", root])
        shutil.rmtree(tmp, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    sys.exit(main())
