//===- tests/core/shapeops/GeneratedFaces.h - Faces a fixture's rule writes ===//
//
// A runtime over the built plug-ins and a generation of one compiled rule
// fixture: the OBJ encoder writes the leaves into memory as generated, with
// vertices kept apart, and libassimp reads the faces back.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CORE_SHAPEOPS_GENERATEDFACES_H
#define VRD_TESTS_CORE_SHAPEOPS_GENERATEDFACES_H

#include "support/BuildTree.h"
#include "support/ObjGeneration.h"

#include "util/StringConversion.h"

#include "vrd/Init.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace objtest {

class GeneratedFacesTest : public ::testing::Test {
protected:
  /// Over tests/data/srb/\p fixture.srb, known to rules as bin/\p fixture.srb.
  explicit GeneratedFacesTest(std::string fixture) : mFixture(std::move(fixture)) {}

  void SetUp() override {
    const std::wstring dir = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
    const wchar_t* paths[] = {dir.c_str()};
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    mRuntime = vrdx::VRDUtils::ObjectPtr<const vrd::Object>(vrd::init(paths, 1, vrd::LOG_WARNING, &status));
    ASSERT_EQ(vrd::STATUS_OK, status);
    mGeneration = std::make_unique<ObjGeneration>(std::vector<std::pair<std::wstring, std::string>>{
        {ruleKey(), std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/" + mFixture + ".srb"}});
  }
  void TearDown() override {
    mGeneration.reset();
    mRuntime = vrdx::VRDUtils::ObjectPtr<const vrd::Object>();
  }

  std::wstring ruleKey() const { return L"bin/" + util::toUTF16FromUTF8(mFixture) + L".srb"; }

  /// The faces of the model generated from \p footprint, mesh after mesh.
  std::vector<std::vector<aiVector3D>> generateFaces(const Footprint& footprint) {
    const FixedClock clock;
    const std::vector<Block> blocks = mGeneration->generateBlocks({footprint}, [](vrd::AttributeMapBuilder& o) {
      (void)o.setString(L"meshGranularity", L"AS_GENERATED");
      (void)o.setBool(L"mergeVertices", false);
    });
    std::wstring objName;
    for (const Block& block : blocks)
      if (block.name.size() > 4 && block.name.compare(block.name.size() - 4, 4, L".obj") == 0)
        objName = block.name;
    EXPECT_FALSE(objName.empty());
    const ReadModel model = readObj(blocks, objName);
    EXPECT_TRUE(model.valid) << model.error;
    std::vector<std::vector<aiVector3D>> faces;
    for (const ReadMesh& mesh : model.meshes)
      faces.insert(faces.end(), mesh.faces.begin(), mesh.faces.end());
    return faces;
  }

private:
  std::string mFixture;
  vrdx::VRDUtils::ObjectPtr<const vrd::Object> mRuntime;
  std::unique_ptr<ObjGeneration> mGeneration;
};

} // namespace objtest

#endif // VRD_TESTS_CORE_SHAPEOPS_GENERATEDFACES_H
