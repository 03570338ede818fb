"""How long a test peer waits before it answers an exchange: TVQ_PEER_DELAY seconds from the
environment (none when unset), so one peer serves as a prompt device and as a healthy slow
one. With TVQ_PEER_DELAY_FILE set, the number in that file is read at every exchange instead,
so a test turns one peer silent, slow or prompt while it runs. The peer records what it received at once; only its answer waits. `record` prints one
record line whole from any thread."""
import asyncio
import os
import threading
import time

DELAY = float(os.environ.get("TVQ_PEER_DELAY", "0") or 0)
DELAY_FILE = os.environ.get("TVQ_PEER_DELAY_FILE", "")


def current():
    """The delay of an exchange starting now."""
    if DELAY_FILE:
        try:
            with open(DELAY_FILE) as f:
                return float(f.read().strip() or 0)
        except (OSError, ValueError):
            pass
    return DELAY


def wait():
    delay = current()
    if delay > 0:
        time.sleep(delay)


async def pause():
    delay = current()
    if delay > 0:
        await asyncio.sleep(delay)


_out = threading.Lock()


def record(line):
    """Prints one record line; request threads print one whole line at a time (print alone
    writes the text and the line end separately, so two threads could mix their lines)."""
    with _out:
        print(line, flush=True)
