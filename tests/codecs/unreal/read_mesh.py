"""Reads a mesh file of the Unreal plug-in, written from docs/datasmith-mesh.md,
and prints it as JSON: floats as the integers of their bit patterns, so that
tests compare them bit for bit.

usage: read_mesh.py FILE
"""
import json
import struct
import sys


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, size):
        if self.at + size > len(self.data):
            raise ValueError("truncated at byte %d" % self.at)
        chunk = self.data[self.at:self.at + size]
        self.at += size
        return chunk

    def u8(self):
        return self.take(1)[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def array(self, fmt, count):
        size = struct.calcsize("<" + fmt)
        return list(struct.unpack("<%d%s" % (count, fmt), self.take(size * count)))

    def text(self):
        return self.take(self.u32()).decode("utf-8")


def level(r):
    vertices = r.u32()
    positions = r.array("I", 3 * vertices)  # f32 bits
    faces = r.u32()
    result = {
        "vertices": vertices,
        "positions": positions,
        "faces": r.array("i", 4 * faces) if faces else [],
    }
    result["faceCount"] = faces
    result["normals"] = r.array("I", 9 * faces) if r.u8() else None
    result["colors"] = r.array("B", 12 * faces) if r.u8() else None
    channels = []
    for _ in range(r.u32()):
        count = r.u32()
        channels.append({"uvs": r.array("Q", 2 * count),  # f64 bits
                         "faceUVs": r.array("i", 3 * faces)})
    result["channels"] = channels
    return result


def main():
    with open(sys.argv[1], "rb") as f:
        r = Reader(f.read())
    if r.take(8) != b"VRDSMESH":
        raise ValueError("not a mesh file")
    version = r.u32()
    if version != 1:
        raise ValueError("unknown version %d" % version)
    out = {"name": r.text(), "lightmap": r.u32()}
    out["levels"] = [level(r) for _ in range(r.u32())]
    out["collision"] = r.u8()
    if out["collision"] == 2:
        out["collisionLevel"] = level(r)
    if r.at != len(r.data):
        raise ValueError("%d bytes after the end" % (len(r.data) - r.at))
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
