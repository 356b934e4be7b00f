#!/usr/bin/python3
"""Turns an annotated hex file (data/*.hex) into bytes on standard output.

Each line holds hex byte pairs and "quoted" ASCII texts, then an optional
comment after '#'. A line "digest <hex pairs>" stands for the 16-byte
sample key of those bytes, computed by the walker's own digest.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from abc_walk import digest  # noqa: E402


def tokens(line):
    out = bytearray()
    line = line.split("#", 1)[0].strip()
    if line.startswith("digest "):
        return bytearray(digest(bytes.fromhex(line[len("digest "):].replace(" ", ""))))
    while line:
        if line.startswith('"'):
            end = line.index('"', 1)
            out += line[1:end].encode("ascii")
            line = line[end + 1:].strip()
        else:
            word, _, line = line.partition(" ")
            out += bytes.fromhex(word)
            line = line.strip()
    return out


def main():
    result = bytearray()
    with open(sys.argv[1], encoding="ascii") as source:
        for line in source:
            result += tokens(line)
    sys.stdout.buffer.write(bytes(result))


if __name__ == "__main__":
    main()
