//===- tests/core/shapeops/ConvexifyTest.cpp ------------------------------===//
#include "FlatFaces.h"
#include "StarRing.h"
#include "core/shapeops/ShapeOps.h"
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

#include <cfloat>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::MeshFace;
using util::Vector2;
using util::Vector3;
using vrdtest::ShapeOpsFixture;

using flatfaces::faceArea;
using flatfaces::flatMesh;
using flatfaces::netArea;
using flatfaces::Ring;
using flatfaces::setMeshes;

// The checks are non-fatal, so a caller goes on to its area and outline checks after a failure
// here. The hole list must be empty because a face can have no reflex corner of its own and still
// be pierced by another face.
void expectConvexWithoutHoles(const util::Mesh& mesh) {
  EXPECT_TRUE(mesh.mHoles.empty());
  for (const MeshFace& face : mesh.mFaces)
    EXPECT_FALSE(mesh.hasReflexCorner(face));
}

/// The summed length of the face edges no other face runs back along: the
/// outline of the faces when neighbours share their vertices.
double unsharedEdgeLength(const util::Mesh& mesh) {
  // Edges are keyed by direction: two neighbours wound alike run along their shared edge in
  // opposite directions, so (a, b) and (b, a) are separate entries.
  std::map<std::pair<uint32_t, uint32_t>, int> edges;
  for (const MeshFace& face : mesh.mFaces)
    for (uint32_t i = 0; i < face.getCornerCount(); ++i)
      ++edges[{face.mVertexIndices[i], face.mVertexIndices[(i + 1) % face.getCornerCount()]}];
  double length = 0;
  // An edge whose reverse is present counts nothing. At a T-junction the long edge on one side
  // matches neither of the two short ones on the other, so the sum grows by twice its length.
  for (const auto& [edge, count] : edges)
    if (edges.count({edge.second, edge.first}) == 0)
      length += count * (mesh.mVertexCoords[edge.first] - mesh.mVertexCoords[edge.second]).length();
  return length;
}

