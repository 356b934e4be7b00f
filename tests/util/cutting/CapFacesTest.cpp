//===- util/cutting/CapFacesTest.cpp - Closing the opening of a cut -------===//
#include "util/cutting/CapFaces.h"
#include "support/MeshChecks.h"
#include "support/MeshFixtures.h"
#include "util/FaceMeasures.h"
#include "util/Mesh.h"
#include "util/mesh/EdgeSplitTracker.h"
#include "util/mesh/MeshPartRecord.h"
#include "util/mesh/PrimitiveMeshes.h"

#include <boost/dynamic_bitset.hpp>

#include <gtest/gtest.h>

#include <random>

namespace {

/// Both sides of a cut of every face with one split tracker, as the mesh
/// cutter runs it: the kept side stays in \p mesh, the other side's faces
/// go to \p other (over the same vertices); each side's changed faces and
/// the on-cut vertices (distance 0 or created by the cut).
struct TwoSides {
  util::IndexList keptChanged, otherChanged;
  std::vector<util::MeshFace> other;
  boost::dynamic_bitset<uint32_t> onCut;
};

TwoSides cutAll(util::Mesh& mesh, const std::vector<double>& d) {
  TwoSides sides;
  EdgeSplitTracker splits;
  const uint32_t faceCount = static_cast<uint32_t>(mesh.mFaces.size());
  const size_t vertexCount = mesh.mVertexCoords.size();
  for (uint32_t c = 0; c < faceCount; ++c) {
    const size_t faces = mesh.mFaces.size(), others = sides.other.size();
    if (!mesh.cutFace(c, mesh.mFaces[c].mVertexIndices, d, sides.other, &splits))
      continue;
    if (mesh.mFaces[c].getCornerCount() > 0)
      sides.keptChanged.push_back(c);
    for (size_t f = faces; f < mesh.mFaces.size(); ++f)
      sides.keptChanged.push_back(static_cast<uint32_t>(f));
    for (size_t f = others; f < sides.other.size(); ++f)
      sides.otherChanged.push_back(static_cast<uint32_t>(f));
  }
  sides.onCut.resize(vertexCount);
  for (size_t v = 0; v < vertexCount; ++v)
    sides.onCut[v] = d[v] == 0.0;
  sides.onCut.resize(mesh.mVertexCoords.size(), true);
  return sides;
}

std::vector<double> belowY(const util::Mesh& mesh, double y) {
  std::vector<double> d;
  for (const util::Vector3<double>& p : mesh.mVertexCoords)
    d.push_back(y - p.y);
  return d;
}

// Test that a closed box cut across gets one four-sided cap per side over
// the four new vertices, no vertex copied, each facing out of its side.
TEST(AddCapFaces, BoxGetsOneCapPerSide) {
  util::Mesh mesh = vrdtest::boxMesh({0, 0, 0}, {1, 1, 1});
  TwoSides sides = cutAll(mesh, belowY(mesh, 0.5));
  ASSERT_EQ(mesh.mVertexCoords.size(), 12u);
  util::Mesh other("other", mesh.mVertexCoords, sides.other);
  const size_t keptFaces = mesh.mFaces.size(), otherFaces = other.mFaces.size();
  boost::dynamic_bitset<uint32_t> otherOnCut = sides.onCut;
  mesh.addCapFaces(sides.keptChanged, 0.0008, sides.onCut, nullptr);
  other.addCapFaces(sides.otherChanged, 0.0008, otherOnCut, nullptr);
  for (util::Mesh* side : {&mesh, &other}) {
    const size_t before = side == &mesh ? keptFaces : otherFaces;
    ASSERT_EQ(side->mFaces.size(), before + 1);
    EXPECT_EQ(side->mVertexCoords.size(), 12u);
    const util::MeshFace& cap = side->mFaces.back();
    ASSERT_EQ(cap.getCornerCount(), 4u);
    for (const uint32_t v : cap.mVertexIndices)
      EXPECT_GE(v, 8u);
    EXPECT_NEAR(cap.mNormal.y, side == &mesh ? 1.0 : -1.0, 1e-12);
    EXPECT_TRUE(vrdtest::checkMeshInvariants(*side));
  }
  // The kept half is a closed box again.
  EXPECT_TRUE(mesh.isClosedSurface());
}

// Test that a box with a square shaft cut across the shaft gets two caps
// per side, the inner one facing the other way and listed as a hole of the
// outer one.
TEST(AddCapFaces, ShaftGivesAnOuterCapWithAHole) {
  util::DonutMesh donut;
  util::Mesh mesh(donut);
  TwoSides sides = cutAll(mesh, belowY(mesh, 0.5));
  const size_t before = mesh.mFaces.size();
  const util::IndexList holesBefore = mesh.mHoles;
  mesh.addCapFaces(sides.keptChanged, 0.0008, sides.onCut, nullptr);
  ASSERT_EQ(mesh.mFaces.size(), before + 2);
  const uint32_t first = static_cast<uint32_t>(before), second = first + 1;
  const auto isOuter = [&](uint32_t f) {
    return mesh.mVertexCoords[mesh.mFaces[f].mVertexIndices[0]].x < 0.1 ||
           mesh.mVertexCoords[mesh.mFaces[f].mVertexIndices[0]].x > 0.9;
  };
  const uint32_t outer = isOuter(first) ? first : second, inner = outer == first ? second : first;
  EXPECT_FALSE(isOuter(inner));
  EXPECT_NEAR(mesh.mFaces[outer].mNormal.y, 1.0, 1e-12);
  EXPECT_NEAR(mesh.mFaces[inner].mNormal.y, -1.0, 1e-12);
  util::IndexList expectedHoles = holesBefore;
  for (const uint32_t entry : {outer, inner, util::kNoIndex})
    expectedHoles.push_back(entry);
  EXPECT_EQ(mesh.mHoles, expectedHoles);
  EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh));
}

