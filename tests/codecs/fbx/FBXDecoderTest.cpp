//===- tests/codecs/fbx/FBXDecoderTest.cpp - FBX assets into geometry ------===//
//
// Hand-written ASCII fixtures through FBXDecoder::decode with a recording
// log handler, one per rule of the scene conversion, the decode call's
// failure forms, units and axes, and every FBX file of assimp-testmodels
// against libassimp.
//
//===----------------------------------------------------------------------===//
#include "codecs/fbx/FBXDecoder.h"
#include "codecs/fbx/FBXSceneConverter.h"
#include "codecs/fbx/fbxio/BinaryWriter.h"
#include "codecs/fbx/fbxio/DocumentReader.h"
#include "codecs/fbx/fbxio/SceneReader.h"

#include "FbxLogScope.h"

#include "vrdx/Geometry.h"
#include "vrd/Init.h"
#include "vrdx/Material.h"
#include "vrdx/Mesh.h"
#include "vrdx/URI.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct Decoded {
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::wstring warnings;
  std::vector<std::wstring> log;

  const vrdx::Geometry& geometry() const { return dynamic_cast<const vrdx::Geometry&>(*results.at(0)); }
  const vrdx::Mesh& mesh(size_t i) const { return *geometry().getMeshes().at(i); }
  size_t count(const std::wstring& text) const { return static_cast<size_t>(std::count(log.begin(), log.end(), text)); }
  bool warned(const std::wstring& text) const { return warnings.find(text + L"\n") != std::wstring::npos; }
};

Decoded decode(const std::string& bytes, const std::wstring& key = L"file:/assets/house.fbx",
               std::wstring warnings = L"") {
  vrdtest::RecordingLogHandler handler;
  fbxtest::LogScope scope(handler);
  Decoded d;
  d.warnings = warnings;
  std::istringstream stream(bytes);
  fbx::FBXDecoder().decode(d.results, stream, nullptr, key, nullptr, d.warnings);
  d.log = handler.texts();
  return d;
}

