//===- tests/codecs/citygml/NodeRoundTripTest.cpp - Nodes read back -------===//
//
// Whole documents made of city-object, geometry and appearance nodes, read
// back by the plug-in's reader and by lxml.
//
//===----------------------------------------------------------------------===//
#include "codecs/citygml/AppearanceMembers.h"
#include "codecs/citygml/CityGMLDecoder.h"
#include "codecs/citygml/CityObjectNodes.h"
#include "codecs/citygml/GeometryNodes.h"
#include "codecs/citygml/Namespaces.h"
#include "codecs/citygml/reader/Reader.h"

#include "NodeSnippets.h"

#include "vrdx/MeshBuilder.h"

#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Two unit quads that share the edge from vertex 0 to vertex 1: face 0 lies in the plane z = 0,
// face 1 in the plane y = 0. Face 1 is the one whose z values vary, so it can reveal an axis
// change on the way through the document.
std::shared_ptr<vrdx::Mesh> roundTripQuads() {
  vrdx::MeshBuilder builder;
  builder.addVertexCoords(std::vector<double>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1});
  for (const std::vector<uint32_t>& face : {std::vector<uint32_t>{0, 1, 2, 3}, {0, 4, 5, 1}}) {
    const uint32_t f = builder.addFace();
    for (const uint32_t v : face)
      builder.addFaceVertexIndex(f, v);
  }
  return builder.createSharedAndReset();
}

// Builds one building with a single lod2 multi-surface, one polygon per mesh face. Any version
// other than 2 takes the 3.0 tables and names. Coordinates are whole numbers, so three decimals
// lose nothing and exact comparison works.
std::string roundTripDocument(int32_t version, const std::shared_ptr<vrdx::Mesh>& mesh) {
  std::ostringstream out;
  gml::XmlWriter writer(out);
  writer.mVersion = version;
  writer.mPrecision = 3;
  for (const auto& [prefix, uri] : version == 2 ? gml::baseNamespacesV2() : gml::baseNamespacesV3())
    writer.mRootAttributes[prefix] = uri;
  // Only the namespace of each module is declared; its schema location, the second of the pair, is
  // not used. The root attributes must be complete before the city model is opened.
  for (const auto& [prefix, module] : version == 2 ? gml::moduleNamespacesV2() : gml::moduleNamespacesV3())
    writer.mRootAttributes[prefix] = module.first;
  writer.openCityModel();
  writer.startElement(L"core:cityObjectMember");
  // The values cover a decimal, an integer, a character that XML must escape, and a name with a
  // blank that cannot be an element name.
  auto building = std::make_shared<gml::BuildingTypeNode>(
      std::map<std::wstring, std::wstring>{
          {L"height", L"12.5"}, {L"storeys", L"3"}, {L"name", L"a<b"}, {L"bldg:function", L"1000"}, {L"x y:z", L"q"}},
      nullptr, L"b1", true, L"bldg:Building");
  // The property that holds the geometry belongs to the building module in 2.0 and to core in 3.0.
  auto property = std::make_shared<gml::CityElementNode>(L"", false,
                                                         version == 2 ? L"bldg:lod2MultiSurface" : L"core:lod2MultiSurface");
  auto geometry = std::make_shared<gml::GeometryNode>(mesh, L"", false, L"gml:MultiSurface");
  // The id passed here is only a stem: "p0" for face 0 reads back as "p0_poly0".
  for (uint32_t f = 0; f < mesh->getFaceCount(); ++f)
    geometry->addChild(std::make_shared<gml::PolygonNode>(mesh, L"p" + std::to_wstring(f), f, L"gml:MultiSurface"));
  property->addChild(geometry);
  building->addChild(property);
  building->write(writer);
  writer.endElement();
  writer.endElement(); // the city model, opened without the stack
  // The end tag goes to the stream by hand. IdsOf3AreUniqueAndPresent searches for this exact tag
  // to insert more members before it.
  out << "</core:CityModel>\n";
  return out.str();
}

