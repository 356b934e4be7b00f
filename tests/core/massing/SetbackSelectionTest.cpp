//===- tests/core/massing/SetbackSelectionTest.cpp - Edges from entries ---===//
#include "core/massing/SetbackFace.h"

#include "SetbackFixture.h"

#include "core/components/ComponentData.h"
#include "core/components/RunningRuleFixture.h"
#include "core/components/SetbackGeometry.h"
#include "core/splits/SplitNode.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

/// A running rule's processor and the component data of one square.
class SetbackSelection : public RunningRuleFixture {
protected:
  SetbackSelection() : mData(std::make_shared<ComponentData>()) {
    mData->mSources.push_back(std::make_unique<ComponentSource>(massingtest::flatFace(massingtest::kSquare), 0));
    SetbackGeometry::collectFaces(mData->mSources, 0, mData->mEdges);
    const util::Mesh& mesh = *mData->mSources[0]->mMesh;
    mHoles = std::make_unique<util::FaceHoleMap>(mesh.mHoles);
    mFace = std::make_unique<massing::SetbackFace>(mesh, *mHoles, 0, 0, 2, mTriangulator);
  }

  std::shared_ptr<ComponentData> mData;
  std::unique_ptr<util::FaceHoleMap> mHoles;
  util::Triangulator mTriangulator;
  std::unique_ptr<massing::SetbackFace> mFace;
};

// Test that predicate entries ask about a temporary edge shape on the stack
// for every edge no earlier group took, and leave the stack as they found
// it; the all selector takes the rest.
TEST_F(SetbackSelection, PredicateAndAllEntriesOnTheProcessor) {
  GC::CSplitNode yes;
  yes.mSelector = massing::kSetbackSelectorPred;
  yes.mValueConstant = 1.0;
  GC::CSplitNode no = yes;
  no.mValueConstant = 0.0;
  const size_t depth = mProcessor.mShapeStack.size();
  mFace->selectEdges(mProcessor, 0, massing::kSetbackSelectorIdx, 2.0, mData, nullptr, 0.02);
  mFace->selectEdges(mProcessor, 1, massing::kSetbackSelectorPred, 0.0, mData, &no, 0.02);
  EXPECT_TRUE(mFace->mGroupEdges[1].empty());
  mFace->selectEdges(mProcessor, 1, massing::kSetbackSelectorPred, 0.0, mData, &yes, 0.02);
  EXPECT_EQ((massing::GroupEdges{0, 1, 3}), mFace->mGroupEdges[1]);
  EXPECT_EQ(depth, mProcessor.mShapeStack.size());
  mFace->selectEdges(mProcessor, 1, massing::kSetbackSelectorAll, 0.0, mData, nullptr, 0.02);
  EXPECT_EQ((massing::GroupEdges{0, 1, 3}), mFace->mGroupEdges[1]);
}

} // namespace
