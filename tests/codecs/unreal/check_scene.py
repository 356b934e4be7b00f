"""Compares a scene document of the Unreal plug-in with a document written by
hand from docs/datasmith-scene.md: both are parsed with lxml (blank text
between elements dropped) and compared in canonical form. Prints "same", or
both canonical forms.

usage: check_scene.py WRITTEN EXPECTED
"""
import sys

from lxml import etree


def canonical(path):
    parser = etree.XMLParser(remove_blank_text=True, resolve_entities=False, no_network=True)
    tree = etree.parse(path, parser)
    root = tree.getroot()
    if root.tag != "DatasmithScene" or root.get("format") != "vrd-datasmith-scene":
        raise ValueError("%s: not a scene document" % path)
    return etree.tostring(tree, method="c14n")


def main():
    written = canonical(sys.argv[1])
    expected = canonical(sys.argv[2])
    if written == expected:
        print("same")
    else:
        print(written.decode("utf-8"))
        print(expected.decode("utf-8"))


if __name__ == "__main__":
    main()
