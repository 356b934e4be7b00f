//===- tests/core/nested/BooleanOperationTest.cpp - Two boxes combined ----===//
//
// Two unit boxes offset by (0.5, 0.5, 0.5): every coordinate of every
// result lies on the grid of halves, so volumes and cut lengths are exact.
//
//===----------------------------------------------------------------------===//
#include "core/nested/BooleanOperation.h"

#include "core/derivation/AutoTags.h"
#include "core/shapes/Shape.h"

#include "support/MeshChecks.h"
#include "support/MeshFixtures.h"
#include "support/ShapeOpsFixture.h"

#include "util/Shader.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using util::Vector3;

std::unique_ptr<Shape> boxShape(double at) {
  auto shape = std::make_unique<Shape>();
  shape->setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy(
      "box", new util::Mesh(vrdtest::boxMesh(Vector3<double>(at, at, at), Vector3<double>(at + 1, at + 1, at + 1))))));
  shape->fitScopeToGeometry(false);
  return shape;
}

using Key = std::array<long long, 3>;
Key keyOf(const Vector3<double>& p) { return {std::llround(p.x * 1e6), std::llround(p.y * 1e6), std::llround(p.z * 1e6)}; }

/// The faces of \p shape's first mesh as placed corner lists.
std::vector<std::vector<Vector3<double>>> placedFaces(const Shape& shape) {
  const util::Matrix<double> placement = shape.computeTrackingTransform();
  const util::Mesh& mesh = *shape.mGeometry->mMeshes.at(0);
  std::vector<std::vector<Vector3<double>>> out;
  for (const util::MeshFace& face : mesh.mFaces) {
    std::vector<Vector3<double>> corners;
    for (uint32_t v : face.mVertexIndices) {
      Vector3<double> p;
      placement.transformPoint(p, mesh.mVertexCoords[v]);
      corners.push_back(p);
    }
    out.push_back(corners);
  }
  return out;
}

double volumeOf(const std::vector<std::vector<Vector3<double>>>& faces) {
  double sum = 0.0;
  for (const auto& f : faces)
    for (std::size_t k = 1; k + 1 < f.size(); ++k)
      sum += (f[0].x * (f[k].y * f[k + 1].z - f[k].z * f[k + 1].y) + f[0].y * (f[k].z * f[k + 1].x - f[k].x * f[k + 1].z) +
              f[0].z * (f[k].x * f[k + 1].y - f[k].y * f[k + 1].x)) /
             6.0;
  return sum;
}

/// Every welded directed edge once, its reverse once.
bool isClosed(const std::vector<std::vector<Vector3<double>>>& faces) {
  std::map<std::pair<Key, Key>, int> directed;
  for (const auto& f : faces)
    for (std::size_t k = 0; k < f.size(); ++k)
      ++directed[{keyOf(f[k]), keyOf(f[(k + 1) % f.size()])}];
  for (const auto& [edge, n] : directed) {
    auto back = directed.find({edge.second, edge.first});
    if (n != 1 || back == directed.end() || back->second != 1)
      return false;
  }
  return !directed.empty();
}

