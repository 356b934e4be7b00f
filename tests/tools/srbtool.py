#!/usr/bin/env python3
"""srbtool.py - turn a javac class file into a compiled-rule-file (.srb) fixture and check it against the
rules of the runtime's reader, linker and interpreter.

  python3 srbtool.py patch IN.class OUT.srb [--stackmap strip|full]   # default: strip
  python3 srbtool.py check FILE.srb --registry TABLE                  # reader-layout read + link + opcode lint
        TABLE: the registry table that gen_stubs.py reads (builtin rows, aliases, enum constants)
  python3 srbtool.py model FILE.srb                                   # class model facts, one per line
  python3 srbtool.py setcode IN.srb OUT.srb 'Name(Desc)' 'TOKENS' [max_stack]
        replace one method's bytecode (for opcode-level interpreter tests); TOKENS: mnemonics (iconst_1, bipush,
        goto_w, ...), b:N (one byte), u2:N, s2:N (signed 16-bit), s4:N (signed 32-bit), cp:N (u2 pool index),
        cp:KIND:TEXT / cpb:KIND:TEXT (u2 / one-byte index of the only pool entry of KIND, as `model` names kinds,
        whose value text is TEXT, e.g. cp:Fieldref:Opcodes.flagZ, cpb:Double:2.5);
        the method's StackMapTable and LineNumberTable are dropped, its LocalVariableTable is kept

patch:  * major version -> 50 (the reader refuses > 50), minor -> 0
        * rule-index placeholders: `ldc "Name(Desc)V"; invokestatic Builtins._$ruleIndex` -> `sipush <cp index of a
          Methodref this.Name(Desc)>` + nops (the Methodref is appended when javac made none; "Lib.Name(Desc)"
          names a rule of the imported rule class Lib); the placeholder
          Methodref itself becomes an Integer 0 entry so the linker does not reject it
        * StackMapTable: 'strip' removes it (Class entries that only frames used become String entries, so the
          linker never sees e.g. a class "[D"); 'full' rewrites javac's compressed frames as full frames (type 255)
        * RuntimeVisible/InvisibleParameterAnnotations -> the reader's layout (u2 count, one annotation per parameter)
        * LocalVariableTable entries sorted by slot; duplicates/gaps are errors (the linker reads the table in order)
"""
import struct, sys, os
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# ---------------------------------------------------------------- byte reading
class R:
    def __init__(self, b, pos=0): self.b, self.p = b, pos
    def u1(self): v = self.b[self.p]; self.p += 1; return v
    def u2(self): v = struct.unpack_from(">H", self.b, self.p)[0]; self.p += 2; return v
    def u4(self): v = struct.unpack_from(">I", self.b, self.p)[0]; self.p += 4; return v
    def raw(self, n):
        if self.p + n > len(self.b): raise ValueError("truncated")
        v = self.b[self.p:self.p + n]; self.p += n; return bytes(v)

def p2(v): return struct.pack(">H", v)
def p4(v): return struct.pack(">I", v)

# ---------------------------------------------------------------- standard class-file model (what javac writes)
SIZES = {7: 2, 8: 2, 3: 4, 4: 4, 9: 4, 10: 4, 11: 4, 12: 4, 5: 8, 6: 8, 15: 3, 16: 2, 17: 4, 18: 4, 19: 2, 20: 2}

class ClassFile:
    def __init__(self, data):
        r = R(data)
        assert r.u4() == 0xCAFEBABE, "not a class file"
        self.minor, self.major = r.u2(), r.u2()
        n = r.u2(); self.pool = [None] * n; i = 1
        while i < n:
            tag = r.u1()
            if tag == 1: self.pool[i] = [1, r.raw(r.u2())]
            elif tag in SIZES: self.pool[i] = [tag, r.raw(SIZES[tag])]
            else: raise ValueError(f"tag {tag}")
            i += 2 if tag in (5, 6) else 1
        self.access, self.this, self.super = r.u2(), r.u2(), r.u2()
        self.interfaces = [r.u2() for _ in range(r.u2())]
        self.fields = [self._member(r) for _ in range(r.u2())]
        self.methods = [self._member(r) for _ in range(r.u2())]
        self.attrs = self._attrs(r)
    def _attrs(self, r): return [[r.u2(), r.raw(r.u4())] for _ in range(r.u2())]
    def _member(self, r): return {"access": r.u2(), "name": r.u2(), "desc": r.u2(), "attrs": self._attrs(r)}
    # pool helpers
    def utf8(self, i): return self.pool[i][1].decode("utf-8", "replace")
    def ref(self, i, k=0): return struct.unpack_from(">H", self.pool[i][1], 2 * k)[0]
    def cls_name(self, i): return self.utf8(self.ref(i))
    def attr_name(self, a): return self.utf8(a[0])
    def find_utf8(self, s):
        bs = s.encode("utf-8")
        for i, e in enumerate(self.pool):
            if e and e[0] == 1 and e[1] == bs: return i
        return self.add([1, bs])
    def add(self, entry):
        self.pool.append(entry); i = len(self.pool) - 1
        if entry[0] in (5, 6): self.pool.append(None)
        return i
    def find_or_add(self, tag, payload):
        for i, e in enumerate(self.pool):
            if e and e[0] == tag and e[1] == payload: return i
        return self.add([tag, payload])
    def serialize(self):
        out = [p4(0xCAFEBABE), p2(self.minor), p2(self.major), p2(len(self.pool))]
        for e in self.pool:
            if e is None: continue
            out.append(bytes([e[0]]) + (p2(len(e[1])) if e[0] == 1 else b"") + e[1])
        out += [p2(self.access), p2(self.this), p2(self.super), p2(len(self.interfaces))] + [p2(i) for i in self.interfaces]
        for group in (self.fields, self.methods):
            out.append(p2(len(group)))
            for m in group: out += [p2(m["access"]), p2(m["name"]), p2(m["desc"]), self._wattrs(m["attrs"])]
        out.append(self._wattrs(self.attrs))
        return b"".join(out)
    @staticmethod
    def _wattrs(attrs): return p2(len(attrs)) + b"".join(p2(n) + p4(len(d)) + d for n, d in attrs)

