#!/usr/bin/python3
"""A recogniser and parser of USDA text, written from the published USDA
grammar (not from our writer): layer header and metadata, prim specs with
their specifiers, types and metadata, attribute and relationship specs with
list edits, time samples and connections, variant sets, and the value forms
(numbers, strings, asset paths, paths, tuples, lists, dictionaries, layer
offsets).

Usage: usda_grammar.py FILE...   prints one JSON model per file and exits 1
with a message naming file, line and reason on the first refusal.

On the way every prim and property name is checked against the identifier
grammar, no prim may declare a property twice and no two children of one
parent may share a name. The model is normalised: specs by path, each with
its kind and fields in the form of usd_model.py, which crate_reader.py
produces from crate files.
"""
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import usd_model  # noqa: E402

IDENT = r"[A-Za-z_][A-Za-z0-9_]*"
IDENT_RE = re.compile(r"^%s$" % IDENT)
NAMESPACED_RE = re.compile(r"^%s(:%s)*$" % (IDENT, IDENT))
NUMBER_RE = re.compile(r"-?(?:inf|nan|(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?)")
WORD_RE = re.compile(r"%s(?::%s)*" % (IDENT, IDENT))
LIST_OPS = ("add", "append", "delete", "prepend", "reorder")
SPECIFIERS = ("def", "over", "class")


class Refusal(Exception):
    pass


class Token:
    def __init__(self, kind, text, line):
        self.kind, self.text, self.line = kind, text, line

    def __repr__(self):
        return "%s %r" % (self.kind, self.text)


STRING_ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\", '"': '"', "'": "'", "0": "\0",
                  "a": "\a", "b": "\b", "f": "\f", "v": "\v"}


def unescape(body, line):
    out = bytearray()
    raw = body.encode("utf-8")
    i = 0
    while i < len(raw):
        c = raw[i]
        if c == 0x5C:  # backslash
            if i + 1 >= len(raw):
                raise Refusal("line %d: dangling escape" % line)
            n = chr(raw[i + 1])
            if n == "x":
                digits = raw[i + 2:i + 4].decode("ascii", "replace")
                if not re.match(r"^[0-9a-fA-F]{2}$", digits):
                    raise Refusal("line %d: bad \\x escape" % line)
                out.append(int(digits, 16))
                i += 4
                continue
            if n not in STRING_ESCAPES:
                raise Refusal("line %d: unknown escape \\%s" % (line, n))
            out += STRING_ESCAPES[n].encode("utf-8")
            i += 2
            continue
        out.append(c)
        i += 1
    try:
        return out.decode("utf-8")
    except UnicodeDecodeError:
        raise Refusal("line %d: string is not UTF-8" % line)


