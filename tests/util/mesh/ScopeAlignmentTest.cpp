//===- tests/util/mesh/ScopeAlignmentTest.cpp - Lowest face, edge, frames -===//
#include "util/Mesh.h"

#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

namespace {

using util::Matrix;
using util::Mesh;
using util::MeshFace;
using V = util::Vector3<double>;
using vrdtest::boxMesh;
constexpr auto polygon = vrdtest::polygonMesh;

Matrix<double> diagonal(double x, double y, double z) {
  Matrix<double> M;
  M[0] = x;
  M[5] = y;
  M[10] = z;
  return M;
}

void expectVector(const V& actual, const V& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-12);
  EXPECT_NEAR(actual.y, expected.y, 1e-12);
  EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

// Test the edge frame: the unit square, a short first edge passed over (and
// used once a transform makes it long enough), a mirroring transform, and a
// face of short edges only.
TEST(ScopeAlignment, FaceEdgeFrame) {
  const Mesh square = polygon({{0, 0, 0}, {1, 0, 0}, {1, 0, -1}, {0, 0, -1}});
  ASSERT_EQ(square.mFaces[0].mNormal, V(0, 1, 0));
  V x, z;
  square.getFaceEdgeFrame(square.mFaces[0], Matrix<double>(), 0, x, z);
  expectVector(x, V(1, 0, 0));
  expectVector(z, V(0, 0, -1));

  const Mesh shortFirst = polygon({{0, 0, 0}, {0.0005, 0, 0}, {0.0005, 0, -1}, {0, 0, -1}});
  shortFirst.getFaceEdgeFrame(shortFirst.mFaces[0], Matrix<double>(), 0, x, z);
  expectVector(x, V(0, 0, -1)); // the next edge
  shortFirst.getFaceEdgeFrame(shortFirst.mFaces[0], diagonal(2, 2, 2), 0, x, z);
  expectVector(x, V(1, 0, 0)); // 0.001 long now

  // Mirroring in x: the image of the normal under the inverse transpose is
  // (0, 1, 0); the cofactor matrix (determinant -1) gives (0, -1, 0).
  square.getFaceEdgeFrame(square.mFaces[0], diagonal(-1, 1, 1), 0, x, z);
  expectVector(x, V(-1, 0, 0));
  expectVector(z, V(0, -1, 0).cross(V(-1, 0, 0)));

  const Mesh tiny = polygon({{0, 0, 0}, {1e-9, 0, 0}, {1e-9, 0, -1e-9}});
  tiny.getFaceEdgeFrame(tiny.mFaces[0], Matrix<double>(), 1, x, z);
  expectVector(x, V(1, 0, 0)); // shorter than 1e-8
}

// Test the lowest face and the lowest edge of a face.
TEST(ScopeAlignment, LowestFaceAndEdgeOfFace) {
  const Mesh box = boxMesh(V(0, 0, 0), V(2, 1, 3));
  uint32_t face = 99;
  box.findLowestFace(face);
  EXPECT_EQ(face, 2u); // the -y face over the sides that touch y = 0
  Mesh none("none");
  none.findLowestFace(face);
  EXPECT_EQ(face, 0u);

  uint32_t edge = 99;
  box.findLowestEdgeOfFace(0, edge); // -z side: corners 0, 2, 3, 1
  EXPECT_EQ(edge, 3u);               // 1 -> 0 lies at the bottom

  struct Row {
    const char* what;
    std::vector<V> outline;
    uint32_t edge;
  } rows[] = {
      // Every edge at the bottom: the first of the longest, a later one only
      // beyond 0.1 %.
      {"4 then 4.002", {{0, 0, 0}, {2, 0, 0}, {2, 0, std::sqrt(4.002)}, {0, 0, std::sqrt(4.002)}}, 0},
      {"4 then 4.005", {{0, 0, 0}, {2, 0, 0}, {2, 0, std::sqrt(4.005)}, {0, 0, std::sqrt(4.005)}}, 1},
      // Standing on one corner: the edge whose other end is lower.
      {"on a corner", {{0, 0, 0}, {1, 2, 0}, {-1, 3, 0}}, 0},
      {"on a corner, other side", {{0, 0, 0}, {1, 3, 0}, {-1, 2, 0}}, 2},
      // Near ties of height go to the later edge.
      {"near tie", {{0, 0, 0}, {1, 2.001, 0}, {-1, 2, 0}}, 2},
  };
  for (const Row& row : rows) {
    const Mesh mesh = polygon(row.outline);
    uint32_t chosen = 99;
    mesh.findLowestEdgeOfFace(0, chosen);
    EXPECT_EQ(chosen, row.edge) << row.what;
  }
  Mesh empty = polygon({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}});
  empty.mFaces[0].mVertexIndices.clear();
  edge = 42;
  empty.findLowestEdgeOfFace(0, edge);
  EXPECT_EQ(edge, 42u);
}

