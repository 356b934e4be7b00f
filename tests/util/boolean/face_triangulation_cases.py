"""Random planar polygons with holes and interior constraint curves, made
with shapely from a fixed seed, and the checks of their triangulations.

  gen()    prints the cases (integer coordinates, multiples of 16)
  check()  reads per case the triangles as 2D corner coordinates and prints
           one line per case: "ok", or what is wrong

The test appends the call to this text and runs it.
"""
import math
import random
import sys

from shapely.geometry import LineString, Point, Polygon
from shapely.geometry.polygon import orient

CASES = 60
GRID = 16


def snap(x):
    return int(round(x / GRID)) * GRID


def star(rng, cx, cy, rmin, rmax, n):
    angles = sorted(rng.uniform(0, 2 * math.pi) for _ in range(n))
    pts = []
    for a in angles:
        r = rng.uniform(rmin, rmax)
        p = (snap(cx + r * math.cos(a)), snap(cy + r * math.sin(a)))
        if not pts or p != pts[-1]:
            pts.append(p)
    if len(pts) > 1 and pts[0] == pts[-1]:
        pts.pop()
    return pts


def make_case(rng):
    while True:
        outer = star(rng, 0, 0, 60000, 200000, rng.randint(5, 40))
        if len(outer) < 4:
            continue
        shell = Polygon(outer)
        if shell.is_valid and len(set(outer)) == len(outer):
            break
    shell = orient(shell, 1.0)
    outer = [(int(x), int(y)) for x, y in list(shell.exterior.coords)[:-1]]
    holes = []
    for _ in range(rng.randint(0, 4)):
        for _attempt in range(40):
            c = Point(rng.uniform(-150000, 150000), rng.uniform(-150000, 150000))
            ring = star(rng, c.x, c.y, 6000, 25000, rng.randint(3, 8))
            if len(ring) < 3 or len(set(ring)) != len(ring):
                continue
            h = Polygon(ring)
            if not h.is_valid or h.area == 0:
                continue
            if not Polygon(outer).buffer(-64).contains(h):
                continue
            if any(Polygon(o).distance(h) < 64 for o in holes):
                continue
            h = orient(h, -1.0)
            holes.append([(int(x), int(y)) for x, y in list(h.exterior.coords)[:-1]])
            break
    domain = Polygon(outer, holes)
    inner = domain.buffer(-64)
    used = []
    chains = []
    for _ in range(rng.randint(0, 3)):
        for _attempt in range(40):
            n = rng.randint(2, 4)
            start = (rng.uniform(-200000, 200000), rng.uniform(-200000, 200000))
            pts = [(snap(start[0]), snap(start[1]))]
            for _k in range(n - 1):
                pts.append((snap(pts[-1][0] + rng.uniform(-40000, 40000)),
                            snap(pts[-1][1] + rng.uniform(-40000, 40000))))
            if len(set(pts)) != len(pts):
                continue
            line = LineString(pts)
            if not line.is_simple or not inner.contains(line):
                continue
            if any(line.distance(u) < 64 for u in used):
                continue
            used.append(line)
            chains.append(pts)
            break
    edge_segments = []
    for _ in range(rng.randint(0, 2)):
        for _attempt in range(40):
            k = rng.randrange(len(outer))
            if any(e[0] == k for e in edge_segments):
                continue
            a, b = outer[k], outer[(k + 1) % len(outer)]
            m = ((a[0] + b[0]) // 2, (a[1] + b[1]) // 2)
            if m == a or m == b:
                continue
            q = (snap(m[0] + rng.uniform(-30000, 30000)), snap(m[1] + rng.uniform(-30000, 30000)))
            if not inner.contains(Point(q)):
                continue
            seg = LineString([m, q])
            if not domain.covers(seg):
                continue
            touch = seg.intersection(domain.boundary)
            if not touch.equals(Point(m)):
                continue
            if any(seg.distance(u) < 64 for u in used):
                continue
            used.append(seg)
            edge_segments.append((k, m, q))
            break
    return outer, holes, chains, edge_segments, domain


def cases():
    rng = random.Random(20261228)
    return [make_case(rng) for _ in range(CASES)]


def flat(points):
    return ' '.join(f'{x} {y}' for x, y in points)


def gen():
    for outer, holes, chains, edge_segments, domain in cases():
        print('case')
        print(f'outer {len(outer)} {flat(outer)}')
        for h in holes:
            print(f'hole {len(h)} {flat(h)}')
        for c in chains:
            print(f'chain {len(c)} {flat(c)}')
        for k, m, q in edge_segments:
            print(f'edgesegment {k} {m[0]} {m[1]} {q[0]} {q[1]}')
        print('end')


def check():
    triangles = {}
    for line in sys.stdin:
        v = line.split()
        if len(v) == 8 and v[0] == 't':
            triangles.setdefault(int(v[1]), []).append([float(t) for t in v[2:]])
    for index, (outer, holes, chains, edge_segments, domain) in enumerate(cases()):
        tris = triangles.get(index, [])
        area = 0.0
        problems = []
        for ax, ay, bx, by, cx, cy in tris:
            area += abs((bx - ax) * (cy - ay) - (by - ay) * (cx - ax)) / 2
            centroid = Point((ax + bx + cx) / 3, (ay + by + cy) / 3)
            if not domain.contains(centroid):
                problems.append(f'centroid {centroid.x} {centroid.y} outside or in a hole')
        if abs(area - domain.area) > 1e-9 * domain.area:
            problems.append(f'area {area} against {domain.area}')
        print('ok' if not problems else '; '.join(problems[:3]))