def tokenize(text):
    if not text.startswith("#usda 1.0"):
        raise Refusal("line 1: the header is not '#usda 1.0'")
    tokens = []
    i = text.index("\n") + 1 if "\n" in text else len(text)
    line = 2
    n = len(text)
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif c in " \t\r":
            i += 1
        elif c == "#":
            while i < n and text[i] != "\n":
                i += 1
        elif text.startswith('"""', i) or text.startswith("'''", i):
            quote = text[i:i + 3]
            end = text.find(quote, i + 3)
            while end != -1 and text[end - 1] == "\\":
                end = text.find(quote, end + 1)
            if end == -1:
                raise Refusal("line %d: unterminated string" % line)
            body = text[i + 3:end]
            tokens.append(Token("string", unescape(body, line), line))
            line += body.count("\n")
            i = end + 3
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                if text[j] == "\\":
                    j += 1
                if j < n and text[j] == "\n":
                    raise Refusal("line %d: line break in a string" % line)
                j += 1
            if j >= n:
                raise Refusal("line %d: unterminated string" % line)
            tokens.append(Token("string", unescape(text[i + 1:j], line), line))
            i = j + 1
        elif text.startswith("@@@", i):
            j = i + 3
            body = []
            while True:
                if j >= n:
                    raise Refusal("line %d: unterminated asset path" % line)
                if text.startswith("\\@@@", j):
                    body.append("@@@")
                    j += 4
                elif text.startswith("@@@", j):
                    j += 3
                    break
                else:
                    if text[j] == "\n":
                        raise Refusal("line %d: line break in an asset path" % line)
                    body.append(text[j])
                    j += 1
            # "@@@@" ends with the last three.
            while j < n and text[j] == "@":
                body.append("@")
                j += 1
            tokens.append(Token("asset", "".join(body), line))
            i = j
        elif c == "@":
            j = text.find("@", i + 1)
            if j == -1 or "\n" in text[i:j]:
                raise Refusal("line %d: unterminated asset path" % line)
            tokens.append(Token("asset", text[i + 1:j], line))
            i = j + 1
        elif c == "<":
            j = text.find(">", i + 1)
            if j == -1 or "\n" in text[i:j]:
                raise Refusal("line %d: unterminated path" % line)
            tokens.append(Token("path", text[i + 1:j], line))
            i = j + 1
        elif c in "()[]{}=,;:.":
            tokens.append(Token(c, c, line))
            i += 1
        else:
            m = NUMBER_RE.match(text, i)
            if m and (c.isdigit() or c in "-." or m.group(0) in ("inf", "nan")):
                end = m.end()
                if end < n and (text[end].isalnum() or text[end] == "_") and m.group(0) in ("inf", "nan"):
                    m = None
                if m:
                    tokens.append(Token("number", m.group(0), line))
                    i = end
                    continue
            m = WORD_RE.match(text, i)
            if not m:
                raise Refusal("line %d: unexpected character %r" % (line, c))
            tokens.append(Token("word", m.group(0), line))
            i = m.end()
    tokens.append(Token("end", "", line))
    return tokens


PATH_RE = re.compile(r"^(/|(/%s(\{%s=(%s)?\}%s?)*)+(\.%s(:%s)*(\[[^\]]+\])?)?)$" %
                     (IDENT, IDENT, IDENT, IDENT, IDENT, IDENT))


def check_path(text, line):
    if text == "":
        return
    if not PATH_RE.match(text):
        raise Refusal("line %d: invalid path <%s>" % (line, text))


