#!/usr/bin/python3
"""Reads a file of the VOB plug-in's export format (docs/vob-export-format.md)
and prints it as JSON: floats as the hex of their 32 bits, texts as strings.
Written from the format document only."""
import json
import struct
import sys


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, size):
        if self.pos + size > len(self.data):
            raise ValueError("truncated at byte %d" % self.pos)
        chunk = self.data[self.pos:self.pos + size]
        self.pos += size
        return chunk

    def u8(self):
        return self.take(1)[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def f32(self):
        return "%08x" % struct.unpack("<I", self.take(4))[0]

    def f32s(self, count):
        return [self.f32() for _ in range(count)]

    def text(self):
        return self.take(self.u32()).decode("utf-8")


def read_layer(r):
    return {"type": r.i32(), "reference": r.text(), "strength": r.f32(),
            "offset": r.f32s(2), "tiling": r.f32s(2)}


def read_material(r):
    material = {"name": r.text(), "diffuse": r.f32s(3), "specular": r.f32s(3),
                "shine": r.f32(), "strength": r.f32(), "opacity": r.f32(),
                "ior": r.f32()}
    material["layers"] = [read_layer(r) for _ in range(r.u32())]
    return material


def read_mesh(r):
    vertices = r.u32()
    faces = r.u32()
    has_uvs = r.u8()
    if has_uvs not in (0, 1):
        raise ValueError("bad uv flag")
    mesh = {"positions": r.f32s(3 * vertices), "normals": r.f32s(3 * vertices)}
    mesh["uvs"] = r.f32s(2 * vertices) if has_uvs else None
    mesh["indices"] = [r.i32() for _ in range(3 * faces)]
    mesh["submeshes"] = [[r.u32(), r.u32(), r.u32(), r.u32(), r.i32()]
                         for _ in range(r.u32())]
    return mesh


def read_node(r):
    node = {"name": r.text()}
    has_mesh = r.u8()
    if has_mesh not in (0, 1):
        raise ValueError("bad mesh flag")
    node["mesh"] = read_mesh(r) if has_mesh else None
    return node


def read_file(data):
    r = Reader(data)
    if r.take(4) != b"VXPF":
        raise ValueError("bad magic")
    out = {"version": r.u32()}
    if out["version"] != 1:
        raise ValueError("unknown version")
    out["name"] = r.text()
    out["unit"] = r.f32()
    out["keepYZ"] = r.u8()
    out["materials"] = [read_material(r) for _ in range(r.u32())]
    out["nodes"] = [read_node(r) for _ in range(r.u32())]
    if r.pos != len(data):
        raise ValueError("trailing bytes")
    return out


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        print(json.dumps(read_file(f.read()), sort_keys=True, ensure_ascii=True))
