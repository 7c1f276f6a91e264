#!/usr/bin/env python3
"""Floods and fuzzes a running game over loopback, group by group, and checks after each group
that the game is still whole: the process alive, its memory within a bound, its CPU back to idle
within seconds, and a new peer still able to hail, log on, join the lobby and chat in it.

It speaks the lobby protocol with the network tests' own codec (zamp.py), from the wire rules:

    hail 195 (to every machine, class 6)     -> 145 created, 138 = the lobby server's address
    logon 199 (to the lobby server, class 6) -> 141 logon reply, 140 = its lobby
    join 140 (to the lobby, 140 = the lobby) -> 141, 145 and a 144 listing
    text 147 (to the lobby, 11 text, 15 name) -> relayed 147 to every member, the sender included
    keep-alive 21 (to the lobby server)      -> 22

Groups (--groups, in order; each a fresh identity of its own):

    keepalive   a logged-on peer sends valid keep-alives as fast as TCP takes them, never reading,
                for --flood-seconds (reconnecting when the game closes it)
    silent      --silent connections to the listen port that send nothing, or half a packet, held
                while a new peer must still get in
    roads       single packets from machines that never joined: over TCP a keep-alive, a hail
                or a logon followed by closing the connection at once; over UDP a game start
                (152), a 211 and a 221, to the lobby client
    gamestart   a stranger's game starts: 152 with fuzzed machine lists over UDP and TCP, and a
                start request (151) to the lobby server
    headers     TCP connections each carrying a valid packet with one header field mutated (the
                prefix, the sequence byte, an element's prefix or id: 0, the maximum or random),
                opened and dropped

Lines on standard output:

    target PID rss-mb=N                        the game's process, found by its listening port
    group NAME sent=N ...                      what the group did
    check NAME alive rss-mb=N idle-after-s=S peer=ok|FAIL(step)
    group NAME done                            also made as the file NAME in --cue-dir
    all ok | FAILED

The process is found from the TCP port it listens on (/proc/net/tcp and /proc/*/fd). Every loop
is bounded by a time or a count; --lifetime ends the tool whatever happens.
"""
import argparse
import os
import random
import select
import signal
import socket
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zamp  # noqa: E402

PROTOCOL = 513


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def name32(text):
    raw = text.encode()[:31]
    return raw + bytes(32 - len(raw))


# ---- the game's process ------------------------------------------------------------------------

def listening_inode(host, port):
    want_ip = "".join("%02X" % int(b) for b in reversed(host.split(".")))
    want = "%s:%04X" % (want_ip, port)
    any_addr = "00000000:%04X" % port
    with open("/proc/net/tcp") as f:
        for line in f.readlines()[1:]:
            parts = line.split()
            if parts[3] == "0A" and parts[1] in (want, any_addr):
                return parts[9]
    return None


def find_pid(host, port):
    inode = listening_inode(host, port)
    if inode is None:
        return None
    target = "socket:[%s]" % inode
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            for fd in os.listdir("/proc/%s/fd" % pid):
                if os.readlink("/proc/%s/fd/%s" % (pid, fd)) == target:
                    return int(pid)
        except OSError:
            continue
    return None


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().split(")")[-1].split()[0] not in ("Z", "X")
    except OSError:
        return False


def rss_mb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) // 1024
    except OSError:
        pass
    return -1


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().split(")")[-1].split()
    return int(fields[11]) + int(fields[12])


def seconds_to_idle(pid, limit, share):
    """Seconds until the process used less than `share` of one core over a half-second window;
    None when it did not within `limit` seconds."""
    tick = os.sysconf("SC_CLK_TCK")
    start = time.monotonic()
    while time.monotonic() - start < limit:
        t0, c0 = time.monotonic(), cpu_ticks(pid)
        time.sleep(0.5)
        t1, c1 = time.monotonic(), cpu_ticks(pid)
        if (c1 - c0) / tick / (t1 - t0) < share:
            return round(time.monotonic() - start, 1)
    return None


# ---- a peer of the lobby protocol ----------------------------------------------------------------

