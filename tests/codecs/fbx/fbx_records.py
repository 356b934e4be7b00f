#!/usr/bin/python3
"""Structural reader of binary FBX files, written from the public layout.

Usage: fbx_records.py dump FILE [--footer-id HEX]

Checks the header, every record's end offset against where its children's
null record ends, the 13- (below 7500) or 25-byte null records after every
child list and at the top level, property-list lengths, that every
compressed array inflates exactly its stored length into length x element
size, and the footer: an id, zero padding, the version, 120 zero bytes, the closing
magic. With --footer-id the id must equal the given bytes and the padding
must end at the next multiple of 16 (a full 16 when aligned), as our writer
pads; other writers pad by rules of their own.

Prints one canonical JSON line: records with hex names and properties as
{"type", "value"[, "encoding"]}: integers in decimal, F and D as the hex of
their bits, S and R as hex bytes, arrays as "count:crc32". Exit 1 with the
fault on stderr.
"""
import json
import struct
import sys
import zlib

MAGIC = b"Kaydara FBX Binary  \x00\x1a\x00"
FOOTER_MAGIC = bytes.fromhex("f85a8c6adef5d97eece90ce3758f290b")
ELEMENT = {"b": 1, "i": 4, "f": 4, "l": 8, "d": 8}


class Fault(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data = data
        if data[:23] != MAGIC:
            raise Fault("header magic")
        if len(data) < 27:
            raise Fault("short header")
        (self.version,) = struct.unpack_from("<I", data, 23)
        if not 7100 <= self.version <= 7700:
            raise Fault("version %d" % self.version)
        self.wide = self.version >= 7500
        self.header = 25 if self.wide else 13

    def fields(self, at):
        if at + self.header > len(self.data):
            raise Fault("record header past the end at %d" % at)
        if self.wide:
            end, count, length = struct.unpack_from("<QQQ", self.data, at)
        else:
            end, count, length = struct.unpack_from("<III", self.data, at)
        return end, count, length, self.data[at + self.header - 1]

    def is_null(self, at):
        return self.data[at:at + self.header] == b"\0" * self.header

    def prop(self, at, limit):
        code = chr(self.data[at])
        at += 1
        scalar = {"Y": "<h", "C": "<B", "I": "<i", "L": "<q"}
        if code == "C":
            # Any non-zero byte is true.
            return at + 1, {"type": code, "value": "1" if self.data[at] else "0"}
        if code in scalar:
            fmt = scalar[code]
            (v,) = struct.unpack_from(fmt, self.data, at)
            return at + struct.calcsize(fmt), {"type": code, "value": str(v)}
        if code == "F":
            return at + 4, {"type": code, "value": self.data[at:at + 4][::-1].hex()}
        if code == "D":
            return at + 8, {"type": code, "value": self.data[at:at + 8][::-1].hex()}
        if code in "SR":
            (n,) = struct.unpack_from("<I", self.data, at)
            if at + 4 + n > limit:
                raise Fault("string past its list at %d" % at)
            return at + 4 + n, {"type": code, "value": self.data[at + 4:at + 4 + n].hex()}
        if code in ELEMENT or code == "c":
            count, encoding, stored = struct.unpack_from("<III", self.data, at)
            at += 12
            if at + stored > limit:
                raise Fault("array past its list at %d" % at)
            payload = self.data[at:at + stored]
            # "c" arrays (one byte per element) read as b arrays.
            code = "b" if code == "c" else code
            size = count * ELEMENT[code]
            if encoding == 0:
                if stored != size:
                    raise Fault("raw array size at %d" % at)
                raw = payload
            elif encoding == 1:
                z = zlib.decompressobj()
                raw = z.decompress(payload)
                if not z.eof or z.unused_data or len(raw) != size:
                    raise Fault("compressed array at %d inflates to %d, not %d" % (at, len(raw), size))
            else:
                raise Fault("array encoding %d" % encoding)
            value = "%d:%08x" % (count, zlib.crc32(raw) & 0xFFFFFFFF)
            return at + stored, {"encoding": encoding, "type": code, "value": value}
        raise Fault("property type %r at %d" % (code, at - 1))

    def record(self, at, parent_end, depth):
        end, count, length, name_len = self.fields(at)
        if not at < end <= parent_end:
            raise Fault("end offset %d of record at %d" % (end, at))
        name = self.data[at + self.header:at + self.header + name_len]
        list_start = at + self.header + name_len
        if list_start + length > end:
            raise Fault("property list past the end at %d" % at)
        props = []
        cur = list_start
        for _ in range(count):
            cur, p = self.prop(cur, list_start + length)
            props.append(p)
        if cur != list_start + length:
            raise Fault("property list length of %r at %d" % (name, at))
        children = []
        if cur < end:
            while not self.is_null(cur):
                child, cur = self.record(cur, end, depth + 1)
                children.append(child)
            cur += self.header
            if cur != end:
                raise Fault("children of %r end at %d, end offset %d" % (name, cur, end))
        return {"children": children, "name": name.hex(), "properties": props}, end

    def document(self, footer_id):
        records = []
        cur = 27
        while not self.is_null(cur):
            rec, cur = self.record(cur, len(self.data), 1)
            records.append(rec)
        cur += self.header
        self.footer(cur, footer_id)
        return {"records": records, "version": self.version}

    def footer(self, at, footer_id):
        d = self.data
        if footer_id is not None and d[at:at + 16] != footer_id:
            raise Fault("footer id")
        at += 16
        tail = 4 + 120 + 16
        pad = len(d) - at - tail
        if footer_id is not None and pad != ((16 - at % 16) % 16 or 16):
            raise Fault("footer padding of %d bytes" % pad)
        if not 0 <= pad <= 32 or d[at:at + pad] != b"\0" * pad:
            raise Fault("footer padding")
        at += pad
        (version,) = struct.unpack_from("<I", d, at)
        if version != self.version:
            raise Fault("footer version %d" % version)
        at += 4
        if d[at:at + 120] != b"\0" * 120:
            raise Fault("footer zero run")
        at += 120
        if d[at:] != FOOTER_MAGIC:
            raise Fault("footer magic")


def main():
    if len(sys.argv) < 3 or sys.argv[1] != "dump":
        print(__doc__, file=sys.stderr)
        return 2
    footer_id = None
    if "--footer-id" in sys.argv:
        footer_id = bytes.fromhex(sys.argv[sys.argv.index("--footer-id") + 1])
    with open(sys.argv[2], "rb") as f:
        data = f.read()
    try:
        doc = Reader(data).document(footer_id)
    except (Fault, struct.error, zlib.error) as e:
        print("fbx_records: %s" % e, file=sys.stderr)
        return 1
    print(json.dumps(doc, sort_keys=True, separators=(",", ":")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
