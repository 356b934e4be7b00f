//===- tests/util/poly2d/PolygonTest.cpp - Property sets and polygons ----===//
#include "util/poly2d/Polygon.h"
#include "util/poly2d/PropertyDataBitVector.h"

#include "util/math/SegmentsIntersect2d.h"

#include "support/PythonOracle.h"
#include "support/RandomSimpleRegions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>

namespace {

using util::Vector2;
using util::poly2d::Polygon;
using util::poly2d::PositionColumn;
using util::poly2d::PropertyDataSet;
using util::poly2d::PropertyDataVector;
using BitColumn = util::poly2d::PropertyDataBitVector<uint64_t>;
using UIntColumn = PropertyDataVector<unsigned>;

// Copies the values out. The cast is unchecked, so the id must be present and hold unsigned
// values.
std::vector<unsigned> values(const PropertyDataSet& set, uint32_t id) {
  return static_cast<UIntColumn*>(set.column(id))->mData;
}

// The invariant every operation on a set must keep: each column is exactly as long as the set's
// element count.
void expectCountsAgree(const PropertyDataSet& set) {
  for (const auto& entry : set.entries())
    EXPECT_EQ(entry.column->size(), set.elementCount()) << "column " << entry.id;
}

TEST(PropertyDataSet, AddColumnRefusesPresentId) {
  PropertyDataSet set;
  ASSERT_TRUE(set.addColumn(new UIntColumn(7), 5, "five", true));
  // New elements take the default given to the column's constructor, here 7.
  set.resizeElements(3);
  auto* duplicate = new BitColumn(true);
  // The id alone decides: another type and another name don't help. After a refusal the set has
  // not taken ownership, even though true was passed.
  EXPECT_FALSE(set.addColumn(duplicate, 5, "again", true));
  delete duplicate; // still the caller's: ASan sees a double free or a leak otherwise
  ASSERT_EQ(set.entries().size(), 1u);
  EXPECT_EQ(set.entries()[0].name, "five");
  EXPECT_EQ(values(set, 5), (std::vector<unsigned>{7, 7, 7}));

  UIntColumn member(1); // an embedded column: registered unowned, outlives the set
  {
    PropertyDataSet withMember;
    // Sized before the column is added, so the next steps show that addColumn brings a new column
    // to the set's length.
    withMember.resizeElements(2);
    ASSERT_TRUE(withMember.addColumn(&member, 10000, "member", false));
    EXPECT_EQ(member.size(), 2u);
  }
  // The set is gone by now; it has neither freed nor shortened a column it didn't own.
  EXPECT_EQ(member.size(), 2u);
}

TEST(PropertyDataSet, AddColumnsFromHonoursSkipOwnedAndTypes) {
  PropertyDataSet source;
  UIntColumn unowned(0);
  source.addColumn(new UIntColumn(1), 1, "one", true);
  source.addColumn(new BitColumn(true), 2, "two", true);
  source.addColumn(&unowned, 3, "three", false);
  source.addColumn(new UIntColumn(4), 4, "four", true);

  PropertyDataSet target;
  target.resizeElements(2);
  auto* existing = new UIntColumn(9);
  target.addColumn(existing, 2, "mine", true);
  // Each source column meets a different rule: 1 is added, 2 clashes in type and causes the false,
  // 3 is passed over because the last argument asks for owned columns alone, 4 is on the skip
  // list. The clash doesn't stop the others from being added.
  EXPECT_FALSE(target.addColumnsFrom(source, {4}, true)); // id 2 holds another type
  ASSERT_EQ(target.entries().size(), 2u);
  EXPECT_EQ(target.entries()[0].column, existing);
  EXPECT_EQ(target.entries()[1].id, 1u);
  EXPECT_EQ(target.entries()[1].name, "one");
  EXPECT_TRUE(target.entries()[1].owned);
  // Only the column's kind and default are taken over, not its elements; the length comes from the
  // target.
  EXPECT_EQ(values(target, 1), (std::vector<unsigned>{1, 1})); // default of the source's column
  expectCountsAgree(target);

  PropertyDataSet all;
  // Without further arguments nothing is skipped, so the unowned column counts too.
  EXPECT_TRUE(all.addColumnsFrom(source));
  ASSERT_EQ(all.entries().size(), 4u);
  EXPECT_TRUE(all.entries()[2].owned); // a fresh column, owned even where the source's is not
  EXPECT_NE(all.entries()[2].column, &unowned);
  // Bits are packed in 64-bit words, yet the column reports bool as its element type, which is
  // what type checks between sets compare.
  EXPECT_TRUE(all.column(2)->elementType() == typeid(bool));
}

TEST(PropertyDataSet, ElementRangesKeepColumnsInStep) {
  PropertyDataSet a, b;
  a.addColumn(new UIntColumn(0), 1, "x", true);
  a.addColumn(new UIntColumn(50), 2, "y", true);
  a.addColumn(new BitColumn(true), 3, "flag", true);
  b.addColumn(new UIntColumn(0), 1, "x", true);
  a.resizeElements(2);
  b.resizeElements(3);
  // The references stay usable through all the steps below, since those change the contents of the
  // columns and don't replace the column objects.
  auto& ax = static_cast<UIntColumn&>(*a.column(1));
  auto& ay = static_cast<UIntColumn&>(*a.column(2));
  auto& bx = static_cast<UIntColumn&>(*b.column(1));
  // Written past the set, so the lists must have just as many values as the set has elements: two
  // in a, three in b.
  ax.mData = {1, 2};
  ay.mData = {11, 12};
  bx.mData = {100, 101, 102};

  // The range is half-open: elements 1 and 2 of b arrive. b has no column 2, so a's own column is
  // padded with its default 50 to stay in step.
  a.appendElementRangeFrom(b, 1, 3);
  EXPECT_EQ(a.elementCount(), 4u);
  EXPECT_EQ(ax.mData, (std::vector<unsigned>{1, 2, 101, 102}));
  EXPECT_EQ(ay.mData, (std::vector<unsigned>{11, 12, 50, 50}));
  expectCountsAgree(a);

  // Arguments are the source, its range from 0 up to but not including 2, and the place in the
  // target.
  a.insertElementRangeFrom(b, 0, 2, 0);
  EXPECT_EQ(ax.mData, (std::vector<unsigned>{100, 101, 1, 2, 101, 102}));
  EXPECT_EQ(ay.mData, (std::vector<unsigned>{50, 50, 11, 12, 50, 50})); // defaults in front, old behind in order
  expectCountsAgree(a);

  // Removes elements 1 and 2, the values 101 and 1, from every column.
  a.eraseElementRange(1, 3);
  EXPECT_EQ(ax.mData, (std::vector<unsigned>{100, 2, 101, 102}));
  // Equal ends are an empty range here and change nothing, also for the append below. Rings treat
  // equal positions the other way, as the whole ring.
  a.eraseElementRange(3, 3);
  a.appendElementRangeFrom(b, 2, 2);
  EXPECT_EQ(a.elementCount(), 4u);
  // Raises capacity, not size; the following resize still starts from four elements.
  a.reserveElements(100);
  EXPECT_GE(ax.capacity(), 100u);
  a.resizeElements(1);
  expectCountsAgree(a);
  // The bit column stores its elements differently, so its length is checked on its own too.
  EXPECT_EQ(a.column(3)->size(), 1u);
}

TEST(Poly2dPolygon, PositionColumnAndDeepCopies) {
  Polygon polygon;
  ASSERT_NE(polygon.mPosition2D, nullptr);
  EXPECT_EQ(polygon.position2D(), polygon.mPosition2D);
  EXPECT_EQ(polygon.mPoints.entries()[0].name, "position 2D");
  EXPECT_EQ(polygon.mPoints.entries()[0].id, 1u);
  EXPECT_TRUE(polygon.mPoints.entries()[0].owned);
  // A second column besides the positions, so the copy has to bring along more than the column it
  // caches.
  polygon.mPoints.addColumn(new UIntColumn(3), 30000, "", true);
  polygon.mPoints.resizeElements(2);
  EXPECT_EQ(polygon.mPosition2D->mData[1], Vector2<double>(0, 0));
  polygon.mPosition2D->mData[1] = {4, 5};
  polygon.mRings.push_back({0, 2});
  polygon.sourceId = 77;
  polygon.sourceSubId = 3;

  Polygon copy(polygon);
  // The cached pointer must be looked up again in the copy's own set. Copied as it stands, it
  // would point into the original, so writes would reach the wrong polygon and the pointer would
  // dangle once the original is gone.
  ASSERT_NE(copy.mPosition2D, polygon.mPosition2D);
  EXPECT_EQ(copy.mPosition2D->mData[1], Vector2<double>(4, 5));
  EXPECT_EQ(copy.mPoints.elementCount(), 2u);
  EXPECT_EQ(copy.sourceId, 77u);
  EXPECT_EQ(copy.sourceSubId, 3u);
  ASSERT_EQ(copy.mRings.size(), 1u);
  // Changes the original after copying; the copy must keep (4, 5) and its 3s.
  polygon.mPosition2D->mData[1] = {6, 7};
  static_cast<UIntColumn*>(polygon.mPoints.column(30000))->mData[0] = 9;
  EXPECT_EQ(copy.mPosition2D->mData[1], Vector2<double>(4, 5));
  EXPECT_EQ(values(copy.mPoints, 30000), (std::vector<unsigned>{3, 3}));

  util::poly2d::MultiPolygon multi;
  multi.mPolygons.push_back(std::make_unique<Polygon>(polygon));
  util::poly2d::MultiPolygon multiCopy(multi);
  ASSERT_EQ(multiCopy.mPolygons.size(), 1u);
  EXPECT_NE(multiCopy.mPolygons[0].get(), multi.mPolygons[0].get());
  // The list was filled after the change above, so its polygon and the deep copy of it hold (6,
  // 7).
  EXPECT_EQ(multiCopy.mPolygons[0]->mPosition2D->mData[1], Vector2<double>(6, 7));
}

// A polygon whose id 1 holds another type has no cached position column.
struct ForeignPositions : Polygon {
  ForeignPositions() {
    // The base constructor has already put a position column under id 1, and addColumn refuses an
    // id that is present. The set is therefore destroyed and built again in place, which leaves it
    // empty.
    mPoints.~PropertyDataSet();
    new (&mPoints) PropertyDataSet();
    mPoints.addColumn(new UIntColumn(0), 1, "position 2D", true);
    // The old pointer refers to a column that was just destroyed. Looking it up again gives null,
    // because id 1 now holds another type.
    mPosition2D = position2D();
  }
};

TEST(Poly2dPolygon, PositionColumnOfAnotherTypeIsNull) {
  ForeignPositions polygon;
  EXPECT_EQ(polygon.mPosition2D, nullptr);
  polygon.mRings.push_back({0, 0});
  Polygon copy(polygon);
  // Copying must look the column up by type as well, not assume that id 1 holds positions. The two
  // calls after it show that a ring without positions has area 0 and no crossing.
  EXPECT_EQ(copy.mPosition2D, nullptr);
  EXPECT_EQ(util::poly2d::ringSignedArea(copy, 0), 0.0);
  EXPECT_FALSE(util::poly2d::ringSelfIntersects(util::poly2d::ringView(copy, 0)));
}

// Makes a polygon with a single ring that doesn't start at point 0. Code that forgets to add
// ring.first reads the stray point (99, 99) and gives a wrong answer.
Polygon ringPolygon(const std::vector<Vector2<double>>& points) {
  Polygon polygon;
  polygon.mPoints.resizeElements(points.size() + 1);
  polygon.mPosition2D->mData[0] = {99, 99}; // the ring starts at point 1
  for (size_t i = 0; i < points.size(); ++i)
    polygon.mPosition2D->mData[i + 1] = points[i];
  // First point and count; an empty list gives a ring of zero points.
  polygon.mRings.push_back({1, static_cast<uint32_t>(points.size())});
  return polygon;
}

// Keeps the polygon in a local variable so that it is still alive while the view of its ring is
// used.
bool selfIntersects(const std::vector<Vector2<double>>& points) {
  const Polygon polygon = ringPolygon(points);
  return util::poly2d::ringSelfIntersects(util::poly2d::ringView(polygon, 0));
}

TEST(Poly2dPolygon, RingSignedArea) {
  // The result is the plain area, not twice the area as the sum of cross products gives it. The
  // reversed square gives -1, and rings with fewer than three points give 0.
  EXPECT_EQ(util::poly2d::ringSignedArea(ringPolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), 0), 1.0);
  EXPECT_EQ(util::poly2d::ringSignedArea(ringPolygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), 0), -1.0);
  EXPECT_EQ(util::poly2d::ringSignedArea(ringPolygon({{0, 0}, {1, 0}}), 0), 0.0);
  EXPECT_EQ(util::poly2d::ringSignedArea(ringPolygon({}), 0), 0.0);
  EXPECT_EQ(util::poly2d::ringSignedArea(ringPolygon({{0, 0}, {1, 0}, {1, 1}}), 5), 0.0); // no such ring
}

