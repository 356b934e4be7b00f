//===- tests/util/polygon/PolygonSetTest.cpp - Grid sets and booleans -----===//
#include "util/polygon/PolygonSet.h"

#include "util/Shader.h"
#include "util/polygon/Polygon2d.h"

#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <new>
#include <random>
#include <sstream>

namespace {

using util::Vector2;
using util::BoostPolygonUtils::booleanOp;
using util::BoostPolygonUtils::GridPoint;
using util::BoostPolygonUtils::GridRing;
using util::BoostPolygonUtils::kGridAreaToUnits;
using util::BoostPolygonUtils::PolygonSet;
using util::BoostPolygonUtils::toPolygonSet;
using Points = std::vector<Vector2<double>>;
using Holes = std::vector<Points>;

constexpr double kSetInf = std::numeric_limits<double>::infinity();
constexpr double kSetNaN = std::numeric_limits<double>::quiet_NaN();

Points square(double x0, double y0, double side) {
  return {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
}

PolygonSet setOf(const Points& outer, const Holes* holes = nullptr) {
  auto set = toPolygonSet(outer, holes);
  EXPECT_NE(set, nullptr);
  return set ? *set : PolygonSet();
}

double areaInUnits(const PolygonSet& set) {
  return util::polygonSetArea(set) * kGridAreaToUnits;
}

// Test that coordinates go to the grid by rint (halves to even).
TEST(PolygonSet, GridConversion) {
  const struct {
    Vector2<double> in;
    GridPoint out;
  } cases[] = {
      {{0.5, 0.25}, {4096, 2048}},
      {{0.00006103515625, -0.00006103515625}, {0, 0}}, // half a step
      {{0.00030517578125, 0.00018310546875}, {2, 2}},  // 2.5 and 1.5 steps
      {{-0.00030517578125, 0.0000610352}, {-2, 1}},
      {{131000, -131000}, {1073152000, -1073152000}},
      {{131064, -131064}, {util::BoostPolygonUtils::kGridLimit, -util::BoostPolygonUtils::kGridLimit}},
  };
  for (const auto& c : cases) {
    const PolygonSet set = setOf({c.in});
    ASSERT_EQ(set.size(), 1u);
    ASSERT_EQ(set[0].mOuter.size(), 2u);
    EXPECT_EQ(set[0].mOuter[0], c.out) << c.in.x << ", " << c.in.y;
    EXPECT_EQ(set[0].mOuter[1], c.out) << "closed by the first point";
  }
}

// Test that coordinates that are not finite or leave the grid are refused, in
// the outer ring and in the holes.
TEST(PolygonSet, RefusesCoordinatesOffTheGrid) {
  for (double bad : {131072.0, -131072.0, 131064.01, kSetInf, -kSetInf, kSetNaN, 1e300}) {
    EXPECT_EQ(toPolygonSet({{0, 0}, {bad, 0}, {0, 1}}), nullptr) << bad;
    EXPECT_EQ(toPolygonSet({{0, 0}, {0, bad}, {0, 1}}), nullptr) << bad;
    const Holes holes = {square(0.2, 0.2, 0.1), {{0.5, 0.5}, {bad, 0.6}, {0.6, 0.6}}};
    EXPECT_EQ(toPolygonSet(square(0, 0, 1), &holes), nullptr) << bad;
  }
}

// Test that the set keeps one polygon with rings closed by their first point,
// holes in order and every direction as given; an empty outer ring gives an
// empty set.
TEST(PolygonSet, ToPolygonSetKeepsOrderAndDirection) {
  const Points outer = {{0, 0}, {0, 4}, {4, 4}, {4, 0}}; // clockwise on purpose
  const Holes holes = {{{1, 1}, {2, 1}, {2, 2}}, {{3, 3}, {3, 3.5}, {3.5, 3.5}}};
  const PolygonSet set = setOf(outer, &holes);
  ASSERT_EQ(set.size(), 1u);
  const GridRing expectedOuter = {{0, 0}, {0, 32768}, {32768, 32768}, {32768, 0}, {0, 0}};
  EXPECT_EQ(set[0].mOuter, expectedOuter);
  ASSERT_EQ(set[0].mHoles.size(), 2u);
  EXPECT_EQ(set[0].mHoles[0], (GridRing{{8192, 8192}, {16384, 8192}, {16384, 16384}, {8192, 8192}}));
  EXPECT_EQ(set[0].mHoles[1], (GridRing{{24576, 24576}, {24576, 28672}, {28672, 28672}, {24576, 24576}}));

  EXPECT_TRUE(setOf({}, &holes).empty());
  const Holes none;
  EXPECT_TRUE(setOf(square(0, 0, 1), &none)[0].mHoles.empty());
}

// Test the basic booleans, the pass-through type and that overlaps count once
// in the area.
TEST(PolygonSet, BasicBooleans) {
  const PolygonSet a = setOf(square(0, 0, 1));
  const PolygonSet right = setOf(square(1, 0, 1));
  const PolygonSet cover = setOf(square(-1, -1, 3));
  const PolygonSet far = setOf(square(5, 5, 1));
  bool failed = true;
  const PolygonSet united = booleanOp(a, right, 0, 8, &failed);
  EXPECT_FALSE(failed);
  ASSERT_EQ(united.size(), 1u);
  EXPECT_EQ(areaInUnits(united), 2.0);
  EXPECT_EQ(util::polygonSetArea(united), 2.0 * 8192 * 8192);
  EXPECT_TRUE(booleanOp(a, cover, 1, 8).empty());
  const PolygonSet kept = booleanOp(a, far, 1, 8);
  EXPECT_EQ(areaInUnits(kept), 1.0);
  EXPECT_EQ(areaInUnits(booleanOp(a, right, 2, 8)), 0.0);
  EXPECT_EQ(areaInUnits(booleanOp(a, setOf(square(0.5, 0.5, 1)), 2, 8)), 0.25);

  // Any other type answers A as it is; B (even off the grid) is not read.
  PolygonSet offGrid = far;
  offGrid[0].mOuter[1].x = std::numeric_limits<int32_t>::max();
  const PolygonSet cw = setOf({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  for (int type : {7, -1, 3}) {
    failed = true;
    const PolygonSet same = booleanOp(cw, offGrid, type, 8, &failed);
    EXPECT_FALSE(failed);
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(same[0].mOuter, cw[0].mOuter);
  }

  PolygonSet twice = a;
  twice.push_back(a[0]);
  EXPECT_EQ(areaInUnits(twice), 1.0);
  EXPECT_EQ(util::polygonSetArea({}), 0.0);
}

// Test that squares near the grid limit combine (run under UBSan: the
// library's 32-bit differences stay in range) and that operands off the grid
// fail instead of overflowing.
TEST(PolygonSet, NearTheGridLimit) {
  const PolygonSet low = setOf(square(-131000, -131000, 1000));
  const PolygonSet high = setOf(square(130000, 130000, 1000));
  const PolygonSet big = setOf(square(-131000, -131000, 262000));
  bool failed = true;
  EXPECT_EQ(areaInUnits(booleanOp(low, high, 0, 8, &failed)), 2e6);
  EXPECT_FALSE(failed);
  EXPECT_EQ(areaInUnits(booleanOp(big, high, 1, 8)), 262000.0 * 262000.0 - 1e6);
  EXPECT_EQ(areaInUnits(booleanOp(big, low, 2, 8)), 1e6);

  PolygonSet off = high;
  off[0].mOuter[2] = {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()};
  EXPECT_TRUE(booleanOp(low, off, 0, 8, &failed).empty());
  EXPECT_TRUE(failed);
  EXPECT_EQ(util::polygonSetArea(off), 0.0);
}

struct HookCall {
  int type;
  PolygonSet a, b;
};

// Records every library call of booleanOp and makes the first \p failures of
// them throw \p Error; removed again at the end of the scope.
template <typename Error> class FailingHook {
public:
  explicit FailingHook(int failures) {
    util::BoostPolygonUtils::detail::setBooleanCallHook(
        [this, failures](int type, const PolygonSet& a, const PolygonSet& b) {
          mCalls.push_back({type, a, b});
          if (static_cast<int>(mCalls.size()) <= failures)
            throw Error("library failure");
        });
  }
  ~FailingHook() { util::BoostPolygonUtils::detail::setBooleanCallHook(nullptr); }
  std::vector<HookCall> mCalls;
};

struct BadAlloc : std::bad_alloc {
  explicit BadAlloc(const char*) {}
};

std::vector<GridPoint> openPoints(const GridRing& ring) {
  return {ring.begin(), ring.end() - 1};
}

// The points of a ring as a multiset, independent of start and direction.
std::vector<std::pair<int32_t, int32_t>> sorted(const std::vector<GridPoint>& points) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (const GridPoint& p : points)
    out.emplace_back(p.x, p.y);
  std::sort(out.begin(), out.end());
  return out;
}

// Test that a failing library call retries with B's outer rings moved by the
// generator's offsets (holes dropped, moved rings united), that the generator
// runs on across attempts, that three failures give an empty, flagged answer
// and that other exceptions pass through.
TEST(PolygonSet, RetryPerturbsTheSecondOperand) {
  const PolygonSet a = setOf(square(0, 0, 10));
  const Holes hole = {square(11, 11, 1)};
  const PolygonSet b = setOf(square(5, 5, 10), &hole);
  const auto& bOuter = b[0].mOuter;
  // Magnitude 8: offsets (x, y) per point in order, from seed 1234.
  const int32_t offsets[][2] = {{-3, 3}, {3, 7}, {-5, 0}, {6, 2}, {-6, 8}, {7, 5}};
  {
    FailingHook<std::runtime_error> hook(1);
    bool failed = true;
    const PolygonSet result = booleanOp(a, b, 1, 8, &failed);
    EXPECT_FALSE(failed);
    ASSERT_EQ(hook.mCalls.size(), 2u);
    EXPECT_EQ(hook.mCalls[0].b[0].mOuter, bOuter);
    EXPECT_EQ(hook.mCalls[1].type, 1);
    EXPECT_EQ(hook.mCalls[1].a[0].mOuter, a[0].mOuter);
    const PolygonSet& moved = hook.mCalls[1].b;
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_TRUE(moved[0].mHoles.empty());
    std::vector<GridPoint> expected;
    for (int i = 0; i < 4; ++i)
      expected.push_back({bOuter[i].x + offsets[i][0], bOuter[i].y + offsets[i][1]});
    EXPECT_EQ(sorted(openPoints(moved[0].mOuter)), sorted(expected));
    EXPECT_EQ(moved[0].mOuter.front(), moved[0].mOuter.back());
    EXPECT_NEAR(areaInUnits(result), 75.0, 0.05);
  }
  {
    // A third attempt continues the generator: the first point of B moves by
    // the fifth pair of offsets.
    FailingHook<std::runtime_error> hook(2);
    booleanOp(a, b, 0, 8);
    ASSERT_EQ(hook.mCalls.size(), 3u);
    const auto third = sorted(openPoints(hook.mCalls[2].b[0].mOuter));
    const GridPoint first = {bOuter[0].x + offsets[4][0], bOuter[0].y + offsets[4][1]};
    EXPECT_NE(std::find(third.begin(), third.end(), std::make_pair(first.x, first.y)), third.end());
  }
  {
    // Two outer rings of B are moved and united; they overlap afterwards.
    PolygonSet twoRings = setOf(square(0, 0, 1));
    twoRings.push_back(setOf(square(0.5, 0, 1))[0]);
    FailingHook<std::runtime_error> hook(1);
    booleanOp(a, twoRings, 2, 8);
    ASSERT_EQ(hook.mCalls.size(), 2u);
    EXPECT_EQ(hook.mCalls[1].b.size(), 1u);
    EXPECT_NEAR(areaInUnits(hook.mCalls[1].b), 1.5, 0.01);
  }
  {
    FailingHook<std::range_error> hook(3);
    bool failed = false;
    EXPECT_TRUE(booleanOp(a, b, 0, 8, &failed).empty());
    EXPECT_TRUE(failed);
    EXPECT_EQ(hook.mCalls.size(), 3u);
  }
  {
    FailingHook<std::logic_error> hook(1);
    EXPECT_THROW(booleanOp(a, b, 0, 8), std::logic_error);
  }
  {
    FailingHook<BadAlloc> hook(1);
    EXPECT_THROW(booleanOp(a, b, 0, 8), std::bad_alloc);
  }
  // Without the hook nothing fails.
  bool failed = true;
  EXPECT_NEAR(areaInUnits(booleanOp(a, b, 0, 8, &failed)), 175.0 - 1.0, 1e-9);
  EXPECT_FALSE(failed);
}

// Test the flat mesh of a square with a square hole and of a plain square.
TEST(PolygonSet, ToMesh) {
  const util::Material material(util::Shader::getDefaultShader());
  const Holes hole = {{{1, 1}, {1, 2}, {2, 2}, {2, 1}}};
  const PolygonSet set = setOf(square(0, 0, 3), &hole);
  const auto mesh = util::BoostPolygonUtils::toMesh("flat", material, set, 3.0);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->mName, "flat");
  ASSERT_EQ(mesh->mFaces.size(), 2u);
  ASSERT_EQ(mesh->mVertexCoords.size(), 8u);
  for (const auto& p : mesh->mVertexCoords)
    EXPECT_EQ(p.z, 3.0);
  EXPECT_EQ(mesh->mVertexCoords[1], (util::Vector3<double>{3, 0, 3}));
  EXPECT_EQ(mesh->mVertexCoords[6], (util::Vector3<double>{2, 2, 3}));
  EXPECT_EQ(mesh->mFaces[0].mNormal, (util::Vector3<double>{0, 0, 1}));
  EXPECT_EQ(mesh->mFaces[1].mNormal, (util::Vector3<double>{0, 0, -1}));
  EXPECT_EQ(mesh->mFaces[0].mVertexIndices, (util::IndexList{0, 1, 2, 3}));
  EXPECT_EQ(mesh->mFaces[1].mVertexIndices, (util::IndexList{4, 5, 6, 7}));
  EXPECT_EQ(mesh->mHoles, (util::IndexList{0, 1, util::kNoIndex}));
  EXPECT_TRUE(mesh->mVertexNormals.empty());
  EXPECT_EQ(mesh->mUVSets.size(), util::Mesh::kUVSetCount);
  EXPECT_TRUE(mesh->mMaterial == material);

  // Grid values come back as exact multiples of the step.
  PolygonSet odd = setOf(square(0, 0, 1));
  odd[0].mOuter = {{1, -7}, {123456789, 5}, {-3, 1073741823 - 65536}, {1, -7}};
  const auto exact = util::BoostPolygonUtils::toMesh("", material, odd, -0.5);
  EXPECT_EQ(exact->mVertexCoords[1].x, 123456789 * 0.0001220703125);
  EXPECT_EQ(exact->mVertexCoords[2].y, (1073741823 - 65536) * 0.0001220703125);
  EXPECT_TRUE(exact->mHoles.empty());
  EXPECT_TRUE(util::BoostPolygonUtils::toMesh("", material, {}, 0)->mFaces.empty());
}

//--- Oracle comparisons --------------------------------------------------===//

std::mt19937_64& rng() {
  static std::mt19937_64 generator(15102);
  return generator;
}

double onGrid(double v) {
  return std::rint(v * 8192) / 8192;
}

// A star-shaped ring around \p centre, radii in [r0, r1], counter-clockwise.
Points starRing(Vector2<double> centre, int corners, double r0, double r1) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Points ring;
  for (int k = 0; k < corners; ++k) {
    // Jittered but spread angles: no two corners meet on the grid.
    const double a = (k + 0.8 * unit(rng())) / corners * 2 * M_PI;
    const double r = r0 + (r1 - r0) * unit(rng());
    ring.push_back({onGrid(centre.x + r * std::cos(a)), onGrid(centre.y + r * std::sin(a))});
  }
  return ring;
}

struct Region {
  Points outer;
  Holes holes;
};

// A star of 20-200 corners with 0-3 clockwise star holes that neither touch
// the outer ring nor each other.
Region randomRegion(Vector2<double> centre, double radius) {
  std::uniform_int_distribution<int> corners(20, 200), holeCount(0, 3), holeCorners(8, 20);
  Region region;
  region.outer = starRing(centre, corners(rng()), 0.7 * radius, radius);
  const int holes = holeCount(rng());
  for (int h = 0; h < holes; ++h) {
    const double angle = h * 2 * M_PI / 3;
    const Vector2<double> c = {centre.x + 0.35 * radius * std::cos(angle), centre.y + 0.35 * radius * std::sin(angle)};
    Points hole = starRing(c, holeCorners(rng()), 0.05 * radius, 0.12 * radius);
    std::reverse(hole.begin(), hole.end());
    region.holes.push_back(hole);
  }
  return region;
}

std::string ringText(const Points& ring) {
  std::ostringstream out;
  out << std::setprecision(17);
  for (const auto& p : ring)
    out << p.x << ' ' << p.y << ' ';
  return out.str();
}

std::string regionText(const Region& region) {
  std::string text = ringText(region.outer);
  for (const Points& hole : region.holes)
    text += "|" + ringText(hole);
  return text;
}

double perimeter(const Points& ring) {
  double sum = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const auto d = ring[(i + 1) % ring.size()] - ring[i];
    sum += std::hypot(d.x, d.y);
  }
  return sum;
}