// Test that the reader finds the attributes with their kinds, the polygons
// with their positions back in z-up, and the ids.
TEST(NodeRoundTrip, ReaderReadsNodesBack) {
  const auto mesh = roundTripQuads();
  for (const int32_t version : {2, 3}) {
    const std::string text = roundTripDocument(version, mesh);
    std::istringstream in(text);
    const gml::reader::Model model = gml::reader::readDocument(in, citygml::readerVocabulary());
    // Fatal, because the next line indexes the first object; a failure also ends the loop over the
    // versions.
    ASSERT_EQ(1u, model.objects.size()) << text;
    const gml::reader::CityObject& object = model.objects[0];
    EXPECT_EQ("b1", object.id);
    ASSERT_EQ(1u, object.attributes.count("height")) << text;
    EXPECT_EQ(gml::reader::Attribute::Type::Double, object.attributes.at("height").type);
    EXPECT_EQ(12.5, object.attributes.at("height").number);
    EXPECT_EQ(gml::reader::Attribute::Type::Integer, object.attributes.at("storeys").type);
    EXPECT_EQ(3, object.attributes.at("storeys").integer);
    EXPECT_EQ("a<b", object.attributes.at("name").text);
    EXPECT_EQ("q", object.attributes.at("x y:z").text);
    ASSERT_EQ(2u, model.polygons.size()) << text;
    EXPECT_EQ("p0_poly0", model.polygons[0].id);
    EXPECT_EQ("p1_poly1", model.polygons[1].id);
    const std::vector<double>& ring = model.polygons[1].exterior.positions;
    // Face 1 visits vertices 0, 4, 5, 1. Mesh z becomes negative y, so vertex 4 at (0, 0, 1) is
    // expected as (0, -1, 0).
    const std::vector<double> expected = {0, 0, 0, 0, -1, 0, 1, -1, 0, 1, 0, 0};
    // The ring may be longer than the four corners, for example by a repeated closing point; only
    // the first twelve numbers are compared.
    ASSERT_LE(expected.size(), ring.size()) << text;
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(expected[i], ring[i] + 0.0) << i;
    // The streamed front() is evaluated only when the check fails, so it never touches an empty
    // list.
    EXPECT_TRUE(model.warnings.empty()) << model.warnings.front();
  }
}

// Test with lxml that a 3.0 document with appearance data is well-formed
// and holds no gml:id twice, and that every GML object written has one:
// the building, the multi-surface, two polygons and their rings, and the
// texture with its association and coordinate list.
TEST(NodeRoundTrip, IdsOf3AreUniqueAndPresent) {
  VRD_REQUIRE_PYTHON_MODULE("lxml", "python3-lxml");
  const auto mesh = roundTripQuads();
  std::string text = roundTripDocument(3, mesh);
  std::ostringstream out;
  // This writer gets no root attributes, since its output is a fragment: its prefixes resolve
  // through the root of the document it is inserted into.
  gml::XmlWriter writer(out);
  writer.mVersion = 3;
  gml::TextureAppearanceMemberNode member(L"m", nullptr, L"t.png");
  // "p0_poly0" is the id the first polygon carries in the document; the numbers are three
  // coordinate pairs.
  member.mTexCoordLists.push_back({L"r", L"p0_poly0", {0, 0, 1, 0, 1, 1}});
  member.write(writer);
  // If the end tag were missing, rfind would give npos and insert would throw.
  text.insert(text.rfind("</core:CityModel>"), out.str());
  // Comments and processing instructions have a tag that is no string, hence the isinstance check.
  // A failed assertion ends the script before it prints, so the comparison below fails too.
  const std::string script = R"(
import sys
from lxml import etree
root = etree.fromstring(sys.stdin.buffer.read())
GML = '{http://www.opengis.net/gml/3.2}'
ids = [e.get(GML + 'id') for e in root.iter() if e.get(GML + 'id') is not None]
assert len(ids) == len(set(ids)), ids
need = ['MultiSurface', 'Polygon', 'LinearRing', 'Building', 'ParameterizedTexture', 'TextureAssociation', 'TexCoordList']
for e in root.iter():
    if isinstance(e.tag, str) and e.tag.split('}')[1] in need:
        assert e.get(GML + 'id'), e.tag
print('ok', len(ids))
)";
  // Nine ids: building 1, multi-surface 1, polygons 2, rings 2, and one each for texture,
  // association and coordinate list. Adding a face to the mesh raises the count by two.
  EXPECT_EQ("ok 9\n", vrdtest::runPython(script, text)) << text;
}

} // namespace
