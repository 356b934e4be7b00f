//===- tests/core/meshes/TrimPlaneTest.cpp - Trim planes for extensions ---===//
#include "vrdx/TrimPlane.h"

#include "core/materials/MaterialObjectSupport.h"
#include "core/meshes/TrimPlaneImpl.h"
#include "vrdx/MeshBuilder.h"

#include "util/TrimPlane.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

const auto* const gTrimPlaneEnvironment = ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

std::shared_ptr<vrdx::Mesh> quad() {
  vrdx::MeshBuilder builder;
  builder.addVertexCoords({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
  builder.addFace({0, 1, 2, 3}, {}, 0, {}, {});
  return builder.createSharedAndReset();
}

util::TrimPlane corePlane(const util::Vector3<double>& start, const util::Vector3<double>& end) {
  util::TrimPlane plane("plane", {start, end, end, start}, util::MeshFace(util::IndexList{0, 1, 2, 3}), start, end);
  plane.classify();
  return plane;
}

// Test that the edge's classification by the core plane reaches extensions:
// level and shallow edges are horizontal, plumb and steep ones vertical.
TEST(TrimPlane, FlagsFollowTheCorePlane) {
  struct Row {
    util::Vector3<double> end;
    bool horizontal;
    bool vertical;
  };
  const Row rows[] = {
      {{1, 0, 0}, true, false},
      {{0, 1, 0}, false, true},
      {{1, 1, 0}, false, true},
      {{2, 1, 0}, true, false},
  };
  const auto mesh = quad();
  for (const Row& row : rows) {
    const util::TrimPlane core = corePlane({0, 0, 0}, row.end);
    const vrdx::TrimPlaneImpl plane(core, mesh);
    EXPECT_EQ(row.horizontal, plane.isHorizontal()) << row.end.x << "," << row.end.y;
    EXPECT_EQ(row.vertical, plane.isVertical()) << row.end.x << "," << row.end.y;
    EXPECT_FALSE(plane.isLimited());
  }
}

// Test that the limited flag and the edge's end points are copied in order,
// and that the plane shares its mesh.
TEST(TrimPlane, EdgeLimitAndMesh) {
  util::TrimPlane core = corePlane({1, 2, 3}, {4, 5, 6});
  core.mCrossing = 1;
  const auto mesh = quad();
  const long before = mesh.use_count();
  const vrdx::TrimPlaneImpl plane(core, mesh);
  EXPECT_TRUE(plane.isLimited());
  EXPECT_EQ((std::vector<double>{1, 2, 3, 4, 5, 6}), plane.getOrigEdgeCoords());
  EXPECT_EQ(before + 1, mesh.use_count());
  const std::shared_ptr<vrdx::Mesh> shared = plane.getMesh();
  EXPECT_EQ(mesh.get(), shared.get());
  EXPECT_EQ(before + 2, mesh.use_count());
}

} // namespace
