//===- tests/core/components/CompSplitTest.cpp ----------------------------===//
//
// comp on a processor's current shape with patterns built entry by entry;
// the children are recorded as their successor would see them: entry,
// comp.sel, comp.index, comp.total, the normal of their first face, their
// proxy name and trim planes.
//
//===----------------------------------------------------------------------===//
#include "core/components/CompSplit.h"

#include "core/components/CompBlindData.h"
#include "core/components/ComponentExtraction.h"
#include "core/components/ComponentGeometry.h"
#include "core/components/ComponentRows.h"
#include "core/components/RunningRuleFixture.h"
#include "core/logging/RecordingLogHandler.h"
#include "core/processor/BuiltinDispatch.h"
#include "core/processor/InlineContext.h"
#include "core/processor/SRTracker.h"
#include "core/shapes/Shape.h"
#include "core/splits/SplitNode.h"
#include "core/tracking/GTNSubdivision.h"
#include "core/tracking/GTNode.h"
#include "support/MeshFixtures.h"
#include "util/RuntimeErrorST.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace compsplittest {

using Vec = util::Vector3<double>;

constexpr int32_t kV = 0, kE = 2, kF = 4, kH = 7;
constexpr int32_t kIdx = 0, kFront = 1, kTop = 5, kBottom = 6, kSide = 11, kAll = 12, kBorder = 13, kEave = 15,
                  kPred = 48;

struct Child {
  int32_t mOpSeq, mSel, mIndex, mTotal;
  size_t mFaces;
  Vec mNormal;
  std::string mProxy;
  size_t mTrimPlanes;
};

struct Entry {
  int32_t mSelector;
  double mValue = 0.0;
  int32_t mCombine = GC::COMBINE_SEPARATE;
};

std::shared_ptr<GC::CSplitNode> pattern(const std::vector<Entry>& entries) {
  auto root = std::make_shared<GC::CSplitNode>();
  int32_t opSeq = 0;
  for (const Entry& e : entries) {
    auto node = std::make_shared<GC::CSplitNode>();
    node->mSelector = e.mSelector;
    node->mValueConstant = e.mValue;
    node->mCombineOperator = e.mCombine;
    node->mOpSeq = opSeq++;
    root->addChild(node);
  }
  return root;
}

class CompSplitFixture : public RunningRuleFixture {
protected:
  void setMeshes(std::vector<util::Mesh*> meshes) {
    shape().setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("g", meshes)));
    shape().fitScopeToGeometry(false);
  }

  std::vector<Child> comp(int32_t kind, const std::vector<Entry>& entries, bool align = false) {
    std::vector<Child> children;
    compSplit(mProcessor, kind, align, *pattern(entries), [&children](Shape& child, int32_t opSeq) {
      const util::Mesh* mesh = child.mGeometry->mMeshes.empty() ? nullptr : child.mGeometry->mMeshes.front();
      size_t faces = 0;
      for (const util::Mesh* m : child.mGeometry->mMeshes)
        faces += m->mFaces.size();
      const Vec normal = mesh != nullptr && !mesh->mFaces.empty() ? mesh->mFaces.front().mNormal : Vec();
      children.push_back({opSeq, child.mCompSel, child.mCompIndex, child.mCompTotal, faces, normal,
                          child.mGeometry->mName, child.mTrimPlanes.size()});
    });
    return children;
  }
};

// Test that each face goes to the first entry selecting it: front the
// front face, side the other three, all only top and bottom.
TEST_F(CompSplitFixture, FirstEntryTakesTheComponent) {
  setMeshes({new util::Mesh(vrdtest::boxMesh({0, 0, 0}, {1, 1, 1}))});
  const Vec scopeBefore = shape().mScopeSize;
  const GeometryAssetProxy* geometryBefore = shape().mGeometry.get();
  const std::vector<Child> children = comp(kF, {{kFront}, {kSide}, {kAll}});
  ASSERT_EQ(6u, children.size());
  EXPECT_EQ(0, children[0].mOpSeq);
  EXPECT_EQ(Vec(0, 0, 1), children[0].mNormal);
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(1, children[i].mOpSeq);
    EXPECT_EQ(kSide, children[i].mSel);
    EXPECT_EQ(int32_t(i - 1), children[i].mIndex);
    EXPECT_EQ(3, children[i].mTotal);
    EXPECT_EQ(0.0, children[i].mNormal.y);
    EXPECT_NE(1.0, children[i].mNormal.z);
  }
  for (size_t i = 4; i < 6; ++i) {
    EXPECT_EQ(2, children[i].mOpSeq);
    EXPECT_EQ(1.0, std::fabs(children[i].mNormal.y));
    EXPECT_EQ(4u, children[i].mTrimPlanes) << "comp(f) children get trim planes";
    EXPECT_EQ("from component split", children[i].mProxy);
  }
  EXPECT_EQ(scopeBefore, shape().mScopeSize);
  EXPECT_EQ(geometryBefore, shape().mGeometry.get());
  ASSERT_EQ(1u, mProcessor.mOccluderShapes.size());
  EXPECT_EQ(1u, mProcessor.mOccluderShapes.at(L"").size()) << "one copy under the empty label";
  EXPECT_TRUE(warnings().empty());
}

