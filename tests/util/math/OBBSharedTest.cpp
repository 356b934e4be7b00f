//===- tests/util/math/OBBSharedTest.cpp - Boxes through the shared core --===//
//
// A plug-in's view: public headers only, the core's one compiled copy of
// util::OBB<double> (the header declares it extern, so this unit makes no
// copy of its own and links only when the core exports it).
//
//===----------------------------------------------------------------------===//
#include "util/OBB.h"
#include "util/TriangleMesh.h"

#include <gtest/gtest.h>

namespace {

using V = util::Vector3<double>;

// Test the exported box distance and point-in-mesh test.
TEST(OBBShared, ExportedFromTheCore) {
  util::Matrix<double> a, b;
  b[12] = 3.0;
  EXPECT_NEAR(util::OBB<double>(a).distance(util::OBB<double>(b)), 2.0, 1e-4);

  const std::vector<V> points{V(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)};
  const util::IndexList tetra{0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
  EXPECT_TRUE(util::isPointInsideMesh(V(0.2, 0.2, 0.2), points, tetra));
  EXPECT_FALSE(util::isPointInsideMesh(V(0.6, 0.6, 0.6), points, tetra));
}

} // namespace
