//===- tests/util/boolean/MeshUnifyTest.cpp - One mesh from a list --------===//
#include "util/boolean/MeshUnify.h"

#include "BooleanChecks.h"
#include "CgalBooleanOracle.h"
#include "support/MeshChecks.h"
#include "support/MeshFixtures.h"
#include "util/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace {

using util::Mesh;
using util::Vector3;
using vrdtest::boxMesh;

std::unique_ptr<Mesh> unify(const std::vector<const Mesh*>& meshes, bool& failed) {
  return util::unifyMeshes(meshes, failed);
}

// Test the two trivial lists: none for no meshes, an empty mesh named
// "empty" with the default material for meshes without faces.
TEST(MeshUnify, ListsWithoutFaces) {
  bool failed = false;
  EXPECT_EQ(unify({}, failed), nullptr);
  const Mesh a("a"), b("b");
  const auto result = unify({&a, &b}, failed);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->mName, "empty");
  EXPECT_TRUE(result->isEmpty());
  EXPECT_TRUE(result->mMaterial == util::Material(util::Shader::getDefaultShader()));
  EXPECT_FALSE(failed);
}

// Test the unify of two overlapping boxes: one closed mesh without the inner
// faces, of the union's volume; the inputs stay as they were.
TEST(MeshUnify, OverlappingSolidsFuse) {
  const Mesh a = boxMesh({0, 0, 0}, {2, 2, 2}), b = boxMesh({1, 1, 1}, {3, 3, 3});
  const Mesh copyA = a, copyB = b;
  bool failed = false;
  const auto result = unify({&a, &b}, failed);
  EXPECT_FALSE(failed);
  EXPECT_TRUE(vrdtest::isClosedOriented(*result));
  EXPECT_NEAR(result->getVolume(), 15.0, 1e-9);
  EXPECT_EQ(result->mFaces.size(), 12u);
  EXPECT_EQ(vrdtest::renderCorners(a), vrdtest::renderCorners(copyA));
  EXPECT_EQ(vrdtest::renderCorners(b), vrdtest::renderCorners(copyB));
}

// Test a plane through a box: the box stays whole and the plane keeps its
// two parts outside it, the part inside is gone; with the plane first the
// open pieces come first.
TEST(MeshUnify, SurfacesAreCutAwayInsideSolids) {
  const Mesh box = boxMesh({0, 0, 0}, {1, 1, 1});
  // The plane z = 0.5 from x = -1 to 2 and y = 0 to 1.
  const Mesh plane = vrdtest::polygonMesh({{-1, 0, 0.5}, {2, 0, 0.5}, {2, 1, 0.5}, {-1, 1, 0.5}});
  for (int planeFirst = 0; planeFirst < 2; ++planeFirst) {
    bool failed = false;
    const auto result = planeFirst ? unify({&plane, &box}, failed) : unify({&box, &plane}, failed);
    EXPECT_FALSE(failed);
    double boxArea = 0, planeArea = 0;
    for (uint32_t f = 0; f < result->mFaces.size(); ++f) {
      const util::MeshFace& face = result->mFaces[f];
      const double area = util::computeFaceArea(result->mVertexCoords, face, face.mNormal);
      const bool flat =
          std::fabs(result->mVertexCoords[face.mVertexIndices[0]].z - 0.5) < 1e-12 && std::fabs(face.mNormal.z) > 0.999;
      (flat ? planeArea : boxArea) += area;
      if (f == 0) {
        EXPECT_EQ(flat, planeFirst == 1) << "the first face";
      }
    }
    EXPECT_NEAR(boxArea, 6.0, 1e-9);
    EXPECT_NEAR(planeArea, 2.0, 1e-9);
  }
}

// Test two crossing planes: both are cut along the crossing line and all
// four halves stay.
TEST(MeshUnify, CrossingSurfacesCutEachOther) {
  const Mesh a = vrdtest::polygonMesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
  const Mesh b = vrdtest::polygonMesh({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}});
  bool failed = false;
  const auto result = unify({&a, &b}, failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(result->mFaces.size(), 4u);
  EXPECT_NEAR(result->getArea(), 8.0, 1e-9);
}

