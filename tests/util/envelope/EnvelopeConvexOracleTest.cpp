//===- util/envelope/EnvelopeConvexOracleTest.cpp - Against scipy's hull --===//
//
// Over a convex footprint the envelope is the convex polyhedron
// {0 <= y <= H, d_i >= 0, d_i tan a_i >= y - b_i}, d_i the inward distance
// from edge i's line: scipy intersects those half-spaces independently.
//
//===----------------------------------------------------------------------===//
#include "util/envelope/Envelope.h"

#include "support/PythonOracle.h"
#include "util/FaceMeasures.h"
#include "util/envelope/EnvelopeFixtures.h"
#include "util/skeleton/ThreadedRuns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

namespace {

using namespace vrdtest::envelope;

// Reads one whitespace-separated stream: the case count, then per case n, the ring as x z pairs, n
// angles, n bases, H, m and m vertices. Half-spaces are rows (a, b) with a·v + b <= 0; a vertical
// edge gets only its wall row, as its tangent is unbounded. The linear program finds the centre of
// the largest inscribed ball, the interior point HalfspaceIntersection needs. Each case answers
// four numbers: the hull volume, the worst distance of an envelope vertex from the hull surface,
// the worst distance of a hull corner from its nearest envelope vertex, and the lost-edge flag.
constexpr const char* kHullScript = R"PY(
import sys
import numpy as np
from scipy.optimize import linprog
from scipy.spatial import ConvexHull, HalfspaceIntersection

data = sys.stdin.read().split()
pos = 0
def take(k):
    global pos
    values = [float(v) for v in data[pos:pos + k]]
    pos += k
    return values

out = []
cases = int(take(1)[0])
for _ in range(cases):
    n = int(take(1)[0])
    xz = np.array(take(2 * n)).reshape(n, 2)
    angles = take(n)
    bases = take(n)
    H = take(1)[0]
    m = int(take(1)[0])
    verts = np.array(take(3 * m)).reshape(m, 3)
    area = 0.0
    for i in range(n):
        a, b = xz[i], xz[(i + 1) % n]
        area += a[0] * b[1] - b[0] * a[1]
    rows = [[0, -1, 0, 0], [0, 1, 0, -H]]
    for i in range(n):
        p, q = xz[i], xz[(i + 1) % n]
        e = (q - p) / np.linalg.norm(q - p)
        inward = np.array([-e[1], e[0]]) if area > 0 else np.array([e[1], -e[0]])
        c = inward[0] * p[0] + inward[1] * p[1]
        rows.append([-inward[0], 0, -inward[1], c])
        if abs(angles[i] - 90) > 1e-9:
            t = np.tan(np.radians(angles[i]))
            rows.append([-t * inward[0], 1, -t * inward[1], -bases[i] + t * c])
    A = np.array(rows, dtype=float)
    norms = np.linalg.norm(A[:, :3], axis=1)
    lp = linprog(np.array([0, 0, 0, -1.0]), A_ub=np.hstack([A[:, :3], norms[:, None]]), b_ub=-A[:, 3],
                 bounds=[(None, None)] * 3 + [(0, None)])
    hs = HalfspaceIntersection(A, lp.x[:3])
    hull = ConvexHull(hs.intersections)
    eq = hull.equations
    worst_env = 0.0
    for v in verts:
        vals = eq[:, :3] @ v + eq[:, 3]
        worst_env = max(worst_env, abs(vals.max()))
    worst_hull = 0.0
    for h in hull.points[hull.vertices]:
        worst_hull = max(worst_hull, np.min(np.linalg.norm(verts - h, axis=1)))
    # An edge whose vertical wall closes below its base height: the sweep
    # loses the edge there, while its sloped half-space still cuts the hull.
    lost = 0
    corners = hull.points[hull.vertices]
    for i in range(n):
        if bases[i] <= 8e-4 or abs(angles[i] - 90) <= 1e-9:
            continue
        p, q = xz[i], xz[(i + 1) % n]
        e = (q - p) / np.linalg.norm(q - p)
        inward = np.array([-e[1], e[0]]) if area > 0 else np.array([e[1], -e[0]])
        d = (corners[:, 0] - p[0]) * inward[0] + (corners[:, 2] - p[1]) * inward[1]
        wall = corners[np.abs(d) < 1e-7]
        t = np.tan(np.radians(angles[i]))
        slope = np.abs(corners[:, 1] - bases[i] - t * d) < 1e-7
        if (len(wall) == 0 or wall[:, 1].max() < bases[i] - 1e-6) and slope.sum() >= 3:
            lost = 1
    out.append('%r %r %r %d' % (hull.volume, worst_env, worst_hull, lost))
print(' '.join(out))
)PY";