class Code:
    def __init__(self, data):
        r = R(data)
        self.max_stack, self.max_locals = r.u2(), r.u2()
        self.code = bytearray(r.raw(r.u4()))
        self.exc = [r.raw(8) for _ in range(r.u2())]
        self.attrs = [[r.u2(), r.raw(r.u4())] for _ in range(r.u2())]
    def serialize(self):
        return (p2(self.max_stack) + p2(self.max_locals) + p4(len(self.code)) + bytes(self.code) + p2(len(self.exc))
                + b"".join(self.exc) + ClassFile._wattrs(self.attrs))

# ---------------------------------------------------------------- instruction walking (all JVM opcodes)
def insn_len(code, pc):
    op = code[pc]
    if op == 170:   # tableswitch
        q = (pc + 4) & ~3; lo, hi = struct.unpack_from(">ii", code, q + 4); return q - pc + 12 + 4 * (hi - lo + 1)
    if op == 171:   # lookupswitch
        q = (pc + 4) & ~3; n = struct.unpack_from(">i", code, q + 4)[0]; return q - pc + 8 + 8 * n
    if op == 196: return 6 if code[pc + 1] == 132 else 4
    if op in (16, 18, 21, 22, 23, 24, 25, 54, 55, 56, 57, 58, 169, 188): return 2
    if op in (17, 19, 20, 132, 178, 179, 180, 181, 182, 183, 184, 187, 189, 192, 193) or 153 <= op <= 168 or op in (198, 199): return 3
    if op == 197: return 4
    if op in (185, 186, 200, 201): return 5
    return 1

def walk(code):
    pc = 0
    while pc < len(code):
        n = insn_len(code, pc); yield pc, code[pc], n; pc += n

# ---------------------------------------------------------------- verification types / stack maps
def read_vtype(r):
    t = r.u1(); return (t, r.u2()) if t in (7, 8) else (t,)
def w_vtype(v): return bytes([v[0]]) + (p2(v[1]) if len(v) > 1 else b"")

def parse_descriptor_params(desc):
    i, out = 1, []
    while desc[i] != ')':
        j = i
        while desc[j] == '[': j += 1
        j = desc.index(';', j) + 1 if desc[j] == 'L' else j + 1
        out.append(desc[i:j]); i = j
    return out, desc[i + 1:]

def vtype_for(cf, fdesc, array_ok):
    c = fdesc[0]
    if c in "ZBCSI": return (1,)
    if c == 'F': return (2,)
    if c == 'D': return (3,)
    if c == 'J': return (4,)
    if c == '[' and not array_ok:
        raise SystemExit(f"--stackmap full: a frame would need a Class entry for the array type {fdesc}, which the "
                         "linker would take for an import; use --stackmap strip")
    name = fdesc[1:-1] if c == 'L' else fdesc
    return (7, cf.find_or_add(7, p2(cf.find_utf8(name))))

def stackmap_to_full(cf, m, code_obj, smt_data):
    desc = cf.utf8(m["desc"]); params, _ = parse_descriptor_params(desc)
    locs = []
    if not (m["access"] & 0x0008):
        locs.append((6,) if cf.utf8(m["name"]) == "<init>" else (7, cf.this))
    locs += [vtype_for(cf, p, False) for p in params]
    r = R(smt_data); n = r.u2(); frames = []
    for _ in range(n):
        ft = r.u1(); stack = []
        if ft < 64: delta = ft
        elif ft < 128: delta = ft - 64; stack = [read_vtype(r)]
        elif ft == 247: delta = r.u2(); stack = [read_vtype(r)]
        elif 248 <= ft <= 250: delta = r.u2(); locs = locs[:len(locs) - (251 - ft)]
        elif ft == 251: delta = r.u2()
        elif 252 <= ft <= 254: delta = r.u2(); locs = locs + [read_vtype(r) for _ in range(ft - 251)]
        elif ft == 255:
            delta = r.u2(); locs = [read_vtype(r) for _ in range(r.u2())]; stack = [read_vtype(r) for _ in range(r.u2())]
        else: raise ValueError(f"frame type {ft}")
        frames.append(bytes([255]) + p2(delta) + p2(len(locs)) + b"".join(map(w_vtype, locs))
                      + p2(len(stack)) + b"".join(map(w_vtype, stack)))
    return p2(n) + b"".join(frames)

# ---------------------------------------------------------------- annotations (skip / repack parameter annotations)
def skip_annotation(r):
    r.u2()
    for _ in range(r.u2()): r.u2(); skip_element(r)
def skip_element(r):
    t = chr(r.u1())
    if t in "BCDFIJSZsc": r.u2()
    elif t == 'e': r.u2(); r.u2()
    elif t == '@': skip_annotation(r)
    elif t == '[':
        for _ in range(r.u2()): skip_element(r)
    else: raise ValueError(f"element tag {t}")

