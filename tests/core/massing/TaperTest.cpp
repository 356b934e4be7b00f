//===- tests/core/massing/TaperTest.cpp - taper and its pyramid ----------===//
//
// taper on a processor's shape: a unit square made a pyramid of volume
// A h / 3, mirrored for a negative height, only the first outer face used,
// the apex's texture coordinates the mean of the face's, and the refusal of
// a shape without a face.
//
//===----------------------------------------------------------------------===//
#include "core/derivation/AutoTags.h"
#include "core/massing/MassingRows.h"
#include "core/massing/RoofAutoTags.h"

#include "RoofFixture.h"

#include "support/MeshChecks.h"
#include "support/ShapeOpsFixture.h"

#include "util/Mesh.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

namespace {

using massingtest::footprint;
using massingtest::rectangle;
using massingtest::tagged;
using massingtest::volume;
using util::Vector3;

class Taper : public massingtest::RoofShapeTest {};

// Test taper(2) on the unit square: 5 vertices, the bottom tagged
// taper.bottom facing away from the apex, four taper.side triangles, the
// apex 2 above the centre along the scope's y, a closed solid of volume
// 1 * 2 / 3.
TEST_F(Taper, UnitSquare) {
  setGeometry(footprint({rectangle(0, 0, 1, 1)}));
  mOps.call("taper", "float", 2.0);
  EXPECT_TRUE(vrdtest::messageTexts(mOps.processor()).empty());
  const Shape& shape = mOps.shape();
  EXPECT_EQ(shape.mGeometry->mName, "from taper");
  const util::Mesh& m = result();
  EXPECT_TRUE(vrdtest::checkMeshInvariants(m));
  ASSERT_EQ(m.mVertexCoords.size(), 5u);
  ASSERT_EQ(m.mFaces.size(), 5u);
  EXPECT_TRUE(tagged(m, m.mFaces[0], massing::kAutoTagTaperBottom));
  EXPECT_NEAR(m.mFaces[0].mNormal.y, -1.0, 1e-12);
  for (size_t k = 1; k < 5; ++k) {
    EXPECT_EQ(m.mFaces[k].mVertexIndices.size(), 3u);
    EXPECT_TRUE(tagged(m, m.mFaces[k], massing::kAutoTagTaperSide));
    EXPECT_GT(m.mFaces[k].mNormal.y, 0.0);
  }
  const Vector3<double>& apex = m.mVertexCoords[4];
  EXPECT_NEAR(apex.x, 0.5, 1e-12);
  EXPECT_NEAR(apex.y, 2.0, 1e-12);
  EXPECT_NEAR(apex.z, 0.5, 1e-12);
  EXPECT_NEAR(shape.mScopeSize.y, 2.0, 1e-12);
  EXPECT_NEAR(volume(m), 2.0 / 3.0, 1e-12);
}

// Test taper(-2): the same pyramid with every face reversed, its scope's y
// size negated, so it stands on the other side of the square.
TEST_F(Taper, NegativeHeightMirrors) {
  setGeometry(footprint({rectangle(0, 0, 1, 1)}));
  mOps.call("taper", "float", 2.0);
  const util::Mesh up = result();
  setGeometry(footprint({rectangle(0, 0, 1, 1)}));
  mOps.call("taper", "float", -2.0);
  const util::Mesh& down = result();
  EXPECT_NEAR(mOps.shape().mScopeSize.y, -2.0, 1e-12);
  ASSERT_EQ(down.mFaces.size(), up.mFaces.size());
  for (size_t k = 0; k < up.mFaces.size(); ++k) {
    util::MeshFace reversed = up.mFaces[k];
    reversed.reverse();
    EXPECT_EQ(down.mFaces[k].mVertexIndices, reversed.mVertexIndices);
  }
  EXPECT_NEAR(volume(down), -2.0 / 3.0, 1e-12);
}

// Test that of several faces only the first outer one is tapered, and the
// apex's texture coordinate is the mean of the face's.
TEST_F(Taper, FirstOuterFaceAndTextureCoordinates) {
  util::Mesh* mesh = footprint({rectangle(0, 0, 1, 1), rectangle(2, 0, 3, 1)});
  mesh->mUVSets[0] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {5, 5}};
  const uint32_t uvs[4] = {0, 1, 2, 3};
  mesh->mFaces[0].mIndexLayers.setLayer(0, uvs, 4);
  setGeometry(mesh);
  mOps.call("taper", "float", 1.0);
  const util::Mesh& m = result();
  ASSERT_EQ(m.mVertexCoords.size(), 5u);
  ASSERT_EQ(m.mFaces.size(), 5u);
  ASSERT_EQ(m.mUVSets[0].size(), 6u);
  EXPECT_EQ(m.mUVSets[0][5], (util::Vector2<double>(0.5, 0.5)));
  for (uint32_t j = 0; j < 4; ++j) {
    const util::MeshFace& side = m.mFaces[j + 1];
    ASSERT_TRUE(side.mIndexLayers.hasLayer(0));
    EXPECT_EQ(side.mIndexLayers.at(0, 0), j);
    EXPECT_EQ(side.mIndexLayers.at(0, 1), (j + 1) % 4);
    EXPECT_EQ(side.mIndexLayers.at(0, 2), 5u);
  }
}

// Test the refusal: a shape without a face keeps its geometry.
TEST_F(Taper, NoFaces) {
  setGeometry(footprint({}));
  const GeometryAssetProxy* before = mOps.shape().mGeometry.get();
  mOps.call("taper", "float", 2.0);
  EXPECT_EQ(vrdtest::messageTexts(mOps.processor()), (std::vector<std::wstring>{L"Taper failed (no faces)."}));
  EXPECT_EQ(mOps.shape().mGeometry.get(), before);
}

} // namespace
