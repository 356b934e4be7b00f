//===- tests/core/shapes/TrimPlanesTest.cpp - Mitre planes and trimming ---===//
#include "core/logging/RecordingLogHandler.h"
#include "core/shapes/Shape.h"
#include "core/shapes/TrimPlanes.h"

#include "support/MeshFixtures.h"
#include "util/MeshEdges.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using util::Vector3;
using V = Vector3<double>;

/// What lies across an edge of the face.
enum class Fold { Down, Coplanar, Back, None };

/// Face 0 over \p outline (counter-clockwise in z = 0, normal +z), and
/// across edge i a neighbour face folded as \p folds[i] says: down by 90
/// degrees, in the face's plane, back onto the face, or nothing.
util::Mesh foldedFace(const std::vector<V>& outline, const std::vector<Fold>& folds, double depth = 10.0) {
  std::vector<V> coords = outline;
  std::vector<util::IndexList> faces;
  util::IndexList top;
  for (uint32_t i = 0; i < outline.size(); ++i)
    top.push_back(i);
  faces.push_back(top);
  const uint32_t n = static_cast<uint32_t>(outline.size());
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t a = i, b = (i + 1) % n;
    const V edge = outline[b] - outline[a];
    const V outward = V(edge.y, -edge.x, 0.0) * (depth / edge.length());
    V offset;
    switch (folds[i]) {
    case Fold::Down: offset = V(0.0, 0.0, -depth); break;
    case Fold::Coplanar: offset = outward; break;
    case Fold::Back: offset = outward * -1.0; break;
    case Fold::None: continue;
    }
    const uint32_t a2 = static_cast<uint32_t>(coords.size());
    coords.push_back(outline[a] + offset);
    coords.push_back(outline[b] + offset);
    // Folded back, the same winding turns the neighbour's normal to -z.
    faces.push_back({b, a, a2, a2 + 1});
  }
  return vrdtest::meshOf(coords, faces);
}

const std::vector<V> kSquare{V(0, 0, 0), V(10, 0, 0), V(10, 10, 0), V(0, 10, 0)};
const std::vector<V> kL{V(0, 0, 0), V(10, 0, 0), V(10, 4, 0), V(5, 4, 0), V(5, 10, 0), V(0, 10, 0)};

std::vector<std::shared_ptr<const util::TrimPlane>> planesOf(const util::Mesh& mesh, double size,
                                                             Shape* target = nullptr) {
  Shape own;
  Shape& shape = target != nullptr ? *target : own;
  const util::MeshEdgeMap edges(mesh, nullptr, 0, nullptr);
  TrimPlanes::createTrimPlanes(shape, mesh, edges, util::Matrix<double>(), 0, size);
  return shape.mTrimPlanes;
}

double distance(const util::TrimPlane& plane, const V& p) {
  const util::MeshFace& quad = plane.mFaces[0];
  return quad.mNormal.dot(p - plane.mVertexCoords[quad.mVertexIndices[0]]);
}

void expectNear(const V& a, const V& b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-9) << what;
  EXPECT_NEAR(a.y, b.y, 1e-9) << what;
  EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

/// The area of a planar polygon in space (half the length of the summed
/// cross products), independent of stored normals.
double polygonArea(const std::vector<V>& corners) {
  V sum(0, 0, 0);
  for (size_t i = 0; i < corners.size(); ++i)
    sum = sum + corners[i].cross(corners[(i + 1) % corners.size()]);
  return 0.5 * sum.length();
}

/// The areas of every face of the shape's geometry where the shape puts
/// it, ascending, and the placed vertices.
std::vector<double> placedFaceAreas(const Shape& shape, std::vector<V>* vertices = nullptr) {
  const util::Matrix<double> placement = shape.computeTrackingTransform();
  std::vector<double> areas;
  for (const util::Mesh* mesh : shape.mGeometry->mMeshes)
    for (const util::MeshFace& face : mesh->mFaces) {
      std::vector<V> corners;
      for (uint32_t v : face.mVertexIndices) {
        V p;
        placement.transformPoint(p, mesh->mVertexCoords[v]);
        corners.push_back(p);
        if (vertices != nullptr)
          vertices->push_back(p);
      }
      if (corners.size() >= 3)
        areas.push_back(polygonArea(corners));
    }
  std::sort(areas.begin(), areas.end());
  return areas;
}

