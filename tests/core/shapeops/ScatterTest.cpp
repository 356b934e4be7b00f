//===- tests/core/shapeops/ScatterTest.cpp - scatter's points --------------===//
//
// The count checks and distributions of scatter on a fixture's shape:
// scope points against a Python replay of the generator (numpy float32 and
// glibc's logf), surface and volume points by their properties, the
// closest-point search by a table, the error texts.
//
//===----------------------------------------------------------------------===//
#include "core/shapeops/Scatter.h"

#include "ScatterOracle.h"

#include "support/MeshFixtures.h"
#include "support/PythonOracle.h"
#include "support/ShapeOpsFixture.h"

#include "core/tracking/GTNNewAsset.h"
#include "core/tracking/GTNode.h"

#include "util/GeometryUtils.h"
#include "util/Mesh.h"
#include "util/RuntimeErrorST.h"
#include "util/Triangulator.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace scattertest {

using ShapeOps::ScatterOutcome;
using ShapeOps::ScatterPoints;
using util::Vector3;
using V = Vector3<double>;
using vrdtest::ShapeOpsFixture;

constexpr uint32_t kSeed = 4321;

/// The replay for the fixture's shape.
std::vector<double> replayShape(const Shape& shape, int n, const char* kind, const V& mean = V(), const V& dev = V()) {
  scatteroracle::ReplayJob job;
  job.state = shape.mRandom.mState;
  job.hasSpare = shape.mRandom.mHasSpare;
  job.spare = shape.mRandom.mSpare;
  job.size = shape.mScopeSize;
  job.position = shape.mScopePosition;
  job.rotation = shape.mScopeRotation;
  return scatteroracle::replay(job, n, kind, mean, dev);
}

struct ScatterFixture : ShapeOpsFixture {
  ScatterFixture() {
    shape().mRandom.seed(kSeed);
    shape().mScopeSize = V(10, 5, 3);
    shape().mScopePosition = V(1, 2, 3);
    shape().mScopeRotation = V(30, 45, 0);
  }
  ScatterOutcome run(int32_t domain, double count, bool uniform, int32_t mean = ShapeOps::MEAN_CENTER,
                     int32_t scale = ShapeOps::REL, double deviation = ShapeOps::kScatterDefaultDeviation) {
    return ShapeOps::distributeScatterPoints(processor(), domain, count, uniform, mean, scale, deviation, points);
  }
  /// Gives the shape \p mesh as its geometry with the scope fitted to it.
  void setGeometry(const util::Mesh& mesh) {
    shape().setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("test", new util::Mesh(mesh))));
    shape().mScopePosition = V(0, 0, 0);
    shape().mScopeRotation = V(0, 0, 0);
    shape().fitScopeToGeometry(false);
  }
  ScatterPoints points;
};

/// The record texts without the method prefix only: the count warnings
/// name the operation themselves.
std::vector<std::wstring> fullTexts(Processor& processor) {
  std::vector<std::wstring> texts;
  for (const auto& record : processor.mErrors) {
    const size_t method = record->message.find(L"] ");
    texts.push_back(method == std::wstring::npos ? record->message : record->message.substr(method + 2));
  }
  return texts;
}