// Test idx: rounding half to even, wrapping both ways, an index already
// used, and values that are no integer at all.
TEST_F(CompSplitFixture, IndexEntries) {
  setMeshes({new util::Mesh(vrdtest::boxMesh({0, 0, 0}, {1, 1, 1}))});
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const std::vector<Entry> byIndex[] = {
      {{kIdx, 2.5}, {kIdx, 2.0}},  // 2.5 is 2: the second entry finds it used
      {{kIdx, -1.0}, {kIdx, 5.0}}, // -1 is 5: used again
      {{kIdx, 7.0}, {kIdx, 1.0}},  // n + 1 is 1
      {{kIdx, nan}, {kIdx, inf}, {kIdx, -inf}, {kIdx, 1e300}},
  };
  const std::vector<size_t> expected[] = {{0}, {0}, {0}, {}};
  for (size_t c = 0; c < 4; ++c) {
    const std::vector<Child> children = comp(kF, byIndex[c]);
    std::vector<size_t> entries;
    for (const Child& child : children)
      entries.push_back(static_cast<size_t>(child.mOpSeq));
    EXPECT_EQ(expected[c], entries) << c;
    for (const Child& child : children) {
      EXPECT_EQ(0, child.mIndex);
      EXPECT_EQ(1, child.mTotal);
    }
  }
  // Which face: 2.5, 2 and -2 + 6 pick the same one.
  const Vec two = comp(kF, {{kIdx, 2.5}})[0].mNormal;
  EXPECT_EQ(two, comp(kF, {{kIdx, 2.0}})[0].mNormal);
  EXPECT_EQ(two, comp(kF, {{kIdx, -4.0}})[0].mNormal);
  EXPECT_EQ(comp(kF, {{kIdx, 1.0}})[0].mNormal, comp(kF, {{kIdx, 7.0}})[0].mNormal);
  EXPECT_EQ(comp(kF, {{kIdx, 5.0}})[0].mNormal, comp(kF, {{kIdx, -1.0}})[0].mNormal);
}

// Test COMBINE (one child of all, no trim planes) and CONNECT (one child
// per connected set) on two boxes apart in one mesh.
TEST_F(CompSplitFixture, CombineAndConnect) {
  util::Mesh boxes = vrdtest::boxMesh({0, 0, 0}, {1, 1, 1});
  boxes.append(vrdtest::boxMesh({3, 0, 0}, {4, 1, 1}), false, false);
  setMeshes({new util::Mesh(boxes)});
  std::vector<Child> children = comp(kF, {{kAll, 0.0, GC::COMBINE_COMBINE}}, true);
  ASSERT_EQ(1u, children.size());
  EXPECT_EQ(12u, children[0].mFaces);
  EXPECT_EQ(0, children[0].mIndex);
  EXPECT_EQ(1, children[0].mTotal);
  EXPECT_EQ(kAll, children[0].mSel);
  EXPECT_EQ("from comp split", children[0].mProxy);
  EXPECT_EQ(0u, children[0].mTrimPlanes);

  children = comp(kF, {{kAll, 0.0, GC::COMBINE_CONNECT}});
  ASSERT_EQ(2u, children.size());
  for (int32_t j = 0; j < 2; ++j) {
    EXPECT_EQ(6u, children[j].mFaces);
    EXPECT_EQ(j, children[j].mIndex);
    EXPECT_EQ(2, children[j].mTotal);
  }
  // Only the top faces: two sets of one.
  children = comp(kF, {{kTop, 0.0, GC::COMBINE_CONNECT}, {kBottom, 0.0, GC::COMBINE_COMBINE}});
  ASSERT_EQ(3u, children.size());
  EXPECT_EQ(1u, children[0].mFaces);
  EXPECT_EQ(2, children[0].mTotal);
  EXPECT_EQ(2u, children[2].mFaces);
}

