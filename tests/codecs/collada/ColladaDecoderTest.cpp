//===- tests/codecs/collada/ColladaDecoderTest.cpp - Decoding .dae assets --===//
//
// The COLLADA decoder through the data backend with the real codecs plug-in
// loaded, on hand-written documents (tests/codecs/collada/data and texts
// made by the tests): the flow's failures and warnings, the extra shape
// attributes, and the scene and geometry import.
//
//===----------------------------------------------------------------------===//
#include "ColladaSchema.h"

#include "codecs/obj/ObjTestSupport.h"

#include "support/TestFiles.h"
#include "util/StringConversion.h"
#include "vrdx/DataBackend.h"
#include "vrdx/Geometry.h"
#include "vrdx/Mesh.h"
#include "vrdx/URIUtils.h"

#include <gmock/gmock.h>

#include <cstring>
#include <fstream>

namespace {

std::string dataPath(const std::string& name) {
  return std::string(VRD_TEST_SOURCE_DIR) + "/codecs/collada/data/" + name;
}

const char* const HEADER = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
)";

std::string asset(const std::string& inner = "") {
  return "<asset><created>2026-12-28T00:00:00</created><modified>2026-12-28T00:00:00</modified>" + inner + "</asset>\n";
}

/// A mesh geometry over eight positions (a unit square at z 0 and one at z 1) with \p primitives.
std::string geometry(const std::string& id, const std::string& primitives,
                     const std::string& positions = "0 0 0 1 0 0 1 1 0 0 1 0 0 0 1 1 0 1 1 1 1 0 1 1") {
  const size_t count = size_t(std::count(positions.begin(), positions.end(), ' ') + 1);
  return "<geometry id=\"" + id + "\" name=\"" + id + "\"><mesh><source id=\"" + id + "-p\"><float_array id=\"" + id +
         "-pa\" count=\"" + std::to_string(count) + "\">" + positions +
         "</float_array><technique_common><accessor source=\"#" + id + "-pa\" count=\"" + std::to_string(count / 3) +
         "\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
         "<param name=\"Z\" type=\"float\"/></accessor></technique_common></source><vertices id=\"" +
         id + "-v\"><input semantic=\"POSITION\" source=\"#" + id + "-p\"/></vertices>" + primitives +
         "</mesh></geometry>\n";
}

/// A primitive element over the vertices of geometry \p id.
std::string primitive(const std::string& id, const std::string& element, const std::string& attributes,
                      const std::string& body) {
  return "<" + element + " " + attributes + "><input semantic=\"VERTEX\" source=\"#" + id + "-v\" offset=\"0\"/>" +
         body + "</" + element + ">";
}

std::string triangles(const std::string& id, const std::string& indices, const std::string& material = "") {
  const size_t count = size_t(std::count(indices.begin(), indices.end(), ' ') + 1) / 3;
  return primitive(id, "triangles",
                   "count=\"" + std::to_string(count) + "\"" +
                       (material.empty() ? "" : " material=\"" + material + "\""),
                   "<p>" + indices + "</p>");
}

/// A document: asset, geometries, other libraries, the visual scene's nodes.
std::string document(const std::string& geometries, const std::string& nodes, const std::string& assetText = asset(),
                     const std::string& libraries = "") {
  return HEADER + assetText + "<library_geometries>" + geometries + "</library_geometries>" + libraries +
         "<library_visual_scenes><visual_scene id=\"scene\">" + nodes +
         "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#scene\"/></scene></COLLADA>\n";
}

std::string node(const std::string& id, const std::string& inner) {
  return "<node id=\"" + id + "\" name=\"" + id + "\">" + inner + "</node>";
}

std::string instance(const std::string& geometryId) {
  return "<instance_geometry url=\"#" + geometryId + "\"/>";
}

