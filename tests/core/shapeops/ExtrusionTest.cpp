//===- tests/core/shapeops/ExtrusionTest.cpp ------------------------------===//
#include "PlacedOrientation.h"
#include "core/derivation/AutoTags.h"
#include "core/tracking/GTNode.h"
#include "core/tracking/MeshTracker.h"
#include "support/MeshChecks.h"
#include "support/PythonOracle.h"
#include "support/ShapeOpsFixture.h"
#include "util/GeometryUtils.h"
#include "util/mesh/GeometryAssetProxy.h"
#include "util/mesh/SplitSlabRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using util::kNoIndex;
using util::MeshFace;
using util::Vector3;
using vrdtest::EnumArgument;
using vrdtest::ShapeOpsFixture;

// AxisWorld values and the extrusion auto tags (AutoTag values).
constexpr int32_t kWorldY = 1, kWorldUp = 6, kFlatTop = 7, kFaceNormal = 8;
// The values index AutoTags::getNames().mTags through autoTag(), so they must stay in step with
// the order of that table.
enum : size_t { TAG_BOTTOM = 1, TAG_SIDE_OUTER = 2, TAG_SIDE_INNER = 3, TAG_TOP = 4 };

// The shape gets a heap copy, so one source mesh can feed many extrusions and still be compared
// with the result. The scope size isn't derived from the mesh and has to fit it. The scope
// position stays as it was, so a mesh whose box doesn't start at the origin needs mScopePosition
// set as well.
void setMesh(Shape& shape, const util::Mesh& mesh, const Vector3<double>& scopeSize) {
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("g", new util::Mesh(mesh))));
  shape.mScopeSize = scopeSize;
}

/// The 10 x 10 square facing up, its first edge along x.
util::Mesh square(double size = 10) {
  // The ring runs along z before x: (0, 0, size) cross (size, 0, 0) is (0, size * size, 0), which
  // gives the normal that points up. Swapping two corners would turn the face down and flip the
  // volumes expected from it.
  std::vector<Vector3<double>> coords{{0, 0, 0}, {0, 0, size}, {size, 0, size}, {size, 0, 0}};
  util::Mesh mesh("square", coords, std::vector<MeshFace>{MeshFace({0, 1, 2, 3})});
  mesh.updateFaceNormals();
  return mesh;
}

/// A 20 x 20 square facing up with a 6 x 6 hole.
util::Mesh courtyard() {
  // The hole's ring runs along x before z, the opposite turn of the outer ring, so its signed area
  // counts as negative: 400 - 36 leaves the 364 that FaceWithAHole multiplies by the distance.
  std::vector<Vector3<double>> coords{{0, 0, 0}, {0, 0, 20}, {20, 0, 20}, {20, 0, 0},
                                      {7, 0, 7}, {13, 0, 7}, {13, 0, 13}, {7, 0, 13}};
  // The hole list reads as one group: the outer face 0, its hole face 1, then kNoIndex as the end
  // mark.
  util::Mesh mesh("court", coords, std::vector<MeshFace>{MeshFace({0, 1, 2, 3}), MeshFace({4, 5, 6, 7})},
                  util::IndexList{0, 1, kNoIndex});
  mesh.updateFaceNormals();
  return mesh;
}

/// The placed vertices and faces of the shape's meshes, and their signed
/// volume (hole faces count like any face: the walls close the holes).
double placedVolume(const Shape& shape) {
  // Volume is taken from placed points, not raw coordinates, because a negative distance leaves a
  // mirrored scope and the sign of the result is what tells outward faces from inward ones.
  const util::Matrix<double> placement = shape.computeTrackingTransform();
  double volume = 0;
  for (const util::Mesh* mesh : shape.mGeometry->mMeshes) {
    std::vector<Vector3<double>> p(mesh->mVertexCoords.size());
    for (size_t v = 0; v < p.size(); ++v)
      placement.transformPoint(p[v], mesh->mVertexCoords[v]);
    for (uint32_t f = 0; f < mesh->mFaces.size(); ++f) {
      const MeshFace& face = mesh->mFaces[f];
      // Each face is split into a fan around its corner 0, and each triple product is six times
      // the signed volume of the tetrahedron from the origin to that triangle. Signed terms cancel
      // outside a concave face, so no real triangulation is needed. For a 10 x 5 x 10 box with a
      // corner at the origin, the three faces through the origin add 0 and the other three add
      // 1000 / 6 each, 500 together.
      double faceVolume = 0;
      for (uint32_t k = 1; k + 1 < face.getCornerCount(); ++k)
        faceVolume += p[face.mVertexIndices[0]].dot(p[face.mVertexIndices[k]].cross(p[face.mVertexIndices[k + 1]]));
      volume += faceVolume / 6.0;
    }
  }
  return volume;
}

