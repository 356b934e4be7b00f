//===- tests/util/mesh/EdgeSplitTrackerTest.cpp ---------------------------===//
#include "util/mesh/EdgeSplitTracker.h"

#include "support/MeshChecks.h"
#include "support/MeshFixtures.h"
#include "support/PythonOracle.h"
#include "util/Mesh.h"

#include <gtest/gtest.h>

#include <boost/dynamic_bitset.hpp>

#include <map>
#include <random>
#include <stdexcept>

using util::IndexList;
using util::kNoIndex;
using util::MeshFace;
using util::Vector2;
using util::Vector3;

namespace {

using Coords = std::vector<Vector3<double>>;

IndexList vertexList(const MeshFace& face) {
  return face.mVertexIndices;
}

IndexList layer(const MeshFace& face, uint32_t k) {
  IndexList out;
  for (uint32_t i = 0; i < face.mIndexLayers.mCount; ++i)
    out.push_back(face.mIndexLayers.at(k, i));
  return out;
}

EdgeFamilyLists allFamilyLists(const EdgeSplitTracker& tracker, const EdgeFamilyGraph& graph) {
  EdgeFamilyLists lists;
  for (uint32_t root : graph.mRoots)
    tracker.collectFamilySplits(root, lists[root]);
  return lists;
}

/// Steps 3-5 of a full run: families, their lists, the insertion.
void insertAllSplits(const EdgeSplitTracker& tracker, std::vector<MeshFace>& faces,
                     std::vector<Vector3<double>>& normals, UVSetList& uvSets) {
  const EdgeFamilyGraph graph = tracker.buildEdgeFamilies();
  tracker.splitFaces(graph, allFamilyLists(tracker, graph), faces, normals, uvSets);
}

std::vector<std::pair<uint32_t, double>> asPairs(const std::vector<EdgeSplit>& list) {
  std::vector<std::pair<uint32_t, double>> out;
  for (const EdgeSplit& s : list)
    out.emplace_back(s.mVertex, s.mT);
  return out;
}

} // namespace

// Test that a split is stored against the edge's smaller index, whichever way round it was given.
TEST(EdgeSplitTrackerTest, AddSplitMeasuresFromTheSmallerIndex) {
  struct Case {
    uint32_t a, b;
    double t, stored;
  };
  for (const Case& c : {Case{5, 2, 0.25, 0.75}, Case{2, 5, 0.25, 0.25}}) {
    EdgeSplitTracker tracker;
    tracker.addSplit(c.a, c.b, 9, c.t);
    ASSERT_EQ(tracker.mSplitEdges.size(), 1u);
    EXPECT_EQ(tracker.mSplitEdges[0].mV0, 2u);
    EXPECT_EQ(tracker.mSplitEdges[0].mV1, 5u);
    ASSERT_EQ(tracker.mSplitEdges[0].mSplits.size(), 1u);
    EXPECT_EQ(tracker.mSplitEdges[0].mSplits[0].mVertex, 9u);
    EXPECT_EQ(tracker.mSplitEdges[0].mSplits[0].mT, c.stored);
    uint32_t index = 77;
    EXPECT_TRUE(tracker.findEdge(5, 2, index));
    EXPECT_EQ(index, 0u);
    index = 77;
    EXPECT_FALSE(tracker.findEdge(2, 6, index));
    EXPECT_EQ(index, 77u);
  }
  // Repeats are kept; another edge gets the next index.
  EdgeSplitTracker tracker;
  tracker.addSplit(0, 1, 4, 0.5);
  tracker.addSplit(1, 0, 4, 0.5);
  EXPECT_EQ(tracker.getOrAddEdge(3, 1), 1u);
  EXPECT_EQ(tracker.getOrAddEdge(0, 1), 0u);
  EXPECT_EQ(tracker.mSplitEdges[0].mSplits.size(), 2u);
  EXPECT_EQ(tracker.mEdgeIndex.size(), 2u);
}