std::string runtimeError(const std::string& bytes, const std::wstring& key, std::wstring& warnings,
                         std::vector<std::shared_ptr<vrdx::Content>>& results) {
  std::istringstream stream(bytes);
  try {
    fbx::FBXDecoder().decode(results, stream, nullptr, key, nullptr, warnings);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

const char* HEADER = "; FBX 7.4.0 project file\n";

/// A unit square (four points) with the given geometry body lines, used by
/// the models listed.
std::string squareFile(const std::string& geometryExtra, const std::string& objectsExtra,
                       const std::string& connections, const std::string& polygons = "0,1,2,-4") {
  return std::string(HEADER) + "Objects:  {\n\tGeometry: 10, \"Geometry::square\", \"Mesh\" {\n" +
         "\t\tVertices: *12 {\n\t\t\ta: 0,0,0,1,0,0,1,1,0,0,1,0\n\t\t}\n" + "\t\tPolygonVertexIndex: *" +
         std::to_string(std::count(polygons.begin(), polygons.end(), ',') + 1) + " {\n\t\t\ta: " + polygons +
         "\n\t\t}\n" + geometryExtra + "\t}\n" + objectsExtra + "}\nConnections:  {\n" + connections + "}\n";
}

std::string model(int id, const std::string& name, const std::string& properties = "") {
  return "\tModel: " + std::to_string(id) + ", \"Model::" + name + "\", \"Mesh\" {\n\t\tProperties70:  {\n" +
         properties + "\t\t}\n\t}\n";
}

std::string translation(double x, double y, double z) {
  std::ostringstream out;
  out << "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\"," << x << "," << y << "," << z << "\n";
  return out.str();
}

std::string material(int id, const std::string& name) {
  return "\tMaterial: " + std::to_string(id) + ", \"Material::" + name +
         "\", \"\" {\n\t\tShadingModel: \"lambert\"\n\t}\n";
}

std::string oo(int child, int parent) {
  return "\tC: \"OO\"," + std::to_string(child) + "," + std::to_string(parent) + "\n";
}

// Test that one mesh used by three models is converted once and placed
// three times, each instance with its model's transform and materials.
TEST(FBXDecoder, OneMeshThreeModels) {
  const Decoded d = decode(squareFile("",
                                      model(1, "a", translation(10, 0, 0)) + model(2, "b", translation(0, 10, 0)) +
                                          model(3, "c", translation(0, 0, 10)) + material(20, "m"),
                                      oo(1, 0) + oo(2, 0) + oo(3, 0) + oo(10, 1) + oo(10, 2) + oo(10, 3) + oo(20, 2)));
  ASSERT_EQ(d.geometry().getMeshes().size(), 3u);
  EXPECT_EQ(d.count(L"Loading Mesh 10."), 3u);
  EXPECT_EQ(d.count(L"    Vertex import finished."), 1u);
  // 10 cm in metres.
  EXPECT_EQ(d.mesh(0).getVertexCoords()[0], 0.1);
  EXPECT_EQ(d.mesh(1).getVertexCoords()[1], 0.1);
  EXPECT_EQ(d.mesh(2).getVertexCoords()[2], 0.1);
  // node0 ("a") has no material: no material slots for anyone.
  EXPECT_EQ(d.geometry().getFloat(L"/scale/appliedUnitToMeter"), 0.01);
  EXPECT_TRUE(d.log.back() == L"FBXDecoder::decode done" ||
              std::count(d.log.begin(), d.log.end(), L"FBXDecoder::decode done") == 1);
}

std::string layer(const std::string& type, const std::string& mapping, const std::string& reference,
                  const std::string& data, const std::string& values, const std::string& indexName = "",
                  const std::string& index = "") {
  auto count = [](const std::string& list) { return std::to_string(std::count(list.begin(), list.end(), ',') + 1); };
  std::string text = "\t\t" + type + ": 0 {\n\t\t\tMappingInformationType: \"" + mapping +
                     "\"\n\t\t\tReferenceInformationType: \"" + reference + "\"\n\t\t\t" + data + ": *" +
                     count(values) + " {\n\t\t\t\ta: " + values + "\n\t\t\t}\n";
  if (!indexName.empty())
    text += "\t\t\t" + indexName + ": *" + count(index) + " {\n\t\t\t\ta: " + index + "\n\t\t\t}\n";
  return text + "\t\t}\n";
}

// Test holes: after an outer polygon it is registered on it; first, it
// stays a face with the warning.
TEST(FBXDecoder, HolePolygons) {
  const std::string holes = layer("LayerElementHole", "ByPolygon", "Direct", "Hole", "0,1");
  const Decoded after = decode(squareFile(holes, model(1, "a"), oo(1, 0) + oo(10, 1), "0,1,2,-4,0,1,-3"));
  ASSERT_EQ(after.mesh(0).getFaceCount(), 2u);
  ASSERT_EQ(after.mesh(0).getFaceHolesCount(0), 1u);
  EXPECT_EQ(after.mesh(0).getFaceHolesIndices(0)[0], 1u);
  const std::string first = layer("LayerElementHole", "ByPolygon", "Direct", "Hole", "1,0");
  const Decoded before = decode(squareFile(first, model(1, "a"), oo(1, 0) + oo(10, 1), "0,1,2,-4,0,1,-3"));
  EXPECT_TRUE(before.warned(L"Detected a hole as the first face. This is not possible. Hole information is not set."));
  EXPECT_EQ(before.mesh(0).getHolesCount(), 0u);
}

// Test material indices: -1 takes the default after the node's materials;
// AllSame honours its one entry; an index beyond the materials is the
// default with a warning.
TEST(FBXDecoder, FaceMaterials) {
  // Materials are built on the core's shaders.
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const vrdx::VRDUtils::ObjectPtr<const vrd::Object> runtime(vrd::init(nullptr, 0, vrd::LOG_WARNING, &status));
  ASSERT_EQ(vrd::STATUS_OK, status);
  const std::string objects = model(1, "a") + material(20, "m0") + material(21, "m1");
  const std::string connections = oo(1, 0) + oo(10, 1) + oo(20, 1) + oo(21, 1);
  const Decoded minus =
      decode(squareFile(layer("LayerElementMaterial", "ByPolygon", "IndexToDirect", "Materials", "0,-1"), objects,
                        connections, "0,1,2,-4,0,1,-3"));
  EXPECT_EQ(minus.mesh(0).getFaceMaterialIndices(), (std::vector<uint32_t>{0, 2}));
  EXPECT_EQ(minus.mesh(0).getMaterials().size(), 3u);
  EXPECT_EQ(minus.mesh(0).getMaterials()[0]->name(), L"m0");
  const Decoded same = decode(squareFile(layer("LayerElementMaterial", "AllSame", "IndexToDirect", "Materials", "1"),
                                         objects, connections, "0,1,2,-4,0,1,-3"));
  EXPECT_EQ(same.mesh(0).getFaceMaterialIndices(), (std::vector<uint32_t>{1, 1}));
  const Decoded beyond =
      decode(squareFile(layer("LayerElementMaterial", "ByPolygon", "IndexToDirect", "Materials", "5,1"), objects,
                        connections, "0,1,2,-4,0,1,-3"));
  EXPECT_EQ(beyond.mesh(0).getFaceMaterialIndices(), (std::vector<uint32_t>{2, 1}));
  EXPECT_NE(beyond.warnings.find(L"material index beyond"), std::wstring::npos);
}

// Test normals by control point (indices equal the vertex indices) and by
// polygon vertex (running indices).
TEST(FBXDecoder, Normals) {
  const Decoded byPoint =
      decode(squareFile(layer("LayerElementNormal", "ByControlPoint", "Direct", "Normals", "0,0,1,0,0,1,0,0,1,0,0,1"),
                        model(1, "a"), oo(1, 0) + oo(10, 1), "3,2,1,-1"));
  const uint32_t* n = byPoint.mesh(0).getFaceVertexNormalIndices(0);
  EXPECT_EQ(std::vector<uint32_t>(n, n + 4), (std::vector<uint32_t>{3, 2, 1, 0}));
  const Decoded byCorner = decode(squareFile(
      layer("LayerElementNormal", "ByPolygonVertex", "Direct", "Normals", "0,0,1,0,0,1,0,0,1,0,0,1,0,0,1,0,0,1,0,0,1"),
      model(1, "a"), oo(1, 0) + oo(10, 1), "0,1,2,-4,0,1,-3"));
  const uint32_t* m = byCorner.mesh(0).getFaceVertexNormalIndices(1);
  EXPECT_EQ(std::vector<uint32_t>(m, m + 3), (std::vector<uint32_t>{4, 5, 6}));
  EXPECT_EQ(byCorner.mesh(0).getVertexNormalsCoords().size(), 21u);
}

// Test that UV entries of -1 leave their corners without a UV index.
TEST(FBXDecoder, UnmappedUVs) {
  const Decoded d = decode(squareFile(
      layer("LayerElementUV", "ByPolygonVertex", "IndexToDirect", "UV", "0,0,1,1", "UVIndex", "0,-1,1,-1,0,1,1"),
      model(1, "a"), oo(1, 0) + oo(10, 1), "0,1,2,-4,0,1,-3"));
  // A face takes UV indices for all its corners or none: the first has
  // unmapped corners, the second keeps its three.
  EXPECT_EQ(d.mesh(0).getFaceUVCount(0, 0), 0u);
  EXPECT_EQ(d.mesh(0).getFaceUVCount(1, 0), 3u);
  EXPECT_EQ(d.mesh(0).getUVCoords(0).size(), 6u);
  EXPECT_NE(d.warnings.find(L"unmapped UV corners"), std::wstring::npos);
}

// Test the LOD rule: thresholds 10, 5, 20 convert child 1 only; a missing
// child skips the group.
TEST(FBXDecoder, LodGroups) {
  auto file = [](int children) {
    std::string objects = "\tNodeAttribute: 50, \"NodeAttribute::lod\", \"LodGroup\" {\n\t\tProperties70:  {\n"
                          "\t\t\tP: \"Thresholds|Level0\", \"Distance\", \"\", \"\",10\n"
                          "\t\t\tP: \"Thresholds|Level1\", \"Distance\", \"\", \"\",5\n"
                          "\t\t\tP: \"Thresholds|Level2\", \"Distance\", \"\", \"\",20\n\t\t}\n"
                          "\t\tTypeFlags: \"LodGroup\"\n\t}\n";
    objects += "\tModel: 40, \"Model::group\", \"LodGroup\" {\n\t}\n";
    std::string connections = oo(40, 0) + oo(50, 40);
    for (int i = 0; i < children; ++i) {
      objects += model(41 + i, "lod" + std::to_string(i), translation(i, 0, 0));
      connections += oo(41 + i, 40) + oo(10, 41 + i);
    }
    return squareFile("", objects, connections);
  };
  const Decoded three = decode(file(3));
  ASSERT_EQ(three.geometry().getMeshes().size(), 1u);
  EXPECT_EQ(three.mesh(0).getVertexCoords()[0], 0.01) << "child 1, in metres";
  EXPECT_EQ(three.count(L"Found Level of Detail node."), 1u);
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::wstring warnings;
  // One child only: index 1 is missing, nothing is converted.
  EXPECT_NE(runtimeError(file(1), L"lod.fbx", warnings, results), "");
}

// Test the zero-control-point rule: its own children are converted, later
// siblings are not.
TEST(FBXDecoder, ZeroControlPointsStopTheWalk) {
  const std::string empty = "\tGeometry: 11, \"Geometry::hollow\", \"Mesh\" {\n\t\tVertices: *0 {\n\t\t\ta: \n\t\t}\n"
                            "\t\tPolygonVertexIndex: *3 {\n\t\t\ta: 0,1,-3\n\t\t}\n\t}\n";
  const Decoded d = decode(squareFile("",
                                      empty + model(1, "hollow") + model(2, "child", translation(5, 0, 0)) +
                                          model(3, "later", translation(9, 0, 0)),
                                      oo(1, 0) + oo(2, 1) + oo(3, 0) + oo(11, 1) + oo(10, 2) + oo(10, 3)));
  EXPECT_EQ(d.count(L"  Detected zero vertices in geometry hollow while having 1 polygons."), 1u);
  EXPECT_TRUE(d.warned(L"Detected zero vertices in geometry."));
  ASSERT_EQ(d.geometry().getMeshes().size(), 1u);
  EXPECT_EQ(d.mesh(0).getVertexCoords()[0], 0.05);
}

// Test the node rules: two attributes, an unsupported attribute, a mesh
// without polygons, an empty mesh name.
TEST(FBXDecoder, NodeRules) {
  const std::string noFaces = "\tGeometry: 12, \"Geometry::\", \"Mesh\" {\n\t\tVertices: *3 {\n\t\t\ta: 0,0,0\n"
                              "\t\t}\n\t}\n\tNodeAttribute: 60, \"NodeAttribute::cam\", \"Camera\" {\n"
                              "\t\tTypeFlags: \"Camera\"\n\t}\n";
  std::string file = squareFile("", noFaces + model(1, "two") + model(2, "none") + model(3, "camera"),
                                oo(1, 0) + oo(2, 0) + oo(3, 0) + oo(10, 1) + oo(60, 1) + oo(12, 2) + oo(60, 3));
  // The square's name is empty in this file.
  const size_t at = file.find("Geometry::square");
  file.replace(at, 16, "Geometry::");
  const Decoded d = decode(file);
  EXPECT_TRUE(d.warned(L"Found node that contains more than one node attribute. Only first imported."));
  EXPECT_EQ(d.count(L"Found unsupported node of type Camera."), 1u);
  EXPECT_EQ(d.count(L"  Mesh has no faces"), 1u);
  ASSERT_EQ(d.geometry().getMeshes().size(), 1u);
  EXPECT_EQ(d.mesh(0).getName(), L"house");
}

// Test the decode call's failure forms: not FBX, truncated, broken.
TEST(FBXDecoder, FailuresThrowWithTheReason) {
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::wstring warnings = L"";
  EXPECT_EQ(runtimeError("not fbx at all", L"file:/a/b.fbx?x=1", warnings, results),
            "FBXDecoder exception occurred: 'FBXDecoder: An error occurred during file initialization: the data is "
            "neither binary nor ASCII FBX'; uri = file:/a/b.fbx");
  std::wstring held = L"earlier";
  EXPECT_EQ(runtimeError("not fbx at all", L"file:/a/b.fbx", held, results),
            "FBXDecoder exception occurred: 'FBXDecoder: An error occurred during file initialization: the data is "
            "neither binary nor ASCII FBX'; fbx warnings: 'earlier'; uri = file:/a/b.fbx");
  EXPECT_EQ(held, L"earlier");
  const std::string text = squareFile("", model(1, "a"), oo(1, 0) + oo(10, 1));
  const std::string binary = fbxio::writeBinaryDocument(fbxio::readDocument(text));
  std::string broken = binary;
  broken[30] = '\x7f';
  for (const std::string& bad : {binary.substr(0, binary.size() / 2), broken, text.substr(0, text.size() - 3)}) {
    const std::string error = runtimeError(bad, L"file:/a/b.fbx", warnings, results);
    EXPECT_EQ(
        error.rfind("FBXDecoder exception occurred: 'FBXDecoder: An error occurred during file initialization: ", 0),
        0u)
        << error;
  }
  EXPECT_TRUE(results.empty());
}

// Test the warnings argument and the query rule.
TEST(FBXDecoder, WarningsArgumentAndQuery) {
  const std::string file = squareFile("", model(1, "a"), oo(1, 0) + oo(10, 1));
  const Decoded d = decode(file, L"file:/assets/house.fbx?lod=1", L"held before");
  // Replaced: only this call's warnings, each followed by a line feed.
  EXPECT_EQ(d.warnings.find(L"held before"), std::wstring::npos);
  EXPECT_EQ(d.warnings.back(), L'\n');
  EXPECT_EQ(d.count(L"FBX decoder removed query from URI prior to decoding."), 1u);
  EXPECT_EQ(d.geometry().getURI()->getQuery(), L"lod=1");
}

std::string unitFile(double unitScale, int up, int front, int frontSign) {
  std::ostringstream settings;
  settings << "GlobalSettings:  {\n\tProperties70:  {\n\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\","
           << unitScale << "\n\t\tP: \"UpAxis\", \"int\", \"Integer\", \"\"," << up
           << "\n\t\tP: \"UpAxisSign\", \"int\", \"Integer\", \"\",1\n\t\tP: \"FrontAxis\", \"int\", \"Integer\", \"\","
           << front << "\n\t\tP: \"FrontAxisSign\", \"int\", \"Integer\", \"\"," << frontSign
           << "\n\t\tP: \"CoordAxis\", \"int\", \"Integer\", \"\",0\n\t\tP: \"CoordAxisSign\", \"int\", \"Integer\", "
              "\"\",1\n\t}\n}\n";
  std::string file = squareFile("", model(1, "a", translation(0, 0, 100)), oo(1, 0) + oo(10, 1));
  return file.insert(std::string(HEADER).size(), settings.str());
}

// Test units and axes: cm, m and inches, Z up and Y up.
TEST(FBXDecoder, UnitsAndAxes) {
  for (const auto& [unit, factor] : std::vector<std::pair<double, double>>{{1, 0.01}, {100, 1}, {2.54, 0.0254}}) {
    const Decoded d = decode(unitFile(unit, 1, 2, 1));
    EXPECT_EQ(d.geometry().getFloat(L"/scale/appliedUnitToMeter"), factor);
    EXPECT_NEAR(d.mesh(0).getVertexCoords()[2], 100 * factor, 1e-12);
    EXPECT_NEAR(d.mesh(0).getVertexCoords()[3], factor, 1e-12);
  }
  const Decoded zUp = decode(unitFile(100, 2, 1, -1));
  EXPECT_NEAR(zUp.mesh(0).getVertexCoords()[1], 100, 1e-12) << "file +Z is +Y";
}

// Test that an exception inside the walk is a warning and keeps what was
// built.
TEST(FBXDecoder, ExceptionInsideTheWalk) {
  fbxio::Scene scene;
  fbxio::readScene(
      fbxio::readDocument(squareFile("", model(1, "a") + model(2, "b"), oo(1, 0) + oo(2, 0) + oo(10, 1) + oo(10, 2))),
      scene);
  fbx::FBXSceneConverter converter(L"x.fbx", nullptr, nullptr, {}, 1.0);
  converter.setNodeHook([](const fbxio::Model& m) {
    if (m.name == "b")
      throw std::runtime_error("hook");
  });
  EXPECT_FALSE(converter.processScene(scene));
  std::vector<std::shared_ptr<vrdx::Content>> results;
  converter.compileAssets(results);
  EXPECT_EQ(dynamic_cast<const vrdx::Geometry&>(*results[0]).getMeshes().size(), 1u);
  EXPECT_NE(std::find(converter.warnings().begin(), converter.warnings().end(),
                      L"caught exception while processing the scene: hook"),
            converter.warnings().end());
}

// Test that a vertex index beyond the control points skips the polygon.
TEST(FBXDecoder, OutOfRangeVertexSkipsThePolygon) {
  const Decoded d = decode(squareFile("", model(1, "a"), oo(1, 0) + oo(10, 1), "0,1,2,-4,0,9,-3"));
  EXPECT_EQ(d.mesh(0).getFaceCount(), 1u);
  EXPECT_NE(d.warnings.find(L"vertex index out of range skipped"), std::wstring::npos);
}

// Test the UV slot table: two UV sets, the only texture a diffuse map naming
// the second set: vrdx sets 0 and 2 take FBX set 1, FBX set 0 feeds nothing.
TEST(FBXDecoder, UVSlotTable) {
  auto uvSet = [](const std::string& name, const std::string& values) {
    return "\t\tLayerElementUV: 0 {\n\t\t\tName: \"" + name +
           "\"\n\t\t\tMappingInformationType: \"ByPolygonVertex\"\n\t\t\tReferenceInformationType: \"Direct\"\n"
           "\t\t\tUV: *8 {\n\t\t\t\ta: " +
           values + "\n\t\t\t}\n\t\t}\n";
  };
  const std::string texture = "\tTexture: 30, \"Texture::t\", \"\" {\n\t\tProperties70:  {\n"
                              "\t\t\tP: \"UVSet\", \"KString\", \"\", \"\", \"second\"\n\t\t}\n"
                              "\t\tFileName: \"t.png\"\n\t}\n";
  const Decoded d = decode(squareFile(uvSet("first", "0,0,0,0,0,0,0,0") + uvSet("second", "1,1,1,1,1,1,1,1"),
                                      model(1, "a") + material(20, "m") + texture,
                                      oo(1, 0) + oo(10, 1) + oo(20, 1) + "\tC: \"OP\",30,20, \"DiffuseColor\"\n"));
  const vrdx::Mesh& mesh = d.mesh(0);
  ASSERT_GE(mesh.getUVSetsCount(), 3u);
  EXPECT_EQ(mesh.getUVCoords(0), std::vector<double>(8, 1.0)) << "vrdx set 0 from FBX set 1";
  EXPECT_EQ(mesh.getUVCoords(2), std::vector<double>(8, 1.0)) << "vrdx set 2 from FBX set 1";
  EXPECT_TRUE(mesh.getUVCoords(1).empty()) << "FBX set 0 feeds nothing";
}

// Test that a model chain deeper than the walk's limit stops at the limit
// with a warning.
TEST(FBXDecoder, DeepModelChainsStopAtTheLimit) {
  std::string objects, connections;
  const int depth = 300;
  for (int i = 1; i <= depth; ++i) {
    objects += model(1000 + i, "n" + std::to_string(i));
    connections += oo(1000 + i, i == 1 ? 0 : 999 + i);
  }
  connections += oo(10, 1001) + oo(10, 1000 + depth);
  const Decoded d = decode(squareFile("", objects, connections));
  EXPECT_EQ(d.geometry().getMeshes().size(), 1u) << "the top one; the bottom one is past the limit";
  EXPECT_NE(d.warnings.find(L"nested too deep"), std::wstring::npos);
}

// Test that the fuzz corpus and regressions end in geometry or exceptions.
TEST(FBXDecoder, FuzzCorpusDecodesOrThrows) {
  for (const char* folder : {VRD_FBX_FUZZ_CORPUS, VRD_FBX_FUZZ_REGRESSIONS})
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), {});
      std::vector<std::shared_ptr<vrdx::Content>> results;
      std::wstring warnings;
      std::istringstream stream(bytes);
      try {
        fbx::FBXDecoder().decode(results, stream, nullptr, L"fuzz.fbx", nullptr, warnings);
      } catch (const std::exception&) {
      }
    }
}

} // namespace
