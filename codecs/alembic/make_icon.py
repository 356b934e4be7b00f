#!/usr/bin/python3
"""Writes AlembicIcon.cpp: the Alembic plug-in's icon as the base64 text of a 64 x 64
RGBA PNG image.

Usage: make_icon.py [OUTPUT]   (default: AlembicIcon.cpp beside this script)

The picture is a rounded tile with a stack of three offset bars; the pixels are
computed, not drawn from any file.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from plugin_icon import inside_rounded_tile, write_icon_source  # noqa: E402

TILE = (0x26, 0x32, 0x38)
BOX = (0x4D, 0xD0, 0xE1)


def inside_box(x, y):
    for left, top in ((12, 14), (20, 28), (28, 42)):
        if left <= x < left + 24 and top <= y < top + 8:
            return True
    return False


def pixel(x, y):
    if not inside_rounded_tile(x, y):
        return (0, 0, 0, 0)
    if inside_box(x, y):
        return BOX + (0xFF,)
    return TILE + (0xFF,)


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                  "AlembicIcon.cpp")
    write_icon_source(pixel, output, "//===- codecs/alembic/AlembicIcon.cpp - The plug-in's icon --------------------===//",
                      "codecs/alembic/AlembicIcon.h", "alembic")


if __name__ == "__main__":
    main()
