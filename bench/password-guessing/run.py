#!/usr/bin/env python3
"""Password guessers against the whole service, in a network namespace of its own.
Crowd: 300 addresses x 2 connections send wrong passwords (again 0.2 s after each answer, ignoring
Retry-After) for --seconds (40); meanwhile /health from loopback every 0.1 s, and a right-password
login from an address that never tried every ~2 s (a busy refusal with Retry-After counts as
answered). Targets: /health p99 <= 0.5 s; every login answered within 2 s; let in at least 3 in 4.
Proxy: a guesser behind the trusted proxy sends a wrong password each time its lock-out ends,
a user behind the same proxy (another forwarded address) logs in every 3 s for --proxy-seconds
(60); target: >= 90 % of the user's logins succeed.
Flood: 300 connections guess, each guess from a fresh address (16,000 IPv4 ones in rotation, every
fifth a fresh one of one IPv6 /64), for --flood-seconds (60), while 10 browsers that logged in before
(two inside the /64) log in with their device cookie every 6 s; targets: >= 3 in 4 within 2 s,
/health p99 <= 0.5 s.
Burst: 40 right logins at once from 40 fresh addresses; target: all in within 10 s.
Office: 40 right logins at once from one IPv4 address, then from 40 addresses of one IPv6 /64, each
again after a busy refusal's Retry-After; target: all in within 10 s.
Sessions: four sessions send the right password back to back from 300 connections for
--sessions-seconds (30) while 10 browsers with a device cookie and 10 without log in every 6 s
(again after Retry-After); targets: >= 3 in 4 in within 2 s, no answer after 30 s.
Office beside: 40 right logins at once from one address, each again after Retry-After, beside four
sessions sending the right password on 300 connections, then beside 300 addresses x 2 guessing;
target: all in within 10 s, no answer after 30 s.
Holder: the right password without a cookie from 300 addresses back to back for --holder-seconds
(60), ten users logged in before; a newcomer from an address of its own every ~2 s (again after
Retry-After); targets: no user's session ended; newcomers >= 3 in 4 in within 10 s.
Prints markdown for bench/RESULTS.md.
Usage: run.py [--service PATH] [--seconds S] [--addresses N] [--proxy-seconds S] [--flood-seconds S]
              [--sessions-seconds S] [--holder-seconds S] [--no-crowd] [--no-proxy] [--no-flood]
              [--no-burst] [--no-office] [--no-sessions] [--no-office-beside] [--no-holder]"""
import argparse
import contextlib
import multiprocessing
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "backend", "tests", "system"))
sys.dont_write_bytecode = True
from password_guessers import (PASSWORD, WRONG, Browser, Flood, Guessers, add_addresses,  # noqa: E402
                               add_flood_networks, ask, config, flood_beside_browsers, forwarded_for, login,
                               login_burst, login_until_in, logins_beside_sessions, percentile, sessions_crowd)
from running_service import cpu_ticks, free_port, in_private_network, start_service, stop  # noqa: E402

PROXY = "10.79.0.1"
FRESH = "10.79.0.3"
BROWSERS = [f"10.79.3.{i + 1}" for i in range(8)] + ["fd00:77::b1", "fd00:77::b2"]
BURST = [f"10.79.4.{i + 1}" for i in range(40)]
OFFICE_V4 = "10.79.5.1"
OFFICE_V6 = [f"fd00:79::{i + 1:x}" for i in range(40)]
SESSIONS = [f"10.79.6.{i + 1}" for i in range(4)]
KNOWN = [f"10.79.7.{i + 1}" for i in range(10)]
NEW = [f"10.79.8.{i + 1}" for i in range(10)]
USERS = [f"10.79.9.{i + 1}" for i in range(10)]
HOLDER = [f"10.82.{i // 250}.{i % 250 + 1}" for i in range(300)]


def newcomer(i):
    """An address that never tried before."""
    return f"10.81.{i // 250}.{i % 250 + 1}"


def crowd_address(i):
    return f"10.80.{i // 250}.{i % 250 + 1}"


def guess_in_process(port, sources, seconds, counts):
    crowd = Guessers(port, [(s, None) for s in sources], pause=0.2)
    time.sleep(seconds)
    crowd.close()
    counts.update(crowd.counts)


