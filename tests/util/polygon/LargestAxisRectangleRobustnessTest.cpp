//===- tests/util/polygon/LargestAxisRectangleRobustnessTest.cpp ----------===//
//
// The largest-rectangle search on a thousand awkward footprints: spikes,
// collinear runs, repeated points, holes a hair away from the boundary or
// from each other, and coordinates that are not numbers or do not fit. Each
// call must end and answer; under the sanitizer build a crash, an overflow
// or an out-of-range access fails here.
//
//===----------------------------------------------------------------------===//
#include "util/polygon/LargestAxisRectangle.h"

#include "RegionFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace largest_axis_rectangle_robustness_test {

using util::AxisRectangle2d;
using util::Vector2;
using Ring = vrdtest::RingPoints;

/// What a footprint may carry; repeated points and notches usually make the
/// search refuse it, so only some footprints get them.
struct Quirks {
  bool spikes, notches, collinearRuns, repeats;
};

/// A star-shaped ring about \p centre with radii around \p radius.
Ring awkwardStar(std::mt19937& random, const Vector2<double>& centre, double radius, int n, const Quirks& quirks) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Ring ring;
  for (int i = 0; i < n; ++i) {
    const double t = 6.283185307179586 * (i + 0.5 * unit(random)) / n;
    const double kind = unit(random);
    double r = radius * (0.6 + 0.4 * unit(random));
    if (quirks.spikes && kind < 0.08)
      r = radius * 1.6;
    else if (quirks.notches && kind < 0.12)
      r = radius * 0.2;
    const Vector2<double> p(centre.x + r * std::cos(t), centre.y + r * std::sin(t));
    if (quirks.collinearRuns && !ring.empty() && kind > 0.9) {
      const Vector2<double> q = ring.back();
      for (int k = 1; k <= 3; ++k)
        ring.push_back({q.x + (p.x - q.x) * k / 4.0, q.y + (p.y - q.y) * k / 4.0});
    }
    ring.push_back(p);
    if (quirks.repeats && kind > 0.97)
      ring.push_back(p);
  }
  return ring;
}

// Test that every call on a thousand awkward footprints ends without
// throwing, and that a true answer is a valid rectangle of positive area.
TEST(LargestAxisRectangleRobustness, AwkwardFootprintsEndAndAnswer) {
  std::mt19937 random(4300);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double kInf = std::numeric_limits<double>::infinity();
  int answered = 0;
  for (int i = 0; i < 1000; ++i) {
    const int n = std::uniform_int_distribution<int>(4, 300)(random);
    const Vector2<double> centre(200 * unit(random) - 100, 200 * unit(random) - 100);
    const int holeCount = std::uniform_int_distribution<int>(0, 3)(random);
    const Quirks quirks{unit(random) < 0.5, holeCount == 0 && unit(random) < 0.3, unit(random) < 0.5,
                        unit(random) < 0.2};
    Ring outer = awkwardStar(random, centre, 10, n, quirks);
    std::vector<Ring> holes;
    for (int k = 0; k < holeCount; ++k) {
      // Squares a hair from the centre row, so neighbours nearly touch.
      const double x = centre.x - 3 + 2.0001 * k, y = centre.y + 1e-4 * unit(random);
      holes.push_back({{x, y}, {x, y + 2}, {x + 2, y + 2}, {x + 2, y}});
    }
    const double poison = unit(random);
    if (poison < 0.03)
      outer[outer.size() / 2].x = kNaN;
    else if (poison < 0.06)
      outer[outer.size() / 3].y = -kInf;
    else if (poison < 0.09)
      outer[0].x = 1e300;
    SCOPED_TRACE(i);
    AxisRectangle2d best;
    bool found = false;
    ASSERT_NO_THROW(found = util::Polygon2DUtils::findLargestAxisRectangle(vrdtest::regionOf(outer, holes), best));
    if (found) {
      ++answered;
      EXPECT_TRUE(best.isValid());
      EXPECT_GT(best.area, 0);
    }
  }
  // Most footprints are usable; the search must not refuse them all.
  EXPECT_GT(answered, 500);
}

} // namespace largest_axis_rectangle_robustness_test
