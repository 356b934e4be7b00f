//===- core/tracking/TrackedMeshAssemblerTest.cpp -------------------------===//
//
// TrackedMeshAssembler on hand-built roots and pieces: shared root vertices
// moved by the sum of the pieces' moves, pieces of another type, unused root
// faces with their holes, uv and normal completion, inserted vertices welded
// and moved with their edge; and the pieces of a real tracked axis split
// put back together into the split root.
//
//===----------------------------------------------------------------------===//
#include "core/tracking/TrackedMeshAssembler.h"

#include "core/tracking/MeshTracker.h"
#include "support/MeshChecks.h"
#include "support/MeshFixtures.h"
#include "util/FaceMeasures.h"
#include "util/Matrix.h"
#include "util/Mesh.h"
#include "util/PointClustering.h"
#include "util/cutting/CutMeshChecks.h"
#include "util/cutting/MeshSplits.h"
#include "util/cutting/SplitTrackingRecord.h"
#include "util/mesh/SplitSlabRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::Mesh;
using util::Vector3;

/// Root vertices 0-3 along y = 0, 4-7 along y = 1; quads 0-2 left to right.
Mesh strip() {
  std::vector<Vector3<double>> coords;
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 4; ++i)
      coords.emplace_back(i, row, 0);
  return vrdtest::meshOf(coords, {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}});
}

struct Piece {
  Mesh mMesh{"piece"};
  ComponentTracker mTracker;
};

/// The root faces \p faces as a piece: one piece vertex and tracker vertex
/// per root vertex used (in first use order), moved by \p moves.
Piece pieceOf(const Mesh& root, const std::vector<uint32_t>& faces,
              const std::map<uint32_t, Vector3<double>>& moves = {}) {
  Piece piece;
  std::map<uint32_t, uint32_t> local;
  piece.mMesh.mVertexLayers.resize(1);
  for (const uint32_t f : faces) {
    util::MeshFace face = root.mFaces[f];
    for (uint32_t& v : face.mVertexIndices) {
      const auto [it, added] = local.try_emplace(v, static_cast<uint32_t>(local.size()));
      if (added) {
        Vector3<double> p = root.mVertexCoords[v];
        const auto move = moves.find(v);
        if (move != moves.end())
          p += move->second;
        piece.mMesh.mVertexCoords.push_back(p);
        piece.mMesh.mVertexLayers[0].push_back(it->second);
        piece.mTracker.mVertexInfos.push_back({v, p});
      }
      v = it->second;
    }
    piece.mMesh.mFaces.push_back(face);
    piece.mTracker.mRootFaceIndices.push_back(f);
  }
  return piece;
}

/// Adds a vertex at \p p to the piece, recorded as a split of the edge
/// between its vertices \p a and \p b at \p t, and inserts it into face
/// \p face after corner \p corner.
uint32_t insertSplit(Piece& piece, uint32_t a, uint32_t b, double t, const Vector3<double>& p, uint32_t face,
                     uint32_t corner) {
  const uint32_t v = static_cast<uint32_t>(piece.mMesh.mVertexCoords.size());
  piece.mMesh.mVertexCoords.push_back(p);
  piece.mMesh.mVertexLayers[0].push_back(v);
  piece.mTracker.mVertexInfos.push_back({kNoIndex, p});
  piece.mTracker.mEdgeSplitTracker.addSplit(a, b, v, t);
  IndexList& corners = piece.mMesh.mFaces[face].mVertexIndices;
  corners.insert(corners.begin() + corner + 1, v);
  return v;
}

/// The local vertex of root vertex \p r in a piece made by pieceOf.
uint32_t localOf(const Piece& piece, uint32_t r) {
  for (uint32_t k = 0; k < piece.mTracker.mVertexInfos.size(); ++k)
    if (piece.mTracker.mVertexInfos[k].mRootVertexIndex == r)
      return k;
  return kNoIndex;
}

std::unique_ptr<Mesh> build(TrackedMeshAssembler& assembler) {
  MeshTrackerPtr none;
  return assembler.build(0, none);
}

