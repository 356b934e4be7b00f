"""Largest axis-parallel rectangles inside polygons with holes, by brute force.

One case per input line: a mode word, then the rings, outer ring first, holes
after, separated by "|"; each ring is "x y x y ...".

  exact: tries every rectangle whose sides lie on vertex coordinates and keeps
         the largest one the region covers. Prints "area xmin ymin xmax ymax"
         ("-1 0 0 0 0" when none has positive area). Exact for orthogonal
         regions, whose largest inner rectangle always rests on vertex
         coordinates.
  grid:  rasterises the region's bounding box at 128 x 128 cells. The largest
         block of cells fully inside is a lower bound of the largest inner
         rectangle, the largest block of cells that meet the region an upper
         bound. Prints "lower upper".

"grid:N" uses N cells per axis instead of 128.

  convex: for a convex region without holes, searches the left and right
         side of the rectangle on a grid of the x-range and refines around
         the best pair four times; on a convex region the height over an
         x-interval is set by its two ends. Prints the area.

  covers:XMIN,YMIN,XMAX,YMAX,D: prints 1 when the region grown by D covers the
         rectangle, else 0. A rectangle without area is taken as the segment
         or point it is.
"""

import sys

import numpy as np
from shapely.geometry import LineString, Point, Polygon, box
from shapely.prepared import prep


def parse(line):
    word = line.split()[0]
    rest = line.strip()[len(word):]
    mode, _, argument = word.partition(":")
    rings = []
    for part in rest.split("|"):
        values = [float(v) for v in part.split()]
        rings.append(list(zip(values[0::2], values[1::2])))
    return mode, argument, Polygon(rings[0], rings[1:])


def exact(region):
    points = list(region.exterior.coords)
    for hole in region.interiors:
        points += list(hole.coords)
    xs = sorted({p[0] for p in points})
    ys = sorted({p[1] for p in points})
    covering = prep(region)
    best = (-1.0, 0.0, 0.0, 0.0, 0.0)
    for a in range(len(xs)):
        for b in range(a + 1, len(xs)):
            for c in range(len(ys)):
                for d in range(c + 1, len(ys)):
                    area = (xs[b] - xs[a]) * (ys[d] - ys[c])
                    if area <= best[0]:
                        continue
                    if covering.covers(box(xs[a], ys[c], xs[b], ys[d])):
                        best = (area, xs[a], ys[c], xs[b], ys[d])
    return best


def largest_block(mask):
    """Cell count of the largest all-true rectangle of a boolean matrix."""
    rows, cols = mask.shape
    heights = np.zeros(cols + 1, dtype=np.int64)
    best = 0
    for r in range(rows):
        heights[:cols] = np.where(mask[r], heights[:cols] + 1, 0)
        stack = []
        for c in range(cols + 1):
            start = c
            while stack and stack[-1][1] >= heights[c]:
                start, h = stack.pop()
                best = max(best, h * (c - start))
            stack.append((start, heights[c]))
    return best


def grid(region, cells):
    xmin, ymin, xmax, ymax = region.bounds
    w = (xmax - xmin) / cells
    h = (ymax - ymin) / cells
    covering = prep(region)
    inside = np.zeros((cells, cells), dtype=bool)
    meeting = np.zeros((cells, cells), dtype=bool)
    for r in range(cells):
        for c in range(cells):
            cell = box(xmin + c * w, ymin + r * h, xmin + (c + 1) * w, ymin + (r + 1) * h)
            inside[r, c] = covering.covers(cell)
            meeting[r, c] = inside[r, c] or covering.intersects(cell)
    return largest_block(inside) * w * h, largest_block(meeting) * w * h


def envelope(region, xs):
    """Highest and lowest y of the boundary on each vertical line."""
    c = np.array(region.exterior.coords)
    x0, y0, x1, y1 = c[:-1, 0], c[:-1, 1], c[1:, 0], c[1:, 1]
    x = xs[:, None]
    sloped = x0 != x1
    on = (np.minimum(x0, x1) <= x) & (x <= np.maximum(x0, x1)) & sloped
    with np.errstate(divide="ignore", invalid="ignore"):
        y = y0 + (y1 - y0) * (x - x0) / np.where(sloped, x1 - x0, 1.0)
    top = np.where(on, y, -np.inf).max(axis=1)
    bottom = np.where(on, y, np.inf).min(axis=1)
    return top, bottom


def convex(region, cells=600):
    xmin, _, xmax, _ = region.bounds
    left = right = (xmin, xmax)
    best = 0.0
    for _ in range(5):
        a = np.linspace(left[0], left[1], cells)
        b = np.linspace(right[0], right[1], cells)
        ta, ba = envelope(region, a)
        tb, bb = envelope(region, b)
        height = np.minimum(ta[:, None], tb[None, :]) - np.maximum(ba[:, None], bb[None, :])
        width = b[None, :] - a[:, None]
        area = np.where((width > 0) & (height > 0), width * height, 0.0)
        i, j = np.unravel_index(np.argmax(area), area.shape)
        best = max(best, area[i, j])
        step_a = (left[1] - left[0]) / cells * 8
        step_b = (right[1] - right[0]) / cells * 8
        left = (max(xmin, a[i] - step_a), min(xmax, a[i] + step_a))
        right = (max(xmin, b[j] - step_b), min(xmax, b[j] + step_b))
    return best


def main():
    for line in sys.stdin:
        if not line.strip():
            continue
        mode, argument, region = parse(line)
        if not region.is_valid:
            raise SystemExit("invalid region: " + line.strip())
        if mode == "exact":
            print(" ".join(repr(v) for v in exact(region)))
        elif mode == "grid":
            print(" ".join(repr(v) for v in grid(region, int(argument) if argument else 128)))
        elif mode == "convex":
            print(repr(convex(region)))
        elif mode == "covers":
            xmin, ymin, xmax, ymax, grow = (float(v) for v in argument.split(","))
            if xmax > xmin and ymax > ymin:
                rectangle = box(xmin, ymin, xmax, ymax)
            elif xmax > xmin or ymax > ymin:
                rectangle = LineString([(xmin, ymin), (xmax, ymax)])
            else:
                rectangle = Point(xmin, ymin)
            print(1 if region.buffer(grow).covers(rectangle) else 0)
        else:
            raise SystemExit("unknown mode " + mode)


if __name__ == "__main__":
    main()
