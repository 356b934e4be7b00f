//===- tests/codecs/usd/USDEncoderWritersTest.cpp - The encoder's value, prototype and material writers ===//
#include "StartedCoreTmpDir.h"
#include "RecordingOutputCallbacks.h"

#include "codecs/usd/USDEncoderState.h"
#include "codecs/usd/USDInstanceWriter.h"
#include "codecs/usd/USDMaterialKey.h"
#include "codecs/usd/USDMaterialWriter.h"
#include "codecs/usd/USDMetadataWriter.h"
#include "codecs/usd/USDPrototypeWriter.h"
#include "codecs/usd/USDValueWriters.h"

#include "codecs/common/TestTextures.h"
#include "core/logging/RecordingLogHandler.h"
#include "support/PythonOracle.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/Mesh.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/Reports.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Map = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;
using MaterialPtr = std::shared_ptr<vrdx::Material>;
using PF = vrdx::Texture::PixelFormat;

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

template <typename Body> std::vector<std::wstring> logged(vrd::LogLevel level, Body body) {
  vrdtest::RecordingLogHandler log;
  vrdtest::ScopedLogHandler scoped(log, level);
  body();
  return log.texts();
}

bool anyContains(const std::vector<std::wstring>& lines, const std::wstring& text) {
  for (const std::wstring& line : lines)
    if (line.find(text) != std::wstring::npos)
      return true;
  return false;
}

std::string thrownBy(const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(nothing thrown)";
}

nlohmann::json modelOf(const char* script, const std::string& file) {
  const std::pair<int, std::string> run = usdtest::runOracleScript(script, {file});
  EXPECT_EQ(0, run.first) << file << ": " << run.second;
  return run.first == 0 ? nlohmann::json::parse(run.second) : nlohmann::json();
}

/// The crate file's model equals the hand-written USDA file's.
void expectLayer(const std::string& crate, const std::string& expectedUsda) {
  const nlohmann::json written = modelOf(VRD_CRATE_READER_SCRIPT, crate);
  const nlohmann::json expected = modelOf(VRD_USDA_GRAMMAR_SCRIPT, expectedUsda);
  EXPECT_EQ(expected, written) << crate << " vs " << expectedUsda << "\n"
                               << nlohmann::json::diff(expected, written).dump(1);
}

Map runOptions() {
  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  builder->setString(L"baseName", L"city");
  builder->setString(L"fileType", L"USDC");
  return Map(builder->createAttributeMapAndReset());
}

MaterialPtr material(const std::wstring& name, const std::function<void(vrdx::MaterialBuilder&)>& fill = {}) {
  vrdx::MaterialBuilder builder;
  builder.name(name);
  if (fill)
    fill(builder);
  return builder.createSharedAndReset();
}

// A triangle at height y with one normal; uv set 0 when asked.
std::shared_ptr<vrdx::Mesh> triangle(double y, const MaterialPtr& m, bool uvs) {
  vrdx::MeshBuilder mesh;
  mesh.addVertexCoords({0, y, 0, 1, y, 0, 0, y, 1});
  mesh.addNormalCoords({0, 1, 0});
  mesh.addMaterial(m);
  if (uvs) {
    mesh.addUVCoords(0, {0, 0, 1, 0, 0, 1});
    mesh.addFace({0, 1, 2}, {}, 0, {0, 0, 0}, {{0, 1, 2}});
  } else {
    mesh.addFace({0, 1, 2}, {}, 0, {0, 0, 0}, {});
  }
  return mesh.createSharedAndReset();
}

