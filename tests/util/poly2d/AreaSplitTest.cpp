//===- tests/util/poly2d/AreaSplitTest.cpp - Cutting into given areas -----===//
#include "util/poly2d/AreaSplit.h"

#include "support/EdgeGraphChecks.h"
#include "support/Poly2dFixtures.h"
#include "support/PythonOracle.h"
#include "support/TestLocales.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>

namespace {

using util::Vector2;
using util::Vector3;
using util::poly2d::AreaSplit;
using util::poly2d::CutArea;
using util::poly2d::MultiPolygon;
using util::poly2d::Polygon;
using util::poly2d::PropertyDataVector;
using vrdtest::Ring2d;
using Parts = std::vector<std::unique_ptr<MultiPolygon>>;

// For x0 < x1 and y0 < y1 the corners run counterclockwise from the lower left one, so the ring's
// signed area is positive. CutAtAnEventTakesTheVerticalEdge compares output points with this exact
// order and starting corner.
Ring2d square(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Each polygon gets its own pair of source values, so a mix-up between polygons shows in the
// results: polygon 0 carries 1000 and 1, polygon 1 carries 1001 and 8.
MultiPolygon multiPolygon(const std::vector<std::vector<Ring2d>>& polygons) {
  MultiPolygon input;
  for (uint32_t i = 0; i < polygons.size(); ++i) {
    input.mPolygons.push_back(vrdtest::makePolygon(polygons[i], true, i));
    input.mPolygons.back()->sourceId = 1000 + i;
    input.mPolygons.back()->sourceSubId = 7 * i + 1;
  }
  return input;
}

// The ring areas are signed, so a hole that runs against its outer ring subtracts itself. The sum
// is the net area as long as outer rings run counterclockwise and holes clockwise.
double partArea(const MultiPolygon& part) {
  double area = 0;
  for (const auto& polygon : part.mPolygons)
    for (size_t r = 0; r < polygon->mRings.size(); ++r)
      area += util::poly2d::ringSignedArea(*polygon, r);
  return area;
}

// The x range of a part's points.
std::pair<double, double> xRange(const MultiPolygon& part) {
  // Starting from the reversed infinite range lets the first point set both ends. A part without
  // points returns (inf, -inf).
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (const auto& polygon : part.mPolygons)
    for (const auto& p : polygon->mPosition2D->mData) {
      lo = std::min(lo, p.x);
      hi = std::max(hi, p.x);
    }
  return {lo, hi};
}

// The square is 10 high, so a strip of area A is A / 10 wide: a request of 30 gives a part 3 wide,
// and the relative request 0.25 takes 25 of 100 and is 2.5 wide.
TEST(AreaSplit, SquareAlongX) {
  const MultiPolygon input = multiPolygon({{square(0, 0, 10, 10)}});
  const struct Case {
    const char* name;
    std::vector<CutArea> requests;
    std::vector<double> widths; // each part's x extent, from the left
  } cases[] = {
      {"relative quarter", {{0.25, true}}, {2.5}},
      {"30, 30: the rest is not returned", {{30, false}, {30, false}}, {3, 3}},
      {"30, 30, 50: the last takes the rest", {{30, false}, {30, false}, {50, false}}, {3, 3, 4}},
      {"first request the whole", {{100, false}, {5, false}}, {10}},
      {"first request beyond the whole", {{2, true}}, {10}},
      {"no requests", {}, {10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parts parts;
    // The text is filled beforehand to show that a successful call leaves the caller's string
    // alone.
    std::wstring error = L"unchanged";
    ASSERT_TRUE(AreaSplit(input, {1, 0}, c.requests, parts, &error));
    EXPECT_EQ(error, L"unchanged");
    // This has to stop the test on a mismatch, since the loop below indexes c.widths by part
    // number.
    ASSERT_EQ(parts.size(), c.widths.size());
    // Holds the right end of the previous part. Each part must begin there, which rules out gaps
    // and overlaps between neighbours.
    double left = 0;
    for (size_t k = 0; k < parts.size(); ++k) {
      const auto range = xRange(*parts[k]);
      EXPECT_NEAR(range.first, left, 1e-12) << k;
      EXPECT_NEAR(range.second - range.first, c.widths[k], 1e-12) << k;
      EXPECT_NEAR(partArea(*parts[k]), 10 * c.widths[k], 1e-9) << k;
      ASSERT_EQ(parts[k]->mPolygons.size(), 1u);
      EXPECT_EQ(parts[k]->mPolygons[0]->sourceId, 1000u);
      EXPECT_EQ(parts[k]->mPolygons[0]->sourceSubId, 1u);
      left = range.second;
    }
  }
}

// Columns that are an affine function of the position, so every vertex a
// cut makes can be checked: 30000 = (2x + 3y + 1, x - y, 5), 30002 =
// (x / 2 + 1, y / 2 + 2).
Vector3<double> affine3(const Vector2<double>& p) {
  // Linear interpolation along an edge reproduces an affine function, so the value at a new vertex
  // follows from its position alone. Between (0, 0) with x value 1 and (2, 0) with 5, the midpoint
  // (1, 0) must get 3, which is 2 * 1 + 1.
  return {2 * p.x + 3 * p.y + 1, p.x - p.y, 5};
}
Vector2<double> affine2(const Vector2<double>& p) {
  return {p.x / 2 + 1, p.y / 2 + 2};
}

std::unique_ptr<Polygon> affinePolygon(const std::vector<Ring2d>& rings) {
  auto polygon = vrdtest::makePolygon(rings);
  // Both columns start with nothing but a default value. They are filled by index further down,
  // which works only after addColumn has tied them to the polygon's points.
  auto* three = new PropertyDataVector<Vector3<double>>({0, 0, 0});
  auto* two = new PropertyDataVector<Vector2<double>>({0, 0});
  polygon->mPoints.addColumn(three, vrdtest::kNamingColumnId, "affine 3", true);
  polygon->mPoints.addColumn(two, vrdtest::kDerivedColumnId, "affine 2", true);
  for (size_t k = 0; k < polygon->mPoints.elementCount(); ++k) {
    three->mData[k] = affine3(polygon->mPosition2D->mData[k]);
    two->mData[k] = affine2(polygon->mPosition2D->mData[k]);
  }
  return polygon;
}

// The tolerance is relative for large values and absolute below magnitude 1: 1e-10 is allowed at
// 100, 1e-12 near zero. A NaN on either side compares as not near.
bool near(double a, double b) {
  return std::abs(a - b) <= 1e-12 * std::max({1.0, std::abs(a), std::abs(b)});
}

// Recomputes both columns from each point's final position and compares, so vertices made by a cut
// and original vertices are held to the same rule. The ASSERT lines leave just this helper; the
// calling test carries on.
void expectAffineColumns(const MultiPolygon& part) {
  for (const auto& polygon : part.mPolygons) {
    // The cast gives null both when the column is absent and when it has another value type, so
    // the null checks below cover a cut that drops a column or changes its type.
    const auto* three =
        dynamic_cast<const PropertyDataVector<Vector3<double>>*>(polygon->mPoints.column(vrdtest::kNamingColumnId));
    const auto* two =
        dynamic_cast<const PropertyDataVector<Vector2<double>>*>(polygon->mPoints.column(vrdtest::kDerivedColumnId));
    ASSERT_NE(three, nullptr);
    ASSERT_NE(two, nullptr);
    for (size_t k = 0; k < polygon->mPoints.elementCount(); ++k) {
      const Vector2<double>& p = polygon->mPosition2D->mData[k];
      const Vector3<double> e3 = affine3(p);
      const Vector2<double> e2 = affine2(p);
      EXPECT_TRUE(near(three->mData[k].x, e3.x) && near(three->mData[k].y, e3.y) && near(three->mData[k].z, e3.z))
          << p.x << "," << p.y;
      EXPECT_TRUE(near(two->mData[k].x, e2.x) && near(two->mData[k].y, e2.y)) << p.x << "," << p.y;
    }
  }
}

// Areas and overlaps of the parts: per case the part areas, the largest
// pairwise intersection, the symmetric difference between the parts' union
// and the input clipped at the last cut (the largest projection of a part
// point on d; the whole input when asked) and the input's area.
const std::string kSplitOracle = R"(
import sys
from shapely.geometry import Polygon, box
from shapely.ops import unary_union
from shapely import affinity
)" + std::string(vrdtest::kPolygonsTextReader) +
                                 R"(for case in sys.stdin.read().split('CASE ')[1:]:
    blocks = case.split('PART\n')
    head = blocks[0].split('\n', 1)
    dx, dy, cut, whole = [float(t) for t in head[0].split()]
    shape = parts(head[1].splitlines())
    pieces = [parts(b.splitlines()) for b in blocks[1:]]
    worst = 0.0
    for i in range(len(pieces)):
        for j in range(i + 1, len(pieces)):
            worst = max(worst, pieces[i].intersection(pieces[j]).area)
    if whole:
        clipped = shape
    else:
        # The half-plane p.d <= cut as a large box rotated onto d.
        import math
        angle = math.degrees(math.atan2(dy, dx))
        half = affinity.rotate(box(-1e4, -1e4, cut, 1e4), angle, origin=(0, 0))
        clipped = shape.intersection(half)
    union = unary_union(pieces)
    print(' '.join(repr(p.area) for p in pieces), '|', repr(worst), repr(union.symmetric_difference(clipped).area),
          repr(shape.area))
)";

// Compares 300 random splits with Shapely in three stages: build and split every case, send all
// inputs and parts to one Python run, then read back one line per case. The expected areas are
// worked out here from the requests, and Shapely independently measures areas, overlaps and
// coverage.
TEST(AreaSplit, RandomMultipolygonsMatchShapely) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  // The seed is fixed so that a failing case number can be run again. All cases draw from this one
  // generator, so adding, removing or moving a draw changes everything generated after it.
  std::mt19937_64 rng(4711);
  std::uniform_real_distribution<double> unit(0, 1);
  struct Case {
    MultiPolygon input;
    Vector2<double> d;
    std::vector<CutArea> requests;
    Parts parts;
    double total = 0;
    std::vector<double> expected; // areas of the parts, the last maybe the rest
    // Set when a request reaches the end of the input. The parts then have to cover the whole
    // input, not just the side below the last cut.
    bool tookRest = false;
  };
  std::vector<Case> cases(300);
  std::string oracleInput;
  for (Case& c : cases) {
    const size_t polygons = 1 + rng() % 4;
    for (size_t i = 0; i < polygons; ++i) {
      // Centres are 25 apart and no point lies more than 10 from its centre in x, so neighbouring
      // polygons keep a gap of at least 5. The check of each point against its source's cell
      // relies on this.
      const Vector2<double> centre(25.0 * double(i), 10 * unit(rng));
      const size_t holes = rng() % 3;
      // Holes are placed near the centre. A ring with very few points has long edges that can pass
      // close to the centre and run into a hole, so a ring with holes gets at least 12 points
      // instead of 4.
      std::vector<Ring2d> rings{vrdtest::starRing(rng, centre, (holes == 0 ? 4 : 12) + rng() % 189, 5, 10, false)};
      for (size_t h = 0; h < holes; ++h)
        rings.push_back(
            vrdtest::starRing(rng, {centre.x + (h == 0 ? -1.8 : 1.8), centre.y}, 3 + rng() % 18, 0.5, 1.5, true));
      c.input.mPolygons.push_back(affinePolygon(rings));
      c.input.mPolygons.back()->sourceId = 1000 + i;
      c.input.mPolygons.back()->sourceSubId = static_cast<uint32_t>(7 * i + 1);
    }
    // The total has to be known before the requests are drawn, because absolute requests are
    // scaled by it and the expected areas are cut off at it.
    for (const auto& polygon : c.input.mPolygons)
      for (size_t r = 0; r < polygon->mRings.size(); ++r)
        c.total += util::poly2d::ringSignedArea(*polygon, r);
    // acos(-1) is pi, so the angle covers the full circle and d is a unit vector. Projections on d
    // are therefore true distances, as the oracle's rotated half-plane needs.
    const double angle = 2 * std::acos(-1.0) * unit(rng);
    c.d = {std::cos(angle), std::sin(angle)};
    const size_t count = 1 + rng() % 6;
    for (size_t k = 0; k < count; ++k) {
      // One to six requests between 0.02 and 0.32 of the total add up to less than the input in
      // some cases and to more in others, so both endings occur.
      const double fraction = 0.02 + 0.3 * unit(rng);
      if (rng() % 2 == 0)
        c.requests.push_back({fraction, true});
      else
        c.requests.push_back({fraction * c.total, false});
    }
    double accumulated = 0;
    for (const CutArea& request : c.requests) {
      // A relative request is a fraction of the whole input, not of what earlier cuts left over.
      const double a = request.relative ? request.area * c.total : request.area;
      // A request that reaches or passes the remaining area gets exactly the remainder, and later
      // requests yield no part. With a total of 100 and requests 30, 30, 50, the third finds 50 +
      // 60 >= 100 and expects 40.
      if (a + accumulated >= c.total) {
        c.expected.push_back(c.total - accumulated);
        c.tookRest = true;
        break;
      }
      c.expected.push_back(a);
      accumulated += a;
    }
    std::wstring error;
    ASSERT_TRUE(AreaSplit(c.input, c.d, c.requests, c.parts, &error)) << std::string(error.begin(), error.end());
    // AreaSplit does not return its cut positions, so the last one is recovered as the largest
    // projection of any part point on d. The oracle ignores it when the last part took the rest.
    double cut = -std::numeric_limits<double>::infinity();
    for (const auto& part : c.parts)
      for (const auto& polygon : part->mPolygons)
        for (const auto& p : polygon->mPosition2D->mData)
          cut = std::max(cut, p.x * c.d.x + p.y * c.d.y);
    std::ostringstream head;
    // The classic locale keeps a decimal point and no digit grouping, which Python's float()
    // needs. With 17 significant digits every double survives the trip through text.
    head.imbue(std::locale::classic());
    head.precision(17);
    // The header holds the four fields the oracle unpacks: the direction, the cut, and 1 when the
    // union is to be compared with the whole input.
    head << "CASE " << c.d.x << ' ' << c.d.y << ' ' << cut << ' ' << (c.tookRest ? 1 : 0) << '\n';
    oracleInput += head.str() + vrdtest::polygonsText(c.input);
    for (const auto& part : c.parts)
      oracleInput += "PART\n" + vrdtest::polygonsText(*part);
  }
  std::istringstream answers(vrdtest::runPython(kSplitOracle, oracleInput));
  answers.imbue(std::locale::classic());
  std::string line;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i));
    ASSERT_TRUE(std::getline(answers, line));
    std::istringstream fields(line);
    fields.imbue(std::locale::classic());
    std::vector<double> areas;
    std::string token;
    // The number of part areas varies, so the bar marks their end; three single values follow it.
    while (fields >> token && token != "|")
      areas.push_back(std::stod(token));
    // If the line breaks off early, shapeArea does not receive the input's area, and the
    // comparison with c.total reports it.
    double worst = -1, difference = -1, shapeArea = -1;
    fields >> worst >> difference >> shapeArea;
    const double tolerance = 1e-9 * c.total;
    EXPECT_NEAR(shapeArea, c.total, tolerance);
    ASSERT_EQ(areas.size(), c.expected.size());
    for (size_t k = 0; k < areas.size(); ++k)
      EXPECT_NEAR(areas[k], c.expected[k], tolerance) << "part " << k;
    // The two checks complement each other: no pairwise overlap means no region is returned twice,
    // and no symmetric difference means nothing below the cut is missing and nothing beyond it is
    // included.
    EXPECT_LE(worst, tolerance);
    EXPECT_LE(difference, tolerance);
    // Consecutive parts follow each other along d.
    double extentLo = std::numeric_limits<double>::infinity(), extentHi = -extentLo;
    std::vector<std::pair<double, double>> spans;
    for (const auto& part : c.parts) {
      double lo = std::numeric_limits<double>::infinity(), hi = -lo;
      for (const auto& polygon : part->mPolygons) {
        // An id below 1000 wraps to a huge index here, so the following assertion catches it
        // before the index is used.
        const size_t source = polygon->sourceId - 1000;
        ASSERT_LT(source, c.input.mPolygons.size());
        EXPECT_EQ(polygon->sourceSubId, 7 * source + 1);
        for (const auto& p : polygon->mPosition2D->mData) {
          lo = std::min(lo, p.x * c.d.x + p.y * c.d.y);
          hi = std::max(hi, p.x * c.d.x + p.y * c.d.y);
          EXPECT_LE(std::abs(p.x - 25.0 * double(source)), 10.0 + 1e-9); // inside its source's cell
        }
        expectAffineColumns(*part);
      }
      spans.emplace_back(lo, hi);
      extentLo = std::min(extentLo, lo);
      extentHi = std::max(extentHi, hi);
    }
    // A part may reach past the start of the next one only by rounding, measured against the
    // extent of all parts along d. Writing k + 1 < size also avoids unsigned underflow when there
    // are no spans.
    for (size_t k = 0; k + 1 < spans.size(); ++k)
      EXPECT_LE(spans[k].second - spans[k + 1].first, 1e-9 * (extentHi - extentLo)) << k;
  }
}