/// The faces of \p mesh as position index lists.
std::vector<std::vector<uint32_t>> facesOf(const vrdx::Mesh& mesh) {
  std::vector<std::vector<uint32_t>> out;
  for (uint32_t f = 0; f < mesh.getFaceCount(); ++f) {
    const uint32_t* v = mesh.getFaceVertexIndices(f);
    out.emplace_back(v, v + mesh.getFaceVertexCount(f));
  }
  return out;
}

struct Decoded {
  std::shared_ptr<vrdx::Geometry> geometry;
  std::wstring warnings;
  std::string error;
};

class ColladaDecoderTest : public objtest::ObjRuntimeTest {
protected:
  /// Decodes the file \p path through its file URI (with \p query appended), the warnings text starting as
  /// \p warningsBefore.
  Decoded decodeFile(const std::string& path, const std::wstring& query = L"",
                     const std::wstring& warningsBefore = L"") {
    Decoded out;
    out.warnings = warningsBefore;
    const std::wstring uri = vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(path))->wstring() + query;
    try {
      out.geometry = vrdx::DataBackend::resolveGeometry(nullptr, uri, nullptr, &out.warnings);
    } catch (const std::exception& error) {
      out.error = error.what();
    }
    return out;
  }
  /// Decodes \p text written as "<name>.dae" in the test's folder.
  Decoded decodeText(const std::string& text, const std::string& name = "doc") {
    const std::string path = (mFolder.path() / (name + ".dae")).string();
    std::ofstream(path, std::ios::binary) << text;
    return decodeFile(path);
  }

  vrdtest::TempFolder mFolder{"vrd-collada-"};
};

