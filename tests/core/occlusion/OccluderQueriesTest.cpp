//===- tests/core/occlusion/OccluderQueriesTest.cpp - The seven queries ---===//
#include "core/occlusion/InterOccluder.h"
#include "core/occlusion/IntraOccluder.h"

#include "OccluderMeshes.h"

#include "util/TriangleMesh.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using V = util::Vector3<double>;
using M = util::Matrix<double>;

using occluder_meshes::boxQuery;
using occluder_meshes::kTolerance;
using occluder_meshes::translation;

std::unique_ptr<util::TriangleMesh> pointsQuery(std::vector<V> points, util::IndexList indices = {}) {
  return std::make_unique<util::TriangleMesh>(std::make_unique<util::TriangleMesh::Points>(std::move(points)), nullptr,
                                              nullptr, std::make_unique<util::IndexList>(std::move(indices)), nullptr);
}

// Fills one kind of occluder; the queries are asked through the interface.
struct IntraHarness {
  IntraOccluder mOccluder{util::BoundingBox{0, 0, 0, 1, 1, 1}};
  int64_t mNextId = 1;
  void add(const std::vector<const util::Mesh*>& meshes, const M& transform, const M& boxTransform, double area,
           const Occluder::Label& label) {
    mOccluder.addShape(mNextId++, meshes, transform, boxTransform, area, label);
  }
  const Occluder& occluder() const { return mOccluder; }
};

// Every shape is a tree of its own, registered at the origin.
struct InterHarness {
  InterOccluder mOccluder;
  void add(const std::vector<const util::Mesh*>& meshes, const M& transform, const M& boxTransform, double area,
           const Occluder::Label& label) {
    mOccluder.addShapeTree({meshes}, {transform}, {boxTransform}, {area}, {label}, V(), "lot");
  }
  const Occluder& occluder() const { return mOccluder; }
};

template <typename Harness> class OccluderQueries : public ::testing::Test {
protected:
  Harness mHarness;
  const util::Mesh mCube = occluder_meshes::unitCubeMesh();
  const util::Mesh mSquare = occluder_meshes::unitSquareMesh();
  const V mOrigin;
  const Occluder::Label mAny = std::make_shared<const std::wstring>();

  const Occluder& occluder() const { return mHarness.occluder(); }
  bool inside(const util::TriangleMesh& q) const { return occluder().inside(q, mOrigin, kTolerance, 0, mAny); }
  bool overlaps(const util::TriangleMesh& q, bool closed = true) const {
    return occluder().overlaps(q, closed, mOrigin, kTolerance, 0, mAny);
  }
  bool touches(const util::TriangleMesh& q) const { return occluder().touches(q, mOrigin, kTolerance, 0, mAny); }
};

using Harnesses = ::testing::Types<IntraHarness, InterHarness>;
TYPED_TEST_SUITE(OccluderQueries, Harnesses);

// Test the mesh queries against one closed unit cube: equal cubes, a shared
// face and gaps around the float-widened tolerance (the double 0.001 must
// still touch, 0.0011 must not), and overlap never for a gap of 0 or more.
TYPED_TEST(OccluderQueries, CubeTable) {
  this->mHarness.add({&this->mCube}, M(), M(), 0.0, nullptr);
  const struct {
    double gap;
    bool inside, overlaps, touches;
  } rows[] = {
      {-1.0, true, true, true},  // the same cube
      {0.0, false, false, true}, // a shared face
      {0.0005, false, false, true},  {0.001, false, false, true},
      {0.0011, false, false, false}, {0.01, false, false, false},
  };
  for (const auto& row : rows) {
    const double lo = row.gap < 0 ? 0.0 : 1.0 + row.gap;
    const auto query = boxQuery(V(lo, 0, 0), V(lo + 1, 1, 1));
    EXPECT_EQ(this->inside(*query), row.inside) << row.gap;
    EXPECT_EQ(this->overlaps(*query), row.overlaps) << row.gap;
    EXPECT_EQ(this->touches(*query), row.touches) << row.gap;
  }
}

// Test the query shapes that need their own rule: a first triangle that
// repeats a vertex never touches; an open surface inside overlaps through
// its first vertex; bare vertices are inside only all together and overlap
// with any; a query without vertices finds nothing.
TYPED_TEST(OccluderQueries, QueryShapes) {
  this->mHarness.add({&this->mCube}, M(), M(), 0.0, nullptr);
  const auto cube = boxQuery(V(0, 0, 0), V(1, 1, 1));
  util::IndexList repeated = *cube->mIndices;
  repeated[1] = repeated[0];
  const auto degenerate = pointsQuery(*cube->mPositions, repeated);
  EXPECT_FALSE(this->touches(*degenerate));

  const auto openInside = pointsQuery({{0.2, 0.5, 0.2}, {0.8, 0.5, 0.2}, {0.8, 0.5, 0.8}}, {0, 1, 2});
  EXPECT_TRUE(this->overlaps(*openInside, false));

  const auto allIn = pointsQuery({{0.2, 0.2, 0.2}, {0.8, 0.8, 0.8}});
  const auto oneIn = pointsQuery({{0.2, 0.2, 0.2}, {1.8, 0.8, 0.8}});
  const auto noneIn = pointsQuery({{2.2, 0.2, 0.2}, {1.8, 0.8, 0.8}});
  EXPECT_TRUE(this->inside(*allIn));
  EXPECT_FALSE(this->inside(*oneIn));
  EXPECT_TRUE(this->overlaps(*oneIn, false));
  EXPECT_FALSE(this->overlaps(*noneIn, false));

  const auto empty = pointsQuery({});
  EXPECT_FALSE(this->inside(*empty));
  EXPECT_FALSE(this->overlaps(*empty));
  EXPECT_FALSE(this->touches(*empty));
}