// In "negative later" and "NaN last" the bad request follows valid ones, yet no part may be
// appended. That pins down that all requests are checked before the first cut is made.
TEST(AreaSplit, FailuresKeepEarlierPartsInFront) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const MultiPolygon square10 = multiPolygon({{square(0, 0, 10, 10)}});
  MultiPolygon infinite = multiPolygon({{square(0, 0, 10, 10)}});
  // Moves the corner (10, 10) to infinity, which leaves the area without a finite value.
  infinite.mPolygons[0]->mPosition2D->mData[2].x = inf;
  // This ring runs from (0, 0) to (4, 0) twice. In the next input two squares both run along y = 0
  // from (0, 0) to (4, 0). Proper neighbours run a shared edge in opposite directions, as in
  // CutAtAnEventTakesTheVerticalEdge.
  const MultiPolygon repeatedEdge = multiPolygon({{{{0, 0}, {4, 0}, {4, 4}, {0, 0}, {4, 0}, {0, 4}}}});
  const MultiPolygon sameDirection = multiPolygon({{square(0, 0, 4, 4)}, {square(0, 0, 4, 2)}});
  const MultiPolygon empty;
  const struct Case {
    const char* name;
    const MultiPolygon* input;
    std::vector<CutArea> requests;
    const wchar_t* text;
  } cases[] = {
      {"empty input", &empty, {{1, false}}, L"AreaSplit : Input multipolygon is empty."},
      {"zero area", &square10, {{0, false}}, L"AreaSplit : The cut's area must be positive."},
      {"negative later", &square10, {{10, false}, {-1, true}}, L"AreaSplit : The cut's area must be positive."},
      {"NaN last",
       &square10,
       {{10, false}, {20, false}, {nan, false}},
       L"AreaSplit : The cut's area must be positive."},
      {"minus infinity", &square10, {{-inf, true}}, L"AreaSplit : The cut's area must be positive."},
      {"infinite coordinate", &infinite, {{10, false}}, L"AreaSplit : Computing the input's area failed."},
      {"ring repeats a directed edge", &repeatedEdge, {{1, false}}, L"AreaSplit : Inserting the input failed."},
      {"two polygons share an edge in one direction",
       &sameDirection,
       {{1, false}},
       L"AreaSplit : Inserting the input failed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The error pointer is optional: with null the call must still return false, and the local
    // string keeps its old text.
    for (const bool withText : {true, false}) {
      Parts parts;
      // This empty entry stands for earlier results of the caller. AreaSplit appends to the
      // vector, so a failure must leave the entry in place and add nothing.
      parts.push_back(std::make_unique<MultiPolygon>());
      std::wstring error = L"before";
      EXPECT_FALSE(AreaSplit(*c.input, {1, 0}, c.requests, parts, withText ? &error : nullptr));
      EXPECT_EQ(error, withText ? std::wstring(c.text) : L"before");
      ASSERT_EQ(parts.size(), 1u); // nothing appended, nothing removed
      EXPECT_TRUE(parts[0]->mPolygons.empty());
    }
  }
  // Without requests the input comes back, even when its area is not finite.
  Parts parts;
  EXPECT_TRUE(AreaSplit(infinite, {1, 0}, {}, parts, nullptr));
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0]->mPolygons[0]->mPosition2D->mData[2].x, inf);
}

