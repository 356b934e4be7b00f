//===- tests/core/derivation/EdgeAttributesTest.cpp - Per-edge values at derived shapes ===//
#include "core/derivation/EdgeAttributes.h"

#include "core/shapes/Shape.h"

#include "EdgeFacades.h"

#include "support/MeshFixtures.h"
#include "support/RunTogether.h"

#include "util/GeometryUtils.h"
#include "util/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using V = util::Vector3<double>;
const V kUp(0, 1, 0);

/// A shape whose geometry is \p mesh placed so that its coordinates are
/// object coordinates: the scope is the mesh's box, at its minimum corner.
std::unique_ptr<Shape> shapeAt(const util::Mesh& mesh) {
  auto shape = std::make_unique<Shape>();
  shape->setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("g", new util::Mesh(mesh))));
  const util::BoundingBox box = shape->mGeometry->getBoundingBox();
  for (int a = 0; a < 3; ++a) {
    const double extent = box[a + 3] - box[a];
    shape->mScopeSize[a] = extent > 1e-9 ? extent : 1.0;
    shape->mScopePosition[a] = box[a];
  }
  return shape;
}

std::unique_ptr<Shape> facade(const V& a, const V& b, double height) {
  return vrdtest::facadeOnEdge(a, b, height);
}

/// The footprint through \p corners facing up, as the root of a derivation.
std::unique_ptr<Shape> footprint(const std::vector<V>& corners) {
  util::Mesh mesh = vrdtest::polygonMesh(corners);
  EXPECT_GT(mesh.mFaces[0].mNormal.y, 0.99);
  return shapeAt(mesh);
}

EdgeAttributes stringAttributes(const Shape& root, std::vector<std::wstring> values,
                                const std::wstring& name = L"street") {
  auto strings = std::make_unique<EdgeAttributes::StringMap>();
  (*strings)[name] = std::move(values);
  return EdgeAttributes(&root, nullptr, nullptr, std::move(strings));
}

/// A 10 × 4 rectangle: edge 0 along +z at x = 0, then +x, -z, -x.
const std::vector<V> kRectangle{V(0, 0, 0), V(0, 0, 4), V(10, 0, 4), V(10, 0, 0)};

// Test a 10 x 4 rectangle: each facade answers its edge, a top face
// parallel to the footprint the edge under its first edge.
TEST(EdgeAttributesTest, RectangleFacadesAndTop) {
  const auto root = footprint(kRectangle);
  const EdgeAttributes edges = stringAttributes(*root, {L"A", L"B", L"C", L"D"});
  const wchar_t* expected[] = {L"A", L"B", L"C", L"D"};
  for (size_t i = 0; i < 4; ++i) {
    const auto side = facade(kRectangle[i], kRectangle[(i + 1) % 4], 7.0);
    EXPECT_EQ(edges.getString(*side, L"street"), expected[i]) << i;
  }
  for (size_t i = 0; i < 4; ++i) {
    std::vector<V> top;
    for (size_t k = 0; k < 4; ++k)
      top.push_back(kRectangle[(i + k) % 4] + V(0, 5, 0));
    EXPECT_EQ(edges.getString(*shapeAt(vrdtest::polygonMesh(top)), L"street"), expected[i]) << i;
  }
  EXPECT_EQ(edges.getString(*root, L"street"), L"A");
  EXPECT_EQ(edges.getFloat(*root, L"street"), 0.0);
  EXPECT_FALSE(edges.getBool(*root, L"street"));
}

// Test that the width decides between collinear edges of one side: the
// longer part wins, and on equal parts the piece of the lower start.
TEST(EdgeAttributesTest, CollinearEdgesOfOneSide) {
  for (const double split : {3.0, 1.0, 2.0}) {
    SCOPED_TRACE(split);
    const std::vector<V> corners{V(0, 0, 0), V(0, 0, split), V(0, 0, 4), V(10, 0, 4), V(10, 0, 0)};
    const auto root = footprint(corners);
    const EdgeAttributes edges = stringAttributes(*root, {L"first", L"second", L"c", L"d", L"e"});
    const auto side = facade(corners[0], corners[2], 3.0);
    EXPECT_EQ(edges.getString(*side, L"street"), split >= 2.0 ? L"first" : L"second");
  }
}

