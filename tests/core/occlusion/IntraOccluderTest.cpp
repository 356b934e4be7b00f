//===- tests/core/occlusion/IntraOccluderTest.cpp - Derivation's occluder -===//
#include "core/occlusion/IntraOccluder.h"

#include "OccluderMeshes.h"
#include "support/Thrown.h"

#include "util/TriangleMesh.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using V = util::Vector3<double>;

// Test that the shape index is centred on the root box with 0.55 times its
// largest extent as half size, and that a box without extent (a root
// without geometry, a NaN) starts the index empty at the origin.
TEST(IntraOccluder, RootCubeFromTheRootBox) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    util::BoundingBox box;
    V centre;
    double halfSize;
  } cases[] = {
      {{0, 0, 0, 1, 1, 1}, V(0.5, 0.5, 0.5), 0.55},
      {{-2, 0, 1, 2, 1, 1}, V(0, 0.5, 1), 2.2},
      {{10, -3, 0, 11, 5, 0.5}, V(10.5, 1, 0.25), 4.4},
      {{DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX}, V(0, 0, 0), 0.0},
      {{0, 0, nan, 1, 1, 1}, V(0, 0, 0), 0.0},
  };
  for (const auto& c : cases) {
    const IntraOccluder occluder(c.box);
    EXPECT_DOUBLE_EQ(occluder.getCenter().x, c.centre.x);
    EXPECT_DOUBLE_EQ(occluder.getCenter().y, c.centre.y);
    EXPECT_DOUBLE_EQ(occluder.getCenter().z, c.centre.z);
    EXPECT_DOUBLE_EQ(occluder.getHalfSize(), c.halfSize);
    EXPECT_TRUE(occluder.getShapes().empty());
    EXPECT_TRUE(occluder.getExclusions().empty());
  }
}

// Test that disabling for an asker switches off exactly the registered
// shapes of its list (an unregistered id and a duplicate are harmless), that
// enabling restores them, and that an asker without a list, a replaced list
// and an emptied list behave as such.
TEST(IntraOccluder, DisableAndEnableFollowTheAskersList) {
  IntraOccluder occluder({0, 0, 0, 1, 1, 1});
  const util::Mesh square = occluder_meshes::unitSquareMesh();
  for (const int64_t id : {3, 5, 7})
    occluder.addShape(id, {&square}, util::Matrix<double>(), util::Matrix<double>(), 1.0, nullptr);
  occluder.setExclusions(2, {5, 7, 5, 9});
  occluder.setExclusions(4, {3});

  const auto enabled = [&] {
    std::vector<bool> flags;
    for (const int64_t id : {3, 5, 7, 9})
      flags.push_back(occluder.isEnabled(id));
    return flags;
  };
  EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, false}));
  occluder.disable(2);
  EXPECT_EQ(enabled(), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(occluder.getShapes().count(9), 0u);
  occluder.enable(2);
  EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, false}));

  occluder.disable(6);
  EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, false}));

  occluder.setExclusions(4, {7});
  occluder.disable(4);
  EXPECT_EQ(enabled(), (std::vector<bool>{true, true, false, false}));
  occluder.enable(4);

  occluder.setExclusions(2, {});
  EXPECT_EQ(occluder.getExclusions().count(2), 0u);
  occluder.disable(2);
  EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(occluder.getExclusions().at(4), (std::vector<int64_t>{7}));
}