class Parser:
    def __init__(self, tokens):
        self.tokens, self.i = tokens, 0
        self.specs = {}

    def peek(self, k=0):
        return self.tokens[self.i + k]

    def next(self):
        t = self.tokens[self.i]
        self.i += 1
        return t

    def expect(self, kind, text=None):
        t = self.next()
        if t.kind != kind or (text is not None and t.text != text):
            raise Refusal("line %d: expected %s, found %r" % (t.line, text or kind, t.text))
        return t

    def at(self, kind, text=None):
        t = self.peek()
        return t.kind == kind and (text is None or t.text == text)

    # --- values -------------------------------------------------------
    def value(self):
        t = self.peek()
        if t.kind == "number":
            self.next()
            return {"number": t.text}
        if t.kind == "string":
            self.next()
            return {"string": t.text}
        if t.kind == "asset":
            self.next()
            item = {"asset": t.text}
            if self.at("path"):
                p = self.next()
                check_path(p.text, p.line)
                item["path"] = p.text
            if self.at("(") and self.peek(1).kind == "word" and self.peek(1).text in ("offset", "scale"):
                item["layerOffset"] = self.layer_offset()
            return item
        if t.kind == "path":
            self.next()
            check_path(t.text, t.line)
            item = {"path": t.text}
            if self.at("(") and self.peek(1).kind == "word" and self.peek(1).text in ("offset", "scale"):
                item["layerOffset"] = self.layer_offset()
            return item
        if t.kind == "word" and t.text in ("None", "true", "false"):
            self.next()
            return {"word": t.text}
        if t.kind == "(":
            return {"tuple": self.sequence("(", ")")}
        if t.kind == "[":
            return {"list": self.sequence("[", "]")}
        if t.kind == "{":
            return {"dictionary": self.dictionary()}
        raise Refusal("line %d: expected a value, found %r" % (t.line, t.text))

    def sequence(self, open_, close):
        self.expect(open_)
        items = []
        while not self.at(close):
            items.append(self.value())
            if not self.at(close):
                self.expect(",")
        self.expect(close)
        return items

    def layer_offset(self):
        self.expect("(")
        result = {}
        while not self.at(")"):
            key = self.expect("word").text
            if key not in ("offset", "scale") or key in result:
                raise Refusal("line %d: bad layer offset field %s" % (self.peek().line, key))
            self.expect("=")
            result[key] = self.expect("number").text
            if self.at(";"):
                self.next()
        self.expect(")")
        return result

    def type_name(self):
        t = self.expect("word")
        name = t.text
        if ":" in name:
            raise Refusal("line %d: invalid type name %s" % (t.line, name))
        if self.at("[") and self.peek(1).kind == "]":
            self.next()
            self.next()
            name += "[]"
        return name

    def dictionary(self):
        self.expect("{")
        entries = {}
        while not self.at("}"):
            type_ = self.type_name()
            k = self.next()
            if k.kind == "word":
                key = k.text
            elif k.kind == "string":
                key = k.text
            else:
                raise Refusal("line %d: bad dictionary key" % k.line)
            if key in entries:
                raise Refusal("line %d: dictionary key %s twice" % (k.line, key))
            self.expect("=")
            entries[key] = {"type": type_, "value": self.value()}
            if self.at(";"):
                self.next()
        self.expect("}")
        return entries

    def time_samples(self):
        self.expect("{")
        samples = []
        while not self.at("}"):
            time = self.expect("number").text
            self.expect(":")
            samples.append([time, self.value()])
            if not self.at("}"):
                self.expect(",")
        self.expect("}")
        times = [float(t) for t, _ in samples]
        if times != sorted(times) or len(set(times)) != len(times):
            raise Refusal("time samples not ascending")
        return samples

    def metadata(self, fields):
        self.expect("(")
        while not self.at(")"):
            if self.at("string"):
                fields["doc"] = {"string": self.next().text}
                continue
            op = "explicit"
            if self.at("word") and self.peek().text in LIST_OPS:
                op = self.next().text
            key = self.expect("word").text
            self.expect("=")
            value = self.value()
            if op == "explicit":
                if key in fields:
                    raise Refusal("line %d: field %s twice" % (self.peek().line, key))
                fields[key] = value
            else:
                fields.setdefault(key, {}).setdefault("listOp", {})[op] = value
            if self.at(";"):
                self.next()
        self.expect(")")

    # --- specs --------------------------------------------------------
    def layer(self):
        fields = {}
        if self.at("("):
            self.metadata(fields)
        self.specs["/"] = {"kind": "layer", "fields": fields}
        children = []
        while not self.at("end"):
            self.prim("", children)
        self.specs["/"]["children"] = children
        return self.specs

    def add_child(self, parent, name, children, line):
        if not IDENT_RE.match(name):
            raise Refusal("line %d: prim name %r is no identifier" % (line, name))
        if name in children:
            raise Refusal("line %d: two children named %s under %s" % (line, name, parent or "/"))
        children.append(name)

    def prim(self, parent, siblings):
        t = self.expect("word")
        if t.text not in SPECIFIERS:
            raise Refusal("line %d: expected def, over or class, found %r" % (t.line, t.text))
        type_ = None
        if self.at("word"):
            type_ = self.type_name()
        name_token = self.expect("string")
        self.add_child(parent, name_token.text, siblings, name_token.line)
        path = parent + "/" + name_token.text
        fields = {"specifier": t.text}
        if type_:
            fields["typeName"] = type_
        if self.at("("):
            self.metadata(fields)
        self.specs[path] = {"kind": "prim", "fields": fields}
        self.body(path)

    def body(self, path):
        self.expect("{")
        children, properties, variant_sets = [], [], []
        while not self.at("}"):
            t = self.peek()
            if t.kind == "word" and t.text in SPECIFIERS:
                self.prim(path, children)
            elif t.kind == "word" and t.text == "variantSet":
                self.variant_set(path, variant_sets)
            else:
                self.property(path, properties)
        self.expect("}")
        spec = self.specs[path]
        spec["children"] = children
        spec["properties"] = properties
        if variant_sets:
            spec["variantSets"] = variant_sets

    def variant_set(self, path, variant_sets):
        self.expect("word", "variantSet")
        name = self.expect("string")
        if not IDENT_RE.match(name.text) or name.text in variant_sets:
            raise Refusal("line %d: bad or repeated variant set %r" % (name.line, name.text))
        variant_sets.append(name.text)
        self.expect("=")
        self.expect("{")
        variants = []
        while not self.at("}"):
            v = self.expect("string")
            if v.text in variants:
                raise Refusal("line %d: variant %s twice" % (v.line, v.text))
            variants.append(v.text)
            vpath = "%s{%s=%s}" % (path, name.text, v.text)
            fields = {"specifier": "over"}
            if self.at("("):
                self.metadata(fields)
            self.specs[vpath] = {"kind": "variant", "fields": fields}
            self.body(vpath)
        self.expect("}")
        self.specs[path + "{%s=}" % name.text] = {"kind": "variantSet", "variants": variants}

    def property(self, path, properties):
        op = "explicit"
        if self.at("word") and self.peek().text in LIST_OPS:
            op = self.next().text
        if op == "reorder" and self.at("word") and self.peek().text in ("nameChildren", "properties"):
            field = {"nameChildren": "primOrder", "properties": "propertyOrder"}[self.next().text]
            self.expect("=")
            value = self.value()
            if "list" not in value or any("string" not in item for item in value["list"]):
                raise Refusal("line %d: a reorder takes a list of names" % self.peek().line)
            self.specs[path]["fields"][field] = [item["string"] for item in value["list"]]
            return
        custom = uniform = False
        if self.at("word", "custom"):
            self.next()
            custom = True
        if self.at("word") and self.peek().text in ("uniform", "config", "varying"):
            uniform = self.next().text == "uniform"
        if self.at("word", "rel"):
            self.next()
            name = self.expect("word")
            self.check_property_name(name)
            spec = self.property_spec(path, properties, name, "relationship", None, custom, uniform, op == "explicit")
            if self.at("="):
                self.next()
                self.set_list_field(spec, "targetPaths", op, self.value(), name.line)
            elif op != "explicit":
                raise Refusal("line %d: a list edit without items" % name.line)
            if self.at("("):
                self.metadata(spec["fields"])
            return
        type_ = self.type_name()
        name = self.expect("word")
        self.check_property_name(name)
        suffix = None
        if self.at("."):
            self.next()
            suffix = self.expect("word").text
            if suffix not in ("timeSamples", "connect"):
                raise Refusal("line %d: unknown property suffix .%s" % (name.line, suffix))
        first_declaration = suffix is None and op == "explicit"
        spec = self.property_spec(path, properties, name, "attribute", type_, custom, uniform, first_declaration)
        if suffix == "timeSamples":
            self.expect("=")
            spec["fields"]["timeSamples"] = self.time_samples()
        elif suffix == "connect":
            self.expect("=")
            self.set_list_field(spec, "connectionPaths", op, self.value(), name.line)
        else:
            if op != "explicit":
                raise Refusal("line %d: a list edit on an attribute value" % name.line)
            if self.at("="):
                self.next()
                spec["fields"]["default"] = self.value()
            if self.at("("):
                self.metadata(spec["fields"])

    def check_property_name(self, token):
        if not NAMESPACED_RE.match(token.text):
            raise Refusal("line %d: property name %r is no namespaced identifier" % (token.line, token.text))

    def property_spec(self, path, properties, name, kind, type_, custom, uniform, declaration):
        ppath = path + "." + name.text
        spec = self.specs.get(ppath)
        if spec is None:
            spec = {"kind": kind, "fields": {"custom": custom, "variability": "uniform" if uniform else "varying"}}
            if type_:
                spec["fields"]["typeName"] = type_
            spec["declared"] = declaration
            self.specs[ppath] = spec
            properties.append(name.text)
            return spec
        same = (spec["kind"] == kind and spec["fields"].get("typeName") == type_ and
                spec["fields"]["custom"] == custom)
        if not same or (declaration and spec["declared"]):
            raise Refusal("line %d: property %s declared twice on %s" % (name.line, name.text, path))
        spec["declared"] = spec["declared"] or declaration
        return spec

    def set_list_field(self, spec, field, op, value, line):
        items = value["list"] if "list" in value else ([] if value.get("word") == "None" else [value])
        for item in items:
            if "path" not in item:
                raise Refusal("line %d: a target must be a path" % line)
        entry = spec["fields"].setdefault(field, {})
        if op in entry:
            raise Refusal("line %d: %s %s twice" % (line, op, field))
        entry[op] = [item["path"] for item in items]