def param_annotations_to_srb(data, where):
    r = R(data); n = r.u1(); out = [p2(n)]
    for i in range(n):
        k = r.u2()
        if k != 1: raise SystemExit(f"{where}: parameter {i} has {k} annotations; the .srb layout holds exactly one per parameter")
        s = r.p; skip_annotation(r); out.append(data[s:r.p])
    return b"".join(out)

# ---------------------------------------------------------------- patch
# ---------------------------------------------------------------- backward gotos -> goto_w
def branch_targets(code, pc, op):
    """Absolute targets of the branch at pc (empty for other instructions)."""
    if 153 <= op <= 168 or op in (198, 199):
        return [pc + struct.unpack_from(">h", code, pc + 1)[0]]
    if op in (200, 201):
        return [pc + struct.unpack_from(">i", code, pc + 1)[0]]
    if op == 170:
        q = (pc + 4) & ~3; d, lo, hi = struct.unpack_from(">iii", code, q)
        return [pc + d] + [pc + struct.unpack_from(">i", code, q + 12 + 4 * k)[0] for k in range(hi - lo + 1)]
    if op == 171:
        q = (pc + 4) & ~3; d, n = struct.unpack_from(">ii", code, q)
        return [pc + d] + [pc + struct.unpack_from(">i", code, q + 12 + 8 * k)[0] for k in range(n)]
    return []

def widen_backward_gotos(cf, c, where):
    """The interpreter reads goto offsets unsigned: a backward goto (javac's loop jump) becomes goto_w.
    Offsets, switch padding, line and local tables and the exception table follow the moved code.
    Backward conditional branches cannot be expressed and are refused. Answers the number widened."""
    insns = list(walk(c.code))
    widen = set()
    for pc, op, n in insns:
        if 153 <= op <= 166 and branch_targets(c.code, pc, op)[0] <= pc:
            raise SystemExit(f"{where}@{pc}: backward conditional branch (read unsigned by the interpreter); "
                             "write the loop test at the top and leave the loop with a forward branch")
        if op == 167 and branch_targets(c.code, pc, op)[0] <= pc:
            widen.add(pc)
    if not widen:
        return 0
    new_pc, pos = {}, 0
    for pc, op, n in insns:
        new_pc[pc] = pos
        if pc in widen: n = 5
        elif op in (170, 171): n = n - (((pc + 4) & ~3) - pc) + (((pos + 4) & ~3) - pos)
        pos += n
    new_pc[len(c.code)] = pos
    out = bytearray()
    for pc, op, n in insns:
        at = new_pc[pc]
        targets = [new_pc[t] - at for t in branch_targets(c.code, pc, op)]
        if pc in widen:
            out += bytes([200]) + struct.pack(">i", targets[0])
        elif 153 <= op <= 168 or op in (198, 199):
            if not -32768 <= targets[0] <= 32767: raise SystemExit(f"{where}@{pc}: branch offset out of range")
            out += bytes([op]) + struct.pack(">h", targets[0])
        elif op in (200, 201):
            out += bytes([op]) + struct.pack(">i", targets[0])
        elif op in (170, 171):
            q = (pc + 4) & ~3; body = bytearray(c.code[q:pc + n])
            struct.pack_into(">i", body, 0, targets[0])
            for k, t in enumerate(targets[1:]):
                struct.pack_into(">i", body, (12 + 4 * k) if op == 170 else (12 + 8 * k), t)
            out += bytes([op]) + bytes(((at + 4) & ~3) - at - 1) + body
        else:
            out += c.code[pc:pc + n]
    c.code = out
    c.exc = [p2(new_pc[s]) + p2(new_pc[e]) + p2(new_pc[h]) + x[6:8]
             for x in c.exc for s, e, h in [struct.unpack_from(">HHH", x)]]
    for sa in c.attrs:
        nm = cf.attr_name(sa); r = R(sa[1])
        if nm == "LineNumberTable":
            ents = [(r.u2(), r.u2()) for _ in range(r.u2())]
            sa[1] = p2(len(ents)) + b"".join(p2(new_pc[a]) + p2(b) for a, b in ents)
        elif nm in ("LocalVariableTable", "LocalVariableTypeTable"):
            ents = [r.raw(10) for _ in range(r.u2())]
            fixed = []
            for e in ents:
                start, length = struct.unpack_from(">HH", e)
                fixed.append(p2(new_pc[start]) + p2(new_pc[start + length] - new_pc[start]) + e[4:])
            sa[1] = p2(len(fixed)) + b"".join(fixed)
        elif nm == "StackMapTable":
            raise SystemExit(f"{where}: widened gotos need the StackMapTable stripped")
    return len(widen)

