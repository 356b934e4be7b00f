//===- tests/util/mesh/CollinearVerticesTest.cpp - Straight-run vertex removal ===//
#include "util/Mesh.h"
#include "util/MeshEdges.h"

#include "support/MeshChecks.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <boost/dynamic_bitset.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::Mesh;
using util::MeshFace;
using vrdtest::checkMeshInvariants;
using vrdtest::cornersOf;
using vrdtest::meshOf;
using V = util::Vector3<double>;
using Selection = boost::dynamic_bitset<uint32_t>;

// Exercises the removal of vertices on straight runs, the per-vertex edge lists and the uv
// interpolation check on small hand-made meshes. The parameterised test bends one vertex of a
// square's side by a known angle, may attach uvs or tags to it, and compares the returned count
// with the corners and coordinates left. The single tests after it cover shared midpoints,
// vertices with three neighbours, faces that vanish, selections and long runs where one removal
// changes the bend at the next vertex.
constexpr double kDegree = 0.017453292519943295;
constexpr uint32_t kEdge = util::FaceIndexLayers::kEdgeTagLayer;
constexpr uint32_t kVertex = util::FaceIndexLayers::kVertexTagLayer;

// The unit square with vertex 4 in its lower side, pushed out so that the
// side bends there by \p bend degrees: face [0, 4, 1, 2, 3].
Mesh squareWithMidpoint(double bend) {
  // Each half of the side is 0.5 long in x and tilts by half the bend, so the depth is 0.5 *
  // tan(bend / 2). A bend of 1 degree gives about 0.00436; a bend of 0 leaves vertex 4 exactly on
  // the line.
  const double h = std::tan(bend * kDegree / 2) / 2;
  return meshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, -h, 0}}, {{0, 4, 1, 2, 3}});
}

// uv set 0 of face 0 is the corners' (x, y), vertex 4's moved up by \p offset.
void addPlanarUVs(Mesh& mesh, double offset) {
  // Uv set 0 has to be empty on entry, because the indices written to the layer start at 0 and
  // count the uvs appended here, one per corner.
  MeshFace& face = mesh.mFaces[0];
  IndexList uvIndices;
  for (uint32_t k = 0; k < face.getCornerCount(); ++k) {
    const V& p = mesh.mVertexCoords[face.mVertexIndices[k]];
    // On the straight side the uv interpolated between vertices 0 and 1 is (0.5, 0), so the offset
    // is exactly how far vertex 4's uv strays from it. The cases use 0.0011, which keeps the
    // vertex, and 0.0009, which lets it go.
    mesh.mUVSets[0].emplace_back(p.x, p.y + (face.mVertexIndices[k] == 4 ? offset : 0));
    uvIndices.push_back(k);
  }
  face.mIndexLayers.setLayer(0, uvIndices.data(), face.getCornerCount());
}

// What is attached to the face before the removal runs. Each kind except None has to do with
// vertex 4, the only vertex of the square that lies on a straight run.
enum class Guard { None, UVsOff0011, UVsOff0009, EdgeTagsDiffer, EdgeTagsEqual, VertexTag };

// Tolerance and bend are both in degrees; mRemoved is the expected return value, and the test also
// derives the remaining corner and vertex counts from it.
struct CollinearCase {
  std::string mName;
  double mTolerance;
  double mBend;
  bool mKeepBoundary;
  Guard mGuard;
  uint64_t mRemoved;
};

class RemoveCollinearVertices : public ::testing::TestWithParam<CollinearCase> {};

