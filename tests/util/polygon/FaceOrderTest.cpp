//===- tests/util/polygon/FaceOrderTest.cpp - Faces along a polygon -------===//
#include "util/polygon/FaceOrder.h"

#include "util/Shader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::Mesh;
using util::Vector2;
using Points = std::vector<Vector2<double>>;

// Flat faces with unshared vertices: corner k of face f is vertex base(f) + k.
Mesh flatMesh(const std::vector<Points>& faces, const IndexList& holes = {}) {
  std::vector<util::Vector3<double>> coords;
  std::vector<util::MeshFace> records;
  for (const Points& face : faces) {
    util::MeshFace record;
    for (const auto& p : face) {
      record.mVertexIndices.push_back(static_cast<uint32_t>(coords.size()));
      coords.push_back({p.x, p.y, 2.5});
    }
    record.mNormal = {0, 0, 1};
    records.push_back(record);
  }
  return Mesh("flat", coords, records, holes);
}

// The input face and start corner of every output face.
std::vector<std::pair<size_t, uint32_t>> placements(const std::vector<Points>& faces, const Mesh& result) {
  std::vector<uint32_t> base;
  uint32_t count = 0;
  for (const Points& face : faces)
    base.push_back(count), count += static_cast<uint32_t>(face.size());
  std::vector<std::pair<size_t, uint32_t>> out;
  for (const auto& face : result.mFaces) {
    const uint32_t first = face.mVertexIndices.at(0);
    const size_t f = std::upper_bound(base.begin(), base.end(), first) - base.begin() - 1;
    out.emplace_back(f, first - base[f]);
    // A rotation keeps the cyclic order.
    for (uint32_t k = 0; k < face.getCornerCount(); ++k)
      EXPECT_EQ(face.mVertexIndices[k], base[f] + (first - base[f] + k) % faces[f].size());
  }
  return out;
}

