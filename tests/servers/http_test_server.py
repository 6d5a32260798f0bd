#!/usr/bin/python3
"""A loopback HTTP server for the download tests, serving a folder with fault modes.

Paths (after percent-decoding as UTF-8):
  /<file>                      the file, with Content-Length
  /status/<code>/<file>        answers with that status and a small error page
  /cut/<bytes>/<file>          announces the full length but sends only the first bytes
  /nolength/<file>             no Content-Length; the body ends when the connection closes
  /chunked/<file>              chunked transfer encoding, no Content-Length
  /slow/<key>/<file>           the body in 64 KiB pieces 25 ms apart until /release/<key>
                               (as a plain file otherwise: ranges and validators)
  /release/<key>               lets a slow body go at full speed, and a held one go
  /hold/<key>/<bytes>/<file>   a file of at most <bytes> as usual; a larger one announces its length
                               and holds its body until /release/<key> (then sends it whole) or
                               /drop/<key> (then closes the connection without it)
  /drop/<key>                  ends the held bodies of <key> without sending them
  /drip/<ms>/<bytes>/<file>    the body in pieces of <bytes>, <ms> apart: slow but moving (with
                               the file's validators)
  /stall/<bytes>/<file>        announces the full length, sends the first bytes, then nothing
                               until the client goes away
  /stallknown/<bytes>/<file>   as /stall/, with the file's validators (its bytes may be kept)
  /mute/<anything>             reads the request and never answers
  /quiet/<key>/<verb>/<name>/<path>
                               a <verb> request (HEAD, GET or ANY) whose last path segment is
                               <name> gets no answer, not even its headers, until the client goes
                               away; every other request goes on with <path>
  /holding/<key>               how many requests of /quiet/<key>/... are being held now, as the body
  /reset/<bytes>/<file>        sends the first bytes, then resets the connection a second later
  /redirect/<n>/<file>         a chain of n redirects (302) ending at the file
  /loop/<key>/<file>           redirects to itself for ever
  /hits/<key>                  the number of requests /loop/<key>/... or /counted/<key>/...
                               has seen, as the body
  /counted/<key>/<path>        counts the request (GET or HEAD) under <key>; goes on with <path>
  /gets/<key>/<path>           counts a GET under "<key>~<last segment of path>" (read it with
                               /hits/<key>~<name>); goes on with <path>
  /headrefused/<path>          HEAD is answered 405; GET goes on with <path>
  /headnolength/<path>         HEAD is answered 200 without Content-Length; GET goes on
  /norange/<path>              a Range header is ignored (plain files honour "bytes=A-B" and
                               "bytes=A-", and If-Range with their ETag or Last-Modified)
  /novalidator/<path>          plain files come without ETag and Last-Modified
  /lastmodified/<path>         plain files come with Last-Modified only
  /once/<key>/<bytes>/<path>   the first GET of <path> under <key> gets only the first <bytes> of its
                               body, then the connection closes; later ones go on with <path>
  /cutall/<bytes>/<path>       every request gets only the first <bytes> of its body
  /changed/<key>/<path>        the first request of <key> gets <path>, later ones <path>.v2
  /metered/<key>/<path>        counts the body bytes sent for <path> under <key>, and notes each
                               request's answer: its status and the Range it was asked for
  /sent/<key>                  those bytes, as the body
  /answers/<key>               those notes, one line each ("206 bytes=1000-", "200 -")
  /badrange/<path>             a range is answered 206 with one byte from one byte further on
  /badtotal/<path>             a range is answered 206 with its first byte and a full length one
                               larger than the file's
  /refuserange/<path>          a range is answered 416

The server writes its port to --port-file once it listens and stops by itself after
--lifetime seconds.
"""
import argparse
import email.utils
import http.server
import os
import posixpath
import select
import shutil
import socket
import struct
import threading
import time
import urllib.parse

