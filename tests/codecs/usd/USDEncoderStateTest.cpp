//===- tests/codecs/usd/USDEncoderStateTest.cpp - Layout, names and output of a run ===//
#include "FreshTmpDir.h"
#include "RecordingOutputCallbacks.h"

#include "codecs/usd/USDEncoderState.h"

#include "core/logging/RecordingLogHandler.h"
#include "support/NullCallbacks.h"
#include "support/PythonOracle.h"
#include "support/TestInitialShapes.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrd/CacheObject.h"
#include "vrd/Init.h"
#include "vrdx/Geometry.h"
#include "vrdx/Mesh.h"
#include "vrdx/GeometryBuilder.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/StatusException.h"
#include "vrdx/URI.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Map = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;

struct RunOptions {
  const wchar_t* fileType = L"USDC";
  bool bypass = false;
  std::string outputPath;
  std::vector<const wchar_t*> layerNames;
  std::vector<int32_t> layerMapping;
  std::vector<double> globalOffset;
};

Map optionsOf(const RunOptions& run) {
  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  builder->setString(L"baseName", L"city");
  builder->setString(L"fileType", run.fileType);
  builder->setBool(L"bypassOutputCallbacks", run.bypass);
  const std::wstring outputPath(run.outputPath.begin(), run.outputPath.end());
  builder->setString(L"outputPath", outputPath.c_str());
  if (!run.layerNames.empty())
    builder->setStringArray(L"layerNames", run.layerNames.data(), run.layerNames.size());
  if (!run.layerMapping.empty())
    builder->setIntArray(L"layerMapping", run.layerMapping.data(), run.layerMapping.size());
  if (!run.globalOffset.empty())
    builder->setFloatArray(L"globalOffset", run.globalOffset.data(), run.globalOffset.size());
  return Map(builder->createAttributeMapAndReset());
}

// An initial shape over one extension footprint.
class FootprintShape : public vrdtest::EmptyInitialShape {
public:
  explicit FootprintShape(std::shared_ptr<vrdx::Geometry> geometry) : mGeometry(std::move(geometry)) {}
  std::shared_ptr<vrdx::Geometry> getGeometry() const override { return mGeometry; }
  const wchar_t* getName() const override { return L"lot"; }

private:
  std::shared_ptr<vrdx::Geometry> mGeometry;
};

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::vector<std::string> leftovers(const std::filesystem::path& tmp) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(tmp))
    if (entry.path().filename().string().rfind("vrd_encoder_usd", 0) == 0)
      names.push_back(entry.path().filename().string());
  return names;
}

// Opens what a run with one layer, one prototype and (unless left out) materials makes.
void fillRun(usd::USDEncoderState& state, bool materials = true) {
  state.defineRootPrim();
  if (materials)
    state.getMaterialsStage();
  state.getPrototypeLayer(vrdx::EncodePreparator::FinalizedInstance());
  state.getLayerStage(0);
}

nlohmann::json crateModel(const std::string& file) {
  const std::pair<int, std::string> run = usdtest::runOracleScript(VRD_CRATE_READER_SCRIPT, {file});
  EXPECT_EQ(0, run.first) << run.second;
  return run.first == 0 ? nlohmann::json::parse(run.second) : nlohmann::json();
}

void expectMetresYUp(const nlohmann::json& model, const std::string& what) {
  EXPECT_EQ(nlohmann::json::parse(R"(["Double", "1.0"])"), model["/"]["fields"]["metersPerUnit"]) << what;
  EXPECT_EQ(nlohmann::json::parse(R"(["Token", "Y"])"), model["/"]["fields"]["upAxis"]) << what;
}

template <typename Body> std::vector<std::wstring> logged(vrd::LogLevel level, Body body) {
  vrdtest::RecordingLogHandler log;
  vrdtest::ScopedLogHandler scoped(log, level);
  body();
  return log.texts();
}

} // namespace

using USDEncoderState = usdtest::FreshTmpDir;

