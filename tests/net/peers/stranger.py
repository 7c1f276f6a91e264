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

With --named N, N more connections follow, held too, each carrying whole hails under names the
stranger makes up, --names of them in all (one a connection, a second one on the first
connections while names are left): "named opened=N refused=M". The newcomer's second hail waits
until the host has answered each of them or closed it ("named answered=A closed=C"), at most
--settle seconds: the host has taken in whatever names it takes by then.

With --member, the TCP connections between that member's address and the host are counted
(from /proc/net/tcp, the stranger's own left out when --bind is the member's address) before
the first connection ("member-links before=N") and once the release has come ("member-links
during=N"): the host closing one of them shows there.

The hail is built with the network tests' own codec (zamp.py), from the wire rules. Once every
connection has been tried the tool says "held opened=N refused=M" and makes the --held files;
it waits for the --release file, closes every connection ("released"), and then a new peer at
--peer-bind hails, logs on, joins the lobby it is given and says "after stranger" there, as
tests/net/peers/flood.py's peer does ("newpeer ok", or "newpeer FAIL(step)"). With --during, a
newcomer at --peer-bind hails while the connections are being opened, from a thread of its own
once half of them are ("midst hail ok", or "midst hail FAIL(step)"), and again while all are
held, before the --held files are made ("during hail ok", or "during hail FAIL(step)").

Every wait is bounded; --lifetime ends the tool whatever happens.
"""
import argparse
import os
import select
import signal
import socket
import struct
import sys
import threading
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


def links(one, other, exclude=()):
    """TCP connections established between the two addresses, counted from `one`'s end (each
    connection once, whichever machine made it), from /proc/net/tcp; those whose port at `one`'s
    end is in `exclude` (the stranger's own, when it binds to that address) are not counted."""
    def hexed(ip):
        return socket.inet_aton(ip)[::-1].hex().upper()
    a, b = hexed(one), hexed(other)
    n = 0
    with open("/proc/net/tcp") as table:
        next(table)
        for line in table:
            fields = line.split()
            if len(fields) > 3 and fields[3] == "01" and fields[1].split(":")[0] == a and fields[2].split(":")[0] == b:
                n += 0 if int(fields[1].split(":")[1], 16) in exclude else 1
    return n


def hail_bytes(h):
    return zamp.build_packet([(1, bytes([195])), (134, zamp.address()), (135, zamp.address(0, h)), (136, b"\x06"),
                              (205, flood.name32("Stranger")), (4, struct.pack("<H", flood.PROTOCOL))])


def settle(sockets, seconds):
    """Waits until each socket has been answered (some bytes came) or closed by the host, at most
    `seconds`: (answered, closed)."""
    waiting = list(sockets)
    answered = closed = 0
    end = time.monotonic() + seconds
    while waiting and time.monotonic() < end:
        ready, _, _ = select.select(waiting, [], [], max(0.0, min(0.2, end - time.monotonic())))
        for s in ready:
            waiting.remove(s)
            try:
                s.settimeout(0)
                if s.recv(4096):
                    answered += 1
                else:
                    closed += 1
            except OSError:
                closed += 1
    return answered, closed


def newcomer_hail(args, h):
    """A newcomer at --peer-bind hails the lobby server: 'ok' when it is answered (a created
    message naming the server), else the step that failed."""
    peer_args = argparse.Namespace(bind=args.peer_bind, host=args.host, port=args.port)
    try:
        p = flood.Peer(peer_args, h, "Newcomer")
    except OSError:
        return "FAIL(connect)"
    try:
        return "ok" if p.hail() else "FAIL(hail)"
    except OSError as e:
        return "FAIL(%s)" % e.__class__.__name__
    finally:
        p.close()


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
    parser.add_argument("--during", action="store_true", help="a newcomer hails while the connections are held")
    parser.add_argument("--named", type=int, default=0, help="connections hailing under made-up names")
    parser.add_argument("--names", type=int, default=0, help="the made-up names they hail under")
    parser.add_argument("--settle", type=float, default=3, help="the most the named connections' answers are waited for")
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
    midst = []
    for i in range(args.count):
        if args.during and i == args.count // 2:
            midst.append(threading.Thread(target=lambda: say("midst hail %s" % newcomer_hail(args, args.h + 2))))
            midst[0].start()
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
    for thread in midst:
        thread.join()
    say("held opened=%d refused=%d" % (len(held), refused))
    if args.named:
        opened = refused = 0
        for i in range(args.named):
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.bind((args.bind, 0))
            s.settimeout(15)
            try:
                s.connect((args.host, args.port))
                data = hail_bytes(0x5A000000 + i)
                if args.named + i < args.names:
                    data += hail_bytes(0x5A000000 + args.named + i)
                s.sendall(data)
                held.append(s)
                opened += 1
            except OSError:
                refused += 1
                s.close()
        say("named opened=%d refused=%d" % (opened, refused))
        say("named answered=%d closed=%d" % settle(held[-opened:] if opened else [], args.settle))
    if args.during:
        say("during hail %s" % newcomer_hail(args, args.h + 1))
    for path in args.held:
        open(path, "w").close()
    released = wait_file(args.release, args.lifetime)
    if args.member:
        say("member-links during=%d" % links(args.member, args.host, {s.getsockname()[1] for s in held}))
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