void expectOracle(ScatterFixture& f, const std::vector<double>& oracle, size_t n) {
  ASSERT_EQ(oracle.size(), 3 * n + 3);
  ASSERT_EQ(f.points.mPoints.size(), n);
  for (size_t i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(f.points.mPoints[i][k], oracle[3 * i + k], 1e-12) << "point " << i << " axis " << k;
  EXPECT_EQ(f.shape().mRandom.mState, static_cast<uint32_t>(oracle[3 * n]));
  EXPECT_EQ(f.shape().mRandom.mHasSpare, static_cast<int32_t>(oracle[3 * n + 1]));
}

// Test the counts: ties to even, zero and negative warnings, the width
// limit (and 1e12, which would overflow a conversion), NaN as zero; a
// refused count draws nothing.
TEST(Scatter, CountsAreRoundedAndBounded) {
  const std::wstring zero = L"Processor::scatter(): number of points is zero, aborting execution.";
  const std::wstring negative = L"Processor::scatter(): number of points is negative, aborting execution.";
  const std::wstring wide =
      L"Processor::scatter(): number of points exceeds the maximum derivation width (100000), aborting execution.";
  const struct {
    double count;
    std::wstring message;
    size_t points;
  } cases[] = {{0.4, zero, 0},      {-0.6, negative, 0},
               {2.5, L"", 2},       {3.5, L"", 4},
               {1e12, wide, 0},     {100001, wide, 0},
               {-1e12, negative, 0}, {std::numeric_limits<double>::quiet_NaN(), zero, 0}};
  for (const auto& c : cases) {
    ScatterFixture f;
    const ScatterOutcome outcome = f.run(ShapeOps::DOMAIN_SCOPE, c.count, true);
    EXPECT_EQ(f.points.mPoints.size(), c.points) << c.count;
    if (c.message.empty()) {
      EXPECT_EQ(outcome, ScatterOutcome::kPoints);
      EXPECT_TRUE(f.messages().empty()) << c.count;
    } else {
      EXPECT_EQ(outcome, ScatterOutcome::kNoCount);
      EXPECT_EQ(fullTexts(f.processor()), std::vector<std::wstring>{c.message}) << c.count;
      EXPECT_EQ(f.shape().mRandom.mState, kSeed) << c.count;
    }
  }
}

// Test the exact scope points of a rotated 10 x 5 x 3 scope: uniform, the
// plain gaussian (centre, 0.16 x size) and gaussian around the bottom with
// a relative deviation of 0.2, against the replay within 1e-12.
TEST(Scatter, ScopePointsEqualTheReplay) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  {
    ScatterFixture f;
    const std::vector<double> oracle = replayShape(f.shape(), 10, "uniform");
    ASSERT_EQ(f.run(ShapeOps::DOMAIN_SCOPE, 10, true), ScatterOutcome::kPoints);
    expectOracle(f, oracle, 10);
    EXPECT_TRUE(f.points.mNormals.empty());
  }
  {
    ScatterFixture f;
    const std::vector<double> oracle = replayShape(f.shape(), 5, "normal", V(5, 0, 1.5), V(2, 1, 0.6));
    ASSERT_EQ(f.run(ShapeOps::DOMAIN_SCOPE, 5, false, ShapeOps::MEAN_BOTTOM, ShapeOps::REL, 0.2),
              ScatterOutcome::kPoints);
    expectOracle(f, oracle, 5);
  }
  {
    ScatterFixture f;
    const std::vector<double> oracle = replayShape(f.shape(), 7, "normal", V(5, 2.5, 1.5), V(1.6, 0.8, 0.48));
    ASSERT_EQ(f.run(ShapeOps::DOMAIN_SCOPE, 7, false), ScatterOutcome::kPoints);
    expectOracle(f, oracle, 7);
  }
}

// Test a scope of height 0: uniform points within 1e-5 of its xz plane;
// gaussian around the bottom gives y = 0 without a draw, which the replay
// (skipping that draw) matches point for point and in the final state; a
// cached second value is used first.
TEST(Scatter, FlatScopesAndTheCachedValue) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  {
    ScatterFixture f;
    f.shape().mScopeSize = V(10, 0, 10);
    f.shape().mScopeRotation = V(0, 0, 0);
    ASSERT_EQ(f.run(ShapeOps::DOMAIN_SCOPE, 3, true), ScatterOutcome::kPoints);
    for (const V& p : f.points.mPoints) {
      EXPECT_GE(p.y - 2.0, 0.0);
      EXPECT_LE(p.y - 2.0, 1e-5);
    }
  }
  {
    ScatterFixture f;
    f.shape().mScopeSize = V(10, 0, 3);
    const std::vector<double> oracle = replayShape(f.shape(), 6, "normal", V(5, 0, 1.5), V(2, 0, 0.6));
    ASSERT_EQ(f.run(ShapeOps::DOMAIN_SCOPE, 6, false, ShapeOps::MEAN_BOTTOM, ShapeOps::REL, 0.2),
              ScatterOutcome::kPoints);
    expectOracle(f, oracle, 6);
  }
  {
    ScatterFixture f;
    f.shape().mRandom.mHasSpare = 1;
    f.shape().mRandom.mSpare = 0.25;
    const std::vector<double> oracle = replayShape(f.shape(), 3, "normal", V(5, 0, 1.5), V(2, 1, 0.6));
    ASSERT_EQ(f.run(ShapeOps::DOMAIN_SCOPE, 3, false, ShapeOps::MEAN_BOTTOM, ShapeOps::REL, 0.2),
              ScatterOutcome::kPoints);
    expectOracle(f, oracle, 3);
  }
}

