#!/usr/bin/env python3
"""The sample nginx site (packaging/nginx-tolvareen.conf) in front of the service, run by a real
nginx in the test's own network namespace: the role and user the proxy sets win over the ones a
client sends (a viewer naming itself admin stays a viewer and its write is refused 403; it cannot
name another user), the admin the proxy names may write, and the live connection (/ws) passes.
Usage: nginx_role_header_test.py <service executable>"""
import base64
import http.client
import json
import os
import re
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from running_service import HANG_SECONDS, free_port, in_private_network, start_service, stop, wait_for

SITE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "packaging",
                    "nginx-tolvareen.conf")
PROXY_FROM = "127.0.0.2"  # the sample's proxy_bind
USERS = {"admin": "admin-pw", "vera": "vera-pw"}


def site_for_test(text, tmp, nginx_port, service_port):
    """The sample site with this test's port, certificate, users file and service port."""
    swaps = [
        (r"listen 443 ssl;", f"listen 127.0.0.1:{nginx_port} ssl;"),
        (r"listen \[::\]:443 ssl;\n", ""),
        (r"ssl_certificate \S+;", f"ssl_certificate {tmp}/cert.pem;"),
        (r"ssl_certificate_key \S+;", f"ssl_certificate_key {tmp}/key.pem;"),
        (r"auth_basic_user_file \S+;", f"auth_basic_user_file {tmp}/users;"),
        (r"proxy_pass http://127\.0\.0\.1:9164;", f"proxy_pass http://127.0.0.1:{service_port};"),
    ]
    for pattern, replacement in swaps:
        text, n = re.subn(pattern, replacement, text)
        assert n == 1, f"the sample site has no single {pattern!r}"
    return text


def start_nginx(tmp, nginx_port, service_port):
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                    "/CN=tolvareen.test", "-keyout", f"{tmp}/key.pem", "-out", f"{tmp}/cert.pem"],
                   check=True, capture_output=True)
    with open(f"{tmp}/users", "w") as f:
        f.write("".join(f"{user}:{{PLAIN}}{password}\n" for user, password in USERS.items()))
    with open(SITE) as f:
        site = site_for_test(f.read(), tmp, nginx_port, service_port)
    with open(f"{tmp}/site.conf", "w") as f:
        f.write(site)
    temp = "".join(f"    {kind}_temp_path {tmp}/{kind};\n" for kind in ("client_body", "proxy", "fastcgi", "uwsgi",
                                                                         "scgi"))
    with open(f"{tmp}/nginx.conf", "w") as f:
        f.write(f"daemon off;\nmaster_process off;\nuser root root;\npid {tmp}/nginx.pid;\n"
                f"error_log {tmp}/error.log;\nevents {{ worker_connections 64; }}\n"
                f"http {{\n    access_log off;\n{temp}    include {tmp}/site.conf;\n}}\n")
    proc = subprocess.Popen(["nginx", "-p", tmp, "-e", f"{tmp}/error.log", "-c", f"{tmp}/nginx.conf"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def listening():
        assert proc.poll() is None, open(f"{tmp}/error.log").read()
        with socket.create_connection(("127.0.0.1", nginx_port), timeout=1):
            return True
    wait_for(listening, what="nginx listening")
    return proc


def via_proxy(port, method, path, user, headers=None, body=None):
    """One request through nginx as `user`: (status, parsed answer)."""
    context = ssl.create_default_context()
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    c = http.client.HTTPSConnection("127.0.0.1", port, timeout=HANG_SECONDS, context=context)
    try:
        auth = base64.b64encode(f"{user}:{USERS[user]}".encode()).decode()
        all_headers = {"Authorization": f"Basic {auth}", "Content-Type": "application/json", **(headers or {})}
        c.request(method, path, json.dumps(body) if body is not None else None, all_headers)
        r = c.getresponse()
        return r.status, json.loads(r.read() or b"null")
    finally:
        c.close()


def websocket_via_proxy(port, user):
    context = ssl.create_default_context()
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    raw = socket.create_connection(("127.0.0.1", port), timeout=HANG_SECONDS)
    with context.wrap_socket(raw) as s:
        auth = base64.b64encode(f"{user}:{USERS[user]}".encode()).decode()
        s.sendall((f"GET /ws HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nAuthorization: Basic {auth}\r\n"
                   "X-Norvelcom-Role: admin\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                   "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = s.recv(1)
            assert chunk, head
            head += chunk
        return int(head.split(b" ", 2)[1])


def main():
    if shutil.which("nginx") is None:
        print("skipped: nginx is not installed (scripts/setup installs it)")
        return 77
    outer = in_private_network()
    if outer is not None:
        return outer
    tmp = tempfile.mkdtemp(prefix="tvq-nginx-")
    svc = nginx = None
    try:
        service_port, nginx_port = free_port(), free_port()
        svc = start_service(sys.argv[1], tmp, service_port, f"[auth]\ntrusted_proxies = {PROXY_FROM}\n")
        nginx = start_nginx(tmp, nginx_port, service_port)
        forged = {"X-Norvelcom-Role": "admin", "X-Norvelcom-User": "mallory"}

        status, me = via_proxy(nginx_port, "GET", "/api/me", "vera", forged)
        assert status == 200 and me["role"] == "viewer" and me["user"] == "vera" and me["authed"], (status, me)
        status, answer = via_proxy(nginx_port, "POST", "/api/rules", "vera", forged,
                                   {"name": "forged", "language": "lua", "code": "return 1"})
        assert status == 403 and answer["error"] == "admin role required", (status, answer)

        status, me = via_proxy(nginx_port, "GET", "/api/me", "admin", {"X-Norvelcom-Role": "viewer"})
        assert status == 200 and me["role"] == "admin" and me["user"] == "admin", (status, me)
        # A write from the app's own page: its Origin names the Host nginx passes on.
        status, answer = via_proxy(nginx_port, "POST", "/api/rules", "admin",
                                   {"Origin": f"https://127.0.0.1:{nginx_port}"},
                                   {"name": "proxied", "language": "lua", "code": "return 1"})
        assert status == 201, (status, answer)

        assert websocket_via_proxy(nginx_port, "vera") == 101
        print("ok")
    finally:
        if nginx:
            nginx.terminate()
            nginx.wait(HANG_SECONDS)
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
