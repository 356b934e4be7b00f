#!/usr/bin/python3
"""A structural reader of crate files (the binary USD layer format), written
from the public description of the format with struct and lz4.block.

Usage: crate_reader.py FILE...   prints one normalised model (usd_model.py)
per file; exits 1 with a message on the first structural fault.

Checked on the way: the bootstrap "PXR-USDC", the version and the table of
contents offset; every section inside the file; every token, string, field,
field-set and path index in range; every field set terminated; the path
tree consistent (jumps inside the table, every path entered once, parents
before children, property and target elements only where they may be).
"""
import json
import os
import struct
import sys

import lz4.block

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import usd_model  # noqa: E402


class Fault(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Fault(message)


TYPE_NAMES = {
    1: "Bool", 2: "UChar", 3: "Int", 4: "UInt", 5: "Int64", 6: "UInt64", 7: "Half", 8: "Float", 9: "Double",
    10: "String", 11: "Token", 12: "AssetPath", 13: "Matrix2d", 14: "Matrix3d", 15: "Matrix4d", 16: "Quatd",
    17: "Quatf", 18: "Quath", 19: "Vec2d", 20: "Vec2f", 21: "Vec2h", 22: "Vec2i", 23: "Vec3d", 24: "Vec3f",
    25: "Vec3h", 26: "Vec3i", 27: "Vec4d", 28: "Vec4f", 29: "Vec4h", 30: "Vec4i", 31: "Dictionary",
    32: "TokenListOp", 33: "StringListOp", 34: "PathListOp", 35: "ReferenceListOp", 40: "PathVector",
    41: "TokenVector", 42: "Specifier", 44: "Variability", 45: "VariantSelectionMap", 46: "TimeSamples",
    48: "DoubleVector", 49: "LayerOffsetVector", 50: "StringVector", 51: "ValueBlock", 55: "PayloadListOp",
}
SPEC_TYPES = {1: "attribute", 2: "connection", 6: "prim", 7: "pseudoRoot", 8: "relationship",
              9: "relationshipTarget", 10: "variant", 11: "variantSet"}
COMPONENT_FORMAT = {"half": ("<e", 2), "float": ("<f", 4), "double": ("<d", 8), "int": ("<i", 4)}
SCALAR_FORMAT = {"Bool": ("<B", 1), "UChar": ("<B", 1), "Int": ("<i", 4), "UInt": ("<I", 4),
                 "Int64": ("<q", 8), "UInt64": ("<Q", 8), "Half": ("<e", 2), "Float": ("<f", 4),
                 "Double": ("<d", 8)}


def decompress_chunks(data, expected):
    check(len(data) >= 1, "empty compressed block")
    chunks = data[0]
    if chunks == 0:
        out = lz4.block.decompress(bytes(data[1:]), uncompressed_size=expected)
    else:
        out, pos = b"", 1
        for _ in range(chunks):
            check(pos + 4 <= len(data), "chunk header past the block")
            size = struct.unpack_from("<i", data, pos)[0]
            pos += 4
            check(0 <= size and pos + size <= len(data), "chunk past the block")
            out += lz4.block.decompress(bytes(data[pos:pos + size]), uncompressed_size=expected - len(out))
            pos += size
    check(len(out) == expected, "decompressed %d bytes, expected %d" % (len(out), expected))
    return out


def decode_integers(data, count):
    """Integer coding: common difference, 2-bit codes, the differences."""
    codes_size = (count + 3) // 4
    # The decoded size is at most 4 + codes + 4 per value; lz4 needs a bound.
    raw = lz4_block_any(data, 4 + codes_size + 4 * count)
    check(len(raw) >= 4 + codes_size, "integer block too short")
    common = struct.unpack_from("<i", raw, 0)[0]
    pos = 4 + codes_size
    values, previous = [], 0
    for i in range(count):
        code = (raw[4 + i // 4] >> (2 * (i % 4))) & 3
        if code == 0:
            delta = common
        else:
            fmt, size = {1: ("<b", 1), 2: ("<h", 2), 3: ("<i", 4)}[code]
            check(pos + size <= len(raw), "integer differences past the block")
            delta = struct.unpack_from(fmt, raw, pos)[0]
            pos += size
        previous = (previous + delta + 2 ** 31) % 2 ** 32 - 2 ** 31
        values.append(previous)
    check(pos == len(raw), "integer block has %d bytes left over" % (len(raw) - pos))
    return values


def lz4_block_any(data, bound):
    """One framed block whose decoded size is only bounded (lz4.block then
    answers what the block holds)."""
    check(len(data) >= 1, "empty compressed block")
    check(data[0] == 0, "integer blocks come in one chunk")
    return lz4.block.decompress(bytes(data[1:]), uncompressed_size=max(bound, 1))


class Reader:
    def __init__(self, data):
        self.data = data

    def u64(self, pos):
        check(pos + 8 <= len(self.data), "read past the end at %d" % pos)
        return struct.unpack_from("<Q", self.data, pos)[0]

    def u32(self, pos):
        check(pos + 4 <= len(self.data), "read past the end at %d" % pos)
        return struct.unpack_from("<I", self.data, pos)[0]

    def read(self):
        d = self.data
        check(len(d) >= 88, "shorter than the bootstrap")
        check(d[:8] == b"PXR-USDC", "no PXR-USDC bootstrap")
        check(tuple(d[8:11]) == (0, 8, 0), "version %d.%d.%d, expected 0.8.0" % tuple(d[8:11]))
        toc = struct.unpack_from("<q", d, 16)[0]
        check(88 <= toc < len(d), "table of contents offset %d outside the file" % toc)
        count = self.u64(toc)
        check(toc + 8 + count * 32 == len(d), "the table of contents does not end the file")
        self.sections = {}
        for i in range(count):
            at = toc + 8 + i * 32
            name = d[at:at + 16].split(b"\0")[0].decode("ascii")
            start, size = struct.unpack_from("<qq", d, at + 16)
            check(88 <= start and size >= 0 and start + size <= toc, "section %s outside the file" % name)
            check(name not in self.sections, "section %s twice" % name)
            self.sections[name] = (start, size)
        for name in ("TOKENS", "STRINGS", "FIELDS", "FIELDSETS", "PATHS", "SPECS"):
            check(name in self.sections, "no %s section" % name)
        self.read_tokens()
        self.read_strings()
        self.read_fields()
        self.read_fieldsets()
        self.read_paths()
        self.read_specs()
        return self.model()

    def section_reader(self, name):
        start, size = self.sections[name]
        end = start + size
        pos = [start]

        def take(n):
            check(pos[0] + n <= end, "%s: read past the section" % name)
            out = self.data[pos[0]:pos[0] + n]
            pos[0] += n
            return out

        def done():
            check(pos[0] == end, "%s: %d bytes left over" % (name, end - pos[0]))

        return take, done

    def read_tokens(self):
        take, done = self.section_reader("TOKENS")
        count, raw_size, comp_size = struct.unpack("<QQQ", take(24))
        raw = decompress_chunks(take(comp_size), raw_size)
        done()
        check(raw.endswith(b"\0") or count == 0, "tokens not terminated")
        self.tokens = [t.decode("utf-8") for t in raw.split(b"\0")[:-1]]
        check(len(self.tokens) == count, "%d tokens, expected %d" % (len(self.tokens), count))

    def token(self, index):
        check(0 <= index < len(self.tokens), "token index %d out of range" % index)
        return self.tokens[index]

    def read_strings(self):
        take, done = self.section_reader("STRINGS")
        count = struct.unpack("<Q", take(8))[0]
        self.strings = [self.token(i) for i in struct.unpack("<%dI" % count, take(4 * count))]
        done()

    def string(self, index):
        check(0 <= index < len(self.strings), "string index %d out of range" % index)
        return self.strings[index]

    def read_ints(self, take, count):
        size = struct.unpack("<Q", take(8))[0]
        return decode_integers(take(size), count)

    def read_fields(self):
        take, done = self.section_reader("FIELDS")
        count = struct.unpack("<Q", take(8))[0]
        names = self.read_ints(take, count)
        size = struct.unpack("<Q", take(8))[0]
        reps = decompress_chunks(take(size), 8 * count)
        done()
        self.fields = [(self.token(n), struct.unpack_from("<Q", reps, 8 * i)[0]) for i, n in enumerate(names)]

    def read_fieldsets(self):
        take, done = self.section_reader("FIELDSETS")
        count = struct.unpack("<Q", take(8))[0]
        self.fieldsets = self.read_ints(take, count)
        done()
        check(not self.fieldsets or self.fieldsets[-1] == -1, "the last field set is not terminated")
        for i in self.fieldsets:
            check(i == -1 or 0 <= i < len(self.fields), "field index %d out of range" % i)

    def read_paths(self):
        take, done = self.section_reader("PATHS")
        count = struct.unpack("<Q", take(8))[0]
        encoded = struct.unpack("<Q", take(8))[0]
        check(encoded == count, "%d tree entries for %d paths" % (encoded, count))
        indexes = self.read_ints(take, count)
        elements = self.read_ints(take, count)
        jumps = self.read_ints(take, count)
        done()
        self.paths = [None] * count
        visited = [False] * count

        def walk(start, parent):
            i = start
            while True:
                check(0 <= i < count, "tree entry %d out of range" % i)
                check(not visited[i], "tree entry %d entered twice" % i)
                visited[i] = True
                index = indexes[i]
                check(0 <= index < count, "path index %d out of range" % index)
                check(self.paths[index] is None, "path %d defined twice" % index)
                if parent is None:
                    check(i == 0, "the root is not the first entry")
                    path = "/"
                else:
                    element = elements[i]
                    name = self.token(abs(element))
                    if element < 0:
                        check(parent != "/" and "." not in parent.split("/")[-1], "property under %s" % parent)
                        path = parent + "." + name
                    elif name.startswith("["):
                        check("." in parent.split("/")[-1] and not parent.endswith("]"), "target under %s" % parent)
                        path = parent + name
                    elif name.startswith("{"):
                        check(parent != "/", "variant selection under the root")
                        path = parent + name
                    else:
                        check("." not in parent.split("/")[-1] and not parent.endswith("=}"),
                              "prim %s under %s" % (name, parent))
                        if parent == "/":
                            path = "/" + name
                        elif parent.endswith("}"):
                            path = parent + name
                        else:
                            path = parent + "/" + name
                self.paths[index] = path
                jump = jumps[i]
                check(jump >= -2, "bad jump %d" % jump)
                has_child = jump > 0 or jump == -1
                has_sibling = jump >= 0
                if has_child:
                    if has_sibling:
                        check(i + jump < count and jump > 1, "sibling jump %d out of range" % jump)
                        walk(i + jump, parent)
                    check(i + 1 < count, "child entry out of range")
                    walk(i + 1, path)
                    return
                if has_sibling:
                    check(parent is not None, "the root has a sibling")
                    i += 1
                    continue
                return

        if count:
            walk(0, None)
        check(all(visited), "tree entries never reached")

    def path(self, index):
        if index == 0xFFFFFFFF:
            return ""
        check(0 <= index < len(self.paths), "path index %d out of range" % index)
        return self.paths[index]

    def read_specs(self):
        take, done = self.section_reader("SPECS")
        count = struct.unpack("<Q", take(8))[0]
        paths = self.read_ints(take, count)
        sets = self.read_ints(take, count)
        types = self.read_ints(take, count)
        done()
        self.specs = []
        for p, s, t in zip(paths, sets, types):
            check(0 <= s < len(self.fieldsets), "field set index %d out of range" % s)
            check(s == 0 or self.fieldsets[s - 1] == -1, "field set %d starts inside another" % s)
            check(t in SPEC_TYPES, "spec type %d" % t)
            fields = []
            i = s
            while True:
                check(i < len(self.fieldsets), "field set %d not terminated" % s)
                if self.fieldsets[i] == -1:
                    break
                fields.append(self.fields[self.fieldsets[i]])
                i += 1
            self.specs.append((self.path(p), SPEC_TYPES[t], fields))

    # --- values -------------------------------------------------------
    def value(self, word, type_hint=None):
        array = bool(word >> 63 & 1)
        inlined = bool(word >> 62 & 1)
        compressed = bool(word >> 61 & 1)
        check(not compressed, "compressed values are not written by this writer")
        code = word >> 48 & 0xFF
        check(code in TYPE_NAMES, "value type %d" % code)
        name = TYPE_NAMES[code]
        payload = word & (2 ** 48 - 1)
        if name in usd_model.CRATE_TYPES:
            kind, n = usd_model.CRATE_TYPES[name]
            if array:
                if payload == 0:
                    return [name + "[]", []]
                count = self.u64(payload)
                pos = payload + 8
                items = []
                for _ in range(count):
                    element, pos = self.element(name, kind, n, pos)
                    items.append(element)
                return [name + "[]", items]
            if inlined:
                return [name, self.inline(name, kind, payload)]
            element, _ = self.element(name, kind, n, payload)
            return [name, element]
        check(not array, "array of %s" % name)
        if name == "ValueBlock":
            return ["ValueBlock", None]
        if name == "Dictionary":
            return self.dictionary(payload)
        if name == "Specifier":
            return {0: "def", 1: "over", 2: "class"}[payload]
        if name == "Variability":
            return {0: "varying", 1: "uniform"}[payload]
        if name == "TokenVector":
            return [self.token(self.u32(payload + 8 + 4 * i)) for i in range(self.u64(payload))]
        if name == "StringVector":
            return [self.string(self.u32(payload + 8 + 4 * i)) for i in range(self.u64(payload))]
        if name == "PathVector":
            return [self.path(self.u32(payload + 8 + 4 * i)) for i in range(self.u64(payload))]
        if name == "DoubleVector":
            return [usd_model.real(struct.unpack_from("<d", self.data, payload + 8 + 8 * i)[0], "double")
                    for i in range(self.u64(payload))]
        if name == "LayerOffsetVector":
            return [[usd_model.real(x, "double") for x in struct.unpack_from("<dd", self.data, payload + 8 + 16 * i)]
                    for i in range(self.u64(payload))]
        if name == "VariantSelectionMap":
            pairs = {}
            for i in range(self.u64(payload)):
                k, v = struct.unpack_from("<II", self.data, payload + 8 + 8 * i)
                pairs[self.string(k)] = self.string(v)
            return pairs
        if name == "TimeSamples":
            return self.time_samples(payload)
        if name.endswith("ListOp"):
            return self.list_op(name, payload)
        raise Fault("no reading of %s" % name)

    def inline(self, name, kind, payload):
        if name == "Double":
            return usd_model.real(struct.unpack("<f", struct.pack("<I", payload & 0xFFFFFFFF))[0], "double")
        if name == "Float":
            return usd_model.real(struct.unpack("<f", struct.pack("<I", payload & 0xFFFFFFFF))[0], "float")
        if name == "Half":
            return usd_model.real(struct.unpack("<e", struct.pack("<H", payload & 0xFFFF))[0], "half")
        if name == "String":
            return self.string(payload)
        if name in ("Token", "AssetPath"):
            return self.token(payload)
        if name == "Int":
            return struct.unpack("<i", struct.pack("<I", payload & 0xFFFFFFFF))[0]
        if name == "Bool":
            check(payload in (0, 1), "bool %d" % payload)
            return bool(payload)
        return int(payload)

    def element(self, name, kind, n, pos):
        if kind == "str":
            index = self.u32(pos)
            return (self.string(index) if name == "String" else self.token(index)), pos + 4
        if n == 1:
            fmt, size = SCALAR_FORMAT[name]
            check(pos + size <= len(self.data), "value past the end")
            return usd_model.component(struct.unpack_from(fmt, self.data, pos)[0], kind), pos + size
        fmt, size = COMPONENT_FORMAT[kind]
        check(pos + size * n <= len(self.data), "value past the end")
        values = [usd_model.component(struct.unpack_from(fmt, self.data, pos + size * i)[0], kind)
                  for i in range(n)]
        if name.startswith("Quat"):
            values = values[3:] + values[:3]
        return values, pos + size * n

    def dictionary(self, payload):
        entries = {}
        pos = payload + 8
        for _ in range(self.u64(payload)):
            key = self.string(self.u32(pos))
            jump = struct.unpack_from("<q", self.data, pos + 4)[0]
            word = self.u64(pos + 4 + jump)
            entries[key] = self.value(word)
            pos += 4 + 16
        return entries

    def time_samples(self, payload):
        jump = struct.unpack_from("<q", self.data, payload)[0]
        times_word = self.u64(payload + jump)
        check(TYPE_NAMES.get(times_word >> 48 & 0xFF) == "DoubleVector", "times are not a double vector")
        times = self.value(times_word)
        at = payload + jump + 8
        jump2 = struct.unpack_from("<q", self.data, at)[0]
        at += jump2
        count = self.u64(at)
        check(count == len(times), "%d values for %d times" % (count, len(times)))
        return [[times[i], self.value(self.u64(at + 8 + 8 * i))] for i in range(count)]

    def list_op(self, name, payload):
        header = self.data[payload]
        pos = payload + 1
        lists = {}
        order = [("explicit", 2), ("add", 4), ("prepend", 32), ("append", 64), ("delete", 8), ("reorder", 16)]
        for key, bit in order:
            if not header & bit:
                if key == "explicit" and header & 1:
                    lists["explicit"] = []
                continue
            count = self.u64(pos)
            pos += 8
            items = []
            for _ in range(count):
                if name in ("ReferenceListOp", "PayloadListOp"):
                    asset, prim = struct.unpack_from("<II", self.data, pos)
                    offset, scale = struct.unpack_from("<dd", self.data, pos + 8)
                    pos += 24
                    if name == "ReferenceListOp":
                        check(self.u64(pos) == 0, "reference custom data")
                        pos += 8
                    items.append({"asset": self.string(asset), "path": self.path(prim),
                                  "offset": usd_model.real(offset, "double"), "scale": usd_model.real(scale, "double")})
                else:
                    index = self.u32(pos)
                    pos += 4
                    items.append({"TokenListOp": self.token, "StringListOp": self.string,
                                  "PathListOp": self.path}[name](index))
            lists[key] = items
        return usd_model.list_op(lists)

    def model(self):
        model = {}
        for path, kind, fields in self.specs:
            check(path not in model, "two specs at %s" % path)
            out = {}
            for name, word in fields:
                check(name not in out, "field %s twice on %s" % (name, path))
                out[name] = self.value(word)
            model[path] = {"spec": kind, "fields": out}
        return model


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    for name in sys.argv[1:]:
        try:
            with open(name, "rb") as f:
                model = Reader(f.read()).read()
        except (Fault, struct.error, lz4.block.LZ4BlockError, KeyError, UnicodeDecodeError) as fault:
            print("%s: %s" % (name, fault), file=sys.stderr)
            return 1
        print(json.dumps(model, sort_keys=True))
    return 0


if __name__ == "__main__":
    sys.exit(main())
