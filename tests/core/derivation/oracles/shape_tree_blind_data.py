# Reads a dumped shape-tree export by its documented layout alone and checks
# that it is consistent: the attribute table, the records in post-order with
# parents and children agreeing, every index and (length, offset) pair in
# range, every value pair shaped as its attribute's type, and every string
# valid UTF-16. Prints "ok <shapes>" or "fail: <reason>".
import struct
import sys

data = sys.stdin.buffer.read()
pos = 0


def vector(fmt, size):
    global pos
    (count,) = struct.unpack_from("<Q", data, pos)
    pos += 8
    items = list(struct.unpack_from("<%d%s" % (count, fmt), data, pos))
    pos += count * size
    return items


table = vector("i", 4)
record_offsets = vector("i", 4)
records = vector("i", 4)
values = vector("i", 4)
array_items = vector("I", 4)
floats = vector("d", 8)
chars = vector("H", 2)
pool_bytes = vector("B", 1)
reference = struct.unpack_from("<3d", data, pos)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def string(length, offset):
    check(length >= 0 and offset >= 0 and offset + length <= len(chars), "string (%d, %d) out of range" % (length, offset))
    if length == 0:
        return ""
    units = struct.pack("<%dH" % length, *chars[offset:offset + length])
    try:
        return units.decode("utf-16-le", "strict")
    except UnicodeDecodeError:
        raise Failure("string at %d is not UTF-16" % offset)


def main():
    check(len(floats) >= 2 and floats[0] == 0.0 and floats[1] == 1.0, "floats do not begin 0.0, 1.0")
    check(len(table) >= 1 and len(table) == 5 * table[0] + 1, "attribute table size")
    entries = []
    for i in range(table[0]):
        length, offset, code, group, position = table[1 + 5 * i:6 + 5 * i]
        entries.append((string(length, offset), code, group, position))
    groups = [[] for _ in range(6)]
    last_group = 0
    for name, code, group, position in entries:
        check(0 <= group <= 5 and group >= last_group, "groups out of order at " + name)
        last_group = group
        check(position == 2 * len(groups[group]), "position of " + name)
        groups[group].append((name, code))
    sizes = [len(g) for g in groups]
    check(sizes[:4] == [2, 8, 84, 23] and sizes[5] == 7, "group sizes %s" % sizes)
    check([code for _, code in groups[5]] == [-1, -1, -1, -1, 0, 0, 0], "usage group types")
    for g in range(5):
        for name, code in groups[g]:
            check(0 <= code <= 5, "type code of " + name)

    shapes = len(record_offsets)
    check(shapes >= 1, "no shapes")
    check(len(records) == 10 * shapes - 1, "records hold %d words for %d shapes" % (len(records), shapes))
    parsed = []
    for index in range(shapes):
        at = record_offsets[index]
        check(0 <= at and at + 9 <= len(records), "record offset of %d" % index)
        parent, _, count = records[at:at + 3]
        check(count >= 0 and at + 9 + count <= len(records), "child count of %d" % index)
        blocks = records[at + 3:at + 9]
        children = records[at + 9:at + 9 + count]
        for child in children:
            check(0 < child < shapes, "child index of %d" % index)
        check(parent == -1 if index == 0 else 0 <= parent < shapes, "parent of %d" % index)
        parsed.append((at, parent, blocks, children))

    # Records tile the vector without gaps, in post-order.
    tiles = sorted((at, 9 + len(children)) for at, _, _, children in parsed)
    cursor = 0
    for at, length in tiles:
        check(at == cursor, "records leave a gap at %d" % cursor)
        cursor += length
    check(cursor == len(records), "records end early")

    # Export indices are the pre-order of the children lists, records the
    # post-order, and parents and children agree both ways.
    preorder, postorder = [], []
    stack = [(0, False)]
    while stack:
        index, done = stack.pop()
        if done:
            postorder.append(index)
            continue
        preorder.append(index)
        stack.append((index, True))
        for child in reversed(parsed[index][3]):
            check(parsed[child][1] == index, "parent of %d is not %d" % (child, index))
            stack.append((child, False))
    check(preorder == list(range(shapes)), "export indices are not the pre-order")
    check([parsed[i][0] for i in postorder] == sorted(at for at, _, _, _ in parsed), "records are not in post-order")

    def check_pair(name, code, group, count, value):
        if group == 0 and name == "_internal_mBBox":
            check(count == 6 and 0 <= value and value + 6 <= len(floats), "box of " + name)
        elif code == -1:
            check((count, value) == (1, -1), "placeholder " + name)
        elif code == 0:
            string(count, value)
        elif code == 1:
            check(count == 1 and 0 <= value < len(floats), "float " + name)
        elif code == 2:
            check(count == 1 and value in (0, 1), "bool " + name)
        elif code == 3:
            check(count >= 0 and 0 <= value and value + 2 * count <= len(array_items), "string array " + name)
            for e in range(count):
                string(array_items[value + 2 * e], array_items[value + 2 * e + 1])
        elif code == 4:
            check(count >= 0 and 0 <= value and value + count <= len(floats), "float array " + name)
        elif code == 5:
            check(count >= 0 and 0 <= value and value + count <= len(pool_bytes), "bool array " + name)
            check(all(b in (0, 1) for b in pool_bytes[value:value + count]), "bool array bytes " + name)

    for index, (_, _, blocks, _) in enumerate(parsed):
        for group in range(6):
            start = blocks[group]
            check(0 <= start and start + 2 * sizes[group] <= len(values), "block %d of %d" % (group, index))
            for p, (name, code) in enumerate(groups[group]):
                check_pair(name, code, group, values[start + 2 * p], values[start + 2 * p + 1])
    print("ok %d" % shapes)


try:
    main()
except Failure as failure:
    print("fail: %s" % failure)