def patch(inp, outp, stackmap="strip"):
    cf = ClassFile(open(inp, "rb").read())
    this_name = cf.cls_name(cf.this)
    own = {cf.utf8(m["name"]) + cf.utf8(m["desc"]): m for m in cf.methods}
    placeholders = {i for i, e in enumerate(cf.pool) if e and e[0] == 10
                    and cf.cls_name(cf.ref(i, 0)).endswith("/Builtins")
                    and cf.utf8(cf.ref(cf.ref(i, 1), 0)) == "_$ruleIndex"}
    for m in cf.methods:
        where = this_name + "." + cf.utf8(m["name"]) + cf.utf8(m["desc"])
        for a in m["attrs"]:
            if cf.attr_name(a) in ("RuntimeVisibleParameterAnnotations", "RuntimeInvisibleParameterAnnotations"):
                a[1] = param_annotations_to_srb(a[1], where)
            if cf.attr_name(a) != "Code": continue
            c = Code(a[1]); prev = []
            for pc, op, n in walk(c.code):
                if op == 184 and struct.unpack_from(">H", c.code, pc + 1)[0] in placeholders:
                    lpc, lop, ln = prev[-1] if prev else (None, None, None)
                    if lop not in (18, 19): raise SystemExit(f"{where}@{pc}: _$ruleIndex must take a string literal")
                    si = c.code[lpc + 1] if lop == 18 else struct.unpack_from(">H", c.code, lpc + 1)[0]
                    key = cf.utf8(cf.ref(si)); owner = cf.this
                    if "." in key[:key.index('(')]:          # "OtherRuleClass.Name(Desc)": a rule of an imported file
                        cname, key = key.split(".", 1)
                        owner = cf.find_or_add(7, p2(cf.find_utf8(cname)))
                    elif key not in own: raise SystemExit(f"{where}@{pc}: _$ruleIndex(\"{key}\"): no such method in {this_name}")
                    name, desc = key[:key.index('(')], key[key.index('('):]
                    nat = cf.find_or_add(12, p2(cf.find_utf8(name)) + p2(cf.find_utf8(desc)))
                    mref = cf.find_or_add(10, p2(owner) + p2(nat))
                    c.code[lpc:pc + 3] = bytes([17]) + p2(mref) + bytes(pc + 3 - lpc - 3)   # sipush idx; nop...
                prev.append((pc, op, n))
            kept = []
            if stackmap == "strip":
                c.attrs = [sa for sa in c.attrs if cf.attr_name(sa) != "StackMapTable"]
                widen_backward_gotos(cf, c, where)
            for sa in c.attrs:
                nm = cf.attr_name(sa)
                if nm == "StackMapTable":
                    if stackmap == "strip": continue
                    sa[1] = stackmap_to_full(cf, m, c, sa[1])
                if nm == "LocalVariableTable":
                    r = R(sa[1]); ents = [r.raw(10) for _ in range(r.u2())]
                    ents.sort(key=lambda e: struct.unpack_from(">H", e, 8)[0])
                    slot = 0
                    for e in ents:
                        idx = struct.unpack_from(">H", e, 8)[0]; d = cf.utf8(struct.unpack_from(">H", e, 6)[0])
                        if idx != slot:
                            raise SystemExit(f"{where}: LocalVariableTable slot {idx} where {slot} was expected "
                                             "(slot reused by block-scoped locals, or a local never read after its store): "
                                             "declare every local once at the top of the method and read it")
                        slot += 2 if d in ("D", "J") else 1
                    if slot != c.max_locals:
                        raise SystemExit(f"{where}: LocalVariableTable covers {slot} slots but max_locals is {c.max_locals} "
                                         "(javac drops a local that is stored and never read): read every local you store")
                    sa[1] = p2(len(ents)) + b"".join(ents)
                kept.append(sa)
            c.attrs = kept; a[1] = c.serialize()
    for i in placeholders: cf.pool[i] = [3, p4(0)]
    if stackmap == "strip":   # Class entries that only the dropped frames used -> String entries (same Utf8)
        used = {cf.this, cf.super, *cf.interfaces}
        for e in cf.pool:
            if e and e[0] in (9, 10, 11): used.add(struct.unpack_from(">H", e[1])[0])
        for m in cf.methods:
            for a in m["attrs"]:
                if cf.attr_name(a) == "Code":
                    c = Code(a[1])
                    for pc, op, n in walk(c.code):
                        if op in (187, 189, 192, 193, 197, 19): used.add(struct.unpack_from(">H", c.code, pc + 1)[0])
                        if op == 18: used.add(c.code[pc + 1])
                    for x in c.exc: used.add(struct.unpack_from(">H", x, 6)[0])
        for i, e in enumerate(cf.pool):
            if e and e[0] == 7 and i not in used: cf.pool[i] = [8, e[1]]
    cf.major, cf.minor = 50, 0
    open(outp, "wb").write(cf.serialize())
    print(f"patched {inp} -> {outp}: version 50.0, stackmap={stackmap}, {len(placeholders)} placeholder ref(s) resolved")

# ---------------------------------------------------------------- check: read with the .srb layouts, link, lint
OPS = {0, 1, 2, 3, 4, 5, 6, 7, 8, 14, 15, 16, 17, 18, 19, 20, 21, 24, 25, 26, 27, 28, 29, 38, 39, 40, 41, 42, 43, 44, 45,
       54, 57, 58, 59, 60, 61, 62, 71, 72, 73, 74, 75, 76, 77, 78, 79, 82, 83, 84, 87, 88, 89, 90, 91, 92, 93, 94, 95,
       99, 103, 107, 111, 115, 119, 126, 128, 130, 142, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163,
       164, 167, 170, 172, 175, 176, 177, 178, 179, 180, 181, 182, 183, 184, 187, 188, 189, 199, 200}

def srb_read_attr(b, r, where, problems):
    """Read one attribute the way the runtime's reader does; answer (name, body bytes, length)."""
    ni, ln = r.u2(), r.u4(); name = b.utf8(ni); s = r.p
    if name == "StackMapTable":
        for _ in range(r.u2()):
            r.u1(); r.u2()
            for _ in range(2):
                for _ in range(r.u2()):
                    t = r.u1()
                    if t > 8: raise SystemExit(f"{where}: reader: readTy() : Unknown type: {t if t < 128 else t - 256}")
                    if t in (7, 8): r.u2()
    elif name in ("RuntimeVisibleParameterAnnotations", "RuntimeInvisibleParameterAnnotations"):
        for _ in range(r.u2()): skip_annotation(r)
    elif name in ("RuntimeVisibleAnnotations", "RuntimeInvisibleAnnotations"):
        for _ in range(r.u2()): skip_annotation(r)
    elif name in ("ConstantValue", "SourceFile"): r.u2()
    elif name in ("Synthetic", "Deprecated"): pass
    else: r.p += ln
    if r.p - s != ln: problems.append(f"{where}: attribute {name}: the .srb layout reads {r.p - s} bytes of {ln}")
    return name, bytes(r.b[s:s + ln]), ln

