//===- support/BuildingGeneration.h - A footprint generated into OBJ ------===//
//
// The end-to-end building tests run a start rule of one compiled fixture
// on the 20 x 10 footprint through vrd::generate, with the OBJ encoder
// linked into the test (which runs the static core), and measure what
// libassimp reads back.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_SUPPORT_BUILDINGGENERATION_H
#define VRD_TESTS_SUPPORT_BUILDINGGENERATION_H

#include "core/entrypoints/Runtime.h"

#include "support/ObjFaceMeasures.h"
#include "support/ObjGeneration.h"
#include "support/StaticObjRuntime.h"

#include "vrd/Init.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace objtest {

/// The fixture tests/data/srb/<fixture>.srb served as bin/<fixture>.srb.
class BuildingGenerateTest : public ::testing::Test {
protected:
  explicit BuildingGenerateTest(const std::string& fixture)
      : mFixture(fixture), mRuleKey(L"bin/" + std::wstring(fixture.begin(), fixture.end()) + L".srb") {}

  void SetUp() override {
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    mRuntime = initStaticCoreWithObj(status);
    ASSERT_EQ(status, vrd::STATUS_OK);
    mGeneration = std::make_unique<ObjGeneration>(std::vector<std::pair<std::wstring, std::string>>{
        {mRuleKey, std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/" + mFixture + ".srb"}});
  }
  void TearDown() override {
    mGeneration.reset();
    mRuntime = vrdx::VRDUtils::ObjectPtr<const vrd::Object>();
  }

  struct Run {
    std::vector<std::vector<Face>> mMeshes;
    std::string mPrinted;
  };

  /// \p startRule on the 20 x 10 footprint: the meshes read back, each a
  /// list of measured faces, and the print output.
  Run generate(const wchar_t* startRule) {
    Footprint lot = rectangle(0, 0, 20, 10);
    lot.ruleKey = mRuleKey;
    lot.startRule = startRule;
    const PrintedModel generated = generatePrintedObj(*mGeneration, lot);
    EXPECT_EQ(generated.errors, "");
    EXPECT_TRUE(generated.model.valid) << generated.model.error;
    Run run;
    run.mPrinted = generated.printed;
    for (const ReadMesh& mesh : generated.model.meshes) {
      run.mMeshes.emplace_back();
      for (const auto& corners : mesh.faces)
        run.mMeshes.back().push_back(measured(corners));
    }
    return run;
  }

  vrdx::VRDUtils::ObjectPtr<const vrd::Object> mRuntime;
  std::unique_ptr<ObjGeneration> mGeneration;
  std::string mFixture;
  std::wstring mRuleKey;
};

} // namespace objtest

#endif // VRD_TESTS_SUPPORT_BUILDINGGENERATION_H
