//===- tests/codecs/fbx/FBXEncoderDeadlockTest.cpp - The FBX lock between encoder calls ===//
//
// The FBX encoder with shape groups writes a scene after every initial shape
// while worker threads derive the next ones, and those workers decode an FBX
// asset (FbxInsert.srb's eight insertions per tree, uncached): the decoder takes the FBX
// lock. An encoder that kept the lock between its calls would deadlock here;
// CTest's timeout ends such a run.
//
//===----------------------------------------------------------------------===//
#include "FBXEmbeddedFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using fbxembedded::fbxWith;

/// The runtime over the built plug-ins.
class FBXEncoderDeadlock : public fbxembedded::EmbeddedDataTest {};

} // namespace

// Test that a generate call with four worker threads, three shapes inserting an uncached FBX asset eight times and the FBX
// encoder with shape groups finishes, with one FBX file holding the three shapes' nodes.
TEST_F(FBXEncoderDeadlock, WorkersDecodingFbxWhileTheEncoderWrites) {
  const std::string asset = fbxWith({});
  objtest::ObjGeneration generation(
      {{L"bin/FbxInsert.srb", std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/FbxInsert.srb"}},
      {{L"assets/tower.fbx", vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(asset.data()),
                                                          asset.size(), L".fbx")
                               ->wstring()}});
  std::vector<objtest::Footprint> lots;
  for (int i = 0; i < 3; ++i) {
    lots.push_back(objtest::rectangle(10.0 * i, 0, 10.0 * i + 4, 6, L"lot" + std::to_wstring(i)));
    lots.back().ruleKey = L"bin/FbxInsert.srb";
  }
  const auto shapes = generation.makeShapes(lots);
  std::vector<const vrd::InitialShape*> pointers;
  for (const auto& shape : shapes)
    pointers.push_back(shape.get());
  const objtest::Map options =
      objtest::validate(L"com.ostrell.vrd.codecs.FBXEncoder", objtest::makeMap([](vrd::AttributeMapBuilder& b) {
                          b.setBool(L"createShapeGroups", true);
                          b.setBool(L"includeMaterials", false);
                          b.setInt(L"memoryBudget", 0);
                        }).get());
  const objtest::Map generateOptions =
      objtest::makeMap([](vrd::AttributeMapBuilder& b) { b.setInt(L"numberWorkerThreads", 4); });
  const wchar_t* ids[] = {L"com.ostrell.vrd.codecs.FBXEncoder"};
  const vrd::AttributeMap* maps[] = {options.get()};
  vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> callbacks(vrd::MemoryOutputCallbacks::create());
  ASSERT_EQ(vrd::STATUS_OK, vrd::generate(pointers.data(), pointers.size(), nullptr, ids, 1, maps, callbacks.get(),
                                          nullptr, static_cast<const vrd::OcclusionSet*>(nullptr),
                                          generateOptions.get()));
  const std::vector<objtest::Block> blocks = objtest::blocksOf(*callbacks);
  ASSERT_EQ(1u, blocks.size());
  EXPECT_EQ(L"base_name.fbx", blocks[0].name);
  EXPECT_EQ((std::vector<size_t>{0, 1, 2}), blocks[0].initialShapes);
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFileFromMemory(blocks[0].bytes.data(), blocks[0].bytes.size(), 0, "fbx");
  ASSERT_NE(nullptr, scene) << importer.GetErrorString();
  EXPECT_EQ(3u, scene->mRootNode->mNumChildren);
  // Each shape holds eight instances of the asset's one quad.
  unsigned faces = 0;
  std::function<void(const aiNode*)> walk = [&](const aiNode* node) {
    for (unsigned k = 0; k < node->mNumMeshes; ++k)
      faces += scene->mMeshes[node->mMeshes[k]]->mNumFaces;
    for (unsigned i = 0; i < node->mNumChildren; ++i)
      walk(node->mChildren[i]);
  };
  walk(scene->mRootNode);
  EXPECT_EQ(24u, faces);
}