TEST_P(RemoveCollinearVertices, TakesOutStraightRunVerticesUnlessGuarded) {
  const CollinearCase& c = GetParam();
  Mesh mesh = squareWithMidpoint(c.mBend);
  switch (c.mGuard) {
  case Guard::None: break;
  case Guard::UVsOff0011: addPlanarUVs(mesh, 0.0011); break;
  case Guard::UVsOff0009: addPlanarUVs(mesh, 0.0009); break;
  case Guard::EdgeTagsDiffer:
  case Guard::EdgeTagsEqual: {
    // The values go by corner of [0, 4, 1, 2, 3], and a corner's edge tag belongs to the side that
    // starts there. Entries 0 and 1 are therefore the sides 0-4 and 4-1, which merge into one when
    // vertex 4 goes; that is only allowed when both carry the same tag.
    const uint32_t a = mesh.mTagSets.addTag(kNoIndex, util::Tag{0, 1});
    const uint32_t b = c.mGuard == Guard::EdgeTagsEqual ? a : mesh.mTagSets.addTag(kNoIndex, util::Tag{0, 2});
    const uint32_t values[] = {a, b, kNoIndex, kNoIndex, kNoIndex};
    mesh.mFaces[0].mIndexLayers.setLayer(kEdge, values, 5);
    break;
  }
  case Guard::VertexTag: {
    const uint32_t a = mesh.mTagSets.addTag(kNoIndex, util::Tag{0, 1});
    // Entry 1 is the corner at vertex 4. A tag on the vertex itself keeps it, since removing the
    // corner would lose the tag.
    const uint32_t values[] = {kNoIndex, a, kNoIndex, kNoIndex, kNoIndex};
    mesh.mFaces[0].mIndexLayers.setLayer(kVertex, values, 5);
    break;
  }
  }
  EXPECT_EQ(mesh.removeCollinearVertices(c.mTolerance, true, nullptr, c.mKeepBoundary, true), c.mRemoved);
  ASSERT_EQ(mesh.mFaces.size(), 1u);
  // A removal has to show in both places: the face drops from 5 corners to 4, and the orphaned
  // coordinate leaves the mesh as well.
  EXPECT_EQ(mesh.mFaces[0].getCornerCount(), c.mRemoved == 0 ? 5u : 4u);
  EXPECT_EQ(mesh.mVertexCoords.size(), c.mRemoved == 0 ? 5u : 4u);
  EXPECT_TRUE(checkMeshInvariants(mesh));
}

// The tolerance is an inclusive bound: 0 still removes an exactly straight vertex but not one bent
// by 0.01, while a negative value removes nothing. A bend of 0.5 passes a tolerance of 1 and fails
// one of 0.4. With a single face every side is a boundary, so keepBoundary alone saves the vertex.
INSTANTIATE_TEST_SUITE_P(Cases, RemoveCollinearVertices,
                         ::testing::Values(CollinearCase{"straight", 1, 0, false, Guard::None, 1},
                                           CollinearCase{"keepBoundary", 1, 0, true, Guard::None, 0},
                                           CollinearCase{"toleranceZeroStraight", 0, 0, false, Guard::None, 1},
                                           CollinearCase{"toleranceZeroBent", 0, 0.01, false, Guard::None, 0},
                                           CollinearCase{"negativeTolerance", -1, 0, false, Guard::None, 0},
                                           CollinearCase{"bendWithin", 1, 0.5, false, Guard::None, 1},
                                           CollinearCase{"bendBeyond", 0.4, 0.5, false, Guard::None, 0},
                                           CollinearCase{"uvsOffByMore", 1, 0, false, Guard::UVsOff0011, 0},
                                           CollinearCase{"uvsOffByLess", 1, 0, false, Guard::UVsOff0009, 1},
                                           CollinearCase{"edgeTagsDiffer", 1, 0, false, Guard::EdgeTagsDiffer, 0},
                                           CollinearCase{"edgeTagsEqual", 1, 0, false, Guard::EdgeTagsEqual, 1},
                                           CollinearCase{"vertexTag", 1, 0, false, Guard::VertexTag, 0}),
                         [](const auto& info) { return info.param.mName; });

// Every vertex of the tetrahedron has three neighbours, so even a tolerance of 180 finds no
// candidate. The deliberately wrong normal (1, 2, 3) proves that an unchanged mesh is left without
// recomputation.
TEST(RemoveCollinearVerticesTest, WithoutTwoNeighbourVerticesNothingIsTouched) {
  Mesh empty("empty");
  EXPECT_EQ(empty.removeCollinearVertices(180, true, nullptr, false, true), 0u);
  Mesh tetrahedron = meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}});
  tetrahedron.mFaces[0].mNormal = V(1, 2, 3); // would be recomputed after a change
  EXPECT_EQ(tetrahedron.removeCollinearVertices(180, true, nullptr, false, true), 0u);
  EXPECT_EQ(tetrahedron.mFaces[0].mNormal, V(1, 2, 3));
  EXPECT_EQ(tetrahedron.mFaces.size(), 4u);
}