double perimeter(const Region& region) {
  double sum = perimeter(region.outer);
  for (const Points& hole : region.holes)
    sum += perimeter(hole);
  return sum;
}

// Parity over every ring of the set: inside an outer ring and not in a hole.
bool setContains(const PolygonSet& set, const Vector2<double>& p) {
  bool inside = false;
  auto visit = [&](const GridRing& ring) {
    Points points;
    for (size_t i = 0; i + 1 < ring.size(); ++i)
      points.push_back({ring[i].x * 0.0001220703125, ring[i].y * 0.0001220703125});
    inside ^= util::pointInPolygon2d(p, util::Polygon2d(points));
  };
  for (const auto& polygon : set) {
    visit(polygon.mOuter);
    for (const auto& hole : polygon.mHoles)
      visit(hole);
  }
  return inside;
}

const char* const kShapelyBooleans = R"(
import sys
from shapely.geometry import Polygon, Point
def ring(text):
    v = [float(t) for t in text.split()]
    return list(zip(v[0::2], v[1::2]))
def region(text):
    rings = [ring(r) for r in text.split('|')]
    return Polygon(rings[0], rings[1:])
step = 2.0 ** -13
for line in sys.stdin:
    a_text, b_text, points_text = line.split(';')
    a, b = region(a_text), region(b_text)
    areas = [a.union(b).area, a.difference(b).area, a.intersection(b).area]
    flags = []
    for x, y in ring(points_text):
        p = Point(x, y)
        if a.boundary.distance(p) <= 2 * step or b.boundary.distance(p) <= 2 * step:
            flags.append('-')
        else:
            flags.append('%d%d' % (a.contains(p), b.contains(p)))
    print(' '.join(repr(v) for v in areas), ' '.join(flags))
)";