// Test that an open occluder surface is never found by the mesh queries but
// still counts in the context queries.
TYPED_TEST(OccluderQueries, OpenOccluderOnlyCounts) {
  this->mHarness.add({&this->mSquare}, M(), M(), 2.0, nullptr);
  const auto onIt = boxQuery(V(0, -0.5, -1), V(1, 0.5, 0));
  EXPECT_FALSE(this->inside(*onIt));
  EXPECT_FALSE(this->overlaps(*onIt));
  EXPECT_FALSE(this->touches(*onIt));
  EXPECT_EQ(this->occluder().contextCount(0, this->mAny), 1);
}

// Test the label rule: exact and case-sensitive, the empty label matching
// all, another string object with the same content matching.
TYPED_TEST(OccluderQueries, LabelsMatchByContent) {
  const auto a = std::make_shared<const std::wstring>(L"a");
  this->mHarness.add({&this->mCube}, M(), M(), 1.0, a);
  this->mHarness.add({&this->mCube}, M(), M(), 2.0, std::make_shared<const std::wstring>(L"A"));
  this->mHarness.add({&this->mCube}, M(), M(), 0.0, nullptr);
  EXPECT_EQ(this->occluder().contextCount(0, a), 1);
  EXPECT_EQ(this->occluder().contextCount(0, std::make_shared<const std::wstring>(L"a")), 1);
  EXPECT_EQ(this->occluder().contextCount(0, this->mAny), 3);
  std::vector<double> areas;
  this->occluder().collectContextShapes(areas, 0, a);
  EXPECT_EQ(areas, std::vector<double>{1.0});
  const auto query = boxQuery(V(0, 0, 0), V(1, 1, 1));
  EXPECT_FALSE(
      this->occluder().inside(*query, this->mOrigin, kTolerance, 0, std::make_shared<const std::wstring>(L"b")));
  EXPECT_TRUE(this->occluder().inside(*query, this->mOrigin, kTolerance, 0, a));
}

// Test minimumDistance: nothing labelled so, overlapping boxes, the nearest
// of two labelled boxes, and a flat box measured as flat.
TYPED_TEST(OccluderQueries, MinimumDistance) {
  const auto a = std::make_shared<const std::wstring>(L"a");
  EXPECT_EQ(this->occluder().minimumDistance(M(), this->mOrigin, 0, a), 1.7976931348623157e308);
  this->mHarness.add({&this->mCube}, translation(4, 0, 0), translation(4, 0, 0), 1.0, a);
  this->mHarness.add({&this->mCube}, translation(0, 6, 0), translation(0, 6, 0), 1.0, a);
  EXPECT_NEAR(this->occluder().minimumDistance(M(), this->mOrigin, 0, a), 3.0, 1e-4);
  EXPECT_EQ(this->occluder().minimumDistance(translation(3.5, 0, 0), this->mOrigin, 0, a), 0.0);
  EXPECT_EQ(this->occluder().minimumDistance(M(), this->mOrigin, 0, std::make_shared<const std::wstring>(L"b")),
            1.7976931348623157e308);

  // A flat box: x column 0, so the box is the square x = 10, y, z in [0, 1].
  const auto flat = std::make_shared<const std::wstring>(L"flat");
  M flatBox = translation(10, 0, 0);
  flatBox[0] = 0.0;
  this->mHarness.add({&this->mCube}, translation(10, 0, 0), flatBox, 1.0, flat);
  EXPECT_NEAR(this->occluder().minimumDistance(translation(8, 0, 0), this->mOrigin, 0, flat), 1.0, 1e-4);
  EXPECT_NEAR(this->occluder().minimumDistance(translation(11, 0, 0), this->mOrigin, 0, flat), 1.0, 1e-4);
}

// Test that collectContextShapes and getContextValues append to what the
// list held, the values being the box's minimum or maximum on the axis.
TYPED_TEST(OccluderQueries, ContextValuesAppend) {
  const auto a = std::make_shared<const std::wstring>(L"a");
  this->mHarness.add({&this->mCube}, translation(2, 3, 4), M(), 1.5, a);
  std::vector<double> values{-7.0};
  this->occluder().getContextValues(values, 1, false, this->mOrigin, 0, a);
  this->occluder().getContextValues(values, 2, true, this->mOrigin, 0, a);
  EXPECT_EQ(values, (std::vector<double>{-7.0, 3.0, 5.0}));
  this->occluder().collectContextShapes(values, 0, a);
  EXPECT_EQ(values.back(), 1.5);
}

} // namespace