// The seam breaks the selection of the n-th part: a selected half-edge
// without a corner makes the extraction fail.
util::poly2d::SelectionHook breakPart(int n, int& calls) {
  // n is copied into the hook, but calls is held by reference, so the caller's counter must
  // outlive the hook. Counting starts at 1, and on every other call the selection stays untouched.
  return [n, &calls](const util::poly2d::EdgeGraph& graph, util::poly2d::PropertyDataBitVector<uint64_t>& selection) {
    if (++calls != n)
      return;
    for (uint32_t h = 0; h < graph.halfEdgeCount(); ++h)
      if (graph.mHalfEdgeConnectivity->mData[h].corner == util::poly2d::kNone) {
        selection.set(h, true);
        return;
      }
  };
}

TEST(AreaSplit, ExtractionFailuresNameTheCut) {
  // The first request takes 25 of 100 and puts the cut at x = 2.5. The second asks for 200 with 75
  // left, so it takes the rest without a cut, which is why its failure text names no position.
  const MultiPolygon input = multiPolygon({{square(0, 0, 10, 10)}});
  const std::vector<CutArea> requests{{0.25, true}, {200, false}};
  auto run = [&](int failing, Parts& parts) {
    // The counter starts anew for each run, so the failing number refers to parts of that one
    // AreaSplit call.
    int calls = 0;
    std::wstring error;
    EXPECT_FALSE(AreaSplit(input, {1, 0}, requests, parts, &error, breakPart(failing, calls)));
    return error;
  };
  Parts parts;
  EXPECT_EQ(run(1, parts), L"AreaSplit : Outputting the parts below the cut at 2.500000 failed.");
  // The vector must still be empty here, because the next run appends to the same one and expects
  // exactly one part.
  EXPECT_TRUE(parts.empty());
  EXPECT_EQ(run(2, parts), L"AreaSplit : Outputting the final parts failed.");
  ASSERT_EQ(parts.size(), 1u); // the first part stays
  EXPECT_NEAR(partArea(*parts[0]), 25, 1e-9);

  // The locale stays in force until the end of the test, so the repeated run must produce the same
  // text although the global locale has changed.
  vrdtest::ScopedGlobalLocale grouping(vrdtest::makeGroupingLocale());
  Parts more;
  EXPECT_EQ(run(1, more), L"AreaSplit : Outputting the parts below the cut at 2.500000 failed.");
}