// Test the redraw limit on a unit scope with a deviation of 1e6: the first
// draw and 10,000 redraws are tested, one more is made, then the error.
// Draws alternate between a new pair and its cached second value, so the
// 10,002nd draw leaves the state of 5,001 pairs with no cached value.
TEST(Scatter, NormalDrawStopsAtTheRedrawLimit) {
  ShapeOpsFixture f;
  f.shape().mRandom.seed(kSeed);
  RandomGenerator replayed = f.shape().mRandom;
  for (int k = 0; k < 10002; ++k)
    replayed.normal(0.5, 1e6);
  try {
    ShapeOps::distributeScatterPoints(f.processor(), ShapeOps::DOMAIN_SCOPE, 1, false, ShapeOps::MEAN_CENTER,
                                      ShapeOps::ABS, 1e6, *std::make_unique<ScatterPoints>());
    FAIL() << "no error";
  } catch (const util::RuntimeErrorST& e) {
    EXPECT_NE(std::string(e.what()).find("normalRandInScope() : MAX_ITER reached, aborting!!"), std::string::npos);
  }
  EXPECT_EQ(f.shape().mRandom.mState, replayed.mState);
  EXPECT_EQ(f.shape().mRandom.mHasSpare, 0);
  RandomGenerator fewer = f.shape().mRandom;
  fewer.mState = kSeed;
  fewer.mHasSpare = 0;
  for (int k = 0; k < 10000; ++k)
    fewer.normal(0.5, 1e6);
  EXPECT_NE(fewer.mState, replayed.mState);
}

bool strictlyInside(const V& p, const V& lo, const V& hi) {
  return p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y && p.z > lo.z && p.z < hi.z;
}

/// The distance from \p p to the nearest face of the axis-aligned faces of
/// \p mesh (each face's box: a flat rectangle).
double distanceToBoxFaces(const util::Mesh& mesh, const V& p) {
  double best = std::numeric_limits<double>::infinity();
  for (const util::MeshFace& face : mesh.mFaces) {
    V lo(1e300, 1e300, 1e300), hi(-1e300, -1e300, -1e300);
    for (const uint32_t v : face.mVertexIndices)
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], mesh.mVertexCoords[v][k]);
        hi[k] = std::max(hi[k], mesh.mVertexCoords[v][k]);
      }
    double d2 = 0;
    for (int k = 0; k < 3; ++k) {
      const double d = p[k] < lo[k] ? lo[k] - p[k] : (p[k] > hi[k] ? p[k] - hi[k] : 0.0);
      d2 += d * d;
    }
    best = std::min(best, std::sqrt(d2));
  }
  return best;
}