// Test the preparation warnings: roof-edge selectors only for comp(e),
// border and inside not for comp(h), each said once.
TEST_F(CompSplitFixture, PreparationWarnings) {
  setMeshes({new util::Mesh(vrdtest::boxMesh({0, 0, 0}, {1, 1, 1}))});
  comp(kE, {{kEave}, {kAll}});
  EXPECT_TRUE(warnings().empty());
  comp(kF, {{kEave}, {kEave + 3}, {kAll}});
  EXPECT_EQ((std::vector<std::wstring>{L"comp(f) does not support roof edge selectors; ignoring selector."}),
            warnings());
  mProcessor.mErrors.clear();
  comp(kH, {{kBorder}});
  EXPECT_EQ((std::vector<std::wstring>{L"comp(h) does not support border and inside selectors; ignoring selector."}),
            warnings());
}

// Test comp(h) in a nested derivation that selects or modifies: a warning
// and nothing else.
TEST_F(CompSplitFixture, HolesRefusedWhenSelectingInline) {
  setMeshes({new util::Mesh(vrdtest::boxMesh({0, 0, 0}, {1, 1, 1}))});
  for (int32_t mode : {2, 3}) {
    mProcessor.mErrors.clear();
    InlineContext batch(&shape(), mode, 1, 0);
    mProcessor.mBatch = &batch;
    EXPECT_TRUE(comp(kH, {{kAll}}).empty());
    EXPECT_EQ((std::vector<std::wstring>{L"modify(h) is not supported; ignoring operation."}), warnings());
    EXPECT_TRUE(mProcessor.mOccluderShapes.empty());
    mProcessor.mBatch = nullptr;
  }
}

// Test no components (a log record, no rule warning) and empty geometry
// (nothing at all).
TEST_F(CompSplitFixture, NoComponentsAndNoGeometry) {
  vrdtest::RecordingLogHandler handler;
  vrdtest::ScopedLogHandler scope(handler);
  util::Mesh points("p", std::vector<Vec>{{0, 0, 0}, {1, 1, 1}}, std::vector<util::MeshFace>{});
  points.mPoints = {util::MeshFace(0u, Vec(0, 1, 0)), util::MeshFace(1u, Vec(0, 1, 0))};
  setMeshes({new util::Mesh(points)});
  EXPECT_TRUE(comp(kE, {{kAll}}).empty());
  EXPECT_TRUE(warnings().empty());
  const auto records = handler.textsStartingWith(L"Rule ");
  ASSERT_EQ(1u, records.size());
  EXPECT_NE(std::wstring::npos, records[0].find(L"Rule 'Lot$Start()V' : comp split: no components selected."));
  EXPECT_EQ(2u, comp(kV, {{kAll}}).size()) << "points are vertices";

  handler.clear();
  mProcessor.mOccluderShapes.clear();
  setMeshes({});
  EXPECT_TRUE(comp(kF, {{kAll}}).empty());
  EXPECT_TRUE(handler.textsStartingWith(L"Rule ").empty());
  EXPECT_TRUE(mProcessor.mOccluderShapes.empty());
}

// Test the tracker nodes: one for the operation with one per entry below
// it, and with empty geometry the operation's node alone, opened and
// closed, the tracker back at its root.
TEST_F(CompSplitFixture, TrackerNodes) {
  mProcessor.mSRTracker = std::make_unique<SRTracker>(nullptr, false);
  SRTrackerNode* root = mProcessor.mSRTracker->newRoot();
  setMeshes({new util::Mesh(vrdtest::boxMesh({0, 0, 0}, {1, 1, 1}))});
  EXPECT_EQ(6u, comp(kF, {{kTop}, {kAll}}).size());
  ASSERT_EQ(1u, root->mChildren.size());
  const SRTrackerNode* operation = root->mChildren[0];
  EXPECT_EQ(SRTracker::KIND_OPERATION, operation->mKind);
  EXPECT_EQ(1, operation->mClosed);
  EXPECT_EQ(2u, operation->mChildren.size()) << "one node per entry";
  EXPECT_EQ(root, mProcessor.mSRTracker->mCurrent);

  mProcessor.mOccluderShapes.clear();
  setMeshes({});
  EXPECT_TRUE(comp(kF, {{kTop}, {kAll}}).empty());
  ASSERT_EQ(2u, root->mChildren.size());
  EXPECT_EQ(SRTracker::KIND_OPERATION, root->mChildren[1]->mKind);
  EXPECT_EQ(1, root->mChildren[1]->mClosed);
  EXPECT_TRUE(root->mChildren[1]->mChildren.empty()) << "no entry nodes without geometry";
  EXPECT_EQ(root, mProcessor.mSRTracker->mCurrent);
  EXPECT_TRUE(mProcessor.mOccluderShapes.empty());
}

