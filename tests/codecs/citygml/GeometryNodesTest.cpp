//===- tests/codecs/citygml/GeometryNodesTest.cpp - GML geometry nodes ----===//
#include "codecs/citygml/GeometryNodes.h"

#include "NodeSnippets.h"

#include "vrdx/MeshBuilder.h"

#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include <cwchar>

namespace {

using vrdtest::id;
using vrdtest::line;
using vrdtest::snippet;
using vrdtest::wid;

// Builds a mesh from flat x, y, z triples and one index list per face. Indices count vertices, not
// numbers: {0, 1, 2} uses the first nine values of coords. The builder drops a face without
// vertices, so that case needs EmptyFaceMesh instead.
std::shared_ptr<vrdx::Mesh> geometryMeshOf(const std::vector<double>& coords, const std::vector<std::vector<uint32_t>>& faces) {
  vrdx::MeshBuilder builder;
  builder.addVertexCoords(coords);
  for (const std::vector<uint32_t>& face : faces) {
    const uint32_t f = builder.addFace();
    for (const uint32_t v : face)
      builder.addFaceVertexIndex(f, v);
  }
  return builder.createSharedAndReset();
}

// One triangle: (0,0,0), (1,0,0), (0,1,0) in the y-up model.
std::shared_ptr<vrdx::Mesh> oneTriangle() {
  // The zero z values matter: written as -z they come out as -0.000, which ringLines() expects in
  // the second place of each position.
  return geometryMeshOf({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}});
}

// The exterior ring of oneTriangle() at depth d (its exterior element).
std::string ringLines(int d, const std::string& ringId) {
  // The value line and the closing posList tag stand at the same depth as the opening tag. The
  // three vertices become four positions because the ring repeats its first one.
  return line(d, "<gml:exterior>") + line(d + 1, "<gml:LinearRing gml:id=\"" + ringId + "\">") +
         line(d + 1, "<gml:posList srsDimension=\"3\">") +
         line(d + 1, "0.000 -0.000 0.000 1.000 -0.000 0.000 0.000 -0.000 1.000 0.000 -0.000 0.000 </gml:posList>") +
         line(d + 1, "</gml:LinearRing>") + line(d, "</gml:exterior>");
}

// Serves the containers whose polygons carry an id. The patches of gml:Surface and
// gml:TriangulatedSurface have none, so their tests wrap ringLines() themselves.
std::string polygonLines(int d, const std::string& polygonId, const std::string& ringId) {
  return line(d, "<gml:Polygon gml:id=\"" + polygonId + "\">") + ringLines(d + 1, ringId) + line(d, "</gml:Polygon>");
}

// Returns the values of the first posList in the text, or "?" if there is none, which no expected
// list equals. The indent is skipped but the blank after the last number is kept, so the expected
// strings end in a blank too.
std::string posListOf(const std::string& text) {
  const size_t open = text.find("<gml:posList srsDimension=\"3\">\n");
  if (open == std::string::npos)
    return "?";
  const size_t start = text.find_first_not_of(' ', text.find('\n', open) + 1);
  return text.substr(start, text.find("</gml:posList>", start) - start);
}

// Test the ids of polygons and rings by the containing geometry's type.
TEST(PolygonNode, NamesPolygonsAndRings) {
  // Must be alive before the first node is made: from then on the nth identifier drawn is wid(n),
  // or id(n) as narrow text.
  const vrdtest::CountingIds ids;
  const auto mesh = oneTriangle();
  const struct {
    const wchar_t* type;
    std::wstring polygonId;
  } cases[] = {
      {L"gml:MultiSurface", L"U1_poly7"},
      {L"gml:CompositeSurface", L"U1_poly7"},
      {L"gml:OrientableSurface", L"U1_poly7"},
      {L"gml:Surface", L""},
      {L"gml:TriangulatedSurface", L""},
      {L"gml:surface", L"U1_poly7"}, // exact comparison
  };
  // Each node draws one ring identifier on construction, even when its polygon gets no id. The
  // first case thus expects "U1_poly7." followed by wid(1), while the fourth, gml:Surface, expects
  // wid(4) alone.
  int drawn = 0;
  for (const auto& c : cases) {
    // The mesh has a single face, so face 7 does not exist in it. The number only shows up in the
    // polygon id here, and the node must not be written.
    const gml::PolygonNode node(mesh, L"U1", 7, c.type);
    ++drawn;
    EXPECT_EQ(c.polygonId, node.polygonId());
    EXPECT_EQ(c.polygonId.empty() ? wid(drawn) : c.polygonId + L"." + wid(drawn), node.mRingId);
    EXPECT_EQ(L"U1", node.mId);
    EXPECT_TRUE(node.mWriteId);
    EXPECT_FALSE(node.isOrientableSurface());
    EXPECT_TRUE(node.writesOwnElement());
  }
}