TEST(AreaSplit, CutTextIgnoresTheGermanLocale) {
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  vrdtest::ScopedGlobalLocale scoped(*german);
  // With height 1 the area equals the cut position. 1234.5 has four digits before the point, so
  // both a grouping mark and a decimal comma would show up in the text.
  const MultiPolygon input = multiPolygon({{square(0, 0, 10000, 1)}});
  int calls = 0;
  Parts parts;
  std::wstring error;
  EXPECT_FALSE(AreaSplit(input, {1, 0}, {{1234.5, false}}, parts, &error, breakPart(1, calls)));
  EXPECT_EQ(error, L"AreaSplit : Outputting the parts below the cut at 1234.500000 failed.");
}

TEST(AreaSplit, SourceValuesNeedAKnownPolygon) {
  const MultiPolygon input = multiPolygon({{square(0, 0, 1, 1)}, {square(2, 0, 3, 1)}});
  MultiPolygon part = multiPolygon({{square(0, 0, 1, 1)}, {square(2, 0, 3, 1)}, {square(4, 0, 5, 1)}});
  // Clears the values set by multiPolygon, which would otherwise hide whether copySourceValues
  // wrote anything.
  for (const auto& polygon : part.mPolygons) {
    polygon->sourceId = 0;
    polygon->sourceSubId = 0;
  }
  // The list gives, for each polygon of the part, the index of its input polygon. Entry 1 copies
  // 1001 and 8; kNone and the index 2, which is past the two input polygons, must leave the zeros
  // in place.
  util::poly2d::copySourceValues(input, part, {1, util::poly2d::kNone, 2});
  EXPECT_EQ(part.mPolygons[0]->sourceId, 1001u);
  EXPECT_EQ(part.mPolygons[0]->sourceSubId, 8u);
  for (size_t i : {1, 2}) {
    EXPECT_EQ(part.mPolygons[i]->sourceId, 0u);
    EXPECT_EQ(part.mPolygons[i]->sourceSubId, 0u);
  }
}

