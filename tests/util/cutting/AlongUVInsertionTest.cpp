//===- tests/util/cutting/AlongUVInsertionTest.cpp - Assets along uv cells ===//
//
// insertMeshAlongUV on small targets: which cells get a copy, the face
// flags, the orientation and welding rules, and the mappings checked
// against forward maps computed here from the face's corners.
//
//===----------------------------------------------------------------------===//
#include "util/cutting/AlongUVInsertion.h"

#include "util/FaceMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace alonguvtest {

using util::Mesh;
using util::MeshFace;
using V = util::Vector3<double>;
using P2 = util::Vector2<double>;

/// One corner of a target face: its position and its uv (u, v).
struct Corner {
  V position;
  P2 uv;
};

/// A target of faces over shared vertex lists: every face lists corners
/// by vertex index; uv set 0 has one coordinate per face corner.
Mesh targetOf(const std::vector<V>& vertices, const std::vector<std::vector<uint32_t>>& faces,
              const std::vector<std::vector<P2>>& uvs) {
  Mesh mesh("target");
  mesh.mVertexCoords = vertices;
  for (size_t f = 0; f < faces.size(); ++f) {
    MeshFace face;
    for (const uint32_t v : faces[f])
      face.mVertexIndices.push_back(v);
    if (f < uvs.size() && !uvs[f].empty()) {
      std::vector<uint32_t> layer;
      for (const P2& uv : uvs[f]) {
        layer.push_back(static_cast<uint32_t>(mesh.mUVSets[0].size()));
        mesh.mUVSets[0].push_back(uv);
      }
      face.mIndexLayers.setLayer(0, layer.data(), static_cast<uint32_t>(layer.size()));
    }
    mesh.mFaces.push_back(face);
  }
  mesh.updateFaceNormals();
  return mesh;
}

/// One face from its corners.
Mesh faceOf(const std::vector<Corner>& corners) {
  std::vector<V> vertices;
  std::vector<uint32_t> face;
  std::vector<P2> uvs;
  for (const Corner& c : corners) {
    face.push_back(static_cast<uint32_t>(vertices.size()));
    vertices.push_back(c.position);
    uvs.push_back(c.uv);
  }
  return targetOf(vertices, {face}, {uvs});
}

/// A face in the plane y = 0 whose uv is (x, -z): uv space (u, -v) is the
/// plane's own (x, z).
Mesh groundFace(const std::vector<P2>& xz) {
  std::vector<Corner> corners;
  for (const P2& p : xz)
    corners.push_back({V(p.x, 0.0, p.y), P2(p.x, -p.y)});
  return faceOf(corners);
}

/// An n x n grid of quads filling the unit square at height y, facing +y.
Mesh gridAsset(int n, double y) {
  Mesh mesh("asset");
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      mesh.mVertexCoords.emplace_back(double(i) / n, y, double(j) / n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const uint32_t a = static_cast<uint32_t>(j * (n + 1) + i);
      MeshFace face;
      face.mVertexIndices = {a, a + static_cast<uint32_t>(n + 1), a + static_cast<uint32_t>(n + 2), a + 1};
      mesh.mFaces.push_back(face);
    }
  mesh.updateFaceNormals();
  return mesh;
}

struct Insertion {
  std::unique_ptr<Mesh> mesh;
  uint8_t flags = 0;
  util::AlongUVCounters counters;
};

Insertion insert(const Mesh& asset, const Mesh& target, double h = 1.0, bool normalHeights = false) {
  Insertion run;
  run.mesh = util::insertMeshAlongUV(asset, util::Matrix<double>(), 0, target, util::Matrix<double>(), h,
                                     normalHeights, run.flags, &run.counters);
  return run;
}

/// Whether \p p is one of \p points within \p tolerance.
bool contains(const std::vector<V>& points, const V& p, double tolerance) {
  for (const V& q : points)
    if ((q - p).length() <= tolerance)
      return true;
  return false;
}

