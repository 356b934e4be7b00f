//===- tests/core/shapeops/FootprintTest.cpp ------------------------------===//
#include "FlatFaces.h"
#include "StarRing.h"
#include "core/tracking/GTNode.h"
#include "core/tracking/MeshTracker.h"
#include "support/PythonOracle.h"
#include "support/ShapeOpsFixture.h"
#include "util/FaceHoleMap.h"
#include "util/FaceMeasures.h"
#include "util/GeometryUtils.h"
#include "util/mesh/GeometryAssetProxy.h"
#include "util/mesh/SplitSlabRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::MeshFace;
using util::Vector3;
using vrdtest::ShapeOpsFixture;

using Ring = std::vector<std::pair<double, double>>; // (x, z) in the ground plane

/// A prism over \p outer with holes \p holes (rings counter-clockwise seen
/// from +y, holes clockwise), from y = 0 to y = height: bottom face, top
/// face, walls; the holes of both caps in the hole list.
util::Mesh prism(const Ring& outer, const std::vector<Ring>& holes, double height) {
  // Vertices are laid out ring by ring, first the ring's n bottom corners, then its n top corners,
  // so corner i of ring r is firsts[r] + i below and firsts[r] + n + i above. The caps and walls
  // share these vertices.
  std::vector<Vector3<double>> coords;
  std::vector<MeshFace> faces;
  IndexList holeList;
  std::vector<Ring> rings{outer};
  rings.insert(rings.end(), holes.begin(), holes.end());
  std::vector<uint32_t> firsts;
  for (const Ring& ring : rings) {
    firsts.push_back(static_cast<uint32_t>(coords.size()));
    for (const auto& [x, z] : ring)
      coords.push_back({x, 0, z});
    for (const auto& [x, z] : ring)
      coords.push_back({x, height, z});
  }
  // The top cap keeps the ring's order and so faces +y; the bottom cap runs the ring backwards and
  // faces -y. A hole ring goes through the same steps and ends up wound against its outer face.
  auto cap = [&](size_t r, bool top) {
    const uint32_t n = static_cast<uint32_t>(rings[r].size());
    IndexList corners;
    for (uint32_t i = 0; i < n; ++i)
      corners.push_back(firsts[r] + (top ? n : 0) + (top ? i : (n - 1 - i)));
    faces.emplace_back(corners);
    return static_cast<uint32_t>(faces.size() - 1);
  };
  // Each cap is one run in the hole list: outer face, hole faces, kNoIndex. One hole gives 0, 1,
  // kNoIndex, 2, 3, kNoIndex. Without holes the caps are faces 0 and 1 and the walls follow, which
  // the tests that cut the caps off depend on.
  for (bool top : {false, true}) {
    holeList.push_back(cap(0, top));
    for (size_t r = 1; r < rings.size(); ++r)
      holeList.push_back(cap(r, top));
    holeList.push_back(kNoIndex);
  }
  // Without holes the runs would name the two caps alone, so the list is left empty. It then holds
  // no indices that could go stale when a test erases faces.
  if (holes.empty())
    holeList.clear();
  for (size_t r = 0; r < rings.size(); ++r) {
    const uint32_t n = static_cast<uint32_t>(rings[r].size());
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t j = (i + 1) % n;
      // Along a counter-clockwise ring this order makes the wall face outwards: the square's first
      // wall runs along +z, then up, giving -x. A clockwise hole ring turns its walls towards the
      // opening.
      faces.emplace_back(IndexList{firsts[r] + i, firsts[r] + j, firsts[r] + n + j, firsts[r] + n + i});
    }
  }
  util::Mesh mesh("prism", coords, faces);
  mesh.mHoles = holeList;
  mesh.updateFaceNormals();
  return mesh;
}

/// Puts \p mesh into the shape with the scope fitted around it.
void setMesh(Shape& shape, const util::Mesh& mesh) {
  // The bounds start inverted so that the first finite vertex sets both. A vertex whose x is NaN
  // is passed over, which keeps the scope size finite in the NaN case.
  Vector3<double> low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};
  for (const Vector3<double>& v : mesh.mVertexCoords)
    if (std::isfinite(v.x)) {
      low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
      high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
    }
  // The shape gets a copy, so the caller's mesh can be compared or reused afterwards.
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("g", new util::Mesh(mesh))));
  shape.mScopeSize = {high.x - low.x, high.y - low.y, high.z - low.z};
}

using flatfaces::netArea;

// The reference points into the shape's current geometry, so it must not be used after an
// operation replaces that geometry.
const util::Mesh& onlyMesh(const Shape& shape) {
  EXPECT_EQ(shape.mGeometry->mMeshes.size(), 1u);
  return *shape.mGeometry->mMeshes.at(0);
}

