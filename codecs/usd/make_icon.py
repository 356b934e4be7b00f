#!/usr/bin/python3
"""Writes USDIcon.cpp: the USD plug-in's icon as the base64 text of a 64 x 64
RGBA PNG image.

Usage: make_icon.py [OUTPUT]   (default: USDIcon.cpp beside this script)

The picture is three stacked layers on a round tile; the pixels are
computed, not drawn from any file.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from plugin_icon import write_icon_source  # noqa: E402

BACK = (0x2B, 0x3A, 0x4A)
SHEETS = ((0x4F, 0xB3, 0xBF), (0x7F, 0xC8, 0x7A), (0xF2, 0xB6, 0x3D))


def pixel(x, y):
    if (x - 31.5) ** 2 + (y - 31.5) ** 2 > 31 ** 2:
        return (0, 0, 0, 0)
    for i, colour in enumerate(SHEETS):
        top = 16 + 12 * i
        if abs(x - 31.5) + 2 * abs(y - top) < 20:
            return colour + (0xFF,)
    return BACK + (0xFF,)


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                  "USDIcon.cpp")
    write_icon_source(pixel, output, "//===- codecs/usd/USDIcon.cpp - The plug-in's icon ------------------------===//",
                      "codecs/usd/USDIcon.h", "usd")


if __name__ == "__main__":
    main()
