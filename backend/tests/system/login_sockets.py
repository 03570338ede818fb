"""A remote browser's /ws opened with its session, and the close that tells it its login ended:
shared by the tests of what ends a login."""
import asyncio
import json

import websockets.client

from running_service import HANG_SECONDS

# The service closes at once when a login ends; only a hang takes this long.
CLOSE_DEADLINE = 5.0
LOGIN_ENDED = 4401


async def browser(port, source, cookie=None):
    """An open /ws of a browser at `source`, its welcome read."""
    ws = await asyncio.wait_for(websockets.client.connect(
        f"ws://127.0.0.1:{port}/ws", local_addr=(source, 0), max_queue=None, max_size=None,
        extra_headers={"Cookie": cookie} if cookie else {}), HANG_SECONDS)
    welcome = json.loads(await asyncio.wait_for(ws.recv(), HANG_SECONDS))
    assert welcome["type"] == "session.welcome", welcome
    return ws


async def closed_for_login(ws, why, what):
    """Waits for the service's close (reading what comes before it); checks its code and reason."""
    try:
        await asyncio.wait_for(ws.wait_closed(), CLOSE_DEADLINE)
    except asyncio.TimeoutError:
        raise AssertionError(f"{what}: /ws still open {CLOSE_DEADLINE} s after the login ended")
    assert (ws.close_code, ws.close_reason) == (LOGIN_ENDED, f"login ended: {why}"), \
        (what, ws.close_code, ws.close_reason)
