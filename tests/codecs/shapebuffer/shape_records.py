"""Reference writer of shape-buffer records for the tests.

Reads one JSON document on standard input and prints the record's bytes as
hex. The document names the record ("multipatch", "polygon", "polyline",
"points"), the scale and the meshes (coords, normals, uvs as flat lists;
faces with "v", "holes", "n", "uv" index lists); a MultiPatch also takes one
material per geometry (colour, opacity, shininess, doubleSided, texture).
Written from the record layouts alone, independent of the C++ writer.
"""
import json
import math
import struct
import sys

import numpy as np

FLT_MAX = float(np.finfo(np.float32).max)


def point(mesh, vertex, scale, always):
    x, y, z = (float(c) for c in mesh["coords"][3 * vertex:3 * vertex + 3])
    if always or scale != 1.0:
        x, y, z = x * scale, y * scale, z * scale
    return (x, -z, y)


def holes_of(mesh):
    return {h for f in mesh["faces"] for h in f.get("holes", [])}


def has_uv(mesh, face):
    uv = face.get("uv") or []
    return bool(mesh.get("uvs")) and len(uv) == len(face["v"]) and len(uv) > 0


def newell(mesh, face):
    c = [float(x) for x in mesh["coords"]]
    v = face["v"]
    s = [0.0, 0.0, 0.0]
    for i in range(len(v)):
        a = c[3 * v[i]:3 * v[i] + 3]
        b = c[3 * v[(i + 1) % len(v)]:3 * v[(i + 1) % len(v)] + 3]
        s[0] += (a[1] - b[1]) * (a[2] + b[2])
        s[1] += (a[2] - b[2]) * (a[0] + b[0])
        s[2] += (a[0] - b[0]) * (a[1] + b[1])
    length = math.sqrt(sum(x * x for x in s))
    return [x / length if length > 0 else 0.0 for x in s]


def normal(mesh, face, k):
    n = face.get("n") or []
    if len(n) == len(face["v"]):
        return [float(c) for c in mesh["normals"][3 * n[k]:3 * n[k] + 3]]
    return newell(mesh, face)


def f32(value):
    if value < -FLT_MAX or value > FLT_MAX:
        raise OverflowError
    return value


def multipatch_parts(doc):
    """(type, material, [(xyz, normal, uv or None, counts in box)]) per part."""
    parts = []
    scale = doc["scale"]
    collected = []
    for g, geometry in enumerate(doc["geometries"]):
        for mesh in geometry:
            if mesh["faces"] and len(mesh["faces"][0]["v"]) > 2:
                collected.append((mesh, g))
    for j, (mesh, _) in enumerate(collected):
        holes = holes_of(mesh)
        faces = mesh["faces"]

        def plain(i):
            f = faces[i]
            return len(f["v"]) == 3 and i not in holes and not f.get("holes")

        def corner(f, k, uv):
            return (point(mesh, f["v"][k], scale, False), normal(mesh, f, k), uv)

        tris = [i for i in range(len(faces)) if plain(i)]
        if tris:
            with_uv = has_uv(mesh, faces[tris[0]])
            corners = []
            for i in tris:
                f = faces[i]
                for k in (2, 1, 0):
                    uv = None
                    if with_uv:
                        uv = tuple(mesh["uvs"][2 * f["uv"][k]:2 * f["uv"][k] + 2]) if has_uv(mesh, f) else (0.0, 0.0)
                    corners.append(corner(f, k, uv) + (True,))
            parts.append((6, j, corners))

        def ring(kind, i):
            f = faces[i]
            n = len(f["v"])
            order = [1, 0] + list(range(n - 1, 1, -1))
            uvs = has_uv(mesh, f)
            corners = []
            for k in order + [1]:
                uv = tuple(mesh["uvs"][2 * f["uv"][k]:2 * f["uv"][k] + 2]) if uvs else None
                corners.append(corner(f, k, uv) + (len(corners) < n,))
            parts.append((kind, j, corners))

        for i in range(len(faces)):
            if len(faces[i]["v"]) >= 3 and i not in holes and not plain(i):
                ring(2, i)
                for h in faces[i].get("holes", []):
                    if len(faces[h]["v"]) >= 3:
                        ring(3, h)
    return parts, collected


