//===- tests/core/occlusion/InterOccluderFirstHandleTest.cpp --------------===//
// Alone in its executable: the handle counter is process-wide.
#include "core/occlusion/InterOccluder.h"

#include "OccluderMeshes.h"

#include <gtest/gtest.h>

namespace {

// Test that the first registration of a process answers handle 1.
TEST(InterOccluderFirstHandle, TheFirstRegistrationAnswersOne) {
  InterOccluder occluder;
  const util::Mesh cube = occluder_meshes::unitCubeMesh();
  EXPECT_EQ(occluder.addShapeTree({}, {}, {}, {}, {}, util::Vector3<double>(), "none"), 0u);
  EXPECT_EQ(occluder.addShapeTree({{&cube}}, {util::Matrix<double>()}, {util::Matrix<double>()}, {0.0}, {nullptr},
                                  util::Vector3<double>(), "first"),
            1u);
}

} // namespace