const Ring kSquare{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
// The area is 4 x 10 for the leg plus 6 x 4 for the foot, 64 in all.
const Ring kL{{0, 0}, {0, 10}, {4, 10}, {4, 4}, {10, 4}, {10, 0}};

TEST(Footprint, BoxAndLShapeGiveOneFlatFaceAtTheScopeGround) {
  struct Case {
    const char* name;
    Ring outer;
    double area;
  };
  for (const Case& c : {Case{"box", kSquare, 100.0}, Case{"L", kL, 64.0}}) {
    SCOPED_TRACE(c.name);
    ShapeOpsFixture f;
    setMesh(f.shape(), prism(c.outer, {}, 7.0));
    f.call("footprint", "");
    EXPECT_TRUE(f.messages().empty());
    EXPECT_EQ(f.shape().mGeometry->mName, "footprint");
    const util::Mesh& mesh = onlyMesh(f.shape());
    EXPECT_EQ(mesh.mName, "prism");
    ASSERT_EQ(mesh.mFaces.size(), 1u);
    // The united outline must have the cap's own corners, 4 or 6, with none added where the walls
    // project onto its edges.
    EXPECT_EQ(mesh.mFaces[0].getCornerCount(), c.outer.size());
    EXPECT_NEAR(netArea(mesh), c.area, 1e-9);
    EXPECT_EQ(f.shape().mScopeSize.y, 0.0);
    for (const Vector3<double>& v : vrdtest::placedVertices(f.shape()))
      EXPECT_NEAR(v.y, 0.0, 1e-12);
  }
}

TEST(Footprint, KeepsTheGeometryWithAnErrorWhenNothingCanBeUnited) {
  util::Mesh walls = prism(kSquare, {}, 5.0);
  // Drops the bottom and top caps. What remains is upright and projects to no area.
  walls.mFaces.erase(walls.mFaces.begin(), walls.mFaces.begin() + 2);
  util::Mesh line("line", {{0, 0, 0}, {1, 0, 0}}, std::vector<MeshFace>{});
  line.mLines.emplace_back(0, 1, Vector3<double>{0, 1, 0});
  util::Mesh point("point", {{0, 0, 0}}, std::vector<MeshFace>{});
  point.mPoints.emplace_back(0, Vector3<double>{0, 1, 0});
  // With both edges and vertices present, the message about edges is the one expected.
  util::Mesh both = line;
  both.mPoints.emplace_back(1, Vector3<double>{0, 1, 0});
  util::Mesh far = prism({{0, 0}, {0, 1}, {200000, 1}, {200000, 0}}, {}, 1.0);
  util::Mesh nan = prism(kSquare, {}, 1.0);
  nan.mVertexCoords[1].x = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    const util::Mesh* mesh;
    const wchar_t* message;
  };
  for (const Case& c : {Case{"walls only", &walls, L"Geometry is empty. Keeping original geometry."},
                        Case{"line", &line, L"Not supported on edges. Keeping original geometry."},
                        Case{"point", &point, L"Not supported on vertices. Keeping original geometry."},
                        Case{"line and point", &both, L"Not supported on edges. Keeping original geometry."},
                        Case{"beyond the grid", &far, L"Footprint failed (polygon union). Keeping original geometry."},
                        Case{"NaN", &nan, L"Footprint failed (polygon union). Keeping original geometry."},
                        Case{"no meshes", nullptr, L"Geometry is empty. Keeping original geometry."}}) {
    SCOPED_TRACE(c.name);
    ShapeOpsFixture f;
    if (c.mesh != nullptr)
      setMesh(f.shape(), *c.mesh);
    else
      f.shape().setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("none", std::vector<util::Mesh*>{})));
    // Comparing addresses shows that the very same proxy stays in place, not merely an equal one.
    const GeometryAssetProxy* before = f.shape().mGeometry.get();
    f.call("footprint", "");
    EXPECT_EQ(f.messages(), std::vector<std::wstring>{c.message});
    EXPECT_EQ(f.shape().mGeometry.get(), before);
  }
}

