#!/usr/bin/python3
"""Writes the glTF and GLB assets of the glTF import tests into a folder.

Standard library only (json, struct, base64): every asset is built here
byte by byte, so the tests see exactly the bytes the name promises.
Usage: make_gltf_import_fixtures.py <folder>
"""
import base64
import binascii
import json
import os
import struct
import sys
import zlib

FLOAT, UBYTE, BYTE, SHORT, USHORT, UINT = 5126, 5121, 5120, 5122, 5123, 5125
FORMATS = {FLOAT: "f", UBYTE: "B", BYTE: "b", SHORT: "h", USHORT: "H", UINT: "I"}
COUNTS = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4}


class Doc:
    """A glTF document whose accessors are packed into one buffer."""

    def __init__(self):
        self.json = {"asset": {"version": "2.0"}, "buffers": [], "bufferViews": [], "accessors": [],
                     "meshes": [], "nodes": [], "scenes": []}
        self.data = bytearray()

    def view(self, raw, stride=None):
        while len(self.data) % 4:
            self.data.append(0)
        view = {"buffer": 0, "byteOffset": len(self.data), "byteLength": len(raw)}
        if stride:
            view["byteStride"] = stride
        self.data += raw
        self.json["bufferViews"].append(view)
        return len(self.json["bufferViews"]) - 1

    def accessor(self, values, kind="VEC3", component=FLOAT, normalized=False, view=None, offset=0, count=None):
        n = COUNTS[kind]
        if view is None:
            view = self.view(struct.pack("<%d%s" % (len(values), FORMATS[component]), *values))
        acc = {"bufferView": view, "componentType": component, "type": kind,
               "count": count if count is not None else len(values) // n}
        if offset:
            acc["byteOffset"] = offset
        if normalized:
            acc["normalized"] = True
        if kind == "VEC3" and component == FLOAT and view is not None and count is None:
            acc["min"] = [min(values[i::3]) for i in range(3)]
            acc["max"] = [max(values[i::3]) for i in range(3)]
        self.json["accessors"].append(acc)
        return len(self.json["accessors"]) - 1

    def mesh(self, primitives, name=None):
        mesh = {"primitives": primitives}
        if name:
            mesh["name"] = name
        self.json["meshes"].append(mesh)
        return len(self.json["meshes"]) - 1

    def node(self, **node):
        self.json["nodes"].append(node)
        return len(self.json["nodes"]) - 1

    def scene(self, nodes):
        self.json["scenes"].append({"nodes": nodes})

    def finish(self):
        while len(self.data) % 4:
            self.data.append(0)
        self.json["buffers"] = [{"byteLength": len(self.data)}] if self.data else []
        return self

    def glb(self, json_size=None, bin_type=0x004E4942, bin_length=None, magic=0x46546C67, total=None):
        self.finish()
        text = json.dumps(self.json, separators=(",", ":")).encode()
        if json_size is not None:
            assert len(text) <= json_size, (len(text), json_size)
            text += b" " * (json_size - len(text))
        while len(text) % 4:
            text += b" "
        binary = bytes(self.data)
        length = len(text) + len(binary) + 28
        out = struct.pack("<III", magic, 2, total if total is not None else length)
        out += struct.pack("<II", len(text), 0x4E4F534A) + text
        out += struct.pack("<II", bin_length if bin_length is not None else len(binary), bin_type) + binary
        return out

    def gltf(self, bin_uri=None):
        self.finish()
        if bin_uri is None:
            self.json["buffers"][0]["uri"] = "data:application/octet-stream;base64," + \
                base64.b64encode(bytes(self.data)).decode()
        else:
            self.json["buffers"][0]["uri"] = bin_uri
        return json.dumps(self.json, indent=1).encode()


def floats(*values):
    return list(values)


def triangle_doc(positions=None, mode=None, **primitive_extra):
    doc = Doc()
    positions = positions or [0, 0, 0, 1, 0, 0, 0, 1, 0]
    primitive = {"attributes": {"POSITION": doc.accessor(positions)}}
    if mode is not None:
        primitive["mode"] = mode
    primitive.update(primitive_extra)
    doc.node(mesh=doc.mesh([primitive], name="tri"))
    doc.scene([0])
    return doc


def line_positions(n):
    out = []
    for i in range(n):
        out += [float(i), float(i % 2), 0.0]
    return out


def write(folder, name, data):
    path = os.path.join(folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def fixtures():
    out = {}
    # Triangle modes.
    out["modes/tri7.glb"] = triangle_doc(line_positions(7)).glb()
    out["modes/strip5.glb"] = triangle_doc(line_positions(5), mode=5).glb()
    out["modes/fan5.glb"] = triangle_doc(line_positions(5), mode=6).glb()
    out["modes/strip2.glb"] = triangle_doc(line_positions(2), mode=5).glb()
    doc = Doc()
    position = doc.accessor(line_positions(6))
    doc.node(mesh=doc.mesh([{"attributes": {"POSITION": position}, "mode": m} for m in (0, 1, 2, 3, 4)]))
    doc.scene([0])
    out["modes/points_lines.glb"] = doc.glb()
    doc = Doc()
    position = doc.accessor(line_positions(3))
    doc.node(mesh=doc.mesh([{"attributes": {"POSITION": position}, "mode": 5},
                            {"attributes": {"POSITION": doc.accessor(line_positions(2))}, "mode": 6}]))
    doc.scene([0])
    out["modes/strip3_fan2.glb"] = doc.glb()

    # Interleaved position, normal, uv with byteStride 32.
    doc = Doc()
    raw = b""
    vertices = [((0, 0, 0), (0, 0, 1), (0.0, 0.0)), ((1, 0, 0), (0, 1, 0), (1.0, 0.25)),
                ((0, 1, 0), (1, 0, 0), (0.5, 0.75))]
    for p, n, t in vertices:
        raw += struct.pack("<3f3f2f", *p, *n, *t)
    view = doc.view(raw, stride=32)
    doc.json["accessors"] += [
        {"bufferView": view, "componentType": FLOAT, "type": "VEC3", "count": 3, "min": [0, 0, 0], "max": [1, 1, 0]},
        {"bufferView": view, "byteOffset": 12, "componentType": FLOAT, "type": "VEC3", "count": 3},
        {"bufferView": view, "byteOffset": 24, "componentType": FLOAT, "type": "VEC2", "count": 3}]
    doc.node(mesh=doc.mesh([{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2}}]))
    doc.scene([0])
    out["accessors/interleaved.glb"] = doc.glb()

    # Normalized integers: uv UNSIGNED_BYTE 255, uv BYTE -128, normal SHORT -32768.
    doc = Doc()
    pos = doc.accessor([0, 0, 0, 1, 0, 0, 0, 1, 0])
    uv0 = doc.accessor([255, 0, 0, 255, 128, 128], kind="VEC2", component=UBYTE, normalized=True)
    uv1 = doc.accessor([-128, 127, 0, 0, -127, 1], kind="VEC2", component=BYTE, normalized=True)
    nrm = doc.accessor([-32768, 0, 0, 0, 32767, 0, 0, 0, -32767], kind="VEC3", component=SHORT, normalized=True)
    doc.node(mesh=doc.mesh([{"attributes": {"POSITION": pos, "TEXCOORD_0": uv0, "TEXCOORD_1": uv1, "NORMAL": nrm}}]))
    doc.scene([0])
    out["accessors/normalized.glb"] = doc.glb()

    # Index types: UNSIGNED_SHORT 65535 and UNSIGNED_INT.
    doc = Doc()
    pos = doc.accessor([float(i % 7) for i in range(65536 * 3)])
    idx16 = doc.accessor([0, 1, 65535], kind="SCALAR", component=USHORT)
    idx32 = doc.accessor([65535, 2, 3], kind="SCALAR", component=UINT)
    doc.node(mesh=doc.mesh([{"attributes": {"POSITION": pos}, "indices": idx16},
                            {"attributes": {"POSITION": pos}, "indices": idx32}]))
    doc.scene([0])
    out["accessors/indices.glb"] = doc.glb()

    # uv flip: TEXCOORD_0 (0.25, 0.0) becomes (0.25, 1.0).
    doc = Doc()
    pos = doc.accessor([0, 0, 0, 1, 0, 0, 0, 1, 0])
    uv = doc.accessor([0.25, 0.0, 1.0, 0.5, 0.0, 1.0], kind="VEC2")
    doc.node(mesh=doc.mesh([{"attributes": {"POSITION": pos, "TEXCOORD_0": uv}}]))
    doc.scene([0])
    out["accessors/uvflip.glb"] = doc.glb()

    # Transforms.
    unit = [1, 0, 0, 0, 1, 0, 0, 0, 1]
    def transformed(**node):
        doc = Doc()
        mesh = doc.mesh([{"attributes": {"POSITION": doc.accessor(unit)}}])
        doc.node(mesh=mesh, **node)
        doc.scene([0])
        return doc.gltf()
    out["scenes/identity_matrix_trs.gltf"] = transformed(
        matrix=[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1], translation=[1, 2, 3])
    out["scenes/matrix_wins.gltf"] = transformed(
        matrix=[2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1], translation=[1, 2, 3], scale=[3, 3, 3])
    out["scenes/quaternion.gltf"] = transformed(rotation=[0, 0, 1, 1], translation=[0.5, -1, 2], scale=[1, 2, 3])
    doc = Doc()
    pos = doc.accessor([1, 0, 0, 0, 1, 0, 0, 0, 1])
    nrm = doc.accessor([0.6, 0.8, 0, 0, 1, 0, 0, 0, 1])
    mesh = doc.mesh([{"attributes": {"POSITION": pos, "NORMAL": nrm}}])
    doc.node(translation=[1, 0, 0], children=[1])
    doc.node(scale=[2, 1, 1], mesh=mesh)
    doc.scene([0])
    out["scenes/child.gltf"] = doc.gltf()
    doc = Doc()
    mesh = doc.mesh([{"attributes": {"POSITION": doc.accessor(unit)}}])
    doc.node(mesh=mesh)
    doc.node(mesh=mesh, translation=[0, 0, 5])
    doc.scene([0])
    doc.scene([0, 1])
    doc.json["scene"] = 1
    out["scenes/two_scenes.gltf"] = doc.gltf()
    doc = Doc()
    doc.node(mesh=doc.mesh([{"attributes": {"POSITION": doc.accessor(unit)}}]))
    doc.scene([])
    out["scenes/no_nodes.gltf"] = doc.gltf()

    # Extensions.
    for name, extra in (("required_transform", {"extensionsRequired": ["KHR_texture_transform"],
                                                 "extensionsUsed": ["KHR_texture_transform"]}),
                        ("required_draco", {"extensionsRequired": ["KHR_draco_mesh_compression"],
                                            "extensionsUsed": ["KHR_draco_mesh_compression"]}),
                        ("used_two", {"extensionsUsed": ["EXT_a", "EXT_b"]})):
        doc = triangle_doc()
        doc.json.update(extra)
        out["extensions/%s.gltf" % name] = doc.gltf()

    # GLB containers.
    good = triangle_doc()
    out["glb/good.glb"] = good.glb()
    out["glb/HOUSE.GLB"] = good.glb()
    out["glb/bad_magic.glb"] = triangle_doc().glb(magic=0x46546C68)
    out["glb/short_total.glb"] = triangle_doc().glb(total=19)
    out["glb/bin_type.glb"] = triangle_doc().glb(bin_type=0x004E4943)
    out["glb/bin_length.glb"] = triangle_doc().glb(bin_length=40)
    bad = bytearray(triangle_doc().glb())
    bad[20] = ord("[")
    out["glb/bad_json.glb"] = bytes(bad)

    # Buffers.
    def buffer_doc(uri, byte_length=None):
        doc = triangle_doc()
        doc.finish()
        doc.json["buffers"][0]["uri"] = uri
        if byte_length is not None:
            doc.json["buffers"][0]["byteLength"] = byte_length
        return doc
    data36 = bytes(triangle_doc().finish().data)
    encoded = base64.b64encode(data36).decode()
    out["buffers/base64_bad_char.gltf"] = buffer_doc(
        "data:application/octet-stream;base64," + encoded[:-4] + "A*AA").gltf(
        bin_uri="data:application/octet-stream;base64," + encoded[:-4] + "A*AA")
    short = buffer_doc("")
    short.json["buffers"][0]["byteLength"] = 36
    payload = encoded + "A" * 16  # 48 bytes decoded, byteLength 36 < 64 / 4 * 3 - 2
    out["buffers/base64_short.gltf"] = short.gltf(bin_uri="data:application/octet-stream;base64," + payload)
    for name, uri in (("dotdot", "../x.bin"), ("slash", "/x.bin"), ("backslash", "\\x.bin"),
                      ("encoded_dotdot", "%2e%2e/x.bin"), ("file_scheme", "file:///etc/hostname"),
                      ("drive", "C:/x.bin"), ("missing", "missing.bin"), ("spaced", "my%20file.bin"),
                      ("longer", "longer.bin")):
        out["buffers/%s.gltf" % name] = triangle_doc().gltf(bin_uri=uri)
    out["buffers/my file.bin"] = data36
    out["buffers/longer.bin"] = data36 + b"\x01" * 64
    out.update(provider_fixtures())
    return out


def png(width, height, rgb, size=None):
    """An 8-bit RGB PNG of one colour; with \p size, padded to exactly that
    many bytes by a tEXt chunk."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", binascii.crc32(kind + data))
    raw = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    head = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    tail = chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    if size is None:
        return head + tail
    filler = size - len(head) - len(tail) - 12 - len(b"Comment\0")
    assert filler >= 0
    return head + chunk(b"tEXt", b"Comment\0" + b"x" * filler) + tail


HOUSE_PNG = png(2, 2, (200, 30, 10), size=5000)


def provider_fixtures():
    out = {}
    # house.glb: JSON chunk of 1000 bytes; image 2 in a view at 64 of 5000 bytes.
    doc = triangle_doc()
    doc.data += b"\0" * (64 - len(doc.data))
    view = doc.view(HOUSE_PNG)
    assert doc.json["bufferViews"][view]["byteOffset"] == 64
    doc.json["images"] = [{"uri": "tex.png"}, {"uri": "data:image/png;base64,AAAA"},
                          {"bufferView": view, "mimeType": "image/png"}]
    out["provider/house.glb"] = doc.glb(json_size=1000)
    out["provider/my house.glb"] = doc.glb()
    # house.gltf with house.bin: image 0 at 0, 300 bytes, JPEG.
    doc = Doc()
    view = doc.view(b"\xff\xd8" + b"j" * 298)
    doc.node(mesh=doc.mesh([{"attributes": {"POSITION": doc.accessor([0, 0, 0, 1, 0, 0, 0, 1, 0])}}]))
    doc.scene([0])
    doc.json["images"] = [{"bufferView": view, "mimeType": "image/jpeg"}]
    out["provider/house.gltf"] = doc.gltf(bin_uri="house.bin")
    out["provider/house.bin"] = bytes(doc.data)
    # The same with a percent-encoded buffer uri: the file is "my house.bin".
    out["provider/spaced.gltf"] = doc.gltf(bin_uri="my%20house.bin")
    out["provider/my house.bin"] = bytes(doc.data)
    # One image per warning, then one that gets its entry.
    doc = Doc()
    doc.json["buffers"] = [{"byteLength": 8, "uri": "data:application/octet-stream;base64,AAAAAAAAAAA="},
                           {"byteLength": 8}, {"byteLength": 8, "uri": "w.bin"},
                           {"byteLength": 8, "uri": "../w.bin"}]
    doc.json["bufferViews"] = [{"buffer": b, "byteLength": 8} for b in range(4)]
    doc.json["images"] = [{"uri": "../x.png"}, {"uri": "data:image/png;base64,AAAA"}, {"mimeType": "image/png"},
                          {"bufferView": 2, "mimeType": "image/gif"}, {"bufferView": 0, "mimeType": "image/png"},
                          {"bufferView": 1, "mimeType": "image/png"}, {"bufferView": 3, "mimeType": "image/png"},
                          {"bufferView": 2, "mimeType": "image/png"}]
    del doc.json["meshes"], doc.json["nodes"], doc.json["scenes"], doc.json["accessors"]
    out["provider/warnings.gltf"] = json.dumps(doc.json).encode()
    out["provider/w.bin"] = b"12345678"
    out["provider/house.png"] = HOUSE_PNG
    return out


def main():
    folder = sys.argv[1]
    for name, data in fixtures().items():
        write(folder, name, data)


if __name__ == "__main__":
    main()
