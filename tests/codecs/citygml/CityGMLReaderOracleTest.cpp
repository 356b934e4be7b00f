//===- tests/codecs/citygml/CityGMLReaderOracleTest.cpp - Other readers ---===//
//
// The reader's model against independent readers on small 2.0 and 3.0
// fixtures: the packaged CityGML library (2.0, in its own process), a
// python3-lxml count written from the GML structure, and GDAL's GML driver.
//
//===----------------------------------------------------------------------===//
#include "codecs/citygml/CityGMLDecoder.h"
#include "codecs/citygml/reader/Reader.h"

#include "CityGMLFixtures.h"
#include "codecs/common/InitializedRuntimeTest.h"

#include "vrdx/Geometry.h"
#include "vrdx/Mesh.h"

#include "support/ProgramRunner.h"
#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vrdtest::citygml;

// The tests select and skip fixtures by name, so renaming one silently changes which comparisons
// it takes part in. version3 keeps a document away from the 2.0-only library.
struct Fixture {
  const char* name;
  bool version3;
  std::string document;
};

// A square with a triangular hole, listed with five and four positions, the first repeated at the
// end of each. The unequal sizes reveal exterior and interior being swapped or merged.
std::string holed(const std::string& id) {
  return "<gml:surfaceMember><gml:Polygon gml:id=\"" + id + "\"><gml:exterior><gml:LinearRing>" +
         posList("0 0 0 10 0 0 10 10 0 0 10 0 0 0 0") +
         "</gml:LinearRing></gml:exterior><gml:interior><gml:LinearRing>" + posList("1 1 0 2 1 0 2 2 0 1 1 0") +
         "</gml:LinearRing></gml:interior></gml:Polygon></gml:surfaceMember>";
}

// Makes two nested geometries. The polygons belong to the CompositeSurface, so the structural
// count gives the Solid none: three plain members yield "0 0" and then "3 3".
std::string solid(const std::string& members) {
  return "<bldg:lod2Solid><gml:Solid><gml:exterior><gml:CompositeSurface>" + members +
         "</gml:CompositeSurface></gml:exterior></gml:Solid></bldg:lod2Solid>";
}

