"""An Ember+ provider on 127.0.0.1 that answers every S101 KeepAlive request, so the node's
probe finds it, and never answers a directory request (GetDirectory), as a console whose
tree service hangs does."""
from silent_device import SilentDevice

BOF, EOF, ESCAPE = 0xFE, 0xFF, 0xFD


def _crc(data):
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0x8408 if crc & 1 else crc >> 1
    return ~crc & 0xFFFF


def _frame(header):
    """One S101 frame: escaped header and CRC between BOF and EOF."""
    crc = _crc(header)
    out = bytearray([BOF])
    for byte in list(header) + [crc & 0xFF, crc >> 8]:
        out += bytes([ESCAPE, byte ^ 0x20]) if byte >= 0xF8 else bytes([byte])
    out.append(EOF)
    return bytes(out)


KEEPALIVE_REQUEST = _frame([0x00, 0x0E, 0x01, 0x01])
KEEPALIVE_RESPONSE = _frame([0x00, 0x0E, 0x02, 0x01])


class EmberSilentDirectory(SilentDevice):
    def __init__(self):
        super().__init__(reply=lambda data: KEEPALIVE_RESPONSE if KEEPALIVE_REQUEST in data else None)


def add_ember_node(port, device):
    """An ember-plus node on `device`, connected (its probe was answered); gives its id."""
    from running_service import call, wait_for
    node = call(port, "POST", "/api/nodes", {"type": "ember-plus", "name": "hung desk", "ip": "127.0.0.1",
                                             "port": device.port})["id"]
    wait_for(lambda: any(n["id"] == node and n["state"] == "connected" for n in call(port, "GET", "/api/nodes")),
             what="the node connected")
    wait_for(lambda: device.open_now() == 0, what="the probe's connection let go")
    device.reset_most_open()
    return node
