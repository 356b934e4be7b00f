//===- tests/util/skeleton/OffsetKernelTest.cpp - Straight-skeleton offsets ===//
#include "AttemptFilters.h"
#include "CgalSkeletonOracle.h"

#include "util/skeleton/OffsetMesh.h"
#include "util/skeleton/SkeletonSeams.h"

#include "util/FaceHoleMap.h"
#include "util/RuntimeErrorST.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using util::Mesh;
using util::MeshFace;
using util::Vector3;

Mesh squareWithHole(bool withHole, double z = 0.0) {
  std::vector<Vector3<double>> coords = {{0, 0, z}, {10, 0, z}, {10, 10, z}, {0, 10, z}};
  std::vector<MeshFace> faces = {MeshFace(util::IndexList{0, 1, 2, 3})};
  util::IndexList holes;
  if (withHole) {
    coords.insert(coords.end(), {{3, 3, z}, {3, 7, z}, {7, 7, z}, {7, 3, z}});
    faces.push_back(MeshFace(util::IndexList{4, 5, 6, 7}));
    holes = {0, 1, util::kNoIndex};
  }
  return Mesh("square", coords, faces, holes);
}

using Points = std::vector<Vector3<double>>;

Points facePoints(const Mesh& m, size_t f) {
  Points points;
  for (uint32_t v : m.mFaces[f].mVertexIndices)
    points.push_back(m.mVertexCoords[v]);
  return points;
}

std::unique_ptr<Mesh> offset(const Mesh& source, double distance) {
  return cgal::createOffsetMesh(source, util::FaceHoleMap(source.mHoles), 0, distance);
}

Mesh rectangle(double width, double height) {
  return Mesh("rectangle", {{0, 0, 0}, {width, 0, 0}, {width, height, 0}, {0, height, 0}},
              MeshFace(util::IndexList{0, 1, 2, 3}));
}

// Test the four cases of a square with and without a hole, shrunk and
// grown by 1, to the coordinate: border faces (ring corner, next ring corner,
// offset points) ring by ring, then the inside faces with their hole list.
TEST(OffsetKernel, SquareCasesToTheCoordinate) {
  const struct {
    const char* name;
    bool hole;
    double distance;
    std::vector<Points> faces;
    util::IndexList holes;
  } cases[] = {
      {"shrink",
       false,
       -1.0,
       {{{0, 0, 0}, {10, 0, 0}, {9, 1, 0}, {1, 1, 0}},
        {{10, 0, 0}, {10, 10, 0}, {9, 9, 0}, {9, 1, 0}},
        {{10, 10, 0}, {0, 10, 0}, {1, 9, 0}, {9, 9, 0}},
        {{0, 10, 0}, {0, 0, 0}, {1, 1, 0}, {1, 9, 0}},
        {{1, 1, 0}, {9, 1, 0}, {9, 9, 0}, {1, 9, 0}}},
       {}},
      {"grow",
       false,
       1.0,
       {{{0, 0, 0}, {10, 0, 0}, {11, -1, 0}, {-1, -1, 0}},
        {{10, 0, 0}, {10, 10, 0}, {11, 11, 0}, {11, -1, 0}},
        {{10, 10, 0}, {0, 10, 0}, {-1, 11, 0}, {11, 11, 0}},
        {{0, 10, 0}, {0, 0, 0}, {-1, -1, 0}, {-1, 11, 0}},
        {{-1, -1, 0}, {11, -1, 0}, {11, 11, 0}, {-1, 11, 0}}},
       {}},
      {"shrink with hole",
       true,
       -1.0,
       {{{0, 0, 0}, {10, 0, 0}, {9, 1, 0}, {1, 1, 0}},
        {{10, 0, 0}, {10, 10, 0}, {9, 9, 0}, {9, 1, 0}},
        {{10, 10, 0}, {0, 10, 0}, {1, 9, 0}, {9, 9, 0}},
        {{0, 10, 0}, {0, 0, 0}, {1, 1, 0}, {1, 9, 0}},
        {{3, 3, 0}, {3, 7, 0}, {2, 8, 0}, {2, 2, 0}},
        {{3, 7, 0}, {7, 7, 0}, {8, 8, 0}, {2, 8, 0}},
        {{7, 7, 0}, {7, 3, 0}, {8, 2, 0}, {8, 8, 0}},
        {{7, 3, 0}, {3, 3, 0}, {2, 2, 0}, {8, 2, 0}},
        {{1, 1, 0}, {9, 1, 0}, {9, 9, 0}, {1, 9, 0}},
        {{2, 2, 0}, {2, 8, 0}, {8, 8, 0}, {8, 2, 0}}},
       {8, 9, util::kNoIndex}},
      {"grow with hole",
       true,
       1.0,
       {{{0, 0, 0}, {10, 0, 0}, {11, -1, 0}, {-1, -1, 0}},
        {{10, 0, 0}, {10, 10, 0}, {11, 11, 0}, {11, -1, 0}},
        {{10, 10, 0}, {0, 10, 0}, {-1, 11, 0}, {11, 11, 0}},
        {{0, 10, 0}, {0, 0, 0}, {-1, -1, 0}, {-1, 11, 0}},
        {{7, 7, 0}, {7, 3, 0}, {6, 4, 0}, {6, 6, 0}},
        {{3, 7, 0}, {7, 7, 0}, {6, 6, 0}, {4, 6, 0}},
        {{3, 3, 0}, {3, 7, 0}, {4, 6, 0}, {4, 4, 0}},
        {{7, 3, 0}, {3, 3, 0}, {4, 4, 0}, {6, 4, 0}},
        {{-1, -1, 0}, {11, -1, 0}, {11, 11, 0}, {-1, 11, 0}},
        {{4, 4, 0}, {4, 6, 0}, {6, 6, 0}, {6, 4, 0}}},
       {8, 9, util::kNoIndex}},
  };
  for (const auto& c : cases) {
    const Mesh source = squareWithHole(c.hole);
    const auto out = offset(source, c.distance);
    ASSERT_NE(out, nullptr) << c.name;
    ASSERT_EQ(out->mFaces.size(), c.faces.size()) << c.name;
    for (size_t f = 0; f < c.faces.size(); ++f)
      EXPECT_EQ(facePoints(*out, f), c.faces[f]) << c.name << " face " << f;
    EXPECT_EQ(out->mHoles, c.holes) << c.name;
  }
}