// Outer rings and holes wind in opposite directions: the shoelace sum gives -100 for kSquare and
// +16 for kSquareHole. kL has a single reflex corner, at (4, 4).
const Ring kSquare{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
const Ring kSquareHole{{3, 3}, {7, 3}, {7, 7}, {3, 7}};
const Ring kL{{0, 0}, {0, 10}, {4, 10}, {4, 4}, {10, 4}, {10, 0}};

TEST(Convexify, LeavesConvexGeometryAlone) {
  // The corner at (10, 5) turns by 0.5 degrees: below the 1 degree rule.
  const double bend = 5 * std::tan(0.5 * M_PI / 180);
  const Ring nearlyConvex{{0, 0}, {0, 10}, {10, 10}, {10 - bend, 5}, {10, 0}};
  for (const Ring& ring : {kSquare, nearlyConvex}) {
    ShapeOpsFixture f;
    setMeshes(f.shape(), {flatMesh({{ring, {}}})});
    // The address is kept so that the check below can tell an untouched geometry from an equal but
    // rebuilt one.
    const GeometryAssetProxy* before = f.shape().mGeometry.get();
    const Vector3<double> size = f.shape().mScopeSize;
    f.call("convexify", "");
    EXPECT_TRUE(f.messages().empty());
    EXPECT_EQ(f.shape().mGeometry.get(), before);
    EXPECT_EQ(f.shape().mScopeSize.x, size.x);
  }
}

TEST(Convexify, SplitsHolesAndReflexCornersIntoConvexFaces) {
  struct Case {
    const char* name;
    Ring outer;
    std::vector<Ring> holes;
    // The net area: 100 - 16 = 84 for the square with its hole, 100 - 6 * 6 = 64 for the L.
    double area;
    // The outline including the hole's: 40 + 16 = 56 for the square, 10 + 4 + 6 + 6 + 4 + 10 = 40
    // for the L. Cuts must not change it, since the pieces on both sides run along a cut in
    // opposite directions.
    double boundary;
  };
  for (const Case& c :
       {Case{"square with hole", kSquare, {kSquareHole}, 84.0, 56.0}, Case{"L", kL, {}, 64.0, 40.0}}) {
    SCOPED_TRACE(c.name);
    ShapeOpsFixture f;
    setMeshes(f.shape(), {flatMesh({{c.outer, c.holes}})});
    f.call("convexify", "");
    EXPECT_TRUE(f.messages().empty());
    // The new asset name shows that the geometry was replaced, in contrast to the convex case
    // above.
    EXPECT_EQ(f.shape().mGeometry->mName, "SplitToConvex");
    // Fatal, because the next line takes mesh 0, and the uv check below indexes the placed
    // vertices with this mesh's own vertex indices.
    ASSERT_EQ(f.shape().mGeometry->mMeshes.size(), 1u);
    const util::Mesh& mesh = *f.shape().mGeometry->mMeshes[0];
    EXPECT_GE(mesh.mFaces.size(), 2u);
    expectConvexWithoutHoles(mesh);
    EXPECT_NEAR(netArea(mesh), c.area, 1e-9);
    EXPECT_NEAR(unsharedEdgeLength(mesh), c.boundary, 1e-9) << "a cut left a T-junction";
    // uv set 0 stays the linear field it was, also at the cut points.
    const std::vector<Vector3<double>> placed = vrdtest::placedVertices(f.shape());
    for (const MeshFace& face : mesh.mFaces)
      for (uint32_t i = 0; i < face.getCornerCount(); ++i) {
        const Vector3<double>& p = placed[face.mVertexIndices[i]];
        // Positions and uvs have separate indices: the face's vertex index selects the point, its
        // index layer 0 the uv of the same corner. The corner at (4, 4) of the L must have uv
        // (0.4, 0.4).
        const Vector2<double>& uv = mesh.mUVSets[0][face.mIndexLayers.at(0, i)];
        EXPECT_NEAR(uv.x, p.x / 10, 1e-9);
        EXPECT_NEAR(uv.y, p.z / 10, 1e-9);
      }
  }
}

TEST(Convexify, CutVerticesReachTheNeighbouringFaces) {
  // The L shares its two long edges with a face each; the cut from its
  // reflex corner ends on one of them.
  const std::vector<Vector3<double>> coords{{0, 0, 0},  {0, 0, 10}, {4, 0, 10}, {4, 0, 4},  {10, 0, 4},
                                            {10, 0, 0}, {10, 0, -3}, {0, 0, -3}, {-3, 0, 0}, {-3, 0, 10}};
  // Face 0 is the L, face 1 a 10 x 3 strip along its edge 5-0, face 2 a 3 x 10 strip along its
  // edge 0-1. The strips list the shared edges in reverse, as unsharedEdgeLength needs to cancel
  // them.
  util::Mesh mesh("neighbours", coords,
                  std::vector<MeshFace>{MeshFace(IndexList{0, 1, 2, 3, 4, 5}), MeshFace(IndexList{0, 5, 6, 7}),
                                        MeshFace(IndexList{1, 0, 8, 9})});
  mesh.updateFaceNormals();
  ShapeOpsFixture f;
  setMeshes(f.shape(), {mesh});
  f.call("convexify", "");
  EXPECT_TRUE(f.messages().empty());
  const util::Mesh& out = *f.shape().mGeometry->mMeshes.at(0);
  expectConvexWithoutHoles(out);
  EXPECT_NEAR(netArea(out), 64.0 + 30.0 + 30.0, 1e-9);
  // 52 is the outline of the three faces together. If the cut ended at (4, 0) and the strip kept
  // its edge of 10 whole, that edge and its parts of 4 and 6 would all count, giving 72.
  EXPECT_NEAR(unsharedEdgeLength(out), 52.0, 1e-9) << "a cut left a T-junction";
}

TEST(Convexify, DropsLineMeshesAndShortFacesAndKeepsMaterialRuns) {
  // A mesh with one line and no faces; the result must hold one mesh, so this one has to go.
  util::Mesh lines("lines", {{0, 0, 0}, {1, 0, 0}}, std::vector<MeshFace>{});
  lines.mLines.emplace_back(0, 1, Vector3<double>{0, 1, 0});
  util::Mesh mesh = flatMesh({{kL, {}}, {Ring{{20, 0}, {20, 2}, {22, 2}, {22, 0}}, {}}});
  util::Material red = mesh.mMaterial;
  // The changed value makes the two materials compare unequal, which the area sums below rely on
  // to tell the faces apart.
  red.setFloat(0, 0.5);
  mesh.setMaterials({mesh.mMaterial, red}, IndexList{0, 1});
  // A face with two corners, which has to be reported without stopping the split of the other
  // faces.
  mesh.mFaces.emplace_back(IndexList{0, 1});
  ShapeOpsFixture f;
  setMeshes(f.shape(), {lines, mesh});
  f.call("convexify", "");
  EXPECT_EQ(f.messages(), std::vector<std::wstring>{L"splitToConvexPolys() failed (invalid Polygon - only 2 vertices)."});
  ASSERT_EQ(f.shape().mGeometry->mMeshes.size(), 1u);
  const util::Mesh& out = *f.shape().mGeometry->mMeshes[0];
  expectConvexWithoutHoles(out);
  // The pieces are summed by material, so the test does not depend on how many there are: the L
  // must still give 64 in the plain material and the 2 x 2 square 4 in the red one.
  double plainArea = 0, redArea = 0;
  for (uint32_t i = 0; i < out.mFaces.size(); ++i)
    (out.findFaceGroup(i) == red ? redArea : plainArea) += faceArea(out, i);
  EXPECT_NEAR(plainArea, 64.0, 1e-9);
  EXPECT_NEAR(redArea, 4.0, 1e-9);
}

TEST(Convexify, KeepsTheGeometryOrAFaceItCannotSplit) {
  {
    util::Mesh lines("lines", {{0, 0, 0}, {1, 0, 0}}, std::vector<MeshFace>{});
    lines.mLines.emplace_back(0, 1, Vector3<double>{0, 1, 0});
    ShapeOpsFixture f;
    setMeshes(f.shape(), {lines, flatMesh({{kSquare, {kSquareHole}}})});
    // The faces are removed from the shape's own mesh after setMeshes has taken a complete one, so
    // that neither mesh has a face left to split.
    f.shape().mGeometry->mMeshes[1]->mFaces.clear();
    f.shape().mGeometry->mMeshes[1]->mHoles.clear();
    // A hole list naming faces that are gone still makes the shape concave.
    f.shape().mGeometry->mMeshes[1]->mHoles = {0, 1, kNoIndex};
    const GeometryAssetProxy* before = f.shape().mGeometry.get();
    f.call("convexify", "");
    EXPECT_EQ(f.messages(), std::vector<std::wstring>{L"splitToConvexPolys() failed (no faces)."});
    EXPECT_EQ(f.shape().mGeometry.get(), before);
  }
  // A face whose normal indices lie past the normal list is refused by the
  // decomposition: it stays whole, with its hole, beside the split L.
  util::Mesh mesh = flatMesh({{kL, {}}, {kSquare, {kSquareHole}}});
  // Faces 1 and 2 are the square and its hole. The message names only face 1, as the hole belongs
  // to it.
  for (uint32_t i = 1; i < 3; ++i)
    mesh.mFaces[i].mNormalIndices.assign(mesh.mFaces[i].getCornerCount(), 99);
  ShapeOpsFixture f;
  setMeshes(f.shape(), {mesh});
  f.call("convexify", "");
  EXPECT_EQ(f.messages(), std::vector<std::wstring>{L"splitToConvexPolys() failed on face 1."});
  const util::Mesh& out = *f.shape().mGeometry->mMeshes.at(0);
  EXPECT_NEAR(netArea(out), 64.0 + 84.0, 1e-9);
  // One face still has a hole list, so the refused square kept its hole while the L was split.
  EXPECT_EQ(util::FaceHoleMap(out.mHoles).mHolesOf.size(), 1u);
}

TEST(Convexify, NewVerticesCarryNoTrackerVertexUntilTheTrackerGivesThemOne) {
  util::Mesh mesh = flatMesh({{kSquare, {kSquareHole}}});
  const uint32_t sourceVertices = static_cast<uint32_t>(mesh.mVertexCoords.size());
  // Layer 0 holds each vertex's tracker id. Starting from the identity, a source vertex has its
  // own index as id, and anything from sourceVertices on belongs to a cut.
  IndexList identity(sourceVertices);
  for (uint32_t v = 0; v < sourceVertices; ++v)
    identity[v] = v;
  mesh.setVertexLayer(0, identity);
  ShapeOpsFixture f;
  setMeshes(f.shape(), {mesh});
  SplitSlabRecord record;
  // The tracker record has to describe the same mesh: one source, the identity vertex map, and
  // faces 0 and 1 for the square and its hole.
  record.mSourceIndices = {0};
  record.mVertexMaps = {identity};
  record.mFaceIndices = {IndexList{0, 1}};
  f.shape().setGTNode(std::make_shared<GTNode>(MeshTrackerPtr(new MeshTracker(record))));
  f.call("convexify", "");
  const util::Mesh& out = *f.shape().mGeometry->mMeshes.at(0);
  expectConvexWithoutHoles(out);
  ASSERT_EQ(out.mVertexLayers.size(), 1u);
  const IndexList& layer = out.mVertexLayers[0];
  ASSERT_EQ(layer.size(), out.mVertexCoords.size());
  // Without added vertices the last loop would run zero times and check nothing.
  ASSERT_GT(layer.size(), sourceVertices) << "the cuts added vertices";
  const ComponentTracker& vertices = *f.shape().mGTNode->mMeshTracker->mMeshInfos.at(0).mComponentTracker;
  EXPECT_EQ(vertices.mVertexInfos.size(), layer.size()) << "every new vertex got a tracker vertex";
  for (uint32_t v = 0; v < sourceVertices; ++v)
    EXPECT_EQ(layer[v], v) << "source vertices keep their ids";
  for (uint32_t v = sourceVertices; v < layer.size(); ++v)
    EXPECT_GE(layer[v], sourceVertices) << v;
}

/// A random star-shaped ring around \p c (StarRing.h).
Ring starRing(std::mt19937& random, Vector2<double> c, double r, double rMin, double rMax, bool clockwise) {
  return vrdtest::starRingOf<Vector2<double>>(random, c.x, c.y, r, rMin, rMax, clockwise);
}

// Writes the corner count and then the coordinate pairs, so a triangle becomes 7 numbers. The
// count tells the script where the ring ends.
void appendRing(std::vector<double>& numbers, const Ring& ring) {
  numbers.push_back(static_cast<double>(ring.size()));
  for (const Vector2<double>& p : ring) {
    numbers.push_back(p.x);
    numbers.push_back(p.y);
  }
}

TEST(Convexify, PiecesTileRandomHoledPolygonsOnTurnedPlanes) {
  if (!vrdtest::hasPythonModule("shapely"))
    GTEST_SKIP() << "shapely is not installed";
  // The fixed seed repeats the same polygons on each run, so the traced k identifies a failing
  // one.
  std::mt19937 random(114);
  std::uniform_real_distribution<double> angle(-180, 180);
  std::uniform_int_distribution<int> holeCount(0, 3);
  const Vector2<double> holeCentres[] = {{2.5, 0}, {-2.5, 0}, {0, 2.5}};
  std::string input;
  std::vector<double> areas;
  for (int k = 0; k < 200; ++k) {
    SCOPED_TRACE(k);
    const Ring outer = starRing(random, {0, 0}, 10, 0.5, 1.0, false);
    std::vector<Ring> holes;
    for (int h = holeCount(random); h-- > 0;)
      holes.push_back(starRing(random, holeCentres[h], 1.2, 0.5, 1.0, true));
    util::Mesh mesh = flatMesh({{outer, holes}});
    util::Matrix<double> turn;
    util::rotationMatrixXYZ(turn, angle(random), angle(random), angle(random));
    for (Vector3<double>& v : mesh.mVertexCoords) {
      Vector3<double> turned;
      turn.transformPoint(turned, v);
      v = turned + Vector3<double>{3, -2, 5};
    }
    // The vertices were moved directly, so the normals have to be computed again for the turned
    // plane.
    mesh.updateFaceNormals();
    const double area = netArea(mesh);

    ShapeOpsFixture f;
    setMeshes(f.shape(), {mesh});
    // Both sides in the initial shape's frame, turned back into a plane of
    // constant y (the turn is a rotation: its inverse is its transpose).
    auto ringOf = [&turn](const MeshFace& face, const std::vector<Vector3<double>>& placed) {
      // Columns 0 and 2 of the turn give back x and z; y is left out because it is constant on the
      // plane. The shift by (3, -2, 5) is not undone, but it moves the source and the pieces
      // alike.
      Ring ring;
      for (uint32_t v : face.mVertexIndices) {
        const Vector3<double>& p = placed[v];
        ring.push_back({turn.at(0, 0) * p.x + turn.at(1, 0) * p.y + turn.at(2, 0) * p.z,
                        turn.at(0, 2) * p.x + turn.at(1, 2) * p.y + turn.at(2, 2) * p.z});
      }
      return ring;
    };
    std::vector<double> numbers;
    // Taken before the call, which replaces the geometry.
    const std::vector<Vector3<double>> before = vrdtest::placedVertices(f.shape());
    appendRing(numbers, ringOf(mesh.mFaces[0], before));
    // The order must match the script's reads: outer ring, hole count, holes, piece count, pieces.
    // flatMesh puts the outer ring in face 0 and the holes in the faces after it.
    numbers.push_back(static_cast<double>(holes.size()));
    for (uint32_t h = 1; h <= holes.size(); ++h)
      appendRing(numbers, ringOf(mesh.mFaces[h], before));

    f.call("convexify", "");
    EXPECT_TRUE(f.messages().empty());
    const util::Mesh& out = *f.shape().mGeometry->mMeshes.at(0);
    expectConvexWithoutHoles(out);
    EXPECT_NEAR(netArea(out), area, 1e-9 * area);
    areas.push_back(area);
    const std::vector<Vector3<double>> after = vrdtest::placedVertices(f.shape());
    numbers.push_back(static_cast<double>(out.mFaces.size()));
    for (const MeshFace& face : out.mFaces)
      appendRing(numbers, ringOf(face, after));
    vrdtest::appendOracleNumbers(input, numbers);
    // One line per polygon, so that a single Python run handles all 200.
    input += "\n";
  }
  // Per polygon: the area the pieces' union misses or adds, and the area
  // the pieces overlap (their summed areas over the union's).
  const std::string script = std::string(flatfaces::kGroundPolygonReader) + R"(
for it in lines():
    outer = ring(it)
    face = Polygon(outer, [ring(it) for _ in range(int(next(it)))])
    pieces = [Polygon(ring(it)) for _ in range(int(next(it)))]
    union = unary_union(pieces)
    print(repr(union.symmetric_difference(face).area), repr(sum(q.area for q in pieces) - union.area))
)";
  const std::vector<double> out = vrdtest::parseOracleNumbers(vrdtest::runPython(script, input));
  ASSERT_EQ(out.size(), 2 * areas.size());
  // Polygon k has its numbers at 2k and 2k + 1. The net area alone would miss a gap balanced by an
  // overlap of the same size; these two values catch each separately.
  for (size_t k = 0; k < areas.size(); ++k) {
    EXPECT_LT(out[2 * k], 1e-9 * areas[k]) << k;
    EXPECT_LT(out[2 * k + 1], 1e-9 * areas[k]) << k;
  }
}

} // namespace