/// Every undirected edge used by exactly two face sides, once each way.
bool isClosed(const util::Mesh& mesh) {
  // Keys are (from, to) corner pairs, so the two sides of an edge land in separate entries. Two
  // faces that use an edge in the same direction raise one count to 2 and fail, which an
  // undirected count would miss. The modulo adds the edge from the last corner back to the first.
  std::map<std::pair<uint32_t, uint32_t>, int> directed;
  for (const MeshFace& face : mesh.mFaces)
    for (uint32_t k = 0; k < face.getCornerCount(); ++k)
      ++directed[{face.mVertexIndices[k], face.mVertexIndices[(k + 1) % face.getCornerCount()]}];
  // An edge passes if it was seen once and its reverse exists; the reverse gets its own count
  // checked when the loop reaches it. A mesh with no faces has no entries and counts as closed.
  for (const auto& entry : directed)
    if (entry.second != 1 || directed.count({entry.first.second, entry.first.first}) == 0)
      return false;
  return true;
}

// mTagSet is an index into the tag sets of the mesh that holds the face, so both must come from
// the same mesh. An untagged face carries kNoIndex and has to be turned away before the lookup.
bool faceHasTag(const util::Mesh& mesh, const MeshFace& face, const util::Tag& tag) {
  if (face.mTagSet == kNoIndex)
    return false;
  const util::TagSet& set = mesh.mTagSets[face.mTagSet];
  return std::find(set.begin(), set.end(), tag) != set.end();
}

const util::Tag& autoTag(size_t k) {
  return AutoTags::getNames().mTags[k];
}

TEST(Extrusion, SquareAlongWorldY) {
  ShapeOpsFixture fixture;
  Shape& shape = fixture.shape();
  setMesh(shape, square(), Vector3<double>(10, 0, 10));
  // The string names the parameter types of the overload to call, and the arguments follow in that
  // order.
  fixture.call("extrude", "AxisWorld,float", EnumArgument{kWorldY}, 5.0);
  EXPECT_TRUE(fixture.messages().empty());
  // ASSERT rather than EXPECT, because the next line reads mMeshes[0] and would run past an empty
  // list.
  ASSERT_EQ(1u, shape.mGeometry->mMeshes.size());
  const util::Mesh& mesh = *shape.mGeometry->mMeshes[0];
  EXPECT_EQ("from extrude", shape.mGeometry->mName);
  EXPECT_EQ(8u, mesh.mVertexCoords.size());
  ASSERT_EQ(6u, mesh.mFaces.size());
  // The other tests rely on this order too: the bottom is face 0, the top is face 1, and one wall
  // per edge follows, here faces 2 to 5.
  EXPECT_TRUE(faceHasTag(mesh, mesh.mFaces[0], autoTag(TAG_BOTTOM)));
  EXPECT_TRUE(faceHasTag(mesh, mesh.mFaces[1], autoTag(TAG_TOP)));
  for (size_t f = 2; f < 6; ++f)
    EXPECT_TRUE(faceHasTag(mesh, mesh.mFaces[f], autoTag(TAG_SIDE_OUTER))) << f;
  // The flat scope of height 0 must grow to the distance in y only, with the footprint unchanged.
  EXPECT_NEAR(10, shape.mScopeSize.x, 1e-9);
  EXPECT_NEAR(5, shape.mScopeSize.y, 1e-9);
  EXPECT_NEAR(10, shape.mScopeSize.z, 1e-9);
  EXPECT_NEAR(0, shape.mScopeRotation.x, 1e-9);
  EXPECT_NEAR(0, shape.mScopeRotation.z, 1e-9);
  EXPECT_TRUE(isClosed(mesh));
  EXPECT_NEAR(500, placedVolume(shape), 1e-9);
  EXPECT_TRUE(vrdtest::placedMeshesOutward(shape)) << "CGAL";
}

TEST(Extrusion, TooShortDistanceChangesNothing) {
  ShapeOpsFixture fixture;
  setMesh(fixture.shape(), square(), Vector3<double>(10, 0, 10));
  // Comparing the proxy's address is stricter than comparing contents: a rebuilt but equal
  // geometry would fail too.
  const GeometryAssetProxy* before = fixture.shape().mGeometry.get();
  fixture.call("extrude", "float", 0.001);
  EXPECT_EQ(before, fixture.shape().mGeometry.get());
  EXPECT_TRUE(fixture.messages().empty());
}