// Test the position lists: (x, -z, y), the first position again at the
// end, a signed zero kept, and a face without vertices.
TEST(PolygonNode, WritesPositions) {
  // Vertex 1 is (1, 2, 0); its zero z gives the -0.000 in the expected lists. Faces 0 and 1 start
  // at different vertices, so they show that the closing position follows the face's own first
  // index and not the lowest vertex.
  const auto mesh =
      geometryMeshOf({1, 2, 3, 1, 2, 0, 4, 5, 6, 7, 8, 9}, {{0, 1, 2}, {1, 0, 2}, {0, 1, 2, 3}});
  const struct {
    uint32_t face;
    const char* positions;
  } cases[] = {
      {0, "1.000 -3.000 2.000 1.000 -0.000 2.000 4.000 -6.000 5.000 1.000 -3.000 2.000 "},
      {1, "1.000 -0.000 2.000 1.000 -3.000 2.000 4.000 -6.000 5.000 1.000 -0.000 2.000 "},
      {2, "1.000 -3.000 2.000 1.000 -0.000 2.000 4.000 -6.000 5.000 7.000 -9.000 8.000 1.000 -3.000 2.000 "},
  };
  for (const auto& c : cases) {
    // No CountingIds is active, so the ring ids are unpredictable and only the position list is
    // compared.
    gml::PolygonNode node(mesh, L"p", c.face, L"gml:MultiSurface");
    const std::string text = snippet(2, [&](gml::XmlWriter& w) { node.write(w); });
    EXPECT_EQ(c.positions, posListOf(text)) << text;
  }
  std::istringstream quad(cases[2].positions);
  // Checks the expected string itself: four vertices plus the repeated first make five positions
  // of three numbers, 15 in all.
  EXPECT_EQ(15, std::distance(std::istream_iterator<std::string>(quad), std::istream_iterator<std::string>()));
}

// A mesh of one face without vertices, which the mesh builder would drop.
class EmptyFaceMesh : public vrdx::Mesh {
public:
  // Calls a static function because the payload must be complete before the base class is
  // constructed.
  EmptyFaceMesh() : vrdx::Mesh(payload()) {}

private:
  // The mesh owns and deletes its payload.
  static const vrdx::Mesh::Payload* payload() {
    auto* p = new vrdx::Mesh::Payload;
    p->mCoordArrays[0] = {1, 2, 3};
    p->mIndexArrays[2] = {0};
    // The single entry makes one face, and its value 0 gives that face no vertices.
    p->mCountArrays[0] = {0};
    p->mOffsetArrays[0] = {0};
    return p;
  }
};

// Test that a face without vertices writes an empty value line.
TEST(PolygonNode, WritesAnEmptyFace) {
  const auto empty = std::make_shared<EmptyFaceMesh>();
  // Confirms that the handmade payload reads as one empty face; otherwise the check of the text
  // below would prove nothing.
  ASSERT_EQ(1u, empty->getFaceCount());
  ASSERT_EQ(0u, empty->getFaceVertexCount(0));
  gml::PolygonNode node(empty, L"p", 0, L"gml:MultiSurface");
  const std::string text = snippet(2, [&](gml::XmlWriter& w) { node.write(w); });
  // An empty face has no first position to repeat, so only the closing tag's indent of three
  // blanks may follow the line break.
  EXPECT_NE(std::string::npos, text.find("<gml:posList srsDimension=\"3\">\n   </gml:posList>\n")) << text;
}