[[maybe_unused]] std::vector<double> worldBox(const vrdx::Geometry& geometry) {
  std::vector<double> box = {1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
  for (const auto& mesh : geometry.getMeshes()) {
    const std::vector<double>& v = mesh->getVertexCoords();
    for (size_t i = 0; i < v.size(); ++i) {
      box[i % 3] = std::min(box[i % 3], v[i]);
      box[3 + i % 3] = std::max(box[3 + i % 3], v[i]);
    }
  }
  return box;
}

// Test the inch unit and Z up: each vertex (x, y, z) becomes 0.0254 (x, z, -y), two nodes place two meshes
// with their own transforms, and "/scale/appliedUnitToMeter" holds the unit.
TEST_F(ColladaDecoderTest, UnitUpAxisAndInstances) {
  const Decoded d = decodeFile(dataPath("triangle_zup.dae"));
  ASSERT_TRUE(d.error.empty()) << d.error;
  ASSERT_TRUE(d.geometry);
  ASSERT_EQ(2u, d.geometry->getMeshes().size());
  const std::vector<double>& first = d.geometry->getMeshes()[0]->getVertexCoords();
  ASSERT_EQ(9u, first.size());
  // The loader reads the unit in single precision.
  const double u = double(0.0254f);
  const std::vector<double> expected = {1 * u, 3 * u, -2 * u, 4 * u, 3 * u, -2 * u, 1 * u, 3 * u, -5 * u};
  for (size_t i = 0; i < 9; ++i)
    EXPECT_NEAR(expected[i], first[i], 1e-12) << i;
  EXPECT_NEAR(10 * u + u, d.geometry->getMeshes()[1]->getVertexCoords()[0], 1e-12);
  EXPECT_NEAR(u, d.geometry->getFloat(L"/scale/appliedUnitToMeter"), 1e-15);
  EXPECT_EQ(L"", d.warnings);
}

// Test an asset without unit (the loader's 1.0, set whenever the asset was reported) and Y up (unturned),
// and a mesh without positions (its log line and the once-only warning).
TEST_F(ColladaDecoderTest, DefaultUnitAndMissingPositions) {
  const std::string noPositions =
      R"(<geometry id="bare" name="bare"><mesh><source id="bp"><float_array id="bpa" count="0"></float_array>)"
      R"(<technique_common><accessor source="#bpa" count="0" stride="3"><param name="X" type="float"/>)"
      R"(<param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>)"
      R"(<vertices id="bv"><input semantic="POSITION" source="#bp"/></vertices><triangles count="1">)"
      R"(<input semantic="VERTEX" source="#bv" offset="0"/><p>0 1 2</p></triangles></mesh></geometry>)";
  const Decoded d = decodeText(document(geometry("g", triangles("g", "0 1 2")) + noPositions,
                                        node("n", instance("g") + instance("bare")), asset("<up_axis>Y_UP</up_axis>")),
                               "defaults");
  ASSERT_TRUE(d.error.empty()) << d.error;
  EXPECT_EQ(1.0, d.geometry->getFloat(L"/scale/appliedUnitToMeter"));
  ASSERT_EQ(1u, d.geometry->getMeshes().size());
  EXPECT_EQ((std::vector<double>{0, 0, 0, 1, 0, 0, 1, 1, 0}),
            std::vector<double>(d.geometry->getMeshes()[0]->getVertexCoords().begin(),
                                d.geometry->getMeshes()[0]->getVertexCoords().begin() + 9));
  EXPECT_THAT(d.warnings, testing::HasSubstr(L"detected zero vertices in geometry\n"));
  EXPECT_EQ(1u, logged(L"    detected zero vertices in geometry bare").size());
}

// Test that the valid hand-written documents are schema-valid COLLADA 1.4.1: the data file and the
// documents the tests build (the shape of every snippet here).
TEST_F(ColladaDecoderTest, HandWrittenDocumentsAreSchemaValid) {
  VRD_REQUIRE_COLLADA_SCHEMA();
  colladatest::expectSchemaValid(dataPath("triangle_zup.dae"));
  const std::string g = geometry(
      "g", triangles("g", "0 1 2 0 2 3", "a") +
               primitive("g", "polygons", "count=\"1\" material=\"a\"", "<ph><p>0 1 2 3</p><h>4 5 6</h></ph>") +
               primitive("g", "tristrips", "count=\"1\"", "<p>0 1 2 3 4</p>"));
  const std::string path = (mFolder.path() / "built.dae").string();
  std::ofstream(path, std::ios::binary) << document(g, node("n", instance("g")), asset("<up_axis>Z_UP</up_axis>"));
  colladatest::expectSchemaValid(path);
}

// Test the flow's failures: an empty stream (no version detected) and an X-up asset are wrapped with the
// URI; a truncated document fails through the collected errors.
TEST_F(ColladaDecoderTest, FailuresNameTheCauseAndTheUri) {
  const Decoded empty = decodeText("", "empty");
  const std::string emptyUri =
      vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow((mFolder.path() / "empty.dae").string()))->string();
  EXPECT_THAT(empty.error, testing::StartsWith("ColladaDecoder exception occurred: 'cannot read COLLADA files other "
                                               "than versions 1.4.x and 1.5.0"));
  EXPECT_THAT(empty.error, testing::EndsWith("'; uri = " + emptyUri));
  const std::string square = geometry("g", triangles("g", "0 1 2"));
  const Decoded xUp = decodeText(document(square, node("n", instance("g")), asset("<up_axis>X_UP</up_axis>")), "xup");
  EXPECT_THAT(xUp.error, testing::StartsWith("ColladaDecoder exception occurred: 'COLLADA decoder: cannot handle "
                                             "x-up scenes'"));
  EXPECT_THAT(xUp.error, testing::EndsWith(".dae"));
  // What the loader would crash on is refused before loading.
  const struct {
    const char* from;
    const char* to;
    const char* hazard;
  } hazards[] = {{"type=\"float\"", "kind=\"float\"", "an accessor parameter has no type"},
                 {"semantic=\"POSITION\"", "semantic=\"NORMAL\"", "a vertices element has no POSITION input"},
                 {"semantic=\"VERTEX\"", "semantic=\"COLOR\"", "a primitive has no VERTEX input"},
                 {"-pa\" count=", "-pa\" coent=", "an array has no count or one larger than the document"}};
  for (const auto& h : hazards) {
    std::string text = document(square, node("n", instance("g")));
    text.replace(text.find(h.from), std::strlen(h.from), h.to);
    const Decoded refused = decodeText(text, "hazard");
    EXPECT_THAT(refused.error, testing::EndsWith(std::string("': COLLADA decoder: ") + h.hazard));
  }
  std::string whole = document(square, node("n", instance("g")));
  const Decoded truncated = decodeText(whole.substr(0, whole.size() / 2), "truncated");
  EXPECT_FALSE(truncated.error.empty());
  EXPECT_FALSE(truncated.geometry);
}

