#!/usr/bin/env python3
"""Reads a GLB as the glTF 2.0 specification describes it, independently of
the code under test, and prints one line per finding:

  layout ok | layout <what is wrong>
  nodes N meshes M accessors A
  accessor I count C bounds ok | accessor I bounds <min/max found>
  views tile ok | views <gap or overlap>

Usage: glb_check.py FILE. Standard library and numpy only.
"""

import json
import struct
import sys

import numpy


def main(path):
    data = open(path, "rb").read()
    problems = []
    magic, version, total = struct.unpack_from("<III", data, 0)
    if magic != 0x46546C67 or version != 2 or total != len(data):
        problems.append("header %x %d %d of %d" % (magic, version, total, len(data)))
    json_length, json_type = struct.unpack_from("<II", data, 12)
    if json_type != 0x4E4F534A or json_length % 4 != 0:
        problems.append("json chunk %x %d" % (json_type, json_length))
    text = data[20:20 + json_length]
    stripped = text.rstrip(b" ")
    if len(text) - len(stripped) > 3 or b"\n" in text:
        problems.append("json padding or indentation")
    document = json.loads(stripped.decode("utf-8"))
    bin_length, bin_type = struct.unpack_from("<II", data, 20 + json_length)
    binary = data[28 + json_length:28 + json_length + bin_length]
    if bin_type != 0x004E4942 or bin_length % 4 != 0 or 28 + json_length + bin_length != total:
        problems.append("bin chunk %x %d" % (bin_type, bin_length))
    declared = document["buffers"][0]["byteLength"]
    if any(binary[declared:]) or (bin_length + 3) // 4 * 4 != (declared + 3) // 4 * 4:
        problems.append("bin padding")
    print("layout ok" if not problems else "layout " + "; ".join(problems))
    print("nodes %d meshes %d accessors %d" % (len(document.get("nodes", [])), len(document.get("meshes", [])),
                                               len(document.get("accessors", []))))
    views = document.get("bufferViews", [])
    for mesh in document.get("meshes", []):
        for primitive in mesh["primitives"]:
            index = primitive["attributes"]["POSITION"]
            accessor = document["accessors"][index]
            view = views[accessor["bufferView"]]
            start = view.get("byteOffset", 0) + accessor.get("byteOffset", 0)
            values = numpy.frombuffer(binary, dtype="<f4", count=accessor["count"] * 3, offset=start).reshape(-1, 3)
            low = [float(v) for v in values.min(axis=0)]
            high = [float(v) for v in values.max(axis=0)]
            good = low == accessor["min"] and high == accessor["max"]
            print("accessor %d count %d bounds %s" % (index, accessor["count"], "ok" if good else "%s %s" % (low, high)))
    end = 0
    tiling = []
    for number, view in enumerate(views):
        if view.get("byteOffset", 0) != end:
            tiling.append("view %d at %d after %d" % (number, view.get("byteOffset", 0), end))
        end = view.get("byteOffset", 0) + view["byteLength"]
    if end != declared:
        tiling.append("end %d of %d" % (end, declared))
    print("views tile ok" if not tiling else "views " + "; ".join(tiling))


if __name__ == "__main__":
    main(sys.argv[1])
