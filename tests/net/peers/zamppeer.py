#!/usr/bin/env python3
"""The independent ZAMP peer of the network tests.

It speaks the game's packets with a codec of its own (zamp.py) over TCP and UDP on loopback
addresses, keeps the flow control of a well-behaved machine (every packet asking for an
acknowledgement is acknowledged with the class mapped; its own acknowledged packets are numbered
from 1 per destination and class; missing numbers are asked for with a negative acknowledgement;
resends of delivered packets are dropped), and reports what it sees as lines on its standard
output, which the tests watch:

    listening tcp ADDR:PORT | connected tcp ADDR:PORT | accepted tcp ADDR:PORT | closed tcp ...
    recv tcp|udp cmd=N src=D.H.C.L dst=... class=N ack=N nak=N ackd=N len=N sum=CRC32
    deliver src=... class=N n=N cmd=N     (in sequence, after flow control)
    sent-ack n=N class=N | sent-nak n=N class=N | bad tcp|udp REASON

Commands come from a file the test appends lines to (--commands), read as they arrive:

    connect HOST PORT              a TCP connection (from --bind)
    listen HOST PORT               accept TCP connections
    udp HOST PORT                  a UDP socket bound there
    send WHERE ELEMENTS...         WHERE: tcp (the last connection) or udp:HOST:PORT;
                                   ELEMENTS: ID=u8:V | ID=u16:V | ID=u32:V | ID=addr:D,H,C,L |
                                   ID=own | ID=hex:BYTES | ack:CLASS (element 199, next number)
    skip DEST CLASS                take the next number for (DEST, CLASS) without sending
    resend N                       send the Nth packet sent (1 = first) again, unchanged
    close                          close the last TCP connection
    mute | unmute                  stop (or go on) acknowledging packets that ask for it
    quit

It ends by itself after --lifetime seconds.
"""
import argparse
import os
import select
import socket
import struct
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zamp  # noqa: E402


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def parse_address_spec(text):
    d, h, c, l = (int(x, 0) for x in text.split(","))
    return zamp.address(d, h, c, l)