TEST(IntraOccluder, AddShapeStoresTrianglesDirectionsAndItsWorldBox) {
  IntraOccluder occluder({0, 0, 0, 1, 1, 1});
  occluder.addShape(1, {}, util::Matrix<double>(), util::Matrix<double>(), 1.0, nullptr);
  EXPECT_TRUE(occluder.getShapes().empty());

  const util::Mesh square = occluder_meshes::unitSquareMesh(), cube = occluder_meshes::unitCubeMesh();
  util::Matrix<double> placed;
  placed[0] = 2.0;
  placed[12] = 10.0;
  const auto label = std::make_shared<const std::wstring>(L"a");
  occluder.addShape(7, {&square, &cube}, placed, util::Matrix<double>(), 4.5, label);
  ASSERT_EQ(occluder.getShapes().count(7), 1u);
  const IntraOccluder::ShapeEntry& entry = *occluder.getShapes().at(7);
  EXPECT_TRUE(entry.mEnabled);
  EXPECT_EQ(entry.mArea, 4.5);
  EXPECT_EQ(entry.mLabel, label);
  ASSERT_EQ(entry.mMeshes.size(), 2u);
  EXPECT_TRUE(entry.mMeshes[0].first);
  EXPECT_FALSE(entry.mMeshes[0].second); // open: no offset directions
  ASSERT_TRUE(entry.mMeshes[1].second);
  EXPECT_EQ(entry.mMeshes[1].second->size(), entry.mMeshes[1].first->mPositions->size());
  const util::BoundingBox* box = occluder.findIndexBox(7);
  ASSERT_TRUE(box);
  EXPECT_EQ(*box, (util::BoundingBox{10, 0, -1, 12, 1, 1}));

  // Unlabelled shapes share the one empty label.
  occluder.addShape(8, {&cube}, util::Matrix<double>(), util::Matrix<double>(), 1.0, nullptr);
  occluder.addShape(9, {&cube}, util::Matrix<double>(), util::Matrix<double>(), 1.0, nullptr);
  EXPECT_EQ(occluder.getShapes().at(8)->mLabel, occluder.getShapes().at(9)->mLabel);
  EXPECT_TRUE(occluder.getShapes().at(8)->mLabel->empty());
  // One triangulation per mesh: both shapes share the cube's triangles.
  EXPECT_EQ(occluder.getShapes().at(8)->mMeshes[0].first, occluder.getShapes().at(9)->mMeshes[0].first);
}

// Test that a disabled entry is skipped by inside, overlaps and touches yet
// still measured and counted by the context queries, and that the origin and
// the own handle change no answer.
TEST(IntraOccluder, DisabledEntriesOnlyLeaveTheMeshQueries) {
  IntraOccluder occluder({0, 0, 0, 1, 1, 1});
  const util::Mesh cube = occluder_meshes::unitCubeMesh();
  const auto label = std::make_shared<const std::wstring>(L"a");
  util::Matrix<double> away;
  away[12] = 5.0;
  occluder.addShape(4, {&cube}, util::Matrix<double>(), util::Matrix<double>(), 2.0, label);
  occluder.addShape(6, {&cube}, away, away, 3.0, label);
  occluder.setExclusions(1, {4});
  util::TriangleMesh query(nullptr, nullptr, nullptr, nullptr, nullptr);
  util::TriangleMesh::Points corners;
  for (int k = 0; k < 8; ++k)
    corners.emplace_back(k & 1, (k >> 1) & 1, (k >> 2) & 1);
  *query.mPositions = corners;
  *query.mIndices = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                     2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
  const double tolerance = static_cast<double>(0.001f);

  struct Answers {
    bool inside, overlaps, touches;
    double distance;
    std::vector<double> areas, values;
    int64_t count;
    bool operator==(const Answers& o) const {
      return inside == o.inside && overlaps == o.overlaps && touches == o.touches && distance == o.distance &&
             areas == o.areas && values == o.values && count == o.count;
    }
  };
  const auto ask = [&](const V& origin, uint64_t handle) {
    Answers a{};
    a.inside = occluder.inside(query, origin, tolerance, handle, label);
    a.overlaps = occluder.overlaps(query, true, origin, tolerance, handle, label);
    a.touches = occluder.touches(query, origin, tolerance, handle, label);
    a.distance = occluder.minimumDistance(util::Matrix<double>(), origin, handle, label);
    occluder.collectContextShapes(a.areas, handle, label);
    occluder.getContextValues(a.values, 0, false, origin, handle, label);
    a.count = occluder.contextCount(handle, label);
    return a;
  };
  const Answers enabled = ask(V(), 0);
  EXPECT_TRUE(enabled.inside && enabled.overlaps && enabled.touches);
  EXPECT_EQ(enabled.distance, 0.0);
  EXPECT_EQ(enabled.count, 2);

  occluder.disable(1);
  const Answers disabled = ask(V(), 0);
  EXPECT_FALSE(disabled.inside || disabled.overlaps || disabled.touches);
  EXPECT_EQ(disabled.distance, 0.0);
  EXPECT_EQ(disabled.areas, (std::vector<double>{2.0, 3.0}));
  EXPECT_EQ(disabled.values.size(), 2u);
  EXPECT_EQ(disabled.count, 2);
  EXPECT_TRUE(ask(V(100, -3, 7), 42) == disabled);
  occluder.enable(1);
  EXPECT_TRUE(ask(V(100, -3, 7), 42) == enabled);
}

} // namespace
