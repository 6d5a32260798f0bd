#!/usr/bin/python3
"""A loopback HTTP server for the download tests, serving a folder with fault modes.

Paths (after percent-decoding as UTF-8):
  /<file>                      the file, with Content-Length
  /status/<code>/<file>        answers with that status and a small error page
  /cut/<bytes>/<file>          announces the full length but sends only the first bytes
  /nolength/<file>             no Content-Length; the body ends when the connection closes
  /chunked/<file>              chunked transfer encoding, no Content-Length
  /slow/<key>/<file>           the body in 64 KiB pieces 25 ms apart until /release/<key>
  /release/<key>               lets a slow body go at full speed

The server writes its port to --port-file once it listens and stops by itself after
--lifetime seconds.
"""
import argparse
import http.server
import os
import posixpath
import shutil
import threading
import time
import urllib.parse

SLOW_PIECE = 64 * 1024
SLOW_PAUSE = 0.025
released = set()
released_lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    root = "."

    def log_message(self, *args):
        pass

    def do_HEAD(self):
        self.handle_request(send_body=False)

    def do_GET(self):
        self.handle_request(send_body=True)

    # --- routing -------------------------------------------------------------------------

    def handle_request(self, send_body):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path, errors="strict")
        parts = path.lstrip("/").split("/")
        mode = parts[0]
        try:
            if mode == "release" and len(parts) == 2:
                with released_lock:
                    released.add(parts[1])
                return self.send_bytes(200, b"released", send_body)
            if mode == "status" and len(parts) >= 3:
                code = int(parts[1])
                page = b"<html><body>error %d</body></html>" % code
                return self.send_bytes(code, page, send_body)
            if mode == "cut" and len(parts) >= 3:
                return self.send_cut(int(parts[1]), self.local_file(parts[2:]), send_body)
            if mode == "nolength":
                return self.send_without_length(self.local_file(parts[1:]), send_body)
            if mode == "chunked":
                return self.send_chunked(self.local_file(parts[1:]), send_body)
            if mode == "slow" and len(parts) >= 3:
                return self.send_slow(parts[1], self.local_file(parts[2:]), send_body)
            return self.send_file(self.local_file(parts), send_body)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True

    def local_file(self, parts):
        relative = posixpath.normpath("/".join(parts)).lstrip("/")
        full = os.path.realpath(os.path.join(self.root, relative))
        if not full.startswith(os.path.realpath(self.root) + os.sep) or not os.path.isfile(full):
            return None
        return full

    # --- responses -----------------------------------------------------------------------

    def send_bytes(self, code, body, send_body):
        self.send_response(code)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if send_body:
            self.wfile.write(body)

    def send_missing(self, send_body):
        self.send_bytes(404, b"<html><body>not found</body></html>", send_body)

    def send_file(self, full, send_body):
        if full is None:
            return self.send_missing(send_body)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(os.path.getsize(full)))
        self.end_headers()
        if send_body:
            with open(full, "rb") as f:
                shutil.copyfileobj(f, self.wfile, 1024 * 1024)

    def send_cut(self, count, full, send_body):
        if full is None:
            return self.send_missing(send_body)
        self.send_response(200)
        self.send_header("Content-Length", str(os.path.getsize(full)))
        self.send_header("Connection", "close")
        self.end_headers()
        if send_body:
            with open(full, "rb") as f:
                self.wfile.write(f.read(count))
        self.close_connection = True

    def send_without_length(self, full, send_body):
        if full is None:
            return self.send_missing(send_body)
        self.send_response(200)
        self.send_header("Connection", "close")
        self.end_headers()
        if send_body:
            with open(full, "rb") as f:
                shutil.copyfileobj(f, self.wfile, 1024 * 1024)
        self.close_connection = True

    def send_chunked(self, full, send_body):
        if full is None:
            return self.send_missing(send_body)
        self.send_response(200)
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        if not send_body:
            return
        with open(full, "rb") as f:
            while True:
                piece = f.read(300 * 1024)
                if not piece:
                    break
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
        self.wfile.write(b"0\r\n\r\n")

    def send_slow(self, key, full, send_body):
        if full is None:
            return self.send_missing(send_body)
        self.send_response(200)
        self.send_header("Content-Length", str(os.path.getsize(full)))
        self.end_headers()
        if not send_body:
            return
        with open(full, "rb") as f:
            while True:
                with released_lock:
                    fast = key in released
                piece = f.read(1024 * 1024 if fast else SLOW_PIECE)
                if not piece:
                    break
                self.wfile.write(piece)
                self.wfile.flush()
                if not fast:
                    time.sleep(SLOW_PAUSE)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--lifetime", type=float, default=1800)
    args = parser.parse_args()

    Handler.root = args.root
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Timer(args.lifetime, server.shutdown).start()
    with open(args.port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(args.port_file + ".tmp", args.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