class Peer:
    def __init__(self, args):
        self.bind = args.bind
        self.own = zamp.address(0, args.h, 0, 0)
        self.listeners = []
        self.connections = []  # [socket, pending bytes, label]
        self.udp = None
        self.next_number = {}   # (destination 10 bytes, class) -> next sequence number
        self.expected = {}      # (source D+H, class) -> expected number
        self.stored = {}        # (source, class) -> {number: elements}
        self.sent = []          # (where, bytes) of every packet sent
        self.naks = set()
        self.muted = False

    # ---- transports ------------------------------------------------------------------------

    def connect(self, host, port):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.bind((self.bind, 0))
        s.settimeout(5)
        s.connect((host, int(port)))
        s.setblocking(False)
        self.connections.append([s, b"", "%s:%s" % (host, port)])
        say("connected tcp %s:%s" % (host, port))

    def listen(self, host, port):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind((host, int(port)))
        s.listen(20)
        self.listeners.append(s)
        say("listening tcp %s:%d" % (host, s.getsockname()[1]))

    def open_udp(self, host, port):
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind((host, int(port)))
        self.udp = s
        say("listening udp %s:%d" % (host, s.getsockname()[1]))

    def transmit(self, where, packet):
        if where == "tcp":
            if not self.connections:
                say("bad tcp no connection")
                return
            try:
                self.connections[-1][0].sendall(packet)
            except OSError as e:
                say("bad tcp send %s" % e)
        else:
            _, host, port = where.split(":")
            if self.udp is None:
                self.open_udp(self.bind, 0)
            self.udp.sendto(packet, (host, int(port)))

    # ---- flow control ----------------------------------------------------------------------

    def take_number(self, destination, route_class):
        key = (destination, route_class)
        n = self.next_number.get(key, 1)
        self.next_number[key] = n + 1
        return n

    def answer(self, where, elements, kind_id, number, route_class):
        """An ACK (200) or NAK (201) built as the game builds it."""
        src = zamp.element(elements, 135) or zamp.address()
        dst = zamp.element(elements, 134) or zamp.address()
        packet = zamp.build_packet([
            (kind_id, zamp.ack_record(number, route_class)),
            (134, src),
            (135, dst if any(dst) else self.own),
            (136, bytes([zamp.ACK_CLASS.get(route_class, route_class)])),
        ])
        self.transmit(where, packet)

    def receive(self, where, label, data):
        try:
            elements = zamp.parse_packet(data)
        except zamp.ZampError as e:
            say("bad %s %s" % (label, e))
            return
        cmd = zamp.element(elements, 1)
        src = zamp.element(elements, 135)
        route_class = zamp.element(elements, 136)
        want = zamp.element(elements, 199)
        ack = zamp.element(elements, 200)
        nak = zamp.element(elements, 201)

        def number(record):
            return struct.unpack("<IB", record)[0] if record is not None and len(record) == 5 else "-"

        say("recv %s cmd=%s src=%s dst=%s class=%s ack=%s nak=%s ackd=%s len=%d sum=%08x" % (
            label, cmd[0] if cmd else "-", zamp.address_text(src), zamp.address_text(zamp.element(elements, 134)),
            route_class[0] if route_class else "-", number(want), number(nak), number(ack), len(data),
            zlib.crc32(data)))
        if zamp.same_machine(src, self.own):
            return  # our own broadcast
        if nak is not None and len(nak) == 5:
            n, c = struct.unpack("<IB", nak)
            for w, packet in self.sent:
                try:
                    parsed = zamp.parse_packet(packet)
                except zamp.ZampError:
                    continue
                record = zamp.element(parsed, 199)
                if record is not None and struct.unpack("<IB", record) == (n, c):
                    self.transmit(where, packet)
            return
        if ack is not None:
            return
        if want is None or len(want) != 5:
            self.deliver(src, route_class, None, elements)
            return
        n, c = struct.unpack("<IB", want)
        if self.muted:
            return
        self.answer(where, elements, 200, n, c)
        say("sent-ack n=%d class=%d" % (n, c))
        key = ((src or b"\0" * 10)[:5], c)
        expected = self.expected.get(key, 1)
        if n < expected:
            say("duplicate n=%d class=%d" % (n, c))
            return
        if n > expected:
            self.stored.setdefault(key, {})[n] = elements
            for m in range(expected, min(n, expected + 64)):
                if m not in self.stored[key] and (key, m) not in self.naks:
                    self.naks.add((key, m))
                    self.answer(where, elements, 201, m, c)
                    say("sent-nak n=%d class=%d" % (m, c))
            return
        self.deliver(src, route_class, n, elements)
        expected += 1
        store = self.stored.get(key, {})
        while expected in store:
            self.deliver(src, route_class, expected, store.pop(expected))
            expected += 1
        self.expected[key] = expected

    def deliver(self, src, route_class, n, elements):
        cmd = zamp.element(elements, 1)
        say("deliver src=%s class=%s n=%s cmd=%s" % (zamp.address_text(src), route_class[0] if route_class else "-",
                                                     "-" if n is None else n, cmd[0] if cmd else "-"))

    # ---- commands --------------------------------------------------------------------------

    def build(self, words):
        elements = []
        destination = zamp.address()
        want_class = None
        for word in words:
            if word.startswith("ack:"):
                want_class = int(word[4:], 0)
                continue
            key, _, value = word.partition("=")
            element_id = int(key, 0)
            kind, _, text = value.partition(":")
            if kind == "u8":
                data = bytes([int(text, 0) & 0xFF])
            elif kind == "u16":
                data = struct.pack("<H", int(text, 0) & 0xFFFF)
            elif kind == "u32":
                data = struct.pack("<I", int(text, 0) & 0xFFFFFFFF)
            elif kind == "addr":
                data = parse_address_spec(text)
            elif kind == "own":
                data = self.own
            elif kind == "hex":
                data = bytes.fromhex(text)
            else:
                raise ValueError("unknown element kind %r" % kind)
            if element_id == 134:
                destination = data
            elements.append((element_id, data))
        if want_class is not None:
            n = self.take_number(destination, want_class)
            elements.append((199, zamp.ack_record(n, want_class)))
        return zamp.build_packet(elements)

    def command(self, line):
        words = line.split()
        if not words:
            return True
        verb = words[0]
        try:
            if verb == "connect":
                self.connect(words[1], words[2])
            elif verb == "listen":
                self.listen(words[1], words[2])
            elif verb == "udp":
                self.open_udp(words[1], words[2])
            elif verb == "send":
                packet = self.build(words[2:])
                self.sent.append((words[1], packet))
                self.transmit(words[1], packet)
                say("sent %s len=%d" % (words[1], len(packet)))
            elif verb == "skip":
                self.take_number(parse_address_spec(words[1]), int(words[2], 0))
            elif verb == "resend":
                where, packet = self.sent[int(words[1]) - 1]
                self.transmit(where, packet)
                say("resent %s" % words[1])
            elif verb == "close":
                if self.connections:
                    s, _, label = self.connections.pop()
                    s.close()
                    say("closed tcp %s" % label)
            elif verb in ("mute", "unmute"):
                self.muted = verb == "mute"
            elif verb == "quit":
                return False
            else:
                say("bad command %s" % line)
        except (OSError, ValueError, IndexError) as e:
            say("bad command %s: %s" % (line, e))
        return True

    # ---- the loop ---------------------------------------------------------------------------

    def poll(self, timeout):
        readers = list(self.listeners) + [c[0] for c in self.connections] + ([self.udp] if self.udp else [])
        if not readers:
            time.sleep(timeout)
            return
        ready, _, _ = select.select(readers, [], [], timeout)
        for s in ready:
            if s in self.listeners:
                c, peer = s.accept()
                c.setblocking(False)
                self.connections.append([c, b"", "%s:%d" % peer])
                say("accepted tcp %s:%d" % peer)
            elif s is self.udp:
                data, peer = s.recvfrom(65536)
                self.receive("udp:%s:%d" % peer, "udp", data)
            else:
                entry = next(c for c in self.connections if c[0] is s)
                try:
                    chunk = s.recv(65536)
                except OSError:
                    chunk = b""
                if not chunk:
                    self.connections.remove(entry)
                    s.close()
                    say("closed tcp %s" % entry[2])
                    continue
                entry[1] += chunk
                while True:
                    whole = zamp.packet_length(entry[1])
                    if whole is None or whole > len(entry[1]):
                        break
                    packet, entry[1] = entry[1][:whole], entry[1][whole:]
                    self.receive("tcp", "tcp", packet)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--h", type=lambda t: int(t, 0), default=0x7E57)
    parser.add_argument("--commands")
    parser.add_argument("--lifetime", type=float, default=60)
    parser.add_argument("--selftest", action="store_true")
    args = parser.parse_args()
    if args.selftest:
        zamp.self_test()
        say("selftest ok")
        return 0
    peer = Peer(args)
    offset = 0
    end = time.monotonic() + args.lifetime
    running = True
    while running and time.monotonic() < end:
        if args.commands and os.path.exists(args.commands):
            with open(args.commands, "r") as f:
                f.seek(offset)
                text = f.read()
            complete = text[:text.rfind("\n") + 1]
            offset += len(complete.encode())
            for line in complete.splitlines():
                if not peer.command(line):
                    running = False
                    break
        peer.poll(0.02)
    return 0


if __name__ == "__main__":
    sys.exit(main())
