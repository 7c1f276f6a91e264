#!/usr/bin/env python3
"""A stranger who holds many half-open TCP connections to a running game from one address, then
lets go, and a new peer who comes afterwards.

The connections go to --host:--port from --bind, one after the other, and are held open:

    i % 3 == 0   silent: nothing is sent
    i % 3 == 1   one byte of a length prefix: the first byte of a lobby hail, whose prefix takes
                 two bytes (the hail is longer than 63 bytes after it), so not even the packet's
                 length can be read
    i % 3 == 2   the first 7 bytes of that hail: the prefix, the sequence byte and part of the
                 first element

With --member, the TCP connections between that member's address and the host are counted
(from /proc/net/tcp) before the first connection ("member-links before=N") and once the release
has come ("member-links during=N"): the host closing one of them shows there.

The hail is built with the network tests' own codec (zamp.py), from the wire rules. Once every
connection has been tried the tool says "held opened=N refused=M" and makes the --held files;
it waits for the --release file, closes every connection ("released"), and then a new peer at
--peer-bind hails, logs on, joins the lobby it is given and says "after stranger" there, as
tests/net/peers/flood.py's peer does ("newpeer ok", or "newpeer FAIL(step)").

Every wait is bounded; --lifetime ends the tool whatever happens.
"""
import argparse
import os
import signal
import socket
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import flood  # noqa: E402
import zamp  # noqa: E402


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def wait_file(path, seconds):
    end = time.monotonic() + seconds
    while not os.path.exists(path):
        if time.monotonic() >= end:
            return False
        time.sleep(0.05)
    return True


def links(one, other):
    """TCP connections established between the two addresses, counted from `one`'s end (each
    connection once, whichever machine made it), from /proc/net/tcp."""
    def hexed(ip):
        return socket.inet_aton(ip)[::-1].hex().upper()
    a, b = hexed(one), hexed(other)
    n = 0
    with open("/proc/net/tcp") as table:
        next(table)
        for line in table:
            fields = line.split()
            if len(fields) > 3 and fields[3] == "01" and fields[1].split(":")[0] == a and fields[2].split(":")[0] == b:
                n += 1
    return n


def hail_bytes(h):
    return zamp.build_packet([(1, bytes([195])), (134, zamp.address()), (135, zamp.address(0, h)), (136, b"\x06"),
                              (205, flood.name32("Stranger")), (4, struct.pack("<H", flood.PROTOCOL))])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--bind", required=True, help="the stranger's one address")
    parser.add_argument("--peer-bind", required=True, help="the new peer's address")
    parser.add_argument("--count", type=int, default=300)
    parser.add_argument("--member", default="", help="a member's address: its links with --host are counted")
    parser.add_argument("--h", type=lambda t: int(t, 0), default=0x5EED0000, help="the new peer's H word")
    parser.add_argument("--wait", default="", help="a file to wait for before starting")
    parser.add_argument("--held", action="append", default=[], help="files made once all are held")
    parser.add_argument("--release", required=True, help="a file to wait for before letting go")
    parser.add_argument("--lifetime", type=float, default=200)
    args = parser.parse_args()
    signal.signal(signal.SIGALRM, lambda *_: (say("lifetime over"), os._exit(3)))
    signal.alarm(int(args.lifetime))
    if args.wait and not wait_file(args.wait, args.lifetime):
        say("never started")
        return 1
    if args.member:
        say("member-links before=%d" % links(args.member, args.host))
    hail = hail_bytes(0x50000001)
    # The first byte of a two-byte prefix: the top bits say one more byte follows.
    assert hail[0] >> 6 == 1, "the hail's prefix must take two bytes"
    held = []
    refused = 0
    for i in range(args.count):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.bind((args.bind, 0))
        # The host accepts while it makes room: a connection may wait in its listen queue a while.
        s.settimeout(15)
        try:
            s.connect((args.host, args.port))
            if i % 3 == 1:
                s.sendall(hail[:1])
            elif i % 3 == 2:
                s.sendall(hail[:7])
            held.append(s)
        except OSError:
            refused += 1
            s.close()
    say("held opened=%d refused=%d" % (len(held), refused))
    for path in args.held:
        open(path, "w").close()
    released = wait_file(args.release, args.lifetime)
    if args.member:
        say("member-links during=%d" % links(args.member, args.host))
    for s in held:
        s.close()
    say("released" if released else "released without the cue")
    # The new peer, as flood.py's: hail, logon, join, a line in the lobby.
    peer_args = argparse.Namespace(bind=args.peer_bind, host=args.host, port=args.port, h=args.h,
                                   check_host=args.host)
    say("newpeer %s" % flood.new_peer_check(peer_args, "stranger"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