class Peer:
    """One TCP connection speaking as machine {0, h, 0, 0}."""

    def __init__(self, args, h, name, host=None):
        self.args = args
        self.own = zamp.address(0, h, 0, 0)
        self.name = name
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.bind((args.bind, 0))
        self.sock.settimeout(5)
        self.sock.connect((host or args.host, args.port))
        self.pending = b""
        self.server = zamp.address()
        self.lobby = zamp.address()

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass

    def send(self, command, destination, route_class, extra=()):
        packet = zamp.build_packet([(1, bytes([command])), (134, destination), (135, self.own),
                                    (136, bytes([route_class]))] + list(extra))
        self.sock.sendall(packet)

    def packets(self, until):
        """Packets as they arrive until the deadline; acknowledges those that ask for it."""
        while time.monotonic() < until:
            whole = zamp.packet_length(self.pending)
            if whole is not None and len(self.pending) >= whole:
                data, self.pending = self.pending[:whole], self.pending[whole:]
                try:
                    elements = zamp.parse_packet(data)
                except zamp.ZampError:
                    continue
                want = zamp.element(elements, 199)
                if want is not None and len(want) == 5:
                    src = zamp.element(elements, 135) or zamp.address()
                    dst = zamp.element(elements, 134) or zamp.address()
                    try:
                        self.sock.sendall(zamp.build_packet([
                            (200, want), (134, src), (135, dst if any(dst) else self.own),
                            (136, bytes([zamp.ACK_CLASS.get(want[4], want[4])]))]))
                    except OSError:
                        return
                yield elements
                continue
            ready, _, _ = select.select([self.sock], [], [], max(0.0, min(0.2, until - time.monotonic())))
            if not ready:
                continue
            try:
                chunk = self.sock.recv(65536)
            except OSError:
                return
            if not chunk:
                return
            self.pending += chunk

    def wait_for(self, command, seconds, test=None):
        for elements in self.packets(time.monotonic() + seconds):
            if zamp.element(elements, 1) == bytes([command]) and (test is None or test(elements)):
                return elements
        return None

    # The lobby's steps.
    def hail(self):
        self.send(195, zamp.address(), 6, [(205, name32(self.name)), (4, struct.pack("<H", PROTOCOL))])
        created = self.wait_for(145, 5)
        if created is None or zamp.element(created, 138) is None:
            return False
        self.server = zamp.element(created, 138)[:10]
        return True

    def logon(self):
        self.send(199, self.server, 6)
        reply = self.wait_for(141, 5)
        if reply is None or zamp.element(reply, 140) is None:
            return False
        self.lobby = zamp.element(reply, 140)[:10]
        return True

    def join(self):
        self.send(140, self.lobby, 6, [(140, self.lobby)])
        return self.wait_for(144, 5) is not None

    def chat(self, text):
        raw = text.encode() + b"\x00"
        self.send(147, self.lobby, 6, [(152, b"\x01"), (21, b"\x01"), (11, raw), (15, self.name.encode() + b"\x00")])
        return self.wait_for(147, 5, lambda e: (zamp.element(e, 11) or b"").startswith(text.encode())) is not None

    def leave(self):
        self.send(140, self.lobby, 6, [(140, zamp.address(0, 0, 1, 0))])


def new_peer_check(args, label):
    """A new peer hails, logs on, joins and chats at the lobby server (--check-host), then
    leaves; the first step that fails, or 'ok'."""
    try:
        p = Peer(args, args.h, "Checker", args.check_host)
    except OSError:
        return "FAIL(connect)"
    try:
        for step in ("hail", "logon", "join"):
            if not getattr(p, step)():
                return "FAIL(%s)" % step
        if not p.chat("after %s" % label):
            return "FAIL(chat)"
        p.leave()
        return "ok"
    except OSError as e:
        return "FAIL(%s)" % e.__class__.__name__
    finally:
        p.close()


# ---- the groups --------------------------------------------------------------------------------

def group_keepalive(args, rng):
    """A member that sends keep-alives as fast as TCP takes them and never reads."""
    sent = reconnects = 0
    end = time.monotonic() + args.flood_seconds
    h = args.h + 1
    while time.monotonic() < end:
        try:
            p = Peer(args, h, "Flood")
            # Logged on at the lobby server (a player on its lobby screen), not a member of the
            # room: a member closed for flooding would be a member lost, which the room's members
            # are told of. A machine without a lobby server (a joiner) is flooded unannounced.
            if p.hail():
                if not p.logon():
                    p.close()
                    reconnects += 1
                    time.sleep(0.2)
                    continue
            else:
                p.server = args.server
        except OSError:
            reconnects += 1
            time.sleep(0.2)
            continue
        keepalive = zamp.build_packet([(1, bytes([21])), (134, p.server), (135, p.own), (136, bytes([6])),
                                       (35, b"\x01"), (5, struct.pack("<I", 0))])
        burst = keepalive * 64
        p.sock.setblocking(False)
        try:
            while time.monotonic() < end:
                try:
                    n = p.sock.send(burst)
                except BlockingIOError:
                    select.select([], [p.sock], [], 0.05)
                    continue
                sent += n // len(keepalive)
        except OSError:
            reconnects += 1
        p.close()
    rate = int(sent / max(args.flood_seconds, 0.001))
    return "sent=%d rate=%d/s closed-by-game=%d" % (sent, rate, reconnects)


