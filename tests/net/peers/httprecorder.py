#!/usr/bin/env python3
"""An HTTP recorder for the network tests: a stand-in for the web server of the web announce.

It listens on the given loopback address and port, appends the request line of every request to
the log file (one line each, flushed at once), and answers 200 with an empty body for HEAD and a
short body for GET. Once it listens it prints "listening ADDRESS PORT": a test waits on that line
before its program reaches for the server, which a loaded machine may start later than the
program. It ends by itself after --lifetime seconds, so that a test that dies cannot leave it
behind.
"""
import argparse
import socket
import threading
import time

BODY = b"recorded\n"


def serve(connection, log_path):
    with connection:
        connection.settimeout(5)
        data = b""
        try:
            while b"\r\n\r\n" not in data and len(data) < 65536:
                chunk = connection.recv(4096)
                if not chunk:
                    break
                data += chunk
        except OSError:
            return
        if not data:
            return  # a probe that only checked that we listen
        line = data.split(b"\r\n", 1)[0].decode("latin-1")
        with open(log_path, "a", encoding="latin-1") as log:
            log.write(line + "\n")
        # The same line on the output, for the tests that wait on it.
        print("request " + line, flush=True)
        body = b"" if line.startswith("HEAD ") else BODY
        answer = b"HTTP/1.0 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body) + body
        try:
            connection.sendall(answer)
        except OSError:
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--lifetime", type=float, default=60)
    args = parser.parse_args()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((args.address, args.port))
    listener.listen(20)
    print("listening %s %d" % (args.address, args.port), flush=True)
    listener.settimeout(0.2)
    end = time.monotonic() + args.lifetime
    while time.monotonic() < end:
        try:
            connection, _ = listener.accept()
        except socket.timeout:
            continue
        threading.Thread(target=serve, args=(connection, args.log), daemon=True).start()


if __name__ == "__main__":
    main()
