//===- tests/util/mesh/FaceInsetTest.cpp - Inset corners, recentred copies -===//
#include "util/Mesh.h"

#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using util::IndexList;
using util::Mesh;
using V = util::Vector3<double>;

void expectNear(const V& expected, const V& actual, double tolerance, const std::string& what) {
  EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
  EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
  EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

// Test the distance: corners move D·x along their diagonal, D the largest coordinate magnitude of the box, so
// the same square farther from the origin moves farther; either winding moves into the face.
TEST(FaceInset, CornersMoveAlongTheBisectorByTheRelativeDistance) {
  struct Case {
    const char* what;
    V offset;
    bool reversed;
    double D;
  };
  for (const Case& c : {Case{"at the origin", {0, 0, 0}, false, 1.0}, Case{"reversed", {0, 0, 0}, true, 1.0},
                        Case{"moved far", {-40, 7, 99}, false, 100.0}}) {
    std::vector<V> square = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    if (c.reversed)
      std::reverse(square.begin(), square.end());
    for (V& p : square)
      p += c.offset;
    const Mesh mesh = vrdtest::polygonMesh(square);
    const auto inset = mesh.insetFaceCorners(0.01);
    ASSERT_EQ(4u, inset->mVertexCoords.size()) << c.what;
    const V centre = c.offset + V(0.5, 0, 0.5);
    for (uint32_t j = 0; j < 4; ++j) {
      const V& from = square[j];
      V towardCentre = centre - from;
      towardCentre.normalize();
      expectNear(from + towardCentre * (c.D * 0.01), inset->mVertexCoords[inset->mFaces[0].mVertexIndices[j]], 1e-12,
                 c.what);
    }
  }
}

// Test the separation: two squares sharing an edge and a square with a square hole. Every corner gets its own
// vertex; the hole's corners move toward its own centre, away from the outer face's material; normals, uv layers,
// holes and tags are kept; lines, points, per-vertex layers and runs are not.
TEST(FaceInset, SeparatesFacesAndMovesHolesIntoThemselves) {
  Mesh pair =
      vrdtest::meshOf({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 4, 5}, {1, 2, 3, 4}});
  const auto separated = pair.insetFaceCorners(0.01);
  EXPECT_EQ(8u, separated->mVertexCoords.size());
  std::vector<int> uses(8, 0);
  for (const auto& f : separated->mFaces)
    for (uint32_t v : f.mVertexIndices)
      ++uses[v];
  EXPECT_EQ(std::vector<int>(8, 1), uses);
  EXPECT_LT(separated->mVertexCoords[separated->mFaces[0].mVertexIndices[1]].x,
            separated->mVertexCoords[separated->mFaces[1].mVertexIndices[0]].x);

  // Outer square 0..4 counter-clockwise, hole 1..3 clockwise (facing the other way, as holes do).
  Mesh framed =
      vrdtest::meshOf({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}},
                      {{0, 1, 2, 3}, {4, 5, 6, 7}}, {0, 1, util::kNoIndex});
  framed.mVertexNormals = {{0, 0, 1}};
  for (auto& f : framed.mFaces) {
    f.mNormalIndices.assign(4, 0);
    f.mIndexLayers.fillLayer(3, 4, 0);
  }
  framed.mUVSets[3] = {{0.25, 0.75}};
  framed.mFaces[1].mTagSet = framed.mTagSets.addTag(util::kNoIndex, util::Tag{0, 7});
  framed.mLines.emplace_back(0u, 1u, V(0, 0, 1));
  framed.mVertexLayers.assign(1, IndexList(8, 3));
  framed.setMaterials({framed.mMaterial, framed.mMaterial}, {0, 1});
  const auto inset = framed.insetFaceCorners(0.1);
  const double d = 4 * 0.1 * std::sqrt(0.5);
  expectNear(V(1 + d, 1 + d, 0), inset->mVertexCoords[inset->mFaces[1].mVertexIndices[0]], 1e-12, "hole corner");
  expectNear(V(4 - d, 4 - d, 0), inset->mVertexCoords[inset->mFaces[0].mVertexIndices[2]], 1e-12, "outer corner");
  EXPECT_EQ(framed.mHoles, inset->mHoles);
  EXPECT_EQ(framed.mVertexNormals, inset->mVertexNormals);
  EXPECT_EQ(framed.mUVSets, inset->mUVSets);
  EXPECT_EQ(framed.mFaces[1].mIndexLayers.mValues, inset->mFaces[1].mIndexLayers.mValues);
  EXPECT_EQ(framed.mFaces[1].mTagSet, inset->mFaces[1].mTagSet);
  EXPECT_EQ(framed.mTagSets, inset->mTagSets);
  EXPECT_TRUE(inset->mLines.empty());
  EXPECT_TRUE(inset->mVertexLayers.empty());
  EXPECT_TRUE(inset->mMaterials.empty());
}

// Test the recentred copy: the centroid, the float rounding of p - c and what is carried.
TEST(FaceInset, RecentredCopyRoundsToSinglePrecision) {
  Mesh triangle = vrdtest::meshOf({{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}, {{0, 1, 2}});
  V c;
  auto centred = triangle.centerAtVertexCentroid(c);
  EXPECT_EQ(V(1, 1, 0), c);
  EXPECT_EQ((std::vector<V>{{-1, -1, 0}, {2, -1, 0}, {-1, 2, 0}}), centred->mVertexCoords);

  Mesh mesh = vrdtest::meshOf({{1.1, 5, 5}, {0.9, 5, 5}, {1.0, 5, 5.3}, {1.0, 5, 4.7}}, {{0, 1, 2}, {0, 3, 1}});
  mesh.mFaces[0].mTagSet = mesh.mTagSets.addTag(util::kNoIndex, util::Tag{0, 3});
  mesh.mLines.emplace_back(0u, 1u, V(0, 0, 1));
  mesh.setMaterials({mesh.mMaterial, mesh.mMaterial}, {0, 1});
  centred = mesh.centerAtVertexCentroid(c);
  EXPECT_NEAR(1.0, c.x, 1e-15);
  const float tenth = static_cast<float>(1.1 - c.x);
  EXPECT_EQ(static_cast<double>(tenth), centred->mVertexCoords[0].x);
  EXPECT_EQ(0.10000000149011612, static_cast<double>(0.1f));
  EXPECT_EQ(static_cast<double>(static_cast<float>(5.3 - c.z)), centred->mVertexCoords[2].z);
  // Every component is rounded, not only the last one a vectorised loop handles on its own.
  for (size_t i = 0; i < mesh.mVertexCoords.size(); ++i)
    for (size_t k = 0; k < 3; ++k)
      EXPECT_EQ(static_cast<double>(static_cast<float>(centred->mVertexCoords[i][k])), centred->mVertexCoords[i][k])
          << i << " " << k;
  EXPECT_EQ(mesh.mMaterialStarts, centred->mMaterialStarts);
  EXPECT_EQ(2u, centred->mMaterials.size());
  EXPECT_EQ(mesh.mFaces[0].mTagSet, centred->mFaces[0].mTagSet);
  EXPECT_EQ(mesh.mTagSets, centred->mTagSets);
  EXPECT_TRUE(centred->mLines.empty());

  const Mesh empty("empty");
  c = V(9, 9, 9);
  centred = empty.centerAtVertexCentroid(c);
  EXPECT_EQ(V(0, 0, 0), c);
  EXPECT_TRUE(centred->mVertexCoords.empty());
}

} // namespace
