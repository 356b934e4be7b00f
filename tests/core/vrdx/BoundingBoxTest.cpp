//===- tests/core/vrdx/BoundingBoxTest.cpp - The extension API's box -------===//
#include "vrdx/BoundingBox.h"

#include "support/PythonOracle.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using vrdx::BoundingBox;
using Values = std::vector<double>;

const Values kEmptyMin{DBL_MAX, DBL_MAX, DBL_MAX};
const Values kEmptyMax{-DBL_MAX, -DBL_MAX, -DBL_MAX};

Values sizeOf(const BoundingBox& box) {
  Values size;
  box.getSize(size);
  return size;
}

// Test that a default box is empty, and that one point makes it a point box
// of size 0 that counts as modified.
TEST(BoundingBox, EmptyBoxBecomesAPointBox) {
  BoundingBox box;
  EXPECT_EQ(box.getMin(), kEmptyMin);
  EXPECT_EQ(box.getMax(), kEmptyMax);
  EXPECT_FALSE(box.isModified());

  box.add(1, 2, 3);
  EXPECT_EQ(box.getMin(), (Values{1, 2, 3}));
  EXPECT_EQ(box.getMax(), (Values{1, 2, 3}));
  EXPECT_EQ(sizeOf(box), (Values{0, 0, 0}));
  EXPECT_EQ(box.getDiameter(), 0.0);
  EXPECT_TRUE(box.isModified());
}

// Test that the getters of an empty box give what the arithmetic gives
// (callers test isModified first).
TEST(BoundingBox, EmptyBoxGettersAreInfinite) {
  const BoundingBox box;
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(box.getCenter(), (Values{-inf, -inf, -inf}));
  EXPECT_EQ(sizeOf(box), (Values{-inf, -inf, -inf}));
  EXPECT_EQ(box.getDiameter(), inf);
}

// Test the derived values of the box (0, 0, 0)-(2, 4, 6), built each way.
TEST(BoundingBox, DerivedValues) {
  const double lo[] = {0, 0, 0}, hi[] = {2, 4, 6};
  BoundingBox added;
  added.add(2, 0, 6);
  added.add(0, 4, 0);
  for (const BoundingBox& box : {BoundingBox(Values{0, 0, 0}, Values{2, 4, 6}), BoundingBox(lo, hi), added}) {
    EXPECT_EQ(box.getCenter(), (Values{1, 2, 3}));
    EXPECT_EQ(box.getCenterBottom(), (Values{1, 0, 3}));
    EXPECT_EQ(box.getMinMax(), (Values{0, 0, 0, 2, 4, 6}));
    EXPECT_EQ(sizeOf(box), (Values{2, 4, 6}));
    EXPECT_EQ(box.getDiameter(), std::sqrt(56.0));
  }
}

// Test that adding an empty box changes nothing, that adding a box to an
// empty one copies it, and that boxes grow per axis.
TEST(BoundingBox, AddingBoxes) {
  const BoundingBox a(Values{0, 1, 2}, Values{3, 4, 5});
  BoundingBox grown = a;
  grown.add(BoundingBox());
  EXPECT_EQ(grown.getMinMax(), a.getMinMax());

  BoundingBox empty;
  empty.add(a);
  EXPECT_EQ(empty.getMinMax(), a.getMinMax());

  grown.add(BoundingBox(Values{-1, 2, 3}, Values{2, 9, 4}));
  EXPECT_EQ(grown.getMinMax(), (Values{-1, 1, 2, 3, 9, 5}));
}

// Test which boxes count as modified: any of the six values off the empty
// box's, NaN included.
TEST(BoundingBox, IsModified) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    Values min, max;
    bool modified;
  };
  const Case cases[] = {
      {kEmptyMin, kEmptyMax, false},
      {{DBL_MAX, DBL_MAX, nan}, kEmptyMax, true},
      {kEmptyMin, {-DBL_MAX, nan, -DBL_MAX}, true},
      {{DBL_MAX, DBL_MAX, 0}, kEmptyMax, true},
      {kEmptyMin, {-DBL_MAX, -DBL_MAX, DBL_MAX}, true},
      // Only the first three count.
      {{DBL_MAX, DBL_MAX, DBL_MAX, 7}, {-DBL_MAX, -DBL_MAX, -DBL_MAX, 7}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BoundingBox(c.min, c.max).isModified(), c.modified) << c.min[2] << ' ' << c.max[1];
}