// Rotates first and reverses second: from a, b, c with start 1 come b, c, a, and reversed a, c, b.
// An empty ring stays empty, since the loop with the remainder never runs.
std::vector<Vector2<double>> rotated(const std::vector<Vector2<double>>& ring, size_t start, bool reversed) {
  std::vector<Vector2<double>> out;
  for (size_t k = 0; k < ring.size(); ++k)
    out.push_back(ring[(start + k) % ring.size()]);
  if (reversed)
    std::reverse(out.begin(), out.end());
  return out;
}

// Every start index and both directions, so the repeated point meets each
// coincidence case, at the first and at the last index too.
TEST(Poly2dPolygon, RingSelfIntersectsFixtures) {
  // Touching is allowed and crossing is not. In the second row the ring passes (0, 0) once with
  // both neighbours above and once with both below, so the passages touch. The third row swaps the
  // last two points; now each passage goes from one side to the other and they cross. A vertex
  // that lands inside another edge counts as a crossing too.
  struct Case {
    const char* name;
    std::vector<Vector2<double>> ring;
    bool crosses;
  } cases[] = {
      {"figure-eight", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, true},
      {"touching at a repeated point", {{0, 0}, {-2, 1}, {-2, -1}, {0, 0}, {2, -1}, {2, 1}}, false},
      {"crossing at a repeated point", {{0, 0}, {-2, 1}, {-2, -1}, {0, 0}, {2, 1}, {2, -1}}, true},
      {"touching, uneven loops", {{0, 0}, {-1, 2}, {-3, 2}, {-3, 0}, {0, 0}, {1, -2}, {3, -1}}, false},
      {"crossing, uneven loops", {{0, 0}, {-1, 2}, {-3, 2}, {-3, 0}, {0, 0}, {3, -1}, {1, -2}}, true},
      {"vertex inside another edge", {{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}}, true},
      {"touching along a shared edge", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}, {-2, 0}, {-2, -2}, {0, -2}}, false},
      {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, false},
      {"triangle", {{0, 0}, {1, 0}, {0, 0}}, false},
      // A point repeated in place is one corner, not a zero-length edge
      // whose neighbours pass through one point.
      {"repeated consecutive vertex", {{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}}, false},
      {"vertex repeated three times", {{0, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}}, false},
      // Three nearly collinear corners, whose rounded cross products give
      // contradictory sides.
      {"nearly collinear run",
       {{7.0024546591889596, -35.556872435238191},
        {14.917727318503978, -27.593543035797367},
        {24.409684614490985, -18.043956325803798},
        {30.167373454052935, -12.251310287899164},
        {30, -40}},
       false},
  };
  for (const Case& c : cases)
    for (size_t start = 0; start < c.ring.size(); ++start)
      for (bool reversed : {false, true})
        EXPECT_EQ(selfIntersects(rotated(c.ring, start, reversed)), c.crosses)
            << c.name << " start " << start << (reversed ? " reversed" : "");
  // Out and back along one edge at the start: the first two edges overlap.
  EXPECT_TRUE(selfIntersects({{0, 0}, {2, 0}, {0, 0}, {0, 2}, {-2, 0}}));
}