def material_block(m):
    out = bytearray()
    rgb = []
    for c in m["color"]:
        c = 0.0 if math.isnan(c) else min(max(c, 0.0), 1.0)
        rgb.append(int(round(c * 255.0)))
    out += struct.pack("<B3B", 1, *rgb)
    texture = m.get("texture")
    has_texture = False
    if texture and texture["bytes"]:
        data = bytes.fromhex(texture["bytes"])
        out += struct.pack("<BBHHIi", 2, texture["bpp"], texture["width"], texture["height"], len(data), 3) + data
        has_texture = True
    if m["opacity"] < 1.0:
        t = np.float32(1.0) - np.float32(m["opacity"])
        t = min(max(t, np.float32(0.0)), np.float32(1.0))
        out += struct.pack("<BB", 3, int(np.rint(t * np.float32(100.0))))
    s = np.float32(m["shininess"])
    s = min(max(s, np.float32(0.0)), np.float32(128.0))
    out += struct.pack("<BB", 4, int(np.rint(s * np.float32(1.0 / 128.0) * np.float32(100.0))))
    if not m["doubleSided"]:
        out += struct.pack("<B", 6)
    return bytes(out), has_texture


def multipatch(doc):
    parts, collected = multipatch_parts(doc)
    if not parts:
        return b""
    points = [c for part in parts for c in part[2]]
    in_box = [c[0] for c in points if c[3]]
    num_tex = sum(1 for c in points if c[2] is not None)
    shape_type = 0x80000036 | 0x08000000 | 0x01000000 | (0x04000000 if num_tex else 0)
    out = bytearray(struct.pack("<I", shape_type))
    out += struct.pack("<4d", min(p[0] for p in in_box), min(p[1] for p in in_box), max(p[0] for p in in_box),
                       max(p[1] for p in in_box))
    out += struct.pack("<ii", len(parts), len(points))
    first, starts, tex_starts, tex = 0, [], [], 0
    for part in parts:
        starts.append(first)
        tex_starts.append(tex)
        first += len(part[2])
        tex += sum(1 for c in part[2] if c[2] is not None)
    out += struct.pack("<%di" % len(parts), *starts)
    out += struct.pack("<%di" % len(parts), *[(part[1] << 16) | part[0] for part in parts])
    for c in points:
        out += struct.pack("<2d", c[0][0], c[0][1])
    out += struct.pack("<2d", min(c[0][2] for c in points), max(c[0][2] for c in points))
    for c in points:
        out += struct.pack("<d", c[0][2])
    out += struct.pack("<iii", 0, 0, len(points))
    for c in points:
        nx, ny, nz = c[1]
        out += struct.pack("<3f", f32(nx), f32(-nz), f32(ny))
    out += struct.pack("<i", num_tex)
    if num_tex:
        out += struct.pack("<i", 2)
        out += struct.pack("<%di" % len(parts), *tex_starts)
        for c in points:
            if c[2] is not None:
                out += struct.pack("<2f", f32(c[2][0]), f32(c[2][1]))
    blocks = []
    any_texture = False
    for _, g in collected:
        block, textured = material_block(doc["materials"][g])
        blocks.append(block)
        any_texture = any_texture or textured
    out += struct.pack("<ii", len(blocks), 3)
    offsets, running = [], 0
    for block in blocks:
        offsets.append(running)
        running += len(block)
    offsets.append(running)
    extra = 4 if any_texture else 0
    out += struct.pack("<%di" % len(offsets), *[o + extra for o in offsets])
    if any_texture:
        out += struct.pack("<i", running)
    for block in blocks:
        out += block
    return bytes(out)


def gather(doc, select):
    xyz, starts = [], []
    for geometry in doc["geometries"]:
        for mesh in geometry:
            for ring in select(mesh):
                if ring is not None:
                    starts.append(len(xyz))
                xyz += []
                for vertex in (ring if ring is not None else []):
                    xyz.append(point(mesh, vertex, doc["scale"], True))
    return xyz, starts


def parts_record(kind, xyz, starts):
    out = bytearray(struct.pack("<i", kind))
    out += struct.pack("<4d", min(p[0] for p in xyz), min(p[1] for p in xyz), max(p[0] for p in xyz),
                       max(p[1] for p in xyz))
    out += struct.pack("<ii", len(starts), len(xyz))
    out += struct.pack("<%di" % len(starts), *starts)
    for p in xyz:
        out += struct.pack("<2d", p[0], p[1])
    out += struct.pack("<2d", min(p[2] for p in xyz), max(p[2] for p in xyz))
    for p in xyz:
        out += struct.pack("<d", p[2])
    return bytes(out)


def polygons(doc):
    def rings(mesh):
        holes = holes_of(mesh)
        faces = mesh["faces"]
        for i, f in enumerate(faces):
            if i in holes:
                continue
            for r in [i] + list(f.get("holes", [])):
                if len(faces[r]["v"]) > 2:
                    v = faces[r]["v"]
                    yield list(reversed(v)) + [v[-1]]
    xyz, starts = gather(doc, rings)
    return parts_record(19, xyz, starts) if starts else b""