void expectAreas(std::vector<double> actual, std::vector<double> expected) {
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i)
    EXPECT_NEAR(actual[i], expected[i], 1e-9) << "face " << i;
}

/// A face shape of the square with its four mitre planes and a box of
/// \p lo to \p hi (in the face's frame) as its geometry.
void prepareBoxShape(Shape& shape, const V& lo, const V& hi) {
  planesOf(foldedFace(kSquare, {Fold::Down, Fold::Down, Fold::Down, Fold::Down}), 100.0, &shape);
  util::Mesh box = vrdtest::boxMesh(V(0, 0, 0), hi - lo);
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("box", new util::Mesh(box))));
  shape.mScopePosition = lo;
  shape.mScopeSize = hi - lo;
}

} // namespace

// Test the four planes of a square face whose neighbours fold down: each
// holds its edge, stands at 45 degrees to the face with a unit normal to
// the face's side, and the quad of the first edge has the corners worked
// out by hand for s = 100.
TEST(TrimPlanesTest, SquareWithFoldedNeighbours) {
  const auto planes = planesOf(foldedFace(kSquare, {Fold::Down, Fold::Down, Fold::Down, Fold::Down}), 100.0);
  ASSERT_EQ(planes.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    const util::TrimPlane& plane = *planes[i];
    ASSERT_EQ(plane.mFaces.size(), 1u);
    ASSERT_EQ(plane.mFaces[0].mVertexIndices.size(), 4u);
    const V& n = plane.mFaces[0].mNormal;
    EXPECT_NEAR(n.length(), 1.0, 1e-12);
    EXPECT_NEAR(n.z, std::sqrt(0.5), 1e-12) << "45 degrees to the face";
    EXPECT_NEAR(distance(plane, kSquare[i]), 0.0, 1e-9);
    EXPECT_NEAR(distance(plane, kSquare[(i + 1) % 4]), 0.0, 1e-9);
    EXPECT_GT(distance(plane, V(5, 5, 0)), 0.0) << "normal to the face's side";
    EXPECT_FALSE(plane.mCrossing);
    expectNear(plane.mEdgeStart, kSquare[(i + 1) % 4], "end corner first");
    expectNear(plane.mEdgeEnd, kSquare[i], "start corner second");
  }
  const double r = 100.0 * std::sqrt(0.5);
  const std::vector<V> expected{V(110, r, -r), V(-100, r, -r), V(-100, -r, r), V(110, -r, r)};
  for (size_t k = 0; k < 4; ++k)
    expectNear(planes[0]->mVertexCoords[planes[0]->mFaces[0].mVertexIndices[k]], expected[k],
               "Q" + std::to_string(k));
  // Edges along x are level (horizontal), those along y plumb (vertical).
  EXPECT_TRUE(planes[0]->mHorizontal && !planes[0]->mVertical);
  EXPECT_TRUE(planes[1]->mVertical && !planes[1]->mHorizontal);
  EXPECT_TRUE(planes[2]->mHorizontal && !planes[2]->mVertical);
  EXPECT_TRUE(planes[3]->mVertical && !planes[3]->mHorizontal);
}

// Test the edges that give no plane or a square one: a coplanar neighbour
// gives the plane at right angles through the edge, a boundary edge and a
// neighbour folded back none, and a size of 0 or less nothing at all.
TEST(TrimPlanesTest, CoplanarBoundaryFoldBackAndSize) {
  const util::Mesh mesh = foldedFace(kSquare, {Fold::Coplanar, Fold::None, Fold::Back, Fold::Down});
  const auto planes = planesOf(mesh, 100.0);
  ASSERT_EQ(planes.size(), 2u);
  const V& n = planes[0]->mFaces[0].mNormal;
  expectNear(n, V(0, 1, 0), "square to the face, towards it");
  EXPECT_NEAR(distance(*planes[0], V(3, 0, 0)), 0.0, 1e-9);
  expectNear(planes[1]->mEdgeStart, kSquare[0], "the plane of edge 3");
  EXPECT_TRUE(planesOf(mesh, 0.0).empty());
  EXPECT_TRUE(planesOf(mesh, -1.0).empty());
}

