//===- tests/codecs/citygml/CityGMLDecoderTest.cpp - CityGML into geometry ===//
#include "codecs/citygml/CityGMLDecoder.h"

#include "CityGMLFixtures.h"
#include "codecs/common/InitializedRuntimeTest.h"

#include "vrdx/Geometry.h"
#include "vrdx/Mesh.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace vrdtest::citygml;

// Carries what one decode call gives back, so a test can check the results and the warnings text
// together. Both accessors are derived on demand from the results and store nothing.
struct Decoded {
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::wstring warnings;
  // Gives null unless there is exactly one result and it is a Geometry, so a single non-null check
  // in a test rules out an empty result, several results and a result of another type.
  std::shared_ptr<vrdx::Geometry> geometry() const {
    return results.size() == 1 ? std::dynamic_pointer_cast<vrdx::Geometry>(results[0]) : nullptr;
  }
  // Without a single geometry the list stays empty, so a failed decode shows up as a mismatch of
  // names and not as a null access. The order is that of getMeshes(), which the tests on mesh
  // order depend on.
  std::vector<std::wstring> meshNames() const {
    std::vector<std::wstring> names;
    if (const auto g = geometry())
      for (const auto& mesh : g->getMeshes())
        names.push_back(mesh->getName());
    return names;
  }
};

// Takes the decoder from the caller so that a subclass such as SeamDecoder can be set up first.
// The results and warnings are new for each call, so nothing from an earlier decode with the same
// decoder appears in them. The fixed name assets/city.gml is the one a test expects back as the
// geometry's URI.
Decoded decodeWith(citygml::CityGMLDecoder& decoder, const std::string& document) {
  Decoded out;
  std::istringstream stream(document);
  decoder.decode(out.results, stream, nullptr, L"assets/city.gml", nullptr, out.warnings);
  return out;
}

Decoded decode(const std::string& document) {
  citygml::CityGMLDecoder decoder;
  return decodeWith(decoder, document);
}

class CityGMLDecoderTest : public vrdtest::InitializedRuntimeTest {};

// Test the mesh of one building's lod2 multi-surface: its name, its faces
// and the geometry's URI.
TEST_F(CityGMLDecoderTest, NamesMeshesByElementPath) {
  // The height attribute comes first in the building, so it takes index 0 and lod2MultiSurface
  // gets index 1 in the path below. Indices therefore count siblings of every element name, not
  // just those with the same name.
  const Decoded d = decode(document2(building2(
      "b1", doubleAttribute2("height", "12.5") + lod2MultiSurface(polygon("p1") + polygon("p2") + polygon("p3")))));
  ASSERT_NE(nullptr, d.geometry()) << testing::PrintToString(d.warnings);
  EXPECT_EQ(std::vector<std::wstring>{L"bldg:Building[0]\\bldg:lod2MultiSurface[1]\\gml:MultiSurface[0]\\"},
            d.meshNames());
  // The three polygons are faces of one mesh: a mesh is made per multi-surface, not per polygon.
  EXPECT_EQ(3u, d.geometry()->getMeshes()[0]->getFaceCount());
  EXPECT_EQ(L"assets/city.gml", d.geometry()->getURI()->wstring());
  EXPECT_EQ(L"", d.warnings);
}

