//===- tests/core/splits/AxisSplitTest.cpp - split along a scope axis -----===//
//
// splitXYZ on a processor's current shape with patterns built node by
// node; the children are recorded as the successor would see them. The
// invariants run over random patterns on a box and on a rotated, mirrored
// L prism: volumes (divergence theorem over the placed pieces) sum to the
// parent's, every piece is closed, and the scopes follow the pieces.
//
//===----------------------------------------------------------------------===//
#include "core/splits/AxisSplit.h"
#include "core/splits/SplitNode.h"
#include "core/splits/SplitPatternRows.h"

#include "core/processor/BuiltinDispatch.h"
#include "core/processor/Processor.h"
#include "core/processor/ProcessorFixtures.h"
#include "core/shapes/Shape.h"
#include "core/tracking/ComponentTracker.h"
#include "core/tracking/GTNSubdivision.h"
#include "core/tracking/GTNode.h"
#include "core/tracking/MeshTracker.h"
#include "support/MeshFixtures.h"
#include "SplitTestSupport.h"

#include "util/GeometryUtils.h"
#include "util/mesh/SplitSlabRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace splittest;

namespace {

/// Splits the current shape of \p run along \p axis with \p pattern and
/// records the children.
std::vector<Child> splitAlong(SplitFixture& run, int axis, bool adjust, GC::SSplitNode& pattern) {
  std::vector<Child> children;
  splits::splitXYZ(run.processor(), axis, adjust, pattern, recorder(children));
  return children;
}

/// An L-shaped prism: the L (0,0) (4,0) (4,1) (1,1) (1,3) (0,3) in xz,
/// extruded from y 0 to 2; outward faces.
util::Mesh lPrism() {
  const double outline[][2] = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}};
  std::vector<Vec> coords;
  for (int level = 0; level < 2; ++level)
    for (const auto& p : outline)
      coords.emplace_back(p[0], 2.0 * level, p[1]);
  std::vector<util::IndexList> faces;
  // Counter-clockwise seen from +y is (x, z) clockwise in the xz plane:
  // the bottom keeps the outline order, the top reverses it.
  faces.push_back({0, 1, 2, 3, 4, 5});
  faces.push_back({11, 10, 9, 8, 7, 6});
  for (uint32_t i = 0; i < 6; ++i) {
    const uint32_t j = (i + 1) % 6;
    faces.push_back({i, i + 6, j + 6, j});
  }
  return vrdtest::meshOf(coords, faces);
}

} // namespace

// Test the cut positions on a scope of size -10 along x with ABS 2, FLT 1,
// ABS 2: pieces over [0, 2], [2, 8], [8, 10] of the unmirrored frame; with
// noAdjust the sizes are -2, -6, -2 and the intervals tile [0, 10], the
// last ending exactly at 10; with adjust the scopes are the pieces' boxes.
TEST(AxisSplit, MirroredScope) {
  for (const bool adjust : {false, true}) {
    SplitFixture run;
    run.shape().mScopeSize = Vec(-10, 1, 1);
    const auto pattern = sized(std::vector<PartSpec>{fixed(2), floating(1), fixed(2)});
    const std::vector<Child> children = splitAlong(run, 0, adjust, *pattern);
    ASSERT_EQ(children.size(), 3u) << adjust;
    const double bounds[][2] = {{0, 2}, {2, 8}, {8, 10}};
    for (std::size_t i = 0; i < 3; ++i) {
      const util::BoundingBox box = children[i].placedBox();
      // The scope mirrors x: piece [a, b] lies over [-b, -a].
      EXPECT_NEAR(box[0], -bounds[i][1], 1e-9) << i;
      EXPECT_NEAR(box[3], -bounds[i][0], 1e-9) << i;
      EXPECT_NEAR(children[i].mScopeSize.x, -(bounds[i][1] - bounds[i][0]), 1e-12) << i;
      EXPECT_NEAR(children[i].mScopePosition.x, -bounds[i][0], 1e-12) << i;
      EXPECT_EQ(children[i].mOpSeq, static_cast<int32_t>(i));
      EXPECT_EQ(children[i].mSplitIndex, static_cast<int32_t>(i));
      EXPECT_EQ(children[i].mSplitTotal, 3);
    }
    if (!adjust) {
      EXPECT_EQ(children[2].mScopePosition.x + children[2].mScopeSize.x, -10.0);
    }
    EXPECT_TRUE(run.messages().empty());
  }
}

