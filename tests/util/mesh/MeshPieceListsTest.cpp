//===- tests/util/mesh/MeshPieceListsTest.cpp - Pieces collected per successor ===//
#include "support/MeshFixtures.h"

#include "util/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using V = util::Vector3<double>;
using List = std::vector<std::unique_ptr<util::Mesh>>;

/// The unit square shifted by \p x along x.
std::unique_ptr<util::Mesh> square(double x) {
  return std::make_unique<util::Mesh>(vrdtest::polygonMesh({V(x, 0, 0), V(x, 0, 1), V(x + 1, 0, 1), V(x + 1, 0, 0)}));
}

/// Three separate squares in one mesh.
std::unique_ptr<util::Mesh> threeSquares() {
  return std::make_unique<util::Mesh>(
      vrdtest::meshOf({V(0, 0, 0), V(0, 0, 1), V(1, 0, 1), V(1, 0, 0), V(2, 0, 0), V(2, 0, 1), V(3, 0, 1), V(3, 0, 0),
                       V(4, 0, 0), V(4, 0, 1), V(5, 0, 1), V(5, 0, 0)},
                      {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}}));
}

/// A 10 x 10 square with two square holes.
std::unique_ptr<util::Mesh> squareWithTwoHoles() {
  auto mesh = std::make_unique<util::Mesh>(
      vrdtest::meshOf({V(0, 0, 0), V(0, 0, 10), V(10, 0, 10), V(10, 0, 0), V(1, 0, 1), V(2, 0, 1), V(2, 0, 2),
                       V(1, 0, 2), V(5, 0, 5), V(6, 0, 5), V(6, 0, 6), V(5, 0, 6)},
                      {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}}, {0, 1, 2, util::kNoIndex}));
  return mesh;
}

} // namespace

// Test the merged row: three meshes into slot 1 of two slots end as one
// mesh there, slot 0 stays empty; a slot outside the row is refused and
// the row stays as it was.
TEST(MeshPieceListsTest, MergedRow) {
  List row;
  for (int k = 0; k < 3; ++k)
    util::Mesh::appendFaceAsMesh(row, square(2.0 * k), 1, 2, true);
  ASSERT_EQ(row.size(), 2u);
  EXPECT_EQ(row[0], nullptr);
  ASSERT_NE(row[1], nullptr);
  EXPECT_EQ(row[1]->mFaces.size(), 3u);
  EXPECT_EQ(row[1]->mVertexCoords.size(), 12u);

  for (const auto& [slot, count] : {std::pair<size_t, size_t>{2, 2}, {5, 2}, {3, 4}}) {
    EXPECT_THROW(util::Mesh::appendFaceAsMesh(row, square(0), slot, count, true), std::out_of_range)
        << slot << " of " << count;
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(row[0], nullptr);
    EXPECT_EQ(row[1]->mFaces.size(), 3u);
  }
  List empty;
  EXPECT_THROW(util::Mesh::appendFaceAsMesh(empty, square(0), 0, 0, true), std::out_of_range);
  EXPECT_TRUE(empty.empty());
}

// Test the unmerged list: a face with its holes and a faceless mesh are
// kept whole; separate faces become one mesh each in face order, and the
// input goes (ASan: freed once).
TEST(MeshPieceListsTest, OneMeshPerFace) {
  List list;
  util::Mesh::appendFaceAsMesh(list, squareWithTwoHoles(), 0, 1, false);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->mFaces.size(), 3u);
  EXPECT_EQ(list[0]->mHoles.size(), 4u);

  util::Mesh* const input = threeSquares().release();
  util::Mesh::appendFaceAsMesh(list, std::unique_ptr<util::Mesh>(input), 0, 1, false);
  ASSERT_EQ(list.size(), 4u);
  for (size_t k = 1; k < 4; ++k) {
    ASSERT_EQ(list[k]->mFaces.size(), 1u) << k;
    EXPECT_NE(list[k].get(), input);
    double minX = 1e300;
    for (const V& v : list[k]->mVertexCoords)
      minX = std::min(minX, v.x);
    EXPECT_EQ(minX, 2.0 * static_cast<double>(k - 1)) << "face order";
  }

  auto lines = std::make_unique<util::Mesh>("lines");
  lines->mVertexCoords = {V(0, 0, 0), V(1, 0, 0)};
  util::MeshFace line;
  line.mVertexIndices = {0, 1};
  lines->mLines.push_back(line);
  util::Mesh* const faceless = lines.get();
  util::Mesh::appendFaceAsMesh(list, std::move(lines), 0, 1, false);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[4].get(), faceless);
}