// Test that building parts give their meshes first, in order, and that
// solids give none of their own; 2.0 and 3.0.
TEST_F(CityGMLDecoderTest, OrdersMeshesChildrenFirst) {
  // The expected path goes from gml:Solid straight to gml:CompositeSurface: the gml:exterior
  // between them adds no step to a mesh name.
  const std::string part = "<bldg:lod2Solid><gml:Solid><gml:exterior><gml:CompositeSurface>" + polygon("q1") +
                           polygon("q2") + "</gml:CompositeSurface></gml:exterior></gml:Solid></bldg:lod2Solid>";
  // The children of the building are numbered 0 for the string attribute, 1 and 2 for the two
  // parts and 3 for its own multi-surface, which gives the indices expected below.
  const Decoded d2 = decode(document2(building2(
      "b", "<gen:stringAttribute name=\"x\"><gen:value>y</gen:value></gen:stringAttribute>"
           "<bldg:consistsOfBuildingPart><bldg:BuildingPart gml:id=\"bp1\">" +
               part +
               "</bldg:BuildingPart></bldg:consistsOfBuildingPart>"
               "<bldg:consistsOfBuildingPart><bldg:BuildingPart gml:id=\"bp2\">" +
               part + "</bldg:BuildingPart></bldg:consistsOfBuildingPart>" + lod2MultiSurface(polygon("p")))));
  const std::wstring solid = L"bldg:lod2Solid[0]\\gml:Solid[0]\\gml:CompositeSurface[0]\\";
  // Both parts end in the same solid path, so only the index of consistsOfBuildingPart tells their
  // meshes apart. Three names in all also show that a gml:Solid adds no mesh beside that of its
  // composite surface.
  EXPECT_EQ(
      (std::vector<std::wstring>{L"bldg:Building[0]\\bldg:consistsOfBuildingPart[1]\\bldg:BuildingPart[0]\\" + solid,
                                 L"bldg:Building[0]\\bldg:consistsOfBuildingPart[2]\\bldg:BuildingPart[0]\\" + solid,
                                 L"bldg:Building[0]\\bldg:lod2MultiSurface[3]\\gml:MultiSurface[0]\\"}),
      d2.meshNames())
      << testing::PrintToString(d2.warnings);

  // In the 3.0 form the multi-surface is named with the core prefix and the part hangs under
  // bldg:buildingPart, so the paths differ from 2.0 although the rule for building them is the
  // same.
  const std::string part3 = "<bldg:buildingPart><bldg:BuildingPart gml:id=\"bp1\">" + lod2MultiSurface3(polygon("q")) +
                            "</bldg:BuildingPart></bldg:buildingPart>";
  const std::string wall = "<core:boundary><con:WallSurface gml:id=\"w\">" + lod2MultiSurface3(polygon("w1")) +
                           "</con:WallSurface></core:boundary>";
  // The part is child 0 and the wall's boundary child 1. Both are nested objects, so their meshes
  // follow document order.
  const Decoded d3 = decode(document3(building3("b", part3 + wall)));
  EXPECT_EQ((std::vector<std::wstring>{
                L"bldg:Building[0]\\bldg:buildingPart[0]\\bldg:BuildingPart[0]\\core:lod2MultiSurface[0]\\"
                L"gml:MultiSurface[0]\\",
                L"bldg:Building[0]\\core:boundary[1]\\con:WallSurface[0]\\core:lod2MultiSurface[0]\\"
                L"gml:MultiSurface[0]\\"}),
            d3.meshNames())
      << testing::PrintToString(d3.warnings);
}

// Test that a document without any polygon, and one cut in the middle,
// leave the results as they were; the cut one with exactly one warning.
TEST_F(CityGMLDecoderTest, LeavesResultsAloneWithoutPolygons) {
  // A building that has attributes but no surfaces is valid input: it gives no result, and no
  // warning either.
  const Decoded empty = decode(document2(building2("b", doubleAttribute2("height", "1"))));
  EXPECT_TRUE(empty.results.empty());
  EXPECT_EQ(L"", empty.warnings);

  // Cutting the text at half its length leaves elements unclosed, so the XML can't be parsed to
  // its end.
  const std::string whole = document2(building2("b", lod2MultiSurface(polygon("p"))));
  const Decoded cut = decode(whole.substr(0, whole.size() / 2));
  EXPECT_TRUE(cut.results.empty());
  // Position 0 means that the warning starts with this text. What follows it is left open, as it
  // depends on the parser's message.
  EXPECT_EQ(0u, cut.warnings.find(L"Failed to load citygml file: ")) << testing::PrintToString(cut.warnings);
  // One newline in all, which is also the last character, means exactly one complete warning line.
  EXPECT_EQ(1, std::count(cut.warnings.begin(), cut.warnings.end(), L'\n'));
  EXPECT_EQ(L'\n', cut.warnings.back());
}

// Flattens one face into x, y, z triples in ring order. It looks the positions up through the
// face's indices, so a test compares the ring itself and doesn't depend on where the mesh stores
// its vertices.
std::vector<double> faceVertices(const vrdx::Mesh& mesh, uint32_t face) {
  std::vector<double> out;
  const uint32_t* indices = mesh.getFaceVertexIndices(face);
  for (uint32_t i = 0; i < mesh.getFaceVertexCount(face); ++i)
    for (int k = 0; k < 3; ++k)
      out.push_back(mesh.getVertexCoords()[3 * indices[i] + k]);
  return out;
}