// The core started with the fake texture encoders, TMPDIR fresh, one state over a temporary output.
class USDEncoderWriters : public usdtest::StartedCoreTmpDir {
protected:
  void SetUp() override {
    usdtest::StartedCoreTmpDir::SetUp();
    mState = std::make_unique<usd::USDEncoderState>(&mCallbacks);
    mState->readOptions(*runOptions());
  }
  void TearDown() override {
    usd::setValueRefusalForTests({});
    mState.reset();
    usdtest::StartedCoreTmpDir::TearDown();
  }
  std::shared_ptr<usdio::Stage> prototypeStage(const char* name) {
    const std::string path = narrow(mState->getStageDirectory()) + "/assets/" + name + ".usdc";
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    return std::shared_ptr<usdio::Stage>(usdio::Stage::createNew(path));
  }
  const usdio::AttributeSpec* attribute(usdio::Stage& stage, const char* prim, const std::string& name) {
    const usdio::Prim p = stage.getPrimAtPath(usdio::Path::parse(prim));
    return p.isValid() ? p.getAttribute(name) : nullptr;
  }

  usdtest::RecordingOutputCallbacks mCallbacks;
  std::unique_ptr<usd::USDEncoderState> mState;
};

} // namespace

// Test appending coordinates: nothing to an empty list, whole points narrowed to floats, and the two size refusals
// leaving the array as it was.
TEST(USDValueWriters, AppendPointsAndUVs) {
  std::vector<float> points = {9};
  usd::appendPoints(points, {});
  EXPECT_EQ(std::vector<float>{9}, points);
  usd::appendPoints(points, {1, 2, 3, 0.1, 5, 6});
  EXPECT_EQ((std::vector<float>{9, 1, 2, 3, 0.1f, 5, 6}), points);
  EXPECT_EQ("input vector size must be multiple of 3", thrownBy([&] { usd::appendPoints(points, {1, 2, 3, 4}); }));
  EXPECT_EQ(7u, points.size());
  std::vector<float> uvs;
  EXPECT_EQ("input vector size must be multiple of 2", thrownBy([&] { usd::appendUVs(uvs, {1, 2, 3}); }));
  EXPECT_TRUE(uvs.empty());
}

// Test the names: illegal characters, a leading digit, keys that meet in one name (the first by wchar_t order keeps
// it, the others count on, also past a name already on the prim), and an empty key that gets none.
TEST(USDValueWriters, LegalAndUniqueAttributeNames) {
  EXPECT_EQ("my_attr", usd::legalAttributeName(L"my-attr"));
  EXPECT_EQ("_3d", usd::legalAttributeName(L"3d"));
  EXPECT_EQ("fa_ade", usd::legalAttributeName(L"fa\u00e7ade"));
  EXPECT_EQ("", usd::legalAttributeName(L""));
  usdio::PrimSpec spec;
  const usdio::Prim prim(&spec, usdio::Path::parse("/a"));
  usd::writeIntAttribute(prim, {"Plenwick", "Rule", "User", "x_1"}, 1);
  EXPECT_EQ((std::vector<std::string>{"my_attr_1", "_3d", "my_attr", "", "x", "x_1_1", "x_1_2"}),
            usd::uniqueAttributeNames(prim, usd::userAttributesNamespace(),
                                      {L"my_attr", L"3d", L"my-attr", L"", L"x", L"x-1", L"x_1"}));
}

// Test the attribute writers: custom and uniform, a missing or empty string stored as "", a refused value with the
// slash-joined elements in the text.
TEST(USDValueWriters, AttributesAndRefusals) {
  usdio::PrimSpec spec;
  const usdio::Prim prim(&spec, usdio::Path::parse("/a"));
  usd::writeStringAttribute(prim, {"Plenwick", "ID"}, nullptr);
  usd::writeStringAttribute(prim, {"Plenwick", "Empty"}, L"");
  for (const char* name : {"Plenwick:ID", "Plenwick:Empty"}) {
    const usdio::AttributeSpec* a = prim.getAttribute(name);
    ASSERT_NE(nullptr, a) << name;
    EXPECT_TRUE(a->custom);
    EXPECT_EQ(usdio::Variability::Uniform, a->variability);
    EXPECT_EQ(usdio::Value::fromString(""), a->defaultValue);
  }
  usd::setValueRefusalForTests([](const std::string& what) { return what == "/Plenwick/Reports/area"; });
  vrdx::Reports reports;
  reports.mFloats.emplace_back(std::make_shared<const std::wstring>(L"area"), 1.0);
  EXPECT_EQ("Failed to set value or connect source for '/Plenwick/Reports/area'",
            thrownBy([&] { usd::writeReports(prim, reports); }));
  usd::setValueRefusalForTests({});
  // The layer's own refusal: a type other than the attribute's.
  EXPECT_EQ("Failed to set value or connect source for '/Plenwick/ID'",
            thrownBy([&] { usd::writeIntAttribute(prim, {"Plenwick", "ID"}, 3); }));
}

