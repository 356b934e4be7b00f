//===- tests/codecs/usd/USDEncoderGenerateTest.cpp - The USD encoder through vrd::generate ===//
//
// The rules of tests/data/srb/Reports.java and Insert.java over footprints,
// generated with the encoder "com.ostrell.vrd.codecs.USDEncoder" into a
// layered scene: the codecs plug-in (assets, textures) is loaded from a
// folder of its own, the encoder's factory is this executable's, so that a
// test can make a value refuse. Every layer is read back by crate_reader.py;
// the root layer equals its hand-written model.
//
//===----------------------------------------------------------------------===//
#include "FreshTmpDir.h"

#include "codecs/usd/USDFactories.h"
#include "codecs/usd/USDValueWriters.h"

#include "support/BuildTree.h"
#include "support/ObjGeneration.h"
#include "support/ProgramRunner.h"
#include "support/PythonOracle.h"

#include "util/StringConversion.h"

#include "vrd/Init.h"
#include "vrdx/ExtensionManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr const wchar_t* USD_ENCODER = L"com.ostrell.vrd.codecs.USDEncoder";

const std::string kBox = "v 0 0 0\nv 1 0 0\nv 1 2 0\nv 0 2 0\nv 0 0 3\nv 1 0 3\nv 1 2 3\nv 0 2 3\n"
                         "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 4 8 7 3\nf 1 5 8 4\nf 2 3 7 6\n";

nlohmann::json modelOf(const char* script, const std::string& file) {
  const std::pair<int, std::string> run = usdtest::runOracleScript(script, {file});
  EXPECT_EQ(0, run.first) << file << ": " << run.second;
  return run.first == 0 ? nlohmann::json::parse(run.second) : nlohmann::json();
}

struct GenerateRun {
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  std::vector<objtest::Block> blocks;
  /// Layer models by block name, read from the blocks (USDC) or the package (USDZ).
  std::map<std::string, nlohmann::json> layers;
  /// The files as written, by block name, kept until the test ends.
  std::map<std::string, std::string> files;
};