// Test the four ways a run ends (fileType x bypass, base name "city"): the tree and its names, what reaches the
// host (the order of the layers, content types, bytes equal to the files), the package read by zipfile with the
// root layer first and every layer read straight from it, metres and Y up in every layer, and no temporary
// folder left once the state is gone; written straight to P, the results stay there and no callback is called.
TEST_F(USDEncoderState, LayoutOfTheFourEndings) {
  VRD_REQUIRE_PYTHON_MODULE("lz4.block", "python3-lz4");
  const std::vector<std::string> tree = {"city/city.usdc", "city/assets/materials.usdc", "city/assets/generated.usdc",
                                         "city/layers/leaf.usdc"};
  const vrd::ContentType types[] = {vrd::CT_GEOMETRY, vrd::CT_MATERIAL, vrd::CT_GEOMETRY, vrd::CT_GEOMETRY};
  for (const bool usdz : {false, true}) {
    for (const bool bypass : {false, true}) {
      SCOPED_TRACE(std::string(usdz ? "USDZ" : "USDC") + (bypass ? " bypass" : ""));
      const std::filesystem::path out = tmp() / (std::string("out") + (usdz ? "z" : "c") + (bypass ? "b" : ""));
      std::filesystem::create_directories(out);
      usdtest::RecordingOutputCallbacks callbacks;
      RunOptions run;
      run.fileType = usdz ? L"USDZ" : L"USDC";
      run.bypass = bypass;
      run.outputPath = out.string();
      run.layerNames = {L"group/leaf"};
      {
        usd::USDEncoderState state(&callbacks);
        state.readOptions(*optionsOf(run));
        const std::filesystem::path root(narrow(state.getOutputRoot()));
        EXPECT_EQ(bypass, root == out);
        if (!bypass) {
          EXPECT_EQ(0u, root.filename().string().rfind("vrd_encoder_usd_", 0)) << root;
        }
        if (usdz) {
          EXPECT_EQ(0u, std::filesystem::path(narrow(state.getStageDirectory())).filename().string().rfind(
                            "vrd_encoder_usdz_", 0));
        }
        fillRun(state);
        state.finishOutput(*optionsOf(run));

        if (!usdz) {
          for (size_t i = 0; i < tree.size(); ++i) {
            const std::string file = (root / tree[i]).string();
            expectMetresYUp(crateModel(file), tree[i]);
            if (!bypass) {
              ASSERT_EQ(tree.size(), callbacks.outputs.size());
              EXPECT_EQ(tree[i], narrow(callbacks.outputs[i].name));
              EXPECT_EQ(types[i], callbacks.outputs[i].contentType);
              EXPECT_EQ(usdtest::readFile(file), callbacks.outputs[i].bytes);
            }
          }
        } else {
          std::string package = (root / "city.usdz").string();
          if (!bypass) {
            ASSERT_EQ(1u, callbacks.outputs.size());
            EXPECT_EQ(L"city.usdz", callbacks.outputs[0].name);
            EXPECT_EQ(vrd::CT_GEOMETRY, callbacks.outputs[0].contentType);
            package = (tmp() / "delivered.usdz").string();
            std::ofstream(package, std::ios::binary) << callbacks.outputs[0].bytes;
          }
          const std::pair<int, std::string> check = usdtest::runOracleScript(VRD_USDZ_CHECK_SCRIPT, {package});
          ASSERT_EQ(0, check.first) << check.second;
          const nlohmann::json read = nlohmann::json::parse(check.second);
          EXPECT_TRUE(read["testzip"].is_null());
          ASSERT_EQ(tree.size(), read["entries"].size());
          for (size_t i = 0; i < tree.size(); ++i) {
            const std::string inner = tree[i].substr(5);
            EXPECT_EQ(inner, read["entries"][i]["name"].get<std::string>());
            EXPECT_TRUE(read["entries"][i]["stored"].get<bool>());
            EXPECT_TRUE(read["entries"][i]["aligned"].get<bool>());
            expectMetresYUp(read["layers"][inner], inner);
          }
        }
        if (bypass) {
          EXPECT_TRUE(callbacks.outputs.empty());
        }
      }
      EXPECT_EQ(std::vector<std::string>{}, leftovers(tmp()));
      EXPECT_EQ(bypass && !usdz, std::filesystem::exists(out / "city" / "city.usdc"));
      EXPECT_EQ(bypass && usdz, std::filesystem::exists(out / "city.usdz"));
    }
  }
}

