#!/usr/bin/python3
"""Summarises a COLLADA document read with lxml, then loads it with pycollada.

Prints one line per geometry (id, name, primitive, count, inputs), one per
visual-scene node (depth, name, transform children, instance url), and the
pycollada view: geometry and triangle counts and each node's world matrix
applied to the geometry's first position.
"""
import sys

from lxml import etree
import collada
import numpy


def main(path):
    tree = etree.parse(path)
    root = tree.getroot()
    ns = root.nsmap[None]
    q = lambda tag: "{%s}%s" % (ns, tag)
    print("version", root.get("version"))
    for geometry in root.iter(q("geometry")):
        mesh = geometry.find(q("mesh"))
        for kind in ("polylist", "triangles", "polygons"):
            for prim in mesh.findall(q(kind)):
                inputs = ",".join(
                    "%s:%s%s" % (i.get("semantic"), i.get("offset"), (":" + i.get("set")) if i.get("set") else "")
                    for i in prim.findall(q("input")))
                print("geometry", geometry.get("id"), geometry.get("name"), kind, "count=" + prim.get("count"),
                      inputs)

    def walk(node, depth):
        transforms = [child.tag.split("}")[1] for child in node if child.tag in (q("matrix"), q("scale"))]
        inst = node.find(q("instance_geometry"))
        print("node", depth, node.get("name"), "+".join(transforms) or "-",
              inst.get("url") if inst is not None else "-")
        for child in node.findall(q("node")):
            walk(child, depth + 1)

    for scene in root.iter(q("visual_scene")):
        print("scene", scene.get("id"), scene.get("name"))
        for node in scene.findall(q("node")):
            walk(node, 0)

    document = collada.Collada(path, ignore=[collada.common.DaeUnsupportedError, collada.common.DaeBrokenRefError])
    triangles = 0
    for geometry in document.geometries:
        for prim in geometry.primitives:
            triangles += len(prim.triangleset()) if hasattr(prim, "triangleset") else len(prim)
    print("pycollada geometries", len(document.geometries), "triangles", triangles)
    for bound in document.scene.objects("geometry"):
        # pycollada 0.7 reads no vertices for polygons with holes (ph).
        arrays = [p.vertex for p in bound.primitives() if p.vertex is not None and len(p.vertex)]
        points = numpy.concatenate(arrays) if arrays else numpy.zeros((0, 3))
        if len(points):
            low = points.min(axis=0)
            high = points.max(axis=0)
            print("bound", bound.original.id, " ".join("%.4f" % v for v in list(low) + list(high)))


if __name__ == "__main__":
    main(sys.argv[1])