@contextlib.contextmanager
def guessed_service(executable, prefix, host="0.0.0.0"):
    """The service on a data root of its own, listening on `host`, trusting PROXY, its password set:
    (process, port)."""
    tmp = tempfile.mkdtemp(prefix=prefix)
    svc = None
    try:
        port = free_port()
        svc = start_service(executable, tmp, port, config(PROXY, host))
        loopback = "::1" if ":" in host else "127.0.0.1"
        assert ask(port, "POST", "/api/password", {"password": PASSWORD}, loopback).status == 200
        yield svc, port
    finally:
        stop(svc)
        shutil.rmtree(tmp, ignore_errors=True)


def crowd_case(executable, addresses, seconds):
    with guessed_service(executable, "tvq-bench-guessing-") as (svc, port):
        sources = [crowd_address(i) for i in range(addresses) for _ in range(2)]
        manager = multiprocessing.Manager()
        counts = [manager.dict() for _ in range(2)]
        # Two processes of guessers, so that their own interpreter does not pace them.
        halves = [multiprocessing.Process(target=guess_in_process, args=(port, sources[k::2], seconds, counts[k]))
                  for k in range(2)]
        ticks0, t0 = cpu_ticks(svc.pid), time.monotonic()
        for p in halves:
            p.start()
        health, logins = [], []
        stop_probes = threading.Event()

        def probe_health():
            while not stop_probes.is_set():
                try:
                    health.append(ask(port, "GET", "/health", timeout=30).seconds)
                except OSError:
                    health.append(30.0)
                stop_probes.wait(0.1)

        prober = threading.Thread(target=probe_health)
        prober.start()
        time.sleep(2)  # the crowd under way
        while time.monotonic() - t0 < seconds - 2:
            started = time.monotonic()
            try:
                logins.append(login(port, newcomer(len(logins)), PASSWORD, timeout=30))
            except OSError as e:
                logins.append(e)
            time.sleep(max(0.0, 2.0 - (time.monotonic() - started)))
        stop_probes.set()
        prober.join()
        cpu = (cpu_ticks(svc.pid) - ticks0) / os.sysconf("SC_CLK_TCK") / (time.monotonic() - t0) * 100
        for p in halves:
            p.join()
        guesses = {}
        for c in counts:
            for k, v in c.items():
                guesses[k] = guesses.get(k, 0) + v
        return health, logins, cpu, guesses


def proxy_case(executable, seconds):
    with guessed_service(executable, "tvq-bench-proxy-") as (_, port):
        done = threading.Event()
        guesses = {}

        def guesser():
            while not done.is_set():
                a = login(port, PROXY, WRONG, forwarded_for("10.9.0.66"))
                guesses[a.status] = guesses.get(a.status, 0) + 1
                done.wait(float(a.retry_after) if a.retry_after else 0.0)  # back as the lock-out ends

        g = threading.Thread(target=guesser)
        g.start()
        user = []
        t0 = time.monotonic()
        while time.monotonic() - t0 < seconds:
            started = time.monotonic()
            user.append(login(port, PROXY, PASSWORD, forwarded_for("10.9.0.7")))
            time.sleep(max(0.0, 3.0 - (time.monotonic() - started)))
        done.set()
        g.join()
        return user, guesses


def flood_case(executable, seconds):
    with guessed_service(executable, "tvq-bench-flood-", "::") as (_, port):
        return flood_beside_browsers(port, [Browser(port, s) for s in BROWSERS], seconds)


def burst_case(executable):
    with guessed_service(executable, "tvq-bench-burst-") as (_, port):
        return login_burst(port, BURST, retry=True)


def office_case(executable):
    with guessed_service(executable, "tvq-bench-office-", "::") as (_, port):
        return [(what, login_burst(port, sources, retry=True))
                for what, sources in (("one IPv4 address", [OFFICE_V4] * 40), ("40 addresses of one /64", OFFICE_V6))]


def sessions_case(executable, seconds):
    with guessed_service(executable, "tvq-bench-sessions-", "::") as (_, port):
        return logins_beside_sessions(port, SESSIONS, KNOWN, NEW, 300, seconds)


def office_beside_case(executable, crowd_of):
    with guessed_service(executable, "tvq-bench-office-beside-") as (_, port):
        crowd = crowd_of(port)
        try:
            time.sleep(2)  # the crowd under way
            return login_burst(port, [OFFICE_V4] * 40, retry=True), crowd.close()
        except BaseException:
            crowd.close()
            raise


