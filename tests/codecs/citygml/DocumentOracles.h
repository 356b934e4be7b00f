//===- tests/codecs/citygml/DocumentOracles.h - Independent readers of documents ===//
//
// Every written document goes through lxml (namespace-aware: an undeclared
// prefix raises) and xmllint; OGR's GML driver lists its features with
// their polygons; for 2.0 documents the packaged CityGML library's oracle
// program lists the city objects.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_CITYGML_DOCUMENTORACLES_H
#define VRD_TESTS_CODECS_CITYGML_DOCUMENTORACLES_H

#include "support/ProgramRunner.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace cgtest {

/// Prints the root's declared prefixes, then every element's and
/// attribute's qualified name with its text, one per line; raises on an
/// undeclared prefix or a malformed document.
inline const char* const LXML_DUMP = R"PY(
import sys
from lxml import etree
root = etree.fromstring(sys.stdin.buffer.read())
print('prefixes', ' '.join(sorted(k or '-' for k in root.nsmap)))
for e in root.iter():
    q = e.prefix + ':' + etree.QName(e).localname if e.prefix else etree.QName(e).localname
    print('element', q, repr((e.text or '').strip()))
    for k, v in sorted(e.attrib.items()):
        print('attribute', q, k, repr(v))
)PY";

/// OGR's features, one line each: the layer, the number of polygons, then
/// every ring point mapped back to the model's frame (x, z, -y), sorted.
inline const char* const OGR_FEATURES = R"PY(
import sys
from osgeo import gdal
gdal.UseExceptions()
gdal.SetConfigOption('GML_DOWNLOAD_SCHEMA', 'NO')
gdal.SetConfigOption('GML_FETCH_ALL_GEOMETRIES', 'YES')
ds = gdal.OpenEx(sys.argv[1], gdal.OF_VECTOR, allowed_drivers=['GML'], open_options=['WRITE_GFS=NO'])
lines = []
for i in range(ds.GetLayerCount()):
    layer = ds.GetLayer(i)
    for f in layer:
        polygons = 0
        points = []
        def walk(g):
            global polygons
            name = g.GetGeometryName()
            if name == 'POLYGON':
                polygons += 1
                for r in range(g.GetGeometryCount()):
                    ring = g.GetGeometryRef(r)
                    for p in range(ring.GetPointCount()):
                        x, y, z = ring.GetPoint(p)
                        points.append('%.3f,%.3f,%.3f' % (x, z, -y))
            else:
                for c in range(g.GetGeometryCount()):
                    walk(g.GetGeometryRef(c))
        for j in range(f.GetGeomFieldCount()):
            g = f.GetGeomFieldRef(j)
            if g is not None:
                walk(g)
        lines.append('%s %d %s' % (layer.GetName(), polygons, ' '.join(sorted(set(points)))))
print('\n'.join(sorted(lines)))
)PY";

inline std::string lxmlDump(const std::string& document) {
  return vrdtest::runPython(LXML_DUMP, document);
}

/// xmllint --noout succeeds on \p document.
inline void expectXmllintAccepts(const std::string& document) {
  vrdtest::TempFolder folder("vrd-citygml-");
  const std::string path = (folder.path() / "doc.gml").string();
  std::ofstream(path, std::ios::binary) << document;
  EXPECT_NO_THROW(vrdtest::runProgram("/usr/bin/xmllint", {"--noout", path}));
}

inline std::vector<std::string> ogrFeatures(const std::string& document) {
  vrdtest::TempFolder folder("vrd-citygml-");
  const std::string path = (folder.path() / "doc.gml").string();
  std::ofstream(path, std::ios::binary) << document;
  const std::string script = (folder.path() / "ogr.py").string();
  std::ofstream(script, std::ios::binary) << OGR_FEATURES;
  std::istringstream out(vrdtest::runProgram(VRD_PYTHON3, {script, path}));
  std::vector<std::string> lines;
  for (std::string line; std::getline(out, line);)
    if (!line.empty())
      lines.push_back(line);
  return lines;
}

/// The oracle program's lines for a 2.0 document: "<id> children=...
/// polygons=<n> vertices=...".
inline std::vector<std::string> libraryObjects(const std::string& document) {
  std::istringstream out(vrdtest::runProgram(VRD_CITYGML_ORACLE, {}, document));
  std::vector<std::string> lines;
  for (std::string line; std::getline(out, line);)
    if (!line.empty())
      lines.push_back(line);
  return lines;
}

/// lxml and xmllint accept \p document.
inline void expectWellFormed(const std::string& document) {
  VRD_REQUIRE_PYTHON_MODULE("lxml", "python3-lxml");
  EXPECT_NO_THROW(lxmlDump(document));
  expectXmllintAccepts(document);
}

} // namespace cgtest

#endif // VRD_TESTS_CODECS_CITYGML_DOCUMENTORACLES_H
