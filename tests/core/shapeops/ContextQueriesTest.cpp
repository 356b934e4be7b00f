//===- tests/core/shapeops/ContextQueriesTest.cpp - label and the context queries ===//
#include "core/shapeops/ContextQueries.h"

#include "support/PythonOracle.h"
#include "support/ShapeOpsFixture.h"

#include "core/derivation/DerivationContext.h"
#include "core/occlusion/InterOccluder.h"
#include "core/occlusion/IntraOccluder.h"
#include "core/processor/AttributeDependencyRecorder.h"
#include "core/processor/ProcessorFixtures.h"

#include "util/Mesh.h"
#include "util/TriangleMesh.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using ShapeOps::OccluderList;
using vrdtest::EnumArgument;
using vrdtest::ShapeOpsFixture;

/// One call an occluder received.
struct Call {
  std::string mOccluder;
  std::string mQuery;
  std::vector<util::Vector3<double>> mVertices;
  bool mClosed = false;
  util::Vector3<double> mOrigin;
  double mTolerance = 0.0;
  uint64_t mHandle = 0;
  std::wstring mLabel;
};

/// An occluder that records every call into a shared log and answers what
/// it is told: true for the named geometry queries at the given call.
class FakeOccluder : public Occluder {
public:
  FakeOccluder(std::string name, std::vector<Call>& log) : mName(std::move(name)), mLog(log) {}

  bool inside(const util::TriangleMesh& query, const util::Vector3<double>& origin, double tolerance,
              uint64_t ownHandle, const Label& label) const override {
    return record("inside", query, false, origin, tolerance, ownHandle, label);
  }
  bool overlaps(const util::TriangleMesh& query, bool queryClosed, const util::Vector3<double>& origin,
                double tolerance, uint64_t ownHandle, const Label& label) const override {
    return record("overlaps", query, queryClosed, origin, tolerance, ownHandle, label);
  }
  bool touches(const util::TriangleMesh& query, const util::Vector3<double>& origin, double tolerance,
               uint64_t ownHandle, const Label& label) const override {
    return record("touches", query, false, origin, tolerance, ownHandle, label);
  }
  double minimumDistance(const util::Matrix<double>& box, const util::Vector3<double>& origin, uint64_t ownHandle,
                         const Label& label) const override {
    mBox = box;
    log("minimumDistance", origin, ownHandle, label);
    return mDistance;
  }
  void collectContextShapes(std::vector<double>& areas, uint64_t ownHandle, const Label& label) const override {
    log("collectContextShapes", {}, ownHandle, label);
    areas.insert(areas.end(), mValues.begin(), mValues.end());
  }
  void getContextValues(std::vector<double>& values, int32_t axis, bool useMaximum,
                        const util::Vector3<double>& origin, uint64_t ownHandle, const Label& label) const override {
    log("getContextValues " + std::to_string(axis) + (useMaximum ? " max" : " min"), origin, ownHandle, label);
    values.insert(values.end(), mValues.begin(), mValues.end());
  }
  int64_t contextCount(uint64_t ownHandle, const Label& label) const override {
    log("contextCount", {}, ownHandle, label);
    return mCount;
  }

  /// The call number (within this occluder's geometry calls) that answers true.
  int mTrueAt = -1;
  double mDistance = DBL_MAX;
  std::vector<double> mValues;
  int64_t mCount = 0;
  mutable util::Matrix<double> mBox;

private:
  void log(const std::string& query, const util::Vector3<double>& origin, uint64_t handle, const Label& label) const {
    Call call;
    call.mOccluder = mName;
    call.mQuery = query;
    call.mOrigin = origin;
    call.mHandle = handle;
    call.mLabel = *label;
    mLog.push_back(call);
  }
  bool record(const char* query, const util::TriangleMesh& mesh, bool closed, const util::Vector3<double>& origin,
              double tolerance, uint64_t handle, const Label& label) const {
    log(query, origin, handle, label);
    Call& call = mLog.back();
    call.mClosed = closed;
    call.mTolerance = tolerance;
    call.mVertices = *mesh.mPositions;
    return mGeometryCalls++ == mTrueAt;
  }

  std::string mName;
  std::vector<Call>& mLog;
  mutable int mGeometryCalls = 0;
};