// Test the classification by the edge's slope on planes of tilted edges:
// level, plumb, 40 degrees from plumb (vertical) and 60 (horizontal).
TEST(TrimPlanesTest, ClassificationBySlope) {
  struct Case {
    V d;
    bool vertical;
  } cases[] = {{V(1, 0, 0), false},
               {V(1, 5e-9, 0), false},
               {V(0, 1, 0), true},
               {V(5e-9, 1, 0), true},
               {V(std::tan(40 * M_PI / 180), 1, 0), true},
               {V(0, -1, std::tan(60 * M_PI / 180)), false}};
  for (const Case& c : cases) {
    util::MeshFace quad;
    quad.mVertexIndices = {0, 1, 2, 3};
    util::TrimPlane plane("p", {V(0, 0, 0), V(1, 0, 0), V(1, 1, 0), V(0, 1, 0)}, quad, c.d, V(0, 0, 0));
    plane.classify();
    EXPECT_EQ(bool(plane.mVertical), c.vertical) << c.d.x << " " << c.d.y << " " << c.d.z;
    EXPECT_NE(bool(plane.mVertical), bool(plane.mHorizontal));
  }
}

// Test the L-shaped face: exactly the two planes at the reflex corner cross
// the face, and each is clipped to the kept side of the other.
TEST(TrimPlanesTest, ReflexCornerPlanesClipEachOther) {
  const util::Mesh mesh = foldedFace(kL, std::vector<Fold>(6, Fold::Down));
  const auto planes = planesOf(mesh, 100.0);
  ASSERT_EQ(planes.size(), 6u);
  for (size_t i = 0; i < 6; ++i)
    EXPECT_EQ(bool(planes[i]->mCrossing), i == 2 || i == 3) << "plane " << i;
  for (const auto& [j, k] : {std::pair<size_t, size_t>{2, 3}, {3, 2}}) {
    const util::TrimPlane& plane = *planes[j];
    EXPECT_GE(plane.mFaces[0].mVertexIndices.size(), 3u);
    double lowest = 0.0, highest = 0.0;
    for (uint32_t v : plane.mFaces[0].mVertexIndices) {
      const double d = distance(*planes[k], plane.mVertexCoords[v]);
      lowest = std::min(lowest, d);
      highest = std::max(highest, d);
    }
    // All corners on one side of the other plane (within the cut's
    // tolerance): the quad no longer reaches across it.
    EXPECT_TRUE(lowest > -1e-3 || highest < 1e-3) << "plane " << j << ": " << lowest << " .. " << highest;
  }
}

