#!/usr/bin/python3
"""Structural check of one scene layer: a .slpk package or a layer folder.

Written from the public description of I3S 1.8 mesh scene layers: the layer
document, node index documents, node pages, geometry buffers of the default
geometry schema, object-id attribute buffers, statistics documents and
textures. Prints one line per problem and exits 1 when there is any, else
prints "ok" and exits 0.

usage: slpk_check.py PACKAGE_OR_FOLDER
"""

import gzip
import io
import json
import os
import struct
import sys
import zipfile


class Layer:
    """The files of a layer by their path, read lazily."""

    def __init__(self, path, problems):
        self.problems = problems
        self.zip = None
        self.root = None
        if os.path.isdir(path):
            self.root = path
            names = []
            for folder, _, files in os.walk(path):
                for f in files:
                    names.append(os.path.relpath(os.path.join(folder, f), path).replace(os.sep, "/"))
            self.names = set(names)
        else:
            self.zip = zipfile.ZipFile(path)
            infos = self.zip.infolist()
            for info in infos:
                if info.compress_type != zipfile.ZIP_STORED:
                    problems.append("entry not stored: %s" % info.filename)
            bad = self.zip.testzip()
            if bad is not None:
                problems.append("corrupt entry: %s" % bad)
            self.names = set(i.filename for i in infos)

    def raw(self, name):
        if self.zip is not None:
            return self.zip.read(name)
        with open(os.path.join(self.root, name), "rb") as f:
            return f.read()

    def find(self, name):
        """The stored name of a resource, gzipped or not; None when missing."""
        for candidate in (name + ".gz", name):
            if candidate in self.names:
                return candidate
        return None

    def read(self, name):
        stored = self.find(name)
        if stored is None:
            return None
        data = self.raw(stored)
        if stored.endswith(".gz"):
            try:
                data = gzip.decompress(data)
            except OSError as e:
                self.problems.append("%s does not gunzip: %s" % (stored, e))
                return None
        return data

    def json(self, name):
        data = self.read(name)
        if data is None:
            return None
        try:
            return json.loads(data.decode("utf-8"))
        except ValueError as e:
            self.problems.append("%s is not JSON: %s" % (name, e))
            return None


def check_geometry(layer, node_id, mesh, problems):
    data = layer.read("nodes/%d/geometries/0.bin" % node_id)
    if data is None:
        problems.append("node %d: no geometry buffer" % node_id)
        return None
    if len(data) < 8:
        problems.append("node %d: geometry buffer of %d bytes" % (node_id, len(data)))
        return None
    vertex_count, feature_count = struct.unpack_from("<II", data, 0)
    if vertex_count % 3 != 0:
        problems.append("node %d: vertex count %d is no triangle list" % (node_id, vertex_count))
    faces = vertex_count // 3
    expected = 8 + 132 * faces + 16 * feature_count
    if len(data) != expected:
        problems.append("node %d: geometry buffer of %d bytes, expected %d" % (node_id, len(data), expected))
        return None
    geometry = mesh.get("geometry", {})
    if geometry.get("vertexCount") != vertex_count:
        problems.append("node %d: page vertexCount %s, buffer %d" % (node_id, geometry.get("vertexCount"), vertex_count))
    if geometry.get("featureCount") != feature_count:
        problems.append("node %d: page featureCount %s, buffer %d" % (node_id, geometry.get("featureCount"), feature_count))
    at = 8 + 44 * vertex_count
    ids = list(struct.unpack_from("<%dQ" % feature_count, data, at))
    at += 8 * feature_count
    ranges = struct.unpack_from("<%dI" % (2 * feature_count), data, at)
    following = 0
    for f in range(feature_count):
        first, last = ranges[2 * f], ranges[2 * f + 1]
        if first != following or last + 1 < first:
            problems.append("node %d: face range %d is [%d, %d] after %d faces" % (node_id, f, first, last, following))
            break
        following = last + 1
    if feature_count and following != faces:
        problems.append("node %d: face ranges end at %d of %d faces" % (node_id, following, faces))
    return ids