// Test where the last cut lies: ABS 2, ABS 3 over 5 reaches the end and
// keeps everything; ABS 2, ABS 2 leaves [4, 5] to no child (4/5 of the
// volume); noAdjust's last scope ends at the part's end, not at D.
TEST(AxisSplit, LastCut) {
  {
    SplitFixture run;
    run.shape().mScopeSize = Vec(5, 1, 1);
    const auto pattern = sized(std::vector<PartSpec>{fixed(2), fixed(3)});
    const std::vector<Child> children = splitAlong(run, 0, true, *pattern);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_NEAR(children[1].placedBox()[3], 5.0, 1e-12);
    EXPECT_NEAR(children[0].volume() + children[1].volume(), 5.0, 1e-9);
  }
  SplitFixture run;
  run.shape().mScopeSize = Vec(5, 1, 1);
  const auto pattern = sized(std::vector<PartSpec>{fixed(2), fixed(2)});
  const std::vector<Child> children = splitAlong(run, 0, false, *pattern);
  ASSERT_EQ(children.size(), 2u);
  EXPECT_NEAR(children[1].placedBox()[0], 2.0, 1e-12);
  EXPECT_NEAR(children[1].placedBox()[3], 4.0, 1e-12);
  EXPECT_NEAR(children[0].volume() + children[1].volume(), 4.0, 1e-9);
  // With noAdjust the last kept part ends at D.
  EXPECT_NEAR(children[1].mScopePosition.x + children[1].mScopeSize.x, 5.0, 1e-12);
}

// Test small parts: 0.0005 is skipped with the warning and the next part
// starts where the kept one ended; 0.001 makes a child.
TEST(AxisSplit, SmallParts) {
  {
    SplitFixture run;
    run.shape().mScopeSize = Vec(10, 1, 1);
    const auto pattern = sized(std::vector<PartSpec>{fixed(2), fixed(0.0005), floating(1)});
    const std::vector<Child> children = splitAlong(run, 0, true, *pattern);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(run.messages(), std::vector<std::wstring>{L"SplitXYZ: leaf 1 has size 0.000500, too small, ignored"});
    EXPECT_NEAR(children[1].placedBox()[0], 2.0, 1e-12);
    EXPECT_NEAR(children[1].placedBox()[3], 10.0, 1e-12);
    EXPECT_EQ(children[1].mOpSeq, 2);
    EXPECT_EQ(children[1].mSplitIndex, 1);
    EXPECT_EQ(children[1].mSplitTotal, 2);
  }
  SplitFixture run;
  run.shape().mScopeSize = Vec(10, 1, 1);
  const auto pattern = sized(std::vector<PartSpec>{fixed(2), fixed(0.001), floating(1)});
  const std::vector<Child> children = splitAlong(run, 0, true, *pattern);
  ASSERT_EQ(children.size(), 3u);
  EXPECT_TRUE(run.messages().empty());
  EXPECT_NEAR(children[1].mScopeSize.x, 0.001, 1e-12);
}

// Test numbering and seeds: geometry over the first half of the scope
// only, four parts of 2.5: two children, indices 0 and 1, total 2; the
// parent's generator advanced once per kept record (four times), the
// children seeded from the first two advances.
TEST(AxisSplit, IndicesTotalsAndSeeds) {
  SplitFixture run;
  Shape& shape = run.shape();
  shape.mScopeSize = Vec(10, 1, 1);
  GeometryAssetProxy::detach(shape.mGeometry);
  shape.mGeometry->mFrameScale = Vec(0.5, 1, 1);
  shape.mRandom.seed(4711);
  RandomGenerator expected = shape.mRandom;
  std::vector<uint32_t> seeds;
  for (int i = 0; i < 4; ++i)
    seeds.push_back(expected.childSeed());
  const auto pattern = sized(std::vector<PartSpec>{fixed(2.5), fixed(2.5), fixed(2.5), fixed(2.5)});
  const std::vector<Child> children = splitAlong(run, 0, true, *pattern);
  ASSERT_EQ(children.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(children[i].mSplitIndex, static_cast<int32_t>(i));
    EXPECT_EQ(children[i].mSplitTotal, 2);
    EXPECT_EQ(children[i].mSeed, seeds[i]);
  }
  EXPECT_EQ(shape.mRandom.mState, expected.mState);
}

