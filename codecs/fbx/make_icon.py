#!/usr/bin/python3
"""Writes FBXIcon.cpp: the FBX plug-in's icon as the base64 text of a 64 x 64
RGBA PNG image.

Usage: make_icon.py [OUTPUT]   (default: FBXIcon.cpp beside this script)

The picture is a rounded tile with three stacked boxes; the pixels are
computed, not drawn from any file.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from plugin_icon import inside_rounded_tile, write_icon_source  # noqa: E402

TILE = (0x37, 0x47, 0x4F)
BOX = (0xFF, 0xB3, 0x00)


def inside_box(x, y):
    for left, top in ((14, 34), (34, 34), (24, 14)):
        if left <= x < left + 16 and top <= y < top + 16:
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
                                                                  "FBXIcon.cpp")
    write_icon_source(pixel, output, "//===- codecs/fbx/FBXIcon.cpp - The plug-in's icon ------------------------===//",
                      "codecs/fbx/FBXIcon.h", "fbx")


if __name__ == "__main__":
    main()