def polylines(doc):
    xyz, starts = gather(doc, lambda mesh: [f["v"] for f in mesh["faces"] if len(f["v"]) == 2])
    return parts_record(10, xyz, starts) if starts else b""


def points(doc):
    xyz, _ = gather(doc, lambda mesh: [f["v"] for f in mesh["faces"] if len(f["v"]) == 1])
    if len(xyz) == 1:
        return struct.pack("<I3d", 0x80000034, *xyz[0])
    if not xyz:
        return b""
    out = bytearray(struct.pack("<I", 0x80000035))
    out += struct.pack("<4d", min(p[0] for p in xyz), min(p[1] for p in xyz), max(p[0] for p in xyz),
                       max(p[1] for p in xyz))
    out += struct.pack("<i", len(xyz))
    for p in xyz:
        out += struct.pack("<2d", p[0], p[1])
    out += struct.pack("<2d", min(p[2] for p in xyz), max(p[2] for p in xyz))
    for p in xyz:
        out += struct.pack("<d", p[2])
    return bytes(out)


def property_bytes(prop):
    """One material property from its field-level description."""
    if "color" in prop:
        return struct.pack("<B3B", 1, *prop["color"])
    if "transparency" in prop:
        return struct.pack("<BB", 3, prop["transparency"])
    if "shininess" in prop:
        return struct.pack("<BB", 4, prop["shininess"])
    if "shared" in prop:
        return struct.pack("<Bi", 5, prop["shared"])
    if "cull" in prop:
        return struct.pack("<B", 6)
    t = prop["texture"]
    data = bytes.fromhex(t["data"])
    tail = b""
    if "alphaOffset" in t:
        tail = struct.pack("<I", t["alphaOffset"])
    size = t.get("size", len(data) + len(tail))
    return struct.pack("<BBHHIi", 2, t["bpp"], t["width"], t["height"], size, t["tc"]) + data + tail


def fields(doc):
    """A MultiPatch record from its fields, for readers' tests: "shapeType",
    "parts" (starts), "desc" (descriptors), "points" ([x, y, z] each), "noZ",
    "normals" (flat), "texDim", "texParts", "uvs" (flat), "blocks" (lists of
    properties) and "numPoints" (a count that need not match the points)."""
    shape_type = doc.get("shapeType", 0x80000036)
    pts = doc.get("points", [])
    n = doc.get("numPoints", len(pts))
    starts = doc.get("parts", [])
    out = bytearray(struct.pack("<I", shape_type))
    xs = [p[0] for p in pts] or [0.0]
    ys = [p[1] for p in pts] or [0.0]
    out += struct.pack("<4d", min(xs), min(ys), max(xs), max(ys))
    out += struct.pack("<ii", len(starts), n)
    out += struct.pack("<%di" % len(starts), *starts)
    out += struct.pack("<%di" % len(starts), *doc.get("desc", []))
    for p in pts:
        out += struct.pack("<2d", p[0], p[1])
    if not doc.get("noZ"):
        zs = [p[2] for p in pts] or [0.0]
        out += struct.pack("<2d", min(zs), max(zs))
        for p in pts:
            out += struct.pack("<d", p[2])
    out += struct.pack("<i", 0)
    if shape_type & 0xFF != 54:
        return bytes(out)
    normals = doc.get("normals", [])
    out += struct.pack("<ii", 0, len(normals) // 3)
    out += struct.pack("<%df" % len(normals), *normals)
    uvs = doc.get("uvs", [])
    dim = doc.get("texDim", 2)
    out += struct.pack("<i", len(uvs) // dim if uvs else 0)
    if uvs:
        tex_parts = doc.get("texParts", starts)
        out += struct.pack("<i", dim)
        out += struct.pack("<%di" % len(tex_parts), *tex_parts)
        out += struct.pack("<%df" % len(uvs), *uvs)
    blocks = [b"".join(property_bytes(p) for p in block) for block in doc.get("blocks", [])]
    out += struct.pack("<i", len(blocks))
    if not blocks:
        return bytes(out)
    textured = any("texture" in p for block in doc["blocks"] for p in block)
    extra = 4 if textured else 0
    offsets, running = [], extra
    for block in blocks:
        offsets.append(running)
        running += len(block)
    offsets.append(running)
    out += struct.pack("<i", 3)
    out += struct.pack("<%di" % len(offsets), *offsets)
    if textured:
        out += struct.pack("<i", running - extra)
    for block in blocks:
        out += block
    return bytes(out)


def main():
    for line in sys.stdin:
        if not line.strip():
            continue
        doc = json.loads(line)
        record = {"multipatch": multipatch, "polygon": polygons, "polyline": polylines, "points": points,
                  "fields": fields}[doc["kind"]]
        print(record(doc).hex())


if __name__ == "__main__":
    main()
