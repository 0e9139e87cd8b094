# A one-page https server on 127.0.0.1 for the connection tests.
# Usage: http-tls-server.py CERT KEY [PAGE]; prints the port it listens on, then serves until
# killed. Every path answers "secure hello", or the HTML file PAGE when one is given, with each
# "@PORT@" in it replaced by the port (a page may need to name its own origin).
import http.server
import ssl
import sys


PAGE = open(sys.argv[3], "rb").read() if len(sys.argv) > 3 else None


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        body = PAGE if PAGE is not None else b"secure hello"
        self.send_response(200)
        self.send_header("Content-Type", "text/html" if PAGE is not None else "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])
server.socket = context.wrap_socket(server.socket, server_side=True)
if PAGE is not None:
    PAGE = PAGE.replace(b"@PORT@", str(server.server_address[1]).encode())
print(server.server_address[1], flush=True)
server.serve_forever()