TEST(RemoveCollinearVerticesTest, ASharedMidpointLeavesBothFaces) {
  Mesh mesh = meshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0, 0}, {1, -1, 0}, {0, -1, 0}},
                     {{0, 4, 1, 2, 3}, {1, 4, 0, 6, 5}});
  // The count is per face corner, not per vertex: vertex 4 leaves two faces and counts twice, yet
  // only one coordinate goes. Vertices 5 and 6 then move down to 4 and 5, which gives the second
  // face as [1, 0, 5, 4].
  EXPECT_EQ(mesh.removeCollinearVertices(1, true, nullptr, false, true), 2u);
  EXPECT_EQ(cornersOf(mesh), (std::vector<IndexList>{{0, 1, 2, 3}, {1, 0, 5, 4}}));
  EXPECT_EQ(mesh.mVertexCoords.size(), 6u);
}

TEST(RemoveCollinearVerticesTest, AVertexOfThreeFacesStaysHoweverFlat) {
  // c = 0 lies on the straight line a-b but has the neighbour d as well.
  Mesh mesh = meshOf({{0, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}}, {{1, 0, 3}, {0, 2, 3}, {0, 1, 4, 2}});
  // Vertex 4 does have just two neighbours, 1 and 2, but the outline turns by 90 degrees there, so
  // it stays too.
  EXPECT_EQ(mesh.removeCollinearVertices(1, false, nullptr, false, false), 0u);
  EXPECT_EQ(mesh.mFaces.size(), 3u);
}

TEST(RemoveCollinearVerticesTest, AFlatTriangleIsEmptiedAndDropped) {
  Mesh mesh = meshOf({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 2}});
  // Taking out vertex 1 would leave two corners, which is no face. The face is dropped whole, its
  // other vertices go with it, and the return value is still 1.
  EXPECT_EQ(mesh.removeCollinearVertices(1, false, nullptr, false, false), 1u);
  EXPECT_TRUE(mesh.mFaces.empty());
  EXPECT_TRUE(mesh.mVertexCoords.empty());
}

TEST(RemoveCollinearVerticesTest, Tolerance180TakesEveryTwoNeighbourVertexOnce) {
  // Two quads side by side: the four outer corners have two neighbours.
  // Each face loses one of them and then goes when down to three corners;
  // the emptied faces are not counted again through their other corners.
  Mesh mesh = meshOf({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}}, {{0, 1, 4, 3}, {1, 2, 5, 4}});
  // Two removals per face: the first takes a quad to three corners, the second empties it.
  // Vertices 1 and 4 each have three neighbours and are no candidates.
  EXPECT_EQ(mesh.removeCollinearVertices(180, false, nullptr, false, false), 4u);
  EXPECT_TRUE(mesh.mFaces.empty());
}

TEST(RemoveCollinearVerticesTest, OnlySelectedVerticesGoAndTheSelectionIsRenumbered) {
  // Midpoints 4 (lower side) and 5 (upper side); 5 and the corner 2 are
  // selected.
  Mesh mesh = meshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0, 0}, {0.5, 1, 0}}, {{0, 4, 1, 2, 5, 3}});
  Selection selection(6);
  selection.set(5);
  selection.set(2);
  // Only vertex 5 is both selected and straight. Vertex 4 is straight but not selected, and corner
  // 2 is selected but bends by 90 degrees. Since 5 is the last index, bit 2 keeps its place while
  // the selection shrinks from 6 bits to 5.
  EXPECT_EQ(mesh.removeCollinearVertices(1, false, &selection, false, false), 1u);
  EXPECT_EQ(cornersOf(mesh), (std::vector<IndexList>{{0, 4, 1, 2, 3}}));
  ASSERT_EQ(selection.size(), 5u);
  EXPECT_EQ(selection.count(), 1u);
  EXPECT_TRUE(selection.test(2));
}