def parse(text):
    specs = Parser(tokenize(text)).layer()
    for spec in specs.values():
        spec.pop("declared", None)
    return specs


# --- normalisation into usd_model's form ---------------------------------
FIELD_TYPES = {"documentation": "String", "defaultPrim": "Token", "upAxis": "Token", "kind": "Token",
               "typeName": "Token", "interpolation": "Token", "endTimeCode": "Double", "startTimeCode": "Double",
               "framesPerSecond": "Double", "timeCodesPerSecond": "Double", "metersPerUnit": "Double",
               "active": "Bool", "hidden": "Bool", "instanceable": "Bool", "custom": "Bool", "elementSize": "Int",
               "bindMaterialAs": "Token"}
RENAMED = {"doc": "documentation", "inherits": "inheritPaths", "variants": "variantSelection",
           "variantSets": "variantSetNames"}


def scalar(raw, kind):
    if "number" in raw:
        text = raw["number"]
        if kind in ("half", "float", "double"):
            return usd_model.real(float(text), kind)
        if kind == "bool":
            if text not in ("0", "1"):
                raise Refusal("bool %s" % text)
            return text == "1"
        if kind == "int":
            if not re.match(r"^-?\d+$", text):
                raise Refusal("integer %s" % text)
            return int(text)
    if "word" in raw and kind == "bool" and raw["word"] in ("true", "false"):
        return raw["word"] == "true"
    if kind == "str":
        for key in ("string", "asset"):
            if key in raw:
                return raw[key]
    raise Refusal("value %r does not fit %s" % (raw, kind))