// Test ring reading: the closing repeat, the axis turn, rings without the
// repeat, pos lists and coordinates, two dimensions, unshared vertices.
TEST_F(CityGMLDecoderTest, ReadsRings) {
  const std::string square = "0 0 0 1 0 0 1 1 0 0 1 0";
  // Each expected point is the source point (x, y, z) turned into (x, z, -y): 1 2 3 becomes 1, 3,
  // -2. Four positions whose last repeats the first give three vertices, while a ring without the
  // repeat keeps all its positions. With srsDimension 2 the missing z counts as zero, so 1 2
  // becomes 1, 0, -2. In the case with its own separators the comma is the decimal sign, so
  // 1,5;2;3 reads as 1.5, 2, 3.
  const struct {
    std::string ring;
    std::vector<double> vertices;
  } cases[] = {
      {posList(square + " 0 0 0"), {0, 0, 0, 1, 0, 0, 1, 0, -1, 0, 0, -1}},
      {posList("1 2 3 4 5 6 7 8 9 1 2 3"), {1, 3, -2, 4, 6, -5, 7, 9, -8}},
      {posList(square), {0, 0, 0, 1, 0, 0, 1, 0, -1, 0, 0, -1}},
      {"<gml:pos>1 2 3</gml:pos><gml:pos>4 5 6</gml:pos><gml:pos>7 8 9</gml:pos><gml:pos>1 2 3</gml:pos>",
       {1, 3, -2, 4, 6, -5, 7, 9, -8}},
      {"<gml:coordinates>1,2,3 4,5,6 7,8,9 1,2,3</gml:coordinates>", {1, 3, -2, 4, 6, -5, 7, 9, -8}},
      {"<gml:coordinates cs=\";\" ts=\"|\" decimal=\",\">1,5;2;3|4;5;6|7;8;9</gml:coordinates>",
       {1.5, 3, -2, 4, 6, -5, 7, 9, -8}},
      {"<gml:posList srsDimension=\"2\">1 2 3 4 5 6 1 2</gml:posList>", {1, 0, -2, 3, 0, -4, 5, 0, -6}},
      {posList("+1 2 3 4e0 5 6 7 8 9"), {1, 3, -2, 4, 6, -5, 7, 9, -8}},
  };
  for (const auto& c : cases) {
    const Decoded d = decode(document2(building2("b", lod2MultiSurface(polygonWithRing("p", c.ring)))));
    ASSERT_NE(nullptr, d.geometry()) << c.ring << testing::PrintToString(d.warnings);
    const vrdx::Mesh& mesh = *d.geometry()->getMeshes()[0];
    // The exact comparison works because the inputs are small numbers that a double holds exactly,
    // and because a negated zero compares equal to zero.
    EXPECT_EQ(c.vertices, faceVertices(mesh, 0)) << c.ring;
  }
  // Two polygons with the same corner: two vertices.
  const Decoded shared = decode(document2(building2("b", lod2MultiSurface(polygon("a") + polygon("b")))));
  ASSERT_NE(nullptr, shared.geometry());
  // Two polygons of four corners give 8 vertices of 3 coordinates, 24 numbers. Merging equal
  // corners would make the count smaller.
  EXPECT_EQ(8u * 3, shared.geometry()->getMeshes()[0]->getVertexCoords().size());
}

// Test that interior rings become holes of the exterior's face, without a
// material of their own.
TEST_F(CityGMLDecoderTest, MakesHolesOfInteriorRings) {
  // A square of side 10 with two triangular holes. Each ring repeats its first point, so each
  // triangle is written with four positions.
  const std::string holed =
      "<gml:Polygon gml:id=\"h\"><gml:exterior><gml:LinearRing>" + posList("0 0 0 10 0 0 10 10 0 0 10 0 0 0 0") +
      "</gml:LinearRing></gml:exterior><gml:interior><gml:LinearRing>" + posList("1 1 0 2 1 0 2 2 0 1 1 0") +
      "</gml:LinearRing></gml:interior><gml:interior><gml:LinearRing>" + posList("5 5 0 6 5 0 6 6 0 5 5 0") +
      "</gml:LinearRing></gml:interior></gml:Polygon>";
  const Decoded d = decode(document2(building2("b", lod2MultiSurface(member(holed)))));
  ASSERT_NE(nullptr, d.geometry()) << testing::PrintToString(d.warnings);
  const vrdx::Mesh& mesh = *d.geometry()->getMeshes()[0];
  // Holes are faces too: the exterior is face 0 and the two interior rings follow as faces 1 and
  // 2.
  ASSERT_EQ(3u, mesh.getFaceCount());
  // Has to be fatal, since the next lines read two entries from the index array. Those entries are
  // face numbers, not vertex indices.
  ASSERT_EQ(2u, mesh.getFaceHolesCount(0));
  EXPECT_EQ(1u, mesh.getFaceHolesIndices(0)[0]);
  EXPECT_EQ(2u, mesh.getFaceHolesIndices(0)[1]);
  EXPECT_EQ(3u, mesh.getFaceVertexCount(1));
}