def half_packet(rng):
    whole = zamp.build_packet([(1, bytes([195])), (134, zamp.address()), (135, zamp.address(0, rng.getrandbits(32))),
                               (136, b"\x06"), (205, name32("Half")), (4, struct.pack("<H", PROTOCOL))])
    return whole[:rng.randint(1, len(whole) - 1)]


def group_silent(args, rng):
    """Silent and half-open connections held while a new peer must still get in."""
    held = []
    refused = 0
    for i in range(args.silent):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.bind((args.bind, 0))
        s.settimeout(2)
        try:
            s.connect((args.host, args.port))
            if i % 2 == 1:
                s.sendall(half_packet(rng))
            held.append(s)
        except OSError:
            refused += 1
            s.close()
    time.sleep(0.5)
    during = new_peer_check(args, "silent")
    # The game closes every one of them in the end (as silent, or for a newcomer): they are read
    # as they end, up to --silent-hold seconds.
    for s in held:
        s.setblocking(False)
    open_ones = list(held)
    closed = 0
    end = time.monotonic() + args.silent_hold
    while open_ones and time.monotonic() < end:
        ready, _, _ = select.select(open_ones, [], [], max(0.0, min(0.5, end - time.monotonic())))
        for s in ready:
            # Closed by the game: the end of the stream (after whatever it said first), or a reset.
            try:
                while True:
                    if s.recv(4096) == b"":
                        closed += 1
                        open_ones.remove(s)
                        break
            except BlockingIOError:
                pass
            except OSError:
                closed += 1
                open_ones.remove(s)
    for s in held:
        s.close()
    return "opened=%d refused=%d closed-by-game=%d peer-during=%s" % (len(held), refused, closed, during)


def stranger(rng):
    return zamp.address(0, 0x50000000 | rng.getrandbits(24))


def group_roads(args, rng):
    sent = 0
    for command, extra in ((21, [(35, b"\x01"), (5, bytes(4))]),
                           (195, [(205, name32("Gone")), (4, struct.pack("<H", PROTOCOL))]),
                           (199, [])):
        for _ in range(2):
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.bind((args.bind, 0))
            s.settimeout(2)
            try:
                s.connect((args.host, args.port))
                dest = zamp.address() if command == 195 else args.server
                s.sendall(zamp.build_packet([(1, bytes([command])), (134, dest), (135, stranger(rng)),
                                             (136, b"\x06")] + extra))
                sent += 1
            except OSError:
                pass
            s.close()
    u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    u.bind((args.bind, 0))
    for command, extra in ((152, [(149, bytes(5) + zamp.address(0, 0x51)[:5])]), (211, []),
                           (221, [(140, args.target)])):
        for route_class in (5, 7):
            u.sendto(zamp.build_packet([(1, bytes([command])), (134, args.target), (135, stranger(rng)),
                                        (136, bytes([route_class]))] + extra), (args.host, args.port))
            sent += 1
    u.close()
    time.sleep(1.0)
    return "sent=%d" % sent


def group_gamestart(args, rng):
    sent = 0
    u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    u.bind((args.bind, 0))
    lists = [b"", bytes(3), bytes(5), bytes(10), bytes(rng.getrandbits(8) for _ in range(25)),
             zamp.address(0, 0x52)[:5] + args.target[:5], bytes(rng.getrandbits(8) for _ in range(500))]
    for peers in lists:
        packet = zamp.build_packet([(1, b"\x98"), (134, args.target), (135, stranger(rng)), (136, b"\x07"),
                                    (149, peers)])
        u.sendto(packet, (args.host, args.port))
        sent += 1
        try:
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.bind((args.bind, 0))
            s.settimeout(2)
            s.connect((args.host, args.port))
            s.sendall(packet)
            s.sendall(zamp.build_packet([(1, b"\x97"), (134, args.server), (135, stranger(rng)), (136, b"\x06"),
                                         (149, peers or bytes(5)), (33, bytes(2)), (16, bytes(2))]))
            sent += 2
            time.sleep(0.05)
            s.close()
        except OSError:
            pass
    u.close()
    time.sleep(1.0)
    return "sent=%d" % sent