// The type goes to both the container and its polygon, because the polygon's naming depends on the
// container. Each call draws one ring identifier, so the order of calls decides which id(n) a ring
// gets.
std::shared_ptr<gml::GeometryNode> geometryWithFace(const std::shared_ptr<vrdx::Mesh>& mesh, const wchar_t* type,
                                            const wchar_t* gid, bool writeId) {
  auto node = std::make_shared<gml::GeometryNode>(mesh, gid, writeId, type);
  node->addChild(std::make_shared<gml::PolygonNode>(mesh, L"p", 0, type));
  return node;
}

// Test each container shape as one exact snippet in 2.0 and 3.0.
TEST(GeometryNode, WritesContainers) {
  const auto mesh = oneTriangle();
  for (const int32_t version : {2, 3}) {
    const std::string v = " in " + std::to_string(version);
    for (const wchar_t* type : {L"gml:MultiSurface", L"gml:CompositeSurface", L"gml:Shell"}) {
      // Every block makes its own CountingIds, so the numbers start at id(1) again and the blocks
      // do not depend on each other's draws.
      const vrdtest::CountingIds ids;
      auto top = geometryWithFace(mesh, type, L"g", true);               // ring id(1)
      top->addChild(geometryWithFace(mesh, L"gml:MultiSurface", L"n", true)); // ring id(2)
      const std::string name = std::string(type, type + wcslen(type));
      const std::string expected =
          line(1, "<" + name + " gml:id=\"g\">") + line(2, "<gml:surfaceMember>") +
          polygonLines(3, "p_poly0", "p_poly0." + id(1)) + line(2, "</gml:surfaceMember>") + line(2, "<gml:surfaceMember>") +
          line(3, "<gml:MultiSurface gml:id=\"n\">") + line(4, "<gml:surfaceMember>") +
          // The document holds p_poly0 already; the polygons keep their ids.
          polygonLines(5, "p_poly0", "p_poly0." + id(2)) + line(4, "</gml:surfaceMember>") +
          line(3, "</gml:MultiSurface>") + line(2, "</gml:surfaceMember>") + line(1, "</" + name + ">");
      EXPECT_EQ(expected, snippet(version, [&](gml::XmlWriter& w) { top->write(w); })) << name << v;
    }
    {
      const vrdtest::CountingIds ids;
      // The solid holds no polygon directly, so the ring of the nested surface makes the first
      // draw. The child goes into gml:exterior rather than gml:surfaceMember.
      auto solid = std::make_shared<gml::GeometryNode>(mesh, L"s", true, L"gml:Solid");
      solid->addChild(geometryWithFace(mesh, L"gml:CompositeSurface", L"c", true)); // ring id(1)
      const std::string expected =
          line(1, "<gml:Solid gml:id=\"s\">") + line(2, "<gml:exterior>") +
          line(3, "<gml:CompositeSurface gml:id=\"c\">") + line(4, "<gml:surfaceMember>") +
          polygonLines(5, "p_poly0", "p_poly0." + id(1)) + line(4, "</gml:surfaceMember>") +
          line(3, "</gml:CompositeSurface>") + line(2, "</gml:exterior>") + line(1, "</gml:Solid>");
      EXPECT_EQ(expected, snippet(version, [&](gml::XmlWriter& w) { solid->write(w); })) << "solid" << v;
    }
    {
      const vrdtest::CountingIds ids;
      // The polygon id is empty for this type, so the patch carries no id and the ring id is the
      // bare id(1) without a "p_poly0." prefix.
      auto surface = geometryWithFace(mesh, L"gml:Surface", L"s", true); // ring id(1)
      const std::string expected = line(1, "<gml:Surface gml:id=\"s\">") + line(2, "<gml:patches>") +
                                   line(3, "<gml:PolygonPatch>") + ringLines(4, id(1)) + line(3, "</gml:PolygonPatch>") +
                                   line(2, "</gml:patches>") + line(1, "</gml:Surface>");
      EXPECT_EQ(expected, snippet(version, [&](gml::XmlWriter& w) { surface->write(w); })) << "surface" << v;
    }
    {
      const vrdtest::CountingIds ids;
      auto tin = geometryWithFace(mesh, L"gml:TriangulatedSurface", L"t", true); // ring id(1)
      // The element around the triangles is the one part of this snippet that differs between the
      // versions.
      const std::string patches = version == 2 ? "gml:trianglePatches" : "gml:patches";
      const std::string expected = line(1, "<gml:TriangulatedSurface gml:id=\"t\">") + line(2, "<" + patches + ">") +
                                   line(3, "<gml:Triangle>") + ringLines(4, id(1)) + line(3, "</gml:Triangle>") +
                                   line(2, "</" + patches + ">") + line(1, "</gml:TriangulatedSurface>");
      EXPECT_EQ(expected, snippet(version, [&](gml::XmlWriter& w) { tin->write(w); })) << "tin" << v;
    }
    {
      const vrdtest::CountingIds ids;
      auto multi = std::make_shared<gml::GeometryNode>(mesh, L"m", true, L"gml:MultiSurface");
      auto orientable = geometryWithFace(mesh, L"gml:OrientableSurface", L"o", true); // ring id(1)
      orientable->addChild(std::make_shared<gml::PolygonNode>(mesh, L"q", 0, L"gml:OrientableSurface")); // id(2)
      EXPECT_TRUE(orientable->isOrientableSurface());
      // The orientable node writes no element for itself, so its id "o" is missing from the
      // expected text. Its parent instead shows one surfaceMember for each of its two polygons.
      EXPECT_FALSE(orientable->writesOwnElement());
      multi->addChild(orientable);
      // 3.0 gives the orientable surfaces ids, drawn while writing.
      const std::string os1 = version == 2 ? "<gml:OrientableSurface>" : "<gml:OrientableSurface gml:id=\"" + id(3) + "\">";
      const std::string os2 = version == 2 ? "<gml:OrientableSurface>" : "<gml:OrientableSurface gml:id=\"" + id(4) + "\">";
      auto member = [&](const std::string& os, const std::string& pid, const std::string& rid) {
        return line(2, "<gml:surfaceMember>") + line(3, os) + line(4, "<gml:baseSurface>") + polygonLines(5, pid, rid) +
               line(4, "</gml:baseSurface>") + line(3, "</gml:OrientableSurface>") + line(2, "</gml:surfaceMember>");
      };
      const std::string expected = line(1, "<gml:MultiSurface gml:id=\"m\">") +
                                   member(os1, "p_poly0", "p_poly0." + id(1)) +
                                   member(os2, "q_poly0", "q_poly0." + id(2)) + line(1, "</gml:MultiSurface>");
      EXPECT_EQ(expected, snippet(version, [&](gml::XmlWriter& w) { multi->write(w); })) << "orientable" << v;
    }
  }
}