/// The result's vertex at \p p, or kNoIndex.
uint32_t vertexAt(const Mesh& mesh, const Vector3<double>& p) {
  for (uint32_t v = 0; v < mesh.mVertexCoords.size(); ++v)
    if ((mesh.mVertexCoords[v] - p).length() < 1e-12)
      return v;
  return kNoIndex;
}

TEST(TrackedMeshAssembler, SharedRootVerticesAddThePiecesMoves) {
  const Mesh root = strip();
  const Vector3<double> up(0, 0, 1);
  struct Case {
    bool mFirstMoves, mSecondMoves;
    double mZ;
  };
  for (const Case& c : {Case{true, false, 1.0}, Case{true, true, 2.0}, Case{false, false, 0.0}}) {
    TrackedMeshAssembler assembler(root, 1, false);
    Piece first =
        pieceOf(root, {2},
                c.mFirstMoves ? std::map<uint32_t, Vector3<double>>{{7, up}} : std::map<uint32_t, Vector3<double>>{});
    Piece second =
        pieceOf(root, {1, 2},
                c.mSecondMoves ? std::map<uint32_t, Vector3<double>>{{7, up}} : std::map<uint32_t, Vector3<double>>{});
    assembler.addPiece(first.mMesh, first.mTracker);
    assembler.addPiece(second.mMesh, second.mTracker);
    EXPECT_EQ(assembler.positions()[7], Vector3<double>(3, 1, c.mZ));
    ASSERT_NE(assembler.findRecord(7), nullptr);
    EXPECT_EQ(assembler.findRecord(7)->mPieces, (IndexList{1, 2}));
    EXPECT_EQ(assembler.findRecord(7)->mDisplacements.size(), size_t(c.mFirstMoves) + size_t(c.mSecondMoves));
    const std::unique_ptr<Mesh> result = build(assembler);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->mFaces.size(), 3u);
    EXPECT_NE(vertexAt(*result, Vector3<double>(3, 1, c.mZ)), kNoIndex);
  }
}

TEST(TrackedMeshAssembler, PiecesOfAnotherTypeOnlyLendTheirVertices) {
  const Mesh root = strip();
  TrackedMeshAssembler assembler(root, 1, false);
  Piece faces = pieceOf(root, {0});
  // A line piece over root vertices 2 and 3, vertex 3 moved.
  Piece line;
  line.mMesh.mVertexCoords = {Vector3<double>(2, 0, 0), Vector3<double>(3, 0, 5)};
  line.mMesh.mVertexLayers = {IndexList{0, 1}};
  line.mMesh.mLines.emplace_back(0, 1, Vector3<double>(0, 0, 1));
  line.mTracker.mVertexInfos = {{2, Vector3<double>(2, 0, 0)}, {3, Vector3<double>(3, 0, 5)}};
  assembler.addPiece(faces.mMesh, faces.mTracker);
  assembler.addPiece(line.mMesh, line.mTracker);
  EXPECT_EQ(assembler.positions()[3], Vector3<double>(3, 0, 5));
  EXPECT_EQ(assembler.records().size(), 1u);

  // Only pieces of another type and nothing unused: nothing.
  TrackedMeshAssembler lines(root, 1, false);
  lines.addPiece(line.mMesh, line.mTracker);
  EXPECT_FALSE(build(lines));
}

