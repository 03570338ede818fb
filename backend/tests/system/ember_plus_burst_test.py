#!/usr/bin/env python3
"""Ember+ writes fired right after connect against a real provider (node-emberplus) with a desk of
six levels and 2,740 entries that answers every request late: 20 rules whose sources are 20 UDP
source nodes, fired together at the deepest parameters of a console nobody has read yet, all reach
the provider, and so do 4 hand firings at once over REST on a second console node; each console's
tree is walked exactly once (GetDirectory requests counted at the provider).
Usage: ember_plus_burst_test.py <service executable>
"""
import json
import os
import shutil
import socket
import sys
import tempfile
import threading

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from ember_provider import Provider, modules_in_private_network
from running_service import call, free_port, service_output, start_service, stop, wait_for

# Desk / 3 banks / 3 groups / 3 strips / 4 sections / 24 integer parameters: 6 levels, 2,740 entries,
# 148 nodes, so one tree walk is 149 GetDirectory requests.
FAN_OUT = (1, 3, 3, 3, 4)
PARAMETERS = 24
NAMES = ("Desk", "Bank", "Group", "Strip", "Section")
REPLY_DELAY_MS = 10  # every request answered 10 ms late: one walk takes well over a second
RULE_FIRINGS = 20
HAND_FIRINGS = 4


def desk_tree():
    def level(depth):
        if depth == len(FAN_OUT):
            return [{"identifier": f"Param {p}", "value": 0, "type": "integer", "access": "readWrite"}
                    for p in range(1, PARAMETERS + 1)]
        return [{"identifier": NAMES[depth] if FAN_OUT[depth] == 1 else f"{NAMES[depth]} {n}",
                 "children": level(depth + 1)} for n in range(1, FAN_OUT[depth] + 1)]
    return level(0)


def count_entries(entries):
    return sum(1 + count_entries(e.get("children", [])) for e in entries)


def deepest(strip):
    """The last parameter of the last section of strip number `strip` (0..26): its name path as
    the rules address it, and its dotted number path at the provider."""
    bank, group, one = strip // 9, (strip // 3) % 3, strip % 3
    section, param = FAN_OUT[4] - 1, PARAMETERS - 1
    name = (f"/Ember+/Desk/Bank-{bank + 1}/Group-{group + 1}/Strip-{one + 1}/Section-{section + 1}"
            f"/Param-{param + 1}")
    return name, f"0.{bank}.{group}.{one}.{section}.{param}"


def add_udp_source(port):
    """A UDP source node and the socket its datagrams come from; gives (node id, its local port, socket)."""
    sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sender.bind(("127.0.0.1", 0))
    node = call(port, "POST", "/api/nodes", {"type": "udp-generic", "name": f"src {sender.getsockname()[1]}",
                                              "ip": "127.0.0.1", "port": sender.getsockname()[1]})["id"]

    def local_port():
        leaves = call(port, "GET", f"/api/nodes/{node}/tree")[0]["children"]
        return int(next(l["value"] for l in leaves if l["name"] == "localPort"))
    return node, wait_for(local_port, what="the UDP node's local port"), sender


def add_console(port, provider, name):
    node = call(port, "POST", "/api/nodes", {"type": "ember-plus", "name": name, "ip": "127.0.0.1",
                                              "port": provider.port})["id"]
    wait_for(lambda: next(n for n in call(port, "GET", "/api/nodes") if n["id"] == node)["state"] == "connected",
             what=f"{name} connected")
    return node


def firing_lines(svc, destinations):
    """Every firing's outcome line, written once it is known: (reached, refused) destinations."""
    lines = service_output(svc).splitlines()
    reached = {d for d in destinations if any(f"Rule fired: {d} = " in line for line in lines)}
    refused = {d for d in destinations if any(f"Rule fired (set rejected): {d}" in line for line in lines)}
    return reached, refused


def arrivals(provider, targets, first_value):
    """The targets whose parameter took the value written to it (first_value + its index)."""
    return [i for i, (_, dotted) in enumerate(targets)
            if first_value + i in json.loads(provider.command(f"history {dotted}"))]