// Test comp on a tracked shape: a subdivision node below the shape's node
// with one node per child, each child tracked while it is derived; inside
// a nested derivation that selects or modifies the subdivision restores
// the unused parts and the derivation recomposes from then on, other
// modes stay as they were.
TEST_F(CompSplitFixture, TrackedShapes) {
  setMeshes({new util::Mesh(vrdtest::boxMesh({0, 0, 0}, {1, 1, 1}))});
  for (int32_t mode : {-1, 0, 2, 3}) {
    shape().setGTNode(std::make_shared<GTNode>(MeshTrackerPtr()));
    const std::shared_ptr<GTNode> node = shape().mGTNode;
    InlineContext batch(&shape(), mode, 1, 0);
    mProcessor.mBatch = mode < 0 ? nullptr : &batch;
    std::vector<const GTNode*> tracked;
    compSplit(mProcessor, kF, false, *pattern({{kTop}, {kSide, 0.0, GC::COMBINE_COMBINE}}),
              [&tracked](Shape& child, int32_t) { tracked.push_back(child.mGTNode.get()); });
    mProcessor.mBatch = nullptr;
    ASSERT_EQ(1u, node->mChildren.size()) << mode;
    const auto* subdivision = dynamic_cast<const GTNSubdivision*>(node->mChildren[0].get());
    ASSERT_NE(nullptr, subdivision) << mode;
    EXPECT_EQ(mode == 2 || mode == 3, subdivision->mRestoreUnused) << mode;
    ASSERT_EQ(2u, tracked.size()) << mode;
    ASSERT_EQ(2u, subdivision->mChildren.size()) << mode;
    for (size_t i = 0; i < 2; ++i)
      EXPECT_EQ(subdivision->mChildren[i].get(), tracked[i]) << mode;
    EXPECT_EQ(mode == 2 || mode == 3 ? 4 : mode, batch.mMode) << mode;
    EXPECT_EQ(node, shape().mGTNode) << "the shape keeps its node";
  }
  // Without a node nothing is tracked.
  shape().setGTNode(nullptr);
  InlineContext batch(&shape(), 2, 1, 0);
  mProcessor.mBatch = &batch;
  std::vector<const GTNode*> tracked;
  compSplit(mProcessor, kF, false, *pattern({{kTop}}),
            [&tracked](Shape& child, int32_t) { tracked.push_back(child.mGTNode.get()); });
  mProcessor.mBatch = nullptr;
  EXPECT_EQ((std::vector<const GTNode*>{nullptr}), tracked);
  EXPECT_EQ(2, batch.mMode) << "untracked comp leaves the strategy";
}

// Test that a pred entry selecting nothing advances the current shape's
// generator exactly once, and one selecting something only by its children.
TEST_F(CompSplitFixture, PredicateSelectingNothingAdvancesTheGenerator) {
  setMeshes({new util::Mesh(vrdtest::boxMesh({0, 0, 0}, {1, 1, 1}))});
  RandomGenerator expected = shape().mRandom;
  expected.next();
  EXPECT_TRUE(comp(kF, {{kPred, 0.0}}).empty());
  EXPECT_EQ(expected.mState, shape().mRandom.mState);
  // Selecting, only the six children advance it, once each.
  for (int i = 0; i < 6; ++i)
    expected.next();
  EXPECT_EQ(6u, comp(kF, {{kPred, 1.0}}).size());
  EXPECT_EQ(expected.mState, shape().mRandom.mState);
}

// Test the errors that leave the operation: an unknown selector and an
// unknown kind.
TEST_F(CompSplitFixture, UnknownSelectorAndKind) {
  setMeshes({new util::Mesh(vrdtest::boxMesh({0, 0, 0}, {1, 1, 1}))});
  try {
    comp(kF, {{kFront}, {49}});
    ADD_FAILURE() << "no throw";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("Rule 'Lot$Start()V' : unknown component selector 49.", e.what());
  }
  try {
    comp(8, {{kAll}});
    ADD_FAILURE() << "no throw";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("Unknown comp set selector.", e.what());
  }
}