TEST(TrackedMeshAssembler, UnusedRootFacesComeBackWithTheirHoles) {
  const Mesh root = strip();
  TrackedMeshAssembler assembler(root, 1, true);
  Piece kept = pieceOf(root, {1});
  Piece deleted = pieceOf(root, {0});
  assembler.addPiece(kept.mMesh, kept.mTracker);
  assembler.addDeletedPiece(deleted.mTracker);
  const std::unique_ptr<Mesh> result = build(assembler);
  ASSERT_TRUE(result);
  // Quad 1 from the piece, quad 2 unused and back; quad 0 went with its
  // deleted piece.
  ASSERT_EQ(result->mFaces.size(), 2u);
  EXPECT_NEAR(result->getArea(), 2.0, 1e-12);
  EXPECT_EQ(vertexAt(*result, Vector3<double>(0, 0, 0)), kNoIndex);

  // A square with a square hole, no piece: the face and its hole return.
  const Mesh holed =
      vrdtest::meshOf({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}},
                      {{0, 1, 2, 3}, {4, 5, 6, 7}}, {0, 1, kNoIndex});
  TrackedMeshAssembler unused(holed, 1, true);
  const std::unique_ptr<Mesh> back = build(unused);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->mHoles, (IndexList{0, 1, kNoIndex}));
  EXPECT_NEAR(back->getArea(), 15.0, 1e-12);
}

TEST(TrackedMeshAssembler, EveryFaceEndsWithTheUVSetsAndNormalsInUse) {
  Mesh root = strip();
  TrackedMeshAssembler assembler(root, 1, false);
  Piece withUVs = pieceOf(root, {0});
  withUVs.mMesh.mUVSets.resize(Mesh::kUVSetCount);
  withUVs.mMesh.mUVSets[2] = {{0.5, 0.5}, {0.6, 0.5}, {0.6, 0.6}, {0.5, 0.6}};
  withUVs.mMesh.mFaces[0].mIndexLayers.addLayer(2, 4);
  for (uint32_t i = 0; i < 4; ++i)
    withUVs.mMesh.mFaces[0].mIndexLayers.at(2, i) = i;
  Piece withoutUVs = pieceOf(root, {1, 2});
  assembler.addPiece(withUVs.mMesh, withUVs.mTracker);
  assembler.addPiece(withoutUVs.mMesh, withoutUVs.mTracker);
  const std::unique_ptr<Mesh> result = build(assembler);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->mUVSets[2].size(), 5u) << "one new (0, 0)";
  EXPECT_EQ(result->mUVSets[2][4], util::Vector2<double>(0.0, 0.0));
  for (uint32_t f = 1; f < 3; ++f) {
    ASSERT_TRUE(result->mFaces[f].mIndexLayers.hasLayer(2)) << f;
    for (uint32_t i = 0; i < 4; ++i)
      EXPECT_EQ(result->mFaces[f].mIndexLayers.at(2, i), 4u);
  }

  // Normals in use: every face gets its own, a hole face the negated one.
  Mesh holed = vrdtest::meshOf({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}},
                               {{0, 1, 2, 3}, {4, 5, 6, 7}}, {0, 1, kNoIndex});
  holed.mVertexNormals = {Vector3<double>(0, 0, 1)};
  TrackedMeshAssembler normals(holed, 1, true);
  const std::unique_ptr<Mesh> completed = build(normals);
  ASSERT_TRUE(completed);
  ASSERT_EQ(completed->mFaces[1].mNormalIndices.size(), 4u);
  EXPECT_EQ(completed->mVertexNormals[completed->mFaces[1].mNormalIndices[0]], Vector3<double>(0, 0, 1))
      << "the hole faces -z; its normal is the negated face normal";
  EXPECT_EQ(completed->mVertexNormals[completed->mFaces[0].mNormalIndices[0]], Vector3<double>(0, 0, 1));
}