// Test that findSplitNear answers the first recorded vertex closer than 0.0008, strictly.
TEST(EdgeSplitTrackerTest, FindSplitNearTakesTheFirstCloseSplit) {
  const Coords coords{{0, 0, 0}, {1, 0, 0}, {0.5, 0, 0}, {0.5003, 0, 0}, {0.5, 0.0008, 0}};
  EdgeSplitTracker tracker;
  tracker.addSplit(1, 0, 3, 0.4997);
  tracker.addSplit(0, 1, 2, 0.5);
  uint32_t vertex = 77;
  ASSERT_TRUE(tracker.findSplitNear(0, 1, coords, {0.5001, 0, 0}, vertex));
  EXPECT_EQ(vertex, 3u);

  EdgeSplitTracker exact;
  exact.addSplit(0, 1, 2, 0.5);
  vertex = 77;
  EXPECT_FALSE(exact.findSplitNear(0, 1, coords, coords[4], vertex)); // 0.0008 away
  EXPECT_TRUE(exact.findSplitNear(1, 0, coords, {0.5, 0.00079, 0}, vertex));
  EXPECT_EQ(vertex, 2u);
  EXPECT_FALSE(exact.findSplitNear(0, 4, coords, coords[2], vertex)); // untracked edge
  exact.getOrAddEdge(0, 4);
  EXPECT_FALSE(exact.findSplitNear(0, 4, coords, coords[2], vertex)); // no splits
}

// Test that a family split list is measured along the root whichever of the ends has the smaller index.
TEST(EdgeSplitTrackerTest, FamilyListsMeasureAlongTheRoot) {
  struct Case {
    uint32_t a, b, v, w;
  };
  // The root (A, B) is split at v in its middle, then w is put in the middle of (A, v).
  for (const Case& c : {Case{0, 1, 2, 3}, Case{5, 6, 2, 3}, Case{6, 5, 2, 3}, Case{1, 9, 8, 0}}) {
    EdgeSplitTracker tracker;
    tracker.addSplit(c.a, c.b, c.v, 0.5);
    tracker.addSplit(c.a, c.v, c.w, 0.5);
    const EdgeFamilyGraph graph = tracker.buildEdgeFamilies();
    ASSERT_EQ(graph.mRoots.size(), 1u);
    EXPECT_EQ(graph.mRoots[0], 0u);
    EXPECT_EQ(graph.mNodes[1].mRoot, 0u);
    EXPECT_EQ(graph.mNodes[0].mChildren, IndexList{1});
    std::vector<EdgeSplit> list;
    boost::dynamic_bitset<uint32_t> visited(2);
    tracker.collectFamilySplits(0, list, &visited);
    EXPECT_EQ(visited.count(), 2u);
    const double wAt = c.a < c.b ? 0.25 : 0.75;
    std::vector<std::pair<uint32_t, double>> expected{{c.w, wAt}, {c.v, 0.5}};
    if (c.a > c.b)
      std::swap(expected[0], expected[1]);
    EXPECT_EQ(asPairs(list), expected) << c.a << ' ' << c.b;
  }
  // Equal parameters order by vertex index; a vertex met twice keeps its first parameter.
  EdgeSplitTracker tracker;
  tracker.addSplit(0, 1, 7, 0.5);
  tracker.addSplit(0, 1, 4, 0.5);
  tracker.addSplit(0, 1, 4, 0.9);
  std::vector<EdgeSplit> list;
  tracker.collectFamilySplits(0, list);
  EXPECT_EQ(asPairs(list), (std::vector<std::pair<uint32_t, double>>{{4, 0.5}, {7, 0.5}}));
}

namespace {

/// The edge A(0)-B(1) between face A, B, C (running A to B) and face B, A, D
/// (running B to A), each corner with a uv of its own, a normal of its own,
/// edge tags and vertex tags; v (4) splits the edge in its middle and w (5)
/// the middle of (A, v).
struct TwoFaces {
  Coords coords{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, -4, 0}, {2, 0, 0}, {1, 0, 0}};
  std::vector<Vector3<double>> normals;
  UVSetList uvSets = UVSetList(10);
  std::vector<MeshFace> faces;
  EdgeSplitTracker tracker;

  static Vector2<double> uvField(const Vector3<double>& p) { return {0.25 * p.x + 0.5, 0.125 * p.y - 1.0}; }

