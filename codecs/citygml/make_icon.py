#!/usr/bin/python3
"""Writes CityGMLIcon.cpp: the CityGML plug-in's icon as the base64 text of a 64 x 64
RGBA PNG image.

Usage: make_icon.py [OUTPUT]   (default: CityGMLIcon.cpp beside this script)

The picture is a rounded tile with a skyline of three blocks; the pixels are
computed, not drawn from any file.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from plugin_icon import inside_rounded_tile, write_icon_source  # noqa: E402

TILE = (0x1F, 0x3A, 0x2E)
BOX = (0xF2, 0xC1, 0x4E)


def inside_box(x, y):
    for left, top in ((10, 30), (24, 14), (40, 24)):
        if left <= x < left + 14 and top <= y < 54:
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
                                                                  "CityGMLIcon.cpp")
    write_icon_source(pixel, output, "//===- codecs/citygml/CityGMLIcon.cpp - The plug-in's icon --------------------===//",
                      "codecs/citygml/CityGMLIcon.h", "citygml")


if __name__ == "__main__":
    main()
