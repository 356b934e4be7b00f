#!/usr/bin/python3
"""Writes USDZ packages with python's zipfile: stored entries in the order
given, each entry's data aligned to 64 bytes by a padding record in the
extra field (header offset + 30 + name length + extra length = 0 mod 64).

Usage: make_usdz.py [--misaligned] [--deflate NAME] [--bad-crc NAME]
                    [--huge NAME] OUT.usdz NAME=FILE...

--misaligned leaves the data where it falls; --deflate compresses one entry;
--bad-crc changes a byte of one entry's data after its CRC-32 was written;
--huge declares one entry 4 GiB - 2 bytes long in both headers.
"""
import struct
import sys
import zipfile

PADDING_ID = 0x1986


def aligned_extra(offset, name):
    pad = -(offset + 30 + len(name.encode("utf-8"))) % 64
    if 0 < pad < 4:
        pad += 64
    return b"" if pad == 0 else struct.pack("<HH", PADDING_ID, pad - 4) + b"\0" * (pad - 4)


def main():
    args = sys.argv[1:]
    misaligned, deflate, bad_crc, huge = False, None, None, None
    while args and args[0].startswith("--"):
        option = args.pop(0)
        if option == "--misaligned":
            misaligned = True
        elif option == "--deflate":
            deflate = args.pop(0)
        elif option == "--bad-crc":
            bad_crc = args.pop(0)
        elif option == "--huge":
            huge = args.pop(0)
        else:
            print(__doc__, file=sys.stderr)
            return 2
    if len(args) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    out = args.pop(0)
    with open(out, "wb") as f, zipfile.ZipFile(f, "w") as z:
        for spec in args:
            name, source = spec.split("=", 1)
            with open(source, "rb") as s:
                data = s.read()
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED if name == deflate else zipfile.ZIP_STORED
            # A one-byte shift puts the data off the 64-byte grid.
            info.extra = b"" if misaligned else aligned_extra(f.tell(), name)
            if misaligned and (f.tell() + 30 + len(name.encode("utf-8"))) % 64 == 0:
                info.extra = struct.pack("<HH", PADDING_ID, 1) + b"\0"
            z.writestr(info, data)
    blob = bytearray(open(out, "rb").read())
    with zipfile.ZipFile(out) as z:
        for info in z.infolist():
            local = info.header_offset
            n, e = struct.unpack_from("<HH", blob, local + 26)
            data_at = local + 30 + n + e
            if info.filename == bad_crc and info.file_size:
                blob[data_at] ^= 0xFF
            if info.filename == huge:
                struct.pack_into("<II", blob, local + 18, 0xFFFFFFFE, 0xFFFFFFFE)
    if huge is not None:
        # The central record of the entry: its sizes at 20 and 24.
        at = 0
        while True:
            at = blob.find(b"PK\x01\x02", at)
            if at < 0:
                break
            n = struct.unpack_from("<H", blob, at + 28)[0]
            if blob[at + 46:at + 46 + n].decode("utf-8") == huge:
                struct.pack_into("<II", blob, at + 20, 0xFFFFFFFE, 0xFFFFFFFE)
            at += 46
    open(out, "wb").write(bytes(blob))
    return 0


if __name__ == "__main__":
    sys.exit(main())