TEST(TrackedMeshAssembler, InsertedVerticesOnASharedEdgeWeldWithin0_0008) {
  // Quads 0 and 1 share the root edge 1-5 (x = 1, y from 0 to 1); their six
  // root vertices and the inserted ones are left.
  const Mesh root = strip();
  struct Case {
    double mFirstT, mSecondT;
    size_t mVertices;
  };
  for (const Case& c : {Case{0.5, 0.5, 7}, Case{0.5, 0.5004, 7}, Case{0.5, 0.501, 8}}) {
    TrackedMeshAssembler assembler(root, 1, false);
    Piece left = pieceOf(root, {0});
    Piece right = pieceOf(root, {1});
    // Left face 0, 1, 5, 4: the edge is corner 1 to 2; right 1, 2, 6, 5:
    // corner 3 back to 0.
    insertSplit(left, localOf(left, 1), localOf(left, 5), c.mFirstT, Vector3<double>(1, c.mFirstT, 0), 0, 1);
    insertSplit(right, localOf(right, 1), localOf(right, 5), c.mSecondT, Vector3<double>(1, c.mSecondT, 0), 0, 3);
    assembler.addPiece(left.mMesh, left.mTracker);
    assembler.addPiece(right.mMesh, right.mTracker);
    const std::unique_ptr<Mesh> result = build(assembler);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->mVertexCoords.size(), c.mVertices) << c.mSecondT;
    const uint32_t middle = vertexAt(*result, Vector3<double>(1, c.mFirstT, 0));
    ASSERT_NE(middle, kNoIndex);
    if (c.mVertices != 7)
      continue;
    // Both quads have the welded vertex as a corner.
    for (size_t f = 0; f < 2; ++f) {
      const IndexList& corners = result->mFaces[f].mVertexIndices;
      EXPECT_NE(std::find(corners.begin(), corners.end(), middle), corners.end()) << f;
    }
  }
}

TEST(TrackedMeshAssembler, InsertedVerticesFollowTheirEdge) {
  const Mesh root = strip();
  // Only one piece has the edge 0-1: its inserted vertex stays where it is,
  // off the straight edge.
  {
    TrackedMeshAssembler assembler(root, 1, false);
    Piece alone = pieceOf(root, {0});
    insertSplit(alone, localOf(alone, 0), localOf(alone, 1), 0.3, Vector3<double>(0.3, -0.01, 0), 0, 0);
    assembler.addPiece(alone.mMesh, alone.mTracker);
    const std::unique_ptr<Mesh> result = build(assembler);
    ASSERT_TRUE(result);
    EXPECT_NE(vertexAt(*result, Vector3<double>(0.3, -0.01, 0)), kNoIndex);
  }
  // One piece lifts both ends of edge 1-5; the vertex another piece put on
  // that edge rises with them.
  {
    TrackedMeshAssembler assembler(root, 1, false);
    const Vector3<double> up(0, 0, 1);
    Piece lifted = pieceOf(root, {0}, {{1, up}, {5, up}});
    Piece cut = pieceOf(root, {1});
    insertSplit(cut, localOf(cut, 1), localOf(cut, 5), 0.5, Vector3<double>(1, 0.5, 0), 0, 3);
    assembler.addPiece(lifted.mMesh, lifted.mTracker);
    assembler.addPiece(cut.mMesh, cut.mTracker);
    const std::unique_ptr<Mesh> result = build(assembler);
    ASSERT_TRUE(result);
    EXPECT_NE(vertexAt(*result, Vector3<double>(1, 0.5, 1)), kNoIndex);
    EXPECT_NE(vertexAt(*result, Vector3<double>(1, 0, 1)), kNoIndex);
  }
}

TEST(TrackedMeshAssembler, MaterialRunsContinueAcrossPieces) {
  const Mesh root = strip();
  const util::Material red = vrdtest::tintedMaterial(0.25), blue = vrdtest::tintedMaterial(0.75);
  TrackedMeshAssembler assembler(root, 1, false);
  Piece first = pieceOf(root, {0});
  first.mMesh.setMaterial(red);
  Piece second = pieceOf(root, {1});
  second.mMesh.setMaterial(red);
  Piece third = pieceOf(root, {2});
  third.mMesh.setMaterial(blue);
  assembler.addPiece(first.mMesh, first.mTracker);
  assembler.addPiece(second.mMesh, second.mTracker);
  assembler.addPiece(third.mMesh, third.mTracker);
  const std::unique_ptr<Mesh> result = build(assembler);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->mMaterials.size(), 2u) << "the red run goes on over the second piece";
  EXPECT_EQ(result->mMaterialStarts, (IndexList{0, 2}));
  EXPECT_TRUE(result->mMaterials[1].getValues() == blue.getValues());
}

