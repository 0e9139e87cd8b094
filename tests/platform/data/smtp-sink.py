#!/usr/bin/env python3
# An SMTP sink on 127.0.0.1 for the mail tests. Prints the port it listens on, then, for each
# message it takes, writes <n>.json into the folder given: the envelope, the login used, and the
# subject and body as a mail reader decodes them. With SMTP_SINK_PASSWORD set it demands a login
# with that password (plain AUTH, no TLS: the sink only ever listens on the loopback address).
import asyncio
import email
import email.header
import email.policy
import json
import os
import sys

from aiosmtpd.smtp import SMTP, AuthResult

folder = sys.argv[1]
password = os.environ.get("SMTP_SINK_PASSWORD")


def authenticate(server, session, envelope, mechanism, auth_data):
    ok = auth_data.password.decode() == password
    if ok:
        session.sink_login = auth_data.login.decode()
    return AuthResult(success=ok, handled=False)


class Handler:
    def __init__(self):
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        record = {
            "from": envelope.mail_from,
            "to": envelope.rcpt_tos,
            "login": getattr(session, "sink_login", ""),
            "subject": str(email.header.make_header(email.header.decode_header(message["Subject"]))),
            "rawSubject": message.get("Subject", "").__str__(),
            "date": str(message["Date"]),
            "messageId": str(message["Message-ID"]),
            "contentType": message.get_content_type(),
            "charset": message.get_content_charset() or "",
            "body": message.get_payload(decode=True).decode("utf-8"),
            "raw": envelope.original_content.decode("utf-8", "replace"),
        }
        path = os.path.join(folder, "%d.json" % self.count)
        with open(path + ".part", "w", encoding="utf-8") as out:
            json.dump(record, out)
        os.rename(path + ".part", path)
        return "250 OK"


async def main():
    handler = Handler()
    options = {}
    if password is not None:
        options = dict(authenticator=authenticate, auth_required=True, auth_require_tls=False)
    loop = asyncio.get_running_loop()
    server = await loop.create_server(lambda: SMTP(handler, **options), "127.0.0.1", 0)
    print(server.sockets[0].getsockname()[1], flush=True)
    await asyncio.Event().wait()


asyncio.run(main())