TEST(Footprint, AreaMatchesTheUnionOfTheProjectedFacesOfTurnedPrisms) {
  if (!vrdtest::hasPythonModule("shapely"))
    GTEST_SKIP() << "shapely is not installed";
  std::mt19937 random(131);
  std::uniform_real_distribution<double> tilt(-0.5, 0.5), turn(0, 2 * M_PI), height(1, 8);
  std::string input;
  std::vector<double> areas;
  for (int k = 0; k < 60; ++k) {
    std::vector<Ring> holes;
    if (k % 2 == 1)
      holes.push_back(vrdtest::starRing(random, 0, 0, 10, 0.1, 0.3, true));
    util::Mesh mesh = prism(vrdtest::starRing(random, 0, 0, 10, 0.5, 1.0, false), holes, height(random));
    util::Matrix<double> rotation;
    // The factor 57.29 turns radians into degrees: tilts stay within about 28.6 degrees, while the
    // turn about y covers nearly the full circle.
    util::rotationMatrixXYZ(rotation, tilt(random) * 57.29, turn(random) * 57.29, tilt(random) * 57.29);
    for (Vector3<double>& v : mesh.mVertexCoords) {
      Vector3<double> turned;
      rotation.transformPoint(turned, v);
      v = turned;
    }
    // The normals computed in prism belong to the unturned mesh and must be renewed before the
    // operation reads it.
    mesh.updateFaceNormals();
    // The oracle's polygons: every face with its holes, dropped along y.
    flatfaces::appendGroundPolygons(input, {&mesh});
    // The script treats each line as one case, so this newline keeps areas and answers in step.
    input += "\n";

    ShapeOpsFixture f;
    setMesh(f.shape(), mesh);
    f.call("footprint", "");
    EXPECT_TRUE(f.messages().empty()) << k;
    EXPECT_EQ(f.shape().mScopeSize.y, 0.0) << k;
    areas.push_back(netArea(onlyMesh(f.shape())));
  }
  // A line holds the polygon count, then per polygon its ring count, then per ring the corner
  // count and coordinate pairs; the first ring is the outline. For example, 1 1 4 0 0 0 10 10 10
  // 10 0 gives 100.0. Faces that project to no area are dropped before the union.
  const std::string script = R"(
import sys
from shapely.geometry import Polygon
from shapely.ops import unary_union
for line in sys.stdin:
    t = [float(x) for x in line.split()]
    if not t: continue
    n = int(t[0]); p = 1; polys = []
    for _ in range(n):
        rings = []
        count = int(t[p]); p += 1
        for _ in range(count):
            m = int(t[p]); p += 1
            rings.append([(t[p + 2 * j], t[p + 2 * j + 1]) for j in range(m)]); p += 2 * m
        poly = Polygon(rings[0], rings[1:]).buffer(0)
        if poly.area > 0: polys.append(poly)
    print(repr(unary_union(polys).area))
)";
  const std::vector<double> expected = vrdtest::parseOracleNumbers(vrdtest::runPython(script, input));
  // This must stop the test on a mismatch, since the loop below indexes both lists with the same
  // k.
  ASSERT_EQ(expected.size(), areas.size());
  // The tolerance has a fixed part and one that grows with the area: an area of 200 allows 0.004.
  for (size_t k = 0; k < areas.size(); ++k)
    // A corner moves by at most half a grid step (1/8192) in each axis.
    EXPECT_NEAR(areas[k], expected[k], 2e-3 + 1e-5 * expected[k]) << k;
}

} // namespace

namespace {

TEST(Footprint, StartsANewTrackedAssetWhetherOrNotTheGeometryChanges) {
  util::Mesh walls = prism(kSquare, {}, 5.0);
  walls.mFaces.erase(walls.mFaces.begin(), walls.mFaces.begin() + 2);
  util::Mesh box = prism(kSquare, {}, 5.0);
  // The walls take the error path that keeps the geometry, the box the path that replaces it; both
  // must branch the tracking.
  for (const util::Mesh* mesh : {&walls, &box}) {
    ShapeOpsFixture f;
    util::Mesh tracked = *mesh;
    // Identity numbering: vertex v carries id v in layer 0, and the record below maps vertices and
    // faces of source 0 onto themselves.
    IndexList ids(tracked.mVertexCoords.size());
    for (uint32_t v = 0; v < ids.size(); ++v)
      ids[v] = v;
    tracked.setVertexLayer(0, ids);
    setMesh(f.shape(), tracked);
    SplitSlabRecord record;
    record.mSourceIndices = {0};
    record.mVertexMaps = {ids};
    IndexList faces(tracked.mFaces.size());
    for (uint32_t i = 0; i < faces.size(); ++i)
      faces[i] = i;
    record.mFaceIndices = {faces};
    // The test holds its own pointer to the node, so its children can still be read once the shape
    // has moved on to another node.
    auto node = std::make_shared<GTNode>(MeshTrackerPtr(new MeshTracker(record)));
    f.shape().setGTNode(node);
    f.call("footprint", "");
    ASSERT_EQ(node->mChildren.size(), 1u);
    EXPECT_NE(f.shape().mGTNode, node);
  }
}

} // namespace