// Test GeometryAssetProxy::trimByPlane's answers: a mixed mesh is cut on a
// detached copy and its emptied meshes go, everything behind answers 1
// (also without meshes), everything kept 0 with the proxy untouched, and
// meshes on different sides count as a cut.
TEST(TrimPlanesTest, ProxyTrimByPlane) {
  const auto proxyOf = [](std::vector<util::Mesh> meshes) {
    std::vector<util::Mesh*> owned;
    for (util::Mesh& m : meshes)
      owned.push_back(new util::Mesh(m));
    return GeometryAssetProxyRef(new GeometryAssetProxy("p", owned));
  };
  const util::Mesh left = vrdtest::boxMesh(V(-3, 0, 0), V(-1, 1, 1));
  const util::Mesh middle = vrdtest::boxMesh(V(-1, 0, 0), V(1, 1, 1));
  const util::Mesh right = vrdtest::boxMesh(V(1, 0, 0), V(3, 1, 1));
  const V n(1, 0, 0);

  GeometryAssetProxyRef mixed = proxyOf({middle, left});
  const GeometryAssetProxyRef shared = mixed;
  EXPECT_EQ(GeometryAssetProxy::trimByPlane(mixed, n, 0.0), 2);
  EXPECT_NE(mixed.get(), shared.get()) << "detached";
  ASSERT_EQ(mixed->mMeshes.size(), 1u) << "the mesh behind the plane went";
  for (const V& v : mixed->mMeshes[0]->mVertexCoords)
    EXPECT_GE(v.x, -1e-9);
  EXPECT_EQ(shared->mMeshes.size(), 2u);

  GeometryAssetProxyRef behind = proxyOf({left});
  EXPECT_EQ(GeometryAssetProxy::trimByPlane(behind, n, 0.0), 1);
  GeometryAssetProxyRef none = proxyOf({});
  EXPECT_EQ(GeometryAssetProxy::trimByPlane(none, n, 0.0), 1);
  GeometryAssetProxyRef kept = proxyOf({right, middle});
  GeometryAssetProxy* before = kept.get();
  EXPECT_EQ(GeometryAssetProxy::trimByPlane(kept, n, 1.0), 0) << "on the plane counts as kept";
  EXPECT_EQ(kept.get(), before);
  GeometryAssetProxyRef apart = proxyOf({right, left});
  EXPECT_EQ(GeometryAssetProxy::trimByPlane(apart, n, 0.0), 2);
  ASSERT_EQ(apart->mMeshes.size(), 1u);
  EXPECT_GE(apart->mMeshes[0]->mVertexCoords[0].x, 1.0 - 1e-9);
}

// Test Shape::trim on a 12 x 12 x 2 box over the square face, overhanging
// each border by 1: with both switches the four 45-degree planes cut a
// wedge off each side (bottom 10 x 10, sides 12 x 1, areas worked out by
// hand); with the default switches only the two planes of the edges along
// the pivot's y axis cut (bottom 10 x 12, the two other sides lose a
// triangle of 0.5 at each end).
TEST(TrimPlanesTest, TrimBoxBySwitches) {
  Shape both;
  prepareBoxShape(both, V(-1, -1, 0), V(11, 11, 2));
  both.mTrimHorizontal = true;
  both.mTrimVertical = true;
  EXPECT_EQ(both.trim(), 2);
  std::vector<V> vertices;
  expectAreas(placedFaceAreas(both, &vertices), {100, 144, 12, 12, 12, 12});
  const double h = std::sqrt(0.5);
  for (const V& v : vertices) {
    EXPECT_GE((v.x + v.z) * h, -1e-9);
    EXPECT_GE((10 - v.x + v.z) * h, -1e-9);
    EXPECT_GE((v.y + v.z) * h, -1e-9);
    EXPECT_GE((10 - v.y + v.z) * h, -1e-9);
  }
  EXPECT_NEAR(both.mScopeSize.x, 12.0, 1e-9);
  EXPECT_NEAR(both.mScopeSize.z, 2.0, 1e-9);

  Shape defaults;
  prepareBoxShape(defaults, V(-1, -1, 0), V(11, 11, 2));
  EXPECT_EQ(defaults.trim(), 2);
  expectAreas(placedFaceAreas(defaults), {120, 144, 12, 12, 23, 23});
}

// Test what leaves the geometry alone or removes it: planes beyond the box
// keep the very proxy; a box wholly outside one plane becomes the named
// empty asset of size 0 at the old place.
TEST(TrimPlanesTest, UntouchedAndEmptied) {
  Shape inside;
  prepareBoxShape(inside, V(2, 2, 0), V(8, 8, 2));
  inside.mTrimHorizontal = true;
  const GeometryAssetProxy* before = inside.mGeometry.get();
  EXPECT_EQ(inside.trim(), 0);
  EXPECT_EQ(inside.mGeometry.get(), before);
  EXPECT_EQ(inside.mScopeSize.x, 6.0);

  Shape outside;
  prepareBoxShape(outside, V(-50, 2, 0), V(-40, 8, 2));
  outside.mScopeRotation = V(0, 0, 0);
  EXPECT_EQ(outside.trim(), 1);
  EXPECT_EQ(outside.mGeometry->mName, "empty asset after trim");
  ASSERT_EQ(outside.mGeometry->mMeshes.size(), 1u);
  EXPECT_EQ(outside.mGeometry->mMeshes[0]->mName, "empty asset after trim");
  EXPECT_TRUE(outside.mGeometry->mMeshes[0]->mFaces.empty());
  EXPECT_EQ(outside.mScopeSize, V(0, 0, 0));
  EXPECT_EQ(outside.mScopePosition, V(-50, 2, 0));
}