// Test union, difference and intersection against shapely on random
// star-shaped regions with holes, overlapping, nested and disjoint.
TEST(PolygonSet, BooleansMatchShapely) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  struct Case {
    Region a, b;
    Points points;
  };
  std::vector<Case> cases;
  std::string input;
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 60; ++i) {
    Case c;
    const double radius = 1 + 20 * unit(rng());
    c.a = randomRegion({0, 0}, radius);
    switch (i % 3) {
    case 0: // overlapping
      c.b = randomRegion({radius * unit(rng()), radius * unit(rng())}, radius * (0.5 + unit(rng())));
      break;
    case 1: // nested, crossing A's holes
      c.b = randomRegion({0.1 * radius, 0}, 0.45 * radius);
      break;
    default: // disjoint
      c.b = randomRegion({3 * radius, -radius}, 0.8 * radius);
      break;
    }
    for (int k = 0; k < 40; ++k)
      c.points.push_back({(unit(rng()) * 4 - 1.5) * radius, (unit(rng()) * 3 - 1.5) * radius});
    input += regionText(c.a) + ";" + regionText(c.b) + ";" + ringText(c.points) + "\n";
    cases.push_back(c);
  }
  std::istringstream answers(vrdtest::runPython(kShapelyBooleans, input));
  int compared = 0;
  for (const Case& c : cases) {
    const PolygonSet a = setOf(c.a.outer, &c.a.holes);
    const PolygonSet b = setOf(c.b.outer, &c.b.holes);
    const double tolerance = (perimeter(c.a) + perimeter(c.b)) * std::ldexp(1.0, -12);
    PolygonSet results[3];
    for (int type = 0; type < 3; ++type) {
      double expected = 0;
      answers >> expected;
      bool failed = true;
      results[type] = booleanOp(a, b, type, 8, &failed);
      EXPECT_FALSE(failed);
      EXPECT_NEAR(areaInUnits(results[type]), expected, tolerance) << "type " << type << " case " << &c - &cases[0];
    }
    for (const auto& p : c.points) {
      std::string flags;
      answers >> flags;
      if (flags == "-")
        continue;
      const bool inA = flags[0] == '1', inB = flags[1] == '1';
      EXPECT_EQ(setContains(results[0], p), inA || inB) << p.x << ", " << p.y;
      EXPECT_EQ(setContains(results[1], p), inA && !inB) << p.x << ", " << p.y;
      EXPECT_EQ(setContains(results[2], p), inA && inB) << p.x << ", " << p.y;
      ++compared;
    }
  }
  ASSERT_TRUE(answers);
  EXPECT_GT(compared, 1500);
}