std::vector<Fixture> fixtures() {
  const std::string walls2 = "<bldg:boundedBy><bldg:WallSurface gml:id=\"w1\">" +
                             lod2MultiSurface(polygon("wp1") + polygon("wp2")) +
                             "</bldg:WallSurface></bldg:boundedBy><bldg:boundedBy><bldg:RoofSurface gml:id=\"r1\">" +
                             lod2MultiSurface(holed("rp1")) + "</bldg:RoofSurface></bldg:boundedBy>";
  const std::string parts2 = "<bldg:consistsOfBuildingPart><bldg:BuildingPart gml:id=\"bp1\">" +
                             solid(polygon("s1") + polygon("s2") + polygon("s3")) +
                             "</bldg:BuildingPart></bldg:consistsOfBuildingPart>"
                             "<bldg:consistsOfBuildingPart><bldg:BuildingPart gml:id=\"bp2\">" +
                             lod2MultiSurface(polygon("m1")) + "</bldg:BuildingPart></bldg:consistsOfBuildingPart>";
  const std::string tin = "<core:cityObjectMember><dem:ReliefFeature gml:id=\"rf\"><dem:reliefComponent>"
                          "<dem:TINRelief gml:id=\"tin\"><dem:lod>2</dem:lod><dem:tin><gml:TriangulatedSurface>"
                          "<gml:trianglePatches>"
                          "<gml:Triangle><gml:exterior><gml:LinearRing><gml:posList>0 0 0 1 0 0 0 1 0 0 0 0"
                          "</gml:posList></gml:LinearRing></gml:exterior></gml:Triangle>"
                          "<gml:Triangle><gml:exterior><gml:LinearRing><gml:posList>1 0 0 1 1 0 0 1 0 1 0 0"
                          "</gml:posList></gml:LinearRing></gml:exterior></gml:Triangle>"
                          "</gml:trianglePatches></gml:TriangulatedSurface></dem:tin></dem:TINRelief>"
                          "</dem:reliefComponent></dem:ReliefFeature></core:cityObjectMember>\n";
  const std::string bridge = "<core:cityObjectMember><brid:Bridge gml:id=\"br\"><brid:lod2MultiSurface>"
                             "<gml:MultiSurface>" +
                             polygon("bp") + holed("bh") +
                             "</gml:MultiSurface></brid:lod2MultiSurface></brid:Bridge></core:cityObjectMember>\n";
  // The solid comes before the wall that defines x1 and x2, so both links point forward and can be
  // resolved only once the later ids are known. The polygons then count for the solid's surface
  // and for the wall.
  const std::string xlinked = solid("<gml:surfaceMember xlink:href=\"#x1\"/><gml:surfaceMember xlink:href=\"#x2\"/>") +
                              "<bldg:boundedBy><bldg:WallSurface gml:id=\"xw\">" +
                              lod2MultiSurface(polygon("x1") + polygon("x2")) + "</bldg:WallSurface></bldg:boundedBy>";
  // One polygon is written with gml:pos and one with gml:coordinates. The "pos-2" entry below cuts
  // this string at the exact opening text of c2 and adds back the two closing tags lost with it.
  // If that text changes, find returns npos, nothing is cut, and the closing tags appear twice.
  const std::string coordinates = lod2MultiSurface(
      "<gml:surfaceMember><gml:Polygon gml:id=\"c1\"><gml:exterior><gml:LinearRing>"
      "<gml:pos>0 0 0</gml:pos><gml:pos>1 0 0</gml:pos><gml:pos>1 1 0</gml:pos><gml:pos>0 0 0</gml:pos>"
      "</gml:LinearRing></gml:exterior></gml:Polygon></gml:surfaceMember>"
      "<gml:surfaceMember><gml:Polygon gml:id=\"c2\"><gml:exterior><gml:LinearRing>"
      "<gml:coordinates>0,0,1 1,0,1 1,1,1 0,0,1</gml:coordinates>"
      "</gml:LinearRing></gml:exterior></gml:Polygon></gml:surfaceMember>");
  const std::string walls3 = "<core:boundary><con:WallSurface gml:id=\"w3\">" +
                             lod2MultiSurface3(polygon("v1") + holed("v2")) + "</con:WallSurface></core:boundary>";
  const std::string parts3 = "<bldg:buildingPart><bldg:BuildingPart gml:id=\"bq\">" +
                             lod2MultiSurface3(polygon("u1") + polygon("u2")) +
                             "</bldg:BuildingPart></bldg:buildingPart>";
  return {
      {"multi-surface-2", false, document2(building2("b1", lod2MultiSurface(polygon("p1") + polygon("p2"))))},
      {"boundary-surfaces-2", false, document2(building2("b2", walls2))},
      {"building-parts-2", false, document2(building2("b3", parts2))},
      {"tin-relief-2", false, document2(tin)},
      {"bridge-2", false, document2(bridge)},
      {"xlinked-solid-2", false, document2(building2("b4", xlinked))},
      {"pos-and-coordinates-2", false, document2(building2("b5", coordinates))},
      {"pos-2", false,
       document2(
           building2("b8", coordinates.substr(0, coordinates.find("<gml:surfaceMember><gml:Polygon gml:id=\"c2\"")) +
                               "</gml:MultiSurface></bldg:lod2MultiSurface>"))},
      {"two-buildings-2", false, document2(building2("b6", lod2MultiSurface(polygon("q1"))) + building2("b7", walls2))},
      {"boundary-3", true, document3(building3("c1", walls3))},
      {"building-part-3", true, document3(building3("c2", parts3 + walls3))},
      {"multi-surface-3", true, document3(building3("c3", lod2MultiSurface3(polygon("t1") + holed("t2"))))},
  };
}

gml::reader::Model read(const std::string& document) {
  std::istringstream stream(document);
  return gml::reader::readDocument(stream, citygml::readerVocabulary());
}

