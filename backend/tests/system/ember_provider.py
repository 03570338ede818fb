"""A real Ember+ provider (node-emberplus, driven by peers/emberplus/provider.js) for the
whole-system tests: installed once per build tree from the committed lock file, started on a
loopback port with a tree file, and asked over its stdin."""
import json
import os
import shutil
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
PEER = os.path.join(os.path.dirname(HERE), "peers", "emberplus")
TREE = os.path.join(PEER, "tree.json")


def build_root(service):
    d = os.path.dirname(os.path.abspath(service))
    while d != "/" and not os.path.exists(os.path.join(d, "CMakeCache.txt")):
        d = os.path.dirname(d)
    return d


def modules_dir(service):
    """node-emberplus from the committed lock file, installed once per build tree. An install
    that failed is tried again by the next caller (it leaves no mark) and says why."""
    target = os.path.join(build_root(service), "test-peers", "emberplus")
    os.makedirs(target, exist_ok=True)
    log = os.path.join(target, "npm-ci.log")
    script = (f"test -f '{target}/installed' || {{ cp '{PEER}/package.json' "
              f"'{PEER}/package-lock.json' '{target}/' && cd '{target}' && "
              f"npm ci --ignore-scripts --no-audit --no-fund >'{log}' 2>&1 && touch '{target}/installed'; }}")
    done = subprocess.run(["flock", target + ".lock", "sh", "-c", script])
    if done.returncode != 0:
        with open(log, errors="replace") as f:
            raise AssertionError(f"npm ci of node-emberplus failed (exit {done.returncode}): {f.read()[-3000:]}")
    return os.path.join(target, "node_modules")


def modules_in_private_network(service):
    """node-emberplus installed (the install needs the network, so first), then the calling test
    run again in a network of its own (running_service.in_private_network). Gives (modules, None)
    in there, else (None, the exit code of the inner run; 77 when node is missing)."""
    from running_service import in_private_network
    if shutil.which("node") is None:
        print("skipped: node missing")
        return None, 77
    modules = modules_dir(service)
    outer = in_private_network()
    return (None, outer) if outer is not None else (modules, None)


class Provider:
    """reply_delay_ms: every request is handled that long after it arrived, as a slow device.
    delay_file: the delay is read from that file at every request instead (see provider.js)."""

    def __init__(self, modules, port, tree=TREE, reply_delay_ms=0, delay_file=None):
        self.port = port
        env = dict(os.environ, TVQ_PEER_DELAY_FILE=delay_file) if delay_file else None
        self.proc = subprocess.Popen(["node", os.path.join(PEER, "provider.js"), modules, "127.0.0.1", str(port),
                                      tree, str(reply_delay_ms)],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=env)
        line = self.proc.stdout.readline().strip()
        assert line == f"listening {port}", line

    def command(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        return self.proc.stdout.readline().strip()

    def stop(self):
        self.proc.kill()
        self.proc.wait()

    def directories(self):
        """GetDirectory requests received: {"root": n, "all": m}."""
        return json.loads(self.command("directories"))
