"""A TCP device on 127.0.0.1 that accepts every connection, reads and drops what it is sent,
and never answers. It counts connections, those open now, and the most open at once.

One thread serves all connections and, in each round, takes hang-ups before new connections:
a client that closes one connection and then opens the next is never counted with two open."""
import select
import socket
import threading

from running_service import call, wait_for


class SilentDevice:
    """`reply`, when given, is called with each chunk a client sends and gives the bytes to
    answer with (or nothing): a device that answers some requests and never others."""

    def __init__(self, reply=None):
        self.reply = reply
        self.server = socket.socket()
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(128)
        self.port = self.server.getsockname()[1]
        self.lock = threading.Lock()
        self._connections = 0
        self._most_open = 0
        self.clients = []
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while not self.stopping.is_set():
            ready, _, _ = select.select([self.server] + self.clients, [], [], 0.2)
            for conn in [c for c in ready if c is not self.server]:
                try:
                    data = conn.recv(4096)
                    gone = not data
                    if data and self.reply:
                        answer = self.reply(data)
                        if answer:
                            conn.sendall(answer)
                except OSError:
                    gone = True
                if gone:
                    conn.close()
                    with self.lock:
                        self.clients.remove(conn)
            if self.server in ready:
                conn, _ = self.server.accept()
                with self.lock:
                    self.clients.append(conn)
                    self._connections += 1
                    self._most_open = max(self._most_open, len(self.clients))
        for conn in self.clients:
            conn.close()

    def connections(self):
        with self.lock:
            return self._connections

    def open_now(self):
        with self.lock:
            return len(self.clients)

    def most_open(self):
        with self.lock:
            return self._most_open

    def reset_most_open(self):
        with self.lock:
            self._most_open = len(self.clients)

    def close(self):
        self.stopping.set()
        self.thread.join()
        self.server.close()


def add_modbus_node(port, device):
    """A Modbus TCP node on `device`; returns its id once the registry's own probe (a
    connection of its own) is over, with the device's count of the most open reset."""
    node = call(port, "POST", "/api/nodes", {"type": "modbus-tcp", "name": "silent PLC", "ip": "127.0.0.1",
                                             "port": device.port})["id"]
    wait_for(lambda: any(n["id"] == node and n["state"] == "connected" for n in call(port, "GET", "/api/nodes")),
             what="the node connected")
    wait_for(lambda: device.open_now() == 0, what="the probe's connection let go")
    device.reset_most_open()
    return node
