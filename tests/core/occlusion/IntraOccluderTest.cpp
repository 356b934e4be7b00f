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

// Test that each query, not built yet, fails with its own name instead of
// answering as if nothing were there.
TEST(IntraOccluder, QueriesAreNotImplemented) {
  const IntraOccluder occluder({0, 0, 0, 1, 1, 1});
  const util::TriangleMesh query(nullptr, nullptr, nullptr, nullptr, nullptr);
  const V origin;
  const Occluder::Label label = std::make_shared<const std::wstring>(L"a");
  std::vector<double> out;
  const std::vector<std::pair<std::string, std::function<void()>>> queries{
      {"inside", [&] { occluder.inside(query, origin, 0.001, 0, label); }},
      {"overlaps", [&] { occluder.overlaps(query, true, origin, 0.001, 0, label); }},
      {"touches", [&] { occluder.touches(query, origin, 0.001, 0, label); }},
      {"minimumDistance", [&] { occluder.minimumDistance(util::Matrix<double>(), origin, 0, label); }},
      {"collectContextShapes", [&] { occluder.collectContextShapes(out, 0, label); }},
      {"getContextValues", [&] { occluder.getContextValues(out, 0, false, origin, 0, label); }},
      {"contextCount", [&] { occluder.contextCount(0, label); }},
  };
  for (const auto& q : queries) {
    EXPECT_EQ(vrdtest::thrownStatus(q.second), 1) << q.first;
    EXPECT_EQ(vrdtest::thrownText<vrdx::StatusException>(q.second),
              "Unspecified error. not implemented: IntraOccluder::" + q.first);
  }
  EXPECT_TRUE(out.empty());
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

} // namespace