// Test the lowest edge of a whole mesh.
TEST(ScopeAlignment, LowestEdge) {
  uint32_t face = 99, edge = 99;
  boxMesh(V(0, 0, 0), V(2, 1, 3)).findLowestEdge(face, edge);
  EXPECT_EQ(face, 2u); // the bottom face beats the sides
  EXPECT_EQ(edge, 1u); // 1 -> 5 and 4 -> 0 are 3 long: the smaller index

  // The least sloped edge at the lowest level wins over a longer one.
  const Mesh slopes = polygon({{0, 0, 0}, {5, 1, 0}, {0, 0.1, 1}});
  slopes.findLowestEdge(face, edge);
  EXPECT_EQ(face, 0u);
  EXPECT_EQ(edge, 2u);

  // Only vertical edges at the lowest corner: nothing qualifies.
  const Mesh spike = polygon({{0, 0, 0}, {0, 1, 0}, {0.0001, 1, 0}});
  face = edge = 7;
  spike.findLowestEdge(face, edge);
  EXPECT_EQ(face, 0u);
  EXPECT_EQ(edge, 0u);
}

// Test the face and edge numbers of the alignment: face numbers skip hole
// faces and wrap from the end, edge numbers run over the outer corners and
// then the hole's, landing on a hole negates the type. Mesh: an outer quad
// (face 0) with a 4-corner hole listed as face 2, a triangle as face 1, and
// a pentagon without holes as face 3.
TEST(ScopeAlignment, NormalizeFaceEdgeIndex) {
  std::vector<V> coords;
  for (int i = 0; i < 16; ++i)
    coords.push_back(V(i, 0, i * i));
  const Mesh mesh =
      vrdtest::meshOf(coords, {{0, 1, 2, 3}, {4, 5, 6}, {7, 8, 9, 10}, {11, 12, 13, 14, 15}}, {0, 2, util::kNoIndex});
  struct Case {
    int32_t type, face, edge;
    int32_t wantType, wantFace, wantEdge;
  };
  const Case cases[] = {
      {2, 0, 0, 2, 0, 0},   // the outer face, first corner
      {2, 0, 5, -2, 2, 1},  // past the outer corners: the hole, negated
      {1, 0, 6, -1, 2, 2},  // the hole's edge 2
      {2, 0, 8, 2, 0, 0},   // 8 corners in all: wraps
      {2, 0, -1, -2, 2, 3}, // the last hole corner
      {2, 1, 4, 2, 1, 1},   // the triangle: edge 4 is edge 1
      {2, 2, 0, 2, 3, 0},   // face number 2 is the pentagon (the hole is skipped)
      {2, -1, 7, 2, 3, 2},  // the last outer face, edge 7 of 5 corners
      {2, 3, 0, 2, 0, 0},   // three outer faces: 3 wraps to 0
      {2, -4, 0, 2, 3, 0},  // -4 is -1 once wrapped
  };
  for (const Case& c : cases) {
    int32_t type = c.type, face = c.face, edge = c.edge;
    mesh.normalizeFaceEdgeIndex(type, face, edge);
    EXPECT_EQ(c.wantType, type) << c.face << " " << c.edge;
    EXPECT_EQ(c.wantFace, face) << c.face << " " << c.edge;
    EXPECT_EQ(c.wantEdge, edge) << c.face << " " << c.edge;
  }
  // Without holes every face counts; edge 5 on a quad is edge 1.
  const Mesh quads = vrdtest::meshOf(coords, {{0, 1, 2, 3}, {4, 5, 6, 7}});
  int32_t type = 1, face = -1, edge = 5;
  quads.normalizeFaceEdgeIndex(type, face, edge);
  EXPECT_EQ(1, type);
  EXPECT_EQ(1, face);
  EXPECT_EQ(1, edge);
}

} // namespace
