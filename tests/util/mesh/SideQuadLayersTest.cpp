//===- tests/util/mesh/SideQuadLayersTest.cpp - Layers of extruded side quads ===//
#include "util/MeshFace.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using util::FaceIndexLayers;
using util::IndexList;
using util::MeshFace;

// Test the side quad on the wrapping edge (corner n - 1 to corner 0): every
// uv layer of the source becomes (a, b, b, a), a layer the target lacks is
// added, the target's other layers get four positions, and the per-edge
// layers of the source are not uv layers.
TEST(SideQuadLayers, WrappingEdge) {
  MeshFace source(IndexList{10, 11, 12});
  source.mIndexLayers.setLayer(0, std::array<uint32_t, 3>{100, 101, 102}.data(), 3);
  source.mIndexLayers.setLayer(3, std::array<uint32_t, 3>{300, 301, 302}.data(), 3);
  source.mIndexLayers.setLayer(FaceIndexLayers::kEdgeTagLayer, std::array<uint32_t, 3>{7, 8, 9}.data(), 3);
  MeshFace target(IndexList{0, 1, 2, 3});
  target.mIndexLayers.setLayer(0, std::array<uint32_t, 4>{1, 2, 3, 4}.data(), 4);
  target.mIndexLayers.setLayer(5, std::array<uint32_t, 2>{50, 51}.data(), 2);
  MeshFace::setSideQuadLayers(source, 2, target);
  ASSERT_TRUE(target.mIndexLayers.hasLayer(0));
  ASSERT_TRUE(target.mIndexLayers.hasLayer(3));
  EXPECT_FALSE(target.mIndexLayers.hasLayer(FaceIndexLayers::kEdgeTagLayer));
  EXPECT_EQ(4u, target.mIndexLayers.mCount);
  const uint32_t expected0[] = {102, 100, 100, 102};
  const uint32_t expected3[] = {302, 300, 300, 302};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(expected0[i], target.mIndexLayers.at(0, i)) << i;
    EXPECT_EQ(expected3[i], target.mIndexLayers.at(3, i)) << i;
  }
  // The target's own layer 5 keeps its values, padded with zeros.
  ASSERT_TRUE(target.mIndexLayers.hasLayer(5));
  EXPECT_EQ(50u, target.mIndexLayers.at(5, 0));
  EXPECT_EQ(0u, target.mIndexLayers.at(5, 3));
}

// Test that a source without corners changes nothing.
TEST(SideQuadLayers, CornerlessSource) {
  MeshFace source;
  MeshFace target(IndexList{0, 1, 2, 3});
  target.mIndexLayers.setLayer(1, std::array<uint32_t, 4>{1, 2, 3, 4}.data(), 4);
  const FaceIndexLayers before = target.mIndexLayers;
  MeshFace::setSideQuadLayers(source, 0, target);
  EXPECT_EQ(before.mMask, target.mIndexLayers.mMask);
  EXPECT_EQ(before.mCount, target.mIndexLayers.mCount);
  EXPECT_EQ(before.mValues, target.mIndexLayers.mValues);
}

// Test the face made from another face's corners and given layers: no
// normal indices, a zero normal, mNormalsPerEdge 0 and no tag set.
TEST(SideQuadLayers, FaceFromCornersAndLayers) {
  MeshFace face(IndexList{4, 5, 6}, util::Vector3<double>(0, 0, 1));
  face.mNormalIndices = {1, 2, 3};
  face.mNormalsPerEdge = 1;
  face.mTagSet = 7;
  FaceIndexLayers layers;
  layers.setLayer(2, std::array<uint32_t, 3>{9, 8, 7}.data(), 3);
  const MeshFace made(face, layers);
  EXPECT_EQ((IndexList{4, 5, 6}), made.mVertexIndices);
  EXPECT_TRUE(made.mNormalIndices.empty());
  EXPECT_EQ(util::Vector3<double>(0, 0, 0), made.mNormal);
  EXPECT_EQ(0, made.mNormalsPerEdge);
  EXPECT_EQ(util::kNoIndex, made.mTagSet);
  EXPECT_EQ(layers.mValues, made.mIndexLayers.mValues);
  EXPECT_EQ(layers.mMask, made.mIndexLayers.mMask);
}

} // namespace