// Test the caps of a box whose sides have their own corners: the loop
// closes only within the tolerance, so the cap gets its own copies of the
// vertices, which join the on-cut set and a part record; a cap smaller than
// 1e-6 is dropped; a cap has one new normal and (0, 0) in every uv set in
// use.
TEST(AddCapFaces, LoopClosedByToleranceCopiesItsVertices) {
  util::Mesh mesh = vrdtest::boxWithSplitCorners();
  mesh.updateFaceNormals();
  mesh.mVertexNormals = {{0, 1, 0}};
  mesh.mUVSets[3] = {{0.5, 0.5}};
  mesh.mVertexLayers = {util::IndexList(mesh.mVertexCoords.size(), util::kNoIndex)};
  TwoSides sides = cutAll(mesh, belowY(mesh, 0.5));
  const size_t vertices = mesh.mVertexCoords.size(), faces = mesh.mFaces.size();
  MeshPartRecord record;
  record.mCoords.resize(3);
  record.mVertexLayer = {0, 1, 2};
  mesh.addCapFaces(sides.keptChanged, 0.0008, sides.onCut, &record);
  ASSERT_EQ(mesh.mFaces.size(), faces + 1);
  ASSERT_EQ(mesh.mVertexCoords.size(), vertices + 4);
  const util::MeshFace& cap = mesh.mFaces.back();
  for (const uint32_t v : cap.mVertexIndices)
    EXPECT_GE(v, vertices);
  EXPECT_EQ(sides.onCut.size(), vertices + 4);
  for (size_t v = vertices; v < vertices + 4; ++v)
    EXPECT_TRUE(sides.onCut[v]);
  // One new normal, the cap's own.
  ASSERT_EQ(mesh.mVertexNormals.size(), 2u);
  EXPECT_EQ(cap.mNormalIndices, (util::IndexList{1, 1, 1, 1}));
  EXPECT_NEAR(mesh.mVertexNormals[1].y, 1.0, 1e-12);
  ASSERT_TRUE(cap.mIndexLayers.hasLayer(3));
  EXPECT_FALSE(cap.mIndexLayers.hasLayer(0));
  EXPECT_EQ(mesh.mUVSets[3][cap.mIndexLayers.at(3, 0)].x, 0.0);
  // The record got the cap's vertices; they are linked through layer 0.
  ASSERT_EQ(record.mCoords.size(), 3u + mesh.mVertexCoords.size() - vertices);
  EXPECT_EQ(record.mVertexLayer.size(), record.mCoords.size());
  for (size_t v = vertices; v < mesh.mVertexCoords.size(); ++v) {
    ASSERT_NE(mesh.mVertexLayers[0][v], util::kNoIndex);
    EXPECT_EQ(record.mCoords[mesh.mVertexLayers[0][v]].y, mesh.mVertexCoords[v].y);
  }

  // A box 1e-4 wide has a cap of 1e-8: dropped.
  util::Mesh tiny = vrdtest::boxMesh({0, 0, 0}, {1e-4, 1e-4, 1e-4});
  TwoSides tinySides = cutAll(tiny, belowY(tiny, 0.5e-4));
  const size_t tinyFaces = tiny.mFaces.size();
  tiny.addCapFaces(tinySides.keptChanged, 1e-7, tinySides.onCut, nullptr);
  EXPECT_EQ(tiny.mFaces.size(), tinyFaces);
}