// Test the defaults: edges beyond a short array, a side mostly over such
// edges, a name of another type, no attributes at all.
TEST(EdgeAttributesTest, Defaults) {
  const auto root = footprint(kRectangle);
  const EdgeAttributes shortArray = stringAttributes(*root, {L"A", L"B"});
  EXPECT_EQ(shortArray.getString(*facade(kRectangle[2], kRectangle[3], 3), L"street"), L"");
  EXPECT_EQ(shortArray.getString(*facade(kRectangle[1], kRectangle[2], 3), L"street"), L"B");

  const std::vector<V> corners{V(0, 0, 0), V(0, 0, 1), V(0, 0, 4), V(10, 0, 4), V(10, 0, 0)};
  const auto split = footprint(corners);
  const EdgeAttributes mostlyMissing = stringAttributes(*split, {L"A"});
  EXPECT_EQ(mostlyMissing.getString(*facade(corners[0], corners[2], 3), L"street"), L"");

  auto floats = std::make_unique<EdgeAttributes::FloatMap>();
  (*floats)[L"width"] = {1.5, 2.5, 3.5, 4.5};
  auto bools = std::make_unique<EdgeAttributes::BoolMap>();
  (*bools)[L"open"] = {0, 1, 0, 1};
  auto strings = std::make_unique<EdgeAttributes::StringMap>();
  (*strings)[L"street"] = {L"A", L"B", L"C", L"D"};
  const EdgeAttributes typed(root.get(), std::move(bools), std::move(floats), std::move(strings));
  const auto side = facade(kRectangle[1], kRectangle[2], 3);
  EXPECT_EQ(typed.getFloat(*side, L"width"), 2.5);
  EXPECT_TRUE(typed.getBool(*side, L"open"));
  EXPECT_EQ(typed.getString(*side, L"width"), L"");
  EXPECT_EQ(typed.getFloat(*side, L"street"), 0.0);
  EXPECT_FALSE(typed.getBool(*side, L"width"));
  EXPECT_EQ(typed.getFloat(*side, L"Width"), 0.0);
  EXPECT_EQ(typed.getFloat(*side, L"width"), 2.5);

  const EdgeAttributes none(root.get(), nullptr, nullptr, nullptr);
  EXPECT_EQ(none.getString(*side, L"street"), L"");
  EXPECT_FALSE(none.getBool(*side, L"open"));
  EXPECT_EQ(none.getFloat(*side, L"width"), 0.0);
  std::vector<std::vector<std::wstring>> tags{{L"old"}};
  none.getEdgeTags(tags);
  EXPECT_TRUE(tags.empty());
}

// Test the selection rules on hand-made tables: one entry, totals per
// value, ties to the first value met, and the no-value total.
TEST(EdgeAttributesTest, TableSelection) {
  auto table = [](std::vector<std::pair<uint64_t, std::pair<double, double>>> pieces) {
    EdgeValueTable t;
    for (const auto& [edge, span] : pieces)
      t.mPieces.emplace(span.first, EdgePiece{edge, 0.0, span.first, 0.0, span.second});
    return t;
  };
  const std::vector<std::wstring> values{L"a", L"b", L"a"};
  EXPECT_FALSE(table({}).selectString(values).has_value());
  EXPECT_EQ(table({{1, {0, 1}}}).selectString(values), L"b");
  EXPECT_FALSE(table({{7, {0, 1}}}).selectString(values).has_value());
  // a covers 1 + 1, b covers 1.5: the shared value wins.
  EXPECT_EQ(table({{0, {0, 1}}, {1, {1, 2.5}}, {2, {2.5, 3.5}}}).selectString(values), L"a");
  // Equal totals: the value of the lower start.
  EXPECT_EQ(table({{1, {0, 1}}, {0, {1, 2}}}).selectString(values), L"b");
  EXPECT_EQ(table({{0, {0, 1}}, {1, {1, 2}}}).selectString(values), L"a");
  // No value over more of the width than the best value: none.
  EXPECT_FALSE(table({{0, {0, 1}}, {9, {1, 3}}}).selectString(values).has_value());
  EXPECT_EQ(table({{0, {0, 2}}, {9, {2, 4}}}).selectString(values), L"a");
  EXPECT_EQ(table({{0, {0, 1}}, {1, {1, 2}}}).selectFloat({2.0, 2.0}), 2.0);
  EXPECT_EQ(table({{0, {0, 1}}, {1, {1, 3}}}).selectBool({1, 0}), uint8_t(0));
}

