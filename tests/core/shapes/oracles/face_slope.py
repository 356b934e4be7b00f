# The slope of planar faces given by their world corners, one face a line
# (x y z per corner). The normal comes from the cross product of two edges,
# not from any normal matrix; the slope is its inclination from the vertical
# in degrees, 0 for a level face and 90 for an upright one.
import sys

import numpy as np

for line in sys.stdin:
    values = [float(v) for v in line.split()]
    if not values:
        continue
    p = np.array(values).reshape(-1, 3)
    n = np.cross(p[1] - p[0], p[2] - p[1])
    n /= np.linalg.norm(n)
    horizontal = np.hypot(n[0], n[2])
    print(repr(float(np.degrees(np.arctan2(horizontal, abs(n[1]))))))