  void addFace(IndexList corners, const std::vector<Vector3<double>>& cornerNormals, IndexList edgeTags,
               IndexList vertexTags) {
    MeshFace face(corners);
    const uint32_t n = face.getCornerCount();
    face.mIndexLayers.addLayer(3, n);
    face.mIndexLayers.setLayer(10, edgeTags.data(), n);
    face.mIndexLayers.setLayer(11, vertexTags.data(), n);
    for (uint32_t i = 0; i < n; ++i) {
      face.mIndexLayers.at(3, i) = static_cast<uint32_t>(uvSets[3].size());
      uvSets[3].push_back(uvField(coords[corners[i]]));
      face.mNormalIndices.push_back(static_cast<uint32_t>(normals.size()));
      normals.push_back(cornerNormals[i]);
    }
    faces.push_back(face);
  }

  TwoFaces() {
    addFace({0, 1, 2}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {7, 3, 4}, {1, 2, 5});
    addFace({1, 0, 3}, {{0, 0, -1}, {0, 0, 1}, {0, 1, 0}}, {8, 9, kNoIndex}, {kNoIndex, 6, kNoIndex});
    tracker.addSplit(0, 1, 4, 0.5);
    tracker.addSplit(0, 4, 5, 0.5);
  }
};

Vector3<double> unit(Vector3<double> v) {
  v.normalize();
  return v;
}

} // namespace

// Test that both faces of a split edge get the family's vertices in their own running direction, with
// interpolated uvs and normals, the edge's tags on every piece and no vertex tags on new corners.
TEST(EdgeSplitTrackerTest, SplitFacesInsertsTheFamilyIntoEveryFaceOfTheEdge) {
  TwoFaces fixture;
  insertAllSplits(fixture.tracker, fixture.faces, fixture.normals, fixture.uvSets);
  const MeshFace& abc = fixture.faces[0];
  const MeshFace& bad = fixture.faces[1];
  EXPECT_EQ(vertexList(abc), (IndexList{0, 5, 4, 1, 2}));
  EXPECT_EQ(vertexList(bad), (IndexList{1, 4, 5, 0, 3}));
  EXPECT_EQ(layer(abc, 10), (IndexList{7, 7, 7, 3, 4}));
  EXPECT_EQ(layer(bad, 10), (IndexList{8, 8, 8, 9, kNoIndex}));
  EXPECT_EQ(layer(abc, 11), (IndexList{1, kNoIndex, kNoIndex, 2, 5}));
  EXPECT_EQ(layer(bad, 11), (IndexList{kNoIndex, kNoIndex, kNoIndex, 6, kNoIndex}));
  for (const MeshFace* face : {&abc, &bad}) {
    ASSERT_EQ(face->mIndexLayers.mCount, 5u);
    ASSERT_EQ(face->mNormalIndices.size(), 5u);
    for (uint32_t i = 0; i < 5; ++i) {
      const Vector2<double> uv = fixture.uvSets[3][face->mIndexLayers.at(3, i)];
      const Vector2<double> want = TwoFaces::uvField(fixture.coords[face->mVertexIndices[i]]);
      EXPECT_NEAR(uv.x, want.x, 1e-15);
      EXPECT_NEAR(uv.y, want.y, 1e-15);
    }
  }
  // Normals at w (a quarter from A) and v (half way), from each face's own corner normals.
  const auto normalAt = [&](const MeshFace& face, uint32_t corner) {
    return fixture.normals[face.mNormalIndices[corner]];
  };
  EXPECT_EQ(normalAt(abc, 1), unit(Vector3<double>(0.25, 0, 0.75)));
  EXPECT_EQ(normalAt(abc, 2), unit(Vector3<double>(0.5, 0, 0.5)));
  EXPECT_EQ(normalAt(bad, 2), unit(Vector3<double>(0, 0, 0.5))); // w between B (0,0,-1) and A (0,0,1)
  EXPECT_EQ(normalAt(bad, 1), Vector3<double>(0, 1, 0));         // v: they cancel
  EXPECT_EQ(fixture.normals.size(), 6u + 4u);
  EXPECT_EQ(fixture.uvSets[3].size(), 6u + 4u);
  for (uint32_t k : {0u, 1u, 2u, 4u})
    EXPECT_TRUE(fixture.uvSets[k].empty());
}

