# A model of the twelve element-access and element-update forms over float
# arrays, written from their rules. Reads one case per line, answers one line
# per case: "E <error>", "S" (the argument itself) or "R <rows> <elements>".
import math
import struct
import sys

LIMIT_ERROR = "Array size exceeds maximum size"


class Fail(Exception):
    pass


def num(t):
    return float(t)


def text(x):
    # The bit pattern, so that -0 and 0 differ.
    return str(struct.unpack("<q", struct.pack("<d", x))[0])


def columns(a):
    return len(a[0]) // a[1] if a[1] else 0


def rne(x):
    # Python's round is half-to-even.
    return round(x)


def rule1(a, x):
    if math.isnan(x) or math.isinf(x):
        return 0.0
    p = rne(x)
    if p < 0 or p >= len(a[0]):
        return 0.0
    return a[0][p]


def rule2(a, x, y):
    if math.isnan(x) or math.isnan(y) or math.isinf(x) or math.isinf(y):
        return 0.0
    r, c = rne(x), rne(y)
    if r < 0 or r >= a[1] or c < 0 or c >= columns(a):
        return 0.0
    return a[0][r * columns(a) + c]


def mask_to_indices(m):
    pos = [float(i) for i, b in enumerate(m[0]) if b]
    return (pos, 1 if pos else 0)


def shaped(elements, rows):
    if not elements:
        return ([], 0)
    if rows == 0 or len(elements) % rows:
        rows = 1
    return (elements, rows)


def item(form, a, args, limit):
    if form == 1:
        return ("V", rule1(a, args[0]))
    if form == 2:
        return ("V", rule2(a, args[0], args[1]))
    if form in (4, 6, 8, 10, 11, 12):
        args = [mask_to_indices(x) if isinstance(x, tuple) and x[2] == "mask" else x for x in args]
        form = {4: 3, 6: 5, 8: 7, 10: 9, 11: 9, 12: 9}[form]
    args = [(x[0], x[1]) if isinstance(x, tuple) else x for x in args]
    if form == 3:
        idx = args[0]
        if not idx[0]:
            return ("R", ([], 0))
        return ("R", shaped([rule1(a, x) for x in idx[0]], idx[1]))
    if form == 5:
        rows, c = args
        if not rows[0]:
            return ("R", ([], 0))
        return ("R", shaped([rule2(a, r, c) for r in rows[0]], len(rows[0])))
    if form == 7:
        r, cols = args
        if not cols[0]:
            return ("R", ([], 0))
        return ("R", shaped([rule2(a, r, c) for c in cols[0]], 1))
    rows, cols = args
    if not rows[0] or not cols[0]:
        return ("R", ([], 0))
    n = len(rows[0]) * len(cols[0])
    if n > limit:
        raise Fail("Array size %d exceeds maximum size %d" % (n, limit))
    return ("R", shaped([rule2(a, r, c) for r in rows[0] for c in cols[0]], len(rows[0])))


def to_index(x):
    if math.isnan(x) or math.isinf(x):
        return None
    p = rne(x)
    if p < 0:
        return None
    if p >= 2 ** 64:
        raise Fail(LIMIT_ERROR)
    return p


def max_index(idx):
    best = None
    for x in idx[0]:
        p = to_index(x)
        if p is not None and (best is None or p > best):
            best = p
    return best


def grow(a, row, col, limit):
    rows, cols = a[1], columns(a)
    nr, nc = max(rows, row + 1), max(cols, col + 1)
    if nr == rows and nc == cols:
        return list(a[0]), nr, nc
    n = nr * nc
    if n >= 2 ** 64:
        raise Fail(LIMIT_ERROR)
    if n > limit:
        raise Fail("Array size %d exceeds maximum size %d" % (n, limit))
    out = [0.0] * n
    for r in range(rows):
        out[r * nc:r * nc + cols] = a[0][r * cols:(r + 1) * cols]
    return out, nr, nc