TEST(TrackedMeshAssembler, TheTrackerLearnsTheRebuiltMesh) {
  Mesh root = strip();
  root.setVertexLayer(0, IndexList{10, 11, 12, 13, 14, 15, 16, 17});
  TrackedMeshAssembler assembler(root, 1, false);
  Piece left = pieceOf(root, {0});
  Piece right = pieceOf(root, {1});
  insertSplit(left, localOf(left, 1), localOf(left, 5), 0.5, Vector3<double>(1, 0.5, 0), 0, 1);
  insertSplit(right, localOf(right, 1), localOf(right, 5), 0.5, Vector3<double>(1, 0.5, 0), 0, 3);
  assembler.addPiece(left.mMesh, left.mTracker);
  assembler.addPiece(right.mMesh, right.mTracker);
  // A tracker of the root mesh with 18 tracker vertices, ids as layer 0.
  SplitSlabRecord record;
  record.mSourceIndices = {0};
  record.mVertexMaps = {IndexList(18, kNoIndex)};
  record.mFaceIndices = {IndexList{0, 1, 2}};
  MeshTrackerPtr tracker(new MeshTracker(record));
  const std::unique_ptr<Mesh> result = assembler.build(0, tracker);
  ASSERT_TRUE(result);
  const IndexList& layer = result->mVertexLayers[0];
  const uint32_t middle = vertexAt(*result, Vector3<double>(1, 0.5, 0));
  ASSERT_NE(middle, kNoIndex);
  EXPECT_EQ(layer[vertexAt(*result, Vector3<double>(1, 0, 0))], 11u) << "root vertex 1 keeps the root's layer";
  EXPECT_GE(layer[middle], 18u) << "the inserted vertex got a new tracker vertex";
  const ComponentTracker& component = *tracker->mMeshInfos[0].mComponentTracker;
  ASSERT_LT(layer[middle], component.mVertexInfos.size());
  EXPECT_EQ(component.mVertexInfos[layer[middle]].mPosition, Vector3<double>(1, 0.5, 0));
  EXPECT_FALSE(component.mEdgeSplitTracker.mSplitEdges.empty()) << "the split is recorded";
}

TEST(TrackedMeshAssembler, TheOctreeGroupsSplitPointsAsThePairwiseSearch) {
  // 1000 points on one edge, some pairs within 0.0008.
  std::mt19937_64 rng(0x08014);
  std::uniform_real_distribution<double> t(0.0, 1.0);
  std::vector<Vector3<double>> points;
  for (int i = 0; i < 1000; ++i) {
    const double s = i % 7 == 0 && !points.empty() ? points.back().x + 0.0005 * t(rng) : t(rng);
    points.emplace_back(s, 2 * s, 0);
  }
  util::PointClusters pairwise, octree;
  util::findPointClustersPairwise(points, 0.0008, 0, 0, nullptr, pairwise);
  util::findPointClustersOctree(points, 0.0008, 0, 0, nullptr, octree);
  std::sort(pairwise.begin(), pairwise.end());
  std::sort(octree.begin(), octree.end());
  EXPECT_FALSE(pairwise.empty());
  EXPECT_EQ(pairwise, octree);
}

constexpr uint32_t kEdgeLayer = util::FaceIndexLayers::kEdgeTagLayer;
constexpr uint32_t kVertexLayer = util::FaceIndexLayers::kVertexTagLayer;
const util::Tag kA{0, 1}, kB{0, 2}, kC{0, 3};

/// Sets corner \p i of \p layer, adding the layer (all -1) when missing.
void setLayer(util::MeshFace& face, uint32_t layer, uint32_t i, uint32_t value) {
  if (!face.mIndexLayers.hasLayer(layer))
    face.mIndexLayers.fillLayer(layer, face.getCornerCount(), kNoIndex);
  face.mIndexLayers.at(layer, i) = value;
}