// One convex footprint. Entry i of mAngles and mBases belongs to the edge from corner i to corner
// i + 1, so the three vectors have the same length.
struct ConvexCase {
  std::vector<std::pair<double, double>> mRing;
  std::vector<double> mAngles;
  std::vector<double> mBases;
  double mMaxHeight = 0;
};

// Builds the same corpus at every call, since the seed is fixed. The oracle test names cases 50
// and 56 and expects ten lost edges, so adding, dropping or reordering a draw here invalidates
// those numbers.
std::vector<ConvexCase> convexCorpus(size_t count) {
  std::mt19937 random(20261228);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<ConvexCase> corpus;
  for (size_t c = 0; c < count; ++c) {
    ConvexCase k;
    // Gives 3 to 12 corners: a draw of 0.47 becomes 4 and so 7 corners.
    const size_t n = 3 + static_cast<size_t>(unit(random) * 10) % 10;
    // The gaps are shares of the full turn. Each lies between 0.4 and 1.4 before scaling, which
    // keeps neighbouring corners apart: even with twelve corners the smallest share is above 0.4 /
    // 15.8, about 9 degrees.
    std::vector<double> gaps(n);
    double total = 0;
    for (double& g : gaps)
      total += (g = 0.4 + unit(random));
    const double radius = 5 + 10 * unit(random), squash = 0.5 + 0.5 * unit(random);
    const double phase = 6.283185307179586 * unit(random), cx = 100 * unit(random) - 50, cy = 100 * unit(random) - 50;
    double angle = phase;
    for (size_t i = 0; i < n; ++i) {
      // Corners lie on an ellipse with half-axes radius and radius * squash, which is then turned
      // by phase and moved to (cx, cy). Points taken in angular order on an ellipse always form a
      // convex ring, which the half-space description requires.
      const double x = radius * std::cos(angle), y = radius * squash * std::sin(angle);
      k.mRing.emplace_back(cx + x * std::cos(phase) - y * std::sin(phase),
                           cy + x * std::sin(phase) + y * std::cos(phase));
      // The angle only grows, so the ring is counter-clockwise as makeFootprint expects.
      angle += gaps[i] / total * 6.283185307179586;
    }
    k.mMaxHeight = 1 + 19 * unit(random);
    for (size_t i = 0; i < n; ++i) {
      // The second draw happens only when the first is at least 0.2, so the number of draws per
      // edge varies. About a fifth of the edges are vertical, the rest lie between 30 and 90
      // degrees.
      k.mAngles.push_back(unit(random) < 0.2 ? 90.0 : 30 + 60 * unit(random));
      // A base is zero or below half the maximum height, so the cap is always above every base:
      // with a cap of 10 the bases stay under 5.
      k.mBases.push_back(unit(random) < 0.3 ? 0.0 : k.mMaxHeight / 2 * unit(random));
    }
    corpus.push_back(std::move(k));
  }
  return corpus;
}

/// The three checks every envelope over a horizontal footprint passes.
void checkEnvelope(const util::Mesh& lot, const util::Mesh& envelope, double maxHeight) {
  // Closedness comes first because the signed volume means something only for a closed mesh; its
  // positive sign then shows that the faces point outward.
  EXPECT_TRUE(isClosedAndConsistent(envelope));
  EXPECT_GT(signedVolume(envelope), 0.0);
  for (const auto& p : envelope.mVertexCoords) {
    EXPECT_GE(p.y, -1e-9);
    EXPECT_LE(p.y, maxHeight + 8e-4);
  }
  bool ok = false;
  const auto counts = countAutoTags(envelope, ok);
  EXPECT_TRUE(ok);
  // Stops before at(20), which would throw on a missing tag. ASSERT returns from this helper only,
  // so the calling test goes on.
  ASSERT_EQ(counts.count(20), 1u);
  EXPECT_EQ(counts.at(20), 1);
  for (const util::MeshFace& face : envelope.mFaces) {
    bool footprintTag = false;
    if (autoTagOf(envelope, face, footprintTag) != 20)
      continue;
    // The bottom must be the footprint's only face again, with the same corner count and area; a
    // merged or split corner would show here.
    const util::MeshFace& source = lot.mFaces[0];
    EXPECT_EQ(face.getCornerCount(), source.getCornerCount());
    EXPECT_NEAR(util::computeFaceArea(envelope.mVertexCoords, face, face.mNormal),
                util::computeFaceArea(lot.mVertexCoords, source, source.mNormal), 1e-9);
  }
}