bool hasTag(const util::Mesh& mesh, uint32_t set, const util::Tag& tag) {
  if (set == util::kNoIndex)
    return false;
  const util::TagSet& tags = mesh.mTagSets[set];
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

const util::Tag& autoTag(std::size_t value) { return AutoTags::getNames().mTags.at(value); }

// Test union, intersect and both differences of the two boxes: the exact
// volumes, closed results, every face tagged by its operand, cut edges of
// total length 3 (the intersection curve), the result in the first
// operand's frame with geometry "boolOp" and no trim planes.
TEST(BooleanOperation, TwoOffsetUnitBoxes) {
  const struct {
    int32_t mCode;
    double mVolume;
  } cases[] = {{0, 1.875}, {1, 1.875}, {2, 0.125}, {3, 0.125}, {4, 0.875}, {5, 0.875}};
  for (const auto& c : cases) {
    vrdtest::ShapeOpsFixture fixture;
    const auto a = boxShape(0.0);
    const auto b = boxShape(0.5);
    Shape& current = fixture.shape();
    current.mTrimPlanes.push_back(nullptr);
    ASSERT_TRUE(nested::combineBooleanOperands(fixture.processor(), c.mCode, L"op", current, a.get(), b.get()))
        << c.mCode;
    EXPECT_TRUE(fixture.messages().empty()) << c.mCode;
    EXPECT_EQ(current.mGeometry->mName, "boolOp");
    EXPECT_TRUE(current.mTrimPlanes.empty());
    const Shape& first = (c.mCode & 1) != 0 ? *b : *a;
    EXPECT_EQ(current.mPivotPosition, first.mPivotPosition);
    EXPECT_EQ(current.mScopeRotation, first.mScopeRotation);
    const auto faces = placedFaces(current);
    EXPECT_NEAR(std::abs(volumeOf(faces)), c.mVolume, 1e-12) << c.mCode;
    EXPECT_TRUE(isClosed(faces)) << c.mCode;
    const util::Mesh& mesh = *current.mGeometry->mMeshes.at(0);
    std::set<std::pair<Key, Key>> cut;
    for (std::size_t i = 0; i < mesh.mFaces.size(); ++i) {
      const util::MeshFace& face = mesh.mFaces[i];
      EXPECT_TRUE(hasTag(mesh, face.mTagSet, autoTag(26)) || hasTag(mesh, face.mTagSet, autoTag(27))) << c.mCode;
      if (!face.hasIndexLayer10())
        continue;
      for (uint32_t k = 0; k < face.getCornerCount(); ++k)
        if (hasTag(mesh, face.mIndexLayers.at(util::FaceIndexLayers::kEdgeTagLayer, k), autoTag(28))) {
          Key p = keyOf(faces[i][k]), q = keyOf(faces[i][(k + 1) % faces[i].size()]);
          cut.insert(std::minmax(p, q));
        }
    }
    double length = 0.0;
    for (const auto& [p, q] : cut)
      length += std::sqrt(double((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                                 (p[2] - q[2]) * (p[2] - q[2]))) /
                1e6;
    EXPECT_NEAR(length, 3.0, 1e-9) << c.mCode;
  }
}

// Test the code table of _$boolOp: union 1 with swap and 0 with noSwap,
// intersect 3 and 2, subtract 5 and 4, any other selector 0.
TEST(BooleanOperation, CodesOfTheSelectors) {
  const int32_t swap = 0, noSwap = 1;
  EXPECT_EQ(nested::booleanCode(0, swap), 1);
  EXPECT_EQ(nested::booleanCode(0, noSwap), 0);
  EXPECT_EQ(nested::booleanCode(1, swap), 3);
  EXPECT_EQ(nested::booleanCode(1, noSwap), 2);
  EXPECT_EQ(nested::booleanCode(2, swap), 5);
  EXPECT_EQ(nested::booleanCode(2, noSwap), 4);
  EXPECT_EQ(nested::booleanCode(7, swap), 0);
  EXPECT_EQ(nested::booleanCode(-1, noSwap), 0);
}

// Test one operand: union and the matching subtract take it, tagged by its
// side with earlier bool tags removed; intersect and the other subtract
// warn of an empty result and leave the shape.
TEST(BooleanOperation, OneOperand) {
  for (const int32_t code : {0, 1, 2, 3, 4, 5}) {
    vrdtest::ShapeOpsFixture fixture;
    auto a = boxShape(0.0);
    // An earlier boolean's tags on the operand.
    util::Mesh& mesh = *a->mGeometry->mMeshes[0];
    mesh.addTag(autoTag(27), 0);
    Shape& current = fixture.shape();
    const GeometryAssetProxy* before = current.mGeometry.get();
    const bool taken = nested::combineBooleanOperands(fixture.processor(), code, L"op", current, a.get(), nullptr);
    const bool expected = code == 0 || code == 1 || code == 4;
    EXPECT_EQ(taken, expected) << code;
    if (!expected) {
      EXPECT_EQ(fixture.messages(), std::vector<std::wstring>{L"Rule '': op failed (empty result)."}) << code;
      EXPECT_EQ(current.mGeometry.get(), before);
      continue;
    }
    const util::Mesh& result = *current.mGeometry->mMeshes.at(0);
    for (const util::MeshFace& face : result.mFaces) {
      EXPECT_TRUE(hasTag(result, face.mTagSet, autoTag(26))) << code;
      EXPECT_FALSE(hasTag(result, face.mTagSet, autoTag(27))) << code;
    }
    // The operand itself keeps its tags.
    EXPECT_TRUE(hasTag(mesh, mesh.mFaces[0].mTagSet, autoTag(27)));
  }
}

} // namespace