// The cut positions of a triangle whose apex points along d solve the
// quadratic exactly; a rectangle's are linear.
TEST(AreaSplit, CutPositionsAreExactRoots) {
  // Apex at x = 0, base at x = 10 of height 10: area left of x is x^2 / 2.
  const MultiPolygon triangle = multiPolygon({{{{0, 0}, {10, -5}, {10, 5}}}});
  // The sums 7, 18 and 31.5 stay below the triangle's area of 50, so all three parts end at a real
  // cut: x = sqrt(14), sqrt(36) = 6 and sqrt(63). The remaining 18.5 is not returned.
  const std::vector<CutArea> requests{{7, false}, {11, false}, {13.5, false}};
  Parts parts;
  ASSERT_TRUE(AreaSplit(triangle, {1, 0}, requests, parts, nullptr));
  ASSERT_EQ(parts.size(), 3u);
  double accumulated = 0;
  for (size_t k = 0; k < 3; ++k) {
    accumulated += requests[k].area;
    const double expected = std::sqrt(2 * accumulated);
    EXPECT_TRUE(near(xRange(*parts[k]).second, expected)) << xRange(*parts[k]).second << " vs " << expected;
    // The tolerance is relative to the area of the whole triangle, 50.
    EXPECT_NEAR(partArea(*parts[k]), requests[k].area, 1e-12 * 50);
  }
  // At height 3 the first cut lies at 1 / 3 and the second at (1 + 2) / 3 = 1.
  const MultiPolygon rectangle = multiPolygon({{square(0, 0, 10, 3)}});
  Parts linear;
  ASSERT_TRUE(AreaSplit(rectangle, {1, 0}, {{1, false}, {2, false}}, linear, nullptr));
  EXPECT_TRUE(near(xRange(*linear[0]).second, 1.0 / 3.0));
  EXPECT_TRUE(near(xRange(*linear[1]).second, 1.0));
}