// Runs in two passes: the first builds all envelopes and writes them into one input text, the
// second compares the answers of a single Python run. Results are stored in corpus order, so index
// c means the same case in both passes.
TEST(EnvelopeConvexOracle, VolumesAndVerticesMatchTheHalfspaceHull) {
  VRD_REQUIRE_PYTHON_MODULE("scipy.spatial", "python3-scipy");
  const std::vector<ConvexCase> corpus = convexCorpus(200);
  std::vector<std::unique_ptr<util::Mesh>> results;
  std::string input = std::to_string(corpus.size()) + " ";
  for (size_t c = 0; c < corpus.size(); ++c) {
    SCOPED_TRACE(c);
    const ConvexCase& k = corpus[c];
    const util::Mesh lot = makeFootprint(k.mRing);
    EnvelopeRun run = runEnvelope(lot, k.mMaxHeight, k.mBases, k.mAngles);
    ASSERT_TRUE(run.mResult);
    checkEnvelope(lot, *run.mResult, k.mMaxHeight);
    input += std::to_string(k.mRing.size()) + " ";
    // Takes the lot's coordinates, not the ring's, because makeFootprint negates the second one.
    // The script thus sees a clockwise ring and picks the inward side from the sign of its area.
    for (const auto& p : lot.mVertexCoords)
      vrdtest::appendOracleNumbers(input, std::vector<double>{p.x, p.z});
    vrdtest::appendOracleNumbers(input, k.mAngles);
    vrdtest::appendOracleNumbers(input, k.mBases);
    vrdtest::appendOracleNumbers(input, std::vector<double>{k.mMaxHeight});
    input += std::to_string(run.mResult->mVertexCoords.size()) + " ";
    for (const auto& p : run.mResult->mVertexCoords)
      vrdtest::appendOracleNumbers(input, std::vector<double>{p.x, p.y, p.z});
    results.push_back(std::move(run.mResult));
  }
  const std::vector<double> answers = vrdtest::parseOracleNumbers(vrdtest::runPython(kHullScript, input));
  // Guards the indexing below: case c owns answers 4c to 4c + 3, so case 2 reads 8 to 11.
  ASSERT_EQ(answers.size(), 4 * corpus.size());
  size_t lostEdges = 0;
  for (size_t c = 0; c < corpus.size(); ++c) {
    SCOPED_TRACE(c);
    const double volume = answers[4 * c];
    if (answers[4 * c + 3] != 0.0) {
      // The sweep only drops the lost edge's half-space: never less volume.
      ++lostEdges;
      EXPECT_GT(signedVolume(*results[c]), volume * (1 - 1e-3));
      continue;
    }
    // Cases 50 and 56 miss a hull corner by 0.0018 and 0.0029: within the
    // ring repair's 0.0064, which merges events closer than that.
    const bool mergedEvents = c == 50 || c == 56;
    // The tolerance is relative: a volume of 500 may differ by 0.05, or by 0.5 in the two merged
    // cases.
    EXPECT_NEAR(signedVolume(*results[c]), volume, (mergedEvents ? 1e-3 : 1e-4) * volume);
    // The two distances complement each other: this one finds envelope vertices off the hull,
    // inside or outside, and the next one finds hull corners the envelope lacks.
    EXPECT_LE(answers[4 * c + 1], 1e-3);
    EXPECT_LE(answers[4 * c + 2], mergedEvents ? 0.0064 : 1e-3);
  }
  // The fixed seed's corpus has this many; the others are compared in full.
  EXPECT_EQ(lostEdges, 10u);
  std::printf("convex oracle: %zu of %zu cases lose an edge below its base height\n", lostEdges, corpus.size());
}

// Runs each case with the rule on and off and wants identical bytes and warnings, with no
// tolerance.
TEST(EnvelopeConvexOracle, SameHeightRuleNeverActsOnTheCorpus) {
  util::EnvelopeSeams without;
  without.mWithoutSameHeightRule = true;
  for (const ConvexCase& k : convexCorpus(200)) {
    const util::Mesh lot = makeFootprint(k.mRing);
    const EnvelopeRun with = runEnvelope(lot, k.mMaxHeight, k.mBases, k.mAngles);
    // The seam holds for later runs until it is reset, so it must be cleared before the next case
    // computes its reference, and before the local it points to ends.
    util::setEnvelopeSeamsForTesting(&without);
    const EnvelopeRun plain = runEnvelope(lot, k.mMaxHeight, k.mBases, k.mAngles);
    util::setEnvelopeSeamsForTesting(nullptr);
    EXPECT_EQ(skeleton_threads::meshBytes(with.mResult.get()), skeleton_threads::meshBytes(plain.mResult.get()));
    EXPECT_EQ(with.mWarnings, plain.mWarnings);
  }
}

} // namespace