TEST(Extrusion, FlatTopOnASlopedFace) {
  ShapeOpsFixture fixture;
  // The face climbs from y 0 to y 3 while z goes from 0 to 4, so its two upper corners already lie
  // at the height expected of the whole top.
  std::vector<Vector3<double>> coords{{0, 0, 0}, {0, 3, 4}, {4, 3, 4}, {4, 0, 0}};
  util::Mesh slope("slope", coords, std::vector<MeshFace>{MeshFace({0, 1, 2, 3})});
  slope.updateFaceNormals();
  setMesh(fixture.shape(), slope, Vector3<double>(4, 3, 4));
  // The same 0.001 that changes nothing on the level square must still build a solid here, because
  // the lower corners have to rise by 3. The distance itself must not show: a top at 3.001 would
  // miss the 1e-9 tolerance.
  fixture.call("extrude", "AxisWorld,float", EnumArgument{kFlatTop}, 0.001);
  const std::vector<Vector3<double>> placed = vrdtest::placedVertices(fixture.shape());
  ASSERT_EQ(1u, fixture.shape().mGeometry->mMeshes.size());
  const util::Mesh& mesh = *fixture.shape().mGeometry->mMeshes[0];
  ASSERT_GE(mesh.mFaces.size(), 2u);
  // Using the mesh's vertex numbers as indexes into the placed list depends on the shape having a
  // single mesh, which was asserted above.
  for (const uint32_t v : mesh.mFaces[1].mVertexIndices)
    EXPECT_NEAR(3.0, placed[v].y, 1e-9) << "the top is flat at the highest vertex";
}

TEST(Extrusion, NegativeDistanceBuildsBelowAndOutward) {
  ShapeOpsFixture fixture;
  Shape& shape = fixture.shape();
  setMesh(shape, square(), Vector3<double>(10, 0, 10));
  fixture.call("extrude", "AxisWorld,float", EnumArgument{kWorldUp}, -4.0);
  // The base area 100 times 4 must come out as +400. Walls and caps built for a positive distance
  // and merely moved down would face inwards and give -400.
  EXPECT_NEAR(400, placedVolume(shape), 1e-9) << "outward faces";
  for (const Vector3<double>& p : vrdtest::placedVertices(shape))
    EXPECT_LE(p.y, 1e-9);
  EXPECT_NEAR(-4, shape.mScopeSize.y, 1e-9) << "mirrored scope";
  EXPECT_TRUE(isClosed(*shape.mGeometry->mMeshes[0]));
  EXPECT_TRUE(vrdtest::placedMeshesOutward(shape)) << "CGAL";
}

TEST(Extrusion, FaceWithAHole) {
  for (const double distance : {10.0, -4.0}) {
    ShapeOpsFixture fixture;
    Shape& shape = fixture.shape();
    setMesh(shape, courtyard(), Vector3<double>(20, 0, 20));
    fixture.call("extrude", "float", distance);
    const util::Mesh& mesh = *shape.mGeometry->mMeshes[0];
    // The faces split as bottom 0, top 1, outer walls 2 to 5, hole bottom 6, hole top 7 and inner
    // walls 8 to 11.
    ASSERT_EQ(12u, mesh.mFaces.size());
    // Both caps keep the hole: the bottom pairs face 0 with 6 and the top pairs face 1 with 7,
    // each group ended by kNoIndex.
    EXPECT_EQ((util::IndexList{0, 6, kNoIndex, 1, 7, kNoIndex}), mesh.mHoles);
    for (size_t f = 8; f < 12; ++f)
      EXPECT_TRUE(faceHasTag(mesh, mesh.mFaces[f], autoTag(TAG_SIDE_INNER))) << f;
    EXPECT_TRUE(isClosed(mesh)) << distance;
    // The expected volumes are 3640 for distance 10 and 1456 for distance -4; fabs is needed
    // because the volume must be positive for both signs.
    EXPECT_NEAR(364 * std::fabs(distance), placedVolume(shape), 1e-9) << distance;
    EXPECT_TRUE(vrdtest::placedMeshesOutward(shape)) << "CGAL, distance " << distance;
  }
}

TEST(Extrusion, NeighbouringFacesShareVerticesAndKeepBothWalls) {
  ShapeOpsFixture fixture;
  // The two quads share vertices 2 and 3 and run along their common edge in opposite directions.
  std::vector<Vector3<double>> coords{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {2, 0, 1}, {2, 0, 0}};
  util::Mesh two("two", coords, std::vector<MeshFace>{MeshFace({0, 1, 2, 3}), MeshFace({3, 2, 4, 5})});
  two.updateFaceNormals();
  setMesh(fixture.shape(), two, Vector3<double>(2, 0, 1));
  fixture.call("extrude", "AxisWorld,float", EnumArgument{kWorldY}, 1.0);
  const util::Mesh& mesh = *fixture.shape().mGeometry->mMeshes[0];
  // Six source vertices plus one top vertex for each: with one common direction, the shared
  // corners 2 and 3 need only a single copy.
  EXPECT_EQ(12u, mesh.mVertexCoords.size());
  // Each quad gives two caps and four walls, so 12 in all; dropping the pair inside the shared
  // edge would leave 10. isClosed() can't be used here, since that edge is used twice each way.
  EXPECT_EQ(12u, mesh.mFaces.size()) << "both walls on the shared edge stay";
}

