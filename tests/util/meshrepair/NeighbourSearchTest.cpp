//===- tests/util/meshrepair/NeighbourSearchTest.cpp - Duplicate faces and edge collapse on hashes ===//
#include "util/Mesh.h"
#include "util/MeshEdges.h"
#include "util/meshrepair/EdgeKeySet.h"
#include "util/meshrepair/PairwiseSearch.h"

#include "CgalSoupOracle.h"
#include "support/MeshChecks.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <boost/dynamic_bitset.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <unordered_set>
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

// Runs \p step once with the plain pairwise search and once with the hashed
// one on copies of \p mesh; both must answer and leave the same.
template <typename Step> void expectSameAsPairwise(const Mesh& mesh, Step step) {
  Mesh pairwise(mesh), hashed(mesh);
  util::setPairwiseSearch(true);
  const uint64_t expected = step(pairwise);
  util::setPairwiseSearch(false);
  EXPECT_EQ(step(hashed), expected);
  EXPECT_EQ(cornersOf(hashed), cornersOf(pairwise));
  EXPECT_EQ(hashed.mVertexCoords, pairwise.mVertexCoords);
  EXPECT_TRUE(hashed.mTagSets == pairwise.mTagSets);
  EXPECT_TRUE(hashed.mHoles == pairwise.mHoles);
  std::vector<uint32_t> tagsHashed, tagsPairwise;
  for (const MeshFace& f : hashed.mFaces)
    tagsHashed.push_back(f.mTagSet);
  for (const MeshFace& f : pairwise.mFaces)
    tagsPairwise.push_back(f.mTagSet);
  EXPECT_EQ(tagsHashed, tagsPairwise);
  EXPECT_TRUE(checkMeshInvariants(hashed));
}

struct Soup {
  std::vector<V> mPoints;
  std::vector<IndexList> mFaces;
};

// Random polygons of 3 to 6 distinct corners over a small pool of points, so
// that many share vertices, plus planted duplicates: rotated copies,
// reversed copies and triples.
Soup randomSoupWithDuplicates(uint32_t seed, uint32_t pointCount, uint32_t faceCount) {
  std::mt19937 random(seed);
  Soup soup;
  std::uniform_real_distribution<double> coordinate(-1, 1);
  for (uint32_t i = 0; i < pointCount; ++i)
    soup.mPoints.emplace_back(coordinate(random), coordinate(random), coordinate(random));
  std::vector<uint32_t> pool(pointCount);
  for (uint32_t i = 0; i < pointCount; ++i)
    pool[i] = i;
  for (uint32_t f = 0; f < faceCount; ++f) {
    std::shuffle(pool.begin(), pool.end(), random);
    const uint32_t n = 3 + random() % 4;
    soup.mFaces.emplace_back(pool.begin(), pool.begin() + n);
    const uint32_t plant = random() % 6;
    IndexList copy = soup.mFaces.back();
    if (plant == 0 || plant == 2) {
      std::rotate(copy.begin(), copy.begin() + random() % n, copy.end());
      soup.mFaces.push_back(copy);
    }
    if (plant == 1 || plant == 2) {
      std::reverse(copy.begin(), copy.end());
      std::rotate(copy.begin(), copy.begin() + random() % n, copy.end());
      soup.mFaces.push_back(copy);
    }
  }
  std::shuffle(soup.mFaces.begin(), soup.mFaces.end(), random);
  return soup;
}

class DuplicateFacesOracle : public ::testing::TestWithParam<uint32_t> {};

