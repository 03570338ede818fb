#!/usr/bin/env python3
"""SMTP servers for the Mail node tests (127.0.0.1 only), built on python3-aiosmtpd.

  smtp_peer.py plain [USER PASS]            SMTP; with USER, AUTH is offered without TLS
  smtp_peer.py starttls CERT KEY USER PASS  offers STARTTLS; AUTH only after it
  smtp_peer.py banner TEXT                  greets with TEXT and says nothing more
  smtp_peer.py silent                       accepts connections and says nothing
  smtp_peer.py slow SECONDS                 SMTP that waits SECONDS before every reply
Prints the bound port, then one JSON line per event:
  {"event": "auth", "user", "password_ok", "tls"} and {"event": "mail", "from", "to", "data", "tls"}.
The recipient "reject@example.test" is refused with 550. Ends when stdin closes.
Set TVQ_PEER_DELAY (seconds) to answer every exchange that late (peer_delay.py).
"""
import asyncio
import json
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult

import peer_delay


def out(record):
    print(json.dumps(record), flush=True)


class Server(SMTP):
    # The AUTH LOGIN prompts common servers send (base64 of "Username:" and "Password:").
    AuthLoginUsernameChallenge = "Username:"
    AuthLoginPasswordChallenge = "Password:"


class SlowServer(Server):
    # A healthy but slow server (greylisting, blocklist look-ups): every reply comes late.
    def __init__(self, delay, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.delay = delay

    async def push(self, status):
        await asyncio.sleep(self.delay)
        await super().push(status)


class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address == "reject@example.test":
            return "550 5.1.1 no such mailbox"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        out({"event": "mail", "from": envelope.mail_from, "to": envelope.rcpt_tos,
             "data": envelope.content.decode("utf-8", "replace"), "tls": session.ssl is not None})
        await peer_delay.pause()
        return "250 Message accepted"


def authenticator(user, password):
    def check(server, session, envelope, mechanism, auth_data):
        login = auth_data.login.decode()
        ok = login == user and auth_data.password.decode() == password
        out({"event": "auth", "user": login, "mechanism": mechanism, "password_ok": ok,
             "tls": session.ssl is not None})
        return AuthResult(success=ok)
    return check


async def main():
    mode = sys.argv[1]
    loop = asyncio.get_running_loop()
    if mode in ("plain", "starttls"):
        options = {"hostname": "peer.test"}
        if mode == "plain":
            if len(sys.argv) > 3:
                options.update(authenticator=authenticator(sys.argv[2], sys.argv[3]), auth_require_tls=False)
        else:
            context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
            context.load_cert_chain(sys.argv[2], sys.argv[3])
            options.update(tls_context=context, require_starttls=True, auth_require_tls=True,
                           authenticator=authenticator(sys.argv[4], sys.argv[5]))
        server = await loop.create_server(lambda: Server(Handler(), **options), "127.0.0.1", 0)
    elif mode == "slow":
        delay = float(sys.argv[2])
        server = await loop.create_server(lambda: SlowServer(delay, Handler(), hostname="peer.test"), "127.0.0.1", 0)
    else:
        async def raw(reader, writer):
            if mode == "banner":
                writer.write(sys.argv[2].encode() + b"\r\n")
                await writer.drain()
            await reader.read()
        server = await asyncio.start_server(raw, "127.0.0.1", 0)
    print(server.sockets[0].getsockname()[1], flush=True)
    await loop.run_in_executor(None, sys.stdin.read)


if __name__ == "__main__":
    asyncio.run(main())