// Sorts comma-terminated items as text, so "5+4,4," becomes "4,5+4," and "4,10," becomes "10,4,".
// The order need not be numeric, because both sides of the comparison use this function. An empty
// list stays empty, and the final comma adds no empty item.
std::string sortedList(std::string list) {
  std::vector<std::string> items;
  std::istringstream in(list);
  for (std::string item; std::getline(in, item, ',');)
    items.push_back(item);
  std::sort(items.begin(), items.end());
  std::string out;
  for (const std::string& item : items)
    out += item + ",";
  return out;
}

// Mirrors the function of the same name in the library's program: a geometry's own polygons first,
// then its child geometries. Positions are flat x, y, z triples, hence the division by 3. A
// polygon with five exterior and four interior positions appends "5+4,".
void countGeometry(const gml::reader::Model& model, size_t g, size_t& polygons, std::string& vertices) {
  for (const size_t p : model.geometries[g].polygons) {
    const gml::reader::Polygon& polygon = model.polygons[p];
    ++polygons;
    vertices += std::to_string(polygon.exterior.positions.size() / 3);
    for (const gml::reader::Ring& ring : polygon.interiors)
      vertices += "+" + std::to_string(ring.positions.size() / 3);
    vertices += ",";
  }
  for (const size_t child : model.geometries[g].children)
    countGeometry(model, child, polygons, vertices);
}

// Writes an object's line before those of its children, the same depth-first order as the
// library's program. Child ids are not sorted, so the order of children is part of the comparison.
// Only the vertex lists are normalized.
void printObject(const gml::reader::Model& model, size_t o, std::string& out) {
  const gml::reader::CityObject& object = model.objects[o];
  std::string children;
  for (const size_t child : object.children)
    children += model.objects[child].id + ",";
  size_t polygons = 0;
  std::string vertices;
  for (const size_t g : object.geometries)
    countGeometry(model, g, polygons, vertices);
  out += object.id + " children=" + children + " polygons=" + std::to_string(polygons) +
         " vertices=" + sortedList(vertices) + "\n";
  for (const size_t child : object.children)
    printObject(model, child, out);
}

// Brings the library's output into the form that printObject writes, since the two readers may
// visit polygons in different orders. The marker " vertices=" is ten characters long, so at + 10
// is where the list starts. Lines without the marker pass through unchanged and show up as a
// difference.
std::string sortVertexLists(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(" vertices=");
    out += at == std::string::npos ? line : line.substr(0, at + 10) + sortedList(line.substr(at + 10));
    out += "\n";
  }
  return out;
}

// Test that the packaged CityGML library finds the same objects, children,
// polygons and ring sizes in the 2.0 fixtures.
TEST(CityGMLReaderOracle, AgreesWithTheCityGMLLibrary) {
  VRD_REQUIRE_PROGRAM(std::string(VRD_CITYGML_ORACLE), "Debian package libcitygml-dev");
  for (const Fixture& fixture : fixtures()) {
    // The library reads no gml:coordinates (its rings come out empty).
    if (fixture.version3 || std::string(fixture.name) == "pos-and-coordinates-2")
      continue;
    const gml::reader::Model model = read(fixture.document);
    std::string ours;
    // Starts from the roots only, because printObject reaches the other objects through their
    // parents.
    for (const size_t root : model.roots)
      printObject(model, root, ours);
    // The library runs in a process of its own and gets the document on standard input. A refusal
    // there prints no object lines, so it appears here as a mismatch.
    const std::string theirs = sortVertexLists(vrdtest::runProgram(VRD_CITYGML_ORACLE, {}, fixture.document));
    EXPECT_EQ(theirs, ours) << fixture.name;
  }
}

