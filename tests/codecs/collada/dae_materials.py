#!/usr/bin/python3
"""Lists the materials, effects and images of a COLLADA document as pycollada
reads them, one line each:

material <id> <name> <effect id>
effect <id> <shading> diffuse=<value> specular=<value> transparent=<value> opaque=<mode> transparency=<t>
image <id> <path>

A value is a colour (four numbers) or map:<image id>:<texcoord>.
"""
import sys

import collada


def value(v):
    if v is None:
        return "-"
    if isinstance(v, collada.material.Map):
        return "map:%s:%s" % (v.sampler.surface.image.id, v.texcoord)
    if isinstance(v, tuple):
        return ",".join("%g" % c for c in v)
    return "%g" % v


def main(path):
    document = collada.Collada(path, ignore=[collada.common.DaeUnsupportedError, collada.common.DaeBrokenRefError])
    for material in document.materials:
        print("material", material.id, material.name, material.effect.id)
    for effect in document.effects:
        print("effect", effect.id, effect.shadingtype, "diffuse=" + value(effect.diffuse),
              "specular=" + value(effect.specular), "transparent=" + value(effect.transparent),
              "opaque=" + str(effect.opaque_mode), "transparency=" + value(effect.transparency))
    for image in document.images:
        print("image", image.id, image.path)


if __name__ == "__main__":
    main(sys.argv[1])