class USDEncoderGenerate : public usdtest::FreshTmpDir {
protected:
  void SetUp() override {
    usdtest::FreshTmpDir::SetUp();
    const std::filesystem::path plugins = tmp() / "plugins";
    std::filesystem::create_directories(plugins);
    std::filesystem::create_symlink(std::filesystem::path(vrdtest::pluginFolder()) / "com.ostrell.vrd.codecs.so",
                                    plugins / "com.ostrell.vrd.codecs.so");
    const std::wstring dir = util::toUTF16FromOSNarrow(plugins.string());
    const wchar_t* paths[] = {dir.c_str()};
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    mRuntime = vrdx::VRDUtils::ObjectPtr<const vrd::Object>(vrd::init(paths, 1, vrd::LOG_WARNING, &status));
    ASSERT_EQ(vrd::STATUS_OK, status);
    vrdx::ExtensionManager::instance().addFactory(usd::USDEncoderFactory::instance());
    const auto box = vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(kBox.data()), kBox.size(),
                                                     L".obj");
    const std::string source = VRD_TEST_SOURCE_DIR;
    mGeneration = std::make_unique<objtest::ObjGeneration>(
        std::vector<std::pair<std::wstring, std::string>>{{L"bin/Reports.srb", source + "/data/srb/Reports.srb"},
                                                          {L"bin/Insert.srb", source + "/data/srb/Insert.srb"},
                                                          {L"bin/Bool.srb", source + "/data/srb/Bool.srb"}},
        std::vector<std::pair<std::wstring, std::wstring>>{{L"assets/box.obj", box->wstring()}});
  }
  void TearDown() override {
    usd::setValueRefusalForTests({});
    mGeneration.reset();
    mRuntime = vrdx::VRDUtils::ObjectPtr<const vrd::Object>();
    usdtest::FreshTmpDir::TearDown();
  }

  /// lot1 (leaves with reports, metadata and rule attributes), lot2 and lot4 (the box inserted), lot3 (one leaf).
  std::vector<objtest::Footprint> city(const wchar_t* lot1Rule = L"Default$Lot") {
    objtest::Footprint lot1 = objtest::rectangle(0, 0, 4, 6, L"lot1");
    lot1.ruleKey = L"bin/Reports.srb";
    lot1.startRule = lot1Rule;
    lot1.attributes = [](vrd::AttributeMapBuilder& a) {
      a.setFloat(L"/enc/metaData/height", 12);
      a.setString(L"/enc/objectID", L"obj-7");
      a.setFloat(L"my-attr", 1);
      a.setFloat(L"my_attr", 2);
      a.setFloat(L"3d", 3);
    };
    objtest::Footprint lot2 = objtest::rectangle(10, 0, 14, 6, L"lot2");
    lot2.ruleKey = L"bin/Insert.srb";
    objtest::Footprint lot3 = objtest::rectangle(20, 0, 24, 6, L"lot3");
    lot3.ruleKey = L"bin/Reports.srb";
    lot3.startRule = L"Default$Solo";
    objtest::Footprint lot4 = objtest::rectangle(30, 0, 34, 6, L"lot4");
    lot4.ruleKey = L"bin/Insert.srb";
    return {lot1, lot2, lot3, lot4};
  }

  GenerateRun generate(const std::vector<objtest::Footprint>& footprints, const wchar_t* fileType = L"USDC",
               bool errorFallback = true) {
    GenerateRun run;
    const auto shapes = mGeneration->makeShapes(footprints);
    std::vector<const vrd::InitialShape*> pointers;
    for (const auto& shape : shapes)
      pointers.push_back(shape.get());
    const objtest::Map host = objtest::makeMap([&](vrd::AttributeMapBuilder& b) {
      b.setString(L"baseName", L"city");
      b.setString(L"fileType", fileType);
      const wchar_t* names[] = {L"district/north", L"district/south"};
      b.setStringArray(L"layerNames", names, 2);
      const int32_t mapping[] = {0, 1, 0, 1};
      b.setIntArray(L"layerMapping", mapping, 4);
      const double offset[] = {100, 0, 50};
      b.setFloatArray(L"globalOffset", offset, 3);
      b.setBool(L"errorFallback", errorFallback);
    });
    const objtest::Map options = objtest::validate(USD_ENCODER, host.get());
    EXPECT_TRUE(options);
    const vrd::AttributeMap* optionMaps[] = {options.get()};
    const wchar_t* ids[] = {USD_ENCODER};
    vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> callbacks(vrd::MemoryOutputCallbacks::create());
    run.status = vrd::generate(pointers.data(), pointers.size(), nullptr, ids, 1, optionMaps, callbacks.get(),
                               mGeneration->mCache.get(), static_cast<const vrd::OcclusionSet*>(nullptr));
    run.blocks = objtest::blocksOf(*callbacks);
    for (size_t i = 0; i < run.blocks.size(); ++i) {
      const objtest::Block& block = run.blocks[i];
      const std::string name = std::string(block.name.begin(), block.name.end());
      const std::filesystem::path file = tmp() / ("block" + std::to_string(i) + std::filesystem::path(name).extension().string());
      std::ofstream(file, std::ios::binary) << block.bytes;
      run.files[name] = file.string();
      if (file.extension() == ".usdc") {
        run.layers[name] = modelOf(VRD_CRATE_READER_SCRIPT, file.string());
      } else if (file.extension() == ".usdz") {
        const std::pair<int, std::string> check = usdtest::runOracleScript(VRD_USDZ_CHECK_SCRIPT, {file.string()});
        EXPECT_EQ(0, check.first) << check.second;
        const nlohmann::json read = nlohmann::json::parse(check.second);
        EXPECT_TRUE(read["testzip"].is_null());
        for (const auto& entry : read["entries"]) {
          EXPECT_TRUE(entry["stored"].get<bool>()) << entry;
          EXPECT_TRUE(entry["aligned"].get<bool>()) << entry;
        }
        for (const auto& [inner, model] : read["layers"].items())
          run.layers["city/" + inner] = model;
      }
    }
    return run;
  }

  vrdx::VRDUtils::ObjectPtr<const vrd::Object> mRuntime;
  std::unique_ptr<objtest::ObjGeneration> mGeneration;
};

const nlohmann::json& fields(const nlohmann::json& layer, const std::string& path) {
  static const nlohmann::json none = nlohmann::json::object();
  const auto spec = layer.find(path);
  return spec != layer.end() ? (*spec)["fields"] : none;
}

