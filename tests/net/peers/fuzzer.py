#!/usr/bin/env python3
"""Bad input for a machine's TCP/IP link: every form of length prefix a reader can meet, elements
past the end, an oversized packet, random bytes, and datagrams of odd sizes; then a fresh
connection with one valid packet that must still be acknowledged.

Each bad form goes on a connection of its own. A form whose length prefix promises more than a
packet may hold (64 KB) must be refused: the fuzzer waits for the receiver to close it, up to
--close-bound seconds, however long that takes on a loaded machine. Any other form's connection
is closed by the fuzzer after --hold seconds (the receiver may close it first). Lines on standard
output:

    form NAME                  a form was sent
    form NAME closed-by-peer   the receiver closed the connection itself
    acked                      the last, valid packet was acknowledged (exit 0); else "not-acked", exit 1

The random forms come from --seed, printed first, so a failure can be repeated.
"""
import argparse
import os
import random
import socket
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zamp  # noqa: E402


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def prefix_in(value, size):
    """`value` written as a prefix of exactly `size` bytes (the size bits set as the reader reads
    them), whether or not a shorter prefix would do."""
    value &= (1 << (8 * size - 2)) - 1
    raw = value.to_bytes(size, "big")
    return bytes([raw[0] | ((size - 1) << 6)]) + raw[1:]


# The most a packet may hold, prefix and all; a longer one is refused by its first bytes.
MAX_PACKET = 65536


def refused(data):
    """Whether the wire rules make the receiver close the connection that sent `data`: its
    length prefix promises more than a packet may hold."""
    size = (data[0] >> 6) + 1
    if len(data) < size:
        return False
    value = int.from_bytes(bytes([data[0] & 0x3F]) + data[1:size], "big")
    return size + value > MAX_PACKET


def forms(rng):
    """(name, bytes) of every bad TCP form."""
    out = []
    boundaries = [0, 1, 2, 3, 63, 64, 16383, 16384, 0x3FFFFF, 0x400000, 0x3FFFFFFF]
    for size in range(1, 5):
        limit = 1 << (8 * size - 2)
        for value in boundaries:
            if value >= limit:
                continue
            # The prefix alone, then the prefix with fewer bytes than it promises.
            out.append(("prefix%d-%d-bare" % (size, value), prefix_in(value, size)))
            out.append(("prefix%d-%d-short" % (size, value), prefix_in(value, size) + b"\x20\x02\x01"))
    out.append(("packet-zero", b"\x00"))
    out.append(("element-zero", bytes([0x02, 0x20, 0x00])))
    out.append(("element-past-end", bytes([0x04, 0x20, 0x32, 0x01, 0xC7])))
    out.append(("element-prefix-cut", bytes([0x02, 0x20, 0x40])))
    big = 70 * 1024
    out.append(("oversize-70k", zamp.encode_prefix(big) + bytes([0x20]) + bytes(rng.getrandbits(8) for _ in range(big - 1))))
    out.append(("prefix-2^30-1", prefix_in(0x3FFFFFFF, 4) + b"\x20" * 16))
    for i in range(20):
        out.append(("random-%d" % i, bytes(rng.getrandbits(8) for _ in range(rng.randint(1, 300)))))
    return out


def send_form(args, name, data):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind((args.bind, 0))
    s.settimeout(3)
    try:
        s.connect((args.host, args.port))
        s.sendall(data)
    except OSError:
        pass
    # A form the receiver must refuse is waited for until it is closed, within the bound; any
    # other is given a short while in which the receiver may close it.
    closed = False
    end = time.monotonic() + (args.close_bound if refused(data) else args.hold)
    while not closed:
        left = end - time.monotonic()
        if left <= 0:
            break
        s.settimeout(left)
        try:
            closed = s.recv(4096) == b""
        except socket.timeout:
            break
        except OSError:
            closed = True
    s.close()
    say("form %s%s" % (name, " closed-by-peer" if closed else ""))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--udp-port", type=int, default=0)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--h", type=lambda t: int(t, 0), default=0xF022)
    parser.add_argument("--seed", type=int, default=int(time.time()))
    parser.add_argument("--hold", type=float, default=0.1)
    parser.add_argument("--close-bound", type=float, default=20)
    args = parser.parse_args()
    say("seed %d" % args.seed)
    rng = random.Random(args.seed)
    for name, data in forms(rng):
        send_form(args, name, data)
    if args.udp_port:
        u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        u.bind((args.bind, 0))
        for size in (3, 600, 9000):
            u.sendto(bytes(rng.getrandbits(8) for _ in range(size)), (args.host, args.udp_port))
            say("form datagram-%d" % size)
        u.close()
    # A fresh connection is still served: its first packet names it and asks for an acknowledgement.
    own = zamp.address(0, args.h, 0, 0)
    packet = zamp.build_packet([(1, bytes([199])), (134, zamp.address()), (135, own), (136, bytes([7])),
                                (199, struct.pack("<IB", 1, 7))])
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind((args.bind, 0))
    s.settimeout(5)
    s.connect((args.host, args.port))
    s.sendall(packet)
    data = b""
    end = time.monotonic() + 5
    while time.monotonic() < end:
        whole = zamp.packet_length(data)
        if whole is not None and len(data) >= whole:
            elements = zamp.parse_packet(data[:whole])
            data = data[whole:]
            if zamp.element(elements, 200) is not None:
                say("acked")
                return 0
            continue
        try:
            chunk = s.recv(4096)
        except socket.timeout:
            break
        if not chunk:
            break
        data += chunk
    say("not-acked")
    return 1


if __name__ == "__main__":
    sys.exit(main())