// Test that a face on the unsplit piece of a root gets nothing there, while a face on the split piece
// gets the piece's vertex.
TEST(EdgeSplitTrackerTest, UnsplitPieceGetsNothing) {
  const Coords coords{{0, 0, 0}, {4, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 2, 0}, {1, 2, 0}};
  EdgeSplitTracker tracker;
  tracker.addSplit(0, 1, 2, 0.5); // v on (A, B)
  tracker.addSplit(0, 2, 3, 0.5); // w on (A, v)
  std::vector<MeshFace> faces{MeshFace({2, 1, 4}), MeshFace({0, 2, 5})};
  std::vector<Vector3<double>> normals;
  UVSetList uvSets(10);
  insertAllSplits(tracker, faces, normals, uvSets);
  EXPECT_EQ(vertexList(faces[0]), (IndexList{2, 1, 4}));
  EXPECT_EQ(vertexList(faces[1]), (IndexList{0, 3, 2, 5}));
  EXPECT_TRUE(normals.empty());
}

// Test that an empty tracker has an empty graph and changes nothing, and that a tracker without close
// splits merges nothing.
TEST(EdgeSplitTrackerTest, EmptyAndApartTrackersChangeNothing) {
  TwoFaces fixture;
  const std::vector<MeshFace> before = fixture.faces;
  EdgeSplitTracker empty;
  const EdgeFamilyGraph graph = empty.buildEdgeFamilies();
  EXPECT_TRUE(graph.mNodes.empty());
  EXPECT_TRUE(graph.mRoots.empty());
  empty.splitFaces(graph, {}, fixture.faces, fixture.normals, fixture.uvSets);
  EXPECT_EQ(vertexList(fixture.faces[0]), vertexList(before[0]));
  EXPECT_EQ(fixture.normals.size(), 6u);

  std::vector<uint32_t> remap{42};
  EXPECT_FALSE(fixture.tracker.mergeCoincidentSplits(fixture.coords, remap));
  EXPECT_TRUE(remap.empty());
  EXPECT_EQ(fixture.tracker.mSplitEdges.size(), 2u);
  EXPECT_FALSE(empty.mergeCoincidentSplits(fixture.coords, remap));
}

// Test that a missing family list raises std::out_of_range and stops the insertion there.
TEST(EdgeSplitTrackerTest, MissingFamilyListThrows) {
  const Coords coords{{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 2, 0}, {2, 2, 0},
                      {1, 2, 0}, {0, 4, 0}, {2, 4, 0}, {1, 4, 0}};
  EdgeSplitTracker tracker;
  tracker.addSplit(0, 1, 2, 0.5);
  tracker.addSplit(3, 4, 5, 0.5);
  tracker.addSplit(6, 7, 8, 0.5);
  std::vector<MeshFace> faces{MeshFace({0, 1, 3}), MeshFace({3, 4, 6}), MeshFace({6, 7, 0})};
  std::vector<Vector3<double>> normals;
  UVSetList uvSets(10);
  const EdgeFamilyGraph graph = tracker.buildEdgeFamilies();
  EdgeFamilyLists lists = allFamilyLists(tracker, graph);
  lists.erase(1);
  EXPECT_THROW(tracker.splitFaces(graph, lists, faces, normals, uvSets), std::out_of_range);
  EXPECT_EQ(vertexList(faces[0]), (IndexList{0, 2, 1, 3}));
  EXPECT_EQ(vertexList(faces[1]), (IndexList{3, 4, 6}));
  EXPECT_EQ(vertexList(faces[2]), (IndexList{6, 7, 0}));
}