// Test the reports: grouped by key text (two key objects of one text make one attribute) in the order keys first
// appear, strings before floats before bools, and a name shared by two kinds or texts made unique.
TEST(USDValueWriters, ReportsGroupedByText) {
  usdio::PrimSpec spec;
  const usdio::Prim prim(&spec, usdio::Path::parse("/a"));
  const auto key = [](const wchar_t* k) { return std::make_shared<const std::wstring>(k); };
  vrdx::Reports reports;
  reports.mFloats = {{key(L"h"), 2}, {key(L"area"), 1}, {key(L"area"), 3}, {key(L"a-b"), 4}, {key(L"a_b"), 5}};
  reports.mStrings = {{key(L"area"), key(L"big")}};
  reports.mBools = {{key(L"p"), true}, {key(L"p"), false}};
  usd::writeReports(prim, reports);
  std::vector<std::string> names;
  for (const usdio::PropertySpec& p : spec.properties)
    names.push_back(usdio::propertyName(p));
  EXPECT_EQ((std::vector<std::string>{"Plenwick:Reports:area", "Plenwick:Reports:h", "Plenwick:Reports:area_1",
                                      "Plenwick:Reports:a_b", "Plenwick:Reports:a_b_1", "Plenwick:Reports:p"}),
            names);
  EXPECT_EQ(usdio::Value::make("double[]", std::vector<double>{1, 3}),
            prim.getAttribute("Plenwick:Reports:area_1")->defaultValue);
  EXPECT_EQ(usdio::Value::make("string[]", std::vector<std::string>{"big"}),
            prim.getAttribute("Plenwick:Reports:area")->defaultValue);
  EXPECT_EQ(usdio::Value::make("double[]", std::vector<double>{4}),
            prim.getAttribute("Plenwick:Reports:a_b")->defaultValue);
  EXPECT_EQ(usdio::Value::make("bool[]", std::vector<int64_t>{1, 0}),
            prim.getAttribute("Plenwick:Reports:p")->defaultValue);
}

// Test the instance matrix: stored order read as rows, times the translation back on the right (numbers worked
// with numpy: M @ T for M = arange(16) reshaped, T the translation (100, 0, 50) in the last row).
TEST(USDValueWriters, InstanceMatrix) {
  std::vector<double> m(16);
  for (size_t i = 0; i < 16; ++i)
    m[i] = double(i);
  EXPECT_EQ((std::vector<double>{300, 1, 152, 3, 704, 5, 356, 7, 1108, 9, 560, 11, 1512, 13, 764, 15}),
            usd::instanceMatrix(m, {{100, 0, 50}}));
  EXPECT_EQ("Failed to set value or connect source for 'xform'", thrownBy([&] { usd::instanceMatrix({1}, {}); }));
}

// Test the material key order: equal values order by their flags as unsigned bytes, a null material first, equal
// flags and values one key.
TEST_F(USDEncoderWriters, MaterialKeyOrder) {
  const MaterialPtr a = material(L"m");
  const MaterialPtr b = material(L"m");
  usd::UVFlags low{};
  usd::UVFlags high{};
  high[6] = 0xFF;
  low[6] = 1;
  const usd::MaterialKeyOrder less;
  EXPECT_TRUE(less({a, low}, {b, high}));
  EXPECT_FALSE(less({b, high}, {a, low}));
  EXPECT_FALSE(less({a, low}, {b, low}));
  EXPECT_FALSE(less({b, low}, {a, low}));
  EXPECT_TRUE(less({nullptr, high}, {a, low}));
  EXPECT_FALSE(less({a, low}, {nullptr, high}));
  EXPECT_TRUE(less({nullptr, low}, {nullptr, high}));
}

