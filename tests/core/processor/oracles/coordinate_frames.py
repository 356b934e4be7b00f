# Conversions between the object, pivot, scope and world frames of a shape,
# written from the frame definitions: R(x, y, z) = Rz(z) Ry(y) Rx(x) in
# degrees, P = T(p) R(o), S = T(t) R(s), O = R(a), world = O v + c.
#
# One case per line: p o t s c a (three numbers each), v (three), from, to,
# type (1 position, 0 orientation). One answer per line: three numbers.
import math
import sys

import numpy as np

D2R = 0.017453292519943295
R2D = 57.29577951308232


def sin_deg(d):
    exact = {-270.0: 1.0, -180.0: 0.0, -90.0: -1.0, 0.0: 0.0, 90.0: 1.0, 180.0: 0.0, 270.0: -1.0}
    return exact[d] if d in exact else math.sin(d * D2R)


def cos_deg(d):
    exact = {-270.0: 0.0, -180.0: -1.0, -90.0: 0.0, 0.0: 1.0, 90.0: 0.0, 180.0: -1.0, 270.0: 0.0}
    return exact[d] if d in exact else math.cos(d * D2R)


def rotation(x, y, z):
    cx, sx, cy, sy, cz, sz = cos_deg(x), sin_deg(x), cos_deg(y), sin_deg(y), cos_deg(z), sin_deg(z)
    m = np.identity(4)
    m[:3, 0] = [cz * cy, sz * cy, -sy]
    m[:3, 1] = [sy * sx * cz - sz * cx, sy * sx * sz + cz * cx, cy * sx]
    m[:3, 2] = [sy * cx * cz + sz * sx, sy * cx * sz - cz * sx, cy * cx]
    return m


def translation(v):
    m = np.identity(4)
    m[:3, 3] = v
    return m


def wrap(a):
    if a > 180.0:
        return a - 360.0
    if a < -180.0:
        return a + 360.0
    return a


def canonical(x, y, z):
    triples = [(x, y, z), (x + 180, 180 - y, z + 180), (x - 180, -180 - y, z - 180), (x - 360, y, z), (x, y, z - 360)]
    best, best_zeros = None, -1
    for t in triples:
        w = tuple(wrap(c) for c in t)
        zeros = sum(1 for c in w if abs(c) < 1e-8)
        if zeros > best_zeros:
            best, best_zeros = w, zeros
    return best


def euler(m):
    x = math.atan2(m[2, 1], m[2, 2])
    y = math.atan2(-m[2, 0], math.sqrt(m[0, 0] ** 2 + m[1, 0] ** 2))
    z = math.atan2(math.sin(x) * m[0, 2] - math.cos(x) * m[0, 1], math.cos(x) * m[1, 1] - math.sin(x) * m[1, 2])
    return canonical(x * R2D, y * R2D, z * R2D)


for line in sys.stdin:
    values = [float(v) for v in line.split()]
    if not values:
        continue
    p, o, t, s, c, a, v = (values[3 * k:3 * k + 3] for k in range(7))
    source, target, kind = int(values[21]), int(values[22]), int(values[23])
    P = translation(p) @ rotation(*o)
    S = translation(t) @ rotation(*s)
    O = rotation(*a)
    # Each system's map into the world without the origin position.
    to_world = [O, O @ P, O @ P @ S, np.identity(4)]
    if source == target:
        answer = v
    else:
        m = np.linalg.inv(to_world[target]) @ to_world[source]
        if kind == 1:
            # Through the world: every system but the world has c added.
            w = np.array(v) if source == 3 else (to_world[source] @ np.array(v + [1.0]))[:3] + c
            if target == 3:
                answer = list(w)
            else:
                answer = list((np.linalg.inv(to_world[target]) @ np.append(w - c, 1.0))[:3])
        else:
            answer = euler(m @ rotation(*v))
    print(" ".join(repr(float(x)) for x in answer))