TEST(Extrusion, FaceNormalGivesEachFaceItsOwnTop) {
  ShapeOpsFixture fixture;
  // The second quad stands upright at x = 1 and faces -x, while the first faces up. Vertex 3 at
  // (1, 0, 0) therefore has to move to (1, 0.5, 0) for one face and (0.5, 0, 0) for the other, so
  // the tops can't share vertices.
  std::vector<Vector3<double>> coords{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {1, 1, 1}, {1, 1, 0}};
  util::Mesh bent("bent", coords, std::vector<MeshFace>{MeshFace({0, 1, 2, 3}), MeshFace({3, 2, 4, 5})});
  bent.updateFaceNormals();
  setMesh(fixture.shape(), bent, Vector3<double>(1, 1, 1));
  fixture.call("extrude", "AxisWorld,float", EnumArgument{kFaceNormal}, 0.5);
  const util::Mesh& mesh = *fixture.shape().mGeometry->mMeshes[0];
  EXPECT_EQ(6u + 8u, mesh.mVertexCoords.size()) << "four top corners per face";
}

TEST(Extrusion, LinesPointsAndEmptyGeometry) {
  {
    // Each block builds its own fixture, so messages and geometry from one case can't leak into
    // the next.
    ShapeOpsFixture fixture;
    util::Mesh lines("lines");
    lines.mVertexCoords = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}};
    lines.mLines = {MeshFace(0u, 1u, Vector3<double>(0, 1, 0)), MeshFace(1u, 2u, Vector3<double>(0, 1, 0))};
    lines.mTagSets.findOrAdd(util::TagSet{util::Tag{0, 7}});
    lines.mLines[0].mTagSet = 0;
    setMesh(fixture.shape(), lines, Vector3<double>(4, 0, 4));
    fixture.call("extrude", "AxisWorld,float", EnumArgument{kWorldY}, 2.0);
    const util::Mesh& mesh = *fixture.shape().mGeometry->mMeshes[0];
    // Each line sweeps out one quad, and there are no caps, so none of the bottom, top or side
    // tags may appear.
    ASSERT_EQ(2u, mesh.mFaces.size());
    for (const MeshFace& quad : mesh.mFaces) {
      EXPECT_EQ(4u, quad.getCornerCount());
      EXPECT_FALSE(quad.mIndexLayers.hasLayer(0)) << "no uvs";
      for (size_t k = 0; k < AutoTags::kCount; ++k)
        EXPECT_FALSE(faceHasTag(mesh, quad, autoTag(k)));
    }
    // The tag set given to the first line must survive as an edge tag at corner 0 of its quad. The
    // layer is asserted first because the next line reads from it.
    ASSERT_TRUE(mesh.mFaces[0].hasIndexLayer10());
    EXPECT_NE(kNoIndex, mesh.mFaces[0].mIndexLayers.at(util::FaceIndexLayers::kEdgeTagLayer, 0));
  }
  {
    ShapeOpsFixture fixture;
    util::Mesh points("points");
    points.mVertexCoords = {{0, 0, 0}};
    points.mPoints = {MeshFace(0u, Vector3<double>(0, 1, 0))};
    setMesh(fixture.shape(), points, Vector3<double>(0, 0, 0));
    fixture.call("extrude", "float", 3.0);
    // A mesh with only points is reported as a failed extrusion, whereas the wholly empty mesh in
    // the next block gets a different message.
    EXPECT_EQ(std::vector<std::wstring>{L"Extrude failed : Extrude failed (no faces and no edges)."},
              fixture.messages());
  }
  {
    ShapeOpsFixture fixture;
    setMesh(fixture.shape(), util::Mesh("empty"), Vector3<double>(0, 0, 0));
    fixture.call("extrude", "float", 3.0);
    EXPECT_EQ(std::vector<std::wstring>{L"Processor::extrude(): empty mesh encountered, aborting execution."},
              fixture.messages());
  }
  {
    // A point mesh beside a face mesh disappears.
    ShapeOpsFixture fixture;
    util::Mesh points("points");
    points.mVertexCoords = {{1, 0, 1}};
    points.mPoints = {MeshFace(0u, Vector3<double>(0, 1, 0))};
    // setMesh() takes a single mesh, so the proxy with two meshes is built by hand and the scope
    // size is set separately.
    fixture.shape().setGeometryProxy(GeometryAssetProxyRef(
        new GeometryAssetProxy("g", std::vector<util::Mesh*>{new util::Mesh(square()), new util::Mesh(points)})));
    fixture.shape().mScopeSize = Vector3<double>(10, 0, 10);
    fixture.call("extrude", "float", 3.0);
    EXPECT_EQ(1u, fixture.shape().mGeometry->mMeshes.size());
  }
}

TEST(Extrusion, LineWithZeroNormalsFallsBackToTheScopeY) {
  ShapeOpsFixture fixture;
  util::Mesh lines("lines");
  lines.mVertexCoords = {{0, 0, 0}, {4, 0, 0}};
  // With a zero normal, the face normal mode has no direction to follow. The call must neither
  // throw nor stay silent: it falls back and reports that once.
  lines.mLines = {MeshFace(0u, 1u, Vector3<double>(0, 0, 0))};
  setMesh(fixture.shape(), lines, Vector3<double>(4, 0, 0));
  EXPECT_NO_THROW(fixture.call("extrude", "AxisWorld,float", EnumArgument{kFaceNormal}, 2.0));
  EXPECT_EQ(std::vector<std::wstring>{L"Extrude: no extrusion direction found, using the scope's y axis."},
            fixture.messages());
}