// A cut exactly at the x of vertices: the vertical edge there belongs to the
// left part, and only once.
TEST(AreaSplit, CutAtAnEventTakesTheVerticalEdge) {
  // The left rectangle has area 30, so the first cut falls exactly on the shared edge at x = 3.
  // The second request asks for more than the remaining 70 and takes the rest.
  const MultiPolygon input = multiPolygon({{square(0, 0, 3, 10)}, {square(3, 0, 10, 10)}});
  Parts parts;
  ASSERT_TRUE(AreaSplit(input, {1, 0}, {{30, false}, {100, false}}, parts, nullptr));
  ASSERT_EQ(parts.size(), 2u);
  ASSERT_EQ(parts[0]->mPolygons.size(), 1u);
  // An exact comparison of the point lists: neither an additional vertex on the cut line nor a
  // different starting corner is accepted.
  EXPECT_EQ(parts[0]->mPolygons[0]->mPosition2D->mData, square(0, 0, 3, 10));
  EXPECT_EQ(parts[0]->mPolygons[0]->sourceId, 1000u);
  ASSERT_EQ(parts[1]->mPolygons.size(), 1u);
  EXPECT_EQ(parts[1]->mPolygons[0]->mPosition2D->mData, square(3, 0, 10, 10));
  EXPECT_EQ(parts[1]->mPolygons[0]->sourceId, 1001u);
  // One polygon with vertices on the cut line.
  const MultiPolygon notched = multiPolygon({{{{0, 0}, {3, 0}, {10, 0}, {10, 10}, {3, 10}, {0, 10}}}});
  Parts cut;
  // The first cut runs through the existing vertices (3, 0) and (3, 10), which have no edge
  // between them, so the cut has to add one. The second falls at x = 6, in the middle of the
  // edges.
  ASSERT_TRUE(AreaSplit(notched, {1, 0}, {{30, false}, {30, false}}, cut, nullptr));
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_NEAR(partArea(*cut[0]), 30, 1e-12);
  EXPECT_NEAR(partArea(*cut[1]), 30, 1e-12);
  EXPECT_EQ(xRange(*cut[0]), std::make_pair(0.0, 3.0));
  EXPECT_EQ(xRange(*cut[1]), std::make_pair(3.0, 6.0));
}