def flatten(raw):
    if "tuple" in raw:
        out = []
        for item in raw["tuple"]:
            out.extend(flatten(item))
        return out
    return [raw]


def typed(type_name, raw):
    if raw.get("word") == "None":
        return ["ValueBlock", None]
    if type_name == "dictionary":
        if "dictionary" not in raw:
            raise Refusal("a dictionary expected")
        return dictionary(raw["dictionary"])
    array = type_name.endswith("[]")
    base = type_name[:-2] if array else type_name
    if base not in usd_model.TYPES:
        raise Refusal("unknown type %s" % type_name)
    crate, kind, n = usd_model.TYPES[base]

    def element(item):
        if n == 1:
            return scalar(item, kind)
        parts = flatten(item)
        if len(parts) != n:
            raise Refusal("%d components for %s" % (len(parts), base))
        return [scalar(c, kind) for c in parts]

    if array:
        if "list" not in raw:
            raise Refusal("an array expected for %s" % type_name)
        return [crate + "[]", [element(x) for x in raw["list"]]]
    return [crate, element(raw)]


def dictionary(entries):
    return {key: typed(entry["type"], entry["value"]) for key, entry in entries.items()}


def items_of(value):
    if "list" in value:
        return value["list"]
    if value.get("word") == "None":
        return []
    return [value]


def arc(item):
    offsets = item.get("layerOffset", {})
    return {"asset": item.get("asset", ""), "path": item.get("path", ""),
            "offset": usd_model.real(float(offsets.get("offset", 0)), "double"),
            "scale": usd_model.real(float(offsets.get("scale", 1)), "double")}