TEST(Extrusion, TrackingKeepsSourceVertexIdsAndAddsTheNewOnes) {
  ShapeOpsFixture fixture;
  util::Mesh tracked = square();
  // The vertex ids in layer 0 and the maps in the record below describe the same four vertices and
  // must agree, or the tracker would refer to vertices the mesh doesn't have.
  tracked.setVertexLayer(0, util::IndexList{0, 1, 2, 3});
  setMesh(fixture.shape(), tracked, Vector3<double>(10, 0, 10));
  SplitSlabRecord record;
  // One source mesh, whose four vertices and single face map to themselves.
  record.mSourceIndices = {0};
  record.mVertexMaps = {util::IndexList{0, 1, 2, 3}};
  record.mFaceIndices = {util::IndexList{0}};
  auto node = std::make_shared<GTNode>(MeshTrackerPtr(new MeshTracker(record)));
  fixture.shape().setGTNode(node);
  fixture.call("extrude", "AxisWorld,float", EnumArgument{kWorldY}, 2.0);
  const util::Mesh& mesh = *fixture.shape().mGeometry->mMeshes[0];
  ASSERT_EQ(1u, mesh.mVertexLayers.size());
  const util::IndexList& layer = mesh.mVertexLayers[0];
  // Four source vertices come first, then the four new ones, so the loops below can split the
  // layer at index 4.
  ASSERT_EQ(8u, layer.size());
  for (uint32_t v = 0; v < 4; ++v)
    EXPECT_EQ(v, layer[v]) << "source vertices keep their ids";
  const MeshTracker& tracker = *fixture.shape().mGTNode->mMeshTracker;
  const ComponentTracker& vertices = *tracker.mMeshInfos.at(0).mComponentTracker;
  EXPECT_EQ(8u, vertices.mVertexInfos.size()) << "the tracker gained the four top vertices";
  // The new ids must fall in 4 to 7, but their order among the top vertices is left open.
  for (uint32_t v = 4; v < 8; ++v)
    EXPECT_TRUE(layer[v] >= 4 && layer[v] < 8) << v;
}

TEST(Extrusion, SecondExtrusionReplacesItsTags) {
  ShapeOpsFixture fixture;
  util::Mesh tagged = square();
  tagged.addTag(util::Tag{0, 5}, 1);
  setMesh(fixture.shape(), tagged, Vector3<double>(10, 0, 10));
  // After this call every face already carries an extrusion tag beside Tag{0, 5}. If the second
  // call added its own without removing the old one, the sets would hold three tags instead of
  // two.
  fixture.call("extrude", "AxisWorld,float", EnumArgument{kWorldY}, 2.0);
  fixture.call("extrude", "AxisWorld,float", EnumArgument{kWorldY}, 1.0);
  for (const util::Mesh* mesh : fixture.shape().mGeometry->mMeshes)
    for (const MeshFace& face : mesh->mFaces) {
      ASSERT_NE(kNoIndex, face.mTagSet);
      const util::TagSet& set = mesh->mTagSets[face.mTagSet];
      EXPECT_EQ(2u, set.size()) << "one extrusion tag and the rule's tag";
      EXPECT_TRUE(std::find(set.begin(), set.end(), util::Tag{0, 5}) != set.end());
    }
}

