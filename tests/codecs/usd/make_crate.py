#!/usr/bin/python3
"""Writes crate files (the binary USD layer format) from the public layout
description, with struct and lz4.block, independently of the library's
writer: the normalised model usda_grammar.py makes of a text layer becomes
a crate of the same content.

Usage:
  make_crate.py [--version 0.6.0|0.8.0|0.9.0] [--plain] [--token-chunks]
                [--block] [--foreign] [--hostile NAME] IN.usda OUT.usdc
  make_crate.py --integers SEED COUNT      prints COUNT seeded sequences

--plain writes only the forms crate_reader.py reads (0.8.0, no compressed
arrays, scalars alone inlined). Otherwise arrays of 16 integers or more are
compressed (int32 coding for int and uint, int64 coding for int64 and
uint64), real arrays of 16 or more take the integer form when every value
is a whole number and the table form when few values repeat, vectors of
small whole numbers and diagonal matrices are inlined. --token-chunks cuts
the TOKENS block into two LZ4 chunks. --block gives the first attribute
with a default a value block instead. --foreign gives the first prim a field
the model has no place for, of a value type newer than the model knows.
--hostile makes one fault:
tokens-2e40, array-2e60, jump-outside, field-past, offset-past, deep-dict,
chunk-overrun.
"""
import os
import random
import struct
import sys

import lz4.block

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import usda_grammar  # noqa: E402

TYPES = {
    "Bool": 1, "UChar": 2, "Int": 3, "UInt": 4, "Int64": 5, "UInt64": 6, "Half": 7, "Float": 8, "Double": 9,
    "String": 10, "Token": 11, "AssetPath": 12, "Matrix2d": 13, "Matrix3d": 14, "Matrix4d": 15, "Quatd": 16,
    "Quatf": 17, "Quath": 18, "Vec2d": 19, "Vec2f": 20, "Vec2h": 21, "Vec2i": 22, "Vec3d": 23, "Vec3f": 24,
    "Vec3h": 25, "Vec3i": 26, "Vec4d": 27, "Vec4f": 28, "Vec4h": 29, "Vec4i": 30, "Dictionary": 31,
    "TokenListOp": 32, "StringListOp": 33, "PathListOp": 34, "ReferenceListOp": 35, "PathVector": 40,
    "TokenVector": 41, "Specifier": 42, "Variability": 44, "VariantSelectionMap": 45, "TimeSamples": 46,
    "Payload": 47, "DoubleVector": 48, "LayerOffsetVector": 49, "StringVector": 50, "ValueBlock": 51,
    "PayloadListOp": 55, "PathExpression": 57,
}
SPECS = {"attribute": 1, "connection": 2, "prim": 6, "pseudoRoot": 7, "relationship": 8,
         "relationshipTarget": 9, "variant": 10, "variantSet": 11}
ARRAY, INLINE, COMPRESSED = 1 << 63, 1 << 62, 1 << 61
NO_INDEX = 0xFFFFFFFF
# Component storage: struct format and size per crate type's scalar kind.
KIND = {"d": ("<d", 8), "f": ("<f", 4), "h": ("<e", 2), "i": ("<i", 4)}
FIELD_TYPES = {
    "apiSchemas": "TokenListOp", "variantSetNames": "StringListOp", "inheritPaths": "PathListOp",
    "specializes": "PathListOp", "targetPaths": "PathListOp", "connectionPaths": "PathListOp",
    "references": "ReferenceListOp", "payload": "PayloadListOp", "primChildren": "TokenVector",
    "properties": "TokenVector", "variantSetChildren": "TokenVector", "variantChildren": "TokenVector",
    "targetChildren": "PathVector", "connectionChildren": "PathVector", "subLayers": "StringVector",
    "subLayerOffsets": "LayerOffsetVector", "variantSelection": "VariantSelectionMap",
}