// Test the square face over uv (0, 0)-(2, 1): two uncut copies in cells
// (0, -1) and (1, -1), each the asset translated into its cell, the border
// between them welded.
TEST(AlongUVInsertion, SquareFaceGetsTwoUncutCopies) {
  const Mesh asset = gridAsset(2, 0.0);
  const Mesh target = groundFace({{0, 0}, {0, -1}, {2, -1}, {2, 0}});
  const Insertion run = insert(asset, target);
  ASSERT_TRUE(run.mesh);
  EXPECT_EQ(run.flags, 0);
  EXPECT_EQ(run.counters.mCellsFilled, 2u);
  EXPECT_EQ(run.mesh->mFaces.size(), 2 * asset.mFaces.size());
  // 9 vertices per copy, the 3 on the shared border welded.
  EXPECT_EQ(run.mesh->mVertexCoords.size(), 15u);
  std::vector<V> expected;
  for (const int k : {0, 1})
    for (const V& p : asset.mVertexCoords)
      expected.push_back(p + V(k, 0.0, -1.0));
  for (const V& p : run.mesh->mVertexCoords)
    EXPECT_TRUE(contains(expected, p, 1e-12)) << p.x << " " << p.y << " " << p.z;
}

// Test the snapping of uv near integers: an edge at u = 0.9995 is the cell
// border, one at u = 0.998 leaves a sliver cell that is cut.
TEST(AlongUVInsertion, SnapsUVNearIntegers) {
  const Mesh asset = gridAsset(2, 0.0);
  const Insertion snapped = insert(asset, groundFace({{0, 0}, {0, 1}, {0.9995, 1}, {0.9995, 0}}));
  ASSERT_TRUE(snapped.mesh);
  EXPECT_EQ(snapped.counters.mCellsFilled, 1u);
  EXPECT_EQ(snapped.mesh->mFaces.size(), asset.mFaces.size());
  const Insertion sliver = insert(asset, groundFace({{0, 0}, {0, 1}, {1.002, 1}, {1.002, 0}}));
  ASSERT_TRUE(sliver.mesh);
  EXPECT_EQ(sliver.counters.mCellsFilled, 2u);
}