// Test that split vertices of one family closer than 0.0008 are welded and the tracker is rebuilt in the
// new numbering: duplicate splits dropped, edges falling onto each other merged, parameters flipped with
// their ends.
TEST(EdgeSplitTrackerTest, MergeCoincidentSplitsWeldsAndRenumbers) {
  // Vertices 0 and 1 end the root; 2 and 4 lie 0.0005 apart on it, 3 and 6 0.00025 apart.
  const Coords coords{{0, 0, 0},        {1, 0, 0},       {0.5, 0, 0}, {0.25, 0, 0},  {0.5005, 0, 0},
                      {0.624375, 0, 0}, {0.25025, 0, 0}, {0.7, 0, 0}, {0.3001, 0, 0}};
  EdgeSplitTracker tracker;
  tracker.addSplit(0, 1, 2, 0.5);
  tracker.addSplit(0, 1, 4, 0.5005);
  tracker.addSplit(0, 2, 3, 0.5);
  tracker.addSplit(4, 1, 5, 0.25);
  tracker.addSplit(0, 4, 6, 0.5);
  tracker.addSplit(3, 4, 8, 0.2);
  std::vector<uint32_t> remap;
  ASSERT_TRUE(tracker.mergeCoincidentSplits(coords, remap));
  EXPECT_EQ(remap, (std::vector<uint32_t>{0, 1, 2, 3, 2, 5, 3, 7, 8}));

  ASSERT_EQ(tracker.mSplitEdges.size(), 4u);
  const auto edge = [&](uint32_t i) {
    const SplitEdge& e = tracker.mSplitEdges[i];
    return std::make_pair(std::make_pair(e.mV0, e.mV1), asPairs(e.mSplits));
  };
  using Splits = std::vector<std::pair<uint32_t, double>>;
  EXPECT_EQ(edge(0), std::make_pair(std::make_pair(0u, 1u), Splits{{2, 0.5}}));
  EXPECT_EQ(edge(1), std::make_pair(std::make_pair(0u, 2u), Splits{{3, 0.5}}));
  EXPECT_EQ(edge(2), std::make_pair(std::make_pair(1u, 2u), Splits{{5, 0.75}}));
  EXPECT_EQ(edge(3).first, std::make_pair(2u, 3u));
  ASSERT_EQ(edge(3).second.size(), 1u);
  EXPECT_EQ(edge(3).second[0].first, 8u);
  EXPECT_DOUBLE_EQ(edge(3).second[0].second, 0.8);
  EXPECT_EQ(tracker.mEdgeIndex.size(), 4u);
  uint32_t index;
  ASSERT_TRUE(tracker.findEdge(3, 2, index));
  EXPECT_EQ(index, 3u);

  // remapVertices on its own reports the merged edges and every old edge's new index.
  EdgeSplitTracker again;
  again.addSplit(0, 1, 5, 0.5);
  again.addSplit(0, 2, 6, 0.5);
  again.addSplit(1, 3, 7, 0.5);
  std::vector<uint32_t> merged{9}, oldToNew{9};
  again.remapVertices({0, 1, 1, 1}, merged, oldToNew);
  EXPECT_EQ(merged, (std::vector<uint32_t>{1}));
  EXPECT_EQ(oldToNew, (std::vector<uint32_t>{0, 0, 1}));
  EXPECT_EQ(again.mSplitEdges[0].mSplits.size(), 2u);
}