def read_elem(cf, r):
    t = chr(r.u1())
    if t in "BCDFIJSZs": return (t, r.u2())
    if t == 'e': return (t, r.u2(), r.u2())
    if t == 'c': return (t, r.u2())
    if t == '@': return (t, read_ann(cf, r))
    if t == '[': return (t, [read_elem(cf, r) for _ in range(r.u2())])
    return (t,)
def read_ann(cf, r):
    ti = r.u2(); return (cf.utf8(ti), [(cf.utf8(r.u2()), read_elem(cf, r)) for _ in range(r.u2())])

def srl_nested(cf, ann_attr_body):
    """Nested SRL annotations of a RuntimeVisibleAnnotations body -> list of (name, [(type, key, value)])."""
    r = R(ann_attr_body); out = []
    for _ in range(r.u2()):
        typ, pairs = read_ann(cf, r)
        if typ != "Lcom/ostrell/gc/SRLAnnotations;" or not pairs: continue
        lst = []
        for ev in pairs[0][1][1]:
            if ev[0] != '@': continue
            name, args = None, []
            for pn, pv in ev[1][1]:
                if pn == "name": name = cf.utf8(pv[1])
                elif pn in ("types", "names", "bvals", "dvals", "svals") and pv[0] == '[':
                    vals = pv[1]
                    if not args and vals: args = [[5, "", None] for _ in vals]
                    for i, v in enumerate(vals[:len(args)]):
                        e = cf.pool[v[1]]
                        if pn == "types": args[i][0] = {98: 1, 102: 2, 115: 3}.get(struct.unpack(">i", e[1])[0], 5) if e[0] == 3 else 5
                        elif pn == "names": args[i][1] = cf.utf8(v[1])
                        elif pn == "bvals": args[i][2] = bool(struct.unpack(">i", e[1])[0]) if e[0] == 3 else False
                        elif pn == "dvals": args[i][2] = struct.unpack(">d", e[1])[0] if e[0] == 6 else 0.0
                        elif pn == "svals" and e[0] == 1: args[i][2] = cf.utf8(v[1])
            lst.append((name, [tuple(a) for a in args]))
        out = lst
    return out