TEST(RemoveCollinearVerticesTest, ARoundFaceLosesEveryOtherCornerNotAll) {
  // 1 degree bends against a tolerance of 1.09: once a neighbour is gone the
  // bend at the next vertex doubles, so that vertex stays.
  std::vector<V> circle;
  IndexList corners;
  for (uint32_t i = 0; i < 360; ++i) {
    circle.emplace_back(10 * std::cos(i * kDegree), 10 * std::sin(i * kDegree), 0);
    corners.push_back(i);
  }
  Mesh mesh = meshOf(circle, {corners});
  const double area = mesh.getArea();
  EXPECT_EQ(mesh.removeCollinearVertices(1.09, false, nullptr, false, false), 180u);
  ASSERT_EQ(mesh.mFaces.size(), 1u);
  EXPECT_EQ(mesh.mFaces[0].getCornerCount(), 180u);
  // A regular 180-gon has cos(1 degree) times the area of the 360-gon on the same circle, a loss
  // of about 0.00015, well inside the bound of 0.001.
  EXPECT_NEAR(mesh.getArea(), area, area * 1e-3);
}

TEST(RemoveCollinearVerticesTest, ASubdividedStraightSideLosesEveryMiddleVertex) {
  std::vector<V> coords{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  IndexList corners{0};
  // Adds vertices 4 to 12 at x = 0.1 to 0.9. Unlike on the circle, the bend stays 0 after each
  // removal, so all nine go.
  for (uint32_t i = 1; i < 10; ++i) {
    coords.emplace_back(i / 10.0, 0, 0);
    corners.push_back(static_cast<uint32_t>(coords.size() - 1));
  }
  corners.insert(corners.end(), {1, 2, 3});
  Mesh mesh = meshOf(coords, {corners});
  EXPECT_EQ(mesh.removeCollinearVertices(1.09, false, nullptr, false, false), 9u);
  EXPECT_EQ(cornersOf(mesh), (std::vector<IndexList>{{0, 1, 2, 3}}));
}

TEST(CollectVertexEdgesTest, ListsEdgeNumbersPerVertexAscendingAndOnlyForSelectedVertices) {
  const Mesh mesh = meshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
  const util::MeshEdgeMap edges(mesh, nullptr, 0, nullptr); // 0-1, 1-2, 0-2, 2-3, 0-3
  // Starts with a stale entry and the wrong length, so the call has to replace the old content and
  // resize to one list per vertex.
  std::vector<IndexList> lists{{7}};
  mesh.collectVertexEdges(lists, edges, nullptr);
  EXPECT_EQ(lists, (std::vector<IndexList>{{0, 2, 4}, {0, 1}, {1, 2, 3}, {3, 4}}));
  Selection selection(4);
  selection.set(1);
  // A selection does not shorten the result: unselected vertices keep an empty list, so it can
  // still be indexed by vertex.
  mesh.collectVertexEdges(lists, edges, &selection);
  EXPECT_EQ(lists, (std::vector<IndexList>{{}, {0, 1}, {}, {}}));
}

TEST(IsCornerUVInterpolatedTest, WeighsTheNeighboursByTheEdgeLengths) {
  // Corner 1 sits a quarter of the way from corner 0 to corner 2.
  Mesh mesh = meshOf({{0, 0, 0}, {1, 0, 0}, {4, 0, 0}, {0, 3, 0}}, {{0, 1, 2, 3}});
  mesh.mUVSets[0] = {{0, 0}, {0.25, 0}, {1, 0}, {0, 1}, {0.2505, 0}, {0.5, 0}};
  struct Case {
    uint32_t mUV;
    bool mInterpolated;
  };
  // The neighbours are 1 and 3 away, so the expected uv is a quarter of the way, (0.25, 0). Uv 4
  // is off by 0.0005 and still passes; uv 5 at 0.5 is what an unweighted mean would give and has
  // to fail.
  for (const Case c : {Case{1, true}, Case{4, true}, Case{5, false}}) {
    const uint32_t uvs[] = {0, c.mUV, 2, 3};
    mesh.mFaces[0].mIndexLayers.setLayer(0, uvs, 4);
    EXPECT_EQ(mesh.isCornerUVInterpolated(mesh.mFaces[0], 1), c.mInterpolated) << c.mUV;
  }
}

} // namespace