def word(type_name, payload, array=False, inlined=False, compressed=False):
    return ((ARRAY if array else 0) | (INLINE if inlined else 0) | (COMPRESSED if compressed else 0) |
            TYPES[type_name] << 48 | (payload & (2 ** 48 - 1)))


def frame(raw, chunks=1):
    """The chunk framing: 0 and one LZ4 block, or a count and sized blocks."""
    if chunks == 1:
        return b"\0" + lz4.block.compress(raw, store_size=False)
    out = bytes([chunks])
    step = (len(raw) + chunks - 1) // chunks
    for i in range(chunks):
        block = lz4.block.compress(raw[i * step:(i + 1) * step], store_size=False)
        out += struct.pack("<i", len(block)) + block
    return out


def encode_integers(values, wide):
    """Differences from the previous value (the first from 0), the most
    common one first, 2-bit codes, then the other differences."""
    bits = 64 if wide else 32
    mod, half = 2 ** bits, 2 ** (bits - 1)
    deltas, previous = [], 0
    for v in values:
        d = (v - previous) % mod
        deltas.append(d - mod if d >= half else d)
        previous = v
    counts = {}
    for d in deltas:
        counts[d] = counts.get(d, 0) + 1
    common = max(sorted(counts), key=lambda d: counts[d]) if deltas else 0
    widths = [("<h", 2), ("<i", 4), ("<q", 8)] if wide else [("<b", 1), ("<h", 2), ("<i", 4)]
    codes = bytearray((len(values) + 3) // 4)
    rest = b""
    for i, d in enumerate(deltas):
        if d == common:
            code = 0
        else:
            code = 3
            for k, (fmt, size) in enumerate(widths[:2]):
                if -(1 << (8 * size - 1)) <= d < (1 << (8 * size - 1)):
                    code = k + 1
                    break
            rest += struct.pack(widths[code - 1][0], d)
        codes[i // 4] |= code << (2 * (i % 4))
    return struct.pack("<q" if wide else "<i", common) + bytes(codes) + rest


def compressed_ints(values, wide):
    block = frame(encode_integers(values, wide))
    return struct.pack("<Q", len(block)) + block


class Writer:
    def __init__(self, model, version, plain, token_chunks, block, hostile, foreign=False):
        self.foreign = foreign
        self.model = model
        self.version = version
        self.minor = version[1]
        self.plain = plain
        self.compress = not plain and self.minor >= 5
        self.token_chunks = token_chunks
        self.block = block
        self.hostile = hostile
        self.out = bytearray(88)
        self.tokens, self.token_index = [], {}
        self.strings, self.string_index = [], {}
        self.token("")

    def token(self, text):
        if text not in self.token_index:
            self.token_index[text] = len(self.tokens)
            self.tokens.append(text)
        return self.token_index[text]

    def string(self, text):
        t = self.token(text)
        if t not in self.string_index:
            self.string_index[t] = len(self.strings)
            self.strings.append(t)
        return self.string_index[t]

    def here(self):
        return len(self.out)

    def put(self, fmt, *values):
        self.out += struct.pack(fmt, *values)

    # --- paths --------------------------------------------------------
    def build_paths(self):
        self.children = {"/": []}
        self.path_element = {"/": ("", False)}
        for path in list(self.model) + self.value_paths():
            self.add_path(path)
        self.order = []
        stack = ["/"]
        while stack:
            p = stack.pop()
            self.order.append(p)
            stack.extend(reversed(self.children[p]))
        self.path_index = {p: i for i, p in enumerate(self.order)}

    def value_paths(self):
        paths = []
        for spec in self.model.values():
            for name, value in spec["fields"].items():
                kind = FIELD_TYPES.get(name)
                if kind == "PathListOp":
                    paths += [p for items in value.values() for p in items]
                elif kind in ("ReferenceListOp", "PayloadListOp"):
                    paths += [i["path"] for items in value.values() for i in items if i["path"]]
        return paths

    @staticmethod
    def split(path):
        """(parent, element, is property)."""
        if path.endswith("]"):
            depth = 0
            for i in range(len(path) - 1, -1, -1):
                depth += {"]": 1, "[": -1}.get(path[i], 0)
                if depth == 0:
                    return path[:i], path[i:], False
        if path.endswith("}"):
            i = path.rindex("{")
            return path[:i] or "/", path[i:], False
        dot, slash, brace = path.rfind("."), path.rfind("/"), path.rfind("}")
        if dot > max(slash, brace):
            return path[:dot], path[dot + 1:], True
        if brace > slash:
            return path[:brace + 1], path[brace + 1:], False
        return path[:slash] or "/", path[slash + 1:], False

    def add_path(self, path):
        if path in self.children:
            return
        parent, element, prop = self.split(path)
        self.add_path(parent)
        self.children[parent].append(path)
        self.children[path] = []
        self.path_element[path] = (element, prop)

    def path(self, text):
        return NO_INDEX if text == "" else self.path_index[text]

    # --- values -------------------------------------------------------
    def value(self, typed):
        name, data = typed
        array = name.endswith("[]")
        base = name[:-2] if array else name
        if base == "Dictionary":
            return self.dictionary(data)
        if array:
            return self.array(base, data)
        return self.scalar(base, data)

    @staticmethod
    def kind(base):
        if base in ("Bool", "UChar", "Int", "UInt", "Int64", "UInt64", "String", "Token", "AssetPath"):
            return None
        return {"Half": "h", "Float": "f", "Double": "d"}.get(base, base[-1])

    def element(self, base, data):
        if base in ("Bool", "UChar"):
            self.put("<B", int(data))
        elif base == "Int":
            self.put("<i", data)
        elif base == "UInt":
            self.put("<I", data)
        elif base == "Int64":
            self.put("<q", data)
        elif base == "UInt64":
            self.put("<Q", data)
        elif base == "String":
            self.put("<I", self.string(data))
        elif base in ("Token", "AssetPath"):
            self.put("<I", self.token(data))
        else:
            fmt, _ = KIND[self.kind(base)]
            items = data if isinstance(data, list) else [data]
            if base.startswith("Quat"):
                items = items[1:] + items[:1]
            for x in items:
                self.put(fmt, int(x) if fmt == "<i" else float(x))

    def scalar(self, base, data):
        if base in ("Bool", "UChar", "Int", "UInt"):
            return word(base, int(data) & 0xFFFFFFFF, inlined=True)
        if base == "Half":
            return word(base, struct.unpack("<H", struct.pack("<e", float(data)))[0], inlined=True)
        if base == "Float":
            return word(base, struct.unpack("<I", struct.pack("<f", float(data)))[0], inlined=True)
        if base == "Double":
            x = float(data)
            as_float = struct.unpack("<f", struct.pack("<f", x))[0]
            if as_float == x or x != x:
                return word(base, struct.unpack("<I", struct.pack("<f", x))[0], inlined=True)
        if base == "String":
            return word(base, self.string(data), inlined=True)
        if base in ("Token", "AssetPath"):
            return word(base, self.token(data), inlined=True)
        if not self.plain and isinstance(data, list) and not base.startswith("Quat"):
            inline = self.inlined(base, [float(x) for x in data])
            if inline is not None:
                return word(base, inline, inlined=True)
        at = self.here()
        self.element(base, data)
        return word(base, at)

    @staticmethod
    def inlined(base, xs):
        """Vectors of whole numbers in int8 and matrices with such a diagonal
        and zeros elsewhere go in the payload, one byte per component."""
        small = [x == int(x) and -128 <= x <= 127 and not (x == 0 and str(x).startswith("-")) for x in xs]
        if base.startswith("Matrix"):
            n = {4: 2, 9: 3, 16: 4}[len(xs)]
            diagonal = [xs[i * n + i] for i in range(n)]
            if any(xs[r * n + c] != 0 for r in range(n) for c in range(n) if r != c) or \
                    not all(small[i * n + i] for i in range(n)):
                return None
            return sum((int(d) & 0xFF) << (8 * i) for i, d in enumerate(diagonal))
        if not all(small):
            return None
        return sum((int(x) & 0xFF) << (8 * i) for i, x in enumerate(xs))

    def count(self, n):
        self.put("<Q" if self.minor >= 7 else "<I", n)

    def array(self, base, data):
        if not data:
            return word(base, 0, array=True)
        if self.hostile == "array-2e60" and base == "Int":
            self.hostile = None
            at = self.here()
            self.count(2 ** 60 if self.minor >= 7 else 2 ** 32 - 1)
            return word(base, at, array=True)
        at = self.here()
        self.count(len(data))
        n = len(data)
        if self.compress and n >= 16 and base in ("Int", "UInt", "Int64", "UInt64"):
            wide = base in ("Int64", "UInt64")
            self.out += compressed_ints(data, wide)
            return word(base, at, array=True, compressed=True)
        if self.compress and self.minor >= 6 and n >= 16 and base in ("Half", "Float", "Double"):
            xs = [float(x) for x in data]
            whole = all(x == x and abs(x) < 2 ** 31 and x == int(x) and not (x == 0 and str(x).startswith("-"))
                        for x in xs)
            fmt, _ = KIND[self.kind(base)]
            if whole:
                self.put("<B", ord("i"))
                self.out += compressed_ints([int(x) for x in xs], False)
                return word(base, at, array=True, compressed=True)
            table = []
            for x in data:
                if x not in table:
                    table.append(x)
            if len(table) <= n // 4:
                self.put("<B", ord("t"))
                self.put("<I", len(table))
                for x in table:
                    self.put(fmt, float(x))
                self.out += compressed_ints([table.index(x) for x in data], False)
                return word(base, at, array=True, compressed=True)
        for item in data:
            self.element(base, item)
        return word(base, at, array=True)

    def dictionary(self, entries, depth_left=0):
        words = []
        for key in sorted(entries):
            v = entries[key]
            words.append((self.string(key), self.dictionary(v) if isinstance(v, dict) else self.value(v)))
        at = self.here()
        self.put("<Q", len(words))
        for key, w in words:
            self.put("<IqQ", key, 8, w)
        return word("Dictionary", at)

    def deep_dictionary(self, levels):
        inner = word("Dictionary", 0, inlined=True)
        for _ in range(levels):
            at = self.here()
            self.put("<Q", 1)
            self.put("<IqQ", self.string("d"), 8, inner)
            inner = word("Dictionary", at)
        return inner

    def time_samples(self, samples, type_name):
        words = [self.value(v) for _, v in samples]
        times_at = self.here()
        self.put("<Q", len(samples))
        for t, _ in samples:
            self.put("<d", float(t))
        at = self.here()
        self.put("<qQ", 8, word("DoubleVector", times_at))
        self.put("<qQ", 8, len(words))
        for w in words:
            self.put("<Q", w)
        return word("TimeSamples", at)

    def list_op(self, kind, op):
        at = self.here()
        header = 0
        if "explicit" in op:
            header |= 1 | (2 if op["explicit"] else 0)
        for key, bit in (("add", 4), ("delete", 8), ("reorder", 16), ("prepend", 32), ("append", 64)):
            if op.get(key):
                header |= bit
        self.put("<B", header)
        for key in ("explicit", "add", "prepend", "append", "delete", "reorder"):
            items = op.get(key)
            if not items:
                continue
            self.put("<Q", len(items))
            for item in items:
                if kind == "TokenListOp":
                    self.put("<I", self.token(item))
                elif kind == "StringListOp":
                    self.put("<I", self.string(item))
                elif kind == "PathListOp":
                    self.put("<I", self.path(item))
                else:
                    self.put("<II", self.string(item["asset"]), self.path(item["path"]))
                    self.put("<dd", float(item["offset"]), float(item["scale"]))
                    if kind == "ReferenceListOp":
                        self.put("<Q", 0)
        return word(kind, at)

    def field(self, name, value, type_name):
        if name == "specifier":
            return word("Specifier", {"def": 0, "over": 1, "class": 2}[value], inlined=True)
        if name == "variability":
            return word("Variability", {"varying": 0, "uniform": 1}[value], inlined=True)
        if name == "timeSamples":
            return self.time_samples(value, type_name)
        if name in ("customData", "customLayerData"):
            return self.dictionary(value)
        kind = FIELD_TYPES.get(name)
        if kind is None:
            return self.value(value)
        if kind == "PayloadListOp" and self.minor < 8:
            # One payload, no layer offset, before list edits of payloads.
            item = value["explicit"][0]
            at = self.here()
            self.put("<II", self.string(item["asset"]), self.path(item["path"]))
            return word("Payload", at)
        if kind.endswith("ListOp"):
            return self.list_op(kind, value)
        at = self.here()
        if kind == "VariantSelectionMap":
            self.put("<Q", len(value))
            for k in sorted(value):
                self.put("<II", self.string(k), self.string(value[k]))
            return word(kind, at)
        self.put("<Q", len(value))
        for item in value:
            if kind == "TokenVector":
                self.put("<I", self.token(item))
            elif kind == "StringVector":
                self.put("<I", self.string(item))
            elif kind == "PathVector":
                self.put("<I", self.path(item))
            else:
                self.put("<dd", float(item[0]), float(item[1]))
        return word(kind, at)

    # --- the file -----------------------------------------------------
    def write(self):
        self.build_paths()
        for p in self.order:
            self.token(self.path_element[p][0])
        fields, field_index, fieldsets, specs = [], {}, [], []
        for path, spec in self.model.items():
            type_name = spec["fields"].get("typeName", [None, None])[1]
            entries = []
            for name, value in spec["fields"].items():
                if self.block and name == "default" and spec["spec"] == "attribute":
                    w = word("ValueBlock", 0, inlined=True)
                    self.block = False
                else:
                    w = self.field(name, value, type_name)
                if self.hostile == "offset-past" and name == "default":
                    w = (w & ~INLINE) | (2 ** 40)
                    self.hostile = None
                entries.append((self.token(name), w))
            if self.foreign and spec["spec"] == "prim":
                entries.append((self.token("assetInfo"), word("PathExpression", 0, inlined=True)))
                self.foreign = False
            if self.hostile == "deep-dict" and spec["spec"] == "pseudoRoot":
                entries.append((self.token("customLayerData"), self.deep_dictionary(200)))
                self.hostile = None
            start = len(fieldsets)
            for e in entries:
                if e not in field_index:
                    field_index[e] = len(fields)
                    fields.append(e)
                fieldsets.append(field_index[e])
            fieldsets.append(-1)
            specs.append((self.path_index[path], start, SPECS[spec["spec"]]))
        if self.hostile == "field-past":
            fieldsets[0] = len(fields) + 5
        sections = []

        def section(name, body):
            start = self.here()
            self.out += body
            sections.append((name, start, self.here() - start))

        raw = b"".join(t.encode("utf-8") + b"\0" for t in self.tokens)
        block = frame(raw, 2 if self.token_chunks or self.hostile == "chunk-overrun" else 1)
        if self.hostile == "chunk-overrun":
            block = block[:1] + struct.pack("<i", len(block)) + block[5:]
        declared = 2 ** 40 if self.hostile == "tokens-2e40" else len(self.tokens)
        section("TOKENS", struct.pack("<QQQ", declared, len(raw), len(block)) + block)
        section("STRINGS", struct.pack("<Q", len(self.strings)) + b"".join(struct.pack("<I", s) for s in self.strings))
        reps = frame(b"".join(struct.pack("<Q", w) for _, w in fields))
        section("FIELDS", struct.pack("<Q", len(fields)) + compressed_ints([n for n, _ in fields], False) +
                struct.pack("<Q", len(reps)) + reps)
        section("FIELDSETS", struct.pack("<Q", len(fieldsets)) + compressed_ints(fieldsets, False))
        section("PATHS", self.paths_section())
        section("SPECS", struct.pack("<Q", len(specs)) + compressed_ints([s[0] for s in specs], False) +
                compressed_ints([s[1] for s in specs], False) + compressed_ints([s[2] for s in specs], False))
        toc = self.here()
        self.put("<Q", len(sections))
        for name, start, size in sections:
            self.out += name.encode("ascii").ljust(16, b"\0")
            self.put("<QQ", start, size)
        self.out[0:8] = b"PXR-USDC"
        self.out[8:11] = bytes(self.version)
        self.out[16:24] = struct.pack("<Q", toc)
        return bytes(self.out)

    def paths_section(self):
        n = len(self.order)
        position = {p: i for i, p in enumerate(self.order)}
        parent_of = {c: p for p, cs in self.children.items() for c in cs}
        indexes, elements, jumps = [], [], []
        for i, p in enumerate(self.order):
            indexes.append(self.path_index[p])
            element, prop = self.path_element[p]
            t = self.token(element)
            elements.append(-t if prop else t)
            siblings = self.children[parent_of[p]] if p in parent_of else [p]
            k = siblings.index(p)
            has_sibling = k + 1 < len(siblings)
            has_child = bool(self.children[p])
            if has_child and has_sibling:
                jumps.append(position[siblings[k + 1]] - i)
            elif has_child:
                jumps.append(-1)
            elif has_sibling:
                jumps.append(0)
            else:
                jumps.append(-2)
        if self.hostile == "jump-outside":
            for i, j in enumerate(jumps):
                if j > 0:
                    jumps[i] = n + 100
                    break
            else:
                jumps[0] = n + 100
        return struct.pack("<QQ", n, n) + compressed_ints(indexes, False) + compressed_ints(elements, False) + \
            compressed_ints(jumps, False)


def integer_sequences(seed, count):
    """Seeded sequences hitting the common difference and every code width:
    "32|64 <values> <hex of the framed coding>" per line."""
    rng = random.Random(seed)
    for k in range(count):
        wide = k % 2 == 1
        bits = 64 if wide else 32
        n = rng.randrange(0, 200)
        values, v = [], 0
        limits = [2 ** 15, 2 ** 31, 2 ** 63] if wide else [2 ** 7, 2 ** 15, 2 ** 31]
        for _ in range(n):
            pick = rng.randrange(5)
            if pick < 2:
                v += 3
            else:
                v += rng.randrange(-limits[pick - 2], limits[pick - 2])
            v = (v + 2 ** (bits - 1)) % 2 ** bits - 2 ** (bits - 1)
            values.append(v)
        print("%d %s %s" % (bits, ",".join(map(str, values)) or "-", frame(encode_integers(values, wide)).hex()))


def main():
    args = sys.argv[1:]
    if args[:1] == ["--integers"]:
        integer_sequences(int(args[1]), int(args[2]))
        return 0
    version, plain, chunks, block, hostile, foreign = (0, 9, 0), False, False, False, None, False
    while args and args[0].startswith("--"):
        option = args.pop(0)
        if option == "--version":
            version = tuple(int(x) for x in args.pop(0).split("."))
        elif option == "--plain":
            plain, version = True, (0, 8, 0)
        elif option == "--token-chunks":
            chunks = True
        elif option == "--block":
            block = True
        elif option == "--foreign":
            foreign = True
        elif option == "--hostile":
            hostile = args.pop(0)
        else:
            print(__doc__, file=sys.stderr)
            return 2
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    with open(args[0], encoding="utf-8") as f:
        model = usda_grammar.normalise(usda_grammar.parse(f.read()))
    data = Writer(model, version, plain, chunks, block, hostile, foreign).write()
    with open(args[1], "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