// Test that a box wholly inside another stays (faces no curve reaches count
// as outside in the unify).
TEST(MeshUnify, NestedSolidsBothStay) {
  const Mesh outer = boxMesh({0, 0, 0}, {4, 4, 4}), inner = boxMesh({1, 1, 1}, {2, 2, 2});
  bool failed = false;
  const auto result = unify({&outer, &inner}, failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(result->mFaces.size(), 12u);
  EXPECT_NEAR(result->getVolume(), 65.0, 1e-9);
}

// Test the boundary weld: a box whose corners are split into copies 5e-9
// apart is closed before the unify.
TEST(MeshUnify, HairlineCracksAreWelded) {
  Mesh split = vrdtest::boxWithSplitCorners();
  for (size_t v = 0; v < split.mVertexCoords.size(); ++v)
    split.mVertexCoords[v].x += (v % 2) * 5e-9;
  split.updateFaceNormals();
  split.invalidateCaches();
  ASSERT_FALSE(split.isClosedSurface());
  const Mesh other = boxMesh({0.5, 0.5, 0.5}, {1.5, 1.5, 1.5});
  bool failed = false;
  const auto result = unify({&split, &other}, failed);
  EXPECT_FALSE(failed);
  EXPECT_TRUE(vrdtest::isClosedOriented(*result));
  EXPECT_NEAR(result->getVolume(), 2.0 - 0.125, 1e-7);
}

// Test that a step the engine refuses (a coordinate that is not a number)
// appends the meshes and sets failed, which the unify never clears; a
// disjoint pair appends without setting it.
TEST(MeshUnify, FailedStepsAppendAndTell) {
  const Mesh box = boxMesh({0, 0, 0}, {1, 1, 1});
  Mesh broken = boxMesh({0.5, 0.5, 0.5}, {1.5, 1.5, 1.5});
  broken.mVertexCoords[7].z = std::numeric_limits<double>::quiet_NaN();
  bool failed = false;
  const auto appended = unify({&box, &broken}, failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(appended->mFaces.size(), 12u);
  const Mesh far = boxMesh({5, 5, 5}, {6, 6, 6});
  const auto apart = unify({&box, &far}, failed);
  EXPECT_TRUE(failed) << "never cleared";
  bool fresh = false;
  const auto again = unify({&box, &far}, fresh);
  EXPECT_FALSE(fresh);
  EXPECT_EQ(again->mFaces.size(), 12u);
}

// Random chains of boxes on a grid of 0.25 (neighbours overlap, boxes two
// apart share faces exactly) or of icospheres, united: closed, of the volume
// of CGAL's iterated union, and the same in the other order. Each member
// sticks out of the union of all others (the unify keeps solids nested in
// the others, by design).
TEST(MeshUnify, RandomUnionsAgreeWithCgal) {
  std::mt19937 rng(20261228);
  for (int family = 0; family < 2; ++family) {
    for (int round = 0; round < 3; ++round) {
      const std::string where = std::string(family == 0 ? "boxes" : "icospheres") + " round " + std::to_string(round);
      std::vector<Mesh> meshes;
      const int count = family == 0 ? 50 : 12;
      std::uniform_int_distribution<int> step(0, 2);
      std::uniform_real_distribution<double> wobble(-1, 1);
      for (int i = 0; i < count; ++i) {
        if (family == 0) {
          // Even members wide in y, odd ones in z; x from i/2 to i/2 + 1.
          const bool wide = i % 2 == 0;
          const double a = 0.25 * step(rng), b = 0.25 * step(rng);
          const Vector3<double> lo(0.5 * i, wide ? a : 0.75 + a, wide ? 0.75 + b : b);
          const Vector3<double> hi(0.5 * i + 1, wide ? 3 - a : 2.25 - a, wide ? 2.25 - b : 3 - b);
          meshes.push_back(boxMesh(lo, hi));
        } else {
          Mesh sphere = vrdtest::icosphereMesh(1);
          const double r = 10 + wobble(rng);
          const Vector3<double> centre(12.0 * i, wobble(rng), wobble(rng));
          for (auto& p : sphere.mVertexCoords)
            for (int k = 0; k < 3; ++k)
              p[k] = std::round((p[k] * r + centre[k]) * 1e6) / 1e6;
          sphere.updateFaceNormals();
          meshes.push_back(sphere);
        }
      }
      // Shuffled, so that the chain does not grow in order.
      std::shuffle(meshes.begin(), meshes.end(), rng);
      vrdtest::CgalUnionAccumulator oracle;
      std::vector<const Mesh*> list;
      for (const Mesh& m : meshes) {
        ASSERT_TRUE(oracle.tryAdd(vrdtest::scaledTriangles(m, 1e6))) << where;
        oracle.accept();
        list.push_back(&m);
      }
      const double expected = oracle.volume() / 1e18;
      for (int turned = 0; turned < 2; ++turned) {
        if (turned)
          std::reverse(list.begin(), list.end());
        bool failed = false;
        const auto result = util::unifyMeshes(list, failed);
        EXPECT_FALSE(failed) << where;
        EXPECT_TRUE(vrdtest::isClosedOriented(*result)) << where << (turned ? " reversed" : "");
        vrdtest::OracleMesh triangles;
        ASSERT_TRUE(vrdtest::triangulateMesh(*result, triangles));
        EXPECT_NEAR(vrdtest::triangleVolume(triangles), expected, 1e-9 * expected)
            << where << (turned ? " reversed" : "");
      }
    }
  }
}

// Test the direction of the fallback append when the last step fails: the
// open pieces go to the closed accumulator when a closed mesh came first,
// the closed one to the open accumulator otherwise.
TEST(MeshUnify, FallbackAppendFollowsTheFirstKind) {
  const Mesh box = boxMesh({0, 0, 0}, {1, 1, 1});
  Mesh plane = vrdtest::polygonMesh({{-1, 0, 0.5}, {2, 0, 0.5}, {2, 1, 0.5}, {-1, 1, 0.5}});
  plane.mVertexCoords[0].x = std::numeric_limits<double>::quiet_NaN();
  for (int planeFirst = 0; planeFirst < 2; ++planeFirst) {
    bool failed = false;
    const auto result = planeFirst ? unify({&plane, &box}, failed) : unify({&box, &plane}, failed);
    EXPECT_TRUE(failed);
    ASSERT_EQ(result->mFaces.size(), 7u);
    // The plane's single face first or last.
    const size_t planeFace = planeFirst ? 0 : 6;
    EXPECT_TRUE(std::isnan(result->mVertexCoords[result->mFaces[planeFace].mVertexIndices[0]].x) ||
                std::isnan(result->mVertexCoords[result->mFaces[planeFace].mVertexIndices[1]].x) ||
                std::isnan(result->mVertexCoords[result->mFaces[planeFace].mVertexIndices[2]].x) ||
                std::isnan(result->mVertexCoords[result->mFaces[planeFace].mVertexIndices[3]].x))
        << (planeFirst ? "plane first" : "box first");
  }
}

// Test the duplicate faces of a mesh before the unify: a repeated face (same
// corner order) goes, a pair of faces back to back (opposite order) goes
// whole, so that two boxes sharing an inner wall become one closed box.
TEST(MeshUnify, DuplicateFacesGoFirst) {
  Mesh doubled = boxMesh({0, 0, 0}, {1, 1, 1});
  doubled.mFaces.push_back(doubled.mFaces[0]);
  doubled.invalidateCaches();
  bool failed = false;
  const auto once = unify({&doubled}, failed);
  EXPECT_EQ(once->mFaces.size(), 6u);
  EXPECT_TRUE(vrdtest::isClosedOriented(*once));
  // Two unit boxes side by side in one mesh, each with its own wall at x = 1
  // on the same vertices.
  Mesh pair = boxMesh({0, 0, 0}, {1, 1, 1});
  const Mesh right = boxMesh({1, 0, 0}, {2, 1, 1});
  std::vector<uint32_t> map(8);
  for (uint32_t v = 0; v < 8; ++v) {
    if (v & 1) {
      map[v] = static_cast<uint32_t>(pair.mVertexCoords.size());
      pair.mVertexCoords.push_back(right.mVertexCoords[v]);
    } else {
      map[v] = v | 1; // its -x corners are the left box's +x corners
    }
  }
  for (util::MeshFace face : right.mFaces) {
    for (uint32_t& v : face.mVertexIndices)
      v = map[v];
    pair.mFaces.push_back(face);
  }
  pair.updateFaceNormals();
  pair.invalidateCaches();
  const auto joined = unify({&pair}, failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(joined->mFaces.size(), 10u);
  EXPECT_TRUE(vrdtest::isClosedOriented(*joined));
  EXPECT_NEAR(joined->getVolume(), 2.0, 1e-9);
}

} // namespace