// Test a rectangle shrunk by exactly the time of its ridge: no crossings,
// the border faces are the whole skeleton faces (the ridge's end at that
// very time included), no inside face.
TEST(OffsetKernel, ShrinkToTheRidgeLeavesNoInside) {
  const auto out = offset(rectangle(4, 2), -1.0);
  ASSERT_NE(out, nullptr);
  const std::vector<Points> expected = {{{0, 0, 0}, {4, 0, 0}, {3, 1, 0}, {1, 1, 0}},
                                        {{4, 0, 0}, {4, 2, 0}, {3, 1, 0}},
                                        {{4, 2, 0}, {0, 2, 0}, {1, 1, 0}, {3, 1, 0}},
                                        {{0, 2, 0}, {0, 0, 0}, {1, 1, 0}}};
  ASSERT_EQ(out->mFaces.size(), expected.size());
  for (size_t f = 0; f < expected.size(); ++f)
    EXPECT_EQ(facePoints(*out, f), expected[f]) << f;
  EXPECT_TRUE(out->mHoles.empty());
}

// Test what the result carries: the centring offset back, one height (the
// mean of face 0's corners), the source's name and material, no normals
// and no uvs.
TEST(OffsetKernel, ResultCarriesHeightNameAndMaterial) {
  Mesh source("tilted", {{100, 200, 3}, {110, 200, 4}, {110, 210, 5}, {100, 210, 8}},
              MeshFace(util::IndexList{0, 1, 2, 3}));
  util::Material material = source.mMaterial;
  source.mVertexNormals = {{0, 0, 1}};
  const auto out = offset(source, -1.0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->mName, "tilted");
  EXPECT_TRUE(out->mMaterial == material);
  EXPECT_TRUE(out->mVertexNormals.empty());
  for (const auto& uvs : out->mUVSets)
    EXPECT_TRUE(uvs.empty());
  for (const Vector3<double>& p : out->mVertexCoords)
    EXPECT_DOUBLE_EQ(p.z, 5.0);
  ASSERT_EQ(out->mFaces.size(), 5u);
  EXPECT_EQ(facePoints(*out, 4), (Points{{101, 201, 5}, {109, 201, 5}, {109, 209, 5}, {101, 209, 5}}));
}