/// The tags of corner \p i's \p layer value of the record using the vertex
/// at \p p first, or an empty set.
util::TagSet cornerTags(const Mesh& mesh, const Vector3<double>& p, uint32_t layer, bool* found = nullptr) {
  const uint32_t v = vertexAt(mesh, p);
  for (const util::MeshFace& face : mesh.mFaces)
    for (uint32_t i = 0; i < face.getCornerCount(); ++i)
      if (face.mVertexIndices[i] == v && face.mIndexLayers.hasLayer(layer)) {
        if (found)
          *found = true;
        const uint32_t x = face.mIndexLayers.at(layer, i);
        return x == kNoIndex ? util::TagSet() : mesh.mTagSets[x];
      }
  return util::TagSet();
}

TEST(TrackedMeshAssembler, VertexTagsMergeAgainstTheRoot) {
  Mesh root = strip();
  const uint32_t ab = root.mTagSets.findOrAdd({kA, kB});
  setLayer(root.mFaces[2], kVertexLayer, 2, ab); // vertex 7 of quad 2
  TrackedMeshAssembler assembler(root, 1, false);
  Piece keeps = pieceOf(root, {2});
  keeps.mMesh.mTagSets = root.mTagSets;
  Piece changes = pieceOf(root, {2});
  changes.mMesh.mTagSets = root.mTagSets;
  changes.mMesh.mFaces[0].mIndexLayers.at(kVertexLayer, 2) = changes.mMesh.mTagSets.findOrAdd({kA, kC});
  // A vertex only this piece tags, without a root tag, keeps its tag.
  changes.mMesh.mFaces[0].mIndexLayers.at(kVertexLayer, 0) = changes.mMesh.mTagSets.findOrAdd({kB});
  assembler.addPiece(keeps.mMesh, keeps.mTracker);
  assembler.addPiece(changes.mMesh, changes.mTracker);
  const std::unique_ptr<Mesh> result = build(assembler);
  ASSERT_TRUE(result);
  EXPECT_EQ(cornerTags(*result, Vector3<double>(3, 1, 0), kVertexLayer), (util::TagSet{kA, kC}))
      << "b removed by one piece, c added by the other";
  EXPECT_EQ(cornerTags(*result, Vector3<double>(2, 0, 0), kVertexLayer), (util::TagSet{kB}));
}

