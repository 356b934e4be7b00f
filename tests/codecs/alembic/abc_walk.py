#!/usr/bin/python3
"""Independent structural reader of Ogawa-container Alembic archives.

Reads an archive from standard input and prints a canonical JSON tree: the
container header, archive and library version, archive metadata, time
samplings, indexed metadata, and every object and property with its header
fields and samples (key, dimensions, bytes as hex, data position). Standard
library only; written from the published container and core layout.
"""
import json
import struct
import sys

DATA_FLAG = 1 << 63
PODS = ["bool", "uint8", "int8", "uint16", "int16", "uint32", "int32", "uint64", "int64",
        "float16", "float32", "float64", "string", "wstring"]


class Archive:
    def __init__(self, raw):
        self.raw = raw
        if raw[0:5] != b"Ogawa":
            raise ValueError("not an Ogawa file")
        self.frozen = raw[5]
        self.version = (raw[6] << 8) | raw[7]
        (self.root,) = struct.unpack_from("<Q", raw, 8)

    def group(self, pos):
        if pos == 0:
            return []
        (count,) = struct.unpack_from("<Q", self.raw, pos)
        return list(struct.unpack_from("<%dQ" % count, self.raw, pos + 8))

    def data(self, child):
        if not child & DATA_FLAG:
            raise ValueError("group where data was expected")
        pos = child & ~DATA_FLAG
        if pos == 0:
            return b""
        (size,) = struct.unpack_from("<Q", self.raw, pos)
        return self.raw[pos + 8:pos + 8 + size]


def parse_metadata(text):
    if not text:
        return {}
    result = {}
    for pair in text.split(";"):
        key, _, value = pair.partition("=")
        result[key] = value
    return result


def read_sized(buf, pos, hint):
    fmt = ["<B", "<H", "<I"][hint]
    (value,) = struct.unpack_from(fmt, buf, pos)
    return value, pos + struct.calcsize(fmt)


def property_headers(buf, indexed):
    pos = 0
    headers = []
    while pos < len(buf):
        (info,) = struct.unpack_from("<I", buf, pos)
        pos += 4
        ptype = info & 3
        hint = (info >> 2) & 3
        header = {}
        if ptype == 0:
            header["kind"] = "compound"
        else:
            header["kind"] = "scalar" if ptype == 1 else "array"
            header["scalarLike"] = ptype == 3
            header["pod"] = PODS[(info >> 4) & 0xF]
            header["extent"] = (info >> 12) & 0xFF
            header["homogenous"] = bool(info & 0x400)
            header["samples"], pos = read_sized(buf, pos, hint)
            if info & 0x200:
                header["firstChanged"], pos = read_sized(buf, pos, hint)
                header["lastChanged"], pos = read_sized(buf, pos, hint)
            elif info & 0x800:
                header["firstChanged"] = header["lastChanged"] = 0
            else:
                header["firstChanged"], header["lastChanged"] = 1, header["samples"] - 1
            header["timeSampling"] = 0
            if info & 0x100:
                header["timeSampling"], pos = read_sized(buf, pos, hint)
        size, pos = read_sized(buf, pos, hint)
        header["name"] = buf[pos:pos + size].decode("utf-8")
        pos += size
        index = (info >> 20) & 0xFF
        if index == 0xFF:
            size, pos = read_sized(buf, pos, hint)
            text = buf[pos:pos + size].decode("utf-8")
            pos += size
        else:
            text = indexed[index]
        header["metaData"] = parse_metadata(text)
        headers.append(header)
    return headers