// Test that input the cutters never produce is skipped without reading out of range.
TEST(EdgeSplitTrackerTest, InconsistentInputIsSkipped) {
  // splitsBetween with an end that is neither a root end nor in the list.
  SplitEdge root;
  root.mV0 = 0;
  root.mV1 = 1;
  const std::vector<EdgeSplit> family{{2, 0.25}, {3, 0.5}};
  std::vector<EdgeSplit> out{{9, 9.0}};
  EdgeSplitTracker::splitsBetween(0, 7, root, family, out);
  EXPECT_TRUE(out.empty());
  EdgeSplitTracker::splitsBetween(1, 2, root, family, out);
  EXPECT_EQ(asPairs(out), (std::vector<std::pair<uint32_t, double>>{{3, 1.0 - (0.5 - 0.25) / 0.75}}));
  EdgeSplitTracker::splitsBetween(0, 1, root, {}, out);
  EXPECT_TRUE(out.empty());

  // Faces that do not hold the edge, face indices past the list, uv and normal indices past their lists.
  std::vector<MeshFace> faces{MeshFace({0, 2, 3}), MeshFace({0, 1, 2}), MeshFace({0, 1, 2}), MeshFace({5, 0, 1})};
  faces[1].mIndexLayers.addLayer(0, 3);
  faces[1].mIndexLayers.at(0, 1) = 40;
  faces[2].mNormalIndices = {0, 50, 0};
  std::vector<Vector3<double>> normals{{0, 0, 1}};
  UVSetList uvSets(10);
  uvSets[0].resize(1);
  util::MeshEdge edge;
  edge.mV0 = 0;
  edge.mV1 = 1;
  edge.mFaceIndices = {0, 1, 2, 99, 3};
  EdgeSplitTracker::insertIntoEdgeFaces(edge, {{4, 0.5}}, faces, normals, uvSets);
  EXPECT_EQ(vertexList(faces[0]), (IndexList{0, 2, 3}));
  EXPECT_EQ(vertexList(faces[1]), (IndexList{0, 1, 2}));
  EXPECT_EQ(vertexList(faces[2]), (IndexList{0, 1, 2}));
  EXPECT_EQ(vertexList(faces[3]), (IndexList{5, 0, 4, 1}));
  EXPECT_EQ(normals.size(), 1u);
  EXPECT_EQ(uvSets[0].size(), 1u);

  // Split vertices and remap entries past their lists.
  EdgeSplitTracker tracker;
  tracker.addSplit(0, 1, 100, 0.5);
  tracker.addSplit(0, 1, 101, 0.5);
  const Coords coords{{0, 0, 0}, {1, 0, 0}};
  uint32_t vertex;
  EXPECT_FALSE(tracker.findSplitNear(0, 1, coords, {0.5, 0, 0}, vertex));
  std::vector<uint32_t> remap;
  EXPECT_FALSE(tracker.mergeCoincidentSplits(coords, remap));
  std::vector<uint32_t> merged, oldToNew;
  tracker.remapVertices({1, 0}, merged, oldToNew);
  EXPECT_EQ(tracker.mSplitEdges[0].mSplits[1].mVertex, 101u);
  EXPECT_EQ(tracker.mSplitEdges[0].mSplits[0].mT, 0.5);
  std::vector<EdgeSplit> list;
  tracker.collectFamilySplits(5, list);
  EXPECT_TRUE(list.empty());
}

namespace {

/// A closed mesh cut by planes the way a cutter records its cut points, with
/// every corner carrying its own normal (its face's) and uv (a linear field).
class PlaneCutDriver {
public:
  Coords mCoords;
  std::vector<Vector3<double>> mNormals;
  UVSetList mUVSets = UVSetList(10);
  std::vector<MeshFace> mFaces;
  EdgeSplitTracker mTracker;

  static Vector2<double> uvField(const Vector3<double>& p) {
    return {0.3 * p.x - 0.7 * p.y + 0.1 * p.z + 2.0, 0.2 * p.x + 0.4 * p.y - 0.9 * p.z - 1.0};
  }

  explicit PlaneCutDriver(const util::Mesh& mesh) : mCoords(mesh.mVertexCoords) {
    for (const MeshFace& source : mesh.mFaces) {
      MeshFace face(source.mVertexIndices, source.mNormal);
      const uint32_t n = face.getCornerCount();
      const uint32_t normal = static_cast<uint32_t>(mNormals.size());
      mNormals.push_back(source.mNormal);
      face.mIndexLayers.addLayer(0, n);
      for (uint32_t i = 0; i < n; ++i) {
        face.mNormalIndices.push_back(normal);
        face.mIndexLayers.at(0, i) = static_cast<uint32_t>(mUVSets[0].size());
        mUVSets[0].push_back(uvField(mCoords[face.mVertexIndices[i]]));
      }
      mFaces.push_back(face);
    }
  }