// Test the generic attributes of the first root object, in 2.0 and 3.0
// forms, with their types, and nothing of other objects.
TEST_F(CityGMLDecoderTest, SetsGenericAttributesOfTheFirstRootObject) {
  // The last attribute declares a double but holds abc, which is no number. It is expected to
  // survive as a string and not to be dropped.
  const std::string attributes2 = doubleAttribute2("height", "12.5") +
                                  "<gen:intAttribute name=\"storeys\"><gen:value>3</gen:value>"
                                  "</gen:intAttribute><gen:dateAttribute name=\"built\"><gen:value>"
                                  "1999-05-01</gen:value></gen:dateAttribute><gen:uriAttribute name="
                                  "\"web\"><gen:value>http://example.org/b</gen:value></gen:uriAttribute>" +
                                  doubleAttribute2("bad", "abc");
  // Sits in a part inside the first root object, to show that attributes of nested objects are not
  // collected.
  const std::string child2 = "<bldg:consistsOfBuildingPart><bldg:BuildingPart>" + doubleAttribute2("child", "1") +
                             "</bldg:BuildingPart></bldg:consistsOfBuildingPart>";
  const std::string second2 = building2("b2", doubleAttribute2("second", "2") + lod2MultiSurface(polygon("q")));
  // Builds the 3.0 form, where the name is a child element and the type is part of the element
  // name in upper camel case. In 2.0 the name is an XML attribute.
  const auto attr3 = [](const char* type, const char* name, const char* value) {
    return std::string("<core:genericAttribute><gen:") + type + "><gen:name>" + name + "</gen:name><gen:value>" +
           value + "</gen:value></gen:" + type + "></core:genericAttribute>";
  };
  const std::string attributes3 = attr3("DoubleAttribute", "height", "12.5") + attr3("IntAttribute", "storeys", "3") +
                                  attr3("DateAttribute", "built", "1999-05-01") +
                                  attr3("UriAttribute", "web", "http://example.org/b") +
                                  attr3("DoubleAttribute", "bad", "abc");
  const std::string child3 = "<bldg:buildingPart><bldg:BuildingPart>" + attr3("IntAttribute", "child", "1") +
                             "</bldg:BuildingPart></bldg:buildingPart>";
  for (const bool version3 : {false, true}) {
    // In the 2.0 document the second building has a polygon as well. geometry() is still non-null,
    // so the meshes of both root objects end up in one result, with the attributes of the first.
    const Decoded d =
        version3 ? decode(document3(building3("b", attributes3 + child3 + lod2MultiSurface3(polygon("p"))) +
                                    building3("b2", attr3("IntAttribute", "second", "2"))))
                 : decode(document2(building2("b", attributes2 + child2 + lod2MultiSurface(polygon("p"))) + second2));
    const auto g = d.geometry();
    ASSERT_NE(nullptr, g) << testing::PrintToString(d.warnings);
    // The type is checked besides the value, so that a number stored as text would be noticed.
    EXPECT_EQ(vrdx::Attributable::PT_FLOAT, g->getType(L"/fields/height"));
    EXPECT_EQ(12.5, g->getFloat(L"/fields/height"));
    EXPECT_EQ(vrdx::Attributable::PT_INT, g->getType(L"/fields/storeys"));
    EXPECT_EQ(3, g->getInt(L"/fields/storeys"));
    EXPECT_EQ(L"1999-05-01", g->getString(L"/fields/built"));
    EXPECT_EQ(L"http://example.org/b", g->getString(L"/fields/web"));
    EXPECT_EQ(vrdx::Attributable::PT_STRING, g->getType(L"/fields/bad"));
    EXPECT_EQ(L"abc", g->getString(L"/fields/bad"));
    EXPECT_FALSE(g->hasKey(L"/fields/child"));
    EXPECT_FALSE(g->hasKey(L"/fields/second"));
  }
}