// Test the volume: a closed box keeps every point strictly inside; an open
// box falls back to its surface with both warnings; a closed sheet that
// encloses nothing ends after the bounded tries, uniform and gaussian.
TEST(Scatter, VolumePointsAndTheirFallbacks) {
  const util::Mesh box = vrdtest::boxMesh(V(0, 0, 0), V(4, 2, 3));
  {
    ScatterFixture f;
    f.setGeometry(box);
    ASSERT_EQ(f.run(ShapeOps::DOMAIN_VOLUME, 200, true), ScatterOutcome::kPoints);
    ASSERT_EQ(f.points.mPoints.size(), 200u);
    for (const V& p : f.points.mPoints)
      EXPECT_TRUE(strictlyInside(p, V(0, 0, 0), V(4, 2, 3))) << p.x << " " << p.y << " " << p.z;
    EXPECT_TRUE(f.messages().empty());
    ASSERT_EQ(f.run(ShapeOps::DOMAIN_VOLUME, 100, false), ScatterOutcome::kPoints);
    for (const V& p : f.points.mPoints)
      EXPECT_TRUE(strictlyInside(p, V(0, 0, 0), V(4, 2, 3)));
  }
  util::Mesh open = box;
  open.mFaces.pop_back();
  open.invalidateCaches();
  {
    ScatterFixture f;
    f.setGeometry(open);
    ASSERT_EQ(f.run(ShapeOps::DOMAIN_VOLUME, 50, true), ScatterOutcome::kPoints);
    EXPECT_EQ(f.messages(), (std::vector<std::wstring>{L"Geometry is not closed, can not distribute in volume.",
                                                        L"Uniform distribution in volume failed, defaulting to surface."}));
    EXPECT_FALSE(f.points.mPoints.empty());
    EXPECT_EQ(f.points.mNormals.size(), f.points.mPoints.size());
    for (const V& p : f.points.mPoints)
      EXPECT_LT(distanceToBoxFaces(open, p), 1e-9);
  }
  const util::Mesh sheet = vrdtest::meshOf({V(0, 0, 0), V(2, 0, 0), V(2, 2, 0), V(0, 2, 0)}, {{0, 1, 2, 3}, {3, 2, 1, 0}});
  ASSERT_TRUE(sheet.isClosedSurface());
  {
    ScatterFixture f;
    f.setGeometry(sheet);
    ASSERT_EQ(f.run(ShapeOps::DOMAIN_VOLUME, 3, true), ScatterOutcome::kPoints);
    EXPECT_EQ(f.messages(),
              std::vector<std::wstring>{L"Uniform distribution in volume failed, defaulting to surface."});
    EXPECT_FALSE(f.points.mPoints.empty());
    for (const V& p : f.points.mPoints)
      EXPECT_NEAR(p.z, 0.0, 1e-12);
  }
  {
    ScatterFixture f;
    f.setGeometry(sheet);
    ASSERT_EQ(f.run(ShapeOps::DOMAIN_VOLUME, 3, false), ScatterOutcome::kPoints);
    EXPECT_EQ(f.messages(),
              (std::vector<std::wstring>{
                  L"distributeInVolumeNormal() : did not find point inside volume - check mean and stddev.",
                  L"Normal distribution in volume failed, defaulting to surface."}));
    ASSERT_EQ(f.points.mPoints.size(), 3u);
    for (const V& p : f.points.mPoints)
      EXPECT_NEAR(p.z, 0.0, 1e-12);
  }
}

// Test uniform surface points: in triangle order (of the triangulation the
// distribution works on), each on its triangle with that triangle's normal.
TEST(Scatter, SurfacePointsComeInTriangleOrder) {
  ScatterFixture f;
  f.setGeometry(vrdtest::boxMesh(V(0, 0, 0), V(4, 2, 3)));
  ASSERT_EQ(f.run(ShapeOps::DOMAIN_SURFACE, 300, true), ScatterOutcome::kPoints);
  ASSERT_EQ(f.points.mNormals.size(), f.points.mPoints.size());
  util::Triangulator triangulator;
  const util::Mesh box = vrdtest::boxMesh(V(0, 0, 0), V(4, 2, 3));
  const std::unique_ptr<util::Mesh> triangles = triangulator.triangulateMesh(box, nullptr, false);
  size_t last = 0;
  for (size_t i = 0; i < f.points.mPoints.size(); ++i) {
    const V& p = f.points.mPoints[i];
    size_t found = triangles->mFaces.size();
    for (size_t t = last; t < triangles->mFaces.size() && found == triangles->mFaces.size(); ++t) {
      const util::MeshFace& face = triangles->mFaces[t];
      const V& a = triangles->mVertexCoords[face.mVertexIndices[0]];
      const V& b = triangles->mVertexCoords[face.mVertexIndices[1]];
      const V& c = triangles->mVertexCoords[face.mVertexIndices[2]];
      const V n = (b - a).cross(c - a);
      const double area = n.length();
      const double wa = (b - p).cross(c - p).dot(n) / (area * area);
      const double wb = (c - p).cross(a - p).dot(n) / (area * area);
      const double off = std::fabs((p - a).dot(n)) / area;
      if (off < 1e-9 && wa > -1e-12 && wb > -1e-12 && wa + wb < 1 + 1e-12)
        found = t;
    }
    ASSERT_LT(found, triangles->mFaces.size()) << "point " << i << " is not on a triangle at or after " << last;
    EXPECT_NEAR((f.points.mNormals[i] - triangles->mFaces[found].mNormal).length(), 0.0, 1e-12);
    last = found;
  }
}

