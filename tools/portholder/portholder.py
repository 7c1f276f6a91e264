#!/usr/bin/env python3
"""Holds the game's standard port, 2914, on every address (TCP and UDP) until it is ended.

scripts/test runs the suite with this standing in for a copy of the game being played on the
same machine: no test may need the standard port, so the suite passes while someone plays.
A port already held (a game is running) is held already, which is all this is for: the holder
says so and waits all the same, so the caller can end it alike either way.
"""
import signal
import socket
import sys

PORT = 2914


def hold(kind):
    sock = socket.socket(socket.AF_INET, kind)
    try:
        sock.bind(("0.0.0.0", PORT))
    except OSError as error:
        print(f"portholder: {PORT}/{'tcp' if kind == socket.SOCK_STREAM else 'udp'} "
              f"already held ({error.strerror})", flush=True)
        sock.close()
        return None
    if kind == socket.SOCK_STREAM:
        sock.listen(8)
    return sock


def main():
    held = [s for s in (hold(socket.SOCK_STREAM), hold(socket.SOCK_DGRAM)) if s is not None]
    print(f"portholder: holding {PORT} ({len(held)} of 2 sockets)", flush=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    signal.pause()


if __name__ == "__main__":
    main()
