//===- tests/util/meshrepair/FaceHoleMapRebuildTest.cpp - Hole lists after replacements ===//
#include "util/Mesh.h"

#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using util::IndexList;
using util::kNoIndex;
using V = util::Vector3<double>;

// Faces 0-7 are empty; 8 = [0, 2]², 9 = [2, 4] x [0, 2], 10 a small square
// inside 8, 11 a small square inside 9 (both wound the other way).
util::Mesh replacedOuterFace() {
  const std::vector<V> coords{{0, 0, 0},   {2, 0, 0}, {2, 2, 0},   {0, 2, 0},     {4, 0, 0},   {4, 2, 0}, {0.5, 0.5, 0},
                              {1, 0.5, 0}, {1, 1, 0}, {0.5, 1, 0}, {2.5, 0.5, 0}, {3, 0.5, 0}, {3, 1, 0}, {2.5, 1, 0}};
  std::vector<IndexList> faces(8);
  faces.push_back({0, 1, 2, 3});
  faces.push_back({1, 4, 5, 2});
  faces.push_back({6, 9, 8, 7});
  faces.push_back({10, 13, 12, 11});
  return vrdtest::meshOf(coords, faces);
}

// Test rebuilding after outer face 3 was replaced by 8 and 9, hole 5 by 10
// and hole 6 by 11: each hole goes under the piece that contains it (the
// group of 7 has no holes and stays out).
TEST(FaceHoleMapRebuild, HolesFollowTheirPieces) {
  const util::Mesh mesh = replacedOuterFace();
  IndexList out;
  util::Mesh::buildFaceHoleMap({{3, {8, 9}}, {5, {10}}, {6, {11}}}, IndexList{3, 5, 6, kNoIndex, 7, kNoIndex},
                               mesh.mVertexCoords, mesh.mFaces, out);
  EXPECT_EQ((IndexList{8, 10, kNoIndex, 9, 11, kNoIndex}), out);
  // One piece only: every hole goes under it without a containment test.
  util::Mesh::buildFaceHoleMap({{3, {9}}, {5, {10}}}, IndexList{3, 5, kNoIndex}, mesh.mVertexCoords, mesh.mFaces, out);
  EXPECT_EQ((IndexList{9, 10, kNoIndex}), out);
}

// Test that replacement records forming a cycle end: the faces of the
// cycle add nothing, the rest is resolved as without it.
TEST(FaceHoleMapRebuild, CyclesEnd) {
  const util::Mesh mesh = replacedOuterFace();
  IndexList out;
  util::Mesh::buildFaceHoleMap({{3, {9, 4}}, {4, {3}}, {5, {1}}, {1, {5}}, {6, {11}}}, IndexList{3, 5, 6, kNoIndex},
                               mesh.mVertexCoords, mesh.mFaces, out);
  EXPECT_EQ((IndexList{9, 11, kNoIndex}), out);
}

} // namespace