// Test the width limit: more records than maxDerivationWidth derive
// nothing; the count comes from the layout, so a repeat of 1e-7 over 1000
// is refused with a count above the default limit without collecting.
TEST(AxisSplit, DerivationWidth) {
  {
    EnvironmentSettings settings;
    settings.maxDerivationWidth = 3;
    SplitFixture run(settings);
    run.shape().mScopeSize = Vec(10, 1, 1);
    const auto pattern = sized(std::vector<PartSpec>{fixed(1), fixed(1), fixed(1), floating(1)});
    EXPECT_TRUE(splitAlong(run, 0, true, *pattern).empty());
    EXPECT_EQ(run.messages(), std::vector<std::wstring>{L"Split results in more shapes (4) than maximum derivation "
                                                        L"width (3), aborting operation!"});
  }
  SplitFixture run;
  run.shape().mScopeSize = Vec(1000, 1, 1);
  const auto pattern = repeat(std::vector<PartSpec>{fixed(1e-7)});
  EXPECT_TRUE(splitAlong(run, 0, true, *pattern).empty());
  ASSERT_EQ(run.messages().size(), 1u);
  const std::wstring text = run.messages()[0];
  const std::wstring head = L"Split results in more shapes (";
  ASSERT_EQ(text.compare(0, head.size(), head), 0) << std::string(text.begin(), text.end());
  EXPECT_GT(std::stoll(text.substr(head.size())), 100000);
  EXPECT_NE(text.find(L"than maximum derivation width (100000), aborting operation!"), std::wstring::npos);
}

// Test that an empty geometry does nothing and says nothing.
TEST(AxisSplit, EmptyGeometry) {
  SplitFixture run;
  run.shape().setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("none", std::vector<util::Mesh*>{})));
  const auto pattern = sized(std::vector<PartSpec>{fixed(1), floating(1)});
  EXPECT_TRUE(splitAlong(run, 0, true, *pattern).empty());
  EXPECT_TRUE(run.messages().empty());
}

// Test adjust on a rotated scope (30, 45, 0): a child's origin is the
// parent's plus R times its piece's minimum in the scope frame, its size
// the piece's extent; with no rotation the minimum is added as it is.
TEST(AxisSplit, RotatedScope) {
  SplitFixture run;
  Shape& shape = run.shape();
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("L", new util::Mesh(lPrism()))));
  shape.mScopeSize = Vec(4, 2, 3);
  shape.mScopePosition = Vec(1, 2, 3);
  shape.mScopeRotation = Vec(30, 45, 0);
  const auto pattern = sized(std::vector<PartSpec>{fixed(2), floating(1)});
  const std::vector<Child> children = splitAlong(run, 2, true, *pattern);
  ASSERT_EQ(children.size(), 2u);
  util::Matrix<double> rotation;
  util::rotationMatrixXYZ(rotation, 30, 45, 0);
  // Piece 0: z in [0, 2], x in [0, 4]; piece 1: z in [2, 3], x in [0, 1].
  const Vec mins[] = {Vec(0, 0, 0), Vec(0, 0, 2)};
  const Vec sizes[] = {Vec(4, 2, 2), Vec(1, 2, 1)};
  for (std::size_t i = 0; i < 2; ++i) {
    Vec moved;
    rotation.transformDirection(moved, mins[i]);
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(children[i].mScopePosition[k], shape.mScopePosition[k] + moved[k], 1e-12) << i << k;
      EXPECT_NEAR(children[i].mScopeSize[k], sizes[i][k], 1e-12) << i << k;
    }
    EXPECT_EQ(children[i].mScopeRotation, shape.mScopeRotation);
    expectScopeIsBox(children[i], 1e-9);
  }
}

