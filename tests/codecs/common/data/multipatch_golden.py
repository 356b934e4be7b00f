# Writes MultiPatch records with the standard struct module, independently of
# the C++ writer. Each input line "normals textured materials" names one row:
# normals 0, 6 (one per point) or 2; textured 0 or 1 (texDim 2, one
# coordinate per point); materials 0 (none), 1 (two blocks without a texture)
# or 2 (two blocks, the first with an embedded texture). One hex line out per row.
import struct
import sys

POINTS = 6
PARTS = 2


def block_bytes(kind):
    first = bytes([1, 255, 128, 0]) + bytes([4, 50])
    if kind == 2:
        first += struct.pack('<BBHHIi', 2, 3, 2, 2, 12, 1) + bytes(range(12))
    second = bytes([3, 25, 6])
    return first, second


def record(normals, textured, materials):
    shape_type = 0x80000036
    if normals == POINTS:
        shape_type |= 0x08000000
    if textured:
        shape_type |= 0x04000000
    xs = [i + 0.5 for i in range(POINTS)]
    ys = [0.0 - 1.25 * i for i in range(POINTS)]
    zs = [2.0 * i for i in range(POINTS)]
    out = struct.pack('<I4d', shape_type, min(xs), min(ys), max(xs), max(ys))
    out += struct.pack('<ii', PARTS, POINTS)
    out += struct.pack('<2i', 0, 3)
    out += struct.pack('<2i', 6, (1 << 16) | 4)
    for x, y in zip(xs, ys):
        out += struct.pack('<2d', x, y)
    out += struct.pack('<2d', min(zs), max(zs))
    out += struct.pack('<%dd' % POINTS, *zs)
    out += struct.pack('<iii', 0, 0, normals)
    out += struct.pack('<%df' % (3 * normals), *[0.25 * k for k in range(3 * normals)])
    if textured:
        out += struct.pack('<ii', POINTS, 2)
        out += struct.pack('<2i', 0, 3)
        out += struct.pack('<%df' % (2 * POINTS), *[0.125 * k for k in range(2 * POINTS)])
    else:
        out += struct.pack('<i', 0)
    if materials == 0:
        return out + struct.pack('<i', 0)
    first, second = block_bytes(materials)
    lead = 4 if materials == 2 else 0
    out += struct.pack('<ii', 2, 3)
    out += struct.pack('<3i', lead, lead + len(first), lead + len(first) + len(second))
    if materials == 2:
        out += struct.pack('<i', len(first) + len(second))
    return out + first + second


rows = []
for line in sys.stdin.read().splitlines():
    if line.strip():
        rows.append(record(*map(int, line.split())).hex())
print('\n'.join(rows))