// The stream writes six significant digits, which is exact for the small whole coordinates used
// with it.
std::string ringText(const std::vector<Vector2<double>>& ring) {
  std::ostringstream out;
  for (const auto& p : ring)
    out << p.x << ' ' << p.y << ' ';
  return out.str();
}

// Reads one ring per line as alternating x and y and prints one answer per line, 1 for a ring that
// isn't simple. LinearRing closes the ring itself, so the first point isn't repeated in the input.
const char* const kShapelyLines = R"(
import sys
from shapely.geometry import LinearRing
for line in sys.stdin:
    v = [float(t) for t in line.split()]
    ring = LinearRing(list(zip(v[0::2], v[1::2])))
    print(0 if ring.is_simple else 1)
)";

TEST(Poly2dPolygon, RingSelfIntersectsMatchesShapely) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  // A fixed seed, so each run draws the same rings and a failure can be repeated.
  std::mt19937_64 rng(7);
  std::vector<std::vector<Vector2<double>>> rings;
  std::string input;
  while (rings.size() < 600) {
    // Four to eight vertices on a 5 by 5 grid. The coarse grid makes collinear edges and vertices
    // lying on other edges common, and its 25 points are enough for the loop below to find
    // distinct ones.
    const size_t n = 4 + rng() % 5;
    std::vector<Vector2<double>> ring;
    while (ring.size() < n) {
      const Vector2<double> p(double(rng() % 5), double(rng() % 5));
      // Repeated points are left out because the two sides differ on them: shapely calls such a
      // ring not simple even where it merely touches itself.
      if (std::find(ring.begin(), ring.end(), p) == ring.end())
        ring.push_back(p);
    }
    rings.push_back(ring);
    input += ringText(ring) + "\n";
  }
  std::istringstream answers(vrdtest::runPython(kShapelyLines, input));
  size_t crossing = 0;
  for (const auto& ring : rings) {
    int expected = -1;
    answers >> expected;
    crossing += expected;
    EXPECT_EQ(selfIntersects(ring), expected == 1) << ringText(ring);
  }
  // Both answers must occur often; otherwise a function that always gives the same one could
  // nearly pass.
  EXPECT_GT(crossing, 100u);
  EXPECT_LT(crossing, 550u);
}