/// A star-shaped (generally concave) polygon of 5-12 corners with radii in
/// [2, 4], optionally with a hexagonal hole of radius 1, turned onto a
/// random plane; uv set 0 per corner. Answers the vector area of the
/// polygon less its hole.
util::Mesh randomPolygon(std::mt19937& random, bool withHole, Vector3<double>& vectorArea) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // A draw below 1 times 8 truncates to 0 to 7, so the corner count is 5 to 12; a draw of 0.99
  // gives 7.92, hence 12.
  const int corners = 5 + int(unit(random) * 8);
  std::vector<Vector3<double>> flat;
  for (int k = 0; k < corners; ++k) {
    // Each corner stays within the first 0.8 of its own slot, so the angles strictly increase and
    // the ring can't cross itself. With 5 corners the slot is 72 degrees and neighbours lie 14.4
    // to 129.6 degrees apart; staying below 180 keeps the centre inside.
    const double angle = 2 * M_PI * (k + 0.8 * unit(random)) / corners;
    const double radius = 2 + 2 * unit(random);
    flat.emplace_back(radius * std::sin(angle), 0, radius * std::cos(angle));
  }
  util::Matrix<double> turn;
  util::rotationMatrixXYZ(turn, 360 * unit(random), 360 * unit(random), 360 * unit(random));
  const Vector3<double> offset(10 * unit(random), 10 * unit(random), 10 * unit(random));
  std::vector<Vector3<double>> coords;
  for (const Vector3<double>& p : flat) {
    Vector3<double> q;
    turn.transformPoint(q, p);
    coords.push_back(q + offset);
  }
  util::IndexList outer;
  for (int k = 0; k < corners; ++k)
    outer.push_back(uint32_t(k));
  std::vector<MeshFace> faces{MeshFace(outer)};
  util::IndexList holes;
  if (withHole) {
    util::IndexList inner;
    // Counting down reverses the turn, so the hole faces against the outer ring and its area
    // subtracts.
    for (int k = 5; k >= 0; --k) {
      Vector3<double> q;
      // The hole goes through the same turn and offset as the outer ring, which keeps both in one
      // plane.
      turn.transformPoint(q, Vector3<double>(std::sin(k * M_PI / 3), 0, std::cos(k * M_PI / 3)));
      // The index is taken before the point is appended, so it names the vertex about to be added.
      inner.push_back(uint32_t(coords.size()));
      coords.push_back(q + offset);
    }
    faces.emplace_back(inner);
    holes = {0, 1, kNoIndex};
  }
  util::Mesh mesh("random", coords, faces, holes);
  for (MeshFace& face : mesh.mFaces) {
    // Every corner gets a uv entry of its own, holes included, so an index found on a wall later
    // identifies exactly one source corner.
    face.mIndexLayers.fillLayer(0, face.getCornerCount(), 0);
    for (uint32_t k = 0; k < face.getCornerCount(); ++k) {
      face.mIndexLayers.at(0, k) = uint32_t(mesh.mUVSets[0].size());
      mesh.mUVSets[0].emplace_back(unit(random), unit(random));
    }
  }
  mesh.updateFaceNormals();
  // Half the sum of p cross q around a closed ring is its area times its normal, wherever the
  // origin lies. The 10 x 10 square gives (0, 100, 0). Each component is the area seen along that
  // axis, which is what a sweep along the axis multiplies by the distance.
  vectorArea = Vector3<double>(0, 0, 0);
  for (uint32_t f = 0; f < mesh.mFaces.size(); ++f) {
    const MeshFace& face = mesh.mFaces[f];
    Vector3<double> area(0, 0, 0);
    for (uint32_t k = 0; k < face.getCornerCount(); ++k)
      area += coords[face.mVertexIndices[k]].cross(coords[face.mVertexIndices[(k + 1) % face.getCornerCount()]]) * 0.5;
    vectorArea += area;
  }
  return mesh;
}

/// Per solid a line "S", then per face a line "F" and its placed corners:
/// the signed volume of each solid (math.fsum over a fan per face).
const char* const kVolumeOracle = R"PY(
import math, sys
volumes, terms = [], None
for line in sys.stdin:
    parts = line.split()
    if not parts:
        continue
    if parts[0] == 'S':
        if terms is not None:
            volumes.append(math.fsum(terms) / 6.0)
        terms = []
        continue
    p = [tuple(float(x) for x in parts[1 + 3 * k:4 + 3 * k]) for k in range((len(parts) - 1) // 3)]
    for k in range(1, len(p) - 1):
        a, b, c = p[0], p[k], p[k + 1]
        terms.append(a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2])
                     + a[2] * (b[0] * c[1] - b[1] * c[0]))
if terms is not None:
    volumes.append(math.fsum(terms) / 6.0)
print(' '.join(repr(v) for v in volumes))
)PY";

/// The shape's faces, placed, as the volume oracle reads them.
void appendPlacedFaces(std::string& out, const Shape& shape) {
  const util::Matrix<double> placement = shape.computeTrackingTransform();
  // The oracle starts a new sum at each S and closes the last one at the end of input, so the S
  // must precede the faces, and all meshes of the shape count as one solid.
  out += "S\n";
  for (const util::Mesh* mesh : shape.mGeometry->mMeshes)
    for (const MeshFace& face : mesh->mFaces) {
      out += "F ";
      for (const uint32_t v : face.mVertexIndices) {
        Vector3<double> p;
        placement.transformPoint(p, mesh->mVertexCoords[v]);
        vrdtest::appendOracleNumbers(out, &p.x, 1);
        vrdtest::appendOracleNumbers(out, &p.y, 1);
        vrdtest::appendOracleNumbers(out, &p.z, 1);
      }
      out += "\n";
    }
}

