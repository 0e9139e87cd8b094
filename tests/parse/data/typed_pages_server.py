# Serves one HTML page and one plain-text page on 127.0.0.1; prints the port, then serves until
# killed.
import http.server
import sys

PAGES = {
    "/page.html": ("text/html; charset=utf-8", b"<html><head><title>Served</title></head><body><a href='/x'>x</a></body></html>"),
    "/page.txt": ("text/plain", b"<html><body><a href='/x'>x</a></body></html>"),
}


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        content_type, body = PAGES.get(self.path, ("text/html", b""))
        self.send_response(200 if self.path in PAGES else 404)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
