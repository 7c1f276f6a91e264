"""A ZAMP codec of the network tests' own, written from the wire format and not from the game's
code, so that a fault shared by an encoder and its decoder cannot hide.

packet  = prefix(number of bytes after the prefix), sequence byte, element*
element = prefix(1 + data length), id byte, data
prefix  = 1 to 4 bytes, big-endian; the top two bits of the first byte hold the count less one.

Numbers inside element data are little-endian; a NetAddress is 10 bytes: D u8, H u32, C u8, L u32.
"""
import struct

MAX_PREFIX = 0x40000000


class ZampError(Exception):
    pass


def encode_prefix(value):
    if value < 0 or value >= MAX_PREFIX:
        raise ZampError("prefix value out of range: %d" % value)
    if value < 0x40:
        return bytes([value])
    if value < 0x4000:
        return bytes([0x40 | (value >> 8), value & 0xFF])
    if value < 0x400000:
        return bytes([0x80 | (value >> 16), (value >> 8) & 0xFF, value & 0xFF])
    return bytes([0xC0 | (value >> 24), (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF])


def decode_prefix(data, at=0):
    """(value, size) of the prefix at `at`; ZampError when the bytes end inside it."""
    if at >= len(data):
        raise ZampError("no prefix")
    size = (data[at] >> 6) + 1
    if at + size > len(data):
        raise ZampError("prefix cut short")
    value = data[at] & 0x3F
    for i in range(1, size):
        value = (value << 8) | data[at + i]
    return value, size


def build_packet(elements, sequence=0x20):
    """elements: list of (id, bytes). Returns the finished packet."""
    body = bytes([sequence & 0xFF])
    for element_id, data in elements:
        body += encode_prefix(1 + len(data)) + bytes([element_id]) + data
    return encode_prefix(len(body)) + body


def packet_length(data):
    """The whole length of the packet starting `data` (prefix and body), or None while the prefix
    is not complete."""
    try:
        value, size = decode_prefix(data)
    except ZampError:
        return None
    return size + value


def parse_packet(data):
    """A list of (id, bytes) of a whole packet; ZampError on any fault (never an overrun)."""
    value, size = decode_prefix(data)
    if value == 0:
        raise ZampError("packet without a sequence byte")
    if size + value > len(data):
        raise ZampError("packet cut short")
    body = data[size + 1:size + value]
    elements = []
    at = 0
    while at < len(body):
        length, psize = decode_prefix(body, at)
        if length == 0:
            raise ZampError("element without an id")
        if at + psize + length > len(body):
            raise ZampError("element past the end")
        elements.append((body[at + psize], bytes(body[at + psize + 1:at + psize + length])))
        at += psize + length
    return elements


def element(elements, element_id):
    for i, data in elements:
        if i == element_id:
            return data
    return None


def address(d=0, h=0, c=0, l=0):
    return struct.pack("<BIBI", d, h, c, l)


def address_text(data):
    if data is None or len(data) != 10:
        return "-"
    d, h, c, l = struct.unpack("<BIBI", data)
    return "%d.%08x.%d.%d" % (d, h, c, l)


def same_machine(a, b):
    """Routing compares D and H only."""
    return a is not None and b is not None and len(a) >= 5 and len(b) >= 5 and a[:5] == b[:5]


# Route classes of the acknowledgement's answer: 1 and 2, 5 and 6 swap; 7 and 8 stay.
ACK_CLASS = {1: 2, 2: 1, 5: 6, 6: 5, 7: 7, 8: 8}


def ack_record(number, route_class):
    return struct.pack("<IB", number, route_class)


def self_test():
    """The codec against the wire format's own examples; raises AssertionError on a fault."""
    assert build_packet([], 0x05) == bytes([0x01, 0x05])
    assert encode_prefix(63) == bytes([0x3F])
    assert encode_prefix(64) == bytes([0x40, 0x40])
    assert encode_prefix(16384) == bytes([0x80, 0x40, 0x00])
    assert encode_prefix(0x3FFFFFFF) == bytes([0xFF, 0xFF, 0xFF, 0xFF])
    try:
        encode_prefix(0x40000000)
        raise AssertionError("0x40000000 encoded")
    except ZampError:
        pass
    # The lobby hail of the protocol notes: 71 bytes from {0, 0x12345678, 0, 0} named "TEST".
    hail = build_packet([
        (1, bytes([0xC3])),
        (0x86, address()),
        (0x87, address(0, 0x12345678)),
        (0x88, bytes([6])),
        (0xCD, b"TEST" + bytes(28)),
        (4, struct.pack("<H", 0x0201)),
    ], 0x99)
    assert len(hail) == 71, len(hail)
    assert hail[:3] == bytes([0x40, 0x45, 0x99])
    assert hail[3:6] == bytes([0x02, 0x01, 0xC3])
    assert hail[-4:] == bytes([0x03, 0x04, 0x01, 0x02])
    parsed = parse_packet(hail)
    assert element(parsed, 0x87) == address(0, 0x12345678)
    # Faults are errors, never overruns.
    for bad in (b"", bytes([0x40]), bytes([0x05, 0x01]), bytes([0x00]), bytes([0x03, 0x01, 0x00, 0x01]),
                bytes([0x03, 0x01, 0x05, 0x01])):
        try:
            parse_packet(bad)
            raise AssertionError("accepted %r" % bad)
        except ZampError:
            pass
    return True