// Prints "<polygons> <rings>" for each geometry element in document order. A polygon belongs to
// its nearest geometry ancestor, so outer geometries do not count it again. A link adds its target
// polygon, or the polygons of the target geometry and those nested in it, and the seen set ends
// cycles. For "xlinked-solid-2" the output is "0 0" for the Solid, "2 2" for its surface through
// the links, and "2 2" for the wall.
const char* const LXML_COUNTER = R"PY(
import sys
from lxml import etree
GML = ('http://www.opengis.net/gml', 'http://www.opengis.net/gml/3.2')
XLINK = '{http://www.w3.org/1999/xlink}href'
TYPES = {'CompositeSolid', 'Solid', 'MultiSurface', 'CompositeSurface', 'TriangulatedSurface',
         'OrientableSurface', 'MultiSolid', 'Shell', 'PolyhedralSurface', 'Surface', 'MultiCurve',
         'MultiPoint', 'MultiGeometry'}
POLYGONS = {'Polygon', 'PolygonPatch', 'Triangle'}
def split(e):
    if not isinstance(e.tag, str) or not e.tag.startswith('{'):
        return None, None
    ns, local = e.tag[1:].split('}')
    return ns, local
def is_geometry(e):
    ns, local = split(e)
    return ns in GML and local in TYPES
def is_polygon(e):
    ns, local = split(e)
    return ns in GML and local in POLYGONS
def owner(e):
    p = e.getparent()
    while p is not None and not is_geometry(p):
        p = p.getparent()
    return p
def rings(p):
    return sum(1 for r in p if split(r)[0] in GML and split(r)[1] in ('exterior', 'interior'))
doc = etree.parse(sys.stdin.buffer)
ids = {}
for e in doc.iter():
    for ns in GML:
        i = e.get('{%s}id' % ns)
        if i:
            ids[i] = e
def polygons_of(g, seen):
    out = []
    for e in g.iter():
        if e is g:
            continue
        if is_polygon(e) and owner(e) is g:
            out.append(e)
        href = e.get(XLINK)
        if href and owner(e) is g and not is_polygon(e) and not is_geometry(e):
            t = ids.get(href.lstrip('#'))
            if t is None or t in seen:
                continue
            if is_polygon(t):
                out.append(t)
            elif is_geometry(t):
                for s in [t] + [x for x in t.iter() if x is not t and is_geometry(x)]:
                    out.extend(polygons_of(s, seen | {g}))
    return out
for g in doc.iter():
    if is_geometry(g):
        ps = polygons_of(g, set())
        print(len(ps), sum(rings(p) for p in ps))
)PY";

// Test that a count written from the GML structure gives the same polygons
// and rings per geometry, xlinks resolved.
TEST(CityGMLReaderOracle, AgreesWithAStructuralCount) {
  VRD_REQUIRE_PYTHON_MODULE("lxml", "python3-lxml");
  for (const Fixture& fixture : fixtures()) {
    const gml::reader::Model model = read(fixture.document);
    std::string ours;
    // The lines carry no ids, so they are matched by position: model.geometries has to be in
    // document order, with an outer geometry before the ones inside it.
    for (const gml::reader::Geometry& geometry : model.geometries) {
      size_t rings = 0;
      for (const size_t p : geometry.polygons)
        rings += 1 + model.polygons[p].interiors.size();
      ours += std::to_string(geometry.polygons.size()) + " " + std::to_string(rings) + "\n";
    }
    EXPECT_EQ(vrdtest::runPython(LXML_COUNTER, fixture.document), ours) << fixture.name;
  }
}

// The driver opens a path, so the input is first written to a temporary folder. The open options
// prevent a schema download and a .gfs file beside the data. A closing point equal to the first is
// removed, as the mesh faces are expected not to repeat it. Polygon c1 of the coordinates fixture
// prints as "0 0 -0 1 0 -0 1 0 -1".
const char* const OGR_RINGS = R"PY(
import sys, tempfile, os
from osgeo import gdal, ogr
gdal.UseExceptions()
data = sys.stdin.buffer.read()
with tempfile.TemporaryDirectory() as folder:
    path = os.path.join(folder, 'city.gml')
    open(path, 'wb').write(data)
    ds = gdal.OpenEx(path, gdal.OF_VECTOR, open_options=['DOWNLOAD_SCHEMA=NO', 'WRITE_GFS=NO'])
    for i in range(ds.GetLayerCount()):
        for f in ds.GetLayer(i):
            g = f.GetGeometryRef()
            print('object')
            for k in range(g.GetGeometryCount()):
                polygon = g.GetGeometryRef(k)
                print('polygon')
                for r in range(polygon.GetGeometryCount()):
                    ring = polygon.GetGeometryRef(r)
                    points = ring.GetPoints()
                    if len(points) > 1 and points[0] == points[-1]:
                        points = points[:-1]
                    print(' '.join('%.6g %.6g %.6g' % (x, z, -y) for (x, y, z) in points))
)PY";