std::vector<std::string> queriesOf(const std::vector<Call>& log) {
  std::vector<std::string> out;
  for (const Call& call : log)
    out.push_back(call.mOccluder + "." + call.mQuery);
  return out;
}

const Occluder::Label& labelled(const wchar_t* text) {
  static std::vector<Occluder::Label> kept;
  kept.push_back(std::make_shared<const std::wstring>(text));
  return kept.back();
}

// Test the occluder choice: each target with each pair of switches asks
// the intra occluder first and then the inter list, and marks the intra
// question whenever the intra occluder is chosen, made or not.
TEST(ContextQueries, TargetAndSwitchesChooseTheOccluders) {
  const util::BoundingBox rootBox{0, 0, 0, 1, 1, 1};
  InterOccluder interA, interB;
  struct Case {
    int32_t mTarget;
    bool mNoIntra, mNoInter;
    bool mIntra, mInter;
  };
  const Case cases[] = {
      {0, false, false, true, true},  {0, true, false, false, true},  {0, false, true, true, false},
      {0, true, true, false, false},  {1, false, false, false, true}, {1, true, false, false, true},
      {1, false, true, false, false}, {1, true, true, false, false},  {2, false, false, true, false},
      {2, true, false, false, false}, {2, false, true, true, false},  {2, true, true, false, false},
      {3, false, false, false, false}, {-1, false, false, false, false},
  };
  for (const Case& c : cases) {
    for (const bool made : {true, false}) {
      SCOPED_TRACE(testing::Message() << "target " << c.mTarget << " noIntra " << c.mNoIntra << " noInter "
                                      << c.mNoInter << " made " << made);
      EnvironmentSettings settings;
      settings.occlDisableIntra = c.mNoIntra;
      settings.occlDisableInter = c.mNoInter;
      auto context = vrdproc::makeContext(nullptr, settings);
      if (made)
        context->mIntraOccluder = std::make_shared<IntraOccluder>(rootBox);
      context->mInterOccluders = {&interA, &interB};
      ShapeOpsFixture f(context);
      const OccluderList chosen = ShapeOps::chooseOccluders(f.processor(), c.mTarget);
      OccluderList expected;
      if (c.mIntra && made)
        expected.push_back(context->mIntraOccluder.get());
      if (c.mInter)
        expected.insert(expected.end(), {&interA, &interB});
      EXPECT_EQ(chosen, expected);
      EXPECT_EQ(f.processor().mHasIntraOcclusionQuery, c.mIntra);
    }
  }
}

// Test the neutral answers: with nothing to ask every query answers at
// once without taking the current shape (no access noted) and without
// marking an intra question.
TEST(ContextQueries, NothingToAskAnswersNeutrallyWithoutTheShape) {
  EnvironmentSettings settings;
  settings.occlDisableIntra = true;
  settings.occlDisableInter = true;
  ShapeOpsFixture f(vrdproc::makeContext(nullptr, settings));
  AttributeDependencyRecorder recorder;
  recorder.openFrame(L"a");
  f.processor().mShapeStack.mAccessRecorder = &recorder;
  const Occluder::Label& b = labelled(L"b");
  EXPECT_FALSE(ShapeOps::queryInside(f.processor(), 0, b));
  EXPECT_FALSE(ShapeOps::queryOverlaps(f.processor(), 0, b));
  EXPECT_FALSE(ShapeOps::queryTouches(f.processor(), 0, b));
  EXPECT_EQ(ShapeOps::queryMinimumDistance(f.processor(), 0, b), DBL_MAX);
  EXPECT_EQ(ShapeOps::minimumDistance(f.processor(), 0, b), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ShapeOps::queryContextCount(f.processor(), 0, b), 0);
  EXPECT_EQ(ShapeOps::queryContextCompare(f.processor(), 0, b, 4), 0);
  EXPECT_TRUE(recorder.mRecords.back().mIds.empty()) << "the shape was not taken";
  EXPECT_FALSE(f.processor().mHasIntraOcclusionQuery);
  EXPECT_TRUE(f.messages().empty());
  f.processor().mShapeStack.mAccessRecorder = nullptr;
  // With an occluder to ask the shape is taken and the access noted.
  std::vector<Call> log;
  FakeOccluder fake("A", log);
  EXPECT_FALSE(ShapeOps::insideOf(f.processor(), {&fake}, b));
  f.processor().mShapeStack.mAccessRecorder = &recorder;
  EXPECT_FALSE(ShapeOps::insideOf(f.processor(), {&fake}, b));
  EXPECT_EQ(recorder.mRecords.back().mIds, (std::vector<int32_t>{AttributeDependencyRecorder::NON_ATTRIBUTE}));
  f.processor().mShapeStack.mAccessRecorder = nullptr;
}