TEST_P(DuplicateFacesOracle, RemovesAsManyFacesAsCgal) {
  const Soup soup = randomSoupWithDuplicates(GetParam(), 12, 60);
  std::vector<std::array<double, 3>> points;
  for (const V& p : soup.mPoints)
    points.push_back({p.x, p.y, p.z});
  std::vector<std::vector<uint32_t>> polygons;
  for (const IndexList& f : soup.mFaces)
    polygons.emplace_back(f.begin(), f.end());
  for (const bool sameOrientation : {true, false}) {
    Mesh mesh = meshOf(soup.mPoints, soup.mFaces);
    const uint64_t removed = mesh.removeDuplicateFaces(sameOrientation ? 1 : 2, false, nullptr);
    EXPECT_EQ(removed, vrdtest::cgalMergeDuplicatePolygons(points, polygons, sameOrientation)) << sameOrientation;
    EXPECT_EQ(mesh.mFaces.size(), soup.mFaces.size() - removed);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, DuplicateFacesOracle, ::testing::Range(1u, 21u));

struct DuplicateVariant {
  std::string mName;
  uint32_t mMode;
  bool mCompareAttributes;
  bool mSelection;
  bool mHoles = false;
};

class DuplicateFacesHashed : public ::testing::TestWithParam<DuplicateVariant> {};

TEST_P(DuplicateFacesHashed, MatchesThePairwiseSearch) {
  const DuplicateVariant& c = GetParam();
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    Soup soup = randomSoupWithDuplicates(seed, 8, 30);
    // A face passing a vertex twice, and tags whose merges must land in the
    // table in the same order.
    soup.mFaces.push_back({0, 1, 2, 0, 3, 4});
    Mesh mesh = meshOf(soup.mPoints, soup.mFaces);
    for (uint32_t f = 0; f < mesh.mFaces.size(); f += 3)
      mesh.mFaces[f].mTagSet = mesh.mTagSets.addTag(kNoIndex, util::Tag{0, f % 7});
    if (c.mCompareAttributes) {
      for (uint32_t k = 0; k < 4; ++k)
        mesh.mUVSets[0].emplace_back(k * 0.5, 0);
      for (uint32_t f = 0; f < mesh.mFaces.size(); ++f) {
        MeshFace& face = mesh.mFaces[f];
        IndexList uvs;
        for (uint32_t k = 0; k < face.getCornerCount(); ++k)
          uvs.push_back((face.mVertexIndices[k] + f % 2) % 4);
        face.mIndexLayers.setLayer(0, uvs.data(), face.getCornerCount());
      }
    }
    // Holes are never compared, but go with their outer face.
    for (uint32_t f = 0; c.mHoles && f + 1 < mesh.mFaces.size(); f += 5)
      mesh.mHoles.insert(mesh.mHoles.end(), {f, f + 1, kNoIndex});
    boost::dynamic_bitset<uint32_t> selection(mesh.mVertexCoords.size());
    for (uint32_t v = 0; v < selection.size(); v += 2)
      selection.set(v);
    SCOPED_TRACE(seed);
    expectSameAsPairwise(mesh, [&](Mesh& m) {
      boost::dynamic_bitset<uint32_t> s(selection);
      return m.removeDuplicateFaces(c.mMode, c.mCompareAttributes, c.mSelection ? &s : nullptr);
    });
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, DuplicateFacesHashed,
                         ::testing::Values(DuplicateVariant{"oppositeBothGo", 0, false, false},
                                           DuplicateVariant{"sameOrder", 1, false, false},
                                           DuplicateVariant{"eitherOrder", 2, false, false},
                                           DuplicateVariant{"eitherOrderAttributes", 2, true, false},
                                           DuplicateVariant{"sameOrderSelection", 1, false, true},
                                           DuplicateVariant{"oppositeBothGoHoles", 0, false, false, true},
                                           DuplicateVariant{"eitherOrderHoles", 2, false, false, true}),
                         [](const auto& info) { return info.param.mName; });

TEST(RemoveDuplicateFacesTest, AFacePassingAVertexTwiceIsNotItsOwnDuplicate) {
  for (const bool pairwise : {true, false}) {
    util::setPairwiseSearch(pairwise);
    Mesh mesh = meshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 0, 0}, {-1, -1, 0}}, {{0, 1, 2, 0, 3, 4}});
    for (const uint32_t mode : {0u, 1u, 2u})
      EXPECT_EQ(mesh.removeDuplicateFaces(mode, false, nullptr), 0u) << mode;
    EXPECT_EQ(mesh.mFaces.size(), 1u);
  }
  util::setPairwiseSearch(false);
}

