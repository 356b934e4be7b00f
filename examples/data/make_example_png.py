#!/usr/bin/env python3
"""Writes example.png, the texture of the example rule package: 64 x 64 RGB,
a tile pattern whose colour runs from left to right and from top to bottom,
so that a texture shown mirrored or upside down is plain to see.

Uses only the standard library, so the picture can be made again anywhere:
    python3 examples/data/make_example_png.py examples/data/example.png
"""
import struct
import sys
import zlib

SIZE = 64
TILE = 8


def pixel(x, y):
    # Mortar between the tiles, tiles shaded by their position.
    if x % TILE == 0 or y % TILE == 0:
        return (230, 228, 220)
    return (96 + 2 * x, 40 + y, 160 - 2 * y)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png():
    rows = bytearray()
    for y in range(SIZE):
        rows.append(0)  # no filter
        for x in range(SIZE):
            rows.extend(pixel(x, y))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)  # 8-bit RGB
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
            + chunk(b"IEND", b""))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_example_png.py OUTPUT.png")
    with open(sys.argv[1], "wb") as out:
        out.write(png())