/// A fixture whose current shape has two unit quads as two meshes, the
/// second one lifted by 5 along y, so that each query sees two meshes.
class TwoMeshes : public ::testing::Test {
protected:
  TwoMeshes() {
    const std::vector<util::Vector3<double>> low{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    const std::vector<util::Vector3<double>> high{{0, 5, 0}, {1, 5, 0}, {1, 5, 1}, {0, 5, 1}};
    const std::vector<util::MeshFace> faces{util::MeshFace({0, 3, 2, 1})};
    std::vector<util::Mesh*> meshes{new util::Mesh("low", low, faces), new util::Mesh("high", high, faces)};
    f.shape().setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("two", meshes)));
    f.shape().fitScopeToGeometry(false);
  }
  ShapeOpsFixture f;
  std::vector<Call> log;
  FakeOccluder a{"A", log}, b{"B", log};
};

// Test touches: overlaps then touches on each occluder before the next, per
// mesh, and the first true answer ends the query.
TEST_F(TwoMeshes, TouchesAsksOverlapsThenTouchesPerOccluder) {
  EXPECT_FALSE(ShapeOps::touchesOf(f.processor(), {&a, &b}, labelled(L"x")));
  EXPECT_EQ(queriesOf(log), (std::vector<std::string>{"A.overlaps", "A.touches", "B.overlaps", "B.touches",
                                                      "A.overlaps", "A.touches", "B.overlaps", "B.touches"}));
  log.clear();
  FakeOccluder c("C", log), d("D", log);
  c.mTrueAt = 1; // touches of the first mesh
  EXPECT_TRUE(ShapeOps::touchesOf(f.processor(), {&c, &d}, labelled(L"x")));
  EXPECT_EQ(queriesOf(log), (std::vector<std::string>{"C.overlaps", "C.touches"}));
  log.clear();
  FakeOccluder e("E", log), g("G", log);
  g.mTrueAt = 0; // overlaps of the first mesh ends it before touches
  EXPECT_TRUE(ShapeOps::touchesOf(f.processor(), {&e, &g}, labelled(L"x")));
  EXPECT_EQ(queriesOf(log), (std::vector<std::string>{"E.overlaps", "E.touches", "G.overlaps"}));
}

// Test inside over two meshes: only the second inside a labelled shape still
// answers true; the query carries the origin, touchesMaxDist, the handle
// and the label.
TEST_F(TwoMeshes, InsideOfTheSecondMeshAnswersTrue) {
  DerivationContext& context = *f.processor().mDerivationContext;
  context.mOriginPosition[0] = 100, context.mOriginPosition[1] = 0, context.mOriginPosition[2] = -7;
  context.mOcclusionHandle = 42;
  a.mTrueAt = 1;
  EXPECT_TRUE(ShapeOps::insideOf(f.processor(), {&a}, labelled(L"lot")));
  ASSERT_EQ(log.size(), 2u);
  for (const Call& call : log) {
    EXPECT_EQ(call.mQuery, "inside");
    EXPECT_EQ(call.mOrigin[0], 100.0);
    EXPECT_EQ(call.mOrigin[2], -7.0);
    EXPECT_EQ(call.mTolerance, 0.0010000000474974513);
    EXPECT_EQ(call.mHandle, 42u);
    EXPECT_EQ(call.mLabel, L"lot");
  }
  EXPECT_EQ(log[1].mVertices[0][1], 5.0);
}

