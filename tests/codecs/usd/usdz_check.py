#!/usr/bin/python3
"""Reads a USDZ package with the standard zipfile module, independently of
the writer.

Usage: usdz_check.py PACKAGE   prints one JSON object:
  {"entries": [{"name", "stored", "aligned", "utf8", "size"}...],
   "testzip": null or the first bad name,
   "layers": {name: crate model or the reader's fault}}
Every .usdc entry is handed, straight from the package, to crate_reader.py.
Exits 1 when the file is not a zip archive.
"""
import json
import os
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))


def main():
    try:
        package = zipfile.ZipFile(sys.argv[1])
    except (zipfile.BadZipFile, OSError) as fault:
        print("%s: %s" % (sys.argv[1], fault), file=sys.stderr)
        return 1
    entries = []
    layers = {}
    with package:
        for info in package.infolist():
            data_offset = info.header_offset + 30 + len(info.filename.encode("utf-8")) + len(info.extra)
            entries.append({
                "name": info.filename,
                "stored": info.compress_type == zipfile.ZIP_STORED,
                "aligned": data_offset % 64 == 0,
                "utf8": bool(info.flag_bits & 0x800),
                "size": info.file_size,
            })
            if info.filename.endswith(".usdc"):
                try:
                    import crate_reader
                    layers[info.filename] = crate_reader.Reader(package.read(info)).read()
                except Exception as fault:  # noqa: BLE001 - reported to the test
                    layers[info.filename] = "fault: %s" % fault
        bad = package.testzip()
    print(json.dumps({"entries": entries, "testzip": bad, "layers": layers}, sort_keys=True))
    return 0


if __name__ == "__main__":
    sys.exit(main())
