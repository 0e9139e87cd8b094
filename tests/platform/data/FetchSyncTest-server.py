#!/usr/bin/env python3
"""A small HTTP server for the fetch tests. Listens on 127.0.0.1 on a free port, prints the port
on the first line of standard output and serves until killed."""
import http.server
import sys
import time


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def reply(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if self.path == "/page":
            self.reply(200, b"<html><body>page</body></html>", [("Content-Type", "text/html")])
        elif self.path == "/redirect":
            self.reply(302, b"", [("Location", "/page")])
        elif self.path == "/redirect-loop":
            self.reply(301, b"", [("Location", "/redirect-loop")])
        elif self.path == "/redirect-ftp":
            self.reply(302, b"", [("Location", "ftp://127.0.0.1/file")])
        elif self.path == "/slow":
            time.sleep(5)
            self.reply(200, b"late")
        elif self.path == "/set-cookie":
            self.reply(200, b"set", [("Set-Cookie", "session=abc123; Path=/"),
                                     ("Set-Cookie", "other=1; Path=/elsewhere")])
        elif self.path == "/redirect-with-cookie":
            self.reply(302, b"", [("Location", "/echo-headers"), ("Set-Cookie", "hop=1; Path=/")])
        elif self.path == "/echo-headers":
            lines = "".join("%s: %s\n" % (k, v) for k, v in self.headers.items())
            self.reply(200, lines.encode(), [("Content-Type", "text/plain")])
        elif self.path == "/big":
            self.reply(200, b"x" * 100000)
        elif self.path == "/missing":
            self.reply(404, b"not here")
        else:
            self.reply(500, b"unknown path")


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
