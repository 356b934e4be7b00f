#!/usr/bin/python3
"""Local transforms of transform-op stacks, computed with numpy from the
published rules of the ops, independently of the C++ code.

Usage: xform_oracle.py FILE   FILE holds one stack a line, ops separated by
";", each "name v1 v2 ...", a name prefixed "!invert!" for an inverted op.
Prints the 16 numbers of each stack's matrix (row-major, row vectors:
p' = p M) with repr().

Rules: the first op is the outermost, so M = M_last ... M_first; rotations
are right-handed about the axis in degrees; rotateXYZ turns about x first;
orient is a quaternion (real, i, j, k), normalised; transform is the matrix
as written.
"""
import math
import sys

import numpy as np


def rotation(axis, degrees):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    m = np.identity(4)
    a, b = (axis + 1) % 3, (axis + 2) % 3
    # Row vectors: the row of axis a turns towards axis b.
    m[a, a], m[a, b], m[b, a], m[b, b] = c, s, -s, c
    return m


def quaternion(w, x, y, z):
    n = math.sqrt(w * w + x * x + y * y + z * z)
    w, x, y, z = w / n, x / n, y / n, z / n
    # The column-vector rotation matrix of the quaternion, transposed.
    r = np.array([[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
                  [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
                  [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]])
    m = np.identity(4)
    m[:3, :3] = r.T
    return m


def op_matrix(kind, v):
    m = np.identity(4)
    if kind == "translate":
        m[3, :3] = v
    elif kind == "scale":
        m[0, 0], m[1, 1], m[2, 2] = v
    elif kind in ("rotateX", "rotateY", "rotateZ"):
        m = rotation("XYZ".index(kind[-1]), v[0])
    elif kind.startswith("rotate") and len(kind) == 9:
        for letter in kind[6:]:
            m = m @ rotation("XYZ".index(letter), v["XYZ".index(letter)])
    elif kind == "orient":
        m = quaternion(*v)
    elif kind == "transform":
        m = np.array(v, dtype=float).reshape(4, 4)
    else:
        raise ValueError(kind)
    return m


def main():
    for line in open(sys.argv[1]):
        local = np.identity(4)
        for op in line.strip().split(";"):
            parts = op.split()
            name, values = parts[0], [float(x) for x in parts[1:]]
            invert = name.startswith("!invert!")
            if invert:
                name = name[len("!invert!"):]
            kind = name.split(":")[1]
            m = op_matrix(kind, values)
            if invert:
                m = np.linalg.inv(m)
            local = m @ local
        print(" ".join(repr(float(x)) for x in local.flatten()))


if __name__ == "__main__":
    main()