SLOW_PIECE = 64 * 1024
SLOW_PAUSE = 0.025
HOLD_LIMIT = 600  # seconds a stalled connection is held at most
RESET_DELAY = 1.0  # seconds between the last bytes and the reset
released = set()
dropped = set()
released_lock = threading.Lock()
hits = {}
holding = {}
hits_lock = threading.Lock()
sent = {}
answers = {}
seen = {}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    root = "."

    def setup(self):
        super().setup()
        # Headers and body go out as separate writes; without this, each response of a kept-alive
        # connection waits for the client's delayed acknowledgement (40 ms) before its body.
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def log_message(self, *args):
        pass

    def do_HEAD(self):
        self.handle_request(send_body=False)

    def do_GET(self):
        self.handle_request(send_body=True)

    # --- routing -------------------------------------------------------------------------

    def handle_request(self, send_body):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path, errors="strict")
        self.honour_range = True
        self.validators = "both"
        self.cut_after = None
        self.meter_key = None
        self.range_fault = None
        self.pace_key = None
        try:
            self.route(path.lstrip("/").split("/"), send_body)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True

    def route(self, parts, send_body):
        mode = parts[0]
        if mode == "headrefused":
            if not send_body:
                self.send_response(405)
                self.send_header("Allow", "GET")
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            return self.route(parts[1:], send_body)
        if mode == "headnolength":
            if not send_body:
                self.send_response(200)
                self.send_header("Connection", "close")
                self.end_headers()
                self.close_connection = True
                return
            return self.route(parts[1:], send_body)
        if mode == "counted" and len(parts) >= 3:
            with hits_lock:
                hits[parts[1]] = hits.get(parts[1], 0) + 1
            return self.route(parts[2:], send_body)
        if mode == "gets" and len(parts) >= 3:
            if send_body:
                with hits_lock:
                    name = parts[1] + "~" + parts[-1]
                    hits[name] = hits.get(name, 0) + 1
            return self.route(parts[2:], send_body)
        if mode == "norange":
            self.honour_range = False
            return self.route(parts[1:], send_body)
        if mode in ("novalidator", "lastmodified"):
            self.validators = "none" if mode == "novalidator" else "lastmodified"
            return self.route(parts[1:], send_body)
        if mode in ("badrange", "badtotal", "refuserange"):
            self.range_fault = mode
            return self.route(parts[1:], send_body)
        if mode == "once" and len(parts) >= 4:
            # Counted per file, and only downloads count: a size query has no body to cut.
            if self.command == "GET" and self.first_request_of(
                    "once/" + parts[1] + "/" + "/".join(parts[3:])):
                self.cut_after = int(parts[2])
            return self.route(parts[3:], send_body)
        if mode == "cutall" and len(parts) >= 3:
            self.cut_after = int(parts[1])
            return self.route(parts[2:], send_body)
        if mode == "changed" and len(parts) >= 3:
            if not self.first_request_of("changed/" + parts[1]):
                parts = parts[:-1] + [parts[-1] + ".v2"]
            return self.route(parts[2:], send_body)
        if mode == "metered" and len(parts) >= 3:
            self.meter_key = parts[1]
            return self.route(parts[2:], send_body)
        if mode == "answers" and len(parts) == 2:
            with hits_lock:
                lines = "".join(line + "\n" for line in answers.get(parts[1], []))
            return self.send_bytes(200, lines.encode(), send_body)
        if mode == "sent" and len(parts) == 2:
            with hits_lock:
                count = sent.get(parts[1], 0)
            return self.send_bytes(200, str(count).encode(), send_body)
        if mode == "release" and len(parts) == 2:
            with released_lock:
                released.add(parts[1])
            return self.send_bytes(200, b"released", send_body)
        if mode == "drop" and len(parts) == 2:
            with released_lock:
                dropped.add(parts[1])
            return self.send_bytes(200, b"dropped", send_body)
        if mode == "hold" and len(parts) >= 4:
            return self.send_held(parts[1], int(parts[2]), self.local_file(parts[3:]), send_body)
        if mode == "quiet" and len(parts) >= 5:
            verb = "GET" if send_body else "HEAD"
            if parts[2] in (verb, "ANY") and parts[-1] == parts[3]:
                return self.hold_quietly(parts[1])
            return self.route(parts[4:], send_body)
        if mode == "holding" and len(parts) == 2:
            with hits_lock:
                count = holding.get(parts[1], 0)
            return self.send_bytes(200, str(count).encode(), send_body)
        if mode == "hits" and len(parts) == 2:
            with hits_lock:
                count = hits.get(parts[1], 0)
            return self.send_bytes(200, str(count).encode(), send_body)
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
        if mode == "drip" and len(parts) >= 4:
            return self.send_drip(int(parts[1]), int(parts[2]), self.local_file(parts[3:]),
                                  send_body)
        if mode in ("stall", "stallknown") and len(parts) >= 3:
            return self.send_stalled(int(parts[1]), self.local_file(parts[2:]), send_body,
                                     mode == "stallknown")
        if mode == "mute":
            return self.hold_connection()
        if mode == "reset" and len(parts) >= 3:
            return self.send_reset(int(parts[1]), self.local_file(parts[2:]), send_body)
        if mode == "redirect" and len(parts) >= 3:
            hops = int(parts[1])
            rest = "/".join(parts[2:])
            target = "/redirect/%d/%s" % (hops - 1, rest) if hops > 1 else "/" + rest
            return self.send_redirect(target, send_body)
        if mode == "loop" and len(parts) >= 2:
            with hits_lock:
                hits[parts[1]] = hits.get(parts[1], 0) + 1
            return self.send_redirect(self.path, send_body)
        return self.send_file(self.local_file(parts), send_body)

    def first_request_of(self, key):
        with hits_lock:
            seen[key] = seen.get(key, 0) + 1
            return seen[key] == 1

    def send_response(self, code, message=None):
        if getattr(self, "meter_key", None) is not None:
            with hits_lock:
                answers.setdefault(self.meter_key, []).append(
                    "%d %s" % (code, self.headers.get("Range", "-")))
        super().send_response(code, message)

    def write_body(self, data):
        self.wfile.write(data)
        if self.meter_key is not None:
            with hits_lock:
                sent[self.meter_key] = sent.get(self.meter_key, 0) + len(data)

    def send_validators(self, full):
        stat = os.stat(full)
        if self.validators == "both":
            self.send_header("ETag", self.etag_of(stat))
        if self.validators != "none":
            self.send_header("Last-Modified", self.last_modified_of(stat))

    @staticmethod
    def etag_of(stat):
        return '"%x-%x"' % (stat.st_size, stat.st_mtime_ns)

    @staticmethod
    def last_modified_of(stat):
        return email.utils.formatdate(stat.st_mtime, usegmt=True)

    def if_range_holds(self, full):
        """Whether If-Range, when given, still names the file (its ETag or Last-Modified)."""
        condition = self.headers.get("If-Range")
        if condition is None:
            return True
        stat = os.stat(full)
        if condition.startswith('"') or condition.startswith("W/"):
            return self.validators == "both" and condition == self.etag_of(stat)
        return self.validators != "none" and condition == self.last_modified_of(stat)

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
        size = os.path.getsize(full)
        wanted = self.wanted_range(size) if self.if_range_holds(full) else None
        if wanted and self.range_fault == "refuserange":
            wanted = "unsatisfiable"
        if wanted == "unsatisfiable":
            self.send_response(416)
            self.send_header("Content-Range", "bytes */%d" % size)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        first, last = wanted or (0, size - 1)
        total = size
        if wanted and self.range_fault == "badrange":
            first, last = first + 1, first + 1
        if wanted and self.range_fault == "badtotal":
            last, total = first, size + 1
        self.send_response(206 if wanted else 200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_validators(full)
        if wanted:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (first, last, total))
        self.send_header("Content-Length", str(last - first + 1))
        if self.cut_after is not None:
            self.send_header("Connection", "close")
        self.end_headers()
        if send_body:
            self.send_file_bytes(full, first, last - first + 1)

    def send_file_bytes(self, full, first, count):
        if self.cut_after is not None:
            count = min(count, self.cut_after)
            self.close_connection = True
        with open(full, "rb") as f:
            f.seek(first)
            left = count
            while left > 0:
                with released_lock:
                    paced = self.pace_key is not None and self.pace_key not in released
                piece = f.read(min(left, SLOW_PIECE if paced else 1024 * 1024))
                if not piece:
                    break
                self.write_body(piece)
                left -= len(piece)
                if paced:
                    self.wfile.flush()
                    time.sleep(SLOW_PAUSE)
        self.wfile.flush()

    def wanted_range(self, size):
        """(first, last) of a single "bytes=A-B" or "bytes=A-" range, "unsatisfiable", or None."""
        header = self.headers.get("Range")
        if not header or not self.honour_range or not header.startswith("bytes="):
            return None
        byte_range = header[len("bytes="):]
        if "," in byte_range or "-" not in byte_range:
            return None
        first_text, last_text = byte_range.split("-", 1)
        if not first_text.isdigit() or (last_text and not last_text.isdigit()):
            return None
        first = int(first_text)
        last = min(int(last_text), size - 1) if last_text else size - 1
        if first >= size:
            return "unsatisfiable"
        return first, last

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
        self.pace_key = key
        return self.send_file(full, send_body)

    def send_held(self, key, limit, full, send_body):
        if full is None or os.path.getsize(full) <= limit:
            return self.send_file(full, send_body)
        self.send_response(200)
        self.send_header("Content-Length", str(os.path.getsize(full)))
        self.end_headers()
        if not send_body:
            return
        self.wfile.flush()
        self.close_connection = True
        deadline = time.monotonic() + HOLD_LIMIT
        while time.monotonic() < deadline:
            with released_lock:
                if key in dropped:
                    return
                if key in released:
                    break
            readable, _, _ = select.select([self.connection], [], [], 0.01)
            if readable:
                try:
                    if not self.connection.recv(4096):
                        return  # the client went away
                except OSError:
                    return
        else:
            return
        with open(full, "rb") as f:
            shutil.copyfileobj(f, self.wfile)
        self.wfile.flush()

    def send_drip(self, pause_ms, piece_size, full, send_body):
        if full is None:
            return self.send_missing(send_body)
        self.send_response(200)
        self.send_header("Content-Length", str(os.path.getsize(full)))
        self.send_validators(full)
        self.end_headers()
        if not send_body:
            return
        with open(full, "rb") as f:
            while True:
                piece = f.read(max(piece_size, 1))
                if not piece:
                    break
                self.wfile.write(piece)
                self.wfile.flush()
                time.sleep(pause_ms / 1000.0)

    def send_stalled(self, count, full, send_body, validators=False):
        if full is None:
            return self.send_missing(send_body)
        self.send_response(200)
        self.send_header("Content-Length", str(os.path.getsize(full)))
        if validators:
            self.send_validators(full)
        self.end_headers()
        if not send_body:
            return
        with open(full, "rb") as f:
            self.wfile.write(f.read(count))
        self.wfile.flush()
        self.hold_connection()

    def hold_connection(self):
        """Sends nothing more until the client closes the connection (or HOLD_LIMIT passes)."""
        self.close_connection = True
        deadline = time.monotonic() + HOLD_LIMIT
        while time.monotonic() < deadline:
            readable, _, _ = select.select([self.connection], [], [], 0.2)
            if not readable:
                continue
            try:
                if not self.connection.recv(4096):
                    return  # the client went away
            except OSError:
                return

    def hold_quietly(self, key):
        with hits_lock:
            holding[key] = holding.get(key, 0) + 1
        try:
            self.hold_connection()
        finally:
            with hits_lock:
                holding[key] -= 1

    def send_reset(self, count, full, send_body):
        if full is None:
            return self.send_missing(send_body)
        self.send_response(200)
        self.send_header("Content-Length", str(os.path.getsize(full)))
        self.end_headers()
        if send_body:
            with open(full, "rb") as f:
                self.wfile.write(f.read(count))
            self.wfile.flush()
        # Time for the client to take the headers: a reset drops what it has not read yet.
        time.sleep(RESET_DELAY)
        # A linger of 0 makes the close send RST instead of FIN.
        self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.connection.close()
        self.close_connection = True

    def send_redirect(self, target, send_body):
        self.send_response(302)
        self.send_header("Location", target)
        self.send_header("Content-Length", "0")
        self.end_headers()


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
