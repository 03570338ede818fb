"""Helpers of the whole-system tests: loopback ports, the service started on a data root of
its own, its REST API, and stopping what a test started."""
import json
import os
import signal
import socket
import subprocess
import time
import urllib.request


def free_port(kind=socket.SOCK_STREAM):
    with socket.socket(socket.AF_INET, kind) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def request(port, method, path, body=None):
    """One REST call; gives (status, parsed JSON answer)."""
    data = json.dumps(body).encode() if body is not None else None
    req = urllib.request.Request(f"http://127.0.0.1:{port}{path}", data=data, method=method,
                                 headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(req, timeout=10) as resp:
        return resp.status, json.loads(resp.read() or b"null")


def call(port, method, path, body=None):
    """One REST call; gives the parsed JSON answer."""
    return request(port, method, path, body)[1]


def wait_for(predicate, timeout=15.0, what="condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            value = predicate()
            if value:
                return value
        except Exception:
            pass
        time.sleep(0.1)
    raise AssertionError(f"timed out waiting for {what}")


def data_root(tmp):
    """The service's data folder when PROGRAMDATA is `tmp`."""
    return os.path.join(tmp, "Kestrabond", "Norvelcom", "Tolvareen")


def start_service(service, tmp, http_port):
    """Starts the service on loopback port `http_port` with PROGRAMDATA=`tmp` and waits
    until it answers /health."""
    config = os.path.join(data_root(tmp), "config")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "tolvareen.cfg"), "w") as f:
        f.write(f"[http]\nhost = 127.0.0.1\nport = {http_port}\n")
    svc = subprocess.Popen([service], env=dict(os.environ, PROGRAMDATA=tmp),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for(lambda: call(http_port, "GET", "/health"), what="the service")
    except BaseException:
        stop(svc)
        raise
    return svc


def stop(proc):
    """SIGTERM, then SIGKILL after 10 seconds."""
    if proc and proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