nlohmann::json defaultOf(const nlohmann::json& layer, const std::string& path) {
  return fields(layer, path).value("default", nlohmann::json());
}

void expectLayerModel(const nlohmann::json& written, const char* expectedUsda) {
  const nlohmann::json expected = modelOf(VRD_USDA_GRAMMAR_SCRIPT, std::string(VRD_USD_ENCODER_DATA) + "/" + expectedUsda);
  EXPECT_EQ(expected, written) << expectedUsda << "\n" << nlohmann::json::diff(expected, written).dump(1);
}

} // namespace

// Test the city as USDC and as USDZ: the root layer equals its hand-written model; the layers hold the layer roots
// (kind group) with the initial shapes (kind assembly) as siblings, lot1's metadata and rule attributes (the
// legalised, unique names of "my-attr", "my_attr" and "3d"), its leaves as an instanceable prim with one matrix
// transform moved back by the centre-bottom plus the global offset, one reference into the generated prototypes and
// the "area" reports; the two inserted boxes share one prototype, which three.js reads too; the package holds the
// same layers.
TEST_F(USDEncoderGenerate, CityAsLayersAndAsPackage) {
  VRD_REQUIRE_PYTHON_MODULE("lz4.block", "python3-lz4");
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  std::map<std::string, nlohmann::json> usdcLayers;
  std::string prototypeFile;
  for (const wchar_t* fileType : {L"USDC", L"USDZ"}) {
    SCOPED_TRACE(fileType == std::wstring(L"USDC") ? "USDC" : "USDZ");
    const GenerateRun run = generate(city(), fileType);
    ASSERT_EQ(vrd::STATUS_OK, run.status);
    if (fileType == std::wstring(L"USDZ")) {
      ASSERT_EQ(1u, run.blocks.size());
      EXPECT_EQ(L"city.usdz", run.blocks[0].name);
      for (const auto& [name, model] : usdcLayers) {
        ASSERT_TRUE(run.layers.count(name)) << name;
        EXPECT_EQ(model, run.layers.at(name)) << name;
      }
      continue;
    }
    usdcLayers = run.layers;
    prototypeFile = run.files.at("city/assets/unknown.usdc");
    std::vector<std::string> names;
    for (const auto& [name, model] : run.layers)
      names.push_back(name);
    EXPECT_EQ((std::vector<std::string>{"city/assets/generated.usdc", "city/assets/materials.usdc",
                                        "city/assets/unknown.usdc", "city/city.usdc", "city/layers/north.usdc",
                                        "city/layers/south.usdc"}),
              names);
    expectLayerModel(run.layers.at("city/city.usdc"), "city.usda");

    const nlohmann::json& north = run.layers.at("city/layers/north.usdc");
    EXPECT_EQ(nlohmann::json::parse(R"(["Token", "group"])"), fields(north, "/north")["kind"]);
    EXPECT_EQ(nlohmann::json::parse(R"(["lot1", "lot3"])"), fields(north, "/north")["primChildren"]);
    EXPECT_EQ(nlohmann::json::parse(R"(["Token", "assembly"])"), fields(north, "/north/lot1")["kind"]);
    EXPECT_EQ(nlohmann::json::parse(R"(["Double", "12.0"])"), defaultOf(north, "/north/lot1.Plenwick:Object:height"));
    EXPECT_EQ(nlohmann::json::parse(R"(["String", "obj-7"])"), defaultOf(north, "/north/lot1.Plenwick:ID"));
    EXPECT_EQ(nlohmann::json::parse(R"(["String", "bin/Reports.srb"])"),
              defaultOf(north, "/north/lot1.Plenwick:Rule:RuleFile"));
    EXPECT_EQ(nlohmann::json::parse(R"(["String", "Default$Lot"])"),
              defaultOf(north, "/north/lot1.Plenwick:Rule:StartRule"));
    EXPECT_EQ("Int", defaultOf(north, "/north/lot1.Plenwick:Rule:RandomSeed")[0]);
    EXPECT_EQ(nlohmann::json::parse(R"(["Double", "1.0"])"),
              defaultOf(north, "/north/lot1.Plenwick:Rule:User:my_attr"));
    EXPECT_EQ(nlohmann::json::parse(R"(["Double", "2.0"])"),
              defaultOf(north, "/north/lot1.Plenwick:Rule:User:my_attr_1"));
    EXPECT_EQ(nlohmann::json::parse(R"(["Double", "3.0"])"), defaultOf(north, "/north/lot1.Plenwick:Rule:User:_3d"));
    const nlohmann::json attributeFields = fields(north, "/north/lot1.Plenwick:Rule:User:_3d");
    EXPECT_EQ(nlohmann::json(true), attributeFields["custom"][1]);
    EXPECT_EQ("uniform", attributeFields["variability"]);

    // Reports' Lot ends in the leaves B, C and D, merged by material into one instance that carries the first value
    // of each key along every leaf's path.
    const nlohmann::json leaves = fields(north, "/north/lot1")["primChildren"];
    ASSERT_EQ(1u, leaves.size()) << leaves;
    for (const auto& leaf : leaves) {
      const std::string path = "/north/lot1/" + leaf.get<std::string>();
      EXPECT_EQ(nlohmann::json(true), fields(north, path)["instanceable"][1]) << path;
      EXPECT_EQ(nlohmann::json::parse(R"(["Token", "xformOp:transform"])"),
                nlohmann::json::array({"Token", defaultOf(north, path + ".xformOpOrder")[1][0]}))
          << path;
      const nlohmann::json matrix = defaultOf(north, path + ".xformOp:transform")[1];
      ASSERT_EQ(16u, matrix.size()) << path;
      // The generated leaves lie where the footprint was: the matrix only moves them back, to the centre-bottom
      // (2, 0, 3) plus (100, 0, 50).
      EXPECT_EQ(nlohmann::json::parse(R"(["102.0", "0.0", "53.0", "1.0"])"),
                nlohmann::json({matrix[12], matrix[13], matrix[14], matrix[15]}))
          << path;
      const nlohmann::json references = fields(north, path)["references"];
      ASSERT_EQ(1u, references["prepend"].size()) << references;
      EXPECT_EQ("../assets/generated.usdc", references["prepend"][0]["asset"]) << references;
      EXPECT_EQ("/generated/lot1/" + leaf.get<std::string>(), references["prepend"][0]["path"]) << references;
      EXPECT_EQ(nlohmann::json::parse(R"(["Double[]", ["10.0", "5.0", "20.0"]])"),
                defaultOf(north, path + ".Plenwick:Reports:area"));
      EXPECT_EQ(nlohmann::json::parse(R"(["String[]", ["lot", "c", "lot"]])"),
                defaultOf(north, path + ".Plenwick:Reports:kind"));
    }

    const nlohmann::json& south = run.layers.at("city/layers/south.usdc");
    EXPECT_EQ(nlohmann::json::parse(R"(["lot2", "lot4"])"), fields(south, "/south")["primChildren"]);
    // The box asset, resolved through the cache, is one prototype (named after its memory URI) for both instances.
    for (const char* lot : {"/south/lot2", "/south/lot4"}) {
      const nlohmann::json inserted = fields(south, lot)["primChildren"];
      ASSERT_EQ(1u, inserted.size()) << lot;
      const std::string path = std::string(lot) + "/" + inserted[0].get<std::string>();
      EXPECT_EQ(nlohmann::json(true), fields(south, path)["instanceable"][1]) << path;
      EXPECT_EQ(nlohmann::json::parse(R"({"prepend": [{"asset": "../assets/unknown.usdc", "offset": "0.0",
                                          "path": "/unknown", "scale": "1.0"}]})"),
                fields(south, path)["references"])
          << path;
    }
    expectLayerModel(run.layers.at("city/assets/unknown.usdc"), "unknown.usda");
    // The instance matrix places the prototype's box where the rule put it, moved back by (100, 0, 50): the box of
    // 1 x 2 x 3 fills the 4 x 6 footprint at x 10, scaled alike in y (numpy, row vectors times the matrix).
    const nlohmann::json matrix = defaultOf(south, "/south/lot2/Lot.xformOp:transform")[1];
    ASSERT_EQ(16u, matrix.size());
    std::string input;
    for (const auto& v : matrix)
      input += v.get<std::string>() + " ";
    const std::string box = vrdtest::runPython("import sys, numpy as np, itertools\n"
                                               "m = np.array([float(t) for t in sys.stdin.read().split()]).reshape(4, 4)\n"
                                               "c = np.array([[x, y, z, 1.0] for x, y, z in itertools.product((0, 1), "
                                               "(0, 2), (0, 3))]) @ m\n"
                                               "print(' '.join('%g' % v for v in list(c.min(0)[:3]) + "
                                               "list(c.max(0)[:3])))\n",
                                               input);
    EXPECT_EQ("110 0 50 114 6 56\n", box);
  }
  // three.js, the second reader, reads the prototype's crate layer: the box of 12 triangles in its own space. (It
  // reads no reference list from crate files, so it cannot compose the scene.)
  VRD_REQUIRE_PROGRAM(VRD_NODE_PROGRAM, "nodejs; scripts/install-deps.sh");
  const std::filesystem::path script = VRD_USD_LAYER_MESHES_SCRIPT;
  if (!std::filesystem::exists(script.parent_path() / "node_modules" / "three")) {
    if (vrdtest::isCI())
      FAIL() << "three.js missing: run npm ci in tools/oracles";
    GTEST_SKIP() << "three.js missing: run npm ci in tools/oracles";
  }
  EXPECT_EQ("mesh 12 0,0,0 1,2,3\n", vrdtest::runProgram(VRD_NODE_PROGRAM, {script.string(), prototypeFile}));
}