// Test that write-id false drops the id in 2.0 only: 3.0 gives every GML
// object one, generated when the node has none.
TEST(GeometryNode, IdsWithoutWriteId) {
  const auto mesh = oneTriangle();
  const vrdtest::CountingIds ids;
  auto node = std::make_shared<gml::GeometryNode>(mesh, L"", false, L"gml:MultiSurface");
  // Writing in 2.0 must draw nothing: the same node written in 3.0 next still gets id(1).
  EXPECT_EQ(" <gml:MultiSurface>\n </gml:MultiSurface>\n", snippet(2, [&](gml::XmlWriter& w) { node->write(w); }));
  EXPECT_EQ(" <gml:MultiSurface gml:id=\"" + id(1) + "\">\n </gml:MultiSurface>\n",
            snippet(3, [&](gml::XmlWriter& w) { node->write(w); }));
}

// Test, for a seeded random mesh of 200 faces, that numpy reads every
// posList back as (x, -z, y) of the mesh's vertices within half a unit of
// the last written decimal.
TEST(GeometryNode, PositionsReadBackByNumpy) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  std::mt19937_64 random(20261229);
  std::uniform_real_distribution<double> coordinate(-1000.0, 1000.0);
  std::vector<double> coords(300 * 3);
  for (double& c : coords)
    c = coordinate(random);
  std::vector<std::vector<uint32_t>> faces;
  // Both bounds are inclusive: 0 to 299 matches the 300 vertices above, and faces have 3 to 6
  // corners.
  std::uniform_int_distribution<uint32_t> vertex(0, 299), size(3, 6);
  for (int f = 0; f < 200; ++f) {
    std::vector<uint32_t> face;
    // Repeated vertices are drawn again until the face has n different ones, which ends because n
    // is far below 300.
    for (uint32_t n = size(random); face.size() < n;) {
      const uint32_t v = vertex(random);
      if (std::find(face.begin(), face.end(), v) == face.end())
        face.push_back(v);
    }
    faces.push_back(face);
  }
  const auto mesh = geometryMeshOf(coords, faces);
  // The script also insists on 200 lists, so a face lost in the builder should stop the test here.
  ASSERT_EQ(200u, mesh->getFaceCount());
  auto node = std::make_shared<gml::GeometryNode>(mesh, L"g", true, L"gml:MultiSurface");
  std::string expected;
  for (uint32_t f = 0; f < mesh->getFaceCount(); ++f) {
    // Children are added in face order, because the script pairs the posLists with the expected
    // lines by position alone.
    node->addChild(std::make_shared<gml::PolygonNode>(mesh, L"p", f, L"gml:MultiSurface"));
    const uint32_t* indices = mesh->getFaceVertexIndices(f);
    std::vector<double> ringValues;
    // Runs one step past the last vertex, and the modulo wraps that step to the first: a triangle
    // visits 0, 1, 2, 0. It relies on the face having vertices, since a count of zero would divide
    // by zero.
    for (uint32_t i = 0; i <= mesh->getFaceVertexCount(f); ++i) {
      const uint32_t v = indices[i % mesh->getFaceVertexCount(f)];
      const std::vector<double>& c = mesh->getVertexCoords();
      ringValues.insert(ringValues.end(), {c[3 * v], -c[3 * v + 2], c[3 * v + 1]});
    }
    vrdtest::appendOracleNumbers(expected, ringValues);
    expected += "\n";
  }
  // The tolerance follows the precision: 0.5 for 0 decimals and 0.0005 for 3. The small extra
  // terms absorb floating-point rounding in the comparison.
  for (const int32_t precision : {0, 3, 7}) {
    const std::string text = snippet(2, [&](gml::XmlWriter& w) { node->write(w); }, precision);
    // The snippet uses the gml prefix without declaring it, so the script wraps it in a root that
    // does. The form feed can separate the two inputs because XML 1.0 does not allow that
    // character.
    const std::string script = R"(
import sys, numpy, xml.etree.ElementTree as ET
text, expected = sys.stdin.read().split('\f')
root = ET.fromstring('<r xmlns:gml="g">' + text + '</r>')
lists = [numpy.array(p.text.split(), dtype=float) for p in root.iter('{g}posList')]
rows = [numpy.array(l.split(), dtype=float) for l in expected.strip().split('\n')]
assert len(lists) == len(rows) == 200, (len(lists), len(rows))
tolerance = 10.0 ** -)" + std::to_string(precision) + R"( / 2 * (1 + 1e-9) + 1e-12
worst = max(float(numpy.max(numpy.abs(a - b))) for a, b in zip(lists, rows) if a.shape == b.shape)
assert all(a.shape == b.shape for a, b in zip(lists, rows))
assert worst <= tolerance, (worst, tolerance)
print('ok')
)";
    EXPECT_EQ("ok\n", vrdtest::runPython(script, text + "\f" + expected)) << "precision " << precision;
  }
}

} // namespace