def mutations(rng, packet):
    """(name, bytes) of the packet with one header field changed."""
    out = []
    size = zamp.decode_prefix(packet)[1]
    for label, value in (("0", 0), ("max", 0xFF), ("random", rng.getrandbits(8))):
        out.append(("prefix-" + label, bytes([value]) + packet[1:]))
        m = bytearray(packet)
        m[size] = value
        out.append(("sequence-" + label, bytes(m)))
        # The first element's prefix and id.
        m = bytearray(packet)
        m[size + 1] = value
        out.append(("element-prefix-" + label, bytes(m)))
        m = bytearray(packet)
        m[size + 2] = value
        out.append(("element-id-" + label, bytes(m)))
    return out


def group_headers(args, rng):
    sent = 0
    base = [
        zamp.build_packet([(1, bytes([195])), (134, zamp.address()), (135, stranger(rng)), (136, b"\x06"),
                           (205, name32("Mut")), (4, struct.pack("<H", PROTOCOL))]),
        zamp.build_packet([(1, bytes([21])), (134, args.server), (135, stranger(rng)), (136, b"\x06"),
                           (35, b"\x01"), (5, bytes(4))]),
        zamp.build_packet([(1, bytes([140])), (134, args.server), (135, stranger(rng)), (136, b"\x06"),
                           (140, zamp.address(0, 0, 1, 0))]),
    ]
    for packet in base:
        for _, data in mutations(rng, packet):
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.bind((args.bind, 0))
            s.settimeout(2)
            try:
                s.connect((args.host, args.port))
                s.sendall(data)
                sent += 1
                time.sleep(0.01)
            except OSError:
                pass
            s.close()
    time.sleep(1.0)
    return "connections=%d" % sent


GROUPS = {"keepalive": group_keepalive, "silent": group_silent, "roads": group_roads,
          "gamestart": group_gamestart, "headers": group_headers}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--port", type=int, default=2914)
    parser.add_argument("--check-host", default="", help="the lobby server's machine (--host by default)")
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--h", type=lambda t: int(t, 0), default=0x5EED0000)
    parser.add_argument("--target-h", type=lambda t: int(t, 0), required=True,
                        help="the game's own H word (its GOLFLNK.INI ADDRESS)")
    parser.add_argument("--groups", default="roads,gamestart,headers,silent,keepalive")
    parser.add_argument("--flood-seconds", type=float, default=60)
    parser.add_argument("--silent", type=int, default=300)
    parser.add_argument("--silent-hold", type=float, default=8)
    parser.add_argument("--rss-bound-mb", type=int, default=400)
    parser.add_argument("--idle-within", type=float, default=10)
    parser.add_argument("--idle-share", type=float, default=0.3)
    parser.add_argument("--cue-dir", default="")
    parser.add_argument("--wait", default="", help="a file to wait for before starting")
    parser.add_argument("--seed", type=int, default=int(time.time()))
    parser.add_argument("--lifetime", type=float, default=300)
    args = parser.parse_args()
    signal.signal(signal.SIGALRM, lambda *_: (say("lifetime over"), os._exit(3)))
    signal.alarm(int(args.lifetime))
    rng = random.Random(args.seed)
    say("seed %d" % args.seed)
    if args.wait:
        end = time.monotonic() + args.lifetime
        while not os.path.exists(args.wait) and time.monotonic() < end:
            time.sleep(0.05)
    args.check_host = args.check_host or args.host
    args.target = zamp.address(0, args.target_h)
    args.server = zamp.address(0, args.target_h, 4, 1)
    pid = None
    for _ in range(100):
        pid = find_pid(args.host, args.port)
        if pid:
            break
        time.sleep(0.1)
    if not pid:
        say("no process listens on %s:%d" % (args.host, args.port))
        say("FAILED")
        return 1
    baseline = rss_mb(pid)
    say("target %d rss-mb=%d" % (pid, baseline))
    first = new_peer_check(args, "start")
    say("check start peer=%s" % first)
    ok = first == "ok"
    for name in [g for g in args.groups.split(",") if g]:
        result = GROUPS[name](args, rng)
        say("group %s %s" % (name, result))
        if not alive(pid):
            say("check %s DEAD" % name)
            ok = False
            break
        idle = seconds_to_idle(pid, args.idle_within, args.idle_share)
        rss = rss_mb(pid)
        peer = new_peer_check(args, name)
        within = rss <= baseline + args.rss_bound_mb
        say("check %s alive rss-mb=%d%s idle-after-s=%s peer=%s" % (
            name, rss, "" if within else " OVER-BOUND", idle if idle is not None else "NEVER", peer))
        ok = ok and within and idle is not None and peer == "ok"
        say("group %s done" % name)
        if args.cue_dir:
            open(os.path.join(args.cue_dir, name), "w").close()
    say("all ok" if ok else "FAILED")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