// A vertex of one polygon lies on another's edge exactly where a cut falls:
// the edge is split into that point. Left of x = 6 lie 24 of the rectangle
// and 8 of the triangle, all sums exact.
TEST(AreaSplit, TJunctionOnTheCutLine) {
  MultiPolygon input;
  input.mPolygons.push_back(affinePolygon({square(0, 0, 10, 4)}));
  input.mPolygons.push_back(affinePolygon({{{6, 4}, {10, 8}, {2, 8}}}));
  Parts parts;
  std::vector<std::string> problems;
  // Uses the selection hook purely as an observer: it gathers broken graph invariants from every
  // call and leaves the selection as it is.
  const auto check = [&](const util::poly2d::EdgeGraph& graph, util::poly2d::PropertyDataBitVector<uint64_t>&) {
    const std::vector<std::string> found = vrdtest::checkEdgeGraphInvariants(graph);
    problems.insert(problems.end(), found.begin(), found.end());
  };
  // The triangle's tip (6, 4) lies inside the rectangle's top edge. The total is 40 + 16 = 56, so
  // a request of 32 cuts at x = 6, and the second part gets the other 16 + 8 = 24.
  ASSERT_TRUE(AreaSplit(input, {1, 0}, {{32, false}, {1000, false}}, parts, nullptr, check));
  EXPECT_EQ(problems, std::vector<std::string>());
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(partArea(*parts[0]), 32);
  EXPECT_EQ(partArea(*parts[1]), 24);
  EXPECT_EQ(xRange(*parts[0]), std::make_pair(0.0, 6.0));
  EXPECT_EQ(xRange(*parts[1]), std::make_pair(6.0, 10.0));
  // The cut passes through both polygons, so each part holds one piece of the rectangle and one of
  // the triangle.
  ASSERT_EQ(parts[0]->mPolygons.size(), 2u);
  ASSERT_EQ(parts[1]->mPolygons.size(), 2u);
  for (const auto& part : parts)
    expectAffineColumns(*part);
}