def check(path, table):
    from gen_stubs import read_table, registry_keys
    rows, aliases, en = read_table(table)
    reg = registry_keys(rows, aliases)
    data = open(path, "rb").read(); cf = ClassFile.__new__(ClassFile); problems = []; cautions = []
    r = R(data)
    magic = r.u4()
    if magic != 0xCAFEBABE: raise SystemExit("SRB file contains invalid magic word '0x%08x'" % magic)
    cf.minor, cf.major = r.u2(), r.u2()
    if cf.major > 50: raise SystemExit(f"SRB file contains bytecode of version {cf.major}.{cf.minor}, not supported.")
    n = r.u2(); cf.pool = [None] * n; i = 1
    while i < n:
        tag = r.u1()
        if tag == 1: cf.pool[i] = [1, r.raw(r.u2())]
        elif tag == 2: cf.pool[i] = [2, r.raw(r.u4())]
        elif 3 <= tag <= 12: cf.pool[i] = [tag, r.raw(SIZES[tag])]
        else: raise SystemExit(f"Unknown tag @ {i}:{tag}: (only tags 1-12 are read)")
        i += 2 if tag in (5, 6) else 1
    cf.b = data
    cf.access, cf.this = r.u2(), r.u2()
    if cf.this >= n: raise SystemExit("class index not in pool")
    cf.super = r.u2(); [r.u2() for _ in range(r.u2())]
    def members(kind):
        out = []
        for pos in range(r.u2()):
            acc, ni, di = r.u2(), r.u2(), r.u2(); where = f"{kind} {cf.utf8(ni)}{cf.utf8(di)}"
            attrs = [srb_read_attr(cf, r, where, problems) for _ in range(r.u2())]
            out.append((acc, cf.utf8(ni), cf.utf8(di), attrs))
        return out
    fields, methods = members("field"), members("method")
    cattrs = [srb_read_attr(cf, r, "class", problems) for _ in range(r.u2())]
    this_name = cf.cls_name(cf.this)
    # ---- linker: class entries
    builtins_idx, classes = None, {}
    for i, e in enumerate(cf.pool):
        if not e or e[0] != 7: continue
        nm = cf.cls_name(i)
        if nm.startswith("com/ostrell/") and nm.endswith("/Builtins") and len(nm) >= len("com/ostrell/Builtins"): builtins_idx = i
        elif nm in ("java/lang/String", "com/ostrell/gc/FloatArray", "com/ostrell/gc/BoolArray", "com/ostrell/gc/StringArray"): classes[i] = nm
        elif nm.startswith("com/ostrell/gc/"): pass
        elif nm == "java/lang/Object": classes[i] = nm
        elif "/" in nm: problems.append(f"Non-recognized class reference '{nm}'.")
        else:
            classes[i] = nm
            if nm != this_name: print(f"  note: class entry '{nm}' is a RULE_CLASS: the loader will load it as an import")
    # ---- step 10: method and field references
    own = {nm + d for _, nm, d, _ in methods}
    linked = []
    for i, e in enumerate(cf.pool):
        if not e: continue
        if e[0] == 10:
            ci, nat = cf.ref(i, 0), cf.ref(i, 1); N, D = cf.utf8(cf.ref(nat, 0)), cf.utf8(cf.ref(nat, 1))
            if N + D in own: linked.append((i, "METHOD", N + D))
            elif ci == builtins_idx:
                if N + D in reg: linked.append((i, f"BUILTIN {reg[N + D]}", N + D))
                elif N == "_$createShape": linked.append((i, "CREATE_SHAPE", N + D))
                elif N == "_$createShapeSpecial": linked.append((i, "CREATE_SHAPE_SPECIAL", N + D))
                else: problems.append(f"Non-recognized builtin method '{N}{D}'.")
            elif N == "valueOf": linked.append((i, "ENUM_VALUE_OF", D))
            elif cf.cls_name(ci).startswith("com/ostrell/gc/"): problems.append(f"Non-recognized method '{N}{D}' (classIndex {ci}).")
            else: linked.append((i, "METHOD", cf.cls_name(ci) + "." + N + D))
        elif e[0] == 9:
            K = cf.cls_name(cf.ref(i, 0)); nat = cf.ref(i, 1); F = cf.utf8(cf.ref(nat, 0))
            if K.startswith("com/ostrell/gc/"):
                E = K[K.rindex('/') + 1:]
                if E not in en: problems.append(f"No enum '{E}' found in map!"); continue
                v = dict(en[E]).get(F, -1)
                if v < 0: problems.append(f"Enum '{E}' does not have value '{F}' in map!")
                else: linked.append((i, f"ENUM_CONSTANT {E}.{F}={v}", ""))
            else: linked.append((i, "FIELD", K + "." + F))
        elif e[0] == 11: problems.append(f"cp #{i}: InterfaceMethodref is never linked; a call through it fails at run time")
        elif e[0] in (4, 5): problems.append(f"cp #{i}: Float/Long constants have no linked form (ldc of a float pushes garbage)")
    # ---- fields
    fk = {"Lcom/ostrell/gc/SplitNode;": 7, "Ljava/lang/String;": 3, "D": 2, "Z": 1, "Lcom/ostrell/gc/FloatArray;": 5,
          "Lcom/ostrell/gc/BoolArray;": 4, "Lcom/ostrell/gc/StringArray;": 6}
    for acc, nm, d, _ in fields:
        if d not in fk and not (d.startswith("L") and "/" not in d): problems.append(f"Non-recognized field descriptor '{d}'. (field {nm})")
        if (acc & 8) and fk.get(d) != 7: problems.append(f"static field {nm}{d}: getstatic/putstatic support only SplitNode statics")
    # ---- methods: LVT kinds, opcode lint
    version = None
    for name, body, _ in cattrs:
        if name == "RuntimeVisibleAnnotations":
            for an, args in srl_nested(cf, body):
                if an == "@_VERSION": version = {k: v for t, k, v in args}
    print(f"{path}: class {this_name}, version {cf.major}.{cf.minor}, pool {n} slots, builtins class "
          f"{cf.cls_name(builtins_idx) if builtins_idx else '(none)'}, @_VERSION {version}")
    if version is None:
        print("  note: no @_VERSION: the reader assumes compiler 1.0 (static rules) and warns; an imported file must "
              "carry the same srlc as the main file")
    has_ctor = any(nm == "<init>" and d == "(Ljava/lang/String;)V" for _, nm, d, _ in methods)
    srlc = (version or {}).get("srlc", "1.0")
    if srlc.split(".")[0].isdigit() and int(srlc.split(".")[0]) >= 2 and not has_ctor:
        problems.append("compiler >= 2.0 but no constructor <init>(Ljava/lang/String;)V (Processor::instantiateRuleset fails)")
    if not any(nm == "_$init" and d == "()V" for _, nm, d, _ in methods): print("  note: no _$init()V attribute initialiser")
    entries = []
    for pos, (acc, nm, d, attrs) in enumerate(methods):
        code = next((b for a, b, _ in attrs if a == "Code"), None)
        anns = next((srl_nested(cf, b) for a, b, _ in attrs if a == "RuntimeVisibleAnnotations"), [])
        kinds = [a for a, _ in anns if a in ("_$ATTR", "_$RULE")]
        where = f"{this_name}.{nm}{d}"
        if code is None: problems.append(f"{where}: no Code attribute"); continue
        cr = R(code); cr.u2(); max_locals = cr.u2(); cl = cr.u4(); cb = cr.raw(cl); nexc = cr.u2(); cr.p += 8 * nexc
        lvt = None
        for _ in range(cr.u2()):
            an, ab, _ = srb_read_attr(cf, cr, where, problems)
            if an == "LocalVariableTable" and lvt is None:
                rr = R(ab); lvt = []
                for _ in range(rr.u2()):
                    rr.u2(); rr.u2(); lname = cf.utf8(rr.u2()); ld = cf.utf8(rr.u2()); idx = rr.u2(); lvt.append((idx, lname, ld))
        if lvt is None:
            if max_locals: problems.append(f"{where}: no LocalVariableTable (compile with javac -g): mArgumentCount would be 0")
        else:
            slot = 0
            for idx, lname, ld in lvt:
                if idx != slot: problems.append(f"{where}: LVT entry '{lname}' has slot {idx}, expected {slot}")
                if not (ld in ("I", "D", "Z") or ld[0] == 'L' or (ld[0] == '[' and len(ld) > 1 and ld[1] in "IZDL")):
                    problems.append(f"{where}: local '{lname}': Datatype '{ld}' not supported.")
                slot += 2 if ld == "D" else 1
            if slot != max_locals: problems.append(f"{where}: LocalVariableTable covers {slot} slots, max_locals is {max_locals}")
        for pc, op, ln in walk(cb):
            if op not in OPS: problems.append(f"{where}@{pc}: opcode {op} is not in the interpreter's set (SPU: unhandled opcode.)")
            if op in (161, 162, 163, 164): cautions.append(f"{where}@{pc}: if_icmp{['lt','ge','gt','le'][op-161]}: the interpreter compares the operands the other way round than the JVM; compare doubles instead")
            if (op == 167 or 153 <= op <= 164) and struct.unpack_from(">h", cb, pc + 1)[0] < 0:
                problems.append(f"{where}@{pc}: backward branch (offset read as unsigned: jumps forward past the code); no loops, or use goto_w")
            if op == 16 and cb[pc + 1] >= 128: cautions.append(f"{where}@{pc}: bipush {cb[pc+1]-256} is pushed as {cb[pc+1]} (no sign extension)")
            if op == 17 and cb[pc + 1] >= 128: cautions.append(f"{where}@{pc}: sipush {struct.unpack_from('>h', cb, pc+1)[0]} is pushed as {struct.unpack_from('>H', cb, pc+1)[0]}")
        if kinds:
            params, ret = parse_descriptor_params(d)
            entries.append((kinds[-1], nm, d, [a for a, _ in anns]))
    print("  linked constant-pool entries:")
    for i, k, t in linked: print(f"    #{i:<4} {k:<34} {t}")
    print("  rule-file entries (unsorted):")
    for k, nm, d, anns in entries: print(f"    {k} {nm}{d} annotations={anns}")
    if cautions:
        print("CAUTIONS (the interpreter differs from the JVM here; fine in hand-made opcode tests):")
        [print("  - " + p) for p in cautions]
    if problems:
        print("PROBLEMS:"); [print("  - " + p) for p in problems]; sys.exit(1)
    print("OK: readable with the .srb layouts, links, and uses only interpreter opcodes")