def check_object_ids(layer, node_id, ids, problems):
    data = layer.read("nodes/%d/attributes/f_0/0.bin" % node_id)
    if data is None:
        return
    count = struct.unpack_from("<I", data, 0)[0]
    if len(data) != 4 + 4 * count:
        problems.append("node %d: object-id buffer of %d bytes for %d ids" % (node_id, len(data), count))
        return
    object_ids = list(struct.unpack_from("<%dI" % count, data, 4))
    if object_ids != [i & 0xFFFFFFFF for i in ids]:
        problems.append("node %d: object ids %s, geometry feature ids %s" % (node_id, object_ids[:8], ids[:8]))


def check_textures(layer, node_id, problems):
    prefix = "nodes/%d/textures/" % node_id
    try:
        from PIL import Image
    except ImportError:
        problems.append("PIL missing: textures not decoded")
        return
    for name in sorted(n for n in layer.names if n.startswith(prefix)):
        data = layer.raw(name)
        if name.endswith(".gz"):
            data = gzip.decompress(data)
        try:
            with Image.open(io.BytesIO(data)) as image:
                image.load()
        except Exception as e:  # noqa: BLE001 - every decoder failure is a problem
            problems.append("%s does not decode: %s" % (name, e))


def check(path):
    problems = []
    layer = Layer(path, problems)
    for required in ("3dSceneLayer.json", "nodes/root/3dNodeIndexDocument.json"):
        if layer.find(required) is None:
            problems.append("missing %s" % required)
    if "metadata.json" not in layer.names:
        problems.append("missing metadata.json (stored plain)")
    for name in layer.names:
        if name.endswith(".json.gz") or name.endswith(".json"):
            layer.json(name[:-3] if name.endswith(".gz") else name)
    scene = layer.json("3dSceneLayer.json") or {}
    metadata = layer.json("metadata.json") if "metadata.json" in layer.names else None

    # Node pages, with their nodes' documents and resources.
    per_page = scene.get("nodePages", {}).get("nodesPerPage", 64)
    page_children = {}
    page = 0
    while layer.find("nodepages/%d.json" % page) is not None:
        entries = (layer.json("nodepages/%d.json" % page) or {}).get("nodes", [])
        for position, entry in enumerate(entries):
            index = entry.get("index")
            if index is None or index // per_page != page:
                problems.append("page %d: entry %d has index %s" % (page, position, index))
                continue
            page_children[index] = entry.get("children", [])
            if layer.find("nodes/%d/3dNodeIndexDocument.json" % index) is None:
                problems.append("node %d: no index document" % index)
            if entry.get("mesh") is not None:
                ids = check_geometry(layer, index, entry["mesh"], problems)
                if ids is not None:
                    check_object_ids(layer, index, ids, problems)
                check_textures(layer, index, problems)
        page += 1
    if page == 0:
        problems.append("no node pages")

    folders = set()
    for name in layer.names:
        parts = name.split("/")
        if len(parts) > 2 and parts[0] == "nodes" and parts[1] != "root":
            folders.add(parts[1])
    for folder in sorted(folders):
        document = layer.json("nodes/%s/3dNodeIndexDocument.json" % folder)
        if document is None:
            continue
        children = [int(c["id"]) for c in (document.get("children") or [])]
        if not folder.isdigit() or page_children.get(int(folder)) != children:
            problems.append("node %s: document children %s, page children %s"
                            % (folder, children, page_children.get(int(folder)) if folder.isdigit() else None))
    if metadata is not None and metadata.get("nodeCount") != len(folders):
        problems.append("nodeCount %s, %d node folders" % (metadata.get("nodeCount"), len(folders)))

    for info in scene.get("statisticsInfo", []):
        href = info.get("href", "")
        if layer.find(href.lstrip("./") + ".json") is None:
            problems.append("statistics %s missing" % href)
    extent = scene.get("store", {}).get("extent")
    full = scene.get("fullExtent", {})
    if extent != [full.get("xmin"), full.get("ymin"), full.get("xmax"), full.get("ymax")]:
        problems.append("store extent %s disagrees with fullExtent %s" % (extent, full))
    return problems


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    problems = check(sys.argv[1])
    for problem in problems:
        print(problem)
    if not problems:
        print("ok")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