// Test 20,000 surface points over four triangles of areas 1 : 2 : 3 : 4
// against the area weights with scipy's chi-square test (fixed seed).
TEST(Scatter, SurfacePointsFollowTheAreas) {
  VRD_REQUIRE_PYTHON_MODULE("scipy", "python3-scipy");
  std::vector<V> coords;
  std::vector<util::IndexList> faces;
  for (int k = 0; k < 4; ++k) {
    const double x = 3.0 * k;
    const uint32_t v = static_cast<uint32_t>(coords.size());
    coords.insert(coords.end(), {V(x, 0, 0), V(x, 0, -2.0 * (k + 1)), V(x + 1, 0, 0)});
    faces.push_back({v, v + 1, v + 2});
  }
  ScatterFixture f;
  f.setGeometry(vrdtest::meshOf(coords, faces));
  ASSERT_EQ(f.run(ShapeOps::DOMAIN_SURFACE, 20000, true), ScatterOutcome::kPoints);
  int counts[4] = {0, 0, 0, 0};
  for (const V& p : f.points.mPoints)
    ++counts[std::min(3, std::max(0, static_cast<int>(std::floor(p.x / 3.0))))];
  std::ostringstream input;
  input << counts[0] << " " << counts[1] << " " << counts[2] << " " << counts[3];
  const std::string script = "import sys\nfrom scipy.stats import chisquare\n"
                             "c = [int(x) for x in sys.stdin.read().split()]\nn = sum(c)\n"
                             "print(repr(chisquare(c, [n * k / 10.0 for k in (1, 2, 3, 4)]).pvalue))\n";
  const std::vector<double> p = vrdtest::parseOracleNumbers(vrdtest::runPython(script, input.str()));
  ASSERT_EQ(p.size(), 1u);
  EXPECT_GT(p[0], 0.001) << input.str();
  EXPECT_GT(f.points.mPoints.size(), 19900u); // equal values are one point; few coincide
}

// Test the failures: no triangles (no mesh, or only edges), zero area and a
// domain outside 0-2, each followed by "scatter failed".
TEST(Scatter, FailuresReportTheDistribution) {
  const std::wstring failed = L"scatter failed";
  util::Mesh edges("edges");
  edges.mVertexCoords = {V(0, 0, 0), V(1, 1, 1)};
  edges.mLines.push_back(util::MeshFace({0, 1}));
  const util::Mesh tiny = vrdtest::meshOf({V(0, 0, 0), V(1e-5, 0, 0), V(0, 0, -1e-5)}, {{0, 1, 2}});
  struct Case {
    const char* what;
    const util::Mesh* geometry;
    int32_t domain;
    bool uniform;
    std::vector<std::wstring> messages;
  };
  const std::wstring surface = L"distributeOnSurfaceUniform() : no triangulated geometry!";
  const Case cases[] = {
      {"surface, no mesh", nullptr, ShapeOps::DOMAIN_SURFACE, true, {surface, failed}},
      {"surface, edges", &edges, ShapeOps::DOMAIN_SURFACE, true, {surface, failed}},
      {"volume, no mesh",
       nullptr,
       ShapeOps::DOMAIN_VOLUME,
       true,
       {L"distributeInVolumeUniform() : no triangulated geometry!",
        L"Uniform distribution in volume failed, defaulting to surface.", surface, failed}},
      {"surface normal, no mesh",
       nullptr,
       ShapeOps::DOMAIN_SURFACE,
       false,
       {L"distributeOnSurfaceNormal() : no triangulated geometry!", failed}},
      {"volume normal, no mesh",
       nullptr,
       ShapeOps::DOMAIN_VOLUME,
       false,
       {L"distributeInVolumeNormal() : no triangulated geometry!",
        L"Normal distribution in volume failed, defaulting to surface.",
        L"distributeOnSurfaceNormal() : no triangulated geometry!", failed}},
      {"zero area",
       &tiny,
       ShapeOps::DOMAIN_SURFACE,
       true,
       {L"distributeOnSurfaceUniform() : triangulated geometry has zero area!", failed}},
      {"domain 3", &tiny, 3, true, {failed}},
      {"domain -1, normal", &tiny, -1, false, {failed}},
  };
  for (const Case& c : cases) {
    ScatterFixture f;
    if (c.geometry)
      f.setGeometry(*c.geometry);
    else
      f.shape().setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("none", std::vector<util::Mesh*>{})));
    EXPECT_EQ(f.run(c.domain, 5, c.uniform), ScatterOutcome::kFailed) << c.what;
    EXPECT_EQ(f.messages(), c.messages) << c.what;
    EXPECT_TRUE(f.points.mPoints.empty()) << c.what;
  }
}