// Test addLabelledShape: a copy that leaves the generator alone, none for
// empty geometry.
TEST_F(CompSplitFixture, LabelledCopies) {
  setMeshes({new util::Mesh(vrdtest::boxMesh({0, 0, 0}, {1, 1, 1}))});
  const uint32_t state = shape().mRandom.mState;
  mProcessor.addLabelledShape(L"a");
  mProcessor.addLabelledShape(L"a");
  EXPECT_EQ(state, shape().mRandom.mState);
  ASSERT_EQ(2u, mProcessor.mOccluderShapes.at(L"a").size());
  EXPECT_EQ(shape().mGeometry.get(), mProcessor.mOccluderShapes.at(L"a")[0]->mGeometry.get());
  EXPECT_EQ(state, mProcessor.mOccluderShapes.at(L"a")[0]->mRandom.mState);
  setMeshes({});
  mProcessor.addLabelledShape(L"b");
  EXPECT_EQ(0u, mProcessor.mOccluderShapes.count(L"b"));
}

/// Calls row \p name (\p types) with a blind data and enumeration or
/// string arguments pushed in order; answers the bool result.
template <typename... Rest>
bool callQuery(Processor& processor, const char* name, const char* types, std::shared_ptr<GC::CompBlindData> blind,
               Rest... rest) {
  processor.mOperandStack.pushObject(StackObject(std::move(blind)));
  auto push = [&](auto value) {
    if constexpr (std::is_same_v<decltype(value), int32_t>) {
      auto constant = std::make_shared<SRB::Enum>();
      constant->mValue = value;
      processor.mOperandStack.pushObject(StackObject(constant));
    } else {
      processor.mOperandStack.pushObject(StackObject(std::make_shared<std::wstring>(value)));
    }
  };
  (push(rest), ...);
  processor.callBuiltin(processor.mOperandStack, BuiltinDispatch::findRow(name, types));
  return processor.mOperandStack.popInt() != 0;
}

// Test the queries of pred functions on the component they are handed:
// orientation, tags with a query warning, and blind data that name no
// component.
TEST_F(CompSplitFixture, ComponentQueriesOfPredicates) {
  static std::once_flag installed;
  std::call_once(installed, [] { components::installComponentRows(); });
  setMeshes({new util::Mesh(vrdtest::boxMesh({0, 0, 0}, {1, 1, 1}))});
  auto data = std::make_shared<ComponentData>();
  applyComponentGeometry(shape(), data->mSources);
  extractComponents(kF, data->mSources, data->mComponents, false, false);
  size_t top = 0;
  for (size_t k = 0; k < data->mComponents.size(); ++k)
    if (data->mComponents[k]->matches(mProcessor, kTop))
      top = k;
  const char* oriented = "_$componentIsOriented";
  const char* orientedTypes = "CompBlindData,Comp";
  auto blind = [&](int32_t index) { return std::make_shared<GC::CompBlindData>(index, data); };
  EXPECT_TRUE(callQuery(mProcessor, oriented, orientedTypes, blind(int32_t(top)), kTop));
  EXPECT_FALSE(callQuery(mProcessor, oriented, orientedTypes, blind(int32_t(top)), kBottom));
  for (int32_t outside : {-1, 6, 1000})
    EXPECT_FALSE(callQuery(mProcessor, oriented, orientedTypes, blind(outside), kAll)) << outside;
  auto none = std::make_shared<GC::CompBlindData>(0, std::make_shared<ComponentData>());
  EXPECT_FALSE(callQuery(mProcessor, oriented, orientedTypes, none, kAll));

  const char* tagged = "_$componentIsTagged";
  const char* taggedTypes = "CompBlindData,string,SubcomponentSelector";
  EXPECT_FALSE(callQuery(mProcessor, tagged, taggedTypes, blind(0), std::wstring(L"edgeattr.*b"), int32_t(2)));
  ASSERT_EQ(1u, warnings().size()) << "the query's warning, and still an answer";
  EXPECT_FALSE(callQuery(mProcessor, tagged, taggedTypes, none, std::wstring(L"x"), int32_t(2)));
  EXPECT_EQ(0u, mProcessor.mOperandStack.depth());
}

} // namespace compsplittest
