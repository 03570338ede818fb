#!/usr/bin/env python3
"""With `http.host = ::` IPv4 callers reach the service as IPv4 addresses mapped into IPv6
(::ffff:127.0.0.1): each row a caller on real sockets. 127.0.0.1 is this machine as [::1] is
(without a password it may use the API and set the first password; with one it needs no login),
a remote IPv4 address is still a stranger, and a trusted proxy at 127.0.0.2 (listed as IPv4) is
recognised: the role and user it names are honoured, its admin's save is stored, a caller it names
no role for must log in.
Usage: any_address_callers_table_test.py <service executable>"""
import http.client
import json
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from front_rfc_rules_table_test import Row
from running_service import HANG_SECONDS, free_port, run_table, start_service, stop

REMOTE = "192.0.2.10"  # a browser elsewhere, on an address of the test's own network
PROXY = "127.0.0.2"    # the sample nginx site's proxy_bind
CONFIG = f"[http]\nhost = ::\n[auth]\ntrusted_proxies = {PROXY}\n"


def ask(port, method, path, source="127.0.0.1", host="127.0.0.1", headers=None, body=None):
    """(status, parsed answer) of one request to the service at `host` from `source`."""
    c = http.client.HTTPConnection(host, port, timeout=HANG_SECONDS, source_address=(source, 0))
    try:
        c.request(method, path, json.dumps(body) if body is not None else None,
                  {"Content-Type": "application/json", **(headers or {})})
        r = c.getresponse()
        return r.status, json.loads(r.read() or b"null")
    finally:
        c.close()


def proxied(role, user):
    headers = {"X-Norvelcom-User": user, "X-Forwarded-For": REMOTE}
    if role:
        headers["X-Norvelcom-Role"] = role
    return headers


def rows_of(tmp):
    rows = []
    port = free_port()
    svc = start_service(sys.argv[1], tmp, port, CONFIG)
    try:
        row = Row("127.0.0.1, no password: GET /api/nodes", "200")
        status, _ = ask(port, "GET", "/api/nodes")
        row.expect(str(status), status == 200)
        rows.append(row)

        row = Row("127.0.0.1, no password: /api/me", "local, authed, admin, needs no password")
        status, me = ask(port, "GET", "/api/me")
        row.expect(json.dumps(me), status == 200 and me["local"] and me["authed"] and me["role"] == "admin"
                   and not me["needsPassword"])
        rows.append(row)

        row = Row(f"{REMOTE}, no password: GET /api/nodes", "403 Set a password")
        status, answer = ask(port, "GET", "/api/nodes", source=REMOTE)
        row.expect(f"{status} {answer}", status == 403 and "Set a password" in str(answer))
        rows.append(row)

        row = Row("127.0.0.1 sets the first password", "200, password set")
        status, answer = ask(port, "POST", "/api/password", body={"password": "first-of-many"})
        row.expect(f"{status} {answer}", status == 200 and answer["passwordSet"])
        rows.append(row)

        for name, host in (("127.0.0.1", "127.0.0.1"), ("[::1]", "::1")):
            row = Row(f"{name} with a password: GET /api/nodes without a login", "200")
            status, _ = ask(port, "GET", "/api/nodes", source=host, host=host)
            row.expect(str(status), status == 200)
            rows.append(row)

        row = Row(f"{REMOTE} with a password: GET /api/nodes without a login", "401")
        status, _ = ask(port, "GET", "/api/nodes", source=REMOTE)
        row.expect(str(status), status == 401)
        rows.append(row)

        row = Row(f"proxy {PROXY}, viewer vera: /api/me", "authed viewer vera, not local")
        status, me = ask(port, "GET", "/api/me", source=PROXY, headers=proxied("viewer", "vera"))
        row.expect(json.dumps(me), status == 200 and me["authed"] and me["role"] == "viewer"
                   and me["user"] == "vera" and not me["local"])
        rows.append(row)

        rule = {"name": "saved-through-the-proxy", "language": "lua", "code": "return 1"}
        row = Row(f"proxy {PROXY}, viewer: POST /api/rules", "403 admin role required")
        status, answer = ask(port, "POST", "/api/rules", source=PROXY, headers=proxied("viewer", "vera"), body=rule)
        row.expect(f"{status} {answer}", status == 403 and answer["error"] == "admin role required")
        rows.append(row)

        row = Row(f"proxy {PROXY}, admin: POST /api/rules, then listed", "201, listed")
        status, answer = ask(port, "POST", "/api/rules", source=PROXY, headers=proxied("admin", "ann"), body=rule)
        _, listed = ask(port, "GET", "/api/rules")
        row.expect(f"{status} {answer}", status == 201 and rule["name"] in json.dumps(listed))
        rows.append(row)

        row = Row(f"proxy {PROXY} naming no role: GET /api/nodes", "401 (the service's login)")
        status, _ = ask(port, "GET", "/api/nodes", source=PROXY, headers=proxied(None, "vera"))
        row.expect(str(status), status == 401)
        rows.append(row)
    finally:
        stop(svc)
    return rows


def table(rows):
    width = max(len(r.name) for r in rows)
    return "\n".join(f"{r.name:<{width}}  want {r.want:<40}  got {r.got}" for r in rows)


if __name__ == "__main__":
    sys.exit(run_table(rows_of, table, prefix="tvq-any-address-",
                       before=lambda: subprocess.run(["ip", "addr", "add", f"{REMOTE}/32", "dev", "lo"], check=True)))