const char* const kExactArea = R"(
import sys
total = []
for line in sys.stdin:
    twice = 0
    for ring in line.split('|'):
        tokens = ring.split()
        v = [int(t) for t in tokens[1:]]
        pts = list(zip(v[0::2], v[1::2]))[:-1]
        n = len(pts)
        s = sum(pts[k][0] * pts[(k + 1) % n][1] - pts[(k + 1) % n][0] * pts[k][1] for k in range(n))
        twice += abs(s) if tokens[0] == 'o' else -abs(s)
    total.append(repr(float(twice) / 2))
print(' '.join(total))
)";

// Test that the area equals an exact integer shoelace of the normalised set,
// also with coordinates near the grid limit where 64-bit sums overflow.
TEST(PolygonSet, AreaIsExact) {
  VRD_REQUIRE_PYTHON();
  std::vector<PolygonSet> sets;
  for (double radius : {3.0, 1000.0, 131000.0}) {
    for (int i = 0; i < 4; ++i) {
      const Region first = randomRegion({0, 0}, radius);
      const Region second = randomRegion({radius * 0.03 * i, 0}, radius * (i == 3 ? 0.001 : 0.9));
      PolygonSet set = setOf(first.outer, &first.holes);
      set.push_back(setOf(second.outer, &second.holes)[0]); // overlapping polygons
      sets.push_back(set);
    }
  }
  // The whole grid, with a hole: twice its area is just below 2^63.
  const Holes hole = {square(-1, -1, 2)};
  sets.push_back(setOf(square(-131064, -131064, 2 * 131064), &hole));
  std::string input;
  for (const PolygonSet& set : sets) {
    // The normalised set, as booleanOp's union with nothing answers it.
    const PolygonSet normalised = booleanOp(set, {}, 0, 8);
    std::ostringstream line;
    for (const auto& polygon : normalised) {
      line << (line.tellp() > 0 ? "|" : "") << "o";
      for (const auto& p : polygon.mOuter)
        line << ' ' << p.x << ' ' << p.y;
      for (const auto& hole : polygon.mHoles) {
        line << "|h";
        for (const auto& p : hole)
          line << ' ' << p.x << ' ' << p.y;
      }
    }
    input += line.str() + "\n";
  }
  std::istringstream answers(vrdtest::runPython(kExactArea, input));
  for (const PolygonSet& set : sets) {
    double expected = -1;
    answers >> expected;
    EXPECT_EQ(util::polygonSetArea(set), expected);
  }
  ASSERT_TRUE(answers);
}

} // namespace
