#!/usr/bin/python3
"""Writes Icons.cpp: the codecs plug-in's icons as base64 texts of 64 x 64
RGBA PNG images, one per icon group. Python standard library only.

Usage: make_icons.py [OUTPUT]   (default: Icons.cpp beside this script)

Each icon is a rounded tile in the group's colour with a pattern of its own,
so that hosts can tell the groups apart; the pixels are computed, not drawn
from any file.
"""
import base64
import os
import struct
import sys
import zlib

SIZE = 64

# name, tile colour, pattern
ICONS = [
    ("WAVEFRONT", (0x2E, 0x7D, 0x32), "mesh"),
    ("GLTF", (0x6A, 0x1B, 0x9A), "rings"),
    ("COLLADA", (0xC6, 0x28, 0x28), "cube"),
    ("GENERIC", (0x45, 0x5A, 0x64), "grid"),
    ("JPEG", (0xEF, 0x6C, 0x00), "wave"),
    ("PNG", (0x00, 0x83, 0x8F), "checker"),
    ("TIFF", (0x28, 0x35, 0x93), "stripes"),
    ("RAW", (0x5D, 0x40, 0x37), "dots"),
    ("SCENE_LAYER", (0x00, 0x69, 0x5C), "layers"),
    ("SRLMAT", (0xAD, 0x14, 0x57), "sphere"),
]


def inside_tile(x, y, radius=10):
    """Whether the pixel lies in the rounded square."""
    lo, hi = radius, SIZE - 1 - radius
    cx = min(max(x, lo), hi)
    cy = min(max(y, lo), hi)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def pattern_on(pattern, x, y):
    u, v = x - 32, y - 32
    if pattern == "mesh":
        return (x + y) % 12 == 0 or (x - y) % 12 == 0
    if pattern == "rings":
        r = int((u * u + v * v) ** 0.5)
        return r < 26 and r % 8 < 3
    if pattern == "cube":
        return (abs(u) < 16 and abs(v) < 16) and (abs(u) > 12 or abs(v) > 12 or u == v)
    if pattern == "grid":
        return x % 10 < 2 or y % 10 < 2
    if pattern == "wave":
        return abs(v - int(10 * ((u % 16) / 8.0 - 1) ** 2)) < 2
    if pattern == "checker":
        return (x // 8 + y // 8) % 2 == 0
    if pattern == "stripes":
        return (x + 2 * y) % 14 < 5
    if pattern == "dots":
        return (x % 12 - 6) ** 2 + (y % 12 - 6) ** 2 < 9
    if pattern == "layers":
        return abs(v) < 22 and (v + 22) % 11 < 3 and abs(u) < 22
    if pattern == "sphere":
        return u * u + v * v < 20 * 20 and (u + 6) ** 2 + (v + 6) ** 2 > 6 * 6
    raise ValueError(pattern)


def pixels(colour, pattern):
    light = tuple(min(255, c + 110) for c in colour)
    rows = []
    for y in range(SIZE):
        row = bytearray()
        for x in range(SIZE):
            if not inside_tile(x, y):
                row += bytes((0, 0, 0, 0))
            elif pattern_on(pattern, x, y):
                row += bytes(light) + b"\xff"
            else:
                row += bytes(colour) + b"\xff"
        rows.append(bytes(row))
    return rows


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(rows):
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def cpp_string(text, width=100):
    parts = [text[i:i + width] for i in range(0, len(text), width)]
    return "\n".join('    "%s"' % part for part in parts)


def main(argv):
    output = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "Icons.cpp")
    lines = [
        "//===- codecs/registration/Icons.cpp - The plug-in's icons ---------------===//",
        "//",
        "// Written by make_icons.py (beside this file); run it again instead of",
        "// editing. Each text is a base64 64 x 64 RGBA PNG image.",
        "//",
        "//===----------------------------------------------------------------------===//",
        '#include "codecs/registration/Icons.h"',
        "",
        "namespace codecs {",
        "namespace icons {",
        "",
    ]
    for name, colour, pattern in ICONS:
        text = base64.b64encode(png(pixels(colour, pattern))).decode("ascii")
        lines.append("const char* const %s =\n%s;\n" % (name, cpp_string(text)))
    lines += ["} // namespace icons", "} // namespace codecs", ""]
    with open(output, "w", encoding="ascii") as stream:
        stream.write("\n".join(lines))


if __name__ == "__main__":
    main(sys.argv)