// Test a run without any material, packed and not: it succeeds and the materials layer is not among its outputs.
TEST_F(USDEncoderState, RunWithoutMaterialsLeavesOutTheirLayer) {
  for (const wchar_t* fileType : {L"USDC", L"USDZ"}) {
    usdtest::RecordingOutputCallbacks callbacks;
    RunOptions run;
    run.fileType = fileType;
    usd::USDEncoderState state(&callbacks);
    state.readOptions(*optionsOf(run));
    fillRun(state, false);
    const std::vector<usd::OutputFile> files = state.collectOutputFiles();
    ASSERT_EQ(3u, files.size());
    for (const usd::OutputFile& file : files)
      EXPECT_EQ(std::wstring::npos, file.path.find(L"materials")) << narrow(file.path);
    EXPECT_NO_THROW(state.finishOutput(*optionsOf(run)));
    EXPECT_EQ(fileType == std::wstring(L"USDC") ? 3u : 1u, callbacks.outputs.size());
  }
}

// Test that the temporary folders go when the host refuses a write, when the callbacks are of another kind
// (status 27 before any file), and when the state is destroyed in the middle of a run.
TEST_F(USDEncoderState, TemporaryFoldersGoOnEveryPath) {
  for (int path = 0; path < 3; ++path) {
    SCOPED_TRACE(path);
    usdtest::RecordingOutputCallbacks recording;
    recording.failAt = 1;
    recording.failWrite = vrd::STATUS_FILE_WRITE_FAILED;
    vrdtest::NullCallbacks other;
    vrd::Callbacks* callbacks = path == 1 ? static_cast<vrd::Callbacks*>(&other) : &recording;
    {
      usd::USDEncoderState state(callbacks);
      state.readOptions(*optionsOf(RunOptions{}));
      fillRun(state);
      EXPECT_FALSE(leftovers(tmp()).empty());
      if (path < 2) {
        vrd::Status status = vrd::STATUS_OK;
        (void)logged(vrd::LOG_FATAL, [&] {
          try {
            state.finishOutput(*optionsOf(RunOptions{}));
          } catch (const vrdx::StatusException& e) {
            status = e.getStatus();
          }
        });
        EXPECT_EQ(path == 0 ? vrd::STATUS_FILE_WRITE_FAILED : vrd::STATUS_ILLEGAL_CALLBACK_OBJECT, status);
        EXPECT_EQ(path == 0 ? 2u : 0u, recording.outputs.size());
      }
    }
    EXPECT_EQ(std::vector<std::string>{}, leftovers(tmp()));
  }
}