// Test the query mesh's frame: initial-shape matrix · pivot · scope ·
// proxy placement, and the closed-surface flag passed to overlaps.
TEST(ContextQueries, QueryMeshIsInTheInitialShapesFrame) {
  ShapeOpsFixture f;
  Shape& shape = f.shape(); // the unit cube, a closed surface
  // The derivation's pivot transform turns 90 degrees about y: x -> -z, z -> x.
  util::Matrix<double>& frame = f.processor().mDerivationContext->mPivotTransform;
  frame.at(0, 0) = 0, frame.at(0, 2) = 1, frame.at(2, 0) = -1, frame.at(2, 2) = 0;
  shape.mPivotPosition = util::Vector3<double>(10, 0, 0);
  shape.mScopePosition = util::Vector3<double>(0, 2, 0);
  shape.mScopeSize = util::Vector3<double>(2, 3, 4);
  std::vector<Call> log;
  FakeOccluder a("A", log);
  EXPECT_FALSE(ShapeOps::overlapsOf(f.processor(), {&a}, Occluder::emptyLabel()));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(log[0].mClosed);
  // A cube vertex (x, y, z) lands at scope (10 + 2x, 2 + 3y, 4z), then turned.
  double lo[3] = {DBL_MAX, DBL_MAX, DBL_MAX}, hi[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
  for (const util::Vector3<double>& v : log[0].mVertices)
    for (int k = 0; k < 3; ++k)
      lo[k] = std::min(lo[k], v[k]), hi[k] = std::max(hi[k], v[k]);
  const double expectedLo[3] = {0, 2, -12}, expectedHi[3] = {4, 5, -10};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(lo[k], expectedLo[k], 1e-12) << k;
    EXPECT_NEAR(hi[k], expectedHi[k], 1e-12) << k;
  }
}

// The query mesh's vertices from numpy: frame (16 values, column-major),
// then pivot position and angles, scope position, angles and size, then
// the cube's vertices; answers the placed vertices. Angles in degrees,
// R(a, b, c) = Rz(c) Ry(b) Rx(a).
const char* const kPlacementOracle = R"PY(
import sys, numpy as np
v = [float(t) for t in sys.stdin.read().split()]
frame = np.array(v[0:16]).reshape(4, 4).T
def rot(a, b, c):
    a, b, c = np.radians([a, b, c])
    rx = np.array([[1, 0, 0], [0, np.cos(a), -np.sin(a)], [0, np.sin(a), np.cos(a)]])
    ry = np.array([[np.cos(b), 0, np.sin(b)], [0, 1, 0], [-np.sin(b), 0, np.cos(b)]])
    rz = np.array([[np.cos(c), -np.sin(c), 0], [np.sin(c), np.cos(c), 0], [0, 0, 1]])
    m = np.eye(4); m[:3, :3] = rz @ ry @ rx; return m
def move(x, y, z):
    m = np.eye(4); m[:3, 3] = [x, y, z]; return m
pp, po, sp, sr, size = v[16:19], v[19:22], v[22:25], v[25:28], v[28:31]
world = frame @ move(*pp) @ rot(*po) @ move(*sp) @ rot(*sr) @ np.diag(size + [1.0])
points = np.array(v[31:]).reshape(-1, 3)
placed = (world @ np.hstack([points, np.ones((len(points), 1))]).T).T[:, :3]
print(" ".join(repr(float(x)) for x in placed.ravel()))
)PY";