// Test where the spatial reference comes from.
TEST_F(CityGMLDecoderTest, TakesTheSpatialReferenceFromTheFirstEnvelope) {
  const std::string body = lod2MultiSurface(polygon("p"));
  // Where both envelopes can be read, the one in the object wins over the one in the model: EPSG:2
  // is taken, not EPSG:1. In the second case the object's corners are 0 0 and 1 x, which can't be
  // read as a position, so the model's EPSG:1 is used.
  const struct {
    std::string model;
    std::string object;
    const wchar_t* expected; // null: not set
  } cases[] = {
      {envelope("EPSG:1", "0 0 0", "1 1 1"), envelope("EPSG:2", "0 0 0", "1 1 1"), L"EPSG:2"},
      {envelope("EPSG:1", "0 0 0", "1 1 1"), envelope("EPSG:2", "0 0", "1 x"), L"EPSG:1"},
      {envelope("EPSG:1", "0 0 0", "1 1 1"), "", L"EPSG:1"},
      {envelope("", "0 0 0", "1 1 1"), "", nullptr},
      {envelope("EPSG:1", "0 0 0", "1 1 1"), envelope("", "0 0 0", "1 1 1"), nullptr},
  };
  for (const auto& c : cases) {
    const Decoded d = decode(document2(c.model + building2("b", c.object + body)));
    ASSERT_NE(nullptr, d.geometry()) << testing::PrintToString(d.warnings);
    if (c.expected == nullptr) {
      // An unset reference must leave no key at all, which reading the value alone would not show.
      EXPECT_FALSE(d.geometry()->hasKey(L"/georef/spatialReference"));
    } else {
      EXPECT_EQ(c.expected, d.geometry()->getString(L"/georef/spatialReference"));
    }
  }
}

// A decoder with its appearance and mesh seams under test control.
class SeamDecoder : public citygml::CityGMLDecoder {
public:
  // Number of pairs handed out for every ring, whatever its length; this is how a test makes too
  // many or too few. Zero stands for a ring without texture.
  size_t uvCount = 0;
  int refuse = 0; // 1 std::runtime_error, 2 a non-standard exception
  size_t materialCalls = 0;

protected:
  // Pair i is (i, i + 0.5), so no two pairs of a ring are equal.
  TextureCoordinates ringTextureCoordinates(const gml::reader::Polygon&, const gml::reader::Ring&,
                                            const std::wstring&) override {
    TextureCoordinates uvs;
    for (size_t i = 0; i < uvCount; ++i)
      uvs.emplace_back(static_cast<float>(i), static_cast<float>(i) + 0.5f);
    return uvs;
  }
  // A fixed theme, which the expected warnings quote as 't'.
  std::wstring polygonTheme(const gml::reader::Polygon&) override { return L"t"; }
  // Throws before the base class sees the builder, so a refused mesh is never partly built. With
  // refuse at 0 the real mesh is created.
  std::shared_ptr<vrdx::Mesh> createMesh(vrdx::MeshBuilder& builder, std::wstring& warnings) override {
    if (refuse == 1)
      throw std::runtime_error("refused");
    if (refuse == 2)
      throw 42;
    return CityGMLDecoder::createMesh(builder, warnings);
  }
};