// Test the loader's errors: two unresolved sources give two collected lines; the two violations common
// exporters write are read through.
TEST_F(ColladaDecoderTest, LoaderErrorsAreCollected) {
  const std::string brokenTriangles = primitive("g", "triangles", "count=\"1\"",
                                                "<input semantic=\"TEXCOORD\" source=\"#nowhere\" offset=\"0\"/>"
                                                "<p>0 1 2</p>");
  const Decoded d =
      decodeText(document(geometry("g", brokenTriangles + brokenTriangles), node("n", instance("g"))), "broken");
  const std::string line = "COLLADA loader detected invalid file structure or references at location (0/0): "
                           "SourceBase of tex coords with semantic TEXCOORD not valid!";
  const std::string uri =
      vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow((mFolder.path() / "broken.dae").string()))->string();
  EXPECT_EQ("failed to load COLLADA file at URI '" + uri + "': " + line + "\n" + line, d.error);
  EXPECT_FALSE(d.geometry);
  // An effect without a profile (fewer children than the schema wants) is read through.
  const std::string effect = "<library_effects><effect id=\"fx\"></effect></library_effects>";
  const Decoded tolerated =
      decodeText(document(geometry("g", triangles("g", "0 1 2")), node("n", instance("g")), asset(), effect), "effect");
  EXPECT_EQ("", tolerated.error);
  EXPECT_TRUE(tolerated.geometry);
}