# ---------------------------------------------------------------- model: the facts the C++ reader tests compare
KINDS = {1: "Utf8", 2: "Unicode", 3: "Integer", 4: "Float", 5: "Long", 6: "Double", 7: "Class", 8: "String",
         9: "Fieldref", 10: "Methodref", 11: "InterfaceMethodref", 12: "NameAndType"}

def value_text(cf, i):
    """The value text of pool entry i as the runtime's reader gives it."""
    tag, b = cf.pool[i]
    if tag in (1, 2): return b.decode("utf-8", "surrogateescape")
    if tag == 3: return str(struct.unpack(">i", b)[0])
    if tag == 5: return str(struct.unpack(">q", b)[0])
    if tag in (4, 6):
        v = struct.unpack(">f" if tag == 4 else ">d", b)[0]
        if v != v: return "-nan" if b[0] & 0x80 else "nan"
        if v in (float("inf"), float("-inf")): return "-inf" if v < 0 else "inf"
        return "%.*g" % (9 if tag == 4 else 17, v)
    if tag in (7, 8): return value_text(cf, cf.ref(i))
    if tag == 12: return value_text(cf, cf.ref(i, 0)) + value_text(cf, cf.ref(i, 1))
    return value_text(cf, cf.ref(i, 0)) + "." + value_text(cf, cf.ref(i, 1))

def hexs(s): return s.encode("utf-8", "surrogateescape").hex() or "-"

def model(path):
    """Print the class model, TAB-separated, texts hex-encoded as UTF-8 ('-' for an empty text):
         class  MAJOR.MINOR  POOLCOUNT  THIS-NAME  SUPER-NAME
         pool   INDEX  KIND  VALUE-TEXT
         field  NAME  DESCRIPTOR  ACCESS
         method NAME  DESCRIPTOR  ACCESS  MAX_STACK  MAX_LOCALS  CODE-HEX
         lvt    NAME  DESCRIPTOR  SLOT  START_PC  LENGTH        (the method above's LocalVariableTable, in order)"""
    cf = ClassFile(open(path, "rb").read())
    print("class\t%d.%d\t%d\t%s\t%s" % (cf.major, cf.minor, len(cf.pool), hexs(cf.cls_name(cf.this)),
                                         hexs(cf.cls_name(cf.super)) if cf.super else "-"))
    for i, e in enumerate(cf.pool):
        if e: print("pool\t%d\t%s\t%s" % (i, KINDS[e[0]], hexs(value_text(cf, i))))
    for f in cf.fields:
        print("field\t%s\t%s\t%d" % (hexs(cf.utf8(f["name"])), hexs(cf.utf8(f["desc"])), f["access"]))
    for m in cf.methods:
        code = next((Code(d) for n, d in m["attrs"] if cf.utf8(n) == "Code"), None)
        if code is None:
            print("method\t%s\t%s\t%d\t-\t-\t-" % (hexs(cf.utf8(m["name"])), hexs(cf.utf8(m["desc"])), m["access"]))
            continue
        print("method\t%s\t%s\t%d\t%d\t%d\t%s" % (hexs(cf.utf8(m["name"])), hexs(cf.utf8(m["desc"])), m["access"],
                                                 code.max_stack, code.max_locals, bytes(code.code).hex() or "-"))
        for n, d in code.attrs:
            if cf.utf8(n) != "LocalVariableTable": continue
            r = R(d)
            for _ in range(r.u2()):
                start, length, ni, di, slot = r.u2(), r.u2(), r.u2(), r.u2(), r.u2()
                print("lvt\t%s\t%s\t%d\t%d\t%d" % (hexs(cf.utf8(ni)), hexs(cf.utf8(di)), slot, start, length))