def holder_case(executable, seconds):
    with guessed_service(executable, "tvq-bench-holder-") as (_, port):
        users = {}
        for source in USERS:
            a = login(port, source, PASSWORD)
            assert a.status == 200, a
            users[source] = a.cookies["tvq_session"]
        crowd = Flood(port, 300, callers=[(s, None) for s in HOLDER], password=PASSWORD)
        newcomers = []
        t0 = time.monotonic()
        try:
            time.sleep(2)
            while time.monotonic() - t0 < seconds:
                started = time.monotonic()
                newcomers.append(login_until_in(port, newcomer(1000 + len(newcomers)))[0])
                time.sleep(max(0.0, 2.0 - (time.monotonic() - started)))
        finally:
            counts = crowd.close()
        ended = [s for s, token in users.items()
                 if ask(port, "GET", "/api/nodes", source=s, headers={"Cookie": f"tvq_session={token}"}).status != 200]
        return newcomers, counts, ended


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--service", default=os.path.join(ROOT, "build", "backend", "norvelcom-tolvareen-svc"))
    parser.add_argument("--seconds", type=float, default=40)
    parser.add_argument("--addresses", type=int, default=300)
    parser.add_argument("--proxy-seconds", type=float, default=60)
    parser.add_argument("--flood-seconds", type=float, default=60)
    parser.add_argument("--no-crowd", action="store_true")
    parser.add_argument("--no-flood", action="store_true")
    parser.add_argument("--sessions-seconds", type=float, default=30)
    parser.add_argument("--no-burst", action="store_true")
    parser.add_argument("--no-office", action="store_true")
    parser.add_argument("--no-sessions", action="store_true")
    parser.add_argument("--no-proxy", action="store_true")
    parser.add_argument("--holder-seconds", type=float, default=60)
    parser.add_argument("--no-office-beside", action="store_true")
    parser.add_argument("--no-holder", action="store_true")
    args = parser.parse_args()
    outer = in_private_network()
    if outer is not None:
        return outer
    add_addresses([PROXY, FRESH, OFFICE_V4] + BROWSERS[:8] + BURST + SESSIONS + KNOWN + NEW + USERS + HOLDER +
                  [crowd_address(i) for i in range(args.addresses)] + [newcomer(i) for i in range(1200)])
    add_flood_networks()
    subprocess.run(["ip", "-6", "route", "add", "local", "fd00:79::/64", "dev", "lo"], check=True)
    print(f"Load average before: {' '.join(open('/proc/loadavg').read().split()[:3])}; {os.cpu_count()} cores\n")
    print("| case | measure | target | figure |\n|---|---|---|---|")
    if not args.no_crowd:
        health, logins, cpu, guesses = crowd_case(args.service, args.addresses, args.seconds)
        answered = [a for a in logins if not isinstance(a, Exception)]
        inside = [a for a in answered if a.seconds <= 2.0 and (a.status == 200 or a.busy)]
        ok = [a for a in answered if a.status == 200]
        name = f"{args.addresses} addresses x 2 guessing {args.seconds:.0f} s"
        print(f"| {name} | /health from loopback p50 / p99 / max | p99 <= 0.5 s | "
              f"{percentile(health, 0.5):.3f} / {percentile(health, 0.99):.3f} / {max(health):.3f} s "
              f"({len(health)} probes) |")
        print(f"| {name} | right login from a fresh address every ~2 s: answered within 2 s | every time | "
              f"{len(inside)} of {len(logins)} (slowest {max(a.seconds for a in answered):.2f} s) |")
        print(f"| {name} | ... let in | >= 3 in 4 | {len(ok)} of {len(logins)} |")
        refused = sorted({f"{a.status} {a.body}" for a in answered if a.status != 200})
        print(f"| {name} | ... answers other than 200 | - | {'; '.join(refused) or 'none'} |")
        print(f"| {name} | service CPU | - | {cpu:.0f} % of a core |")
        print(f"| {name} | guessers' answers | - | {dict(sorted(guesses.items(), key=str))} |")
    if not args.no_proxy:
        user, guesses = proxy_case(args.service, args.proxy_seconds)
        ok = sum(1 for a in user if a.status == 200)
        print(f"| guesser and user behind one trusted proxy, {args.proxy_seconds:.0f} s | user's right logins "
              f"that succeed | >= 90 % | {ok} of {len(user)} ({100 * ok / len(user):.0f} %); guesser's answers "
              f"{dict(sorted(guesses.items()))} |")
    if not args.no_flood:
        health, logins, guesses = flood_case(args.service, args.flood_seconds)
        name = f"300 connections guessing from fresh addresses {args.flood_seconds:.0f} s"
        quick = sum(1 for a in logins if a.status == 200 and a.seconds <= 2.0)
        print(f"| {name} | 10 browsers with a device cookie, a login each every 6 s: in within 2 s | >= 3 in 4 | "
              f"{quick} of {len(logins)} (slowest {max(a.seconds for a in logins):.2f} s; "
              f"answers {sorted({a.status for a in logins})}) |")
        print(f"| {name} | /health from loopback p50 / p99 / max | p99 <= 0.5 s | "
              f"{percentile(health, 0.5):.3f} / {percentile(health, 0.99):.3f} / {max(health):.3f} s "
              f"({len(health)} probes) |")
        print(f"| {name} | guessers' answers | - | {dict(sorted(guesses.items(), key=str))} |")
    if not args.no_burst:
        answers, seconds, refusals = burst_case(args.service)
        print(f"| login burst: 40 right logins at once from 40 addresses, each again after Retry-After | all in | "
              f"within 10 s | {sum(1 for a in answers if a.status == 200)} of 40 in after {seconds:.2f} s "
              f"({refusals} busy refusals) |")
    if not args.no_office:
        for what, (answers, seconds, refusals) in office_case(args.service):
            print(f"| office burst: 40 right logins at once from {what}, each again after Retry-After | all in | "
                  f"within 10 s | {sum(1 for a in answers if a.status == 200)} of 40 in after {seconds:.2f} s "
                  f"({refusals} busy refusals) |")
    if not args.no_sessions:
        logins, counts = sessions_case(args.service, args.sessions_seconds)
        quick = sum(1 for a in logins if a.status == 200 and a.seconds <= 2.0)
        print(f"| four sessions sending the right password from 300 connections {args.sessions_seconds:.0f} s | "
              f"10 browsers with and 10 without a device cookie, a login each every 6 s: in within 2 s / "
              f"slowest single answer | >= 3 in 4 / < 30 s | {quick} of {len(logins)} (slowest "
              f"{max(a.seconds for a in logins):.2f} s; answers {sorted({a.status for a in logins})}) / "
              f"{max(a.slowest_try for a in logins):.2f} s |")
        print(f"| four sessions ... | sessions' answers | - | {dict(sorted(counts.items(), key=str))} |")
    if not args.no_office_beside:
        for what, crowd_of in (("four sessions sending the right password on 300 connections",
                                lambda port: sessions_crowd(port, SESSIONS, 300)),
                               ("300 addresses x 2 guessing",
                                lambda port: Flood(port, 600, callers=[(crowd_address(i), None)
                                                                       for i in range(300)], pause=0.2))):
            (answers, seconds, refusals), counts = office_beside_case(args.service, crowd_of)
            print(f"| office burst beside {what}: 40 right logins at once from one address, each again after "
                  f"Retry-After | all in within 10 s / slowest single answer < 30 s | "
                  f"{sum(1 for a in answers if a.status == 200)} of 40 in after {seconds:.2f} s ({refusals} busy "
                  f"refusals) / {max(a.slowest_try for a in answers):.2f} s; crowd's answers "
                  f"{dict(sorted(counts.items(), key=str))} |")
    if not args.no_holder:
        newcomers, counts, ended = holder_case(args.service, args.holder_seconds)
        quick = sum(1 for a in newcomers if a.status == 200 and a.seconds <= 10)
        print(f"| the right password without a cookie from 300 addresses back to back, {args.holder_seconds:.0f} s | "
              f"other users' sessions ended / newcomers in within 10 s | none / >= 3 in 4 | {len(ended)} of "
              f"{len(USERS)} / {quick} of {len(newcomers)} (slowest {max(a.seconds for a in newcomers):.2f} s); "
              f"the crowd's answers {dict(sorted(counts.items(), key=str))} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