// Test the failures: an unknown start rule with errorFallback true gives lot1 its own geometry as one instance, with
// it false the run fails and lot1 gets no prim; a value the layer refuses fails the run even with errorFallback.
TEST_F(USDEncoderGenerate, FallbackAndWritingErrors) {
  VRD_REQUIRE_PYTHON_MODULE("lz4.block", "python3-lz4");
  GenerateRun run = generate(city(L"Default$Nowhere"), L"USDC", true);
  ASSERT_EQ(vrd::STATUS_OK, run.status);
  const nlohmann::json& north = run.layers.at("city/layers/north.usdc");
  ASSERT_EQ(1u, fields(north, "/north/lot1")["primChildren"].size()) << fields(north, "/north/lot1");
  EXPECT_EQ(nlohmann::json::parse(R"(["Double", "12.0"])"), defaultOf(north, "/north/lot1.Plenwick:Object:height"));

  const nlohmann::json& generated = run.layers.at("city/assets/generated.usdc");
  const std::string own = "/generated/lot1/" + fields(north, "/north/lot1")["primChildren"][0].get<std::string>();
  EXPECT_EQ(nlohmann::json::parse(R"(["Int[]", [4]])"), defaultOf(generated, own + "/mesh.faceVertexCounts"));

  run = generate(city(L"Default$Nowhere"), L"USDC", false);
  EXPECT_NE(vrd::STATUS_OK, run.status);
  if (run.layers.count("city/layers/north.usdc") != 0) {
    EXPECT_EQ(nlohmann::json::parse(R"(["lot3"])"), fields(run.layers.at("city/layers/north.usdc"), "/north")["primChildren"]);
  }

  usd::setValueRefusalForTests([](const std::string& what) { return what == "/Plenwick/Reports/area"; });
  run = generate(city(), L"USDC", true);
  EXPECT_NE(vrd::STATUS_OK, run.status);
}


// Test an initial shape whose tree keeps no leaf (NIL): its layer root and its prim with the metadata, no instance.
TEST_F(USDEncoderGenerate, InitialShapeWithoutLeaves) {
  VRD_REQUIRE_PYTHON_MODULE("lz4.block", "python3-lz4");
  std::vector<objtest::Footprint> f = city();
  f[0].ruleKey = L"bin/Bool.srb";
  f[0].startRule = L"Default$Flat";
  const GenerateRun run = generate(f);
  ASSERT_EQ(vrd::STATUS_OK, run.status);
  const nlohmann::json& north = run.layers.at("city/layers/north.usdc");
  EXPECT_EQ(nlohmann::json::parse(R"(["lot1", "lot3"])"), fields(north, "/north")["primChildren"]);
  EXPECT_EQ(nlohmann::json::parse(R"(["Token", "assembly"])"), fields(north, "/north/lot1")["kind"]);
  EXPECT_FALSE(fields(north, "/north/lot1").contains("primChildren")) << fields(north, "/north/lot1");
  EXPECT_EQ(nlohmann::json::parse(R"(["Double", "12.0"])"), defaultOf(north, "/north/lot1.Plenwick:Object:height"));
}