// Test the tags of every edge: names in ascending order, a missing value
// ends with the dot, and hole faces count in the numbering.
TEST(EdgeAttributesTest, EdgeTags) {
  const util::Mesh holed =
      vrdtest::meshOf({V(0, 0, 0), V(0, 0, 4), V(4, 0, 4), V(4, 0, 0), V(1, 0, 1), V(3, 0, 1), V(3, 0, 3), V(1, 0, 3)},
                      {{0, 1, 2, 3}, {4, 5, 6, 7}}, {0, 1, util::kNoIndex});
  const auto root = shapeAt(holed);
  auto strings = std::make_unique<EdgeAttributes::StringMap>();
  (*strings)[L"zone"] = {L"z0", L"z1", L"z2", L"z3", L"z4", L"z5"};
  (*strings)[L"name"] = {L"n0"};
  const EdgeAttributes edges(root.get(), nullptr, nullptr, std::move(strings));
  std::vector<std::vector<std::wstring>> tags;
  edges.getEdgeTags(tags);
  ASSERT_EQ(tags.size(), 8u);
  EXPECT_EQ(tags[0], (std::vector<std::wstring>{L"edgeattr.name.n0", L"edgeattr.zone.z0"}));
  EXPECT_EQ(tags[5], (std::vector<std::wstring>{L"edgeattr.name.", L"edgeattr.zone.z5"}));
  EXPECT_EQ(tags[7], (std::vector<std::wstring>{L"edgeattr.name.", L"edgeattr.zone."}));
  // The edge mesh holds both faces, placed, without normals or uvs.
  const util::Mesh& mesh = edges.getEdgeMesh();
  EXPECT_EQ(&mesh, &edges.getEdgeMesh());
  EXPECT_EQ(mesh.mFaces.size(), 2u);
  EXPECT_TRUE(mesh.mVertexNormals.empty());
  EXPECT_EQ(mesh.mVertexCoords[2].x, 4.0);
}

// Test a courtyard: the hole face's normal is flipped, so its edges are
// candidates, and a facade on a hole edge facing into the courtyard answers
// that edge (edges numbered on through the hole face).
TEST(EdgeAttributesTest, CourtyardFacades) {
  const std::vector<V> outer{V(0, 0, 0), V(0, 0, 10), V(10, 0, 10), V(10, 0, 0)};
  // The hole runs the other way round: its normal points down.
  const std::vector<V> hole{V(3, 0, 3), V(7, 0, 3), V(7, 0, 7), V(3, 0, 7)};
  std::vector<V> coords(outer);
  coords.insert(coords.end(), hole.begin(), hole.end());
  const util::Mesh mesh = vrdtest::meshOf(coords, {{0, 1, 2, 3}, {4, 5, 6, 7}}, {0, 1, util::kNoIndex});
  ASSERT_LT(mesh.mFaces[1].mNormal.y, -0.99);
  const auto root = shapeAt(mesh);
  const EdgeAttributes edges = stringAttributes(*root, {L"o0", L"o1", L"o2", L"o3", L"h0", L"h1", L"h2", L"h3"});
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(edges.getString(*facade(outer[i], outer[(i + 1) % 4], 3.0), L"street"), L"o" + std::to_wstring(i));
    EXPECT_EQ(edges.getString(*facade(hole[i], hole[(i + 1) % 4], 3.0), L"street"), L"h" + std::to_wstring(i));
  }
}

