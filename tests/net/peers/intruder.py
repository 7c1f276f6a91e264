#!/usr/bin/env python3
"""A third machine, in no game, that speaks to the game server of a game being played: it opens
TCP connections of its own to the host's port and sends each game command (route class 2, to the
game server {0, H, 2, 1}) under a member's source and under a made-up one.

    208 game end         217 concede           216 resign          214 sync
    215 next hole (206: u16 hole)
    203 window message (193: u16 window, u16 message, u16 wParam, u32 lParam): a click (52) on
        the play screen's Swing button (204)
    207 shot (196: a 133-byte header of version 0x301, default 3, hole 1, status 3, total 0: no
        shot follows, which would end the turn's swing wait)

Each source gets a connection of its own (its first packet names it, as a stranger's would), the
commands go one after the other, none asking for an acknowledgement (so that no sequence of the
member's stands in their way). The tool reads what comes back for a moment and closes.

Lines on standard output:

    sent SOURCE N            the N commands sent under that source ("member" or "made-up")
    intruded                 every command went; also made as the --done files

The packets are built with the network tests' own codec (zamp.py) and flood.py's peer, from the
wire rules. Every wait is bounded; --lifetime ends the tool whatever happens.
"""
import argparse
import os
import signal
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import flood  # noqa: E402
import zamp  # noqa: E402

GAME_SERVER_CLASS = 2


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


def no_shot_header():
    header = bytearray(133)
    struct.pack_into("<HHB", header, 0, 0x301, 3, 1)  # version, default version, hole
    struct.pack_into("<H", header, 35, 3)              # status: no shot
    return bytes(header)


def commands():
    """(command, extra elements) of every game command the tool sends."""
    click = struct.pack("<HHHI", 204, 52, 0, 0)
    return [(208, []), (217, []), (216, []), (214, []), (215, [(206, struct.pack("<H", 5))]),
            (203, [(193, click)]), (207, [(196, no_shot_header())])]


def intrude(args, source, label):
    peer = flood.Peer(args, 0, label)
    peer.own = source
    game = zamp.address(0, args.target_h, 2, 1)
    n = 0
    try:
        for command, extra in commands():
            peer.send(command, game, GAME_SERVER_CLASS, extra)
            n += 1
            # What comes back (acknowledgements) is read as it comes, for a moment.
            for _ in peer.packets(time.monotonic() + 0.05):
                pass
        for _ in peer.packets(time.monotonic() + 0.5):
            pass
    finally:
        peer.close()
    say("sent %s %d" % (label, n))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--bind", required=True, help="the third machine's own address")
    parser.add_argument("--target-h", type=lambda t: int(t, 0), required=True, help="the host's H word")
    parser.add_argument("--member-h", type=lambda t: int(t, 0), required=True, help="a member's H word")
    parser.add_argument("--made-up-h", type=lambda t: int(t, 0), default=0x5EED0099)
    parser.add_argument("--wait", required=True, help="a file to wait for before starting")
    parser.add_argument("--done", action="append", default=[], help="files made once every command went")
    parser.add_argument("--lifetime", type=float, default=200)
    args = parser.parse_args()
    signal.signal(signal.SIGALRM, lambda *_: (say("lifetime over"), os._exit(3)))
    signal.alarm(int(args.lifetime))
    if not wait_file(args.wait, args.lifetime):
        say("never started")
        return 1
    for source, label in ((zamp.address(0, args.member_h), "member"), (zamp.address(0, args.made_up_h), "made-up")):
        try:
            intrude(args, source, label)
        except OSError as e:
            say("sent %s FAIL(%s)" % (label, e.__class__.__name__))
    say("intruded")
    for path in args.done:
        open(path, "w").close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