  /// Splits the (convex) faces the plane n·p + d = 0 crosses into their two
  /// sides, each only when \p choose says so: the faces left whole across a
  /// cut edge are the T-junctions.
  template <typename Choose> void cut(const Vector3<double>& n, double d, Choose choose) {
    const size_t faceCount = mFaces.size();
    for (size_t f = 0; f < faceCount; ++f) {
      if (!choose())
        continue;
      const MeshFace face = mFaces[f];
      const uint32_t m = face.getCornerCount();
      std::vector<double> dist(m);
      bool above = false, below = false;
      for (uint32_t i = 0; i < m; ++i) {
        dist[i] = n.dot(mCoords[face.mVertexIndices[i]]) + d;
        if (std::fabs(dist[i]) < 1e-9)
          dist[i] = 0.0;
        above |= dist[i] > 0;
        below |= dist[i] < 0;
      }
      if (!above || !below)
        continue;
      MeshFace sides[2] = {MeshFace(IndexList{}, face.mNormal), MeshFace(IndexList{}, face.mNormal)};
      std::vector<std::pair<uint32_t, uint32_t>> corners[2]; // (vertex, uv index)
      for (uint32_t i = 0; i < m; ++i) {
        const uint32_t j = (i + 1) % m;
        const uint32_t a = face.mVertexIndices[i], b = face.mVertexIndices[j];
        const std::pair<uint32_t, uint32_t> corner{a, face.mIndexLayers.at(0, i)};
        if (dist[i] >= 0)
          corners[0].push_back(corner);
        if (dist[i] <= 0)
          corners[1].push_back(corner);
        if ((dist[i] > 0 && dist[j] < 0) || (dist[i] < 0 && dist[j] > 0)) {
          const double t = dist[i] / (dist[i] - dist[j]);
          const Vector3<double> p = mCoords[a] * (1.0 - t) + mCoords[b] * t;
          uint32_t v;
          if (!mTracker.findSplitNear(a, b, mCoords, p, v)) {
            v = static_cast<uint32_t>(mCoords.size());
            mCoords.push_back(p);
            mTracker.addSplit(a, b, v, t);
          }
          const uint32_t uv = static_cast<uint32_t>(mUVSets[0].size());
          mUVSets[0].push_back(uvField(mCoords[v]));
          corners[0].emplace_back(v, uv);
          corners[1].emplace_back(v, uv);
        }
      }
      for (int s = 0; s < 2; ++s) {
        const uint32_t count = static_cast<uint32_t>(corners[s].size());
        sides[s].mIndexLayers.addLayer(0, count);
        for (uint32_t i = 0; i < count; ++i) {
          sides[s].mVertexIndices.push_back(corners[s][i].first);
          sides[s].mNormalIndices.push_back(face.mNormalIndices[0]);
          sides[s].mIndexLayers.at(0, i) = corners[s][i].second;
        }
      }
      mFaces[f] = sides[0];
      mFaces.push_back(sides[1]);
    }
  }