def main():
    service = os.path.abspath(sys.argv[1])
    modules, outer = modules_in_private_network(service)
    if outer is not None:
        return outer
    tmp = tempfile.mkdtemp(prefix="tvq-ember-burst-")
    svc = provider = None
    senders = []
    try:
        tree_file = os.path.join(tmp, "desk.json")
        with open(tree_file, "w") as f:
            json.dump(desk_tree(), f)
        entries = count_entries(desk_tree())
        provider = Provider(modules, free_port(), tree=tree_file, reply_delay_ms=REPLY_DELAY_MS)
        http_port = free_port()
        svc = start_service(service, tmp, http_port)

        # 20 rules from 20 UDP source nodes to the deepest parameters of a console not read yet.
        console = add_console(http_port, provider, "desk")
        targets = [deepest(i) for i in range(RULE_FIRINGS)]
        sources = []
        for i, (name, _) in enumerate(targets):
            node, local, sender = add_udp_source(http_port)
            senders.append(sender)
            rule = call(http_port, "POST", "/api/store/rule",
                        {"name": f"burst {i}", "protocol": "node", "ip": node, "path": "/UDP/lastMessage",
                         "destination": f"node://{console}{name}"})["id"]
            assert call(http_port, "POST", "/api/store/active", {"kind": "rule", "id": rule, "active": True})["ok"]
            sources.append((sender, local))
        assert provider.directories()["all"] == 0, "nothing read the console before the burst"

        for i, (sender, local) in enumerate(sources):  # one datagram each, all at once
            sender.sendto(str(100 + i).encode(), ("127.0.0.1", local))
        destinations = [f"node://{console}{name}" for name, _ in targets]
        wait_for(lambda: sum(map(len, firing_lines(svc, destinations))) >= RULE_FIRINGS,
                 what="the outcome of every firing")
        reached, refused = firing_lines(svc, destinations)
        # "Rule fired" is logged once the write is queued: the provider may hear it a little later.
        wait_for(lambda: len(arrivals(provider, targets, 100)) >= len(reached), what="the writes at the provider")
        arrived = arrivals(provider, targets, 100)
        walks = provider.directories()
        print(f"rule firings: {len(arrived)} of {RULE_FIRINGS} reached the provider ({entries} entries, "
              f"{REPLY_DELAY_MS} ms per reply); GetDirectory: {walks['root']} on the root, {walks['all']} in all")
        assert len(arrived) == RULE_FIRINGS, (len(arrived), sorted(refused)[:3])
        assert walks["root"] == 1, walks

        # 4 hand firings at once over REST on a second console that nobody has read yet.
        second = add_console(http_port, provider, "desk 2")
        hand = [deepest(RULE_FIRINGS + i) for i in range(HAND_FIRINGS)]
        for i, (name, _) in enumerate(hand):
            call(http_port, "POST", "/api/store/rule", {"name": f"hand {i}", "destination": f"node://{second}{name}"})
        before = provider.directories()
        answers = [None] * HAND_FIRINGS

        def fire(i):
            answers[i] = call(http_port, "POST", "/api/store/rule/run", {"name": f"hand {i}", "value": str(200 + i)})
        threads = [threading.Thread(target=fire, args=(i,)) for i in range(HAND_FIRINGS)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        assert all(a and a.get("fired") == 1 for a in answers), answers
        hand_destinations = [f"node://{second}{name}" for name, _ in hand]
        wait_for(lambda: sum(map(len, firing_lines(svc, hand_destinations))) >= HAND_FIRINGS,
                 what="the outcome of every hand firing")
        hand_reached, hand_refused = firing_lines(svc, hand_destinations)
        wait_for(lambda: len(arrivals(provider, hand, 200)) >= len(hand_reached), what="the writes at the provider")
        hand_arrived = arrivals(provider, hand, 200)
        after = provider.directories()
        print(f"hand firings: {len(hand_arrived)} of {HAND_FIRINGS} reached the provider; GetDirectory: "
              f"{after['root'] - before['root']} on the root, {after['all'] - before['all']} in all")
        assert len(hand_arrived) == HAND_FIRINGS, (len(hand_arrived), sorted(hand_refused)[:3])
        assert after["root"] - before["root"] == 1, (before, after)
        assert after["all"] - before["all"] == walks["all"], (before, after, walks)
        print("ember+ burst ok")
        return 0
    finally:
        stop(svc)
        if provider:
            provider.stop()
        for s in senders:
            s.close()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