// Test that getSize replaces whatever the vector held, and that translate
// moves both corners.
TEST(BoundingBox, GetSizeAndTranslate) {
  BoundingBox box(Values{0, 1, 2}, Values{3, 4, 5});
  Values size{9, 9, 9, 9, 9};
  box.getSize(size);
  EXPECT_EQ(size, (Values{3, 3, 3}));

  box.translate({1, -1, 0.5, 100});
  EXPECT_EQ(box.getMinMax(), (Values{1, 0, 2.5, 4, 3, 5.5}));
}

// Test that the vector constructor, the copies and reset keep longer vectors
// whole, while the other operations touch the first three values only.
TEST(BoundingBox, LongerVectorsStayWhole) {
  BoundingBox box(Values{0, 0, 0, 7}, Values{1, 1, 1, 8});
  box.add(2, 2, 2);
  box.translate({1, 1, 1});
  EXPECT_EQ(box.getMin(), (Values{1, 1, 1, 7}));
  EXPECT_EQ(box.getMax(), (Values{3, 3, 3, 8}));

  BoundingBox copy;
  copy = box;
  EXPECT_EQ(copy.getMin().size(), 4u);
  copy.reset();
  EXPECT_EQ(copy.getMin(), (Values{DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX}));
  EXPECT_EQ(copy.getMax(), (Values{-DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX}));
  EXPECT_FALSE(copy.isModified());
  EXPECT_EQ(BoundingBox(box).getMax(), box.getMax());
}

// Test that vectors of fewer than three values are refused where they enter,
// and that a refused translation leaves the box as it was.
TEST(BoundingBox, ShortVectorsAreRefused) {
  const std::string text = "bounding box vectors need three values";
  EXPECT_EQ(vrdtest::thrownText<std::invalid_argument>([] { BoundingBox(Values{0, 0}, Values{1, 1, 1}); }), text);
  EXPECT_EQ(vrdtest::thrownText<std::invalid_argument>([] { BoundingBox(Values{0, 0, 0}, Values{}); }), text);
  BoundingBox box(Values{0, 1, 2}, Values{3, 4, 5});
  EXPECT_EQ(vrdtest::thrownText<std::invalid_argument>([&] { box.translate({1, 1}); }), text);
  EXPECT_EQ(box.getMinMax(), (Values{0, 1, 2, 3, 4, 5}));
}

bool withinOneUlp(double ours, double reference) {
  return ours == reference || std::nextafter(ours, reference) == reference;
}

// numpy's view of each point cloud: min, max, centre and diameter.
const char* const kBoxOracle = R"PY(
import sys
import numpy as np
for line in sys.stdin:
    p = np.array([float(x) for x in line.split()]).reshape(-1, 3)
    lo, hi = p.min(axis=0), p.max(axis=0)
    out = list(lo) + list(hi) + list((hi - lo) * 0.5 + lo) + [np.linalg.norm(hi - lo)]
    print(' '.join(repr(float(x)) for x in out))
)PY";

// Test that seeded random point clouds, added point by point, give numpy's
// min and max bit for bit and its centre and diameter within one ulp.
TEST(BoundingBoxOracle, PointCloudsEqualNumpy) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  std::mt19937_64 rng(1217);
  std::uniform_int_distribution<int> count(1, 40);
  std::uniform_real_distribution<double> scale(-12.0, 12.0);
  std::vector<BoundingBox> boxes;
  std::string input;
  for (int c = 0; c < 300; ++c) {
    std::normal_distribution<double> coordinate(scale(rng), std::pow(10.0, scale(rng) / 2));
    BoundingBox box;
    for (int n = count(rng); n > 0; --n) {
      const double p[3] = {coordinate(rng), coordinate(rng), coordinate(rng)};
      box.add(p[0], p[1], p[2]);
      vrdtest::appendOracleNumbers(input, p, 3);
    }
    input.push_back('\n');
    boxes.push_back(box);
  }
  const Values reference = vrdtest::parseOracleNumbers(vrdtest::runPython(kBoxOracle, input));
  ASSERT_EQ(reference.size(), boxes.size() * 10);
  for (size_t b = 0; b < boxes.size(); ++b) {
    const BoundingBox& box = boxes[b];
    const double* ref = reference.data() + 10 * b;
    const Values center = box.getCenter();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(box.getMin()[i], ref[i]);
      EXPECT_EQ(box.getMax()[i], ref[3 + i]);
      EXPECT_TRUE(withinOneUlp(center[i], ref[6 + i])) << center[i] << " vs " << ref[6 + i];
    }
    EXPECT_TRUE(withinOneUlp(box.getDiameter(), ref[9])) << box.getDiameter() << " vs " << ref[9];
  }
}

} // namespace