  /// Steps 2-5 of a full run.
  void repair() {
    std::vector<uint32_t> remap;
    if (mTracker.mergeCoincidentSplits(mCoords, remap))
      for (MeshFace& face : mFaces)
        for (uint32_t& v : face.mVertexIndices)
          v = remap[v];
    insertAllSplits(mTracker, mFaces, mNormals, mUVSets);
  }
};

/// The extruded L: each cap two convex quads meeting on the diagonal from
/// the notch to the opposite corner, sides as quads; outward faces.
util::Mesh extrudedL() {
  const std::vector<Vector2<double>> outline{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  Coords coords;
  for (double z : {0.0, 1.5})
    for (const Vector2<double>& p : outline)
      coords.emplace_back(p.x, p.y, z);
  // Bottom (z = 0) faces -z: clockwise seen from above; the top counter-clockwise.
  std::vector<MeshFace> faces{MeshFace({3, 2, 1, 0}), MeshFace({5, 4, 3, 0}), MeshFace({6, 7, 8, 9}),
                              MeshFace({6, 9, 10, 11})};
  for (uint32_t i = 0; i < 6; ++i) {
    const uint32_t j = (i + 1) % 6;
    faces.push_back(MeshFace({i, j, j + 6, i + 6}));
  }
  util::Mesh mesh("L", coords, faces);
  mesh.updateFaceNormals();
  return mesh;
}

} // namespace

// Test a full run of cut recording, welding and insertion on closed meshes cut by random planes: the result
// is closed, no vertex lies inside another face's edge (python), and every inserted uv and normal is the
// interpolation of the fields the corners carry.
TEST(EdgeSplitTrackerTest, RandomPlaneCutsLeaveClosedMeshes) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  std::mt19937_64 random(20261217);
  std::uniform_real_distribution<double> unitRange(-1.0, 1.0);
  std::bernoulli_distribution coin(0.6);
  std::string batch;
  int insertedCorners = 0;
  for (int run = 0; run < 40; ++run) {
    const util::Mesh source = run % 2 == 0 ? vrdtest::boxMesh({0, 0, 0}, {2, 1.5, 1}) : extrudedL();
    PlaneCutDriver driver(source);
    const int planes = 1 + run % 3;
    for (int k = 0; k < planes; ++k) {
      Vector3<double> n(unitRange(random), unitRange(random), unitRange(random));
      n.normalize();
      const Vector3<double> through(1.0 + 0.8 * unitRange(random), 0.75 + 0.6 * unitRange(random),
                                    0.5 + 0.4 * unitRange(random));
      driver.cut(n, -n.dot(through), [&] { return coin(random); });
    }
    size_t cornersBefore = 0;
    for (const MeshFace& face : driver.mFaces)
      cornersBefore += face.getCornerCount();
    driver.repair();

    std::map<uint64_t, int> uses;
    size_t cornersAfter = 0;
    for (const MeshFace& face : driver.mFaces) {
      const uint32_t n = face.getCornerCount();
      cornersAfter += n;
      ASSERT_EQ(face.mIndexLayers.mCount, n);
      ASSERT_EQ(face.mNormalIndices.size(), n);
      for (uint32_t i = 0; i < n; ++i) {
        const uint32_t a = face.mVertexIndices[i], b = face.mVertexIndices[(i + 1) % n];
        ++uses[util::edgeKey(a, b)];
        // Cut points recorded twice at one place are welded, not left as an edge of length 0.
        EXPECT_GT((driver.mCoords[a] - driver.mCoords[b]).length(), 1e-9) << run;
        const Vector2<double> uv = driver.mUVSets[0][face.mIndexLayers.at(0, i)];
        const Vector2<double> want = PlaneCutDriver::uvField(driver.mCoords[face.mVertexIndices[i]]);
        EXPECT_NEAR(uv.x, want.x, 1e-12) << run;
        EXPECT_NEAR(uv.y, want.y, 1e-12) << run;
        const Vector3<double> normal = driver.mNormals[face.mNormalIndices[i]];
        EXPECT_NEAR((normal - face.mNormal).length(), 0.0, 1e-12) << run;
      }
    }
    insertedCorners += static_cast<int>(cornersAfter - cornersBefore);
    for (const auto& use : uses)
      ASSERT_EQ(use.second, 2) << "run " << run << ": edge " << (use.first >> 32) << '-' << (use.first & 0xFFFFFFFF);
    batch += vrdtest::meshToText(util::Mesh("cut", driver.mCoords, driver.mFaces));
  }
  EXPECT_GT(insertedCorners, 20); // the runs do leave T-junctions to repair

  const std::string script = std::string(vrdtest::kMeshTextPython) + R"PY(
import numpy as np
bad = 0
for index, mesh in enumerate(read_meshes(sys.stdin)):
    v = np.array(mesh['vertices'])
    used = sorted({i for f in mesh['faces'] for i in f})
    for f in mesh['faces']:
        for k in range(len(f)):
            a, b = f[k], f[(k + 1) % len(f)]
            d = v[b] - v[a]
            others = [i for i in used if i != a and i != b]
            p = v[others] - v[a]
            s = p @ d / (d @ d)
            dist = np.linalg.norm(p - np.outer(s, d), axis=1)
            hit = (s > 1e-9) & (s < 1 - 1e-9) & (dist < 1e-9)
            if hit.any():
                bad += 1
                print('mesh %d edge %d-%d holds vertex %d' % (index, a, b, others[int(np.argmax(hit))]))
print('bad', bad)
)PY";
  const std::string output = vrdtest::runPython(script, batch);
  EXPECT_NE(output.find("bad 0\n"), std::string::npos) << output;
}
