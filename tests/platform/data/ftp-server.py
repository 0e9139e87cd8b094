#!/usr/bin/env python3
"""A plain FTP server for the transfer tests: one user whose home is the given folder. Listens on
127.0.0.1 on a free port, prints the port on the first line of standard output and serves until
killed. Arguments: home folder, user name, password."""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

home, user, password = sys.argv[1:4]
logging.basicConfig(level=logging.WARNING)
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, home, perm="elradfmwMT")
FTPHandler.authorizer = authorizer
FTPHandler.banner = "test server ready"
# A refused login answers at once, not after the library's three-second pause.
FTPHandler.auth_failed_timeout = 0
server = FTPServer(("127.0.0.1", 0), FTPHandler)
print(server.address[1], flush=True)
server.serve_forever()
