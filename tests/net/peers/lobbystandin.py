#!/usr/bin/env python3
"""A stand-in for the remote lobby server of the lobby-server link.

Per connection: it reads the client's hail, answers as the scenario says (in one write), reads the
logon response, checks its MD5 against the known password, gives the verdict, and once the client
is logged on acts as a minimal lobby server: its first packet names it (element 135) and it reports
every packet that arrives afterwards. Lines on standard output, which the tests watch:

    listening ADDR:PORT | connection N | hail HEX | response user=NAME md5=ok|bad address=A port=P
    sock=N | verdict N | recv cmd=N len=N HEX | closed N

Scenarios (--scenario): ok, badpass (the client's password differs: verdict 5 comes from the MD5
check), down (101), error (111), busy (102), unknown (77), missing (2 without SessionId),
redirect (100 to itself, every time), redirect-noport (100 without Port), redirect:N (100 on the
first N hails of this scenario, then ok), duplicate (15), weird (verdict 99). With --scenario-file the
scenario is read from that file at every hail, so one stand-in serves a whole table of cases.
"""
import argparse
import hashlib
import os
import socket
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zamp  # noqa: E402

RANDOM = bytes([0x04, 0x03, 0x02, 0x01])  # the u32 0x01020304, little-endian
SESSION = bytes(range(0x11, 0x19))
STANDIN_ADDRESS = zamp.address(0, 0x5EB5E, 4, 1)


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def read_packet(connection, limit=10.0):
    """One whole ZAMP packet, or None when the connection ends first."""
    data = b""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        whole = zamp.packet_length(data)
        if whole is not None and len(data) >= whole:
            return data[:whole]
        connection.settimeout(max(0.01, end - time.monotonic()))
        try:
            chunk = connection.recv(4096)
        except socket.timeout:
            continue
        except OSError:
            return None
        if not chunk:
            return None
        data += chunk
    return None


def padded(name):
    return ("%-8s" % name)[:8].encode("latin-1")


def serve(connection, args, hails):
    """One connection; `hails` counts the connections that sent a hail (a bare probe does not)."""
    hail = read_packet(connection)
    if hail is None:
        return
    hails[0] += 1
    number = hails[0]
    say("connection %d" % number)
    say("hail " + hail.hex())
    scenario = args.scenario
    if args.scenario_file and os.path.exists(args.scenario_file):
        with open(args.scenario_file) as f:
            scenario = f.read().strip()
    if scenario != hails[1]:
        hails[1] = scenario
        hails[2] = 0
    hails[2] += 1
    if scenario.startswith("redirect:"):
        scenario = "redirect" if hails[2] <= int(scenario.split(":")[1]) else "ok"
    host, port = connection.getsockname()
    answers = {
        "down": [(1, bytes([101]))], "error": [(1, bytes([111]))], "busy": [(1, bytes([102]))],
        "unknown": [(1, bytes([77]))], "missing": [(1, bytes([2])), (5, RANDOM)],
        "redirect": [(1, bytes([100])), (7, socket.inet_aton(host)), (8, struct.pack("<H", port))],
        "redirect-noport": [(1, bytes([100])), (7, socket.inet_aton(host))],
    }
    connection.sendall(zamp.build_packet(answers.get(scenario, [(1, bytes([2])), (5, RANDOM), (6, SESSION)])))
    if scenario in answers:
        read_packet(connection, 2.0)  # anything the client still sends (it should send nothing)
        say("closed %d" % number)
        return
    response = read_packet(connection)
    if response is None:
        say("closed %d" % number)
        return
    elements = zamp.parse_packet(response)
    user = zamp.element(elements, 15) or b""
    digest = zamp.element(elements, 14) or b""
    expected = hashlib.md5(RANDOM + SESSION + padded(user.decode("latin-1")) + padded(args.password)).digest()
    address = zamp.element(elements, 7)
    port_data = zamp.element(elements, 8)
    sock = zamp.element(elements, 24)
    say("response cmd=%d user=%s md5=%s address=%s port=%s sock=%s" % (
        (zamp.element(elements, 1) or b"\0")[0], user.decode("latin-1"), "ok" if digest == expected else "bad",
        socket.inet_ntoa(address) if address and len(address) == 4 else "-",
        struct.unpack("<H", port_data)[0] if port_data and len(port_data) == 2 else "-",
        sock[0] if sock else "-"))
    verdict = {"duplicate": 15, "weird": 99}.get(scenario, 4 if digest == expected else 5)
    connection.sendall(zamp.build_packet([(1, bytes([verdict])), (26, struct.pack("<I", 60))]))
    say("verdict %d" % verdict)
    if verdict != 4:
        read_packet(connection, 1.0)
        say("closed %d" % number)
        return
    # Logged on: from here on a lobby server. The first packet names it.
    connection.sendall(zamp.build_packet([(1, bytes([141])), (134, zamp.address()), (135, STANDIN_ADDRESS),
                                          (136, bytes([5])), (141, b"Stand-in lobby".ljust(32, b"\0"))]))
    say("named")
    while True:
        packet = read_packet(connection, args.lifetime)
        if packet is None:
            break
        try:
            cmd = (zamp.element(zamp.parse_packet(packet), 1) or b"\0")[0]
        except zamp.ZampError:
            cmd = -1
        say("recv cmd=%d len=%d %s" % (cmd, len(packet), packet.hex()))
    say("closed %d" % number)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--scenario", default="ok")
    parser.add_argument("--scenario-file")
    parser.add_argument("--password", default="plovrest")
    parser.add_argument("--lifetime", type=float, default=30)
    args = parser.parse_args()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((args.address, args.port))
    listener.listen(20)
    listener.settimeout(0.2)
    say("listening %s:%d" % (args.address, args.port))
    end = time.monotonic() + args.lifetime
    hails = [0, None, 0]  # hails in all, the current scenario, hails in it
    while time.monotonic() < end:
        try:
            connection, _ = listener.accept()
        except socket.timeout:
            continue
        with connection:
            serve(connection, args, hails)
    return 0


if __name__ == "__main__":
    sys.exit(main())
