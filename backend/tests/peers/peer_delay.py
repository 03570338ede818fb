"""How long a test peer waits before it answers an exchange: TVQ_PEER_DELAY seconds from the
environment (none when unset), so one peer serves as a prompt device and as a healthy slow
one. The peer records what it received at once; only its answer waits. `record` prints one
record line whole from any thread."""
import asyncio
import os
import threading
import time

DELAY = float(os.environ.get("TVQ_PEER_DELAY", "0") or 0)


def wait():
    if DELAY > 0:
        time.sleep(DELAY)


async def pause():
    if DELAY > 0:
        await asyncio.sleep(DELAY)


_out = threading.Lock()


def record(line):
    """Prints one record line; request threads print one whole line at a time (print alone
    writes the text and the line end separately, so two threads could mix their lines)."""
    with _out:
        print(line, flush=True)