// Test a prototype of two meshes (only the second with colour-map coordinates, each with its own material, the
// second's map transformed) and its materials, written whole: both layers decode to their hand-written models.
TEST_F(USDEncoderWriters, PrototypeOfTwoMeshesAndTwoMaterials) {
  VRD_REQUIRE_PYTHON_MODULE("lz4.block", "python3-lz4");
  const auto roofMap = vrdtest::makeUniformTexture(L"file:///maps/roof.png", 2, 2, PF::RGB8, {10, 20, 30});
  const MaterialPtr wall = material(L"wall", [](vrdx::MaterialBuilder& b) { b.diffuseColor({0.5, 0.25, 1}); });
  const MaterialPtr roof = material(L"roof", [&](vrdx::MaterialBuilder& b) {
    b.diffuseMap({roofMap}, {L"maps/roof.png"});
    b.opacitymap_mode(L"opaque");
    b.setFloatArray(L"colormapTrafo", {2, 2, 0, 0, 0});
  });
  const std::vector<MaterialPtr> materials = {wall, roof};
  const std::shared_ptr<usdio::Stage> stage = prototypeStage("box");
  const usdio::Path path = usdio::Path::parse("/box");
  const usd::PrototypeMesh mesh =
      usd::writePrototypeMesh(*stage, path, {triangle(0, wall, false), triangle(1, roof, true)}, materials);
  EXPECT_EQ((usd::UVFlags{{1, 0, 0, 0, 0, 0, 0}}), mesh.flags);
  usd::findOrCreateMaterials(*mState, materials, mesh.flags);
  usd::bindMaterials(*mState, *stage, mesh);
  // The same materials again add nothing; other flags make a second copy of a material under its own name.
  usd::findOrCreateMaterials(*mState, materials, mesh.flags);
  EXPECT_EQ(2u, mState->getMaterialCache().size());
  EXPECT_EQ("/Materials/roof_1", usd::findOrCreateMaterial(*mState, roof, usd::UVFlags{}).getText());

  stage->save();
  mState->getMaterialsStage()->save();
  expectLayer(stage->getRealPath(), VRD_USD_ENCODER_DATA "/box.usda");
  expectLayer(narrow(mState->getMaterialsLayerPath()), VRD_USD_ENCODER_DATA "/materials.usda");
  // The texture went out once, though two materials use it.
  EXPECT_EQ(std::vector<std::string>{"roof.png"},
            [&] {
              std::vector<std::string> names;
              for (const auto& e : std::filesystem::directory_iterator(narrow(mState->getTexturesDirectory())))
                names.push_back(e.path().filename().string());
              return names;
            }());
}

