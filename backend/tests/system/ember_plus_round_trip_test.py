#!/usr/bin/env python3
"""Ember+ node through the running service against a real provider (node-emberplus): the tree
with names, paths and values over GET /api/nodes/{id}/tree, a subscribe data point that gets the
current value and then the provider's changes, a rule whose value the provider then holds, and
a rule on an MF key that presses it (true, then false).
Usage: ember_plus_round_trip_test.py <service executable>
"""
import json
import os
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from ember_provider import Provider, modules_in_private_network
from running_service import call, free_port, start_service, stop, wait_for


def find(entries, *names):
    for name in names:
        entries = next(e for e in entries if e["name"] == name)
        if name != names[-1]:
            entries = entries["children"]
    return entries


def store_value(port, name):
    store = call(port, "GET", "/api/store")
    return next(d.get("value") for d in store["subscribe"] if d["name"] == name)


def main():
    service = os.path.abspath(sys.argv[1])
    modules, outer = modules_in_private_network(service)
    if outer is not None:
        return outer
    tmp = tempfile.mkdtemp(prefix="tvq-ember-")
    svc = provider = None
    try:
        provider = Provider(modules, free_port())
        http_port = free_port()
        svc = start_service(service, tmp, http_port)
        node = call(http_port, "POST", "/api/nodes", {"type": "ember-plus", "name": "desk", "ip": "127.0.0.1",
                                                       "port": provider.port})["id"]

        tree = call(http_port, "GET", f"/api/nodes/{node}/tree")
        device = tree[0]
        assert device["name"] == "Ember+" and device["type"] == "device", device
        name = find(device["children"], "Console", "Fader 1", "Name-With-Dashes")
        assert name["path"] == "/0/0/2" and name["value"] == "Mic 1" and name["type"] == "string", name
        gain = find(device["children"], "Console", "Fader 1", "Gain")
        assert gain["value"] == -10 and gain["readonly"] is False, gain
        assert find(device["children"], "Console", "MF Keys", "MF3", "Key")["role"] == "on"

        call(http_port, "POST", "/api/store/subscribe",
             {"name": "mic", "protocol": "node", "ip": node, "path": "/Ember+/Console/Fader-1/Name-With-Dashes"})
        wait_for(lambda: store_value(http_port, "mic") == "Mic 1", what="the current value in the data point")
        assert provider.command('set 0.0.2 "Mic 2"') == "ok"
        wait_for(lambda: store_value(http_port, "mic") == "Mic 2", what="the provider's change in the data point")

        call(http_port, "POST", "/api/store/rule",
             {"name": "gain", "destination": f"node://{node}/Ember+/Console/Fader-1/Gain"})
        fired = call(http_port, "POST", "/api/store/rule/run", {"name": "gain", "value": "-3"})
        assert fired["fired"] == 1, fired
        wait_for(lambda: provider.command("get 0.0.0") == "-3", what="the provider holding the rule's value")

        call(http_port, "POST", "/api/store/rule",
             {"name": "on", "destination": f"node://{node}/Ember+/Console/MF-Keys/MF3/Key"})
        call(http_port, "POST", "/api/store/rule/run", {"name": "on", "value": "1"})
        wait_for(lambda: json.loads(provider.command("history 0.1.0.0")) == [True, False],
                 what="the MF key pressed and released")
        print("ember+ round trip ok")
        return 0
    finally:
        stop(svc)
        if provider:
            provider.stop()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