/// A convex footprint of \p n corners on a circle with random radius and
/// gaps, facing up.
std::vector<V> randomConvexFootprint(std::mt19937_64& random, size_t n) {
  std::uniform_real_distribution<double> gap(0.5, 1.5), radius(2.0, 20.0), offset(-50.0, 50.0);
  std::vector<double> angles{0.0};
  for (size_t k = 1; k < n; ++k)
    angles.push_back(angles.back() + gap(random));
  const double total = angles.back() + gap(random);
  const double r = radius(random);
  const V centre(offset(random), 0, offset(random));
  std::vector<V> corners;
  for (const double a : angles) {
    const double t = a / total * 2.0 * M_PI;
    corners.push_back(centre + V(r * std::cos(t), 0, -r * std::sin(t)));
  }
  return corners;
}

// Test random convex footprints: a facade on edge i, shrunk along it, and a
// lifted copy of the footprint starting at corner i answer edge i's value;
// the copy's answer is the edge covering the most of its width, which an
// independent measure of the polygon's sides gives.
TEST(EdgeAttributesTest, RandomConvexFootprints) {
  std::mt19937_64 random(8121);
  std::uniform_int_distribution<size_t> count(3, 12);
  std::uniform_real_distribution<double> shrink(0.0, 0.2), height(0.5, 30.0);
  for (int k = 0; k < 300; ++k) {
    const std::vector<V> corners = randomConvexFootprint(random, count(random));
    const size_t n = corners.size();
    const auto root = footprint(corners);
    std::vector<std::wstring> values;
    for (size_t i = 0; i < n; ++i)
      values.push_back(L"v" + std::to_wstring(i));
    const EdgeAttributes edges = stringAttributes(*root, values);
    for (size_t i = 0; i < n; ++i) {
      const V a = corners[i], b = corners[(i + 1) % n];
      const double s = shrink(random);
      const auto side = facade(a + (b - a) * (0.5 * s), b - (b - a) * (0.5 * s), height(random));
      ASSERT_EQ(edges.getString(*side, L"street"), values[i]) << k << " edge " << i;

      std::vector<V> top;
      const V lift(0, height(random), 0);
      for (size_t c = 0; c < n; ++c)
        top.push_back(corners[(i + c) % n] + lift);
      // The sides running along edge i cover the copy's width once each,
      // each as far as it runs along edge i.
      V along = b - a;
      along.normalize();
      size_t widest = i;
      double widestCover = -1.0;
      for (size_t j = 0; j < n; ++j) {
        const double cover = (corners[(j + 1) % n] - corners[j]).dot(along);
        if (cover > widestCover) {
          widestCover = cover;
          widest = j;
        }
      }
      EXPECT_EQ(edges.getString(*shapeAt(vrdtest::polygonMesh(top)), L"street"), values[widest])
          << k << " copy from " << i;
    }
  }
}

// Test that eight threads racing the first query build the edge mesh once
// and all answer alike.
TEST(EdgeAttributesTest, EdgeMeshBuiltOnceUnderRace) {
  const auto root = footprint(kRectangle);
  const EdgeAttributes edges = stringAttributes(*root, {L"A", L"B", L"C", L"D"});
  std::vector<std::unique_ptr<Shape>> sides;
  for (size_t i = 0; i < 8; ++i)
    sides.push_back(facade(kRectangle[i % 4], kRectangle[(i + 1) % 4], 3.0));
  std::vector<std::wstring> answers(8);
  std::vector<const util::Mesh*> meshes(8);
  vrdtest::runTogether(8, [&](size_t t) {
    answers[t] = edges.getString(*sides[t], L"street");
    meshes[t] = &edges.getEdgeMesh();
  });
  for (size_t t = 0; t < 8; ++t) {
    EXPECT_EQ(answers[t], (std::vector<std::wstring>{L"A", L"B", L"C", L"D"})[t % 4]);
    EXPECT_EQ(meshes[t], meshes[0]);
  }
}

} // namespace