// Test the UV slots: a mesh with coordinates only in the opacity map's set writes "uv4" alone (its slot flag set),
// and the coordinates start with the (0, 0) that faces without any point at.
TEST_F(USDEncoderWriters, OnlySlotsWithDataGetPrimvars) {
  const MaterialPtr m = material(L"m");
  vrdx::MeshBuilder builder;
  builder.addVertexCoords({0, 0, 0, 1, 0, 0, 0, 0, 1});
  builder.addNormalCoords({0, 1, 0});
  builder.addMaterial(m);
  builder.addUVCoords(4, {0.5, 0.5, 1, 0.5, 0.5, 1});
  builder.addFace({0, 1, 2}, {}, 0, {0, 0, 0}, {{}, {}, {}, {}, {0, 1, 2}});
  const std::shared_ptr<usdio::Stage> stage = prototypeStage("slots");
  const usd::PrototypeMesh mesh =
      usd::writePrototypeMesh(*stage, usdio::Path::parse("/slots"), {builder.createSharedAndReset()}, {m});
  EXPECT_EQ((usd::UVFlags{{0, 1, 0, 0, 0, 0, 0}}), mesh.flags);
  std::vector<std::string> primvars;
  for (const usdio::PropertySpec& p : mesh.mesh.spec().properties)
    if (usdio::propertyName(p).rfind("primvars:uv", 0) == 0)
      primvars.push_back(usdio::propertyName(p));
  EXPECT_EQ((std::vector<std::string>{"primvars:uv4", "primvars:uv4:indices"}), primvars);
  EXPECT_EQ(usdio::Value::make("texCoord2f[]", std::vector<float>{0, 0, 0.5f, 0.5f, 1, 0.5f, 0.5f, 1}),
            mesh.mesh.getAttribute("primvars:uv4")->defaultValue);
  EXPECT_EQ(usdio::Value::make("int[]", std::vector<int64_t>{1, 2, 3}),
            mesh.mesh.getAttribute("primvars:uv4:indices")->defaultValue);
}

// Test one material on a whole mesh (a "material" child bound to it), two faces of materials equal in value but
// distinct in identity (one binding), and a geometry without faces (the binding API and no binding).
TEST_F(USDEncoderWriters, BindingsOfOneAndOfNone) {
  const MaterialPtr first = material(L"same");
  const MaterialPtr second = material(L"same");
  const std::shared_ptr<usdio::Stage> stage = prototypeStage("p");
  vrdx::MeshBuilder two;
  two.addVertexCoords({0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1});
  two.addNormalCoords({0, 1, 0});
  two.addMaterials({first, second});
  two.addFace({0, 1, 2}, {}, 0, {0, 0, 0}, {});
  two.addFace({1, 3, 2}, {}, 1, {0, 0, 0}, {});
  const std::vector<MaterialPtr> materials = {first};
  const usdio::Path one = usdio::Path::parse("/one");
  const usd::PrototypeMesh mesh = usd::writePrototypeMesh(*stage, one, {two.createSharedAndReset()}, {first, second});
  ASSERT_EQ(1u, mesh.facesByMaterial.size());
  EXPECT_EQ((std::vector<int32_t>{0, 1}), mesh.facesByMaterial.begin()->second);
  usd::findOrCreateMaterials(*mState, {first, second}, mesh.flags);
  usd::bindMaterials(*mState, *stage, mesh);
  const usdio::Prim meshPrim = stage->getPrimAtPath(usdio::Path::parse("/one/mesh"));
  EXPECT_EQ(std::vector<std::string>{"MaterialBindingAPI"}, meshPrim.spec().apiSchemas.prependedItems);
  ASSERT_NE(nullptr, meshPrim.getRelationship("material:binding"));
  EXPECT_EQ(std::vector<usdio::Path>{usdio::Path::parse("/one/material")},
            meshPrim.getRelationship("material:binding")->targets.explicitItems);
  const usdio::Prim local = stage->getPrimAtPath(usdio::Path::parse("/one/material"));
  ASSERT_TRUE(local.isValid());
  EXPECT_EQ("Material", local.spec().typeName);
  ASSERT_EQ(1u, local.spec().references.prependedItems.size());
  EXPECT_EQ("materials.usdc", local.spec().references.prependedItems[0].assetPath);
  EXPECT_EQ("/Materials/same", local.spec().references.prependedItems[0].primPath.getText());

  const usdio::Path none = usdio::Path::parse("/none");
  const usd::PrototypeMesh noFaces = usd::writePrototypeMesh(*stage, none, {}, {});
  usd::bindMaterials(*mState, *stage, noFaces);
  const usdio::Prim emptyPrim = stage->getPrimAtPath(usdio::Path::parse("/none/mesh"));
  EXPECT_EQ(std::vector<std::string>{"MaterialBindingAPI"}, emptyPrim.spec().apiSchemas.prependedItems);
  EXPECT_EQ(nullptr, emptyPrim.getRelationship("material:binding"));
  EXPECT_FALSE(stage->getPrimAtPath(usdio::Path::parse("/none/material")).isValid());
}

