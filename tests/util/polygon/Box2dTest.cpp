//===- tests/util/polygon/Box2dTest.cpp - Outcodes and segment rejection ---===//
#include "util/polygon/Box2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace box2dtest {

using util::Box2d;
using util::Vector2;

constexpr double kTolerance = 1e-5;

const Box2d kUnit{0.0, 0.0, 1.0, 1.0};

// Test that each side sets its bit at, beyond and within the tolerance of
// it, and that a point just farther inside sets none.
TEST(Box2d, OutcodesCountTheToleranceAsBeyond) {
  const struct {
    Vector2<double> p;
    uint32_t code;
  } cases[] = {
      {{0.5, 0.5}, 0},
      {{0.5, 0.0}, Box2d::kBottom},
      {{0.5, -3.0}, Box2d::kBottom},
      {{0.5, 0.5 * kTolerance}, Box2d::kBottom},
      {{0.5, 2.0 * kTolerance}, 0},
      {{1.0 - 0.5 * kTolerance, 0.5}, Box2d::kRight},
      {{0.5, 1.0}, Box2d::kTop},
      {{-1.0, 0.5}, Box2d::kLeft},
      {{-1.0, -1.0}, Box2d::kLeft | Box2d::kBottom},
      {{2.0, 2.0}, Box2d::kRight | Box2d::kTop},
      {{1.0, 0.0}, Box2d::kRight | Box2d::kBottom},
  };
  for (const auto& c : cases)
    EXPECT_EQ(kUnit.outcode(c.p, kTolerance), c.code) << c.p.x << ", " << c.p.y;
}

bool rejects(const Box2d& box, const Vector2<double>& p, const Vector2<double>& q) {
  return box.rejectsSegment(p, q, box.outcode(p, kTolerance), box.outcode(q, kTolerance));
}

// Test the table of segments: ends inside, along a side, across, and past a
// corner on either side of it, between opposite and between adjacent sides,
// including the 8e-4 slack at the corner.
TEST(Box2d, RejectsOnlySegmentsThatMissTheBox) {
  const struct {
    Vector2<double> p, q;
    bool rejected;
  } cases[] = {
      {{0.5, 0.5}, {5.0, 5.0}, false},   // one end inside
      {{1.0, 0.0}, {1.0, 1.0}, true},    // along the right side
      {{0.0, 0.0}, {0.0, 1.0}, true},    // along the left side
      {{-1.0, -1.0}, {-1.0, 3.0}, true}, // beyond the left side
      {{0.5, -1.0}, {0.5, 2.0}, false},  // straight across
      {{-1.0, 0.5}, {2.0, 0.5}, false},
      {{-1.0, -1.0}, {2.0, 2.0}, false},  // through both corners
      {{-0.5, 0.6}, {0.6, 1.7}, true},    // left to top, passing the corner outside
      {{-0.2, 0.5}, {0.5, 1.3}, false},   // left to top, cutting the corner
      {{1.2, 0.5}, {0.7, 1.3}, false},    // right to top, cutting the corner
      {{1.2, 0.5}, {1.01, 1.3}, true},    // right to top, passing the corner outside
            {{-1.0, 0.0}, {1.0, 1.5}, false},   // lower left to upper right, crosses
      {{-2.0, -0.1}, {1.2, 5.0}, true},   // lower left to upper right, passes above the corner
      {{-1.0, 0.0}, {1.0, 2.5}, true},    // passes above the upper left corner
      {{-0.5, -1.5}, {2.5, 1.4}, true},   // passes below the lower right corner
      {{-1.0, 1.0 + 5e-4 + 1.0}, {1.0 + 1.0, 2.0 + 5e-4 + 1.0}, true},
      {{-1.0, 0.0 + 2e-4}, {2.0, 3.0 + 2e-4}, false}, // through the corner within the slack
      {{2.0, -1.0}, {-1.0, 2.0 + 5e-4}, false},        // upper left and lower right, through a corner
  };
  for (const auto& c : cases)
    EXPECT_EQ(rejects(kUnit, c.p, c.q), c.rejected)
        << "(" << c.p.x << ", " << c.p.y << ") - (" << c.q.x << ", " << c.q.y << ")";
}

// The clipped part of the segment against the box shrunk by the tolerance,
// by Liang-Barsky: whether the segment reaches the box's interior.
bool meetsInterior(const Box2d& box, const Vector2<double>& p, const Vector2<double>& q, double inset) {
  double t0 = 0.0, t1 = 1.0;
  const double d[2] = {q.x - p.x, q.y - p.y};
  const double lo[2] = {box.mMinX + inset, box.mMinY + inset};
  const double hi[2] = {box.mMaxX - inset, box.mMaxY - inset};
  const double s[2] = {p.x, p.y};
  for (int a = 0; a < 2; ++a) {
    if (d[a] == 0.0) {
      if (s[a] <= lo[a] || s[a] >= hi[a])
        return false;
      continue;
    }
    double ta = (lo[a] - s[a]) / d[a], tb = (hi[a] - s[a]) / d[a];
    if (ta > tb)
      std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
  }
  return t0 < t1;
}

// Test on seeded random segments that no segment reaching into the box
// (shrunk by the tolerance and the corner slack) is ever rejected, and that
// segments entirely off one side, or missing the box grown by twice the
// slack, always are.
TEST(Box2d, NeverRejectsASegmentThatEntersTheBox) {
  std::mt19937 random(20261229);
  std::uniform_real_distribution<double> coordinate(-2.0, 3.0);
  const Box2d box{0.25, -0.5, 1.25, 0.5};
  int entering = 0, rejected = 0;
  for (int k = 0; k < 200000; ++k) {
    const Vector2<double> p{coordinate(random), coordinate(random)};
    const Vector2<double> q{coordinate(random), coordinate(random)};
    const bool r = rejects(box, p, q);
    if (meetsInterior(box, p, q, 2.0 * Box2d::kCornerSlack)) {
      ++entering;
      ASSERT_FALSE(r) << k;
    }
    const bool offOneSide = (p.x < box.mMinX && q.x < box.mMinX) || (p.x > box.mMaxX && q.x > box.mMaxX) ||
                            (p.y < box.mMinY && q.y < box.mMinY) || (p.y > box.mMaxY && q.y > box.mMaxY);
    if (offOneSide || !meetsInterior(box, p, q, -2.0 * Box2d::kCornerSlack)) {
      ASSERT_TRUE(r) << k;
    }
    rejected += r ? 1 : 0;
  }
  EXPECT_GT(entering, 10000);
  EXPECT_GT(rejected, 10000);
}

} // namespace box2dtest