// Test that the answer equals shapely's on footprint rings of every family
// (outer rings and holes), on the same rings with two corners swapped, and
// on thin quadrilaterals that cross themselves (bow ties) or do not, their
// width down to 1e-14 of their length.
TEST(Poly2dPolygon, RingSelfIntersectsMatchesShapelyOnFootprints) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  std::vector<std::vector<Vector2<double>>> rings;
  for (vrdtest::RegionFamily family : vrdtest::kRegionFamilies) {
    // Each family has its own seed, so its regions don't depend on how many numbers the families
    // before it have drawn.
    std::mt19937 random(7300 + static_cast<int>(family));
    for (int i = 0; i < 300; ++i) {
      const vrdtest::SimpleRegion region = vrdtest::randomSimpleRegion(random, family);
      rings.push_back(region.outer);
      rings.insert(rings.end(), region.holes.begin(), region.holes.end());
      // Swapped in a copy without repeats: a ring that passes through a
      // point twice and only touches itself there is no crossing here,
      // while shapely calls it not simple.
      std::vector<Vector2<double>> swapped;
      // Drops a point equal to its successor, with the last one compared to the first. One point
      // of each run in place remains.
      for (size_t k = 0; k < region.outer.size(); ++k)
        if (!(region.outer[k] == region.outer[(k + 1) % region.outer.size()]))
          swapped.push_back(region.outer[k]);
      // The two indices may be equal; the ring then stays as it was, which is still a valid case.
      const size_t a = random() % swapped.size(), b = random() % swapped.size();
      std::swap(swapped[a], swapped[b]);
      rings.push_back(swapped);
    }
  }
  std::mt19937 random(7400);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 300; ++i) {
    const Vector2<double> a(200 * unit(random) - 100, 200 * unit(random) - 100);
    const double length = 1 + 50 * unit(random), t = 6.283185307179586 * unit(random);
    const Vector2<double> along(length * std::cos(t), length * std::sin(t));
    // Ratio of width to length, spread evenly over the powers of ten from 1e-14 to 1e-6, so the
    // very thin shapes are as frequent as the others.
    const double share = std::pow(10.0, -14.0 + 8.0 * unit(random));
    // The direction turned by a quarter and scaled, so the width is the length times share.
    const Vector2<double> across(-along.y * share, along.x * share);
    const Vector2<double> b = a + along;
    // Even turns give the bow tie: its long edges run from a to b + across and from b to a +
    // across, and meet halfway. Odd turns take the same four corners in order round the
    // quadrilateral, which doesn't cross itself.
    if (i % 2 == 0)
      rings.push_back({a, b + across, b, a + across});
    else
      rings.push_back({a, b, b + across, a + across});
  }
  std::string input;
  for (const auto& ring : rings)
    input += vrdtest::simpleRingWords(ring) + "\n";
  std::istringstream answers(vrdtest::runPython(kShapelyLines, input));
  size_t crossing = 0;
  for (const auto& ring : rings) {
    int expected = -1;
    // Stops at the first missing answer, since every later ring would be compared with the wrong
    // line or none.
    ASSERT_TRUE(answers >> expected);
    crossing += expected;
    EXPECT_EQ(selfIntersects(ring), expected == 1) << vrdtest::simpleRingWords(ring);
  }
  EXPECT_GT(crossing, 500u);
  // Leaves room for more than 1500 rings that don't cross, so both answers are well covered.
  EXPECT_LT(crossing, rings.size() - 1500);
}