// Test a topology the layer's check refuses (an index beyond the points): logged at error level with its reason, and
// the mesh written all the same.
TEST_F(USDEncoderWriters, InvalidTopologyIsLoggedAndWritten) {
  const std::shared_ptr<usdio::Stage> stage = prototypeStage("bad");
  const usdio::Prim mesh = stage->definePrim(usdio::Path::parse("/bad/mesh"), "Mesh");
  const std::vector<std::wstring> lines = logged(vrd::LOG_ERROR, [&] {
    usd::writeMeshTopology(mesh, {0, 0, 0, 1, 0, 0}, {3}, {0, 1, 2});
  });
  ASSERT_EQ(1u, lines.size());
  EXPECT_TRUE(anyContains(lines, L"ValidateTopology failed: face vertex index 2 is 2, outside the 2 points"))
      << narrow(lines[0]);
  EXPECT_NE(nullptr, attribute(*stage, "/bad/mesh", "faceVertexIndices"));
  EXPECT_NE(nullptr, attribute(*stage, "/bad/mesh", "faceVertexCounts"));
  EXPECT_NE(nullptr, attribute(*stage, "/bad/mesh", "points"));
}

// Test the shader inputs by opacity mode: "opaque" gives no opacity inputs, "blend" a threshold of 0, "mask" with
// cutoff 0.5 one of 0.5; an identity colour-map transform connects the sampler straight to the reader; a shader other
// than the PBR one writes no metallic or roughness input and exports neither of its maps; a bump and a specular map
// are never exported.
TEST_F(USDEncoderWriters, OpacityModesTransformsAndShaders) {
  const auto colour = vrdtest::makeUniformTexture(L"file:///maps/c.png", 2, 2, PF::RGB8, {1, 2, 3});
  const auto metal = vrdtest::makeUniformTexture(L"file:///maps/metal.png", 2, 2, PF::RGB8, {1, 2, 3});
  const auto bump = vrdtest::makeUniformTexture(L"file:///maps/bump.png", 2, 2, PF::RGB8, {1, 2, 3});
  const auto stageOf = [&] { return mState->getMaterialsStage(); };
  struct Case {
    const wchar_t* mode;
    double cutoff;
    bool hasOpacity;
    float threshold;
  };
  for (const Case& c : {Case{L"opaque", 0.5, false, 0}, Case{L"blend", 0.5, true, 0}, Case{L"mask", 0.5, true, 0.5f}}) {
    const MaterialPtr m = material(std::wstring(L"op_") + c.mode, [&](vrdx::MaterialBuilder& b) {
      b.opacitymap_mode(c.mode);
      b.opacitymap_cutoff(c.cutoff);
    });
    const std::string path = usd::findOrCreateMaterial(*mState, m, usd::UVFlags{}).getText() + "/PBRShader";
    EXPECT_EQ(c.hasOpacity, attribute(*stageOf(), path.c_str(), "inputs:opacity") != nullptr) << path;
    const usdio::AttributeSpec* threshold = attribute(*stageOf(), path.c_str(), "inputs:opacityThreshold");
    ASSERT_EQ(c.hasOpacity, threshold != nullptr) << path;
    if (threshold != nullptr) {
      EXPECT_EQ(usdio::Value::fromFloat(c.threshold), threshold->defaultValue);
    }
  }

  const MaterialPtr plain = material(L"plain", [&](vrdx::MaterialBuilder& b) {
    b.diffuseMap({colour}, {L"maps/c.png"});
    b.metallicMap({metal}, {L"maps/metal.png"});
    b.bumpMap({bump}, {L"maps/bump.png"});
    b.specularMap({bump}, {L"maps/bump.png"});
    b.setFloatArray(L"colormapTrafo", {1, 1, 0, 0, 0});
  });
  const std::string plainPath = usd::findOrCreateMaterial(*mState, plain, usd::UVFlags{}).getText();
  const usdio::AttributeSpec* st = attribute(*stageOf(), (plainPath + "/texSampler_c_png").c_str(), "inputs:st");
  ASSERT_NE(nullptr, st);
  EXPECT_EQ(std::vector<usdio::Path>{usdio::Path::parse(plainPath + "/uv0Reader.outputs:result")},
            st->connections.explicitItems);
  for (const char* input : {"inputs:metallic", "inputs:roughness", "inputs:useSpecularWorkflow"})
    EXPECT_EQ(nullptr, attribute(*stageOf(), (plainPath + "/PBRShader").c_str(), input)) << input;
  EXPECT_NE(nullptr, mState->findTextureFileName(colour));
  EXPECT_EQ(nullptr, mState->findTextureFileName(metal));
  EXPECT_EQ(nullptr, mState->findTextureFileName(bump));
}