TEST(TrackedMeshAssembler, EdgeTagsMergeAndFollowSplits) {
  Mesh root = strip();
  const uint32_t a = root.mTagSets.findOrAdd({kA});
  const uint32_t g = root.mTagSets.findOrAdd({kC});
  setLayer(root.mFaces[0], kEdgeLayer, 0, a); // edge 0-1
  setLayer(root.mFaces[0], kEdgeLayer, 1, g); // edge 1-5, shared with quad 1
  setLayer(root.mFaces[1], kEdgeLayer, 3, g);

  // The piece says nothing on edge 0-1: a goes, the face has -1 there.
  {
    TrackedMeshAssembler assembler(root, 1, false);
    Piece untagged = pieceOf(root, {0});
    untagged.mMesh.mTagSets = root.mTagSets;
    untagged.mMesh.mFaces[0].mIndexLayers.at(kEdgeLayer, 0) = kNoIndex;
    assembler.addPiece(untagged.mMesh, untagged.mTracker);
    const std::unique_ptr<Mesh> result = build(assembler);
    ASSERT_TRUE(result);
    bool found = false;
    EXPECT_TRUE(cornerTags(*result, Vector3<double>(0, 0, 0), kEdgeLayer, &found).empty());
    EXPECT_TRUE(found) << "the face keeps its layer, with -1";
  }
  // One piece splits edge 1-5 at its middle and tags both halves g; the
  // other face takes the vertex, both halves tagged g.
  {
    TrackedMeshAssembler assembler(root, 1, false);
    Piece cut = pieceOf(root, {0});
    cut.mMesh.mTagSets = root.mTagSets;
    const uint32_t s = static_cast<uint32_t>(cut.mMesh.mVertexCoords.size());
    cut.mMesh.mVertexCoords.emplace_back(1, 0.5, 0);
    cut.mMesh.mVertexLayers[0].push_back(s);
    cut.mTracker.mVertexInfos.push_back({kNoIndex, Vector3<double>(1, 0.5, 0)});
    cut.mTracker.mEdgeSplitTracker.addSplit(localOf(cut, 1), localOf(cut, 5), s, 0.5);
    util::MeshFace& face = cut.mMesh.mFaces[0];
    util::MeshFace rebuilt(
        IndexList{face.mVertexIndices[0], face.mVertexIndices[1], s, face.mVertexIndices[2], face.mVertexIndices[3]},
        face.mNormal);
    setLayer(rebuilt, kEdgeLayer, 0, a);
    setLayer(rebuilt, kEdgeLayer, 1, g);
    setLayer(rebuilt, kEdgeLayer, 2, g);
    face = rebuilt;
    Piece other = pieceOf(root, {1});
    other.mMesh.mTagSets = root.mTagSets;
    assembler.addPiece(cut.mMesh, cut.mTracker);
    assembler.addPiece(other.mMesh, other.mTracker);
    const std::unique_ptr<Mesh> result = build(assembler);
    ASSERT_TRUE(result);
    const uint32_t middle = vertexAt(*result, Vector3<double>(1, 0.5, 0));
    ASSERT_NE(middle, kNoIndex);
    int halves = 0;
    for (const util::MeshFace& f : result->mFaces) {
      const uint32_t n = f.getCornerCount();
      for (uint32_t i = 0; i < n; ++i)
        if (f.mVertexIndices[i] == middle || f.mVertexIndices[(i + 1) % n] == middle) {
          ASSERT_TRUE(f.hasIndexLayer10());
          const uint32_t x = f.mIndexLayers.at(kEdgeLayer, i);
          ASSERT_NE(x, kNoIndex);
          EXPECT_EQ(result->mTagSets[x], (util::TagSet{kC}));
          ++halves;
        }
    }
    EXPECT_EQ(halves, 4) << "two halves in each of the two faces";
  }
}

TEST(TrackedMeshAssembler, PointPiecesOfPointMeshesOnlyMapTheirTagSets) {
  Mesh root("points");
  root.mVertexCoords = {Vector3<double>(0, 0, 0), Vector3<double>(1, 0, 0)};
  root.mPoints = {util::MeshFace(0, Vector3<double>(0, 0, 1)), util::MeshFace(1, Vector3<double>(0, 0, 1))};
  root.mTagSets.findOrAdd({kA});
  Piece piece;
  piece.mMesh.mVertexCoords = {Vector3<double>(1, 0, 0)};
  piece.mMesh.mVertexLayers = {IndexList{0}};
  piece.mMesh.mPoints = {util::MeshFace(0, Vector3<double>(0, 0, 1))};
  piece.mMesh.mTagSets.findOrAdd({kB});
  piece.mMesh.mPoints[0].mTagSet = 0;
  piece.mTracker.mVertexInfos = {{1, Vector3<double>(1, 0, 0)}};
  TrackedMeshAssembler assembler(root, 3, false);
  assembler.addPiece(piece.mMesh, piece.mTracker);
  const std::unique_ptr<Mesh> result = build(assembler);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->mPoints.size(), 1u);
  EXPECT_EQ(result->mTagSets[result->mPoints[0].mTagSet], (util::TagSet{kB}));
  EXPECT_FALSE(result->mPoints[0].hasIndexLayer11());
}

