#!/usr/bin/python3
"""Node layout of a binary FBX file, read with the structural reader.

Usage: fbx_layout.py FILE

Checks the file as fbx_records.py does, then prints one line per fact:
  model ID NAME CLASS
  geometry ID NAME polygons N
  connect CHILD PARENT
  lcl ID translation|rotation|scaling X Y Z   (only the values the file holds)
Names are the part before the "\\x00\\x01" class separator. Exit 1 with the
fault on stderr.
"""
import struct
import sys
import zlib

import fbx_records


class ValueReader(fbx_records.Reader):
    """Keeps the values of scalars and of int arrays besides the checks."""

    def prop(self, at, limit):
        end, p = super().prop(at, limit)
        code = chr(self.data[at])
        if code in "SR":
            (n,) = struct.unpack_from("<I", self.data, at + 1)
            p["raw"] = self.data[at + 5:at + 5 + n]
        elif code == "D":
            p["raw"] = struct.unpack_from("<d", self.data, at + 1)[0]
        elif code == "L":
            p["raw"] = struct.unpack_from("<q", self.data, at + 1)[0]
        elif code == "i":
            count, encoding, stored = struct.unpack_from("<III", self.data, at + 1)
            payload = self.data[at + 13:at + 13 + stored]
            raw = zlib.decompress(payload) if encoding == 1 else payload
            p["raw"] = struct.unpack("<%di" % count, raw)
        return end, p


def name_of(p):
    return p["raw"].split(b"\x00\x01")[0].decode("utf-8")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    try:
        doc = ValueReader(data).document(None)
    except fbx_records.Fault as e:
        print(e, file=sys.stderr)
        return 1
    lines = []
    for top in doc["records"]:
        tag = bytes.fromhex(top["name"])
        if tag == b"Objects":
            for obj in top["children"]:
                kind = bytes.fromhex(obj["name"])
                props = obj["properties"]
                if kind == b"Model":
                    ident = props[0]["raw"]
                    lines.append("model %d %s %s" % (ident, name_of(props[1]), props[2]["raw"].decode()))
                    for child in obj["children"]:
                        if bytes.fromhex(child["name"]) != b"Properties70":
                            continue
                        for p in child["children"]:
                            key = p["properties"][0]["raw"].decode()
                            if key.startswith("Lcl "):
                                values = " ".join("%.17g" % v["raw"] for v in p["properties"][4:7])
                                lines.append("lcl %d %s %s" % (ident, key[4:].lower(), values))
                elif kind == b"Geometry":
                    polygons = 0
                    for child in obj["children"]:
                        if bytes.fromhex(child["name"]) == b"PolygonVertexIndex":
                            polygons = sum(1 for v in child["properties"][0]["raw"] if v < 0)
                    lines.append("geometry %d %s polygons %d" % (props[0]["raw"], name_of(props[1]), polygons))
        elif tag == b"Connections":
            for c in top["children"]:
                props = c["properties"]
                if props[0]["raw"] == b"OO":
                    lines.append("connect %d %d" % (props[1]["raw"], props[2]["raw"]))
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
