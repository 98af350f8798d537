#!/usr/bin/env python3
"""A loopback HTTP/1.1 server for the tests of both targets.

It listens on 127.0.0.1 on a port the system picks, serves the files of a folder and answers a
few special paths that make the failures a download must survive.

Use (ctest does this through tests/support/http_server.cmake):

    http_server.py start --state DIR [--root FOLDER]   # starts it in the background, returns
                                                       # once it accepts connections
    http_server.py stop --state DIR                    # stops it and waits for its end

`start` writes into the state folder DIR:

    port          the port it listens on (decimal text)
    refused_port  a port held bound but not listening: a connection to it is refused
    requests.log  one line per request received, the request line as it came ("GET / HTTP/1.1")
    server.log    the server's own messages
    pid           its process id, for `stop`

and serves FOLDER (DIR/root by default) as http://127.0.0.1:PORT/...; files are read at every
request, so a test may write, change or delete files there between two downloads. The paths
below /__test/ are answered by the server itself:

    /__test/status/CODE       the status CODE (404, 500, ...) with a short body
    /__test/redirect?to=PATH  302 Found with "Location: PATH" (a client must not follow it)
    /__test/stall[/ANY]       reads the request and never answers
    /__test/stall-body        sends the headers and part of the body, then nothing more
    /__test/truncated         announces 1000 bytes, sends 10 and closes the connection
    /__test/bytes             the 256 bytes 0x00 to 0xFF
    /__test/large?size=N      N bytes, byte i being i % 251 (chunked when &chunked=1)
    /__test/echo              the request line and the headers as received, as the body

A served file FILE may have a fault: a file FILE.fault beside it holding one line makes the
server answer FILE's path as that line says, until the .fault file is deleted:

    status CODE     the status CODE with a short body
    cut N           announces FILE's length, sends its first N bytes and closes the connection
    drip SECONDS    announces FILE's length and sends one byte of it every SECONDS seconds
    endless         status 200 with no length, then bytes without end (close-delimited)
    stall           reads the request and never answers

The server never outlives the test run: it stops on `stop`, when the process that ran `start`
(ctest) ends, and at the latest after --lifetime seconds (3600 by default).
"""

import argparse
import http.server
import os
import signal
import socket
import subprocess
import sys
import threading
import time
import urllib.parse


def state_file(state, name):
    return os.path.join(state, name)


def write_atomically(path, text):
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="ascii") as out:
        out.write(text)
    os.replace(temporary, path)


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def version_string(self):
        return "KvrTestServer/1.0"

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        with self.server.log_lock:
            with open(self.server.server_log, "a", encoding="utf-8") as out:
                out.write("%s %s\n" % (self.log_date_time_string(), format % args))

    def record_request(self):
        with self.server.log_lock:
            with open(self.server.request_log, "ab") as out:
                out.write(self.raw_requestline.rstrip(b"\r\n") + b"\n")

    def send_body(self, code, body, content_type="application/octet-stream"):
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def wait_for_stop(self):
        # Holds the connection until the client gives up or the server stops.
        self.connection.settimeout(0.2)
        while not self.server.stopping.is_set():
            try:
                if self.connection.recv(1, socket.MSG_PEEK) == b"":
                    break
            except socket.timeout:
                continue
            except OSError:
                break
            time.sleep(0.2)
        self.close_connection = True

    def answer_fault(self, path):
        """Answers the request as FILE.fault says, when the served file has one."""
        served = self.translate_path(path)
        try:
            with open(served + ".fault", encoding="ascii") as f:
                words = f.read().split()
        except (FileNotFoundError, NotADirectoryError, IsADirectoryError):
            return False
        kind, argument = (words + ["", ""])[:2]
        if kind == "status":
            self.send_body(int(argument), b"status %s\n" % argument.encode("ascii"), "text/plain")
            return True
        if kind == "stall":
            self.wait_for_stop()
            return True
        if kind == "endless":
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Connection", "close")
            self.end_headers()
            block = b"[1]\r\nTitulo=" + b"x" * 65500 + b"\r\n"
            self.close_connection = True
            try:
                while not self.server.stopping.is_set():
                    self.wfile.write(block)
            except OSError:
                pass
            return True
        with open(served, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.close_connection = True
        try:
            if kind == "cut":
                self.wfile.write(body[:int(argument)])
            elif kind == "drip":
                for i in range(len(body)):
                    if self.server.stopping.is_set():
                        break
                    self.wfile.write(body[i:i + 1])
                    self.wfile.flush()
                    time.sleep(float(argument))
            else:
                raise ValueError("unknown fault %r in %s.fault" % (kind, served))
        except OSError:
            pass
        return True

    def do_GET(self):  # noqa: N802 - the base class's name
        self.record_request()
        url = urllib.parse.urlsplit(self.path)
        if not url.path.startswith("/__test/"):
            if self.answer_fault(url.path):
                return None
            return super().do_GET()
        query = urllib.parse.parse_qs(url.query)
        name = url.path[len("/__test/"):]
        if name.startswith("status/"):
            code = int(name[len("status/"):])
            if code in (204, 304):  # replies that have no body
                self.send_response(code)
                self.end_headers()
            else:
                self.send_body(code, b"status %d\n" % code, "text/plain")
        elif name == "redirect":
            self.send_response(302)
            self.send_header("Location", query.get("to", ["/"])[0])
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif name == "stall" or name.startswith("stall/"):
            self.wait_for_stop()
        elif name == "stall-body":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            self.wait_for_stop()
        elif name == "truncated":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.close_connection = True
        elif name == "bytes":
            self.send_body(200, bytes(range(256)))
        elif name == "large":
            size = int(query.get("size", ["1000000"])[0])
            body = bytes(i % 251 for i in range(size))
            if query.get("chunked", ["0"])[0] == "1":
                self.send_response(200)
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                for start in range(0, size, 65000):
                    chunk = body[start:start + 65000]
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
                self.wfile.write(b"0\r\n\r\n")
            else:
                self.send_body(200, body)
        elif name == "echo":
            head = self.raw_requestline + b"".join(
                b"%s: %s\r\n" % (name.encode("latin-1"), value.encode("latin-1"))
                for name, value in self.headers.items())
            self.send_body(200, head, "text/plain")
        else:
            self.send_body(404, b"no such test path\n", "text/plain")

    def end_headers(self):
        # Nothing that the server sends may be kept by a cache between two downloads.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = False


def serve(args):
    state = args.state
    root = args.root or state_file(state, "root")
    os.makedirs(root, exist_ok=True)
    server = Server(("127.0.0.1", 0), lambda *a, **k: Handler(*a, directory=root, **k))
    server.stopping = threading.Event()
    server.log_lock = threading.Lock()
    server.server_log = state_file(state, "server.log")
    server.request_log = state_file(state, "requests.log")
    open(server.request_log, "wb").close()

    # A port that stays bound and never listens: connecting to it is refused.
    refused = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    refused.bind(("127.0.0.1", 0))

    def stop(*_):
        server.stopping.set()
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)

    def watch():
        deadline = time.monotonic() + args.lifetime
        while not server.stopping.is_set():
            if time.monotonic() > deadline or not alive(args.watch_pid):
                stop()
                return
            time.sleep(0.5)

    threading.Thread(target=watch, daemon=True).start()
    write_atomically(state_file(state, "refused_port"), "%d\n" % refused.getsockname()[1])
    write_atomically(state_file(state, "pid"), "%d\n" % os.getpid())
    write_atomically(state_file(state, "port"), "%d\n" % server.server_address[1])
    try:
        server.serve_forever(poll_interval=0.2)
    finally:
        server.server_close()
        refused.close()
        for name in ("port", "refused_port", "pid"):
            try:
                os.remove(state_file(state, name))
            except FileNotFoundError:
                pass