// Test lot3's PBR material, written on the run state directly: its roughness map connects to "g", its greyscale colour
// map to "rgb" of a color3f input after the warning, its RGB8 opacity map to "r" after the warning, its greyscale
// normal map is ignored with its warning and no normal input; the PBR inputs useSpecularWorkflow, metallic,
// roughness, emissiveColor follow; every texture is exported once, and the layer equals its hand-written model.
TEST_F(USDEncoderWriters, PBRMaterialWithItsWarnings) {
  VRD_REQUIRE_PYTHON_MODULE("lz4.block", "python3-lz4");
  const auto rough = vrdtest::makeUniformTexture(L"file:///maps/rough.png", 2, 2, PF::RGB8, {1, 2, 3});
  const auto grey = vrdtest::makeUniformTexture(L"file:///maps/grey.png", 2, 2, PF::GREY8, {9});
  const auto opacity = vrdtest::makeUniformTexture(L"file:///maps/opac.png", 2, 2, PF::RGB8, {4, 5, 6});
  const auto normal = vrdtest::makeUniformTexture(L"file:///maps/nrm.png", 2, 2, PF::GREY8, {7});
  const MaterialPtr lot3 = material(L"lot3", [&](vrdx::MaterialBuilder& b) {
    b.shader(L"PlenwickPBRShader");
    b.opacitymap_mode(L"blend");
    b.metallic(0.25);
    b.emissiveColor({0.5, 0.5, 0});
    b.roughnessMap({rough}, {L"maps/rough.png"});
    b.diffuseMap({grey}, {L"maps/grey.png"});
    b.opacityMap({opacity}, {L"maps/opac.png"});
    b.normalMap({normal}, {L"maps/nrm.png"});
  });
  const std::vector<std::wstring> lines =
      logged(vrd::LOG_WARNING, [&] { usd::findOrCreateMaterial(*mState, lot3, usd::UVFlags{}); });
  EXPECT_EQ((std::vector<std::wstring>{
                L"Encountered diffuseColor map 'file:///maps/grey.png' without rgb channels, falling back to 'red' "
                L"(first) channel.",
                L"Encountered opacity map 'file:///maps/opac.png' without alpha channel, falling back to 'red' (first) "
                L"channel.",
                L"Ignoring texture at 'file:///maps/nrm.png', it is not compatible with the requested color channels "
                L"'rgb' for input 'normal'."}),
            [&] {
              std::vector<std::wstring> tails;
              for (const std::wstring& line : lines)
                tails.push_back(line.substr(line.find(L"] ") == std::wstring::npos ? 0 : line.find(L"] ") + 2));
              return tails;
            }());
  for (const auto& texture : {rough, grey, opacity, normal})
    EXPECT_NE(nullptr, mState->findTextureFileName(texture));
  mState->getMaterialsStage()->save();
  expectLayer(narrow(mState->getMaterialsLayerPath()), VRD_USD_ENCODER_DATA "/lot3.usda");
}