// Test layer names: none gives "unknown"; equal names share their folder and count their leaves; equal leaves in
// different folders stay equal while their files count (one path namespace); an empty component and a leading
// digit are legalised.
TEST_F(USDEncoderState, LayerNames) {
  usd::USDNamePreparator preparator;
  using Paths = std::vector<std::vector<std::wstring>>;
  EXPECT_EQ((Paths{{L"a", L"b"}, {L"a", L"b_1"}}), usd::prepareLayerNames({L"a/b", L"a/b"}, preparator));
  EXPECT_EQ((Paths{{L"x", L"b"}, {L"y", L"b"}}), usd::prepareLayerNames({L"x/b", L"y/b"}, preparator));
  EXPECT_EQ((Paths{{L"a", L"unknown", L"b"}}), usd::prepareLayerNames({L"a//b"}, preparator));
  EXPECT_EQ((Paths{{L"_3d", L"fa_ade"}}), usd::prepareLayerNames({L"3d/fa\u00e7ade"}, preparator));

  vrdtest::NullSimpleOutputCallbacks callbacks;
  {
    usd::USDEncoderState state(&callbacks);
    state.readOptions(*optionsOf(RunOptions{}));
    ASSERT_EQ(1u, state.getLayerCount());
    EXPECT_EQ(std::vector<std::string>{"unknown"}, state.getLayerNamePath(0));
    EXPECT_EQ("/unknown", state.getLayerPrimPath(0).getText());
    EXPECT_EQ(narrow(state.getStageDirectory()) + "/layers/unknown.usdc", state.getLayerStage(0)->getRealPath());
  }
  RunOptions run;
  run.layerNames = {L"x/b", L"y/b"};
  usd::USDEncoderState state(&callbacks);
  state.readOptions(*optionsOf(run));
  EXPECT_EQ("/b", state.getLayerPrimPath(0).getText());
  EXPECT_EQ("/b", state.getLayerPrimPath(1).getText());
  const std::string dir = narrow(state.getStageDirectory());
  EXPECT_EQ(dir + "/layers/b.usdc", state.getLayerStage(0)->getRealPath());
  EXPECT_EQ(dir + "/layers/b_1.usdc", state.getLayerStage(1)->getRealPath());
  EXPECT_EQ(state.getLayerStage(0), state.getLayerStage(0));
}

// Test unique relative paths (the materials layer took the first "assets/materials"), a folder holding "." kept,
// only the last element's extension replaced; and the name kinds, each its own namespace.
TEST_F(USDEncoderState, UniquePathsAndNameKinds) {
  vrdtest::NullSimpleOutputCallbacks callbacks;
  usd::USDEncoderState state(&callbacks);
  state.readOptions(*optionsOf(RunOptions{}));
  EXPECT_EQ(narrow(state.getStageDirectory()) + "/assets/materials.usdc", narrow(state.getMaterialsLayerPath()));
  EXPECT_EQ(L"assets/materials_1.usdc", state.uniqueRelativePath(L"assets/materials.usdc"));
  EXPECT_EQ(L"assets.v2/m.usdc", state.uniqueRelativePath(L"assets.v2/m.usdc"));
  EXPECT_EQ(L"assets.v2/m_1.usdc", state.uniqueRelativePath(L"assets.v2/m.usdc"));

  EXPECT_EQ("a_b", state.prepareInitialShapeName(L"a-b"));
  EXPECT_EQ("a_b", state.prepareShapeName(L"a-b"));
  EXPECT_EQ("a_b", state.preparePrimName(L"a-b"));
  EXPECT_EQ("a_b_1", state.preparePrimName(L"a-b"));
}

// Test the layer-index fallbacks: a mapping entry beyond the layers warns once per query that uses it, a missing
// entry warns with the initial shape, a negative index warns like a large one; all fall back to layer 0.
TEST_F(USDEncoderState, LayerIndexFallbacks) {
  vrdtest::NullSimpleOutputCallbacks callbacks;
  RunOptions run;
  run.layerNames = {L"a", L"b"};
  run.layerMapping = {5};
  usd::USDEncoderState state(&callbacks);
  state.readOptions(*optionsOf(run));
  const std::wstring invalid5 = L"Invalid layer index 5 (there are 2 layer(s)), falling back to layer 0.";
  std::vector<std::wstring> lines = logged(vrd::LOG_WARNING, [&] {
    EXPECT_EQ(5, state.getLayerIndex(0));
    EXPECT_EQ("/a", state.getLayerPrimPath(state.getLayerIndex(0)).getText());
    EXPECT_EQ(std::vector<std::string>{"a"}, state.getLayerNamePath(5));
  });
  ASSERT_EQ(2u, lines.size());
  for (const std::wstring& line : lines)
    EXPECT_NE(std::wstring::npos, line.find(invalid5)) << narrow(line);
  lines = logged(vrd::LOG_WARNING, [&] { EXPECT_EQ(0, state.getLayerIndex(3)); });
  ASSERT_EQ(1u, lines.size());
  EXPECT_NE(std::wstring::npos, lines[0].find(L"invalid layer mapping for initial shape 3, falling back to layer 0"));
  lines = logged(vrd::LOG_WARNING, [&] { EXPECT_EQ(0, state.validateLayerIndex(-1)); });
  ASSERT_EQ(1u, lines.size());
  EXPECT_NE(std::wstring::npos, lines[0].find(L"Invalid layer index -1 (there are 2 layer(s))"));
}

