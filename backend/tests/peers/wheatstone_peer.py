#!/usr/bin/env python3
"""A WheatNet-IP surface's TCP line protocol for tests (127.0.0.1 only).

  wheatstone_peer.py
Prints the bound port, then "connect" per connection and "line <text>" per line
received. Commands on stdin, one per line (end of stdin stops the server):
    send <text>    send <text> and a line feed to every connection
    hex <hex>      send the bytes unchanged
    close          close every connection
    flood <n> [<bytes>]  send <INPUT:i|ON:1> for i = 1..n (with <bytes> bytes: a value of that
                   length in place of 1), as fast as the connection takes them
"""
import asyncio
import sys


def out(line):
    print(line, flush=True)


async def main():
    writers = set()

    async def handle(reader, writer):
        out("connect")
        writers.add(writer)
        try:
            while True:
                line = await reader.readline()
                if not line:
                    break
                out("line " + line.rstrip(b"\n").decode("utf-8", "replace"))
        except ConnectionError:
            pass
        finally:
            writers.discard(writer)
            writer.close()

    server = await asyncio.start_server(handle, "127.0.0.1", 0)
    out(server.sockets[0].getsockname()[1])
    loop = asyncio.get_running_loop()
    while True:
        line = await loop.run_in_executor(None, sys.stdin.readline)
        if not line:
            break
        cmd, _, arg = line.rstrip("\n").partition(" ")
        for w in list(writers):
            if cmd == "send":
                w.write(arg.encode() + b"\n")
            elif cmd == "hex":
                w.write(bytes.fromhex(arg))
            elif cmd == "flood":
                count, _, size = arg.partition(" ")
                value = b"1" * int(size) if size else b"1"
                for start in range(1, int(count) + 1, 1000):
                    w.write(b"".join(b"<INPUT:%d|ON:%s>\n" % (i, value)
                                     for i in range(start, min(start + 1000, int(count) + 1))))
                    await w.drain()
            elif cmd == "close":
                w.close()
                writers.discard(w)
        for w in list(writers):
            await w.drain()
        out("done " + cmd)


if __name__ == "__main__":
    asyncio.run(main())
