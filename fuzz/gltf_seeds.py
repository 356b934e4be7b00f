#!/usr/bin/env python3
"""Writes the seeds of the gltf_document fuzz target into the folder given.

Each seed is a mode byte (0: JSON text, 1: GLB container) and the bytes:
a triangle with normals, uvs, a textured material and an image in a buffer
view, as JSON with a data-URI buffer and as GLB; instanced nodes sharing a
mesh; a sparse accessor; and a few near misses (a cycle, a view past its
buffer, a BIN chunk of the wrong length). Standard library only.
"""

import base64
import json
import os
import struct
import sys


def glb(document, binary):
    text = json.dumps(document, separators=(",", ":")).encode("utf-8")
    text += b" " * (-len(text) % 4)
    binary += b"\0" * (-len(binary) % 4)
    total = 12 + 8 + len(text) + 8 + len(binary)
    return (struct.pack("<III", 0x46546C67, 2, total) + struct.pack("<II", len(text), 0x4E4F534A) + text +
            struct.pack("<II", len(binary), 0x004E4942) + binary)


def triangle():
    positions = struct.pack("<9f", 0, 0, 0, 1, 0, 0, 0, 1, 0)
    normals = struct.pack("<9f", 0, 0, 1, 0, 0, 1, 0, 0, 1)
    uvs = struct.pack("<6f", 0, 1, 1, 1, 0, 0)
    image = b"\x89PNG\r\n\x1a\n"
    data = image + positions + normals + uvs
    document = {
        "asset": {"version": "2.0", "generator": "seed"},
        "scene": 0,
        "scenes": [{"nodes": [0, 1]}],
        "nodes": [
            {"matrix": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1], "children": [2]},
            {"translation": [0, 0, 5], "children": [3]},
            {"mesh": 0},
            {"mesh": 0},
        ],
        "meshes": [{"name": "tri", "primitives": [
            {"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2}, "material": 0, "mode": 4}]}],
        "accessors": [
            {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
            {"bufferView": 2, "componentType": 5126, "count": 3, "type": "VEC3"},
            {"bufferView": 3, "componentType": 5126, "count": 3, "type": "VEC2"},
        ],
        "bufferViews": [
            {"buffer": 0, "byteLength": 8},
            {"buffer": 0, "byteOffset": 8, "byteLength": 36, "target": 34962},
            {"buffer": 0, "byteOffset": 44, "byteLength": 36, "target": 34962},
            {"buffer": 0, "byteOffset": 80, "byteLength": 24, "target": 34962},
        ],
        "buffers": [{"byteLength": len(data)}],
        "materials": [{"name": "m", "pbrMetallicRoughness": {
            "baseColorFactor": [1, 0.5, 0.25, 1], "baseColorTexture": {
                "index": 0, "extensions": {"KHR_texture_transform": {"scale": [2, 2]}}}},
            "alphaMode": "MASK", "doubleSided": True}],
        "textures": [{"source": 0, "sampler": 0}],
        "images": [{"bufferView": 0, "mimeType": "image/png", "name": "img.png"}],
        "samplers": [{"wrapS": 33071}],
        "extensionsUsed": ["KHR_texture_transform"],
        "extras": {"seed": True},
    }
    return document, data


def main(folder):
    os.makedirs(folder, exist_ok=True)
    seeds = {}
    document, data = triangle()
    seeds["triangle.glb"] = b"\x01" + glb(document, data)
    embedded = json.loads(json.dumps(document))
    embedded["buffers"][0]["uri"] = "data:application/octet-stream;base64," + base64.b64encode(data).decode()
    seeds["triangle.gltf"] = b"\x00" + json.dumps(embedded, indent=2).encode()
    external = json.loads(json.dumps(document))
    external["buffers"][0]["uri"] = "triangle.bin"
    seeds["external.gltf"] = b"\x00" + json.dumps(external).encode()
    sparse = json.loads(json.dumps(document))
    sparse["accessors"].append({"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC3", "sparse": {
        "count": 1, "indices": {"bufferView": 0, "componentType": 5121}, "values": {"bufferView": 2}}})
    seeds["sparse.glb"] = b"\x01" + glb(sparse, data)
    cycle = json.loads(json.dumps(document))
    cycle["nodes"][2]["children"] = [0]
    seeds["cycle.gltf"] = b"\x00" + json.dumps(cycle).encode()
    past = json.loads(json.dumps(document))
    past["bufferViews"][3]["byteLength"] = 4096
    seeds["view-past-buffer.glb"] = b"\x01" + glb(past, data)
    wrong = bytearray(glb(document, data))
    json_length = struct.unpack_from("<I", wrong, 12)[0]
    struct.pack_into("<I", wrong, 20 + json_length, len(data) + 4)
    seeds["bin-length.glb"] = b"\x01" + bytes(wrong)
    seeds["minimal.gltf"] = b'\x00{"asset":{"version":"2.0"}}'
    for name, seed in seeds.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(seed)


if __name__ == "__main__":
    main(sys.argv[1])