// Test the query mesh against numpy for a turned frame, pivot and scope:
// initial-shape matrix, pivot, scope translation and rotation, and the
// unit cube's placement in a scope of size (2, 3, 4).
TEST(ContextQueries, QueryMeshAgreesWithNumpy) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  ShapeOpsFixture f;
  Shape& shape = f.shape();
  util::Matrix<double>& frame = f.processor().mDerivationContext->mPivotTransform;
  // A turn of 30 degrees about x, as the origin orientation would give.
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  frame.at(1, 1) = c, frame.at(1, 2) = -s, frame.at(2, 1) = s, frame.at(2, 2) = c;
  shape.mPivotPosition = util::Vector3<double>(1, -2, 3);
  shape.mPivotOrientation = util::Vector3<double>(10, 20, 30);
  shape.mScopePosition = util::Vector3<double>(0.5, 0.25, -1);
  shape.mScopeRotation = util::Vector3<double>(-15, 40, 5);
  shape.mScopeSize = util::Vector3<double>(2, 3, 4);
  std::vector<Call> log;
  FakeOccluder a("A", log);
  EXPECT_FALSE(ShapeOps::insideOf(f.processor(), {&a}, Occluder::emptyLabel()));
  ASSERT_EQ(log.size(), 1u);
  std::string input;
  vrdtest::appendOracleNumbers(input, frame.data(), 16);
  for (const util::Vector3<double>* v : {&shape.mPivotPosition, &shape.mPivotOrientation, &shape.mScopePosition,
                                         &shape.mScopeRotation, &shape.mScopeSize}) {
    const double values[3] = {(*v)[0], (*v)[1], (*v)[2]};
    vrdtest::appendOracleNumbers(input, values, 3);
  }
  const util::Mesh& cube = *shape.mGeometry->mMeshes.at(0);
  for (const util::Vector3<double>& v : cube.mVertexCoords) {
    const double values[3] = {v[0], v[1], v[2]};
    vrdtest::appendOracleNumbers(input, values, 3);
  }
  const std::vector<double> expected = vrdtest::parseOracleNumbers(vrdtest::runPython(kPlacementOracle, input));
  const std::vector<util::Vector3<double>>& received = log[0].mVertices;
  ASSERT_GE(received.size(), cube.mVertexCoords.size());
  ASSERT_EQ(expected.size(), 3 * cube.mVertexCoords.size());
  for (size_t k = 0; k < cube.mVertexCoords.size(); ++k)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(received[k][j], expected[3 * k + j], 1e-12) << k << " " << j;
}

// Test the float builtins' texts and answers: empty labels, nothing found,
// a negative distance, and the minimum over the occluders in order.
TEST(ContextQueries, FloatBuiltinsAnswerAndWarn) {
  auto context = vrdproc::makeContext();
  ShapeOpsFixture f(context);
  f.call("minimumDistance", "TargetSelector,string", EnumArgument{0}, L"");
  EXPECT_EQ(f.processor().mOperandStack.popDouble(), std::numeric_limits<double>::infinity());
  f.call("contextCount", "TargetSelector,string", EnumArgument{0}, L"");
  EXPECT_EQ(f.processor().mOperandStack.popDouble(), 0.0);
  f.call("contextCompare", "TargetSelector,string,ComparisonSelector", EnumArgument{0}, L"", EnumArgument{4});
  EXPECT_EQ(f.processor().mOperandStack.popDouble(), 0.0);
  f.call("label", "string", L"");
  EXPECT_TRUE(f.processor().mOccluderShapes.empty());
  EXPECT_EQ(f.messages(), (std::vector<std::wstring>{
                              L"Processor::minimumDistance(): Empty label encountered, returning infinity.",
                              L"Processor::contextCount(): Empty label encountered, returning 0.",
                              L"Processor::contextCompare(): Empty label encountered, returning 0.",
                              L"Processor::label(): Empty label encountered, nothing done.",
                          }));
  EXPECT_FALSE(f.processor().mHasIntraOcclusionQuery) << "an empty label asks nothing";
  // Nothing anywhere: +inf without a message.
  f.processor().mErrors.clear();
  f.call("minimumDistance", "TargetSelector,string", EnumArgument{0}, L"b");
  EXPECT_EQ(f.processor().mOperandStack.popDouble(), std::numeric_limits<double>::infinity());
  EXPECT_TRUE(f.messages().empty());
  // The minimum over the occluders, and the scope box in world coordinates.
  std::vector<Call> log;
  FakeOccluder a("A", log), b("B", log);
  a.mDistance = 3.0, b.mDistance = 2.5;
  f.shape().mScopeSize = util::Vector3<double>(2, 3, 4);
  EXPECT_EQ(ShapeOps::minimumDistanceOf(f.processor(), {&a, &b}, labelled(L"b")), 2.5);
  EXPECT_EQ(queriesOf(log), (std::vector<std::string>{"A.minimumDistance", "B.minimumDistance"}));
  EXPECT_EQ(a.mBox.at(0, 0), 2.0);
  EXPECT_EQ(a.mBox.at(1, 1), 3.0);
  EXPECT_EQ(a.mBox.at(2, 2), 4.0);
  // A negative answer is an error and +inf; a positive one stays.
  EXPECT_EQ(ShapeOps::minimumDistanceAnswer(f.processor(), -1e-9), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ShapeOps::minimumDistanceAnswer(f.processor(), DBL_MAX), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ShapeOps::minimumDistanceAnswer(f.processor(), 0.0), 0.0);
  ASSERT_EQ(f.processor().mErrors.size(), 1u);
  const std::wstring& text = f.processor().mErrors[0]->message;
  const std::wstring expected = L"Processor::minimumDistance(): Error in computation, returning infinity.";
  EXPECT_EQ(text.substr(text.size() - std::min(text.size(), expected.size())), expected) << text;
  EXPECT_EQ(f.processor().mErrors[0]->level, vrd::SRLERROR_ERROR) << "an error, not a warning";
  // label stores a non-child copy: the seed stays as it was.
  const auto state = f.shape().mRandom.mState;
  f.call("label", "string", L"b");
  ASSERT_EQ(f.processor().mOccluderShapes.size(), 1u);
  ASSERT_EQ(f.processor().mOccluderShapes.at(L"b").size(), 1u);
  EXPECT_EQ(f.processor().mOccluderShapes.at(L"b")[0]->mRandom.mState, state);
  EXPECT_EQ(f.shape().mRandom.mState, state);
  // A shape without geometry is not stored, and nothing is said.
  f.shape().setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("none", std::vector<util::Mesh*>{})));
  f.call("label", "string", L"c");
  EXPECT_EQ(f.processor().mOccluderShapes.count(L"c"), 0u);
  EXPECT_EQ(f.messages().size(), 1u);
}

