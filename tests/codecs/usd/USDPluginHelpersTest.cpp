//===- tests/codecs/usd/USDPluginHelpersTest.cpp - Warnings, tables and the stage map ===//
#include "TempDir.h"

#include "codecs/usd/USDPluginHelpers.h"
#include "codecs/usd/usdio/ShadeQueries.h"

#include "core/logging/RecordingLogHandler.h"
#include "support/OptionTexts.h"
#include "support/PythonOracle.h"
#include "support/TestLocales.h"

#include "vrdx/StatusException.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// Test the two UV tables against each other: every input's set has its own primvar, unknown inputs and sets fall
// back to set 0 and "uv0".
TEST(USDPluginHelpers, UVTables) {
  const std::vector<std::pair<std::string, uint32_t>> inputs = {
      {"diffuseColor", 0}, {"opacity", 4},   {"normal", 5},   {"emissiveColor", 6}, {"occlusion", 7},
      {"roughness", 8},    {"metallic", 9},  {"specularColor", 0}, {"", 0}, {"Metallic", 0}};
  for (const auto& [input, set] : inputs) {
    EXPECT_EQ(set, usd::uvSetForShaderInput(input)) << input;
    EXPECT_EQ("uv" + std::to_string(set), usd::defaultUVPrimvarNames()[usd::compactUVSetIndex(set)]) << input;
  }
  const size_t compact[] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0};
  for (uint32_t set = 0; set < 12; ++set)
    EXPECT_EQ(compact[set], usd::compactUVSetIndex(set)) << set;
  EXPECT_EQ(0u, usd::compactUVSetIndex(0xFFFFFFFFu));

  std::vector<std::wstring> names;
  usd::ensureName(names);
  EXPECT_EQ(std::vector<std::wstring>{L"unknown"}, names);
  names = {L""};
  usd::ensureName(names);
  EXPECT_EQ(std::vector<std::wstring>{L""}, names);
}

// Test that the stage map orders its paths element by element, where character order disagrees.
TEST(USDPluginHelpers, StageMapOrdersByPath) {
  EXPECT_TRUE(usd::PathOrder()(L"/a/b", L"/a-b"));
  EXPECT_FALSE(usd::PathOrder()(L"/a-b", L"/a/b"));
  EXPECT_FALSE(usd::PathOrder()(L"/a//b", L"/a/b"));
  EXPECT_FALSE(usd::PathOrder()(L"/a/b", L"/a//b"));
}

// Test the stage map: one stage per path, created once, set to metres and Y up on every call; every saved layer
// reads back (crate reader) with metersPerUnit 1 and upAxis "Y"; saving empties the map; a lookup that may not
// create answers null; a stage that cannot be created logs its path and throws status 43.
TEST(USDPluginHelpers, StagesAreCreatedOnceAndSavedInMetresYUp) {
  usdtest::TempDir dir;
  usd::StageMap stages;
  const std::wstring a = dir.path().wstring() + L"/b.usdc";
  const std::wstring b = dir.path().wstring() + L"/a.usdc";
  const std::shared_ptr<usdio::Stage> first = usd::getStageForLayer(stages, a);
  ASSERT_TRUE(first);
  first->setUpAxis("Z");
  EXPECT_EQ(first, usd::getStageForLayer(stages, a));
  EXPECT_TRUE(usd::getStageForLayer(stages, b));
  EXPECT_FALSE(usd::getStageForLayer(stages, dir.path().wstring() + L"/c.usdc", false));
  EXPECT_EQ(2u, stages.size());
  EXPECT_EQ(b, stages.begin()->first);
  usd::saveAllStages(stages);
  EXPECT_TRUE(stages.empty());

  {
    vrdtest::RecordingLogHandler log;
    vrdtest::ScopedLogHandler scoped(log, vrd::LOG_ERROR);
    const std::wstring missing = dir.path().wstring() + L"/missing/x.usdc";
    try {
      usd::getStageForLayer(stages, missing);
      ADD_FAILURE() << "no exception";
    } catch (const vrdx::StatusException& e) {
      EXPECT_EQ(vrd::STATUS_ENCODE_FAILED, e.getStatus());
    }
    const std::vector<std::wstring> texts = log.texts();
    ASSERT_EQ(1u, texts.size());
    EXPECT_NE(std::wstring::npos, texts[0].find(L"Failed to create USD stage with path '" + missing + L"'"))
        << texts[0];
    EXPECT_TRUE(stages.empty());
  }

  VRD_REQUIRE_PYTHON_MODULE("lz4.block", "python3-lz4");
  for (const char* name : {"a.usdc", "b.usdc"}) {
    const std::pair<int, std::string> run = usdtest::runOracleScript(VRD_CRATE_READER_SCRIPT, {dir.file(name)});
    ASSERT_EQ(0, run.first) << run.second;
    const nlohmann::json fields = nlohmann::json::parse(run.second)["/"]["fields"];
    EXPECT_EQ(nlohmann::json::parse(R"(["Double", "1.0"])"), fields["metersPerUnit"]) << run.second;
    EXPECT_EQ(nlohmann::json::parse(R"(["Token", "Y"])"), fields["upAxis"]) << run.second;
  }
}