// Degenerate inputs and requests end with an answer: true with parts, or
// false with one of the texts.
TEST(AreaSplit, DegenerateInputsEndCleanly) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // No particular outcome is fixed per case, since the point is that each call returns and keeps
  // its contract. With "huge coordinates", for example, the side of 2e300 squared overflows to
  // infinity.
  const struct Case {
    const char* name;
    std::vector<std::vector<Ring2d>> polygons;
    Vector2<double> d;
    std::vector<CutArea> requests;
  } cases[] = {
      {"zero direction", {{square(0, 0, 1, 1)}}, {0, 0}, {{0.5, true}}},
      {"NaN direction", {{square(0, 0, 1, 1)}}, {nan, 0}, {{0.5, true}}},
      {"infinite relative", {{square(0, 0, 1, 1)}}, {1, 0}, {{inf, true}}},
      {"huge relative", {{square(0, 0, 1, 1)}}, {1, 0}, {{1e308, true}, {1e308, true}}},
      {"tiny requests", {{square(0, 0, 1, 1)}}, {1, 0}, {{1e-300, false}, {1e-300, false}, {0.5, true}}},
      {"one point", {{{{1, 1}}}}, {1, 0}, {{0.5, true}}},
      {"two points", {{{{1, 1}, {2, 2}}}}, {1, 0}, {{0.5, true}}},
      {"collinear", {{{{0, 0}, {1, 1}, {2, 2}}}}, {1, 0}, {{0.5, true}}},
      {"duplicate vertices", {{{{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}}}, {1, 0}, {{0.5, true}}},
      {"touching corners", {{square(0, 0, 1, 1)}, {square(1, 1, 2, 2)}}, {1, 0}, {{0.5, false}, {0.5, false}}},
      {"hole touching outer",
       {{{{0, 0}, {4, 0}, {4, 2}, {4, 4}, {0, 4}}, {{4, 2}, {2, 1}, {2, 3}}}},
       {0, 1},
       {{0.3, true}, {0.3, true}}},
      {"huge coordinates", {{square(-1e300, -1e300, 1e300, 1e300)}}, {1, 0}, {{0.5, true}}},
      {"vertical direction", {{square(0, 0, 4, 4)}}, {0, -1}, {{4, false}, {4, false}}},
      {"overlapping collinear edges",
       {{square(0, 0, 10, 4)}, {{{0, 4}, {5, 4}, {10, 4}, {10, 8}, {0, 8}}}},
       {1, 0},
       {{60, false}, {1000, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MultiPolygon input = multiPolygon(c.polygons);
    Parts parts;
    std::wstring error;
    // Success has to come with at least one part. On failure, rfind from position 0 acts as a
    // starts-with test, so any of the AreaSplit texts is accepted.
    if (AreaSplit(input, c.d, c.requests, parts, &error))
      EXPECT_FALSE(parts.empty());
    else
      EXPECT_EQ(error.rfind(L"AreaSplit : ", 0), 0u);
  }
}

} // namespace
