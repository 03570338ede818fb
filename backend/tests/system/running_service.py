"""Helpers of the whole-system tests: loopback ports, the service started on a data root of
its own, its REST API, and stopping what a test started.

The service's console output is kept in a file beside its data root. Stopping it checks
that it ended with exit code 0 after SIGTERM and that no sanitizer reported anything;
otherwise the test fails and shows the output."""
import concurrent.futures
import http.client
import json
import os
import signal
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

SANITIZER_REPORTS = ("ERROR: AddressSanitizer", "runtime error:", "WARNING: ThreadSanitizer",
                     "ERROR: LeakSanitizer")
# How long a wait lasts before it counts as a hang: a loaded 2-core machine or a sanitizer build
# may take many seconds for what is instant alone.
HANG_SECONDS = 60.0
# How long the service has to stop after SIGTERM before it is killed and the test fails.
STOP_SECONDS = 30


def run_each(items, work, parallel):
    """work(item) for every item, `parallel` at a time; the results in the items' order (an
    exception of one reaches the caller)."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=parallel) as pool:
        return list(pool.map(work, items))


def _ports_below_ephemeral():
    """The loopback ports a test may hand to a server it starts: below the range the kernel
    takes local ports of outgoing connections from, so that no connection made meanwhile (by
    the test, a peer or the service itself) holds a port before its server binds it."""
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            low = int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        low = 32768
    first = max(1024, low - 12000)
    return range(first, low) if low - first >= 1000 else None


_PORTS = _ports_below_ephemeral()
# Each process walks the range from a place of its own, so that two tests outside a namespace
# of their own seldom meet, and one test never hands out one port twice.
_next_port = [_PORTS.start + os.getpid() * 97 % len(_PORTS)] if _PORTS else None
_port_lock = threading.Lock()


def free_port(kind=socket.SOCK_STREAM):
    """A loopback port no socket holds now and no outgoing connection will take."""
    if _PORTS is None:
        with socket.socket(socket.AF_INET, kind) as s:
            s.bind(("127.0.0.1", 0))
            return s.getsockname()[1]
    for _ in range(len(_PORTS)):
        with _port_lock:
            port = _next_port[0]
            _next_port[0] = _PORTS.start + (port + 1 - _PORTS.start) % len(_PORTS)
        try:
            with socket.socket(socket.AF_INET, kind) as s:
                s.bind(("127.0.0.1", port))
            return port
        except OSError:
            continue
    raise OSError("no free loopback port below the ephemeral range")


def request(port, method, path, body=None):
    """One REST call; gives (status, parsed JSON answer)."""
    data = json.dumps(body).encode() if body is not None else None
    req = urllib.request.Request(f"http://127.0.0.1:{port}{path}", data=data, method=method,
                                 headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(req, timeout=HANG_SECONDS) as resp:
        return resp.status, json.loads(resp.read() or b"null")


def call(port, method, path, body=None):
    """One REST call; gives the parsed JSON answer."""
    return request(port, method, path, body)[1]


def answer(port, method, path, body=None):
    """(status, parsed answer) of one REST call, error statuses included."""
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=HANG_SECONDS)
    try:
        c.request(method, path, json.dumps(body) if body is not None else None, {"Content-Type": "application/json"})
        r = c.getresponse()
        text = r.read()
        try:
            return r.status, json.loads(text or b"null")
        except ValueError:
            return r.status, text.decode(errors="replace")
    finally:
        c.close()


def rest(port, method, path, body=None, source="127.0.0.1", cookie=None):
    """(status, answer, session cookie it set) of one request from `source` (a remote browser's
    address added to loopback, or loopback itself), sending `cookie` if given."""
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=HANG_SECONDS, source_address=(source, 0))
    try:
        headers = {"Content-Type": "application/json"}
        if cookie:
            headers["Cookie"] = cookie
        c.request(method, path, json.dumps(body) if body is not None else None, headers)
        r = c.getresponse()
        reply = json.loads(r.read() or b"null")
        set_cookie = r.getheader("Set-Cookie") or ""
        return r.status, reply, set_cookie.split(";", 1)[0]
    finally:
        c.close()


def logged_in(port, password, source="127.0.0.1"):
    """(session cookie, seconds) of a login from `source`; a login the password checks are too
    busy for (503) is asked again after a moment, as the app does."""
    t0 = time.monotonic()
    deadline = t0 + HANG_SECONDS
    while True:
        status, reply, cookie = rest(port, "POST", "/api/login", {"password": password}, source)
        if status != 503 or time.monotonic() > deadline:
            break
        time.sleep(0.5)
    assert status == 200 and cookie.startswith("tvq_session="), (source, status, reply)
    return cookie, time.monotonic() - t0


def ask_for_a_tree(port, node):
    """A tree request that the service may cut off by stopping; for a thread of its own."""
    try:
        request(port, "GET", f"/api/nodes/{node}/tree")
    except OSError:
        pass


def status_kb(pid, key):
    """A memory line of /proc/<pid>/status in KiB ("VmRSS", "VmHWM"); 0 when it is missing."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def cpu_ticks(pid):
    """The clock ticks a process has run so far, in user and kernel mode, all its threads."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def wait_for(predicate, timeout=HANG_SECONDS, what="condition"):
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


def in_private_network(own_mounts=False):
    """Runs the calling test script again inside a new user and network namespace that has only
    loopback: the service joins multicast groups and asks for device announcements on every
    interface it has, which must not reach the machine's real network. With `own_mounts`, in a
    mount namespace of its own too (a file system mounted there is the test's alone). Returns None
    inside the namespace, else the exit code of the inner run (77 when no namespace can be made here)."""
    if os.environ.get("TVQ_IN_NETNS") == "1":
        return None
    flags = "-rnm" if own_mounts else "-rn"
    if shutil.which("unshare") is None or subprocess.run(["unshare", flags, "true"]).returncode != 0:
        print("skipped: no network namespace here")
        return 77
    inner = 'ip link set lo up && exec "$0" "$@"'
    result = subprocess.run(["unshare", flags, "sh", "-c", inner, sys.executable, os.path.abspath(sys.argv[0]),
                             *sys.argv[1:]], env=dict(os.environ, TVQ_IN_NETNS="1"))
    return result.returncode


def run_table(rows_of, table, prefix="tvq-table-", before=None, own_mounts=False):
    """The whole of a table test's run: in a network namespace of its own (`before()` first
    there), `rows_of(tmp)` with a fresh temporary folder; prints `table(rows)` and every row with
    problems, and gives the exit code."""
    outer = in_private_network(own_mounts=own_mounts)
    if outer is not None:
        return outer
    if before:
        before()
    tmp = tempfile.mkdtemp(prefix=prefix)
    try:
        rows = rows_of(tmp)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print(table(rows))
    failed = [r for r in rows if r.problems]
    for r in failed:
        print(f"FAILED: {r.name}: {r.problems}", file=sys.stderr)
    return 1 if failed else 0


def verdict(problems, most=None):
    """Prints each problem (the first `most` of them) as FAILED, or "ok" when there are none;
    gives the exit code."""
    for p in problems[:most]:
        print(f"FAILED: {p}", file=sys.stderr)
    if problems:
        return 1
    print("ok")
    return 0


def data_root(tmp):
    """The service's data folder when PROGRAMDATA is `tmp`."""
    return os.path.join(tmp, "Kestrabond", "Norvelcom", "Tolvareen")