def alive(pid):
    if pid <= 0:
        return True
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    return True


def read_int(path):
    try:
        with open(path, encoding="ascii") as f:
            return int(f.read().strip())
    except (FileNotFoundError, ValueError):
        return None


def start(args):
    state = os.path.abspath(args.state)
    os.makedirs(state, exist_ok=True)
    stop_running(state)
    for name in ("port", "refused_port", "pid"):
        try:
            os.remove(state_file(state, name))
        except FileNotFoundError:
            pass
    command = [sys.executable, os.path.abspath(__file__), "serve", "--state", state,
               "--watch-pid", str(os.getppid()), "--lifetime", str(args.lifetime)]
    if args.root:
        command += ["--root", os.path.abspath(args.root)]
    with open(state_file(state, "server.log"), "w", encoding="utf-8") as log:
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=log,
                                   stderr=subprocess.STDOUT, start_new_session=True)
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        if process.poll() is not None:
            break
        port = read_int(state_file(state, "port"))
        if port is not None:
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                print("http_server: listening on 127.0.0.1:%d, serving %s" %
                      (port, args.root or state_file(state, "root")))
                return 0
            except OSError:
                pass
        time.sleep(0.05)
    if process.poll() is None:
        process.terminate()
        process.wait()
    with open(state_file(state, "server.log"), encoding="utf-8", errors="replace") as log:
        sys.stderr.write(log.read())
    sys.stderr.write("http_server: the server did not start\n")
    return 1


def is_our_server(pid, state):
    # The pid file may be stale and its number reused: only this state folder's server is ended.
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            arguments = f.read().split(b"\0")
    except OSError:
        return False
    return (b"serve" in arguments and os.fsencode(state) in arguments and
            any(a.endswith(b"http_server.py") for a in arguments))


def stop_running(state):
    pid = read_int(state_file(state, "pid"))
    if pid is None or not is_our_server(pid, state):
        return
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline and os.path.exists(state_file(state, "pid")):
        time.sleep(0.05)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("command", choices=("start", "stop", "serve"))
    parser.add_argument("--state", required=True)
    parser.add_argument("--root")
    parser.add_argument("--watch-pid", type=int, default=0)
    parser.add_argument("--lifetime", type=float, default=3600)
    args = parser.parse_args()
    if args.command == "start":
        return start(args)
    if args.command == "stop":
        stop_running(os.path.abspath(args.state))
        return 0
    serve(args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