// Test contextCompare: the tolerance of 0.001 on the highest, each selector's
// axis and flag, areas for 6, 7 and above, negative selectors as westernmost.
TEST(ContextQueries, ContextCompareRanksWithinTheTolerance) {
  ShapeOpsFixture f; // the unit cube: y from 0 to 1, area 6
  std::vector<Call> log;
  FakeOccluder a("A", log);
  const Occluder::Label& label = labelled(L"b");
  a.mValues = {1.0005};
  EXPECT_EQ(ShapeOps::contextCompareOf(f.processor(), {&a}, label, 4), 0);
  a.mValues = {1.002};
  EXPECT_EQ(ShapeOps::contextCompareOf(f.processor(), {&a}, label, 4), 1);
  a.mValues = {-0.002, -0.0005, 3.0};
  EXPECT_EQ(ShapeOps::contextCompareOf(f.processor(), {&a}, label, 5), 1) << "lowest: one below by more";
  log.clear();
  for (int32_t selector : {0, 1, 2, 3, 4, 5, -3})
    (void)ShapeOps::contextCompareOf(f.processor(), {&a}, label, selector);
  EXPECT_EQ(queriesOf(log), (std::vector<std::string>{"A.getContextValues 2 min", "A.getContextValues 2 max",
                                                      "A.getContextValues 0 max", "A.getContextValues 0 min",
                                                      "A.getContextValues 1 max", "A.getContextValues 1 min",
                                                      "A.getContextValues 0 min"}));
  log.clear();
  a.mValues = {5.0, 6.0005, 7.0};
  EXPECT_EQ(ShapeOps::contextCompareOf(f.processor(), {&a}, label, 6), 1) << "largest: 7 is larger";
  EXPECT_EQ(ShapeOps::contextCompareOf(f.processor(), {&a}, label, 7), 1) << "smallest: 5 is smaller";
  EXPECT_EQ(ShapeOps::contextCompareOf(f.processor(), {&a}, label, 9), 1);
  EXPECT_EQ(queriesOf(log), (std::vector<std::string>(3, "A.collectContextShapes")));
  a.mValues.clear();
  EXPECT_EQ(ShapeOps::contextCompareOf(f.processor(), {&a}, label, 4), 0);
  // The counts of the occluders add up.
  FakeOccluder b("B", log);
  a.mCount = 2, b.mCount = 3;
  EXPECT_EQ(ShapeOps::contextCountOf(f.processor(), {&a, &b}, label), 5);
}

} // namespace