TEST(Extrusion, RandomPolygonsGiveClosedOutwardSolidsOfTheRightVolume) {
  struct Mode {
    int32_t axisWorld;
    int axis; // -1: along the face normal
  };
  // The first number goes to extrude, the second picks the component of the vector area to
  // measure. For a vector area of (3, 4, 0), unit sweeps along x, y and z give 3, 4 and 0, and one
  // along the normal gives the full length 5.
  const Mode modes[] = {{0, 0}, {1, 1}, {2, 2}, {8, -1}, {9, -1}};
  // The fixed seed repeats the same polygons on every run with the same standard library, so a
  // trial number in a failure message can be reproduced.
  std::mt19937 random(20261228);
  std::string oracleInput;
  std::vector<double> oracleExpected;
  std::vector<std::string> oracleWhere;
  for (int trial = 0; trial < 200; ++trial) {
    const bool withHole = trial % 2 == 1;
    Vector3<double> vectorArea;
    const util::Mesh polygon = randomPolygon(random, withHole, vectorArea);
    const util::BoundingBox& box = *polygon.getBoundingBox(); // min x, y, z, max x, y, z
    const Vector3<double> size(box[3] - box[0], box[4] - box[1], box[5] - box[2]);
    for (const Mode& mode : modes)
      for (const double distance : {1.5, -2.5}) {
        ShapeOpsFixture fixture;
        Shape& shape = fixture.shape();
        setMesh(shape, polygon, size);
        // The polygon lies at a random offset, so the scope needs the low corner of its box as
        // well as its size.
        shape.mScopePosition = Vector3<double>(box[0], box[1], box[2]);
        fixture.call("extrude", "AxisWorld,float", EnumArgument{mode.axisWorld}, distance);
        const std::string where = "trial " + std::to_string(trial) + " mode " + std::to_string(mode.axisWorld) + " d " +
                                  std::to_string(distance);
        ASSERT_EQ(1u, shape.mGeometry->mMeshes.size()) << where;
        const util::Mesh& mesh = *shape.mGeometry->mMeshes[0];
        const double area = mode.axis < 0 ? vectorArea.length() : std::fabs(vectorArea[size_t(mode.axis)]);
        // The skip comes before anything is appended for the oracle, so the input and the two
        // expectation lists stay in step.
        if (area * std::fabs(distance) < 1e-3)
          continue; // a plane almost along the axis: walls only, nothing to measure
        EXPECT_TRUE(isClosed(mesh)) << where;
        const double volume = placedVolume(shape);
        // The relative part covers large solids; the absolute part keeps the tolerance from
        // shrinking away near the smallest volumes let through, about 1e-3.
        EXPECT_NEAR(area * std::fabs(distance), volume, 1e-9 * std::fabs(volume) + 1e-9) << where;
        EXPECT_TRUE(vrdtest::placedMeshesOutward(shape)) << "CGAL, " << where;
        EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh)) << where;
        // These three appends belong together: the k-th S block, expected volume and description
        // must describe the same solid.
        appendPlacedFaces(oracleInput, shape);
        oracleExpected.push_back(area * std::fabs(distance));
        oracleWhere.push_back(where);
        const uint32_t c = polygon.mFaces[0].getCornerCount();
        const uint32_t hc = withHole ? 6 : 0;
        // Five corners with a hole give 2 + 5 + 2 + 6 = 15 faces. The hole's bottom is then face 7
        // and its top face 8, matching 2 + c and 3 + c below.
        ASSERT_EQ(2 + c + (withHole ? 2 + hc : 0), mesh.mFaces.size()) << where;
        if (withHole) {
          EXPECT_EQ((util::IndexList{0, 2 + c, kNoIndex, 1, 3 + c, kNoIndex}), mesh.mHoles) << where;
        }
        // One contiguous group: bottom, top, outer walls, hole bottom, hole
        // top, inner walls.
        std::vector<size_t> expectedTags{TAG_BOTTOM, TAG_TOP};
        expectedTags.insert(expectedTags.end(), c, TAG_SIDE_OUTER);
        if (withHole) {
          expectedTags.push_back(TAG_BOTTOM);
          expectedTags.push_back(TAG_TOP);
          expectedTags.insert(expectedTags.end(), hc, TAG_SIDE_INNER);
        }
        for (size_t f = 0; f < expectedTags.size(); ++f)
          EXPECT_TRUE(faceHasTag(mesh, mesh.mFaces[f], autoTag(expectedTags[f]))) << where << " face " << f;
        // Walls repeat the edge's uv indices upwards.
        const MeshFace& source = polygon.mFaces[0];
        for (uint32_t i = 0; i < c; ++i) {
          const MeshFace& wall = mesh.mFaces[2 + i];
          ASSERT_TRUE(wall.mIndexLayers.hasLayer(0)) << where;
          // Wall i stands on the edge from corner i to the next one, and the modulo joins the last
          // corner to the first.
          const uint32_t a = source.mIndexLayers.at(0, i), b = source.mIndexLayers.at(0, (i + 1) % c);
          const util::IndexList uvs{wall.mIndexLayers.at(0, 0), wall.mIndexLayers.at(0, 1), wall.mIndexLayers.at(0, 2),
                                    wall.mIndexLayers.at(0, 3)};
          // Turned walls (negative distances, faces looking away from the
          // axis) read (b, a, a, b).
          EXPECT_TRUE(uvs == (util::IndexList{a, b, b, a}) || uvs == (util::IndexList{b, a, a, b})) << where;
        }
      }
  }
  // Python's exactly rounded sum over the same placed faces.
  VRD_REQUIRE_PYTHON();
  // All solids go through one Python process, after the C++ checks have run for every trial.
  const std::vector<double> volumes = vrdtest::parseOracleNumbers(vrdtest::runPython(kVolumeOracle, oracleInput));
  ASSERT_EQ(oracleExpected.size(), volumes.size());
  // A purely relative tolerance is enough here, since solids below 1e-3 were never recorded.
  for (size_t k = 0; k < volumes.size(); ++k)
    EXPECT_NEAR(oracleExpected[k], volumes[k], 1e-9 * oracleExpected[k]) << "python, " << oracleWhere[k];
}

} // namespace

