"""Reads a scene document of the Unreal plug-in with lxml, as
docs/datasmith-scene.md describes it.

usage: check_scene.py WRITTEN EXPECTED
    Prints the rule violations of WRITTEN (one line each, see below), then
    compares it with a document written by hand from the description: both
    are parsed (blank text between elements dropped) and compared in
    canonical form. Prints "same", or both canonical forms.
usage: check_scene.py --check WRITTEN
    Prints the rule violations of WRITTEN, or "consistent".

The rules: every mesh actor's staticMesh names a StaticMesh; every actor
binding names an actor; every metadata element describes an existing element
of its elementKind; names are unique per kind; no placement or colour number
is "nan" or "inf".
"""
import sys

from lxml import etree

ACTORS = ("Actor", "MeshActor", "HierarchicalInstancedStaticMeshActor", "Landscape")
MATERIALS = ("MaterialInstance", "UEPbrMaterial")
# elementKind of MetaData -> the elements of that kind
KINDS = {
    "actor": ACTORS,
    "mesh": ("StaticMesh",),
    "material": MATERIALS,
    "texture": ("Texture",),
    "metadata": ("MetaData",),
    "levelVariantSets": ("LevelVariantSets",),
}
NUMBERS = {
    "Translation": ("x", "y", "z"),
    "Scale": ("x", "y", "z"),
    "Rotation": ("x", "y", "z", "w"),
    "Expression": ("r", "g", "b", "a"),
}


def parse(path):
    parser = etree.XMLParser(remove_blank_text=True, resolve_entities=False, no_network=True)
    tree = etree.parse(path, parser)
    root = tree.getroot()
    if root.tag != "DatasmithScene" or root.get("format") != "vrd-datasmith-scene":
        raise ValueError("%s: not a scene document" % path)
    return tree


def names(root, tags):
    return [e.get("name") for tag in tags for e in root.iter(tag)]


def duplicates(kind, listed):
    seen, problems = set(), []
    for name in listed:
        if name in seen:
            problems.append("%s name %r is not unique" % (kind, name))
        seen.add(name)
    return problems


def non_finite(text):
    return text is not None and text.strip().lstrip("+-").lower() in ("nan", "inf", "infinity")


def problems(root):
    found = []
    meshes = set(names(root, ("StaticMesh",)))
    actors = set(names(root, ACTORS))
    for tag in ("MeshActor", "HierarchicalInstancedStaticMeshActor"):
        for e in root.iter(tag):
            if e.get("staticMesh") not in meshes:
                found.append("%s %r shows no StaticMesh of the scene: %r" % (tag, e.get("name"), e.get("staticMesh")))
    for e in root.iter("ActorBinding"):
        if e.get("actor") not in actors:
            found.append("ActorBinding names no actor of the scene: %r" % e.get("actor"))
    for e in root.iter("MetaData"):
        kind = e.get("elementKind")
        if kind not in KINDS or e.get("element") not in names(root, KINDS[kind]):
            found.append("MetaData %r describes no element of the scene: %s %r" % (e.get("name"), kind,
                                                                                     e.get("element")))
    for kind, tags in KINDS.items():
        found += duplicates(kind, names(root, tags))
    for sets in root.iter("LevelVariantSets"):
        found += duplicates("variant set in %s" % sets.get("name"), [v.get("name") for v in sets.iter("VariantSet")])
        for variant_set in sets.iter("VariantSet"):
            found += duplicates("variant in %s" % variant_set.get("name"),
                                [v.get("name") for v in variant_set.iter("Variant")])
    for tag, attributes in NUMBERS.items():
        for e in root.iter(tag):
            for attribute in attributes:
                if non_finite(e.get(attribute)):
                    found.append("%s %s is %s" % (tag, attribute, e.get(attribute)))
    for e in root.iter("Expression"):
        if e.get("type") == "ConstantScalar" and non_finite(e.get("value")):
            found.append("Expression value is %s" % e.get("value"))
    return found


def main():
    if sys.argv[1] == "--check":
        found = problems(parse(sys.argv[2]).getroot())
        print("\n".join(found) if found else "consistent")
        return
    written = parse(sys.argv[1])
    for problem in problems(written.getroot()):
        print(problem)
    written = etree.tostring(written, method="c14n")
    expected = etree.tostring(parse(sys.argv[2]), method="c14n")
    if written == expected:
        print("same")
    else:
        print(written.decode("utf-8"))
        print(expected.decode("utf-8"))


if __name__ == "__main__":
    main()
