//===- tests/util/mesh/ReflexCornerTest.cpp - Corners turning against the normal ===//
#include "util/Mesh.h"

#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using V = util::Vector3<double>;

/// A quad-or-more outline whose middle corner turns by \p degrees against
/// the stored +z normal (clockwise).
util::Mesh bentOutline(double degrees) {
  const double a = degrees * M_PI / 180.0;
  // Walking along +x, then turning right (clockwise seen from +z) by a.
  const std::vector<V> outline{{0, 0, 0}, {1, 0, 0}, {1 + std::cos(a), -std::sin(a), 0}, {1, -3, 0}, {0, -3, 0}};
  util::Mesh mesh = vrdtest::meshOf(outline, {{0, 1, 2, 3, 4}});
  mesh.mFaces[0].mNormal = V(0, 0, 1);
  return mesh;
}

// Test the reflex-corner cases: a square never, an L hexagon with its
// counter-clockwise normal and with the normal reversed both, a triangle
// never, and a corner turning 0.5 degrees against the normal not, 1.5 yes.
TEST(ReflexCorner, Cases) {
  util::Mesh square = vrdtest::polygonMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  EXPECT_FALSE(square.hasReflexCorner(square.mFaces[0]));

  util::Mesh ell = vrdtest::polygonMesh({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}});
  ASSERT_GT(ell.mFaces[0].mNormal.z, 0.99);
  EXPECT_TRUE(ell.hasReflexCorner(ell.mFaces[0]));
  ell.mFaces[0].mNormal = -ell.mFaces[0].mNormal;
  EXPECT_TRUE(ell.hasReflexCorner(ell.mFaces[0]));

  util::Mesh triangle = vrdtest::polygonMesh({{0, 0, 0}, {1, 0, 0}, {5, 1, 0}});
  triangle.mFaces[0].mNormal = -triangle.mFaces[0].mNormal;
  EXPECT_FALSE(triangle.hasReflexCorner(triangle.mFaces[0]));

  // The outline turns clockwise at its other corners too: only the stored
  // normal's direction decides. With -z all clockwise turns are convex, and
  // the bent corner counts only from a degree on.
  for (const auto& [degrees, reflex] : {std::pair{0.5, false}, std::pair{1.5, true}}) {
    util::Mesh bent = bentOutline(-degrees); // a left turn: against -z
    bent.mFaces[0].mNormal = V(0, 0, -1);
    EXPECT_EQ(reflex, bent.hasReflexCorner(bent.mFaces[0])) << degrees;
  }
}

// Test that a zero-length edge counts as the direction (0, 1, 0) and finds
// no corner where none turns.
TEST(ReflexCorner, RepeatedVertex) {
  util::Mesh mesh = vrdtest::meshOf({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3, 4}});
  mesh.mFaces[0].mNormal = V(0, 0, 1);
  EXPECT_FALSE(mesh.hasReflexCorner(mesh.mFaces[0]));
}

} // namespace