TEST(TrackedMeshAssembler, MergeTagValuesKeepsAddedAndDropsRemovedTags) {
  util::TagSetTable table;
  const uint32_t ab = table.findOrAdd({kA, kB}), ac = table.findOrAdd({kA, kC}), b = table.findOrAdd({kB});
  struct Case {
    IndexList mList;
    uint32_t mRoot;
    util::TagSet mExpected;
  };
  const std::vector<Case> cases{
      {{ab, ac}, ab, {kA, kC}},      // b removed, c added
      {{}, ab, {kA, kB}},            // nothing said: the root's
      {{kNoIndex}, ab, {}},          // removed altogether
      {{b}, kNoIndex, {kB}},         // one value, no root: unchanged
      {{ab, kNoIndex}, ab, {}},      // a -1 removes every root tag
      {{ab, b}, kNoIndex, {kA, kB}}, // no root: the union
  };
  for (const Case& c : cases) {
    IndexList list = c.mList;
    TrackedMeshAssembler::mergeTagValues(list, c.mRoot, table);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0] == kNoIndex ? util::TagSet() : table[list[0]], c.mExpected);
  }
}

std::vector<double> sortedAreas(const Mesh& mesh) {
  std::vector<double> out;
  for (const util::MeshFace& face : mesh.mFaces)
    out.push_back(util::computeFaceArea(mesh.mVertexCoords, face, face.mNormal));
  std::sort(out.begin(), out.end());
  return out;
}

TEST(TrackedMeshAssembler, TheSlabsOfATrackedSplitRejoinIntoTheSplitRoot) {
  const GeometryAssetProxyRef proxy(
      new GeometryAssetProxy("box", new Mesh(vrdtest::boxMesh(Vector3<double>(0, 0, 0), Vector3<double>(3, 1, 1)))));
  std::vector<GeometryAssetProxyRef> slabs;
  SplitTrackingRecord record;
  util::splitMeshesAlongAxis(*proxy, Vector3<double>(3, 1, 1), 0, {1.0, 2.0}, slabs, &record);
  const MeshPartRecord& source = record.mSources[0];
  const Mesh splitRoot("split root", source.mCoords, source.mRecords, source.mHoles);

  for (const Vector3<double> move : {Vector3<double>(0, 0, 0), Vector3<double>(0, 0, 0.25)}) {
    TrackedMeshAssembler assembler(splitRoot, 1, false);
    // The vertex at (1, 0, 0) is shared by slabs 0 and 1; the move applies
    // in slab 0 only.
    const uint32_t shared = vertexAt(splitRoot, Vector3<double>(1, 0, 0));
    ASSERT_NE(shared, kNoIndex);
    std::vector<MeshTrackerPtr> trackers;
    for (size_t s = 0; s < slabs.size(); ++s) {
      MeshTrackerPtr tracker(new MeshTracker(record.mSlabs[s]));
      for (size_t k = 0; k < slabs[s]->mMeshes.size(); ++k) {
        Mesh& piece = *slabs[s]->mMeshes[k];
        MeshTracker::transformMeshVertices(tracker, k, piece, util::Matrix<double>());
        ComponentTracker& component = *tracker->mMeshInfos[k].mComponentTracker;
        if (s == 0)
          for (ComponentTracker::VertexInfo& info : component.mVertexInfos)
            if (info.mRootVertexIndex == shared)
              info.mPosition += move;
        assembler.addPiece(piece, component);
      }
      trackers.push_back(tracker);
    }
    const std::unique_ptr<Mesh> result = build(assembler);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->mFaces.size(), splitRoot.mFaces.size());
    // No two vertices within 0.0008: every split vertex once.
    for (size_t a = 0; a < result->mVertexCoords.size(); ++a)
      for (size_t b = a + 1; b < result->mVertexCoords.size(); ++b)
        ASSERT_GT((result->mVertexCoords[a] - result->mVertexCoords[b]).length(), 0.0008);
    if (move.z == 0.0) {
      EXPECT_EQ(sortedAreas(*result), sortedAreas(splitRoot));
      EXPECT_NEAR(cuttest::signedVolume(*result), 3.0, 1e-12);
    } else {
      EXPECT_NE(vertexAt(*result, Vector3<double>(1, 0, 0.25)), kNoIndex) << "moved once";
      EXPECT_EQ(vertexAt(*result, Vector3<double>(1, 0, 0)), kNoIndex);
    }
  }
}

} // namespace
