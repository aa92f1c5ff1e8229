"""The tests' FTP server: pyftpdlib serving one folder on 127.0.0.1.

Usage: ftp_server.py FOLDER [PORT]
Anonymous logins (any password) read FOLDER; the user "user" with the password "secret" does too.
PORT 0 or none picks a free port. The port is printed on the first line of standard output once
the server listens. The server stops when its standard input closes (its test has gone) and after
five minutes at the latest, so it never outlives a test.
"""
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    folder = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    logging.basicConfig(level=logging.WARNING)

    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(folder)
    authorizer.add_user("user", "secret", folder)
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.permit_foreign_addresses = False
    handler.auth_failed_timeout = 0.1

    server = FTPServer(("127.0.0.1", port), handler)
    print(server.socket.getsockname()[1], flush=True)

    def watch_input():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_input, daemon=True).start()
    threading.Timer(300, lambda: os._exit(0)).start()
    server.serve_forever(timeout=0.1)


if __name__ == "__main__":
    main()
