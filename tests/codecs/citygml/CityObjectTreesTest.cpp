//===- tests/codecs/citygml/CityObjectTreesTest.cpp - City objects from names ===//
//
// Meshes named by element paths added through a real encode preparator:
// the hierarchy they rebuild, the level-of-detail limit, the version the
// first shape decides, the names that cannot be element paths, and the
// hash index and member index against the plain searches.
//
//===----------------------------------------------------------------------===//
#include "DocumentFixtures.h"

#include "codecs/citygml/AppearanceMembers.h"
#include "codecs/citygml/CityObjectNodes.h"
#include "codecs/citygml/CityObjectTrees.h"

#include "core/logging/RecordingLogHandler.h"
#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace cgtest;
using CityObjectTrees = CoreTest;

const char* const LXML_CHECK = R"PY(
import sys
from lxml import etree
root = etree.fromstring(sys.stdin.buffer.read())
print(root.nsmap.get('bldg', ''), len(root))
)PY";

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    ++n;
  return n;
}

// Test the level-of-detail limit of element names.
TEST(IsWithinLod, ReadsTheLevelAfterLod) {
  struct Case {
    const wchar_t* name;
    int32_t limit;
    bool within;
  };
  const Case cases[] = {
      {L"bldg:lod2Solid", 1, false},  {L"bldg:lod2Solid", 2, true},      {L"xyz:lodging", 0, true},
      {L"a:lod99999999999", 4, false}, {L"bldg:boundedBy", 0, true},       {L"bldg:lod0MultiSurface", 0, true},
      {L"a:lod2147483647", 2147483647, true}, {L"a:lod2147483648", 2147483647, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.within, gml::isWithinLod(c.name, c.limit)) << testing::PrintToString(std::wstring(c.name));
}

// Test names that can and cannot be element paths of a document's version.
TEST(IsUsableElementPath, ChecksEverySegment) {
  struct Case {
    const wchar_t* path;
    int32_t version;
    bool usable;
  };
  const Case cases[] = {
      {L"bldg:Building[1]\\gml:MultiSurface[0]\\", 3, true},
      {L"bldg:Building[1]\\gml:MultiSurface\\<x\\", 3, false},
      {L"x:y[0]\\gml:MultiSurface[0]\\", 3, false},
      {L"con:OtherConstruction[1]\\gml:MultiSurface[0]\\", 2, false},
      {L"con:OtherConstruction[1]\\gml:MultiSurface[0]\\", 3, true},
      {L"bldg:Building[1]\\bldg:lod2MultiSurface[0]\\gml:MultiSurface[0]\\", 2, true},
      {L"bldg:Building[1]\\core:boundary[0]\\", 2, false}, // a 3.0 name in a 2.0 document
      {L"Building[1]\\", 3, false},
      {L"\\", 3, false},
      {L"bldg:a b[1]\\", 3, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.usable, gml::isUsableElementPath(c.path, c.version)) << testing::PrintToString(std::wstring(c.path));
}

// Test the hierarchy of named meshes: two paths below one building give one
// building with two children; "LOD" 1 drops the lod 2 solid and what lies
// below it, 2 keeps it.
TEST_F(CityObjectTrees, PathsBelowOneBuildingShareIt) {
  const std::wstring solid = L"bldg:Building[7]\\bldg:lod2Solid[0]\\gml:Solid[1]\\";
  const std::wstring wall =
      L"bldg:Building[7]\\bldg:boundedBy[1]\\bldg:WallSurface[2]\\bldg:lod2MultiSurface[0]\\gml:MultiSurface[3]\\";
  for (const int32_t lod : {1, 2}) {
    SCOPED_TRACE(lod);
    CountedIds ids;
    DocumentRun run(lod);
    run.addShape(0, {quads(solid, 0, 2), quads(wall, 5, 1)});
    const gml::Document& document = run.document();
    ASSERT_EQ(1u, document.mCityObjects.size());
    ASSERT_EQ(1u, document.mCityObjects[0].size());
    const gml::RootNode& building = *document.mCityObjects[0][0];
    EXPECT_EQ(L"bldg:Building", building.mName);
    EXPECT_NE(nullptr, dynamic_cast<const gml::BuildingTypeNode*>(&building));
    ASSERT_EQ(lod == 1 ? 1u : 2u, building.mChildren.size());
    const std::string text = run.text();
    EXPECT_EQ(lod == 1 ? 0u : 1u, count(text, "<bldg:lod2Solid>"));
    EXPECT_EQ(lod == 1 ? 0u : 1u, count(text, "<gml:Solid"));
    // The wall's lod2MultiSurface is dropped under LOD 1 too; its boundedBy
    // and wall surface stay.
    EXPECT_EQ(lod == 1 ? 0u : 3u, count(text, "<gml:Polygon "));
    EXPECT_EQ(1u, count(text, "<bldg:WallSurface"));
    EXPECT_EQ(lod == 1 ? 0u : 1u, count(text, "<bldg:lod2MultiSurface>"));
  }
}

// Test that meshes named by one path (the preparator splits a mesh by
// material) all give their faces to the one geometry element.
TEST_F(CityObjectTrees, MeshesOfOnePathShareTheirGeometry) {
  const std::wstring path = L"bldg:Building[1]\\bldg:lod2MultiSurface[0]\\gml:MultiSurface[2]\\";
  DocumentRun run;
  run.addShape(0, {quads(path, 0, 2, colour(1, 0, 0)), quads(path + L"_1", 5, 3, colour(0, 1, 0))});
  const std::string text = run.text();
  EXPECT_EQ(1u, count(text, "<gml:MultiSurface"));
  EXPECT_EQ(5u, count(text, "<gml:Polygon "));
  EXPECT_EQ(2u, count(text, "<app:X3DMaterial"));
}

// Test that a composite surface of surfaces puts the faces under the
// innermost geometry, as patches of gml:Surface.
TEST_F(CityObjectTrees, FacesGoToTheInnermostGeometry) {
  CountedIds ids;
  DocumentRun run;
  run.addShape(0, {quads(L"gen:GenericCityObject[1]\\gen:lod1Geometry[0]\\gml:CompositeSurface[2]\\gml:Surface[0]\\",
                         0, 2)});
  const gml::RootNode& object = *run.document().mCityObjects[0][0];
  ASSERT_EQ(1u, object.mChildren.size());
  const gml::CityElementNode& composite = *object.mChildren[0]->mChildren[0];
  EXPECT_EQ(L"gml:CompositeSurface", composite.mName);
  ASSERT_EQ(1u, composite.mChildren.size());
  EXPECT_EQ(L"gml:Surface", composite.mChildren[0]->mName);
  EXPECT_EQ(2u, composite.mChildren[0]->mChildren.size());
  const std::string text = run.text();
  EXPECT_EQ(2u, count(text, "<gml:PolygonPatch>"));
  EXPECT_EQ(1u, count(text, "<gml:patches>"));
}

// Test the version rule: the first shape's paths decide, later shapes do
// not; no paths give 3.0. The 2.0 forms: app:appearanceMember, the 2.0
// namespaces and cityGMLBase.xsd.
TEST_F(CityObjectTrees, FirstShapeDecidesTheVersion) {
  const std::wstring v2 = L"bldg:Building[1]\\bldg:lod2MultiSurface[0]\\gml:MultiSurface[0]\\";
  const std::wstring v3 = L"bldg:Building[2]\\core:boundary[0]\\bldg:WallSurface[1]\\bldg:lod2MultiSurface[0]\\"
                          L"gml:MultiSurface[0]\\";
  struct Case {
    const char* name;
    std::vector<std::wstring> first;
    std::vector<std::wstring> second;
    int32_t version;
  };
  const Case cases[] = {
      {"2.0 first", {v2}, {v3}, 2},
      {"3.0 name in the first", {v2, v3}, {}, 3},
      {"no names", {L"plain"}, {v2}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountedIds ids;
    DocumentRun run;
    std::vector<std::shared_ptr<vrdx::Mesh>> first;
    for (const std::wstring& name : c.first)
      first.push_back(quads(name, double(first.size()) * 3, 1, colour(0.5, 0.25, 0.125)));
    run.addShape(0, first);
    std::vector<std::shared_ptr<vrdx::Mesh>> second;
    for (const std::wstring& name : c.second)
      second.push_back(quads(name, 10, 1));
    run.addShape(1, second);
    EXPECT_EQ(c.version, run.document().version());
    const std::string text = run.text();
    if (c.version == 2) {
      EXPECT_EQ(1u, count(text, "<app:appearanceMember>"));
      EXPECT_EQ(1u, count(text, "http://schemas.opengis.net/citygml/2.0/cityGMLBase.xsd"));
      EXPECT_EQ(1u, count(text, "xmlns:gml=\"http://www.opengis.net/gml\""));
    } else {
      EXPECT_EQ(1u, count(text, "<core:appearanceMember>"));
      EXPECT_EQ(1u, count(text, "<app:Appearance gml:id="));
    }
    VRD_REQUIRE_PYTHON_MODULE("lxml", "python3-lxml");
    EXPECT_NO_THROW(vrdtest::runPython(LXML_CHECK, text));
  }
}

// Test what a shape draws: 2F identifiers per mesh of F faces, three more
// for a default path, one per shape.
TEST_F(CityObjectTrees, IdentifierCounts) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::wstring, uint32_t>> meshes;
    uint32_t drawn;
  };
  const Case cases[] = {
      {"no mesh", {}, 1},
      {"named", {{L"bldg:Building[1]\\bldg:lod1MultiSurface[0]\\gml:MultiSurface[0]\\", 3}}, 1 + 6},
      {"default", {{L"plain", 2}}, 1 + 4 + 3},
      {"both", {{L"plain", 1}, {L"bldg:Building[1]\\bldg:lod1MultiSurface[0]\\gml:MultiSurface[0]\\", 4}},
       1 + 2 + 3 + 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::shared_ptr<vrdx::Mesh>> meshes;
    for (const auto& [name, faces] : c.meshes)
      meshes.push_back(quads(name, double(meshes.size()) * 10, faces));
    CountedIds ids;
    DocumentRun run;
    run.addShape(0, meshes);
    EXPECT_EQ(c.drawn, ids.drawn());
  }
}

// Test names that would write undeclared prefixes or no XML: they become
// generic objects of the document's version, with one warning per shape,
// and the document parses with every prefix declared.
TEST_F(CityObjectTrees, NamesThatAreNoPathsBecomeGenericObjects) {
  struct Case {
    const char* name;
    std::vector<std::wstring> first;
    std::vector<std::wstring> second;
    const char* element;
    size_t warnings;
  };
  const Case cases[] = {
      // bldg:Building is a 2.0 name: the version is read before the check.
      {"no xml name", {L"bldg:Building[1]\\gml:MultiSurface\\<x\\", L"x:y[0]\\gml:MultiSurface[0]\\"}, {},
       "<gen:GenericCityObject>", 1},
      {"unknown prefix in 3.0", {L"x:y[0]\\gml:MultiSurface[0]\\"}, {}, "<con:OtherConstruction", 1},
      {"2.0 then path-less",
       {L"bldg:Building[1]\\bldg:lod2MultiSurface[0]\\gml:MultiSurface[0]\\"},
       {L"plain", L"x:y[0]\\gml:MultiSurface[0]\\"},
       "<gen:GenericCityObject>",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vrdtest::RecordingLogHandler log;
    vrdtest::ScopedLogHandler scoped(log, vrd::LOG_WARNING);
    CountedIds ids;
    DocumentRun run;
    std::vector<std::shared_ptr<vrdx::Mesh>> first;
    for (const std::wstring& name : c.first)
      first.push_back(quads(name, double(first.size()) * 3, 1));
    run.addShape(0, first);
    std::vector<std::shared_ptr<vrdx::Mesh>> second;
    for (const std::wstring& name : c.second)
      second.push_back(quads(name, 10 + double(second.size()) * 3, 1));
    run.addShape(1, second);
    const std::string text = run.text();
    EXPECT_EQ(0u, count(text, "x:y"));
    EXPECT_EQ(0u, count(text, "<x"));
    EXPECT_LE(1u, count(text, c.element)) << text;
    size_t warnings = 0;
    for (const std::wstring& line : log.texts())
      if (line.find(L"are no usable element paths; written as generic objects") != std::wstring::npos)
        ++warnings;
    EXPECT_EQ(c.warnings, warnings);
    if (std::string(c.name) == "no xml name") {
      EXPECT_EQ(1u, count(util::toUTF8FromUTF16(log.texts().back()),
                          "CityGML encoder: 2 mesh names of initial shape 0 are no usable element paths; written as "
                          "generic objects"));
    }
    VRD_REQUIRE_PYTHON_MODULE("lxml", "python3-lxml");
    EXPECT_NO_THROW(vrdtest::runPython(LXML_CHECK, text)) << text;
  }
}

// A random path below a few city objects: shared leading segments, geometry
// and non-geometry names, repeated index texts.
std::wstring randomPath(std::mt19937& random) {
  static const wchar_t* const objects[] = {L"bldg:Building", L"gen:GenericCityObject", L"brid:Bridge"};
  static const wchar_t* const properties[] = {L"bldg:boundedBy", L"bldg:lod2MultiSurface", L"bldg:lod1Solid",
                                              L"gen:lod1Geometry", L"bldg:WallSurface", L"core:boundary"};
  static const wchar_t* const geometries[] = {L"gml:MultiSurface", L"gml:CompositeSurface", L"gml:Surface",
                                              L"gml:Solid"};
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::wstring path = objects[pick(3)] + (L"[" + std::to_wstring(pick(3)) + L"]\\");
  const int depth = pick(4);
  for (int i = 0; i < depth; ++i)
    path += properties[pick(6)] + (L"[" + std::to_wstring(pick(2)) + L"]\\");
  const int shapes = 1 + pick(2);
  for (int i = 0; i < shapes; ++i)
    path += geometries[pick(4)] + (L"[" + std::to_wstring(pick(2)) + L"]\\");
  return path;
}

// Test that the hash index of children and top nodes and the index of
// appearance members give the documents of the plain searches, on 200
// seeded trees with repeated, NaN and default materials.
TEST_F(CityObjectTrees, IndexesGiveThePlainSearchesDocuments) {
  const double nan = std::nan("");
  const std::vector<std::shared_ptr<vrdx::Material>> materials = {
      colour(0.5, 0.5, 0.5), colour(0.5, 0.5, 0.5), colour(0.5, 0.5, 0.5, L"other"), colour(nan, 0.1, 0.1),
      colour(0.2, -0.0, 0.0), colour(0.2, 0.0, 0.0), gml::defaultMaterial(), nullptr};
  for (uint32_t seed = 0; seed < 200; ++seed) {
    SCOPED_TRACE(seed);
    std::string texts[2];
    for (int plain = 0; plain < 2; ++plain) {
      std::mt19937 random(seed);
      CountedIds ids;
      DocumentRun run;
      for (uint32_t shape = 0; shape < 2; ++shape) {
        std::vector<std::shared_ptr<vrdx::Mesh>> meshes;
        const int n = 1 + static_cast<int>(random() % 6);
        for (int m = 0; m < n; ++m) {
          const std::wstring name = random() % 5 == 0 ? L"plain" : randomPath(random);
          meshes.push_back(quads(name, m * 3.0, 1 + random() % 2, materials[random() % materials.size()]));
        }
        run.addShape(shape, meshes, {}, plain ? gml::ChildSearch::Linear : gml::ChildSearch::Indexed,
                     plain ? gml::MemberSearch::Scan : gml::MemberSearch::Indexed);
      }
      texts[plain] = run.text();
    }
    ASSERT_EQ(texts[1], texts[0]);
  }
}

} // namespace

#include "DocumentOracles.h"

namespace {

using namespace cgtest;

// Test the trees through the independent readers: xmllint and lxml accept
// each document, OGR finds one feature per city object with its polygons,
// and for the 2.0 documents the packaged CityGML library finds the same
// objects and polygon counts.
TEST_F(CityObjectTrees, IndependentReadersAgree) {
  const std::wstring surface2 = L"bldg:Building[7]\\bldg:lod2MultiSurface[0]\\gml:MultiSurface[3]\\";
  const std::wstring wall2 =
      L"bldg:Building[7]\\bldg:boundedBy[1]\\bldg:WallSurface[2]\\bldg:lod2MultiSurface[0]\\gml:MultiSurface[3]\\";
  const std::wstring solid =
      L"bldg:Building[8]\\bldg:lod1Solid[0]\\gml:Solid[1]\\gml:CompositeSurface[2]\\";
  struct Case {
    const char* name;
    std::vector<std::pair<std::wstring, uint32_t>> meshes; // name, faces
    std::vector<std::string> features;                    // "<layer> <polygons>", sorted
    std::vector<std::string> library;                     // "polygons=N" per object, depth first
  };
  const Case cases[] = {
      {"3.0 generic", {{L"a", 2}, {L"b", 3}}, {"OtherConstruction 5"}, {}},
      {"2.0 buildings",
       {{surface2, 2}, {wall2, 1}, {solid, 3}},
       // OGR reads a feature's own geometry, not that of a nested wall.
       {"Building 2", "Building 3"},
       // The wall is a child object of the first building.
       {"polygons=2", "polygons=1", "polygons=3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentRun run;
    std::vector<std::shared_ptr<vrdx::Mesh>> meshes;
    for (const auto& [name, faces] : c.meshes)
      meshes.push_back(quads(name, double(meshes.size()) * 10, faces));
    run.addShape(0, meshes);
    const std::string text = run.text();
    expectWellFormed(text);
    VRD_REQUIRE_PYTHON_MODULE("osgeo.ogr", "python3-gdal");
    std::vector<std::string> features;
    for (const std::string& line : ogrFeatures(text))
      features.push_back(line.substr(0, line.find(' ', line.find(' ') + 1)));
    std::sort(features.begin(), features.end());
    EXPECT_EQ(c.features, features);
    if (c.library.empty())
      continue;
    VRD_REQUIRE_PROGRAM(std::string(VRD_CITYGML_ORACLE), "Debian package libcitygml-dev");
    std::vector<std::string> objects;
    for (const std::string& line : libraryObjects(text)) {
      const size_t from = line.find(" polygons=");
      objects.push_back(line.substr(from + 1, line.find(" vertices=") - from - 1));
    }
    EXPECT_EQ(c.library, objects);
  }
}

} // namespace