def metadata_list_op(value, convert):
    lists = {}
    if "listOp" in value:
        ops = value["listOp"].items()
    else:
        ops = [("explicit", value)]
    for op, v in ops:
        lists[op] = [convert(item) for item in items_of(v)]
    return usd_model.list_op(lists)


def path_item(item):
    if "path" not in item or "asset" in item:
        raise Refusal("a path expected")
    return item["path"]


def string_item(item):
    if "string" not in item:
        raise Refusal("a string expected")
    return item["string"]


def metadata_field(name, value):
    if name in ("apiSchemas", "variantSetNames"):
        return metadata_list_op(value, string_item)
    if name in ("inheritPaths", "specializes"):
        return metadata_list_op(value, path_item)
    if name in ("references", "payload"):
        return metadata_list_op(value, arc)
    if name in ("customData", "customLayerData"):
        return dictionary(value["dictionary"])
    if name == "variantSelection":
        return {k: v["value"]["string"] for k, v in value["dictionary"].items()}
    if name in ("primOrder", "propertyOrder"):
        return value
    if name in FIELD_TYPES:
        return typed(FIELD_TYPES[name].lower(), value)
    raise Refusal("unknown metadata field %s" % name)


def listed(op):
    out = []
    for key in ("explicit", "add", "prepend", "append"):
        for item in op.get(key, []):
            if item not in out:
                out.append(item)
    return out


def normalise(raw):
    model = {}
    for path, spec in raw.items():
        kind = spec["kind"]
        fields = {}
        if kind == "variantSet":
            model[path] = {"spec": "variantSet", "fields": {"variantChildren": spec["variants"]}}
            continue
        if kind in ("layer", "prim", "variant"):
            for name, value in spec["fields"].items():
                name = RENAMED.get(name, name)
                if name == "specifier":
                    fields[name] = value
                elif name == "typeName":
                    fields[name] = ["Token", value]
                elif name == "subLayers":
                    layers = items_of(value)
                    fields["subLayers"] = [item["asset"] for item in layers]
                    fields["subLayerOffsets"] = [[arc(item)["offset"], arc(item)["scale"]] for item in layers]
                else:
                    fields[name] = metadata_field(name, value)
            if spec.get("children"):
                fields["primChildren"] = spec["children"]
            if spec.get("properties"):
                fields["properties"] = spec["properties"]
            if spec.get("variantSets"):
                fields["variantSetChildren"] = spec["variantSets"]
            model[path] = {"spec": {"layer": "pseudoRoot"}.get(kind, kind), "fields": fields}
            continue
        f = spec["fields"]
        fields["custom"] = ["Bool", f.pop("custom")]
        fields["variability"] = f.pop("variability")
        type_name = f.pop("typeName", None)
        if type_name:
            fields["typeName"] = ["Token", type_name]
        targets_field, children_field, target_kind = (
            ("connectionPaths", "connectionChildren", "connection") if kind == "attribute"
            else ("targetPaths", "targetChildren", "relationshipTarget"))
        for name, value in f.items():
            name = RENAMED.get(name, name)
            if name == "default":
                fields[name] = typed(type_name, value)
            elif name == "timeSamples":
                fields[name] = [[usd_model.real(float(t), "double"), typed(type_name, v)] for t, v in value]
            elif name == targets_field:
                fields[name] = usd_model.list_op(value)
                fields[children_field] = listed(value)
                for target in fields[children_field]:
                    model[path + "[" + target + "]"] = {"spec": target_kind, "fields": {}}
            else:
                fields[name] = metadata_field(name, value)
        model[path] = {"spec": kind, "fields": fields}
    return model


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    for name in sys.argv[1:]:
        try:
            with open(name, "rb") as f:
                raw = f.read()
            try:
                text = raw.decode("utf-8")
            except UnicodeDecodeError:
                raise Refusal("not UTF-8 text")
            model = normalise(parse(text))
        except Refusal as refusal:
            print("%s: %s" % (name, refusal), file=sys.stderr)
            return 1
        print(json.dumps(model, sort_keys=True))
    return 0


if __name__ == "__main__":
    sys.exit(main())