Mesh withPoint(Mesh mesh, uint32_t vertex, const Vector3<double>& p) {
  mesh.mVertexCoords[vertex] = p;
  return mesh;
}

// Test the rings that give null before any skeleton is built: crossing
// outlines and holes, and points that are not finite, or become infinite
// only when the centred copy rounds them to single precision.
TEST(OffsetKernel, RefusedRingsBuildNoSkeleton) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Mesh crossing = squareWithHole(false);
  std::swap(crossing.mVertexCoords[1], crossing.mVertexCoords[2]);
  Mesh crossingHole = squareWithHole(true);
  std::swap(crossingHole.mVertexCoords[5], crossingHole.mVertexCoords[6]);
  const struct {
    const char* name;
    Mesh mesh;
  } cases[] = {
      {"crossing outline", crossing},
      {"crossing hole", crossingHole},
      {"+inf", withPoint(squareWithHole(false), 2, {inf, 10, 0})},
      {"-inf", withPoint(squareWithHole(true), 5, {3, -inf, 0})},
      {"NaN", withPoint(squareWithHole(false), 3, {nan, 10, 0})},
      {"1e39 from the centroid", withPoint(squareWithHole(false), 2, {4e39, 10, 0})},
  };
  for (const auto& c : cases)
    for (double distance : {-1.0, 1.0}) {
      const uint64_t before = cgal::seams::skeletonBuildCount();
      EXPECT_EQ(offset(c.mesh, distance), nullptr) << c.name << " " << distance;
      // A crossing hole of a grown face is met after the outline's skeleton.
      if (!(std::string(c.name) == "crossing hole" && distance > 0)) {
        EXPECT_EQ(cgal::seams::skeletonBuildCount(), before) << c.name << " " << distance;
      }
    }
  EXPECT_EQ(offset(squareWithHole(false), inf), nullptr);
  EXPECT_EQ(offset(squareWithHole(false), nan), nullptr);
}

using skeleton_attempts::AttemptFilterGuard;
using skeleton_attempts::rejectFirstAttempt;

// Test the second attempt: it drops the corners that turn by less than 2
// degrees (a 1 degree corner goes, a 3 degree one stays).
TEST(OffsetKernel, SecondAttemptDropsNearlyStraightCorners) {
  const double oneDegree = 20.0 * std::tan(1.0 * 3.141592653589793 / 180.0);
  const double threeDegrees = 20.0 * std::tan(1.5 * 3.141592653589793 / 180.0);
  // Corner 1 at (20, 0) turns by 1 degree, corner 5 at (-a, 20) by 3.
  const Mesh source("bent",
                    {{0, 0, 0}, {20, 0, 0}, {40, oneDegree, 0}, {40, 40, 0}, {0, 40, 0}, {-threeDegrees, 20, 0}},
                    MeshFace(util::IndexList{0, 1, 2, 3, 4, 5}));
  const auto first = offset(source, -1.0);
  ASSERT_NE(first, nullptr);
  AttemptFilterGuard guard(rejectFirstAttempt);
  const auto second = offset(source, -1.0);
  ASSERT_NE(second, nullptr);
  auto hasCorner = [](const Mesh& m, double x, double y) {
    for (const Vector3<double>& p : m.mVertexCoords)
      if (std::fabs(p.x - x) < 1e-3 && std::fabs(p.y - y) < 1e-3)
        return true;
    return false;
  };
  EXPECT_TRUE(hasCorner(*first, 20, 0));
  EXPECT_FALSE(hasCorner(*second, 20, 0));
  EXPECT_TRUE(hasCorner(*second, -threeDegrees, 20));
  EXPECT_EQ(second->mFaces.size(), 5u + 1u);
}

// Test that a skeleton vertex at unbounded time makes the builder throw
// "skeleton computation failed!" (a skeleton built by hand: CGAL does not
// hand such skeletons out for simple rings).
TEST(OffsetKernel, UnboundedTimeThrows) {
  try {
    skeleton_oracle::offsetUnboundedSkeleton();
    FAIL() << "no exception";
  } catch (const util::RuntimeErrorST& e) {
    EXPECT_STREQ(e.what(), "skeleton computation failed!");
  }
}

} // namespace
