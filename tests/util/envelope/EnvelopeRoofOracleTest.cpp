//===- util/envelope/EnvelopeRoofOracleTest.cpp - Against CGAL's skeleton -===//
//
// With one angle and base 0 the envelope of any footprint is the straight
// skeleton roof clipped at H; CGAL's skeleton of the same ring gives its
// volume independently.
//
//===----------------------------------------------------------------------===//
#include "util/envelope/Envelope.h"

#include "CgalRoofVolumeOracle.h"
#include "util/envelope/EnvelopeFixtures.h"
#include "util/skeleton/ThreadedRuns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

namespace {

using namespace vrdtest::envelope;
using Ring = std::vector<std::pair<double, double>>;

/// L, U, T, cross and star footprints of random sizes (fixed seed), each
/// counter-clockwise.
std::vector<Ring> nonConvexCorpus(size_t count) {
  std::mt19937 random(1006);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const auto size = [&](double lo, double hi) { return lo + (hi - lo) * unit(random); };
  std::vector<Ring> corpus;
  for (size_t c = 0; c < count; ++c) {
    // The declarators are evaluated left to right, so w and h are drawn before the bounds of a and
    // b use them. The upper bound w / 2 - 0.5 keeps two arms of width a from meeting: with w = 8,
    // a is at most 3.5 and the gap of the U stays at least 1 wide.
    const double w = size(8, 20), h = size(8, 20), a = size(2, w / 2 - 0.5), b = size(2, h / 2 - 0.5);
    Ring ring;
    switch (c % 5) {
    case 0: ring = {{0, 0}, {w, 0}, {w, b}, {a, b}, {a, h}, {0, h}}; break;                         // L
    case 1: ring = {{0, 0}, {w, 0}, {w, h}, {w - a, h}, {w - a, b}, {a, b}, {a, h}, {0, h}}; break; // U
    case 2: {
      // The stem is centred under the bar: w = 10 and a = 2 give x0 = 4 and x1 = 6.
      const double x0 = w / 2 - a / 2, x1 = w / 2 + a / 2;
      ring = {{x0, 0}, {x1, 0}, {x1, h - b}, {w, h - b}, {w, h}, {0, h}, {0, h - b}, {x0, h - b}}; // T
      break;
    }
    case 3: {
      const double x0 = w / 2 - a / 2, x1 = w / 2 + a / 2, y0 = h / 2 - b / 2, y1 = h / 2 + b / 2;
      ring = {{x0, 0}, {x1, 0}, {x1, y0}, {w, y0}, {w, y1}, {x1, y1},
              {x1, h}, {x0, h}, {x0, y1}, {0, y1}, {0, y0}, {x0, y0}}; // cross
      break;
    }
    default: {
      // The star has n tips, 5 to 11, and 2n corners that alternate between tip and inner corner.
      // Inner radii stay below the line joining neighbouring tips: even for n = 5 and tips at 8
      // that line passes at 8 * cos(36 degrees) = 6.47, above the largest inner radius of 6, so
      // the inner corners are reflex.
      const size_t n = 5 + c % 7;
      for (size_t i = 0; i < 2 * n; ++i) {
        const double angle = 3.141592653589793 * static_cast<double>(i) / static_cast<double>(n);
        const double r = i % 2 == 0 ? size(8, 12) : size(3, 6);
        ring.emplace_back(r * std::cos(angle), r * std::sin(angle));
      }
    }
    }
    corpus.push_back(ring);
  }
  return corpus;
}

TEST(EnvelopeRoofOracle, VolumesMatchTheClippedSkeletonRoof) {
  const std::vector<Ring> corpus = nonConvexCorpus(200);
  // A generator of its own keeps the angles and heights independent of how many numbers the corpus
  // drew.
  std::mt19937 random(20261228);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  size_t compared = 0;
  for (size_t c = 0; c < corpus.size(); ++c) {
    SCOPED_TRACE(c);
    const Ring& ring = corpus[c];
    // Angles run from 30 to 80 degrees and heights from 0.5 to 12.5, so low limits cut a flat top
    // while high ones can let the roof close below the limit.
    const double angle = 30 + 50 * unit(random);
    const double maxHeight = 0.5 + 12 * unit(random);
    const double expected = envelope_oracle::clippedRoofVolume(ring, angle, maxHeight);
    // The tolerance of the volume check below is relative, so it needs a positive reference
    // volume.
    ASSERT_GT(expected, 0.0);
    const util::Mesh lot = makeFootprint(ring);
    const std::vector<double> bases(ring.size(), 0.0), angles(ring.size(), angle);
    const EnvelopeRun run = runEnvelope(lot, maxHeight, bases, angles);
    ASSERT_TRUE(run.mResult);
    EXPECT_TRUE(isClosedAndConsistent(*run.mResult));
    // Vertices may leave the slab between the footprint and the maximum height only by rounding
    // below and by 8e-4 above.
    for (const auto& p : run.mResult->mVertexCoords) {
      EXPECT_GE(p.y, -1e-9);
      EXPECT_LE(p.y, maxHeight + 8e-4);
    }
    bool ok = false;
    countAutoTags(*run.mResult, ok);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(signedVolume(*run.mResult), expected, 1e-3 * expected);
    ++compared;
  }
  EXPECT_EQ(compared, corpus.size());
}

struct RoofCase {
  const char* mName;
  Ring mRing;
  double mAngle;
  double mMaxHeight;
};

// Both roofs close below their height limit. In the U the strip under the notch is 5.3 deep, so
// its edges meet at an inset of 2.65, a height of about 2.14 against a limit of 8. In the T the
// stem closes at about 4.03 and the bar at about 5.98, against 10.92.
TEST(EnvelopeRoofOracle, SectionEventsThatOnceLeftTheSurfaceOpen) {
  const RoofCase cases[] = {
      // A U whose narrow notch closes onto the outer bottom edge at two
      // points: both split points of that edge become corners of its face.
      {"notch touching one edge twice",
       {{0, 0}, {15.76, 0}, {15.76, 13.73}, {8.68, 13.73}, {8.68, 5.3}, {7.09, 5.3}, {7.09, 13.73}, {0, 13.73}},
       38.86,
       8.0},
      // A T whose stem closes first: its ridge ends on the bar's ridge at
      // the bar's closing height, where the section is a flat sliver.
      {"stem ridge ending on the bar ridge",
       {{4.193806, 0},
        {8.696546, 0},
        {8.696546, 11.80723},
        {12.890351, 11.80723},
        {12.890351, 18.489502},
        {0, 18.489502},
        {0, 11.80723},
        {4.193806, 11.80723}},
       60.820706,
       10.918058},
  };
  for (const RoofCase& k : cases) {
    SCOPED_TRACE(k.mName);
    const std::vector<double> bases(k.mRing.size(), 0.0), angles(k.mRing.size(), k.mAngle);
    const EnvelopeRun run = runEnvelope(makeFootprint(k.mRing), k.mMaxHeight, bases, angles);
    ASSERT_TRUE(run.mResult);
    EXPECT_TRUE(isClosedAndConsistent(*run.mResult));
    const double expected = envelope_oracle::clippedRoofVolume(k.mRing, k.mAngle, k.mMaxHeight);
    EXPECT_NEAR(signedVolume(*run.mResult), expected, 1e-3 * expected);
  }
}

TEST(EnvelopeRoofOracle, SameHeightRuleNeverActsOnTheCorpus) {
  const std::vector<Ring> corpus = nonConvexCorpus(200);
  util::EnvelopeSeams without;
  without.mWithoutSameHeightRule = true;
  for (size_t c = 0; c < corpus.size(); ++c) {
    SCOPED_TRACE(c);
    const util::Mesh lot = makeFootprint(corpus[c]);
    // The size and the value are both integers here, which still selects the vector's
    // count-and-value constructor. Angles cycle through 30 to 79 degrees.
    const std::vector<double> bases(corpus[c].size(), 0.0), angles(corpus[c].size(), 30 + (c % 50));
    const EnvelopeRun with = runEnvelope(lot, 0.5 + (c % 12), bases, angles);
    // The seams are global state reached through a pointer to a local. They are set for the second
    // run only and reset before the checks, so the next footprint's first run has the rule again
    // and no pointer outlives the object.
    util::setEnvelopeSeamsForTesting(&without);
    const EnvelopeRun plain = runEnvelope(lot, 0.5 + (c % 12), bases, angles);
    util::setEnvelopeSeamsForTesting(nullptr);
    // Equal bytes are a stricter demand than equal volume: a vertex that moved or changed its
    // place in the mesh would show.
    EXPECT_EQ(skeleton_threads::meshBytes(with.mResult.get()), skeleton_threads::meshBytes(plain.mResult.get()));
    EXPECT_EQ(with.mWarnings, plain.mWarnings);
  }
}

} // namespace