TEST(Poly2dPolygon, RobustAgainstOddCoordinates) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const std::vector<std::vector<Vector2<double>>> rings = {
      {},
      {{1, 1}},
      {{1, 1}, {2, 2}},
      {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
      {{nan, 0}, {1, nan}, {1, 1}, {0, 1}, {nan, nan}},
      {{inf, 0}, {-inf, 1}, {1, inf}, {0, -inf}},
      {{1e300, 0}, {-1e300, 1e300}, {1e300, 1e300}, {0, -1e300}},
  };
  // No result is compared: what matters is that the calls return for NaN, infinities, rings of too
  // few or equal points, and coordinates near 1e300, whose products overflow to infinity.
  for (const auto& ring : rings) {
    const Polygon polygon = ringPolygon(ring);
    (void)util::poly2d::ringSignedArea(polygon, 0);
    (void)util::poly2d::ringSelfIntersects(util::poly2d::ringView(polygon, 0));
  }
}

// Independent model: the passages cross exactly when P and N lie in
// different arcs between the rays VX and VY.
bool crossesByAngles(Vector2<double> x, Vector2<double> v, Vector2<double> y, Vector2<double> p, Vector2<double> n) {
  const double twoPi = 2 * std::acos(-1.0);
  auto angle = [&](Vector2<double> q) { return std::atan2(q.y - v.y, q.x - v.x); };
  // Angle from the ray VX counter-clockwise to the ray through q, brought into the range from 0 to
  // a full turn.
  auto from = [&](Vector2<double> q) {
    double a = angle(q) - angle(x);
    return a < 0 ? a + twoPi : a;
  };
  const double arc = from(y);
  // With X to the right, Y to the left, P above and N below, the arc is half a turn; P at a
  // quarter lies in it, N at three quarters doesn't, so they cross. Points exactly on a ray have
  // no defined side, which is why the caller leaves them out.
  return (from(p) < arc) != (from(n) < arc);
}

