#!/usr/bin/env python3
"""A source its node refuses to subscribe, on a real mosquitto broker: the REST listing shows
the refusal with the node's reason on the rule and on its subscription, the log names the
reason instead of claiming the kind cannot subscribe, and the refusal clears once a later
subscribe of that very source works (here: the address's node is replaced by an MQTT node),
after which the rule fires from the topic.
Usage: subscribe_refusal_listing_test.py <service executable>"""
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from running_service import call, in_private_network, start_mosquitto, start_service, stop, wait_for, free_port, \
    service_output

TOPIC = "studio/light"


def main():
    service = sys.argv[1]
    if shutil.which("mosquitto") is None:
        print("skipped: no mosquitto")
        return 77
    outer = in_private_network()
    if outer is not None:
        return outer
    tmp = tempfile.mkdtemp(prefix="tvq-subscribe-refusal-")
    svc = broker = None
    try:
        broker, broker_port = start_mosquitto(tmp)
        http_port = free_port()
        svc = start_service(service, tmp, http_port)
        address = f"127.0.0.1:{broker_port}"

        def listing(kind, source):
            return [e for e in call(http_port, "GET", "/api/store")[kind] if (e["protocol"], e["ip"], e["path"]) == source]

        def refusals(source):
            """The refusal text of the source's rule and subscription (None where there is none)."""
            rules, subs = listing("rule", source), listing("subscribe", source)
            assert len(rules) == 1 and len(subs) == 1, f"{len(rules)} rules, {len(subs)} subscriptions of {source}"
            return rules[0].get("subscribeError"), subs[0].get("subscribeError")

        def rule(name, source):
            protocol, ip, path = source
            return call(http_port, "POST", "/api/store/rule", {"name": name, "protocol": protocol, "ip": ip,
                                                               "path": path, "destination": "tvq://dummy"})["id"]

        # At first the broker's address belongs to a node kind that subscribes nothing.
        plain = call(http_port, "POST", "/api/nodes", {"type": "http-rest", "name": "web", "ip": "127.0.0.1",
                                                       "port": broker_port})["id"]
        by_address = ("tcp", address, "/MQTT/" + TOPIC)
        addressed = rule("Studio light", by_address)
        on_rule, on_sub = refusals(by_address)
        assert on_rule and on_rule == on_sub and "http-rest" in on_rule, (on_rule, on_sub)

        # The MQTT node takes the address over: the same source is subscribed, the refusal goes.
        assert call(http_port, "DELETE", f"/api/nodes/{plain}")["ok"]
        mqtt = call(http_port, "POST", "/api/nodes", {"type": "mqtt", "name": "desk", "ip": "127.0.0.1",
                                                      "port": broker_port})["id"]
        wait_for(lambda: refusals(by_address) == (None, None), what="the refusal cleared")
        call(http_port, "POST", "/api/store/active", {"kind": "rule", "id": addressed, "active": True})
        wait_for(lambda: any(n["id"] == mqtt and n["state"] == "connected" for n in call(http_port, "GET", "/api/nodes")),
                 what="the MQTT node connected")
        subprocess.run(["mosquitto_pub", "-h", "127.0.0.1", "-p", str(broker_port), "-t", TOPIC, "-m", "on", "-r"],
                       check=True)
        wait_for(lambda: listing("rule", by_address)[0]["lastFired"] > 0, what="the rule fired from the topic")

        # A path outside the MQTT tree: the node's own reason, with the path it most likely meant.
        wrong = ("node", mqtt, "/" + TOPIC)
        rule("Studio light wrong", wrong)
        on_rule, on_sub = refusals(wrong)
        assert on_rule == on_sub and "bad path '/studio/light'" in on_rule and "/MQTT/studio/light" in on_rule, on_rule
        # The log is written on a thread of its own: wait for the line, not for the reply.
        wait_for(lambda: "Plugin 'mqtt' refused subscribe (path=/studio/light): bad path" in service_output(svc),
                 what="the refusal in the log")
        log = service_output(svc)
        assert "Plugin 'mqtt' does not support subscribe" not in log, "the log still claims MQTT cannot subscribe"
        # A second rule on that source shows the refusal from the start.
        call(http_port, "POST", "/api/store/rule", {"name": "Studio light twin", "protocol": "node", "ip": mqtt,
                                                    "path": "/" + TOPIC, "destination": "tvq://dummy"})
        twin = [e for e in listing("rule", wrong) if e["name"] == "Studio light twin"]
        assert twin and twin[0].get("subscribeError") == on_rule, twin
        # The export carries no running state.
        exported = call(http_port, "GET", "/api/config/export")
        assert "subscribeError" not in str(exported), "the export carries the refusal"
    finally:
        stop(svc)
        if broker and broker.poll() is None:
            broker.kill()
            broker.wait()
        shutil.rmtree(tmp, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