def digest(data):
    """MurmurHash3 x64 128, seed 0, as the layout keys samples."""
    mask = (1 << 64) - 1
    c1, c2 = 0x87C37B91114253D5, 0x4CF5AD432745937F

    def rotl(x, r):
        return ((x << r) | (x >> (64 - r))) & mask

    def fmix(k):
        k ^= k >> 33
        k = (k * 0xFF51AFD7ED558CCD) & mask
        k ^= k >> 33
        k = (k * 0xC4CEB9FE1A85EC53) & mask
        return k ^ (k >> 33)

    h1 = h2 = 0
    n = len(data)
    for i in range(n // 16):
        k1, k2 = struct.unpack_from("<QQ", data, 16 * i)
        k1 = (rotl((k1 * c1) & mask, 31) * c2) & mask
        h1 = ((rotl(h1 ^ k1, 27) + h2) * 5 + 0x52DCE729) & mask
        k2 = (rotl((k2 * c2) & mask, 33) * c1) & mask
        h2 = ((rotl(h2 ^ k2, 31) + h1) * 5 + 0x38495AB5) & mask
    tail = data[16 * (n // 16):]
    if len(tail) > 8:
        k2 = int.from_bytes(tail[8:], "little")
        h2 ^= (rotl((k2 * c2) & mask, 33) * c1) & mask
    if tail:
        k1 = int.from_bytes(tail[:8], "little")
        h1 ^= (rotl((k1 * c1) & mask, 31) * c2) & mask
    h1 ^= n
    h2 ^= n
    h1 = (h1 + h2) & mask
    h2 = (h2 + h1) & mask
    h1, h2 = fmix(h1), fmix(h2)
    h1 = (h1 + h2) & mask
    h2 = (h2 + h1) & mask
    return struct.pack("<QQ", h1, h2)


def sample(archive, child):
    pos = child & ~DATA_FLAG
    raw = archive.data(child)
    if not raw:
        return {"position": pos, "empty": True}
    key, body = raw[:16], raw[16:]
    return {"position": pos, "key": key.hex(), "keyMatches": key == digest(body), "bytes": body.hex()}


def walk_compound(archive, pos, indexed):
    children = archive.group(pos)
    if not children:
        return []
    headers = property_headers(archive.data(children[-1]), indexed)
    result = []
    for header, child in zip(headers, children[:-1]):
        if header["kind"] == "compound":
            header["properties"] = walk_compound(archive, child, indexed)
        else:
            entries = archive.group(child)
            if header["kind"] == "scalar":
                header["sampleData"] = [sample(archive, c) for c in entries]
            else:
                header["sampleData"] = []
                for i in range(0, len(entries), 2):
                    entry = sample(archive, entries[i])
                    dims = archive.data(entries[i + 1])
                    entry["dimensions"] = list(struct.unpack("<%dQ" % (len(dims) // 8), dims)) if dims else None
                    header["sampleData"].append(entry)
        result.append(header)
    return result


def walk_object(archive, pos, indexed, name, meta):
    children = archive.group(pos)
    headers_raw = archive.data(children[-1])
    body = headers_raw[:-32]
    hashes = headers_raw[-32:]
    heads = []
    p = 0
    while p < len(body):
        (size,) = struct.unpack_from("<I", body, p)
        p += 4
        child_name = body[p:p + size].decode("utf-8")
        p += size
        index = body[p]
        p += 1
        if index == 0xFF:
            (size,) = struct.unpack_from("<I", body, p)
            p += 4
            text = body[p:p + size].decode("utf-8")
            p += size
        else:
            text = indexed[index]
        heads.append((child_name, parse_metadata(text)))
    return {
        "name": name,
        "metaData": meta,
        "hashes": hashes.hex(),
        "properties": walk_compound(archive, children[0], indexed),
        "children": [walk_object(archive, c, indexed, n, m) for (n, m), c in zip(heads, children[1:-1])],
    }


def main():
    archive = Archive(sys.stdin.buffer.read())
    root = archive.group(archive.root)
    (archive_version,) = struct.unpack("<i", archive.data(root[0]))
    if archive_version != 0:
        raise ValueError("unknown archive version %d" % archive_version)
    (library_version,) = struct.unpack("<i", archive.data(root[1]))
    meta = archive.data(root[3]).decode("utf-8")
    ts_raw = archive.data(root[4])
    samplings = []
    p = 0
    while p < len(ts_raw):
        max_samples, per_cycle, count = struct.unpack_from("<IdI", ts_raw, p)
        p += 16
        times = list(struct.unpack_from("<%dd" % count, ts_raw, p))
        p += 8 * count
        samplings.append({"maxSamples": max_samples, "timePerCycle": per_cycle, "times": times})
    idx_raw = archive.data(root[5])
    indexed = [""]
    p = 0
    while p < len(idx_raw):
        size = idx_raw[p]
        indexed.append(idx_raw[p + 1:p + 1 + size].decode("utf-8"))
        p += 1 + size
    tree = {
        "frozen": archive.frozen,
        "version": archive.version,
        "rootPosition": archive.root,
        "rootChildren": len(root),
        "archiveVersion": archive_version,
        "libraryVersion": library_version,
        "archiveMetaData": parse_metadata(meta),
        "timeSamplings": samplings,
        "indexedMetaData": indexed[1:],
        "top": walk_object(archive, root[2], indexed, "ABC", parse_metadata(meta)),
    }
    json.dump(tree, sys.stdout, sort_keys=True, indent=1)


if __name__ == "__main__":
    main()