Points box(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

const Points kPolygon = box(0, 0, 10, 10); // edge 0 bottom, 1 right, 2 top, 3 left

// A kite whose nearest corner (0) has its incoming edge at 30 degrees to the
// first polygon edge and its outgoing edge at \p outgoing degrees.
Points kite(double outgoing) {
  const double a = 30 * M_PI / 180, b = outgoing * M_PI / 180;
  return {{5, 1}, {5 + 2 * std::cos(b), 1 + 2 * std::sin(b)}, {5, 6}, {5 - 2 * std::cos(a), 1 + 2 * std::sin(a)}};
}

// Test the order and rotation of faces for selections, distances, hole rings
// and the start-corner rule.
TEST(FaceOrder, OrdersAndRotatesFaces) {
  const IndexList selection = {2, 0};
  const IndexList outOfRange = {7, 4};
  const std::vector<Points> holeRings = {{{4, 4}, {4, 6}, {6, 6}, {6, 4}}, {{1, 7}, {2, 9}, {3, 7}}};
  const struct {
    const char* name;
    std::vector<Points> faces;
    IndexList holes;
    const IndexList* selection;
    Points polygon;
    std::vector<std::pair<size_t, uint32_t>> expected; // (input face, start corner)
    IndexList expectedHoles;
  } cases[] = {
      {"nearer face first", {box(2, 5, 4, 7), box(5, 1, 7, 3)}, {}, nullptr, kPolygon, {{1, 0}, {0, 0}}, {}},
      {"touching face first",
       {box(5, 1, 7, 3), {{9, 1}, {8, 0}, {9, 0.5}}},
       {},
       nullptr,
       kPolygon,
       {{1, 1}, {0, 0}},
       {}},
      {"selected edges in order, along the edge by t",
       {box(6, 9, 8, 10),
        box(6, 0, 8, 1),
        {{1, 1}, {1, 0}, {3, 0}, {3, 1}},
        box(4, 4, 5, 5),
        {{5, 0}, {5.5, 2}, {4.5, 2}}},
       {},
       &selection,
       kPolygon,
       {{4, 0}, {2, 1}, {1, 0}, {0, 2}, {3, 0}},
       {}},
      {"selection beyond the polygon matches nothing",
       {box(6, 9, 8, 10), box(6, 0, 8, 1)},
       {},
       &outOfRange,
       kPolygon,
       {{1, 0}, {0, 0}},
       {}},
      {"hole faces on hole rings last, by running edge",
       {box(1, 1, 9, 9), {{1, 7}, {3, 7}, {2, 9}}, {{4, 4}, {4, 6}, {6, 6}, {6, 4}}, box(7, 7, 8, 8)},
       {0, 1, 2, kNoIndex},
       nullptr,
       kPolygon,
       {{0, 0}, {3, 0}, {2, 0}, {1, 2}},
       {0, 3, 2, kNoIndex}},
      // The hole runs against the first edge: its start moves back one corner.
      {"a hole face before its outer face",
       {box(3, 3, 6, 6), box(2, 0, 3, 1)},
       {0, 1, kNoIndex},
       nullptr,
       kPolygon,
       {{1, 3}, {0, 0}},
       {1, 0, kNoIndex}},
      {"outgoing edge turns 0.11 degrees more: previous corner first",
       {kite(30.11)},
       {},
       nullptr,
       kPolygon,
       {{0, 3}},
       {}},
      {"outgoing edge turns 0.09 degrees more: corner first", {kite(30.09)}, {}, nullptr, kPolygon, {{0, 0}}, {}},
      {"polygon of one point: unmatched faces last, unrotated",
       {box(2, 0, 3, 1), box(5, 5, 6, 6)},
       {},
       &selection,
       {{0, 0}},
       {{0, 0}, {1, 0}},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Mesh mesh = flatMesh(c.faces, c.holes);
    const auto result = util::Polygon2DUtils::orderFacesAlongPolygon(
        mesh, c.polygon, c.selection,
        std::string(c.name).find("hole rings") != std::string::npos ? holeRings : std::vector<Points>());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(placements(c.faces, *result), c.expected);
    EXPECT_EQ(result->mHoles, c.expectedHoles);
  }
}

// Test that the input is left alone and that name, arrays, material and tag
// table reach the copy.
TEST(FaceOrder, KeepsTheMeshData) {
  Mesh mesh = flatMesh({box(2, 5, 4, 7), box(5, 1, 7, 3)});
  mesh.mVertexNormals = {{0, 0, 1}};
  mesh.mUVSets[3] = {{0.25, 0.5}};
  mesh.mFaces[1].mNormalIndices = {0, 0, 0, 0};
  mesh.mFaces[1].mIndexLayers.fillLayer(3, 4, 0);
  mesh.mFaces[1].mIndexLayers.at(3, 1) = 0;
  mesh.mFaces[1].mTagSet = mesh.mTagSets.addTag(util::kNoTagSet, util::Tag{1, 2});
  mesh.mMaterial.setFloat(0, 0.5);
  const Mesh before = mesh;
  const auto result = util::Polygon2DUtils::orderFacesAlongPolygon(mesh, kPolygon, nullptr, {});
  EXPECT_EQ(mesh.mFaces[0].mVertexIndices, before.mFaces[0].mVertexIndices);
  EXPECT_EQ(mesh.mFaces[1].mVertexIndices, before.mFaces[1].mVertexIndices);
  EXPECT_EQ(result->mName, "flat");
  EXPECT_EQ(result->mVertexCoords, mesh.mVertexCoords);
  EXPECT_EQ(result->mVertexNormals, mesh.mVertexNormals);
  EXPECT_EQ(result->mUVSets, mesh.mUVSets);
  EXPECT_TRUE(result->mMaterial == mesh.mMaterial);
  EXPECT_EQ(result->mTagSets, mesh.mTagSets);
  ASSERT_EQ(result->mFaces.size(), 2u);
  EXPECT_EQ(result->mFaces[0].mTagSet, mesh.mFaces[1].mTagSet);
  EXPECT_EQ(result->mFaces[0].mNormalIndices.size(), 4u);
  EXPECT_TRUE(result->mFaces[0].mIndexLayers.hasLayer(3));
}

// Test that NaN coordinates sort last and degenerate faces neither crash nor
// hang.
TEST(FaceOrder, DegenerateInput) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Points> faces = {{{nan, 1}, {2, nan}, {3, 3}}, box(5, 1, 7, 3), {}, {{4, 0}}, {{1, 1}, {1, 1}}};
  const IndexList selection = {0, 1};
  const Mesh mesh = flatMesh(faces);
  for (const Points& polygon : {kPolygon, Points{{nan, nan}, {1, 1}}, Points{{1, 1}, {1, 1}}, Points{}}) {
    for (const IndexList* sel : {static_cast<const IndexList*>(nullptr), &selection}) {
      const auto result = util::Polygon2DUtils::orderFacesAlongPolygon(mesh, polygon, sel, {{{1, 1}}, {}});
      EXPECT_EQ(result->mFaces.size(), faces.size());
    }
  }
  const auto result = util::Polygon2DUtils::orderFacesAlongPolygon(mesh, kPolygon, nullptr, {});
  // The point on the first edge, the box and the doubled point at distance
  // 1 (by face index), the triangle at its one finite distance 9, the empty
  // face last.
  EXPECT_EQ(result->mFaces[0].mVertexIndices, IndexList{7});
  EXPECT_EQ(result->mFaces[1].mVertexIndices.size(), 4u);
  EXPECT_EQ(result->mFaces[2].mVertexIndices.size(), 2u);
  EXPECT_EQ(result->mFaces[3].mVertexIndices, (IndexList{2, 0, 1}));
  EXPECT_TRUE(result->mFaces[4].mVertexIndices.empty());
}

} // namespace