// Test the scene references that resolve nothing or go through a controller: a controller skin places its
// source geometry, a spline geometry gives the once-only warning, an unknown visual scene its warning and a
// log line, and a document that places nothing fails as a geometry that cannot be created.
TEST_F(ColladaDecoderTest, UnresolvedAndIndirectInstances) {
  const std::string g = geometry("g", triangles("g", "0 1 2"));
  const std::string spline =
      R"(<geometry id="curve"><spline closed="false"><source id="cp"><float_array id="cpa" )"
      R"(count="6">0 0 0 1 1 1</float_array><technique_common><accessor source="#cpa" )"
      R"(count="2" stride="3"><param name="X" type="float"/><param name="Y" type="float"/>)"
      R"(<param name="Z" type="float"/></accessor></technique_common></source><control_vertices>)"
      R"(<input semantic="POSITION" source="#cp"/></control_vertices></spline></geometry>)";
  const std::string controllers =
      R"(<library_controllers><controller id="skin"><skin source="#g"><bind_shape_matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 )"
      R"(0 1</bind_shape_matrix><source id="j"><Name_array id="ja" count="0"></Name_array><technique_common>)"
      R"(<accessor source="#ja" count="0" stride="1"><param name="JOINT" type="name"/></accessor></technique_common>)"
      R"(</source><joints><input semantic="JOINT" source="#j"/></joints><vertex_weights count="0"><input )"
      R"(semantic="JOINT" source="#j" offset="0"/><vcount></vcount><v></v></vertex_weights></skin></controller>)"
      R"(</library_controllers>)";
  const Decoded skinned =
      decodeText(document(g + spline, node("n", R"(<instance_controller url="#skin"/>)" + instance("curve")), asset(),
                          controllers),
                 "skin");
  ASSERT_TRUE(skinned.error.empty()) << skinned.error;
  EXPECT_EQ(1u, skinned.geometry->getMeshes().size());
  EXPECT_THAT(skinned.warnings,
              testing::HasSubstr(L"COLLADA Reader: ignored unsupported geometry type (e.g. lines)\n"));
  std::string unresolved = document(g, node("n", instance("g")));
  unresolved.replace(unresolved.find("url=\"#scene\""), 12, "url=\"#other\"");
  // Nothing placed: the geometry without meshes cannot be created, and the failure names the warnings.
  const Decoded lost = decodeText(unresolved, "lost");
  EXPECT_EQ("COLLADA decoder: could not create geometry, warnings: COLLADA Decoder: could not resolve visual scene "
            "reference, asset may be incomplete\n",
            lost.error);
  EXPECT_EQ(1u, logged(L"COLLADA Decoder: could not resolve visual scene reference, asset may be incomplete").size());
}

// Test the repair pass inside the decode: the "-1" index becomes 0, the effect's texture gets its
// parameters, both logged; the geometry's extra attribute arrives.
TEST_F(ColladaDecoderTest, RepairsRunBeforeLoading) {
  const Decoded d = decodeFile(dataPath("repairs.dae"));
  ASSERT_TRUE(d.error.empty()) << d.error;
  ASSERT_EQ(1u, d.geometry->getMeshes().size());
  EXPECT_EQ((std::vector<std::vector<uint32_t>>{{0, 1, 2}, {0, 2, 3}}), facesOf(*d.geometry->getMeshes()[0]));
  EXPECT_EQ(1u,
            logged(L"collada decoder: recovered from 1 <triangles> schema violation(s) (negative indices).").size());
  EXPECT_EQ(1u, logged(L"collada decoder: recovered from 1 <texture> schema violation(s).").size());
  EXPECT_EQ(12.5, d.geometry->getFloat(L"height"));
}

// Test a key with a query: decoded without it, with the warning, and the geometry's URI has no query.
TEST_F(ColladaDecoderTest, QueryIsRemoved) {
  const Decoded d = decodeFile(dataPath("triangle_zup.dae"), L"?flip=1");
  ASSERT_TRUE(d.error.empty()) << d.error;
  EXPECT_EQ(1u, logged(L"Collada decoder removed query from URI prior to decoding.").size());
  ASSERT_TRUE(d.geometry);
  ASSERT_TRUE(d.geometry->getURI());
  EXPECT_FALSE(d.geometry->getURI()->hasQuery());
}

// Test the extra shape attributes of "Plenwick" techniques: values, arrays, types, the trimmed numbers, a
// long string with an entity kept as one value, other profiles, and a failing int.
TEST_F(ColladaDecoderTest, ExtraAttributes) {
  const std::string square = geometry("g", triangles("g", "0 1 2"));
  const std::string longText = std::string(2500, 'a') + "&amp;" + std::string(2495, 'b');
  const std::string attrs = R"(<attr key="height" type="float"><v>12.5</v></attr>)"
                            R"(<attr key="pair" type="float"><v>1</v><v>2.5</v></attr>)"
                            R"(<attr key="upper" type="Float"><v>1</v></attr>)"
                            R"(<attr key="padded" type="float"><v> 12.5 </v></attr>)"
                            R"(<attr key="t" type="bool"><v>true</v></attr>)"
                            R"(<attr key="y" type="bool"><v>yes</v></attr>)"
                            R"(<attr key="one" type="bool"><v>1</v></attr>)"
                            R"(<attr key="no" type="bool"><v>no</v></attr>)"
                            R"(<attr key="ints" type="int"><v>3</v><v>-4</v></attr>)"
                            R"(<attr key="names" type="string"><v>a</v><v> b </v></attr>)"
                            R"(<attr key="long" type="string"><v>)" +
                            longText + "</v></attr>";
  const std::string extra = R"(<extra><technique profile="Plenwick"><attributes>)" + attrs +
                            R"(</attributes></technique><technique profile="Other"><attributes>)"
                            R"(<attr key="other" type="float"><v>1</v></attr></attributes></technique></extra>)";
  const Decoded d = decodeText(document(square, node("n", instance("g") + extra)), "extras");
  ASSERT_TRUE(d.error.empty()) << d.error;
  const vrdx::Geometry& g = *d.geometry;
  EXPECT_EQ(12.5, g.getFloat(L"height"));
  EXPECT_EQ((std::vector<double>{1, 2.5}), g.getFloatArray(L"pair"));
  EXPECT_EQ(12.5, g.getFloat(L"padded"));
  EXPECT_TRUE(g.getBool(L"t"));
  EXPECT_TRUE(g.getBool(L"y"));
  EXPECT_TRUE(g.getBool(L"one"));
  EXPECT_FALSE(g.getBool(L"no"));
  EXPECT_EQ((std::vector<int32_t>{3, -4}), g.getIntArray(L"ints"));
  EXPECT_EQ((std::vector<std::wstring>{L"a", L" b "}), g.getStringArray(L"names"));
  const std::wstring expectedLong = std::wstring(2500, L'a') + L"&" + std::wstring(2495, L'b');
  EXPECT_EQ(expectedLong, g.getString(L"long"));
  const std::vector<std::wstring> keys = g.getKeys();
  for (const wchar_t* absent : {L"upper", L"other"})
    EXPECT_EQ(0, std::count(keys.begin(), keys.end(), std::wstring(absent))) << util::toUTF8FromUTF16(absent);
  // A second document carries only its own attributes.
  const Decoded second = decodeText(document(square, node("n", instance("g"))), "plain");
  ASSERT_TRUE(second.geometry);
  const std::vector<std::wstring> secondKeys = second.geometry->getKeys();
  EXPECT_EQ(0, std::count(secondKeys.begin(), secondKeys.end(), std::wstring(L"height")));
  const Decoded badInt = decodeText(
      document(square,
               node("n", instance("g") + R"(<extra><technique profile="Plenwick"><attributes><attr key="i" type="int">)"
                                         R"(<v>3.5</v></attr></attributes></technique></extra>)")),
      "badint");
  EXPECT_FALSE(badInt.error.empty());
}

// Test the primitives: a polygon with a hole, groups by material, lines skipped with their log line, strips
// and fans as their triangles.
TEST_F(ColladaDecoderTest, PrimitivesBecomeFaces) {
  const std::string polygons =
      primitive("g", "polygons", "count=\"1\" material=\"a\"", "<ph><p>0 1 2 3</p><h>4 5 6</h></ph>");
  const std::string groups = triangles("g", "0 1 2", "a") + triangles("g", "0 2 3", "a") + triangles("g", "4 5 6", "b");
  const std::string lines = primitive("g", "lines", "count=\"1\"", "<p>0 1</p>");
  const std::string strip = primitive("g", "tristrips", "count=\"1\"", "<p>0 1 2 3 4</p>");
  const std::string fan = primitive("g", "trifans", "count=\"1\"", "<p>0 1 2 3 4</p>");
  const struct {
    const char* what;
    std::string primitives;
    std::vector<std::vector<uint32_t>> faces;
    size_t materials;
  } cases[] = {
      {"polygon with a hole", polygons, {{0, 1, 2, 3}, {4, 5, 6}}, 1},
      {"groups by material", groups, {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}}, 2},
      {"lines skipped", lines + triangles("g", "0 1 2"), {{0, 1, 2}}, 1},
      {"strip", strip, {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}}, 1},
      {"fan", fan, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Decoded d = decodeText(document(geometry("g", c.primitives), node("n", instance("g"))), "prims");
    ASSERT_TRUE(d.error.empty()) << d.error;
    ASSERT_EQ(1u, d.geometry->getMeshes().size());
    const vrdx::Mesh& mesh = *d.geometry->getMeshes()[0];
    EXPECT_EQ(c.faces, facesOf(mesh));
    EXPECT_EQ(c.materials, mesh.getMaterials().size());
  }
  const Decoded holed = decodeText(document(geometry("g", polygons), node("n", instance("g"))), "hole");
  ASSERT_TRUE(holed.geometry);
  const vrdx::Mesh& mesh = *holed.geometry->getMeshes()[0];
  ASSERT_EQ(1u, mesh.getFaceHolesCount(0));
  EXPECT_EQ(1u, mesh.getFaceHolesIndices(0)[0]);
  EXPECT_EQ(1u, logged(L"    ignoring unsupported COLLADA primitive type 'lines'").size());
}