// Test the texture-coordinate fitting of rings.
TEST_F(CityGMLDecoderTest, FitsTextureCoordinatesToRings) {
  // Five positions for four vertices, the last being the closing repeat; the open ring has the
  // same four vertices without it. The ring id r1 is the one quoted in the warnings.
  const std::string closed = polygonWithRing("p", posList("0 0 0 1 0 0 1 1 0 0 1 0 0 0 0"), "r1");
  const std::string open = polygonWithRing("p", posList("0 0 0 1 0 0 1 1 0 0 1 0"), "r1");
  // The number given is compared with the positions as written, closing repeat included: 5 fit the
  // closed ring and 4 the open one, both without a warning. Whenever there are any coordinates,
  // the face ends up with one pair per vertex: 7 are cut to 4, and 3 are filled up to 4. With none
  // given, no coordinates are added and nothing is reported.
  const struct {
    std::string polygon;
    size_t given;
    size_t added;
    const wchar_t* warning;
  } cases[] = {
      {closed, 7, 4, L"Ring 'r1' has more of texture coordinates than vertices for theme 't'. Dropping surplus.\n"},
      {closed, 3, 4,
       L"Ring 'r1' has not enough texture coordinates for all vertices vertices for theme 't'. Using 0/0 "
       L"coordinates.\n"},
      {closed, 0, 0, L""},
      {closed, 5, 4, L""},
      {open, 4, 4, L""},
  };
  for (const auto& c : cases) {
    SeamDecoder decoder;
    decoder.uvCount = c.given;
    const Decoded d = decodeWith(decoder, document2(building2("b", lod2MultiSurface(c.polygon))));
    ASSERT_NE(nullptr, d.geometry());
    EXPECT_EQ(c.warning, d.warnings);
    const vrdx::Mesh& mesh = *d.geometry()->getMeshes()[0];
    // Each pair is two floats, so 4 pairs make 8 numbers. A mesh without UV sets counts as 0 and
    // set 0 is not read.
    EXPECT_EQ(c.added * 2, mesh.getUVSetsCount() > 0 ? mesh.getUVCoords(0).size() : 0u) << c.given;
  }
}

// Test that a refused mesh is warned about and the walk goes on.
TEST_F(CityGMLDecoderTest, WarnsAboutRefusedMeshes) {
  const std::string doc = document2(building2("b", lod2MultiSurface(polygon("p"))));
  SeamDecoder decoder;
  decoder.refuse = 1;
  Decoded d = decodeWith(decoder, doc);
  // The only mesh was refused, so no empty geometry is added to the results.
  EXPECT_TRUE(d.results.empty());
  EXPECT_EQ(L"Could not decode geometry at 'bldg:Building[0]\\bldg:lod2MultiSurface[0]\\gml:MultiSurface[0]\\'. "
            L"Error: refused\n",
            d.warnings);
  decoder.refuse = 2;
  // The same decoder runs again, and the warnings hold only the second text because decodeWith
  // starts from an empty string.
  d = decodeWith(decoder, doc);
  EXPECT_EQ(L"Could not decote geometry at 'bldg:Building[0]\\bldg:lod2MultiSurface[0]\\gml:MultiSurface[0]\\'. "
            L"Unknown error.",
            d.warnings);
}

// Test that xlinked polygons are taken at their place, forward ones too,
// twice when referenced twice, with their ring ids; and unresolved ones.
TEST_F(CityGMLDecoderTest, ResolvesXlinks) {
  // The solid stands before the wall that defines w1, so both references point forward. One is
  // written with a leading # and one without, and both must find the polygon.
  const std::string solid = "<bldg:lod2Solid><gml:Solid><gml:exterior><gml:CompositeSurface>"
                            "<gml:surfaceMember xlink:href=\"#w1\"/><gml:surfaceMember xlink:href=\"w1\"/>"
                            "<gml:surfaceMember xlink:href=\"#missing\"/>"
                            "</gml:CompositeSurface></gml:exterior></gml:Solid></bldg:lod2Solid>";
  const std::string wall =
      "<bldg:boundedBy><bldg:WallSurface>" + lod2MultiSurface(polygon("w1")) + "</bldg:WallSurface></bldg:boundedBy>";
  const Decoded d = decode(document2(building2("b", solid + wall)));
  ASSERT_NE(nullptr, d.geometry()) << testing::PrintToString(d.warnings);
  ASSERT_EQ(2u, d.meshNames().size());
  // The wall's mesh comes first although the solid is child 0 of the building: meshes of nested
  // objects precede those of the object itself, whatever the document order.
  EXPECT_EQ(L"bldg:Building[0]\\bldg:boundedBy[1]\\bldg:WallSurface[0]\\bldg:lod2MultiSurface[0]\\gml:"
            L"MultiSurface[0]\\",
            d.meshNames()[0]);
  // Two faces from the one polygon referenced twice. The missing reference adds no face, only the
  // warning below.
  EXPECT_EQ(2u, d.geometry()->getMeshes()[1]->getFaceCount());
  EXPECT_EQ(L"Unresolved xlink reference '#missing'.\n", d.warnings);
}

} // namespace
