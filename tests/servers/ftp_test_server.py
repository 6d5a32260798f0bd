#!/usr/bin/python3
"""A loopback FTP server for the download tests: the patch server's account and anonymous
access, both rooted in the served folder (which holds "SORVANTA"). Listings come in byte order
of the names, so a test knows which entry is last. In a folder whose path holds "/norest", REST
is refused, as by a server that cannot restart a transfer; in one whose path holds
"/restignored", REST is taken and forgotten: the next RETR starts at the first byte. Writes its port to --port-file once it
listens and stops by itself after --lifetime seconds."""
import argparse
import os
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import ThreadedFTPServer

USER = "r5fjykhiab"
PASSWORD = "!k4mirelant!"


class SortedFS(AbstractedFS):
    def listdir(self, path):
        return sorted(super().listdir(path))

    def listdirinfo(self, path):
        return sorted(super().listdirinfo(path))


class Handler(FTPHandler):
    def ftp_REST(self, line):
        if "/norest" in self.fs.cwd:
            self.respond("502 Command not implemented.")
            return
        if "/restignored" in self.fs.cwd:
            self.respond("350 Restarting at position %s." % line)
            return
        return super().ftp_REST(line)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--lifetime", type=float, default=1800)
    args = parser.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user(USER, PASSWORD, args.root, perm="elr")
    authorizer.add_anonymous(args.root, perm="elr")
    handler = Handler
    handler.authorizer = authorizer
    handler.abstracted_fs = SortedFS
    handler.banner = "test server ready"
    server = ThreadedFTPServer(("127.0.0.1", 0), handler)
    threading.Timer(args.lifetime, server.close_all).start()
    with open(args.port_file + ".tmp", "w") as f:
        f.write(str(server.address[1]))
    os.replace(args.port_file + ".tmp", args.port_file)
    server.serve_forever()


if __name__ == "__main__":
    import logging
    logging.basicConfig(level=logging.ERROR)
    main()