def start_service(service, tmp, http_port, extra_config=""):
    """Starts the service on loopback port `http_port` with PROGRAMDATA=`tmp` and waits
    until it answers /health. `extra_config` is appended to its configuration file."""
    config = os.path.join(data_root(tmp), "config")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "tolvareen.cfg"), "w") as f:
        f.write(f"[http]\nhost = 127.0.0.1\nport = {http_port}\n{extra_config}")
    # Outside `tmp`, which tests remove before the output would be read.
    fd, output = tempfile.mkstemp(prefix="tvq-service-", suffix=".log")
    with os.fdopen(fd, "wb") as out:
        svc = subprocess.Popen([service], env=dict(os.environ, PROGRAMDATA=tmp),
                               stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
    svc.tvq_output = output
    try:
        wait_for(lambda: svc.poll() is not None or call(http_port, "GET", "/health"), what="the service")
        if svc.poll() is not None:
            raise AssertionError(f"the service ended at start with exit code {svc.returncode}")
    except BaseException:
        stop(svc)
        raise
    return svc


def service_output(proc):
    """What the service wrote to its console so far."""
    with open(proc.tvq_output, "r", errors="replace") as f:
        return f.read()


def service_said(svc):
    """The service's last warnings, errors and rule lines, for a case that failed."""
    if not svc:
        return "the service did not start"
    lines = [l for l in service_output(svc).splitlines() if "[Warning]" in l or "[Error]" in l or "Rule" in l]
    return f"the service said: {[l.strip()[:300] for l in lines[-40:]]}"


def service_stacks(svc, frames=14):
    """Where each thread of the running service is, for a case that failed while it ran: a
    firing that never ended shows the wait it is in. Empty when gdb cannot tell."""
    if not svc or svc.poll() is not None:
        return ""
    try:
        done = subprocess.run(["gdb", "-batch", "-nx", "-p", str(svc.pid), "-ex", "set pagination off",
                               "-ex", f"thread apply all bt {frames}"],
                              capture_output=True, text=True, timeout=HANG_SECONDS)
    except (OSError, subprocess.TimeoutExpired) as e:
        return f"(no stacks: {e})"
    lines = [l for l in done.stdout.splitlines() if l.startswith(("Thread ", "#"))]
    return "\n".join(lines)[-60000:]


def kill_after_stop_hung(proc):
    """Kills a service that did not end after SIGTERM, its threads' stacks kept first in
    `<output>.stacks` (named by check_service_end), so that the hang shows where it waited."""
    stacks = service_stacks(proc, frames=24)
    if stacks and getattr(proc, "tvq_output", None):
        with open(proc.tvq_output + ".stacks", "w") as f:
            f.write(stacks)
    proc.kill()
    proc.wait()


def main_thread_stack(stacks):
    """The frames of the process's first thread (where a stop runs) in gdb's listing."""
    frames, inside = [], False
    for line in stacks.splitlines():
        if line.startswith("Thread "):
            inside = line.startswith("Thread 1 ")
        elif inside:
            frames.append(line.split(" in ", 1)[-1][:160])
    return frames


def check_service_end(proc, signalled, killed):
    """Raises when the service did not stop by itself, ended with another exit code than 0,
    or its output holds a sanitizer report; the output is part of the message. When the test
    is failing anyway, shows the output too. Removes the output file once all is in order."""
    text = service_output(proc)
    problems = []
    if killed:
        problems.append(f"it did not stop within {STOP_SECONDS} seconds of SIGTERM and was killed")
        stacks_file = proc.tvq_output + ".stacks"
        if os.path.exists(stacks_file):
            with open(stacks_file) as f:
                main = main_thread_stack(f.read())
            problems.append(f"its main thread then: {main[:12]} (every thread: {stacks_file})")
    elif proc.returncode != 0:
        when = "after SIGTERM" if signalled else "before it was stopped"
        problems.append(f"it ended with exit code {proc.returncode} {when}")
    problems += [f"its output holds a sanitizer report ({r})" for r in SANITIZER_REPORTS if r in text]
    shown = f"---- service output ({proc.tvq_output}) ----\n{text}---- end ----"
    if problems:
        raise AssertionError("the service failed: " + "; ".join(problems) + "\n" + shown)
    if sys.exc_info()[0] is not None:  # called while the test fails: show what the service said
        print(shown, file=sys.stderr)
        return
    os.remove(proc.tvq_output)


def seconds_to_end(proc):
    """SIGTERM, then the seconds until the process ended (STOP_SECONDS or more when it did not;
    it is then left running for stop() to kill)."""
    signalled = time.monotonic()
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(timeout=STOP_SECONDS)
    except subprocess.TimeoutExpired:
        pass
    return time.monotonic() - signalled


def stop(proc):
    """SIGTERM, then SIGKILL after STOP_SECONDS. For a service that start_service started,
    also checks how it ended (check_service_end)."""
    if not proc:
        return
    killed = False
    signalled = proc.poll() is None
    if signalled:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=STOP_SECONDS)
        except subprocess.TimeoutExpired:
            kill_after_stop_hung(proc)
            killed = True
    if getattr(proc, "tvq_output", None):
        check_service_end(proc, signalled, killed)


def start_mosquitto(tmp):
    """A mosquitto broker on a free loopback port, answering: (process, port)."""
    port = free_port()
    conf = os.path.join(tmp, "mosquitto.conf")
    with open(conf, "w") as f:
        f.write(f"listener {port} 127.0.0.1\npersistence false\nlog_dest none\nallow_anonymous true\n")
        if os.geteuid() == 0:
            f.write("user root\n")
    broker = subprocess.Popen(["mosquitto", "-c", conf], stdin=subprocess.DEVNULL)
    wait_for(lambda: subprocess.run(["mosquitto_pub", "-h", "127.0.0.1", "-p", str(port), "-t", "probe", "-m", "1"],
                                    capture_output=True).returncode == 0, what="mosquitto")
    return broker, port
