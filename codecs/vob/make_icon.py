#!/usr/bin/python3
"""Writes VOBIcon.cpp: the VOB plug-in's icon as the base64 text of a 64 x 64
RGBA PNG image.

Usage: make_icon.py [OUTPUT]   (default: VOBIcon.cpp beside this script)

The picture is a round tile with two mountain peaks; the pixels are
computed, not drawn from any file.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from plugin_icon import write_icon_source  # noqa: E402

SKY = (0x1E, 0x5A, 0x8C)
PEAK = (0xE8, 0xF0, 0xF4)


def pixel(x, y):
    if (x - 31.5) ** 2 + (y - 31.5) ** 2 > 31 ** 2:
        return (0, 0, 0, 0)
    if y >= 20 + abs(x - 24) or y >= 30 + abs(x - 44):
        return PEAK + (0xFF,)
    return SKY + (0xFF,)


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                  "VOBIcon.cpp")
    write_icon_source(pixel, output, "//===- codecs/vob/VOBIcon.cpp - The plug-in's icon ------------------------===//",
                      "codecs/vob/VOBIcon.h", "vob")


if __name__ == "__main__":
    main()