// A jittered grid whose vertices sit in clusters of nearly coincident
// points, so that collapses chain through shared survivors.
Mesh clusteredGrid(uint32_t seed, uint32_t n) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> jitter(-4e-4, 4e-4);
  std::vector<V> coords;
  std::vector<IndexList> faces;
  for (uint32_t i = 0; i <= n; ++i)
    for (uint32_t j = 0; j <= n; ++j) {
      const bool tiny = random() % 3 == 0;
      coords.emplace_back((tiny ? i / 1000.0 : i) + jitter(random), (tiny ? j / 1000.0 : j) + jitter(random), 0);
    }
  for (uint32_t i = 0; i < n; ++i)
    for (uint32_t j = 0; j < n; ++j) {
      const uint32_t a = i * (n + 1) + j, b = a + n + 1;
      faces.push_back({a, b, b + 1});
      faces.push_back({a, b + 1, a + 1});
    }
  return meshOf(coords, faces);
}

TEST(RemoveZeroLengthEdgesTest, TheHashedSurvivorTestMatchesTheScan) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    Mesh mesh = clusteredGrid(seed, 8);
    const uint32_t tag = mesh.mTagSets.addTag(kNoIndex, util::Tag{0, 1});
    mesh.mFaces[seed % mesh.mFaces.size()].mTagSet = tag;
    expectSameAsPairwise(mesh, [](Mesh& m) { return m.removeZeroLengthEdges(2e-3); });
  }
  // A hub: a fan around vertex 0 whose last sector is split at vertex 1,
  // 1e-4 from the centre; the collapse meets the hub's edges again.
  std::vector<V> coords{{0, 0, 0}, {1e-4, -1e-5, 0}};
  std::vector<IndexList> faces;
  for (uint32_t k = 0; k < 40; ++k) {
    const double a = k * 6.283185307179586 / 40;
    coords.emplace_back(std::cos(a), std::sin(a), 0);
    if (k < 39)
      faces.push_back({0, 2 + k, 3 + k});
  }
  faces.insert(faces.end(), {{0, 41, 1}, {1, 41, 2}, {0, 1, 2}});
  expectSameAsPairwise(meshOf(coords, faces), [](Mesh& m) { return m.removeZeroLengthEdges(8e-4); });
}

// Fans of 300 sectors on a rim of radius 0.02 whose sectors alternate
// between two centres 1e-4 apart: the hub edge and most of the jittered rim
// collapse, so survivors gather long edge lists and the live-key table sees
// many removals and re-insertions.
TEST(RemoveZeroLengthEdgesTest, CollapsingRimsAroundAHubMatchTheScan) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    const uint32_t n = 300;
    std::vector<V> coords{{0, 0, 0}, {1e-4, 0, 0}};
    std::vector<IndexList> faces;
    for (uint32_t k = 0; k < n; ++k) {
      const double a = (k + jitter(random)) * 6.283185307179586 / n;
      coords.emplace_back(0.02 * std::cos(a), 0.02 * std::sin(a), 0);
    }
    for (uint32_t k = 0; k < n; ++k)
      faces.push_back({k % 2, 2 + k, 2 + (k + 1) % n});
    faces.push_back({0, 1, 2});
    expectSameAsPairwise(meshOf(coords, faces), [](Mesh& m) { return m.removeZeroLengthEdges(8e-4); });
  }
}

// The flat key set against std::unordered_set under random insertions and
// removals over a small key range (repeats, removals of absent keys, keys
// removed and inserted again), from a table sized for one key, so it grows
// and drops its removed marks many times.
TEST(EdgeKeySetTest, AnswersLikeAStandardSet) {
  std::mt19937_64 random(3);
  util::EdgeKeySet flat(1);
  std::unordered_set<uint64_t> plain;
  for (int step = 0; step < 40000; ++step) {
    const uint64_t key = util::edgeKey(uint32_t(random() % 60), uint32_t(1 + random() % 60));
    if (random() % 3 == 0) {
      flat.erase(key);
      plain.erase(key);
    } else {
      flat.insert(key);
      plain.insert(key);
    }
    ASSERT_EQ(flat.size(), plain.size()) << "step " << step;
    const uint64_t probe = util::edgeKey(uint32_t(random() % 60), uint32_t(1 + random() % 60));
    ASSERT_EQ(flat.contains(probe), plain.count(probe) != 0) << "step " << step;
  }
}

} // namespace
