#!/usr/bin/env python3
"""Checks that every component includes only what its DEPENDS allow.

Reads the component manifest that CMake writes at configure time
(<build>/layering/components.tsv: kind, name, folder, sources, DEPENDS of
every core component and plug-in) and every quoted #include of the files in
each component's folder:

  * a core component may include its own files, the public headers under
    include/ and the files of the components it depends on, directly or
    transitively;
  * a codec library (a static library of codecs/ that plug-ins link) may
    include the public headers, its own folder and the codec libraries it
    depends on, never core components; the core never includes one;
  * a plug-in may include only the public headers, its own folder and codec
    libraries;
  * the DEPENDS graph between components has no cycle;
  * each folder declares at most one core component or codec library, and
    the folder is named after it: core/<name> for component <name>,
    util/<topic> for util_<topic>, codecs/<format> for codecs_<format>
    (and codecs/<format>/<library> for codecs_<format>_<library>).

A file belongs to the component that lists it as a source; a header to the
component whose source has the same path without extension, else to the
first component declared in the nearest folder above it. Files under tests/
and bench/ belong to no component and are not checked.

On success prints the components from the lowest layer up. With --doc FILE
also checks that the "Layers" section of FILE lists exactly the components'
folders, each below the folder of every component that depends on it.

Usage: check_layering.py --manifest components.tsv --root SOURCE_DIR [--doc CONTRIBUTING.md]
Exit status: 0 when the tree follows the layering, 1 on a violation, 2 on bad input.
"""

import argparse
import os
import re
import sys

EXEMPT_FOLDERS = ("tests", "bench")
CHECKED_SUFFIXES = (".h", ".hpp", ".inl", ".ipp", ".cpp", ".cc", ".c")
TARGET_PREFIX = "vrd_core_"
CODEC_TARGET_PREFIX = "vrd_codecs_"
KINDS = ("component", "codec", "plugin")
INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
DOC_HEADING = re.compile(r"^##\s+Layers\s*$")
DOC_ENTRY = re.compile(r"^\s*(?:[-*]|\d+\.)\s+`([A-Za-z0-9_/]+?)/?`")


class InputError(Exception):
    pass


class Component:
    def __init__(self, kind, name, folder, sources, depends):
        self.kind = kind
        self.name = name
        self.folder = folder
        self.sources = sources
        self.depends = depends

    @property
    def label(self):
        kinds = {"plugin": "plug-in '%s'", "codec": "codec library '%s'", "component": "component '%s'"}
        return kinds[self.kind] % self.name