// Test that a mirrored scope stays mirrored and the trimmed geometry lands
// where it does without the mirror.
TEST(TrimPlanesTest, MirroredScopeStaysMirrored) {
  Shape plain, mirrored;
  prepareBoxShape(plain, V(-1, -1, 0), V(11, 11, 2));
  prepareBoxShape(mirrored, V(-1, -1, 0), V(11, 11, 2));
  mirrored.mirrorScope(true, false, false);
  ASSERT_LT(mirrored.mScopeSize.x, 0.0);
  plain.trim();
  mirrored.trim();
  EXPECT_LT(mirrored.mScopeSize.x, 0.0);
  std::vector<V> a, b;
  expectAreas(placedFaceAreas(mirrored, &b), placedFaceAreas(plain, &a));
  const auto order = [](const V& p, const V& q) {
    return std::tie(p.x, p.y, p.z) < std::tie(q.x, q.y, q.z);
  };
  const auto rounded = [](std::vector<V> points) {
    for (V& p : points)
      p = V(std::round(p.x * 1e6) / 1e6, std::round(p.y * 1e6) / 1e6, std::round(p.z * 1e6) / 1e6);
    return points;
  };
  a = rounded(a);
  b = rounded(b);
  std::sort(a.begin(), a.end(), order);
  std::sort(b.begin(), b.end(), order);
  a.erase(std::unique(a.begin(), a.end()), a.end());
  b.erase(std::unique(b.begin(), b.end()), b.end());
  EXPECT_EQ(a, b);
}

// Test the L-shaped face shape's group and the walk guard: a walk cut
// short logs the error and leaves the shape as it was; the full walk cuts.
TEST(TrimPlanesTest, GroupWalkGuard) {
  const util::Mesh mesh = foldedFace(kL, std::vector<Fold>(6, Fold::Down));
  const auto prepare = [&](Shape& shape) {
    planesOf(mesh, 100.0, &shape);
    util::Mesh box = vrdtest::boxMesh(V(0, 0, 0), V(12, 12, 2));
    shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("box", new util::Mesh(box))));
    shape.mScopePosition = V(-1, -1, 0);
    shape.mScopeSize = V(12, 12, 2);
    shape.mTrimHorizontal = true;
  };
  Shape guarded;
  prepare(guarded);
  const GeometryAssetProxy* before = guarded.mGeometry.get();
  vrdtest::RecordingLogHandler handler;
  {
    vrdtest::ScopedLogHandler scope(handler, vrd::LOG_TRACE);
    EXPECT_EQ(guarded.trim(1), 0);
  }
  EXPECT_EQ(guarded.mGeometry.get(), before);
  EXPECT_EQ(guarded.mScopeSize, V(12, 12, 2));
  const auto records = handler.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].text, L"Internal error in trimmer.");
  EXPECT_EQ(records[0].level, vrd::LOG_ERROR);

  Shape full;
  prepare(full);
  EXPECT_EQ(full.trim(), 2);
  // What lies outside both reflex planes (x > 5 + z and y > 4 + z, the
  // notch of the L widening upwards) goes; the box's bottom keeps the L.
  std::vector<V> vertices;
  const std::vector<double> areas = placedFaceAreas(full, &vertices);
  for (const V& v : vertices)
    EXPECT_FALSE(v.x > 5.0 + v.z + 1e-6 && v.y > 4.0 + v.z + 1e-6) << v.x << " " << v.y << " " << v.z;
  EXPECT_TRUE(std::any_of(vertices.begin(), vertices.end(), [](const V& v) {
    return std::fabs(v.x - 5.0) < 1e-9 && std::fabs(v.y - 4.0) < 1e-9 && v.z == 0.0;
  })) << "the reflex corner at the bottom";
}
