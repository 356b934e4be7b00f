#!/usr/bin/python3
"""numpy evaluation of the FBX default-pose transform of a node chain.

Usage: fbx_transforms.py < nodes.json

Input: a JSON list of nodes, each with "parent" (an earlier index or -1)
and any of T, R, Roff, Rp, Rpre, Rpost, Soff, Sp, S, Gt, Gr, Gs (three
numbers each; angles in degrees), "order" (rotation order 0 XYZ .. 5 ZYX)
and "inherit" (0 RrSs, 1 RSrs, 2 Rrs). Output: for each node the 16
values, column-major, of where its geometry goes:

  local  = T Roff Rp Rpre R Rpost^-1 Rp^-1 Soff Sp S Sp^-1
  r      = Rpre R Rpost^-1, s = S
  global = by inherit type from the parent's rotation PR and scale PS:
           RrSs: PR r PS s;  RSrs: PR PS r s;  Rrs: PR r PS Sparent^-1 s
           with the translation parent_global * local's translation
  world  = global Gt Gr Gs
"""
import json
import sys

import numpy as np

ORDERS = ["XYZ", "XZY", "YZX", "YXZ", "ZXY", "ZYX"]


def axis_rotation(axis, degrees):
    a = np.radians(degrees)
    c, s = np.cos(a), np.sin(a)
    m = np.eye(4)
    i, j = {"X": (1, 2), "Y": (2, 0), "Z": (0, 1)}[axis]
    m[i, i], m[i, j], m[j, i], m[j, j] = c, -s, s, c
    return m


def rotation(v, order=0):
    angles = dict(zip("XYZ", v))
    letters = ORDERS[order]
    # The first letter turns first: it is the rightmost factor.
    m = np.eye(4)
    for letter in letters:
        m = axis_rotation(letter, angles[letter]) @ m
    return m


def translation(v):
    m = np.eye(4)
    m[:3, 3] = v
    return m


def scaling(v):
    return np.diag([v[0], v[1], v[2], 1.0])


def main():
    nodes = json.load(sys.stdin)
    poses = []
    out = []
    for n in nodes:
        g = lambda k, d=(0, 0, 0): n.get(k, d)
        T, Roff, Rp = translation(g("T")), translation(g("Roff")), translation(g("Rp"))
        Rpre, Rpost = rotation(g("Rpre")), rotation(g("Rpost"))
        R = rotation(g("R"), n.get("order", 0))
        Soff, Sp, S = translation(g("Soff")), translation(g("Sp")), scaling(g("S", (1, 1, 1)))
        local = T @ Roff @ Rp @ Rpre @ R @ np.linalg.inv(Rpost) @ np.linalg.inv(Rp) @ Soff @ Sp @ S @ np.linalg.inv(Sp)
        r = Rpre @ R @ np.linalg.inv(Rpost)
        if n["parent"] < 0:
            PG, PR, PS, PSlocal = np.eye(4), np.eye(4), np.eye(4), np.eye(4)
        else:
            PG, PR, PS, PSlocal = poses[n["parent"]]
        inherit = n.get("inherit", 0)
        if inherit == 1:
            linear = PR @ PS @ r @ S
        elif inherit == 2:
            linear = PR @ r @ PS @ np.linalg.inv(PSlocal) @ S
        else:
            linear = PR @ r @ PS @ S
        G = linear.copy()
        G[:, 3] = PG @ local[:, 3]
        rot = PR @ r
        poses.append((G, rot, np.linalg.inv(rot) @ linear, S))
        world = G @ translation(g("Gt")) @ rotation(g("Gr")) @ scaling(g("Gs", (1, 1, 1)))
        out.append([float(x) for x in world.T.reshape(16)])
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
