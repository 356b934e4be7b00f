//===- tests/core/processor/ReplaceShapeGeometryTest.cpp - Cut pieces to a successor ===//
#include "core/processor/Processor.h"
#include "core/processor/ProcessorFixtures.h"
#include "core/shapes/Shape.h"
#include "core/tracking/GTNode.h"
#include "core/tracking/MeshTracker.h"

#include "support/MeshFixtures.h"

#include "util/Mesh.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using V = util::Vector3<double>;

/// What the successor saw of its shape.
struct Seen {
  V mScopeSize;
  V mScopePosition;
  std::string mName;
  std::size_t mMeshes = 0;
  GTNode* mNode = nullptr;
  double mArgument = 0;
};

std::vector<std::unique_ptr<util::Mesh>> twoPieces() {
  std::vector<std::unique_ptr<util::Mesh>> meshes;
  meshes.push_back(
      std::make_unique<util::Mesh>(vrdtest::polygonMesh({V(2, 0, 1), V(2, 0, 3), V(4, 0, 3), V(4, 0, 1)})));
  meshes.push_back(nullptr);
  meshes.push_back(
      std::make_unique<util::Mesh>(vrdtest::polygonMesh({V(5, 1, 1), V(5, 1, 2), V(7, 1, 2), V(7, 1, 1)})));
  return meshes;
}

} // namespace

// Test the child the successor runs on: its scope is the box of the new
// meshes, its proxy carries the given name and holds the meshes, the
// parent's generator advanced once, the rule's argument reached the
// sequence; without a tracking parent no tracking node is made, with one
// the child gets one child node of it sharing its mesh tracker.
TEST(ReplaceShapeGeometryTest, TheSuccessorRunsOnTheNewGeometry) {
  for (const bool tracked : {false, true}) {
    SCOPED_TRACE(tracked ? "tracked" : "untracked");
    vrdproc::OpSeqModel m;
    Seen seen;
    vrdproc::TestProcessor processor(vrdproc::makeContext(), [&](Processor& p) {
      const Shape& child = *p.mShapeStack.top(false);
      seen.mScopeSize = child.mScopeSize;
      seen.mScopePosition = child.mScopePosition;
      seen.mName = child.mGeometry->mName;
      seen.mMeshes = child.mGeometry->mMeshes.size();
      seen.mNode = child.mGTNode.get();
      seen.mArgument = p.mOperandStack.doubleAt(p.mFrameStack.back()->localIndexFor(0, OperandStack::DOUBLE));
      p.returnFromMethod();
    });
    auto current = std::make_unique<Shape>();
    current->mRandom.seed(99);
    RandomGenerator expected = current->mRandom;
    expected.childSeed();
    Shape* parent = current.get();
    processor.mShapeStack.push(std::move(current));
    processor.mOperandStack.pushDouble(4.5);
    processor.callMethod(m.rule);

    std::shared_ptr<GTNode> trackingParent;
    if (tracked)
      trackingParent = std::make_shared<GTNode>(MeshTrackerPtr(new MeshTracker()));
    std::vector<std::unique_ptr<util::Mesh>> meshes = twoPieces();
    processor.replaceShapeGeometry(1, meshes, "InnerRectangle", trackingParent);

    EXPECT_EQ(seen.mScopeSize, V(5, 1, 2));
    EXPECT_EQ(seen.mScopePosition, V(2, 0, 1));
    EXPECT_EQ(seen.mName, "InnerRectangle");
    EXPECT_EQ(seen.mMeshes, 2u) << "the null entry is skipped";
    EXPECT_EQ(seen.mArgument, 4.5);
    EXPECT_EQ(parent->mRandom.mState, expected.mState) << "the parent's generator advanced once";
    for (const auto& mesh : meshes)
      EXPECT_EQ(mesh, nullptr) << "the meshes went to the geometry";
    EXPECT_EQ(processor.mShapeStack.size(), 1u);
    if (tracked) {
      ASSERT_EQ(trackingParent->mChildren.size(), 1u);
      EXPECT_EQ(seen.mNode, trackingParent->mChildren[0].get());
      EXPECT_EQ(trackingParent->mChildren[0]->mMeshTracker, trackingParent->mMeshTracker);
    } else {
      EXPECT_EQ(seen.mNode, nullptr);
    }
  }
}
