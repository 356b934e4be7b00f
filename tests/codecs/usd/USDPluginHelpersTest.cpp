//===- tests/codecs/usd/USDPluginHelpersTest.cpp - UV tables and the stage map ===//
#include "TempDir.h"

#include "codecs/usd/USDPluginHelpers.h"

#include "core/logging/RecordingLogHandler.h"
#include "support/PythonOracle.h"

#include "vrdx/StatusException.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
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