// General format with precision 6 gives the same text as Python's %.6g, whatever the locale,
// including "-0" for a negative zero. A y of 0 is therefore expected as "-0" on both sides. Six
// significant digits fit easily into 32 characters, so the result's error code is not examined.
std::string number(double value) {
  char text[32];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
  return std::string(text, r.ptr);
}

// Test that GDAL's GML driver finds, per root object, the same polygons
// and rings with the same coordinates, turned (x, y, z) -> (x, z, -y). The
// driver keeps one geometry per feature, so these fixtures have one.
class CityGMLDecoderGdal : public vrdtest::InitializedRuntimeTest {};

TEST_F(CityGMLDecoderGdal, AgreesWithGdal) {
  VRD_REQUIRE_PYTHON_MODULE("osgeo.ogr", "python3-gdal");
  for (const Fixture& fixture : fixtures()) {
    // Held as std::string so that the tests below compare text and not pointers.
    const std::string name = fixture.name;
    if (name != "multi-surface-2" && name != "bridge-2" && name != "pos-and-coordinates-2" &&
        name != "multi-surface-3" && name != "pos-2")
      continue;
    std::vector<std::shared_ptr<vrdx::Content>> results;
    std::wstring warnings;
    std::istringstream stream(fixture.document);
    citygml::CityGMLDecoder().decode(results, stream, nullptr, L"city.gml", nullptr, warnings);
    // Stops the test before results[0] is used if nothing was decoded.
    ASSERT_EQ(1u, results.size()) << name;
    std::string ours;
    // The pointer made by the cast may be gone before the loop body runs. The element in results
    // keeps the geometry alive meanwhile.
    for (const auto& mesh : std::dynamic_pointer_cast<vrdx::Geometry>(results[0])->getMeshes()) {
      ours += "object\n";
      // A hole is stored as a face of its own, which its outer face refers to by index. All holes
      // are marked before anything is printed, so the loop below never mistakes one for a polygon,
      // wherever it stands among the faces.
      std::vector<bool> hole(mesh->getFaceCount(), false);
      for (uint32_t f = 0; f < mesh->getFaceCount(); ++f)
        for (uint32_t h = 0; h < mesh->getFaceHolesCount(f); ++h)
          hole[mesh->getFaceHolesIndices(f)[h]] = true;
      // Follows a face's vertex indices into the flat coordinate array: index 4 reads elements 12,
      // 13 and 14. The empty check puts spaces between numbers but none at the start, as the
      // script's join does.
      const auto ring = [&](uint32_t f) {
        std::string line;
        for (uint32_t i = 0; i < mesh->getFaceVertexCount(f); ++i)
          for (int k = 0; k < 3; ++k)
            line +=
                (line.empty() ? "" : " ") + number(mesh->getVertexCoords()[3 * mesh->getFaceVertexIndices(f)[i] + k]);
        return line + "\n";
      };
      // Writes each outer ring followed by its holes, the order in which the script walks a
      // polygon's rings.
      for (uint32_t f = 0; f < mesh->getFaceCount(); ++f) {
        if (hole[f])
          continue;
        ours += "polygon\n" + ring(f);
        for (uint32_t h = 0; h < mesh->getFaceHolesCount(f); ++h)
          ours += ring(mesh->getFaceHolesIndices(f)[h]);
      }
    }
    // Comparing whole texts also checks the order of polygons, the starting point and direction of
    // each ring, and that each feature became exactly one mesh.
    EXPECT_EQ(vrdtest::runPython(OGR_RINGS, fixture.document), ours) << name;
  }
}

} // namespace