// Test the closest-point table: along the normal inside a triangle, nearest
// to an edge, nearest to a corner, and a tie that keeps the first triangle.
TEST(Scatter, ClosestPointOnMesh) {
  // Two triangles in y = 0 facing up, the second a copy moved by x + 3.
  const util::Mesh mesh = vrdtest::meshOf({V(0, 0, 0), V(0, 0, -2), V(2, 0, 0), V(3, 0, 0), V(3, 0, -2), V(5, 0, 0)},
                                          {{0, 2, 1}, {3, 5, 4}});
  ASSERT_NEAR(mesh.mFaces[0].mNormal.y, 1.0, 1e-15);
  const struct {
    const char* what;
    V p;
    V point;
    double normalY;
  } cases[] = {
      {"inside along the normal", V(0.5, 4, -0.5), V(0.5, 0, -0.5), 1.0},
      {"nearest to an edge", V(1, 1, 1), V(1, 0, 0), 1.0},
      {"nearest to a corner", V(-1, 0.5, 1), V(0, 0, 0), 1.0},
      {"tie keeps the first", V(2.5, 0, 0), V(2, 0, 0), 1.0},
  };
  for (const auto& c : cases) {
    V point, normal;
    ASSERT_TRUE(ShapeOps::closestPointOnMesh(mesh, c.p, point, normal)) << c.what;
    EXPECT_NEAR((point - c.point).length(), 0.0, 1e-12) << c.what;
    EXPECT_NEAR(normal.y, c.normalY, 1e-12) << c.what;
  }
  // The tie: (2.5, 0, 0) is 0.5 from corner 2 of the first and corner 3 of
  // the second; the first stays.
  V point, normal;
  ShapeOps::closestPointOnMesh(mesh, V(2.5, 0, 0), point, normal);
  EXPECT_EQ(point, V(2, 0, 0));
  EXPECT_FALSE(ShapeOps::closestPointOnMesh(util::Mesh("empty"), V(0, 0, 0), point, normal));
}

// Test the tree search against the literal scan, bit for bit: a
// triangulated grid with points above its corners and edges (ties between
// many triangles), and a seeded soup of triangles, tiny ones among them.
TEST(Scatter, ClosestPointSearchEqualsTheScan) {
  util::Triangulator triangulator;
  const std::unique_ptr<util::Mesh> grid = triangulator.triangulateMesh(vrdtest::quadGridMesh(12), nullptr, false);
  util::Mesh soup("soup");
  std::mt19937 random(1229);
  std::uniform_real_distribution<double> coordinate(-3.0, 3.0), size(1e-4, 1.5);
  for (int t = 0; t < 400; ++t) {
    const V c(coordinate(random), coordinate(random), coordinate(random));
    const double r = t % 10 == 0 ? 1e-4 : size(random);
    const uint32_t v = static_cast<uint32_t>(soup.mVertexCoords.size());
    for (int k = 0; k < 3; ++k)
      soup.mVertexCoords.push_back(c + V(coordinate(random), coordinate(random), coordinate(random)) * (r / 3.0));
    soup.mFaces.emplace_back(util::IndexList{v, v + 1, v + 2});
  }
  soup.updateFaceNormals();
  for (const util::Mesh* mesh : {grid.get(), &soup}) {
    const ShapeOps::ClosestPointSearch search(*mesh);
    std::vector<V> queries;
    for (int i = -2; i <= 26; ++i)
      for (int j = -2; j <= 26; ++j)
        queries.emplace_back(i / 24.0, j / 24.0, (i + j) % 3 - 1.0);
    for (int k = 0; k < 3000; ++k)
      queries.emplace_back(coordinate(random), coordinate(random), coordinate(random));
    for (const V& q : queries) {
      V scanPoint, scanNormal, treePoint, treeNormal;
      const bool scanned = ShapeOps::closestPointOnMesh(*mesh, q, scanPoint, scanNormal);
      ASSERT_EQ(search.find(q, treePoint, treeNormal), scanned);
      EXPECT_EQ(treePoint, scanPoint) << q.x << " " << q.y << " " << q.z;
      EXPECT_EQ(treeNormal, scanNormal) << q.x << " " << q.y << " " << q.z;
    }
  }
}