// Test the warning lines: the first without a line feed, the next after one; a null C string as "(null)";
// integers in decimal whatever the global locale; UTF-8 narrow text as its characters; wide text as it is.
TEST(USDPluginHelpers, WarningLinesJoinWithLineFeeds) {
  std::wstring warnings;
  usd::WarningFormatter(&warnings, "Ignoring USD mesh at %1%, reason: %2%") % std::string("/World/a") %
      static_cast<const char*>(nullptr);
  EXPECT_EQ(L"Ignoring USD mesh at /World/a, reason: (null)", warnings);
  usd::WarningFormatter(&warnings, "second %1%") % std::wstring(L"line");
  EXPECT_EQ(L"Ignoring USD mesh at /World/a, reason: (null)\nsecond line", warnings);

  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  const vrdtest::ScopedGlobalLocale guard(*german);
  std::wstring numbers;
  usd::WarningFormatter(&numbers, "%1% faces, %2% of %3%, %4%") % 1234567 % uint64_t(18446744073709551615ULL) %
      size_t(4096) % int64_t(-12345);
  EXPECT_EQ(L"1234567 faces, 18446744073709551615 of 4096, -12345", numbers);

  std::wstring narrow;
  usd::WarningFormatter(&narrow, "\xc3\xbc %1%") % "gr\xc3\xbcn";
  EXPECT_EQ(L"\u00fc gr\u00fcn", narrow);
  EXPECT_EQ(6u, narrow.size());
}

// Test a formatter without a target: its message goes to the log at warning level; and one short of arguments
// logs an error instead of throwing from its destructor.
TEST(USDPluginHelpers, WarningWithoutTargetIsLogged) {
  vrdtest::RecordingLogHandler log;
  vrdtest::ScopedLogHandler scoped(log, vrd::LOG_WARNING);
  usd::WarningFormatter(nullptr, "Ignoring USD mesh at %1%, reason: %2%") % "/World/a" % "no points";
  std::wstring target;
  usd::WarningFormatter(&target, "%1% and %2%") % "one";
  const auto records = log.records();
  ASSERT_EQ(2u, records.size());
  EXPECT_EQ(L"Ignoring USD mesh at /World/a, reason: no points", records[0].text);
  EXPECT_EQ(vrd::LOG_WARNING, records[0].level);
  EXPECT_EQ(vrd::LOG_ERROR, records[1].level);
  EXPECT_EQ(0u, records[1].text.rfind(L"USD: malformed warning text: ", 0)) << vrdtest::utf8Text(records[1].text.c_str());
  EXPECT_EQ(L"", target);
}

// Test package-relative asset paths turned into keys, nested packages included; other paths unchanged.
TEST(USDPluginHelpers, PackageRelativePathsFlatten) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"C:/data/a.png", L"C:/data/a.png"},
      {L"a.usdz[b.png]", L"a.usdz/b.png"},
      {L"outer.usdz[inner.usdz[a.png]]", L"outer.usdz/inner.usdz/a.png"},
      {L"scene.usdz[textures/wall.png]", L"scene.usdz/textures/wall.png"},
      {L"/p/a b.usdz[t/\u00fc.png]", L"/p/a b.usdz/t/\u00fc.png"},
      {L"", L""},
  };
  for (const auto& [path, key] : cases)
    EXPECT_EQ(std::wstring(key), usd::flattenPackageRelativePath(path)) << vrdtest::utf8Text(path);
}

// Test the texture-key table: its nine keys, no key with set 2, and a miss as std::out_of_range.
TEST(USDPluginHelpers, TextureUVSets) {
  const std::map<std::wstring, uint32_t> expected = {
      {L"diffuseMap", 0},  {L"bumpMap", 1},      {L"specularMap", 3},  {L"opacityMap", 4}, {L"normalMap", 5},
      {L"emissiveMap", 6}, {L"occlusionMap", 7}, {L"roughnessMap", 8}, {L"metallicMap", 9}};
  EXPECT_EQ(expected, usd::textureUVSets());
  for (const auto& [key, set] : expected)
    EXPECT_EQ(set, usd::textureUVSets().at(key)) << vrdtest::utf8Text(key.c_str());
  EXPECT_THROW(usd::textureUVSets().at(L"dirtMap"), std::out_of_range);
  EXPECT_EQ(&usd::textureUVSets(), &usd::textureUVSets());
}