// Test the channels: colour inputs take "rgb" from every format (a one-channel map repeats its channel), other
// inputs as the table says, the warnings with their texts.
TEST_F(USDEncoderWriters, ChannelsAndTheirWarnings) {
  struct Case {
    const char* channel;
    PF format;
    bool colour;
    const char* result;
  };
  for (const Case& c : {Case{"r", PF::GREY8, false, "r"}, Case{"a", PF::GREY16, false, "r"},
                        Case{"rgb", PF::FLOAT32, false, ""}, Case{"rgb", PF::GREY8, true, "rgb"},
                        Case{"rgba", PF::GREY8, true, ""}, Case{"g", PF::RGB8, false, "g"},
                        Case{"a", PF::RGB8, false, ""}, Case{"rgba", PF::RGBA8, false, "rgba"}})
    EXPECT_EQ(c.result, usd::checkChannel(c.channel, c.format, c.colour)) << c.channel << " " << int(c.format);
  const auto grey = vrdtest::makeUniformTexture(L"file:///maps/g.png", 1, 1, PF::GREY8, {7});
  const std::vector<std::wstring> lines = logged(vrd::LOG_WARNING, [&] {
    EXPECT_EQ("r", usd::chooseChannel(*grey, "diffuseColor"));
    EXPECT_EQ("r", usd::chooseChannel(*grey, "opacity"));
    EXPECT_EQ("b", usd::chooseChannel(*grey, "metallic"));
    EXPECT_EQ("g", usd::chooseChannel(*grey, "roughness"));
  });
  ASSERT_EQ(2u, lines.size());
  EXPECT_TRUE(anyContains(lines, L"Encountered diffuseColor map 'file:///maps/g.png' without rgb channels, falling "
                                 L"back to 'red' (first) channel."));
  EXPECT_TRUE(anyContains(
      lines, L"Encountered opacity map 'file:///maps/g.png' without alpha channel, falling back to 'red' (first) "
             L"channel."));
}

// Test the metadata of an initial shape's map: the prefix alone has no name (a warning, the run goes on), a name
// the layer refuses is warned the same way, the others are written by type; an empty array writes nothing.
TEST_F(USDEncoderWriters, AttributeMapWarningsGoOn) {
  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  builder->setFloat(L"/enc/metaData/", 1);
  builder->setFloat(L"/enc/metaData/height", 12);
  builder->setString(L"/enc/metaData/refused", L"x");
  builder->setIntArray(L"/enc/metaData/none", nullptr, 0);
  builder->setBool(L"/enc/metaData/flag", true);
  const Map map(builder->createAttributeMapAndReset());
  usdio::PrimSpec spec;
  const usdio::Prim prim(&spec, usdio::Path::parse("/a"));
  usd::setValueRefusalForTests([](const std::string& what) { return what == "/Plenwick/Object/refused"; });
  const std::vector<std::wstring> lines = logged(vrd::LOG_WARNING, [&] {
    usd::writeAttributes(prim, usd::objectMetaDataNamespace(), *map, L"/enc/metaData/", usd::PrefixMode::Include);
  });
  ASSERT_EQ(2u, lines.size());
  EXPECT_TRUE(anyContains(lines, L"Caught exception while writing USD attribute : the attribute name is empty (will "
                                 L"be ignored)"));
  EXPECT_TRUE(anyContains(lines, L"Caught exception while writing USD attribute refused: Failed to set value or "
                                 L"connect source for '/Plenwick/Object/refused' (will be ignored)"));
  EXPECT_EQ(usdio::Value::fromDouble(12), prim.getAttribute("Plenwick:Object:height")->defaultValue);
  EXPECT_EQ(usdio::Value::fromBool(true), prim.getAttribute("Plenwick:Object:flag")->defaultValue);
  EXPECT_EQ(nullptr, prim.getAttribute("Plenwick:Object:none"));
}
