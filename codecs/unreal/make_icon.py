#!/usr/bin/python3
"""Writes UnrealIcon.cpp: the Unreal plug-in's icon as the base64 text of a
64 x 64 RGBA PNG image.

Usage: make_icon.py [OUTPUT]   (default: UnrealIcon.cpp beside this script)

The picture is a rounded tile with a shaded box; the pixels are computed, not drawn from any file.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from plugin_icon import inside_rounded_tile, write_icon_source  # noqa: E402

TILE = (0x2A, 0x3B, 0x4C)
TOP = (0xE6, 0xEC, 0xF2)
LEFT = (0x9F, 0xB3, 0xC8)
RIGHT = (0x6C, 0x86, 0xA0)


def pixel(x, y):
    if not inside_rounded_tile(x, y):
        return (0, 0, 0, 0)
    # An isometric box: a rhombus on top of two parallelogram sides.
    u = abs(x - 31.5)
    if u <= 20:
        half = (20 - u) / 2
        if abs(y - 20) <= half:
            return TOP + (0xFF,)
        if 20 + half < y <= 42 + half:
            return (LEFT if x < 31.5 else RIGHT) + (0xFF,)
    return TILE + (0xFF,)


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                  "UnrealIcon.cpp")
    write_icon_source(pixel, output, "//===- codecs/unreal/UnrealIcon.cpp - The plug-in's icon ------------------===//",
                      "codecs/unreal/UnrealIcon.h", "unreal")


if __name__ == "__main__":
    main()
