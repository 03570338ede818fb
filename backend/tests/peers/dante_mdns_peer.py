#!/usr/bin/env python3
"""Announces Dante and RAVENNA services over mDNS with python3-zeroconf, for the
Dante discovery tests. Runs only inside a network namespace the test made.

  dante_mdns_peer.py ADDRESS SPEC...
SPEC is one of
  dante:NAME:HOST:ARCPORT:CMCPORT:MF:MD     arc and cmc instances of one device
  ravenna:TYPE:INSTANCE:HOST:PORT           one instance of a RAVENNA service type
Everything is announced on ADDRESS only. Prints "ready" once registered; ends when
stdin closes.
"""
import socket
import sys

from zeroconf import IPVersion, ServiceInfo, Zeroconf


def main():
    address = sys.argv[1]
    zc = Zeroconf(interfaces=[address], ip_version=IPVersion.V4Only)
    packed = socket.inet_aton(address)
    infos = []
    for spec in sys.argv[2:]:
        parts = spec.split(":")
        if parts[0] == "dante":
            _, name, host, arc, cmc, mf, md = parts
            props = {"mf": mf, "md": md}
            for kind, port in (("arc", int(arc)), ("cmc", int(cmc))):
                service = "_netaudio-%s._udp.local." % kind
                infos.append(ServiceInfo(service, "%s.%s" % (name, service), addresses=[packed], port=port,
                                         properties=props, server=host))
        elif parts[0] == "ravenna":
            _, service, instance, host, port = parts
            # A subtype's instances are named under the base type ("Mic._rtsp._tcp.local.").
            base = service.split("._sub.", 1)[-1]
            infos.append(ServiceInfo(service, "%s.%s" % (instance, base), addresses=[packed], port=int(port),
                                     properties={"ver": "1"}, server=host))
    for info in infos:
        zc.register_service(info, allow_name_change=False)
    print("ready", flush=True)
    try:
        sys.stdin.read()
    finally:
        zc.close()


if __name__ == "__main__":
    main()