// Test the order in which saveAllStages saves, recorded by a save that fails: the stages before it in the map's
// path order are written, those after it are still the empty files createNew left.
TEST(USDPluginHelpers, StagesSaveInPathOrder) {
  usdtest::TempDir dir;
  std::filesystem::create_directory(dir.path() / "x");
  // Element order puts x/y first, character order x-y ('-' before '/').
  const std::vector<std::filesystem::path> ordered = {dir.path() / "a.usda", dir.path() / "x" / "y.usda",
                                                      dir.path() / "x-y.usda", dir.path() / "z.usda"};
  for (size_t failing = 0; failing < ordered.size(); ++failing) {
    SCOPED_TRACE(failing);
    usd::StageMap stages;
    for (size_t i = ordered.size(); i-- > 0;)
      ASSERT_TRUE(usd::getStageForLayer(stages, ordered[i].wstring()));
    std::filesystem::remove(ordered[failing]);
    std::filesystem::create_directory(ordered[failing]);
    EXPECT_THROW(usd::saveAllStages(stages), std::runtime_error);
    EXPECT_EQ(ordered.size(), stages.size());
    for (size_t i = 0; i < ordered.size(); ++i) {
      if (i == failing)
        continue;
      EXPECT_EQ(i < failing, std::filesystem::file_size(ordered[i]) > 0) << ordered[i];
    }
    std::filesystem::remove(ordered[failing]);
    for (const auto& path : ordered)
      std::filesystem::remove(path);
  }
}

namespace {

// A material whose surface reads a texture, a constant, an interface input and a node graph's output.
const char* const kShaderNetwork = R"(#usda 1.0
def Material "Look"
{
    float inputs:shared = 0.5
    token outputs:surface.connect = </Look/Surface.outputs:surface>

    def Shader "Surface"
    {
        uniform token info:id = "UsdPreviewSurface"
        color3f inputs:diffuseColor.connect = </Look/Texture.outputs:rgb>
        float inputs:roughness.connect = </Look.inputs:shared>
        float inputs:metallic = 0
        float inputs:opacity.connect = </Look/Graph.outputs:a>
        float inputs:occlusion.connect = </Look/Missing.outputs:r>
        token outputs:surface
    }

    def Shader "Texture"
    {
        uniform token info:id = "UsdUVTexture"
        asset inputs:file = @tex/wall.png@
        float2 inputs:st.connect = </Look/Reader.outputs:result>
        float3 outputs:rgb
    }

    def Shader "Reader"
    {
        uniform token info:id = "UsdPrimvarReader_float2"
        string inputs:varname = "st"
        float2 outputs:result
    }

    def NodeGraph "Graph"
    {
        float outputs:a
    }
}
)";

} // namespace

// Test the shader-graph helpers on a network read from USDA: a texture's "file" input, none for other shaders;
// the shader behind a connection, none behind an interface input, a node graph, a missing prim or no connection.
TEST(USDPluginHelpers, ShaderGraphHelpers) {
  usdtest::TempDir dir;
  std::ofstream(dir.file("look.usda")) << kShaderNetwork;
  const std::unique_ptr<usdio::Stage> stage = usdio::Stage::open(dir.file("look.usda"));
  ASSERT_TRUE(stage);
  const auto prim = [&](const char* path) { return stage->getPrim(usdio::Path::parse(path)); };
  const usdio::StagePrim surface = prim("/Look/Surface");
  const usdio::StagePrim texture = prim("/Look/Texture");
  ASSERT_TRUE(surface && texture);

  const usdio::Attribute file = usd::getTextureFileInput(texture);
  ASSERT_TRUE(file);
  EXPECT_EQ("inputs:file", file.getName());
  EXPECT_EQ(texture, file.getPrim());
  EXPECT_FALSE(usd::getTextureFileInput(surface));
  EXPECT_FALSE(usd::getTextureFileInput(prim("/Look/Reader")));
  EXPECT_FALSE(usd::getTextureFileInput(usdio::StagePrim()));

  EXPECT_EQ(texture, usd::getConnectedShader(usdio::getInput(surface, "diffuseColor")));
  EXPECT_EQ(prim("/Look/Reader"), usd::getConnectedShader(usdio::getInput(texture, "st")));
  const struct {
    const char* input;
    const char* why;
  } none[] = {{"roughness", "a material interface input"},
              {"opacity", "a node graph's output"},
              {"occlusion", "a prim that does not exist"},
              {"metallic", "no connection"}};
  for (const auto& c : none)
    EXPECT_FALSE(usd::getConnectedShader(usdio::getInput(surface, c.input))) << c.why;
  EXPECT_FALSE(usd::getConnectedShader(usdio::getOutput(surface, "surface"))) << "an output";
  EXPECT_FALSE(usd::getConnectedShader(usdio::Attribute())) << "an invalid input";
}