def grow_position(a, p, limit):
    if a[1] > 1:
        return grow(a, p // columns(a), p % columns(a), limit)
    return grow(a, 0, p, limit)


def set_elems(form, a, args, value, limit):
    if form in (4, 6, 8, 10, 11, 12):
        args = [mask_to_indices(x) if isinstance(x, tuple) and x[2] == "mask" else x for x in args]
        form = {4: 3, 6: 5, 8: 7, 10: 9, 11: 9, 12: 9}[form]
    args = [(x[0], x[1]) if isinstance(x, tuple) else x for x in args]
    single = not isinstance(value, tuple)
    val = (lambda k: value) if single else (lambda k: value[0][k])
    if form == 1:
        p = to_index(args[0])
        if p is None:
            return "S"
        e, nr, nc = grow_position(a, p, limit)
        e[p] = value
        return (e, nr)
    if form == 2:
        r = to_index(args[0])
        c = to_index(args[1])
        if r is None or c is None:
            return "S"
        e, nr, nc = grow(a, r, c, limit)
        e[nc * r + c] = value
        return (e, nr)
    if form == 9:
        rows, cols = args
        if not single:
            vc = len(value[0]) // value[1] if value[1] else 0
            if value[1] != len(rows[0]) or vc != len(cols[0]):
                raise Fail("Array dimensions do not match: (%dx%d) vs. (%dx%d)" %
                           (len(rows[0]), len(cols[0]), value[1], vc))
        mr = max_index(rows)
        mc = max_index(cols)
        if mr is None or mc is None:
            return "S"
        e, nr, nc = grow(a, mr, mc, limit)
        for i, x in enumerate(rows[0]):
            r = to_index(x)
            if r is None:
                continue
            for j, y in enumerate(cols[0]):
                c = to_index(y)
                if c is not None:
                    e[nc * r + c] = val(i * len(cols[0]) + j)
        return (e, nr)
    idx = args[0] if form in (3, 5) else args[1]
    if not single and len(value[0]) != len(idx[0]):
        raise Fail("Array sizes do not match: %d vs. %d" % (len(idx[0]), len(value[0])))
    if form == 3:
        m = max_index(idx)
        if m is None:
            return "S"
        e, nr, nc = grow_position(a, m, limit)
        for i, x in enumerate(idx[0]):
            p = to_index(x)
            if p is not None:
                e[p] = val(i)
        return (e, nr)
    if form == 5:
        mr = max_index(idx)
        if mr is None:
            return "S"
        c = to_index(args[1])
        if c is None:
            return "S"
        e, nr, nc = grow(a, mr, c, limit)
        for i, x in enumerate(idx[0]):
            r = to_index(x)
            if r is not None:
                e[nc * r + c] = val(i)
        return (e, nr)
    r = to_index(args[0])
    if r is None:
        return "S"
    mc = max_index(idx)
    if mc is None:
        return "S"
    e, nr, nc = grow(a, r, mc, limit)
    for j, y in enumerate(idx[0]):
        c = to_index(y)
        if c is not None:
            e[nc * r + c] = val(j)
    return (e, nr)


def parse_array(tokens, kind):
    rows = int(tokens.pop(0))
    n = int(tokens.pop(0))
    elements = [num(tokens.pop(0)) for _ in range(n)]
    e, r = shaped(elements, rows)
    return (e, r, kind)


def parse_arg(tokens):
    tag = tokens.pop(0)
    if tag == "f":
        return num(tokens.pop(0))
    return parse_array(tokens, "mask" if tag == "m" else "index")


for line in sys.stdin:
    tokens = line.split()
    if not tokens:
        continue
    op, form, limit = tokens.pop(0), int(tokens.pop(0)), int(tokens.pop(0))
    a = parse_array(tokens, "array")[:2]
    nargs = int(tokens.pop(0))
    args = [parse_arg(tokens) for _ in range(nargs)]
    try:
        if op == "item":
            kind, r = item(form, a, args, limit)
            if kind == "V":
                print("V " + text(r))
            else:
                print("R %d %s" % (r[1], " ".join(text(x) for x in r[0])))
        else:
            vtag = tokens.pop(0)
            value = num(tokens.pop(0)) if vtag == "f" else parse_array(tokens, "values")[:2]
            r = set_elems(form, a, args, value, limit)
            if r == "S":
                print("S")
            else:
                e, nr = shaped(r[0], r[1])
                print("R %d %s" % (nr, " ".join(text(x) for x in e)))
    except Fail as f:
        print("E " + str(f))