// Test the face flags: no uv, a pentagon, a quad with a fifth corner on an
// edge, a uv polygon of twice-area 30,000 and a thin sliver spanning 10^10
// cells, refused before its cells are walked.
TEST(AlongUVInsertion, FlagsFacesItCannotUse) {
  const Mesh asset = gridAsset(1, 0.0);
  struct Case {
    const char* what;
    Mesh target;
    uint8_t flags;
    bool produces;
  };
  Mesh noUV = groundFace({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  noUV.mFaces[0].mIndexLayers = util::FaceIndexLayers();
  const std::vector<Case> cases = [&] {
    std::vector<Case> c;
    c.push_back({"no uv", noUV, util::kAlongUVNoPolygon, false});
    c.push_back({"pentagon", groundFace({{0, 0}, {0, 1}, {1, 1.5}, {2, 1}, {2, 0}}), util::kAlongUVNotTriOrQuad,
                 false});
    c.push_back({"quad with a corner on an edge", groundFace({{0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 0}}), 0, true});
    c.push_back({"twice-area 30000", groundFace({{0, 0}, {0, 100}, {150, 100}, {150, 0}}),
                 util::kAlongUVTooLarge, false});
    c.push_back({"collapsed", groundFace({{0, 0}, {1, 1}, {2, 2}}), util::kAlongUVNoPolygon, false});
    return c;
  }();
  for (const Case& c : cases) {
    const Insertion run = insert(asset, c.target);
    EXPECT_EQ(run.flags, c.flags) << c.what;
    EXPECT_EQ(run.mesh != nullptr, c.produces) << c.what;
  }

  // Twice-area 1000, yet its box spans 10^5 x 10^5 cells.
  const Mesh sliver = faceOf({{V(0, 0, 0), P2(0, 0)},
                              {V(1, 0, 0), P2(100000, -100000)},
                              {V(1, 0, 1), P2(100000, -100000.01)}});
  const Insertion run = insert(asset, sliver);
  EXPECT_EQ(run.flags, util::kAlongUVTooLarge);
  EXPECT_FALSE(run.mesh);
  EXPECT_LT(run.counters.mCellVisits, 80000u);
  // A sliver over 200 x 200 cells stays below the bound and is laid out.
  const Mesh thin = faceOf({{V(0, 0, 0), P2(0, 0)}, {V(1, 0, 0), P2(200, -200)}, {V(1, 0, 1), P2(199.9, -200)}});
  const Insertion laid = insert(asset, thin);
  EXPECT_EQ(laid.flags, 0);
  EXPECT_TRUE(laid.mesh);
  EXPECT_LE(laid.counters.mCellVisits, 4u * 40000u);
}

// Test that a negative height factor reverses the faces: every face normal
// of the result is the negated one of the positive factor's result.
TEST(AlongUVInsertion, NegativeHeightReversesFaces) {
  const Mesh asset = gridAsset(2, 0.5);
  const Mesh target = groundFace({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  const Insertion up = insert(asset, target, 1.0);
  const Insertion down = insert(asset, target, -1.0);
  ASSERT_TRUE(up.mesh && down.mesh);
  ASSERT_EQ(up.mesh->mFaces.size(), down.mesh->mFaces.size());
  for (size_t f = 0; f < up.mesh->mFaces.size(); ++f) {
    const V a = up.mesh->mFaces[f].mNormal;
    const V b = down.mesh->mFaces[f].mNormal;
    EXPECT_NEAR((a + b).length(), 0.0, 1e-12) << f;
  }
  for (const V& p : down.mesh->mVertexCoords)
    EXPECT_DOUBLE_EQ(p.y, -0.5);
}

// Test the duplicate rule: an asset with a repeated face keeps it when flat
// (height extent times factor at most 0.0032) and loses it when tall.
TEST(AlongUVInsertion, TallAssetsLoseDuplicateFaces) {
  Mesh asset = gridAsset(1, 0.0);
  asset.mFaces.push_back(asset.mFaces[0]);
  const Mesh top = gridAsset(1, 0.5);
  asset.append(top, false, false);
  const Mesh target = groundFace({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  const Insertion tall = insert(asset, target, 1.0);
  ASSERT_TRUE(tall.mesh);
  EXPECT_EQ(tall.mesh->mFaces.size(), 2u);
  // 0.5 x 0.006 = 0.003: flat; the top welds onto the bottom and all stay.
  const Insertion flat = insert(asset, target, 0.006);
  ASSERT_TRUE(flat.mesh);
  EXPECT_EQ(flat.mesh->mFaces.size(), 3u);
}

// Test that only border vertices weld: two interior vertices 0.001 apart
// both stay, while the border vertices of neighbouring cells become one.
TEST(AlongUVInsertion, WeldsOnlyBorderVertices) {
  Mesh asset("asset");
  asset.mVertexCoords = {V(0, 0, 0), V(0, 0, 1), V(0.5, 0, 0.5), V(0.501, 0, 0.5), V(1, 0, 1), V(1, 0, 0)};
  for (const std::vector<uint32_t>& corners :
       std::vector<std::vector<uint32_t>>{{0, 1, 2}, {1, 4, 3, 2}, {4, 5, 3}, {5, 0, 2, 3}}) {
    MeshFace face;
    for (const uint32_t v : corners)
      face.mVertexIndices.push_back(v);
    asset.mFaces.push_back(face);
  }
  asset.updateFaceNormals();
  const Insertion run = insert(asset, groundFace({{0, 0}, {0, 1}, {2, 1}, {2, 0}}));
  ASSERT_TRUE(run.mesh);
  // 6 per copy, the 2 on the shared border welded, the close pairs kept.
  EXPECT_EQ(run.mesh->mVertexCoords.size(), 10u);
  for (const double x : {0.5, 0.501, 1.5, 1.501})
    EXPECT_TRUE(contains(run.mesh->mVertexCoords, V(x, 0, 0.5), 1e-12)) << x;
}

/// P0 + s (P1 - P0) + t (P3 - P0) + st (P0 - P1 + P2 - P3), in 2D.
P2 bilinear2(const std::vector<P2>& q, double s, double t) {
  return q[0] + (q[1] - q[0]) * s + (q[3] - q[0]) * t + (q[0] - q[1] + q[2] - q[3]) * (s * t);
}

/// (s, t) of \p p under the bilinear map of \p q by Newton's method from
/// the centre; false when it does not converge.
bool invertBilinear2(const std::vector<P2>& q, const P2& p, double& s, double& t) {
  s = 0.5, t = 0.5;
  for (int k = 0; k < 100; ++k) {
    const P2 r = bilinear2(q, s, t) - p;
    if (std::fabs(r.x) < 1e-14 && std::fabs(r.y) < 1e-14)
      return true;
    const P2 e12 = q[0] - q[1] + q[2] - q[3];
    const P2 ds = (q[1] - q[0]) + e12 * t;
    const P2 dt = (q[3] - q[0]) + e12 * s;
    const double det = ds.x * dt.y - ds.y * dt.x;
    if (std::fabs(det) < 1e-300)
      return false;
    s -= (r.x * dt.y - r.y * dt.x) / det;
    t -= (ds.x * r.y - ds.y * r.x) / det;
  }
  const P2 r = bilinear2(q, s, t) - p;
  return std::fabs(r.x) < 1e-11 && std::fabs(r.y) < 1e-11;
}

// Test the quad mapping on a trapezoid in uv laid onto a skew planar quad,
// in both corner orders (the root follows the face's orientation): every
// asset vertex inside the trapezoid comes out where the forward map of its
// (s, t) puts it, and every result vertex maps back into the trapezoid.
TEST(AlongUVInsertion, BilinearMappingMatchesTheForwardMap) {
  const std::vector<P2> uv2 = {{0.1, 0.05}, {0.95, 0.15}, {0.75, 0.9}, {0.3, 0.85}};
  const std::vector<P2> xz = {{0, 0}, {3, 0.5}, {2.5, 2}, {0.2, 1.7}};
  const Mesh asset = gridAsset(8, 0.0);
  for (const bool reversed : {false, true}) {
    std::vector<P2> q = uv2, at = xz;
    if (reversed) {
      q = {uv2[0], uv2[3], uv2[2], uv2[1]};
      at = {xz[0], xz[3], xz[2], xz[1]};
    }
    std::vector<Corner> corners;
    for (size_t i = 0; i < 4; ++i)
      corners.push_back({V(at[i].x, 0.0, at[i].y), P2(q[i].x, -q[i].y)});
    const Insertion run = insert(asset, faceOf(corners));
    ASSERT_TRUE(run.mesh) << reversed;
    EXPECT_EQ(run.flags, 0);
    for (const V& r : run.mesh->mVertexCoords) {
      double s = 0, t = 0;
      ASSERT_TRUE(invertBilinear2(at, P2(r.x, r.z), s, t));
      EXPECT_GT(s, -1e-9);
      EXPECT_LT(s, 1 + 1e-9);
      EXPECT_GT(t, -1e-9);
      EXPECT_LT(t, 1 + 1e-9);
    }
    int inside = 0;
    for (const V& a : asset.mVertexCoords) {
      double s = 0, t = 0;
      if (!invertBilinear2(q, P2(a.x, a.z), s, t) || s < 0.01 || s > 0.99 || t < 0.01 || t > 0.99)
        continue;
      ++inside;
      const P2 expected = bilinear2(at, s, t);
      EXPECT_TRUE(contains(run.mesh->mVertexCoords, V(expected.x, 0.0, expected.y), 1e-9))
          << reversed << ": " << a.x << " " << a.z;
    }
    EXPECT_GT(inside, 20);
  }
}

// Test the triangle mapping likewise, with barycentric weights computed
// here, on a triangle in space.
TEST(AlongUVInsertion, BarycentricMappingMatchesTheForwardMap) {
  const std::vector<P2> q = {{0.05, 0.1}, {0.9, 0.2}, {0.4, 0.95}};
  const std::vector<V> at = {V(0, 0, 0), V(2, 1, 0.5), V(0.5, 2, 2)};
  const Mesh asset = gridAsset(8, 0.0);
  std::vector<Corner> corners;
  for (size_t i = 0; i < 3; ++i)
    corners.push_back({at[i], P2(q[i].x, -q[i].y)});
  const Insertion run = insert(asset, faceOf(corners));
  ASSERT_TRUE(run.mesh);
  const double D = (q[1].x - q[0].x) * (q[2].y - q[0].y) - (q[1].y - q[0].y) * (q[2].x - q[0].x);
  int inside = 0;
  for (const V& a : asset.mVertexCoords) {
    const P2 p(a.x, a.z);
    const double b1 = ((p.x - q[0].x) * (q[2].y - q[0].y) - (p.y - q[0].y) * (q[2].x - q[0].x)) / D;
    const double b2 = ((q[1].x - q[0].x) * (p.y - q[0].y) - (q[1].y - q[0].y) * (p.x - q[0].x)) / D;
    const double b0 = 1.0 - b1 - b2;
    if (b0 < 0.01 || b1 < 0.01 || b2 < 0.01)
      continue;
    ++inside;
    const V expected = at[0] * b0 + at[1] * b1 + at[2] * b2;
    EXPECT_TRUE(contains(run.mesh->mVertexCoords, expected, 1e-9)) << a.x << " " << a.z;
  }
  EXPECT_GT(inside, 10);
  // Every result vertex lies in the triangle's plane.
  const V n = (at[1] - at[0]).cross(at[2] - at[0]);
  for (const V& r : run.mesh->mVertexCoords)
    EXPECT_NEAR((r - at[0]).dot(n) / n.length(), 0.0, 1e-9);
}

// Test normal heights on the tilted plane y = z: raised along the plane's
// normal they land height above it; without them straight up along y.
TEST(AlongUVInsertion, HeightsFollowTheNormals) {
  const Mesh asset = gridAsset(4, 0.5);
  const Mesh target =
      faceOf({{V(0, 0, 0), P2(0, 0)}, {V(0, 1, 1), P2(0, -1)}, {V(1, 1, 1), P2(1, -1)}, {V(1, 0, 0), P2(1, 0)}});
  const V n = target.mFaces[0].mNormal;
  const Insertion along = insert(asset, target, 2.0, true);
  const Insertion up = insert(asset, target, 2.0, false);
  ASSERT_TRUE(along.mesh && up.mesh);
  for (const V& r : along.mesh->mVertexCoords) {
    const V base = r - n * 1.0;
    EXPECT_NEAR(base.y - base.z, 0.0, 1e-12);
  }
  for (const V& r : up.mesh->mVertexCoords)
    EXPECT_NEAR(r.y - r.z, 1.0, 1e-12);
}

// Test a point that cannot be mapped: vertex normals that cancel half-way
// across the quad make the cell unmappable; the cell is skipped, flag 8.
TEST(AlongUVInsertion, UnmappablePointsSkipTheirCell) {
  // The quad faces up; two downward triangles on its far edge turn the
  // normals of vertices 2 and 3 down, so they cancel at t = 0.5.
  const std::vector<V> vertices = {V(0, 0, 0), V(0, 0, 1), V(1, 0, 1), V(1, 0, 0), V(2, 0, 0.5), V(2, 0, 0.6)};
  const Mesh target = targetOf(vertices, {{0, 1, 2, 3}, {2, 3, 4}, {2, 3, 5}},
                               {{P2(0, 0), P2(0, -1), P2(1, -1), P2(1, 0)}});
  const Insertion run = insert(gridAsset(2, 0.0), target, 1.0, true);
  EXPECT_EQ(run.flags & util::kAlongUVUnmappable, util::kAlongUVUnmappable);
  EXPECT_FALSE(run.mesh);
}

} // namespace alonguvtest
