#!/usr/bin/env python3
"""Two data points on one topic of one MQTT node, on a real mosquitto broker: one names the
node by its id, the other by its address. Both get every payload; deleting either leaves the
other receiving, and a data point made again receives as well.
Usage: mqtt_shared_topic_test.py <service executable>"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from running_service import call, in_private_network, start_mosquitto, start_service, stop, wait_for, free_port

TOPIC = "studio/fader"


def main():
    service = sys.argv[1]
    if shutil.which("mosquitto") is None:
        print("skipped: no mosquitto")
        return 77
    outer = in_private_network()
    if outer is not None:
        return outer
    tmp = tempfile.mkdtemp(prefix="tvq-mqtt-shared-")
    svc = broker = None
    try:
        broker, broker_port = start_mosquitto(tmp)
        http_port = free_port()
        svc = start_service(service, tmp, http_port)
        node = call(http_port, "POST", "/api/nodes", {"type": "mqtt", "name": "desk", "ip": "127.0.0.1",
                                                       "port": broker_port})["id"]
        wait_for(lambda: any(n["id"] == node and n["state"] == "connected" for n in call(http_port, "GET", "/api/nodes")),
                 what="the node connected")

        # Retained, so a payload sent before the node's subscription reaches it all the same.
        def publish(payload):
            subprocess.run(["mosquitto_pub", "-h", "127.0.0.1", "-p", str(broker_port), "-t", TOPIC, "-m", payload,
                            "-r"], check=True)

        def values():
            return {e["id"]: e.get("value") for e in call(http_port, "GET", "/api/store")["store"]}

        sources = {
            "by id": ("node", node),
            "by address": ("tcp", f"127.0.0.1:{broker_port}"),
        }

        def make(name):
            protocol, ip = sources[name]
            return call(http_port, "POST", "/api/store/store",
                        {"name": name, "protocol": protocol, "ip": ip, "path": "/MQTT/" + TOPIC})["id"]

        def all_get(ids, payload):
            publish(payload)
            wait_for(lambda: all(values().get(i) == payload for i in ids),
                     what=f"'{payload}' in {', '.join(ids)}")

        made = {name: make(name) for name in sources}
        all_get(made.values(), "1")

        # Either one deleted: the other keeps receiving; made again, it receives again.
        payload = 1
        for gone, kept in (("by address", "by id"), ("by id", "by address")):
            assert call(http_port, "DELETE", f"/api/store/store/{made[gone]}")["ok"]
            payload += 1
            all_get([made[kept]], str(payload))
            assert made[gone] not in values(), f"{gone} still listed after its deletion"
            made[gone] = make(gone)
            payload += 1
            all_get(made.values(), str(payload))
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