// Test that an opening of two faces meeting along the cut (2 segments)
// gets no cap.
TEST(AddCapFaces, TwoSegmentsGiveNoCap) {
  util::Mesh mesh = vrdtest::meshOf({{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {0.5, 1, 1}}, {{0, 1, 2}, {1, 0, 3}});
  boost::dynamic_bitset<uint32_t> onCut(4);
  onCut.set(0);
  onCut.set(1);
  mesh.addCapFaces({0, 1}, 0.0008, onCut, nullptr);
  EXPECT_EQ(mesh.mFaces.size(), 2u);
  EXPECT_EQ(onCut.size(), 4u);
}

/// The pool of one closed loop over vertices first, first + 1, ...
util::EdgeList loopOf(uint32_t first, uint32_t count) {
  util::EdgeList pool;
  for (uint32_t i = 0; i < count; ++i)
    pool.emplace_back(first + i, first + (i + 1) % count);
  return pool;
}

// Test the chaining: loops in order of their first segment in the pool, a
// chain closing part way returning its excess, and chains of 2 segments or
// fewer, or open ones, dropped.
TEST(ChainSegmentsToLoops, LoopsFromAPool) {
  const std::vector<util::Vector3<double>> coords(20);
  std::vector<util::EdgeList> loops;
  util::EdgeList two = loopOf(0, 2);
  util::chainSegmentsToLoops(coords, 0.0, two, loops);
  EXPECT_TRUE(loops.empty());

  // A triangle, a pair that closes on itself, an open chain and a square,
  // shuffled.
  util::EdgeList pool{{10, 11}, {0, 1}, {5, 6}, {11, 12}, {3, 4}, {1, 2}, {12, 13}, {6, 5}, {13, 10}, {2, 0}};
  util::chainSegmentsToLoops(coords, 0.0, pool, loops);
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_EQ(loops[0], (util::EdgeList{{10, 11}, {11, 12}, {12, 13}, {13, 10}}));
  EXPECT_EQ(loops[1], (util::EdgeList{{0, 1}, {1, 2}, {2, 0}}));

  // A chain that runs on past its closing point: the lead-in returns to the
  // pool and forms no loop of its own.
  util::EdgeList lasso{{7, 0}, {0, 1}, {1, 2}, {2, 0}};
  loops.clear();
  util::chainSegmentsToLoops(coords, 0.0, lasso, loops);
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_EQ(loops[0], (util::EdgeList{{0, 1}, {1, 2}, {2, 0}}));
}

} // namespace

namespace {

// Test that the indexed chaining yields the plain chaining's loops in the
// same order on random pools: loops and open chains with shuffled, reversed
// and repeated segments, lassos, and ends that meet only within the
// tolerance.
TEST(ChainSegmentsToLoops, IndexedFormMatchesThePlainScan) {
  std::mt19937 random(115);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int loopsFound = 0;
  for (int trial = 0; trial < 600; ++trial) {
    SCOPED_TRACE(trial);
    const uint32_t vertexCount = 4 + random() % 60;
    std::vector<util::Vector3<double>> coords;
    for (uint32_t v = 0; v < vertexCount; ++v)
      coords.emplace_back(unit(random), unit(random), unit(random));
    // Copies of vertices, exactly or almost at their place, so that ends
    // meet by the tolerance.
    for (uint32_t v = 0; v < vertexCount / 3; ++v) {
      util::Vector3<double> p = coords[random() % vertexCount];
      if (random() % 2)
        p.x += 1e-5;
      coords.push_back(p);
    }
    const uint32_t total = static_cast<uint32_t>(coords.size());
    util::EdgeList pool;
    const int pieces = 1 + random() % 6;
    for (int k = 0; k < pieces; ++k) {
      const uint32_t length = 1 + random() % 12;
      std::vector<uint32_t> path;
      for (uint32_t i = 0; i <= length; ++i)
        path.push_back(random() % total);
      if (random() % 3 != 0)
        path.back() = path.front(); // closed
      for (uint32_t i = 0; i < length; ++i)
        pool.emplace_back(path[i], path[i + 1]);
    }
    if (random() % 2)
      std::shuffle(pool.begin(), pool.end(), random);
    const double toleranceSquared = random() % 3 == 0 ? 0.0 : (random() % 2 ? 1e-8 : 0.01);
    util::EdgeList plainPool = pool, indexedPool = pool;
    std::vector<util::EdgeList> plain, indexed;
    util::chainSegmentsToLoops(coords, toleranceSquared, plainPool, plain);
    util::chainSegmentsToLoopsIndexed(coords, toleranceSquared, indexedPool, indexed);
    ASSERT_EQ(indexed, plain);
    loopsFound += static_cast<int>(plain.size());
  }
  EXPECT_GT(loopsFound, 300);
}

} // namespace