// Test that scattering the same shape twice gives the same points.
TEST(Scatter, SameShapeSamePoints) {
  for (const int32_t domain : {ShapeOps::DOMAIN_SCOPE, ShapeOps::DOMAIN_SURFACE, ShapeOps::DOMAIN_VOLUME})
    for (const bool uniform : {true, false}) {
      ScatterFixture a, b;
      a.run(domain, 40, uniform);
      b.run(domain, 40, uniform);
      ASSERT_EQ(a.points.mPoints.size(), b.points.mPoints.size());
      for (size_t i = 0; i < a.points.mPoints.size(); ++i)
        EXPECT_EQ(a.points.mPoints[i], b.points.mPoints[i]) << domain << " " << uniform << " " << i;
      EXPECT_EQ(a.shape().mRandom.mState, b.shape().mRandom.mState);
    }
}

// Test the children of surface points with a counting successor: a point
// geometry loaded once, zero size, the point as position, a rotation that
// turns (0, 1, 0) into the point's normal, seeds from the advanced parent
// state; under tracking the parent starts a new asset and every child gets
// a node below the parent's new node.
TEST(Scatter, ChildrenOfThePoints) {
  ScatterFixture f;
  f.setGeometry(vrdtest::boxMesh(V(0, 0, 0), V(4, 2, 3)));
  f.shape().mScopeRotation = V(10, 20, 30);
  const auto root = std::make_shared<GTNode>(MeshTrackerPtr(new MeshTracker()));
  f.shape().setGTNode(root);
  ASSERT_EQ(f.run(ShapeOps::DOMAIN_SURFACE, 25, true), ScatterOutcome::kPoints);
  const uint32_t before = f.shape().mRandom.mState;
  std::vector<uint32_t> seeds;
  std::vector<V> positions, rotations;
  std::vector<std::shared_ptr<GTNode>> nodes;
  std::vector<const GeometryAssetProxy*> geometries;
  ShapeOps::deriveScatteredShapes(f.processor(), f.points, 7, [&](Shape& child, int32_t opSeq) {
    EXPECT_EQ(opSeq, 7);
    EXPECT_EQ(child.mScopeSize, V(0, 0, 0));
    seeds.push_back(child.mRandom.mSeed);
    positions.push_back(child.mScopePosition);
    rotations.push_back(child.mScopeRotation);
    nodes.push_back(child.mGTNode);
    geometries.push_back(child.mGeometry.get());
  });
  const size_t n = f.points.mPoints.size();
  ASSERT_EQ(seeds.size(), n);
  uint32_t state = before;
  for (size_t i = 0; i < n; ++i) {
    state = (4096u * state + 150889u) % 714025u;
    EXPECT_EQ(seeds[i], (state + 188179u) % 714025u) << i;
    EXPECT_EQ(positions[i], f.points.mPoints[i]);
    util::Matrix<double> rotation;
    util::rotationMatrixXYZ(rotation, rotations[i].x, rotations[i].y, rotations[i].z);
    V up;
    rotation.transformDirection(up, V(0, 1, 0));
    EXPECT_NEAR((up - f.points.mNormals[i]).length(), 0.0, 1e-12) << i;
    EXPECT_EQ(geometries[i], geometries.front());
  }
  EXPECT_EQ(f.shape().mRandom.mState, state);
  EXPECT_EQ(geometries.front()->mName, "builtin:point");
  // root -> new asset -> the parent's node -> one node per child.
  ASSERT_EQ(root->mChildren.size(), 1u);
  ASSERT_NE(dynamic_cast<GTNNewAsset*>(root->mChildren[0].get()), nullptr);
  ASSERT_EQ(root->mChildren[0]->mChildren.size(), 1u);
  const std::shared_ptr<GTNode> parentNode = root->mChildren[0]->mChildren[0];
  EXPECT_EQ(f.shape().mGTNode, parentNode);
  EXPECT_EQ(parentNode->mChildren, nodes);
}

} // namespace scattertest