MNEMONICS = {"nop": 0, "aconst_null": 1, "iconst_m1": 2, "iconst_0": 3, "iconst_1": 4, "iconst_2": 5, "iconst_3": 6,
    "iconst_4": 7, "iconst_5": 8, "dconst_0": 14, "dconst_1": 15, "bipush": 16, "sipush": 17, "ldc": 18, "ldc_w": 19,
    "ldc2_w": 20, "iload": 21, "dload": 24, "aload": 25, "iload_0": 26, "iload_1": 27, "iload_2": 28, "iload_3": 29,
    "dload_0": 38, "dload_1": 39, "dload_2": 40, "dload_3": 41, "aload_0": 42, "aload_1": 43, "aload_2": 44, "aload_3": 45,
    "istore": 54, "dstore": 57, "astore": 58, "istore_0": 59, "istore_1": 60, "istore_2": 61, "istore_3": 62,
    "dstore_0": 71, "dstore_1": 72, "dstore_2": 73, "dstore_3": 74, "astore_0": 75, "astore_1": 76, "astore_2": 77,
    "astore_3": 78, "iastore": 79, "dastore": 82, "aastore": 83, "bastore": 84, "pop": 87, "pop2": 88, "dup": 89,
    "dup_x1": 90, "dup_x2": 91, "dup2": 92, "dup2_x1": 93, "dup2_x2": 94, "swap": 95, "dadd": 99, "dsub": 103,
    "dmul": 107, "ddiv": 111, "drem": 115, "dneg": 119, "iand": 126, "ior": 128, "ixor": 130, "d2i": 142,
    "dcmpl": 151, "dcmpg": 152, "ifeq": 153, "ifne": 154, "iflt": 155, "ifge": 156, "ifgt": 157, "ifle": 158,
    "if_icmpeq": 159, "if_icmpne": 160, "if_icmplt": 161, "if_icmpge": 162, "if_icmpgt": 163, "if_icmple": 164,
    "goto": 167, "tableswitch": 170, "lookupswitch": 171, "ireturn": 172, "dreturn": 175, "areturn": 176, "return": 177,
    "getstatic": 178, "putstatic": 179, "getfield": 180, "putfield": 181, "invokevirtual": 182, "invokespecial": 183,
    "invokestatic": 184, "new": 187, "newarray": 188, "anewarray": 189, "ifnull": 198, "ifnonnull": 199, "goto_w": 200,
    "iadd": 96, "iinc": 132, "i2d": 135, "arraylength": 190, "checkcast": 192}

def pool_index(cf, kind, text):
    """The index of the only pool entry of this kind (a KINDS name) whose value text is this text."""
    found = [i for i, e in enumerate(cf.pool) if e and KINDS[e[0]] == kind and value_text(cf, i) == text]
    if len(found) != 1: raise SystemExit(f"{len(found)} pool entries {kind} '{text}' (need exactly one)")
    return found[0]

def assemble(tokens, cf=None):
    out = bytearray()
    for t in tokens.split():
        symbolic = t.startswith(("cp:", "cpb:")) and t.count(":") >= 2
        if symbolic:
            form, kind, text = t.split(":", 2)
            i = pool_index(cf, kind, text)
            if form == "cpb" and i > 0xFF: raise SystemExit(f"{t}: index {i} does not fit one byte")
            out += struct.pack(">B" if form == "cpb" else ">H", i)
        elif t in MNEMONICS: out.append(MNEMONICS[t])
        elif t.startswith("b:"): out += struct.pack(">B", int(t[2:], 0) & 0xFF)
        elif t.startswith("u2:") or t.startswith("cp:"): out += struct.pack(">H", int(t[3:], 0))
        elif t.startswith("s2:"): out += struct.pack(">h", int(t[3:], 0))
        elif t.startswith("s4:"): out += struct.pack(">i", int(t[3:], 0))
        else: raise SystemExit(f"unknown token {t}")
    return bytes(out)

def setcode(inp, outp, key, tokens, max_stack=None):
    cf = ClassFile(open(inp, "rb").read())
    for m in cf.methods:
        if cf.utf8(m["name"]) + cf.utf8(m["desc"]) != key: continue
        for a in m["attrs"]:
            if cf.attr_name(a) == "Code":
                c = Code(a[1]); c.code = bytearray(assemble(tokens, cf))
                if max_stack is not None: c.max_stack = int(max_stack)
                c.attrs = [x for x in c.attrs if cf.attr_name(x) not in ("StackMapTable", "LineNumberTable")]
                a[1] = c.serialize()
                open(outp, "wb").write(cf.serialize()); print(f"{key}: {len(c.code)} code bytes"); return
    raise SystemExit(f"no method {key}")

if __name__ == "__main__":
    if len(sys.argv) >= 6 and sys.argv[1] == "setcode":
        setcode(*sys.argv[2:7]); sys.exit(0)
    if len(sys.argv) >= 4 and sys.argv[1] == "patch":
        sm = sys.argv[sys.argv.index("--stackmap") + 1] if "--stackmap" in sys.argv else "strip"
        patch(sys.argv[2], sys.argv[3], sm)
    elif len(sys.argv) == 3 and sys.argv[1] == "model": model(sys.argv[2])
    elif len(sys.argv) == 5 and sys.argv[1] == "check" and sys.argv[3] == "--registry": check(sys.argv[2], sys.argv[4])
    else: print(__doc__); sys.exit(2)