// Test the relative paths with TMPDIR under a symbolic link, the prototype without a prototype index, the
// prototype names of file, composite and builtin URIs (a builtin path with folders stays one file name), and a
// texture never exported.
TEST_F(USDEncoderState, RelativePathsAndPrototypes) {
  std::filesystem::create_directory(tmp() / "real");
  std::filesystem::create_directory_symlink(tmp() / "real", tmp() / "link");
  setenv("TMPDIR", (tmp() / "link").c_str(), 1);
  vrdtest::NullSimpleOutputCallbacks callbacks;
  usd::USDEncoderState state(&callbacks);
  state.readOptions(*optionsOf(RunOptions{}));
  const std::shared_ptr<usdio::Stage> root = state.getRootStage();
  const usd::PrototypeRef& generated = state.getPrototypeLayer(vrdx::EncodePreparator::FinalizedInstance());
  EXPECT_TRUE(generated.primPath.isEmpty());
  EXPECT_EQ(&generated, &state.getPrototypeLayer(vrdx::EncodePreparator::FinalizedInstance()));
  EXPECT_EQ("../assets/generated.usdc", state.prototypeReferencePath(*generated.stage));
  EXPECT_EQ("layers/unknown.usdc", state.relativeLayerPath(*state.getLayerStage(0), *root));
  EXPECT_EQ("materials.usdc", state.relativeMaterialsLayerPath(*generated.stage));
  EXPECT_EQ("textures/t.png", state.relativeTexturePath(*generated.stage, L"t.png"));
  EXPECT_EQ("assets/materials.usdc", state.relativeMaterialsLayerPath(*root));

  vrdx::MeshBuilder mesh;
  mesh.addVertexCoords({0, 0, 0, 1, 0, 0, 0, 0, 1});
  mesh.addFace({0, 1, 2}, {}, 0, {}, {});
  const std::shared_ptr<vrdx::Mesh> triangle = mesh.createSharedAndReset();
  const auto nameOf = [&](const wchar_t* uri) {
    vrdx::GeometryBuilder builder;
    builder.addMeshes({triangle});
    builder.setURI(vrdx::URI::create(uri));
    return state.prototypeNameForGeometry(usd::PrototypeKey{builder.createSharedAndReset(), {}});
  };
  EXPECT_EQ(L"house", nameOf(L"file:///data/house.obj"));
  EXPECT_EQ(L"door", nameOf(L"qbx:file:/tmp/a.qbx!/assets/door.obj"));
  EXPECT_EQ(L"a____b", nameOf(L"builtin:a/../b"));
  EXPECT_EQ(L"_3d_cube", nameOf(L"builtin:3d-cube"));
  EXPECT_EQ(L"unknown", nameOf(L"memory://1/x.obj"));

  try {
    state.getTextureFileName(nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ("invalid map<K, T> key", e.what());
  }
}

// Test the set-up failures: writing straight into P with P/city present (no log), a missing P (an error line
// and its own text), and a stage that cannot be created (its path logged, status 43).
TEST_F(USDEncoderState, SetUpFailures) {
  vrdtest::NullSimpleOutputCallbacks callbacks;
  const std::filesystem::path out = tmp() / "P";
  std::filesystem::create_directories(out / "city");
  RunOptions run;
  run.bypass = true;
  run.outputPath = out.string();
  std::vector<std::wstring> lines = logged(vrd::LOG_TRACE, [&] {
    usd::USDEncoderState state(&callbacks);
    try {
      state.readOptions(*optionsOf(run));
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ("output directory " + out.string() + "/city already exists, cannot continue", std::string(e.what()));
    }
  });
  EXPECT_TRUE(lines.empty());

  run.outputPath = (tmp() / "missing").string();
  lines = logged(vrd::LOG_ERROR, [&] {
    usd::USDEncoderState state(&callbacks);
    try {
      state.readOptions(*optionsOf(run));
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ("output directory does not exist: " + run.outputPath, std::string(e.what()));
    }
  });
  ASSERT_EQ(1u, lines.size());
  EXPECT_NE(std::wstring::npos, narrow(lines[0]).find("output path does not exist: " + run.outputPath));

  usd::USDEncoderState state(&callbacks);
  state.readOptions(*optionsOf(RunOptions{}));
  std::filesystem::create_directories(narrow(state.getRootLayerPath()));
  vrd::Status status = vrd::STATUS_OK;
  lines = logged(vrd::LOG_ERROR, [&] {
    try {
      state.getRootStage();
    } catch (const vrdx::StatusException& e) {
      status = e.getStatus();
    }
  });
  EXPECT_EQ(vrd::STATUS_ENCODE_FAILED, status);
  ASSERT_EQ(1u, lines.size());
  EXPECT_NE(std::wstring::npos,
            lines[0].find(L"Failed to create USD stage with path '" + state.getRootLayerPath() + L"'"));
}

// Test the centring: the preparator's offset is minus the centre-bottom of what was added, the fetched geometry
// lies around the origin, and the translation back is the centre-bottom plus the global offset.
TEST_F(USDEncoderState, CentredInstancesAndTheTranslationBack) {
  // The preparator gives every mesh the default material, which needs the core's shaders.
  vrd::Status started = vrd::STATUS_UNSPECIFIED_ERROR;
  const std::unique_ptr<const vrd::Object, void (*)(const vrd::Object*)> core(
      vrd::init(nullptr, 0, vrd::LOG_WARNING, &started), [](const vrd::Object* o) {
        if (o != nullptr)
          o->destroy();
      });
  ASSERT_EQ(vrd::STATUS_OK, started);
  vrdtest::NullSimpleOutputCallbacks callbacks;
  RunOptions run;
  run.globalOffset = {1, 2, 3};
  usd::USDEncoderState state(&callbacks);
  state.readOptions(*optionsOf(run));
  vrdx::MeshBuilder mesh;
  mesh.addVertexCoords({10, 2, 0, 14, 2, 0, 14, 2, 4, 10, 2, 4});
  mesh.addFace({0, 1, 2, 3}, {}, 0, {}, {});
  vrdx::GeometryBuilder geometry;
  geometry.addMesh(mesh.createSharedAndReset());
  const FootprintShape lot(geometry.createSharedAndReset());
  const std::unique_ptr<vrd::CacheObject, void (*)(vrd::CacheObject*)> cache(
      vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT), [](vrd::CacheObject* c) { c->destroy(); });
  state.getEncodePreparator().add(cache.get(), &lot, 0);

  const std::vector<vrdx::EncodePreparator::FinalizedInstance> instances = state.fetchCenteredInstances();
  const double* offset = state.getPreparationFlags().offset();
  EXPECT_EQ((std::vector<double>{-12, -2, -2}), std::vector<double>(offset, offset + 3));
  EXPECT_EQ((std::array<double, 3>{{13, 4, 5}}), state.translationBack());
  ASSERT_EQ(1u, instances.size());
  double low[3] = {1e300, 1e300, 1e300};
  double high[3] = {-1e300, -1e300, -1e300};
  for (const auto& m : instances[0].getGeometry()->getMeshes()) {
    const std::vector<double>& coords = m->getVertexCoords();
    for (size_t i = 0; i < coords.size(); ++i) {
      low[i % 3] = std::min(low[i % 3], coords[i]);
      high[i % 3] = std::max(high[i % 3], coords[i]);
    }
  }
  const double expectedLow[] = {-2, 0, -2};
  const double expectedHigh[] = {2, 0, 2};
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(expectedLow[a], low[a], 1e-12) << a;
    EXPECT_NEAR(expectedHigh[a], high[a], 1e-12) << a;
  }
}