TEST(SegmentsIntersect2d, MatchesAngularModelInGeneralPosition) {
  std::mt19937_64 rng(11);
  int tested = 0, crossings = 0;
  while (tested < 20000) {
    Vector2<double> pts[5];
    // Whole coordinates from -5 to 5. The cast to int comes before the subtraction, because the
    // generator's unsigned value would wrap round below zero.
    for (auto& q : pts)
      q = Vector2<double>(double(int(rng() % 11) - 5), double(int(rng() % 11) - 5));
    const Vector2<double>& v = pts[1];
    bool general = true;
    const int others[4] = {0, 2, 3, 4};
    for (int i = 0; i < 4 && general; ++i)
      for (int j = i + 1; j < 4 && general; ++j) {
        const Vector2<double> a = pts[others[i]] - v, b = pts[others[j]] - v;
        // Zero means that two of the points lie on one line through V, or that one equals V. The
        // coordinates are small whole numbers, so the product is exact and so is the test.
        general = a.x * b.y - a.y * b.x != 0;
      }
    if (!general)
      continue;
    // Counts just the draws in general position, so the skipped ones don't reduce the 20000
    // comparisons.
    ++tested;
    const bool expected = crossesByAngles(pts[0], pts[1], pts[2], pts[3], pts[4]);
    crossings += expected;
    // The arguments are one passage's start, the common point V, that passage's end, then the
    // neighbours of V on the other passage. The first mismatch ends the test and prints all five
    // points.
    ASSERT_EQ(util::segmentsIntersect2d(pts[0], pts[1], pts[2], pts[3], pts[4]), expected)
        << pts[0].x << "," << pts[0].y << " " << pts[1].x << "," << pts[1].y << " " << pts[2].x << "," << pts[2].y
        << " " << pts[3].x << "," << pts[3].y << " " << pts[4].x << "," << pts[4].y;
  }
  EXPECT_GT(crossings, 2000);
}

// Collinear passages: straight through V, and folding back on a ray.
TEST(SegmentsIntersect2d, CollinearCases) {
  // The random test skips such inputs, as left and right lie on one line through V. In the last
  // case below, one end of the second passage lies on a ray of the first, and that counts as an
  // intersection, not as a touch.
  const Vector2<double> v(0, 0), left(-1, 0), right(1, 0), up(0, 1), down(0, -1), upLeft(-1, 1), upRight(1, 1);
  EXPECT_FALSE(util::segmentsIntersect2d(left, v, right, upLeft, upRight)); // both from above: touch
  EXPECT_TRUE(util::segmentsIntersect2d(left, v, right, up, down));         // through the line
  EXPECT_TRUE(util::segmentsIntersect2d(left, v, right, left, up));         // along the first passage
}

} // namespace