// Test the invariants on 200 random splits of a box and of a rotated,
// mirrored L prism: the children's volumes sum to the parent's, every
// piece is closed, adjust's scopes are the pieces' boxes and noAdjust's
// intervals are contiguous and end at D.
TEST(AxisSplit, RandomInvariants) {
  std::mt19937 random(20261229);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int trial = 0; trial < 200; ++trial) {
    SplitFixture run;
    Shape& shape = run.shape();
    const bool prism = trial % 2 == 1;
    if (prism) {
      shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("L", new util::Mesh(lPrism()))));
      shape.mScopeRotation = Vec(360 * unit(random), 360 * unit(random), 360 * unit(random));
      shape.mScopePosition = Vec(unit(random), unit(random), unit(random));
    } else {
      shape.setGeometryProxy(GeometryAssetProxyRef(
          new GeometryAssetProxy("box", new util::Mesh(vrdtest::boxMesh(Vec(0, 0, 0), Vec(1, 1, 1))))));
    }
    for (std::size_t k = 0; k < 3; ++k) {
      shape.mScopeSize[k] = 1.0 + 9.0 * unit(random);
      if (prism && unit(random) < 0.4)
        shape.mScopeSize[k] = -shape.mScopeSize[k];
    }
    const int axis = static_cast<int>(random() % 3);
    const bool adjust = random() % 2 == 0;
    const double extent = std::abs(shape.mScopeSize[static_cast<std::size_t>(axis)]);
    const auto pattern = randomFillingPattern(random, extent);
    const double parentVolume = placedVolume(shape);
    const std::vector<Child> children = splitAlong(run, axis, adjust, *pattern);
    const std::string where = "trial " + std::to_string(trial);
    ASSERT_FALSE(children.empty()) << where;
    double sum = 0.0;
    for (const Child& child : children) {
      sum += child.volume();
      EXPECT_TRUE(child.isClosed()) << where;
      if (adjust)
        expectScopeIsBox(child, 1e-7);
    }
    EXPECT_NEAR(sum, parentVolume, 1e-9 * parentVolume) << where;
    if (!adjust) {
      double end = 0.0;
      const Vec parentPosition = shape.mScopePosition;
      for (const Child& child : children) {
        const double start = child.alongAxis(parentPosition, shape.mScopeRotation, axis);
        EXPECT_NEAR(start, end, 1e-9) << where;
        end = start + std::abs(child.mScopeSize[static_cast<std::size_t>(axis)]);
      }
      EXPECT_NEAR(end, extent, 1e-9) << where;
    }
    EXPECT_TRUE(run.messages().empty()) << where;
  }
}

// Test a tracked split: the shape's node gets a subdivision holding the
// "split root" geometry (the kernel's tracking meshes placed like the
// shape's geometry) and every child a node of its own below it; without a
// node nothing of this is made.
TEST(AxisSplit, Tracking) {
  SplitFixture run;
  Shape& shape = run.shape();
  shape.mScopeSize = Vec(10, 2, 3);
  shape.mScopePosition = Vec(1, 0, 0);
  shape.mGTNode = std::make_shared<GTNode>(MeshTrackerPtr(new MeshTracker()));
  const auto pattern = sized(std::vector<PartSpec>{fixed(4), floating(1)});
  std::vector<std::shared_ptr<GTNode>> nodes;
  splits::splitXYZ(run.processor(), 0, true, *pattern, [&](Shape& child, int32_t) { nodes.push_back(child.mGTNode); });
  ASSERT_EQ(shape.mGTNode->mChildren.size(), 1u);
  const auto* subdivision = dynamic_cast<const GTNSubdivision*>(shape.mGTNode->mChildren[0].get());
  ASSERT_NE(subdivision, nullptr);
  EXPECT_EQ(subdivision->mGeometry->mName, "split root");
  ASSERT_EQ(subdivision->mGeometry->mMeshes.size(), 1u);
  util::BoundingBox box = subdivision->mGeometry->getBoundingBox();
  const double expected[] = {1, 0, 0, 11, 2, 3};
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(box[static_cast<std::size_t>(k)], expected[k], 1e-9) << k;
  ASSERT_EQ(nodes.size(), 2u);
  ASSERT_EQ(subdivision->mChildren.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    ASSERT_NE(nodes[i], nullptr);
    EXPECT_EQ(subdivision->mChildren[i].get(), nodes[i].get());
    EXPECT_NE(nodes[i]->mMeshTracker, nullptr);
  }

  SplitFixture untracked;
  untracked.shape().mScopeSize = Vec(10, 2, 3);
  nodes.clear();
  splits::splitXYZ(untracked.processor(), 0, true, *pattern,
                   [&](Shape& child, int32_t) { nodes.push_back(child.mGTNode); });
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0], nullptr);
  EXPECT_EQ(untracked.shape().mGTNode, nullptr);
}