// Test the meshes the import leaves out: one without faces, one without positions, with their warnings.
TEST_F(ColladaDecoderTest, EmptyGeometriesWarn) {
  const std::string noFaces = geometry("empty", primitive("empty", "triangles", "count=\"0\"", ""));
  const std::string good = geometry("g", triangles("g", "0 1 2"));
  const Decoded d = decodeText(document(noFaces + good, node("n", instance("empty") + instance("g"))), "empty");
  ASSERT_TRUE(d.error.empty()) << d.error;
  EXPECT_EQ(1u, d.geometry->getMeshes().size());
  EXPECT_THAT(d.warnings, testing::HasSubstr(L"ignoring empty/invalid geometry 'empty'\n"));
}

// Test the scene walk: instance_node twice, a node that instances itself and a two-node cycle (placed once,
// the cycle warning once), an unknown controller, an unresolved node reference.
TEST_F(ColladaDecoderTest, NodeInstancesAndCycles) {
  const std::string g = geometry("g", triangles("g", "0 1 2"));
  const std::string library = R"(<library_nodes><node id="lib" name="lib">)" + instance("g") +
                              R"(</node><node id="c1" name="c1">)" + instance("g") +
                              R"(<instance_node url="#c2"/></node><node id="c2" name="c2"><instance_node url="#c1"/>)"
                              R"(</node></library_nodes>)";
  const std::string nodes = node("a", R"(<instance_node url="#lib"/>)") + node("b", R"(<instance_node url="#lib"/>)") +
                            node("self", instance("g") + R"(<instance_node url="#self"/>)") +
                            node("cycle", R"(<instance_node url="#c1"/>)") +
                            node("missing", R"(<instance_node url="#nowhere"/>)") +
                            node("ctrl", R"(<instance_controller url="#nocontroller" name="skin1"/>)");
  const Decoded d = decodeText(document(g, nodes, asset(), library), "nodes");
  ASSERT_TRUE(d.error.empty()) << d.error;
  // lib twice, self once, c1 once.
  EXPECT_EQ(4u, d.geometry->getMeshes().size());
  EXPECT_THAT(d.warnings,
              testing::HasSubstr(L"COLLADA Reader: ignored cyclic node reference, asset may be incomplete\n"));
  std::wstring warnings = d.warnings;
  EXPECT_EQ(1, [&] {
    int n = 0;
    for (size_t at = warnings.find(L"cyclic"); at != std::wstring::npos; at = warnings.find(L"cyclic", at + 1))
      ++n;
    return n;
  }());
  EXPECT_THAT(d.warnings, testing::HasSubstr(L"COLLADA Reader: could not resolve one or more node references, asset "
                                             L"may be incomplete\n"));
}

// Test that writer warnings follow what the caller put into the warnings text.
TEST_F(ColladaDecoderTest, WarningsFollowTheCallersText) {
  const std::string noFaces = geometry("empty", primitive("empty", "triangles", "count=\"0\"", ""));
  const std::string good = geometry("g", triangles("g", "0 1 2"));
  const std::string path = (mFolder.path() / "warn.dae").string();
  std::ofstream(path, std::ios::binary) << document(noFaces + good, node("n", instance("empty") + instance("g")));
  const Decoded d = decodeFile(path, L"", L"before\n");
  ASSERT_TRUE(d.error.empty()) << d.error;
  EXPECT_THAT(d.warnings, testing::StartsWith(L"before\nignoring empty/invalid geometry 'empty'\n"));
}

} // namespace