namespace {

/// Three separate quads facing up, the middle one with a hole, in three
/// material runs: quad A (face 0), quad B and its hole (faces 1, 2), quad C
/// (face 3).
util::Mesh threeMaterialQuads() {
  std::vector<Vector3<double>> coords{{0, 0, 0}, {0, 0, 4}, {1, 0, 4}, {1, 0, 0},  // A
                                      {2, 0, 0}, {2, 0, 4}, {6, 0, 4}, {6, 0, 0},  // B
                                      {3, 0, 1}, {5, 0, 1}, {5, 0, 3}, {3, 0, 3},  // B's hole, facing down
                                      {7, 0, 0}, {7, 0, 4}, {8, 0, 4}, {8, 0, 0}}; // C
  util::Mesh mesh("runs", coords,
                  std::vector<MeshFace>{MeshFace({0, 1, 2, 3}), MeshFace({4, 5, 6, 7}), MeshFace({8, 9, 10, 11}),
                                        MeshFace({12, 13, 14, 15})},
                  util::IndexList{1, 2, kNoIndex});
  mesh.updateFaceNormals();
  const util::Material plain = mesh.mMaterial;
  util::Material red = plain;
  // The two changed values differ from each other, so comparing materials later can tell the red
  // and blue runs apart.
  red.setFloat(0, 0.5);
  util::Material blue = plain;
  blue.setFloat(0, 0.25);
  // The starts 0, 1 and 3 give face 0 to the plain material, faces 1 and 2 to red and face 3 to
  // blue, so B and its hole share a run.
  mesh.setMaterials({plain, red, blue}, util::IndexList{0, 1, 3});
  return mesh;
}

// Test the material runs over every direction mode that leaves the caps
// their area, both signs: each run starts at the bottom of its first source
// face's group (A's 6 faces, B's 12 with its hole's), and keeps its
// material.
TEST(Extrusion, MaterialRunsStartAtTheirFirstFacesGroup) {
  const int32_t modes[] = {kWorldY, kWorldUp, kFlatTop, kFaceNormal, 9};
  for (const int32_t mode : modes)
    for (const double distance : {2.0, -2.0}) {
      const std::string where = "mode " + std::to_string(mode) + " d " + std::to_string(distance);
      ShapeOpsFixture fixture;
      Shape& shape = fixture.shape();
      // The references red and blue point into this mesh, so it has to be a named object that
      // outlives the checks below, not a temporary passed to setMesh().
      const util::Mesh source = threeMaterialQuads();
      const util::Material& red = source.mMaterials[1];
      const util::Material& blue = source.mMaterials[2];
      setMesh(shape, source, Vector3<double>(8, 0, 4));
      fixture.call("extrude", "AxisWorld,float", EnumArgument{mode}, distance);
      ASSERT_EQ(1u, shape.mGeometry->mMeshes.size()) << where;
      const util::Mesh& mesh = *shape.mGeometry->mMeshes[0];
      ASSERT_EQ(24u, mesh.mFaces.size()) << where;
      // A fills faces 0 to 5, B with its hole 6 to 17 and C 18 to 23, so the source starts 0, 1, 3
      // become 0, 6, 18.
      EXPECT_EQ((util::IndexList{0, 6, 18}), mesh.mMaterialStarts) << where;
      ASSERT_EQ(3u, mesh.mMaterials.size()) << where;
      EXPECT_TRUE(mesh.mMaterials[1] == red) << where;
      EXPECT_TRUE(mesh.mMaterials[2] == blue) << where;
      for (const uint32_t start : mesh.mMaterialStarts)
        EXPECT_TRUE(faceHasTag(mesh, mesh.mFaces[start], autoTag(TAG_BOTTOM))) << where << " start " << start;
    }
}

// Test a single-entry material list: the extruded mesh takes that material
// as its own, with no runs.
TEST(Extrusion, SingleMaterialBecomesTheMeshMaterial) {
  ShapeOpsFixture fixture;
  util::Mesh mesh = square();
  util::Material red = mesh.mMaterial;
  red.setFloat(0, 0.5);
  mesh.setMaterials({red}, util::IndexList{0});
  setMesh(fixture.shape(), mesh, Vector3<double>(10, 0, 10));
  fixture.call("extrude", "float", 3.0);
  const util::Mesh& result = *fixture.shape().mGeometry->mMeshes[0];
  EXPECT_TRUE(result.mMaterial == red);
  // The list may be empty or still hold the one material; both mean there are no separate runs.
  EXPECT_LE(result.mMaterials.size(), 1u);
}

} // namespace