// Test the row split(x, pattern) (the compiled fixtures run it end to end):
// a component pattern, or none, is no pattern to lay out and leaves the
// shape alone, its generator included.
TEST(AxisSplit, Rows) {
  splits::installSplitRows();
  const uint32_t row = BuiltinDispatch::findRow("split", "SplitAxis,SplitNode");
  const auto call = [row](SplitFixture& run, std::shared_ptr<GC::SplitNode> pattern) {
    auto axis = std::make_shared<SRB::Enum>();
    axis->mValue = 0;
    run.processor().mOperandStack.pushObject(StackObject(axis));
    run.processor().mOperandStack.pushObject(StackObject(std::move(pattern)));
    run.processor().callBuiltin(run.processor().mOperandStack, row);
  };
  for (std::shared_ptr<GC::SplitNode> pattern :
       {std::shared_ptr<GC::SplitNode>(std::make_shared<GC::CSplitNode>()), std::shared_ptr<GC::SplitNode>()}) {
    SplitFixture run;
    const uint32_t state = run.shape().mRandom.mState;
    call(run, pattern);
    EXPECT_EQ(run.shape().mRandom.mState, state);
    EXPECT_TRUE(run.messages().empty());
  }
}

// Test a split of a shape whose vertices are tracked one by one: the cut
// puts a vertex on each of the box's four edges along x; the shape's
// tracker learns them as splits of those edges (in its own vertex
// numbering) with their placed positions, and every child's tracker
// tracks its vertices.
TEST(AxisSplit, TrackedVertices) {
  SplitFixture run;
  Shape& shape = run.shape();
  util::Mesh box = vrdtest::boxMesh(Vec(0, 0, 0), Vec(1, 1, 1));
  box.mVertexLayers.assign(1, util::IndexList{0, 1, 2, 3, 4, 5, 6, 7});
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("box", new util::Mesh(box))));
  shape.mScopeSize = Vec(10, 1, 1);
  SplitSlabRecord root;
  root.mSourceIndices = {0};
  root.mVertexMaps = {util::IndexList{0, 1, 2, 3, 4, 5, 6, 7}};
  root.mFaceIndices = {util::IndexList{0, 1, 2, 3, 4, 5}};
  shape.mGTNode = std::make_shared<GTNode>(MeshTrackerPtr(new MeshTracker(root)));
  const auto pattern = sized(std::vector<PartSpec>{fixed(5), floating(1)});
  std::vector<std::shared_ptr<GTNode>> nodes;
  splits::splitXYZ(run.processor(), 0, true, *pattern, [&](Shape& child, int32_t) { nodes.push_back(child.mGTNode); });
  const MeshTracker& tracker = *shape.mGTNode->mMeshTracker;
  ASSERT_TRUE(tracker.hasComponentTrackers());
  const ComponentTracker& vertices = *tracker.mMeshInfos[0].mComponentTracker;
  const EdgeSplitTracker& splits = vertices.mEdgeSplitTracker;
  EXPECT_EQ(splits.mSplitEdges.size(), 4u);
  for (const auto& [a, b] : {std::pair<uint32_t, uint32_t>{0, 1}, {2, 3}, {4, 5}, {6, 7}}) {
    uint32_t edge = 0;
    EXPECT_TRUE(splits.findEdge(a, b, edge)) << a << "-" << b;
  }
  ASSERT_EQ(vertices.mVertexInfos.size(), 12u);
  for (std::size_t v = 8; v < 12; ++v)
    EXPECT_NEAR(vertices.mVertexInfos[v].mPosition.x, 5.0, 1e-12) << v;
  ASSERT_EQ(nodes.size(), 2u);
  for (const std::shared_ptr<GTNode>& node : nodes) {
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->hasComponentTracker());
  }
}