def read_manifest(path):
    components = []
    with open(path, encoding="utf-8") as stream:
        for number, line in enumerate(stream, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 5 or fields[0] not in KINDS:
                raise InputError("%s:%d: expected kind, name, folder, sources, depends" % (path, number))
            kind, name, folder, sources, depends = fields
            components.append(Component(kind, name, os.path.normpath(folder),
                                        [s for s in sources.split(",") if s],
                                        [d for d in depends.split(",") if d]))
    return components


def expected_folder(name):
    """The folder a component of this name lives in: util_x in util/x, codecs_x in codecs/x, x in core/x."""
    for prefix in ("util", "codecs"):
        if name.startswith(prefix + "_"):
            return os.path.join(prefix, name[len(prefix) + 1:])
    return os.path.join("core", name)


def carries_name(folder, name):
    """Whether the folder is the one the component's name spells. A codec library may also sit one level
    inside a format's folder when its name spells both: codecs_gltf_gltfio in codecs/gltf/gltfio."""
    folder = os.path.normpath(folder)
    if folder == expected_folder(name):
        return True
    parts = folder.split(os.sep)
    return len(parts) == 3 and parts[0] == "codecs" and name == "codecs_%s_%s" % (parts[1], parts[2])


def is_exempt(relative):
    return relative.split(os.sep, 1)[0] in EXEMPT_FOLDERS


class Layering:
    def __init__(self, manifest, root):
        self.root = os.path.realpath(root)
        self.components = [c for c in read_manifest(manifest) if not is_exempt(c.folder)]
        layered = [c for c in self.components if c.kind != "plugin"]
        self.by_name = {c.name: c for c in layered}
        if len(self.by_name) != len(layered):
            raise InputError("a component name is declared twice")
        self.errors = []
        self.graph = self._build_graph()
        self.owners = self._find_owners()

    # --- one component per folder, named after it ----------------------------

    def check_folders(self):
        declared = {}
        for component in self.components:
            if component.kind != "plugin":
                declared.setdefault(component.folder, []).append(component)
        for folder in sorted(declared):
            components = declared[folder]
            if len(components) > 1:
                self.errors.append("%s declares more than one component: %s; give each its own folder" %
                                   (folder, ", ".join("'%s'" % c.name for c in components)))
                continue
            component = components[0]
            expected = expected_folder(component.name)
            if not carries_name(folder, component.name):
                self.errors.append("%s is declared in %s; its folder must carry its name (%s)" %
                                   (component.label, folder, expected))

    # --- the DEPENDS graph -------------------------------------------------

    def _build_graph(self):
        graph = {}
        for component in self.by_name.values():
            edges = []
            for target in component.depends:
                if target.startswith(TARGET_PREFIX):
                    name = target[len(TARGET_PREFIX):]
                elif target.startswith(CODEC_TARGET_PREFIX):
                    name = target[len("vrd_"):]  # vrd_codecs_common is codec library codecs_common
                else:
                    continue  # a third-party library
                if name not in self.by_name:
                    self.errors.append("%s depends on '%s', which is no declared component" %
                                       (component.label, target))
                elif name not in edges:
                    edges.append(name)
            graph[component.name] = edges
        return graph

    def find_cycle(self):
        """One cycle of the DEPENDS graph as a list of names, or None."""
        state = {}
        stack = []

        def visit(name):
            state[name] = "open"
            stack.append(name)
            for dep in self.graph[name]:
                if state.get(dep) == "open":
                    return stack[stack.index(dep):] + [dep]
                if dep not in state:
                    found = visit(dep)
                    if found:
                        return found
            stack.pop()
            state[name] = "done"
            return None

        for name in sorted(self.graph):
            if name not in state:
                found = visit(name)
                if found:
                    return found
        return None

    def closure(self, name):
        seen = set()
        pending = [name]
        while pending:
            for dep in self.graph[pending.pop()]:
                if dep not in seen:
                    seen.add(dep)
                    pending.append(dep)
        return seen

    def order(self):
        """Components lowest first: by layer (longest DEPENDS chain), then name."""
        level = {}

        def depth(name):
            if name not in level:
                level[name] = 1 + max((depth(d) for d in self.graph[name]), default=-1)
            return level[name]

        return sorted(self.graph, key=lambda n: (depth(n), n))

    # --- which component owns a file ---------------------------------------

    def _find_owners(self):
        owners = {}
        by_stem = {}
        first_in_folder = {}
        for component in self.components:
            first_in_folder.setdefault(component.folder, component)
            for source in component.sources:
                if source.startswith("$<"):
                    continue  # generator expressions name objects of the same folder
                relative = os.path.normpath(os.path.join(component.folder, source))
                owners[relative] = component
                by_stem[os.path.splitext(relative)[0]] = component
        folders = sorted(first_in_folder, key=lambda f: f.count(os.sep), reverse=True)
        for folder in folders:
            start = os.path.join(self.root, folder)
            for directory, subfolders, files in os.walk(start):
                relative_dir = os.path.relpath(directory, self.root)
                # A subfolder that is itself some component's folder is its own.
                subfolders[:] = sorted(s for s in subfolders
                                       if os.path.normpath(os.path.join(relative_dir, s)) not in first_in_folder)
                for file in files:
                    if not file.endswith(CHECKED_SUFFIXES):
                        continue
                    relative = os.path.normpath(os.path.join(relative_dir, file))
                    if relative not in owners:
                        owners[relative] = by_stem.get(os.path.splitext(relative)[0], first_in_folder[folder])
        return owners

    # --- includes -----------------------------------------------------------

    def resolve(self, including_dir, included):
        """The included file relative to the root, 'public' for include/, or None."""
        for base in (os.path.join(self.root, including_dir), os.path.join(self.root, "include"), self.root):
            candidate = os.path.normpath(os.path.join(base, included))
            if os.path.isfile(candidate):
                relative = os.path.relpath(candidate, self.root)
                if relative.startswith(".."):
                    return None
                if relative.split(os.sep, 1)[0] == "include":
                    return "public"
                return relative
        return None

    def check_includes(self):
        closures = {name: self.closure(name) for name in self.graph}
        for relative in sorted(self.owners):
            owner = self.owners[relative]
            path = os.path.join(self.root, relative)
            if not os.path.isfile(path):
                continue
            with open(path, encoding="utf-8", errors="replace") as stream:
                lines = stream.readlines()
            for number, line in enumerate(lines, 1):
                match = INCLUDE_LINE.match(line)
                if not match:
                    continue
                included = match.group(1)
                target_file = self.resolve(os.path.dirname(relative), included)
                if target_file is None or target_file == "public":
                    continue
                where = '%s:%d: %s includes "%s"' % (relative, number, owner.label, included)
                target = self.owners.get(target_file)
                if target is None:
                    self.errors.append("%s, which belongs to no component (declare its folder with "
                                       "vrd_add_core_component)" % where)
                elif target is owner:
                    continue
                elif owner.kind == "plugin":
                    if target.kind != "codec":
                        self.errors.append("%s of %s; a plug-in includes only public headers (include/), "
                                           "its own folder and codec libraries" % (where, target.label))
                elif target.kind == "plugin":
                    self.errors.append("%s of %s; the core never includes a plug-in" % (where, target.label))
                elif owner.kind == "component" and target.kind == "codec":
                    self.errors.append("%s of %s; the core never includes a codec library" % (where, target.label))
                elif owner.kind == "codec" and target.kind == "component":
                    self.errors.append("%s of %s; a codec library includes only public headers (include/), "
                                       "its own folder and the codec libraries of its DEPENDS" %
                                       (where, target.label))
                elif target.name not in closures[owner.name]:
                    reason = "which is not among its DEPENDS"
                    if owner.name in closures[target.name]:
                        reason = "which lies above it ('%s' depends on '%s')" % (target.name, owner.name)
                    self.errors.append("%s of %s, %s" % (where, target.label, reason))

    # --- the documented order -----------------------------------------------

    def check_doc(self, doc):
        with open(doc, encoding="utf-8") as stream:
            lines = stream.read().splitlines()
        listed = []
        inside = False
        for line in lines:
            if DOC_HEADING.match(line):
                inside = True
            elif inside and line.startswith("## "):
                break
            elif inside:
                match = DOC_ENTRY.match(line)
                if match:
                    listed.append(match.group(1))
        name = os.path.basename(doc)
        if not listed:
            self.errors.append("%s: no \"## Layers\" section listing the components" % name)
            return
        folder_of = {c: os.path.normpath(self.by_name[c].folder) for c in self.graph}
        component_in = {folder: c for c, folder in folder_of.items()}
        for component in sorted(set(self.graph) - set(component_in[f] for f in listed if f in component_in)):
            self.errors.append("%s: the Layers section lacks %s (component '%s')" %
                               (name, folder_of[component], component))
        for folder in sorted(set(f for f in listed if f not in component_in)):
            self.errors.append("%s: the Layers section lists %s, which is no component's folder" % (name, folder))
        for folder in sorted(set(f for f in listed if listed.count(f) > 1)):
            self.errors.append("%s: the Layers section lists %s more than once" % (name, folder))
        position = {component_in[f]: i for i, f in enumerate(listed) if f in component_in}
        for folder in listed:
            component = component_in.get(folder)
            for dep in self.graph.get(component, []):
                if dep in position and position[dep] > position[component]:
                    self.errors.append("%s: the Layers section lists %s above %s, which depends on it" %
                                       (name, folder_of[dep], folder))

def main(argv):
    parser = argparse.ArgumentParser(description="Checks the component layering of the source tree.")
    parser.add_argument("--manifest", required=True, help="components.tsv written by CMake")
    parser.add_argument("--root", required=True, help="the source tree")
    parser.add_argument("--doc", help="a Markdown file whose \"## Layers\" section lists the components")
    args = parser.parse_args(argv)
    try:
        layering = Layering(args.manifest, args.root)
        layering.check_folders()
        cycle = layering.find_cycle()
        if cycle:
            layering.errors.append("DEPENDS form a cycle: %s" % " -> ".join(cycle))
        else:
            layering.check_includes()
            if args.doc:
                layering.check_doc(args.doc)
    except (InputError, OSError) as error:
        print("check_layering: %s" % error, file=sys.stderr)
        return 2
    if layering.errors:
        for error in layering.errors:
            print(error, file=sys.stderr)
        print("check_layering: %d violation(s)" % len(layering.errors), file=sys.stderr)
        return 1
    print("Components, lowest layer first:")
    for name in layering.order():
        print("  " + name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
