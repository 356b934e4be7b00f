//===- tests/util/poly2d/RingRelationsTest.cpp - Exact ring relations ----===//
#include "util/poly2d/RingRelations.h"

#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <sstream>

namespace {

using util::Vector2;
using util::poly2d::Polygon;
using util::poly2d::RingView;
using Ring = std::vector<Vector2<double>>;

// One polygon holds every ring of a test, each at its own offset.
class Rings {
public:
  // Appends the points of ring to the shared polygon and returns a view of them. Rings are
  // numbered in the order of the calls, so the first one added is view(0). Tests hold on to
  // earlier views while they add more rings, so they rely on a view staying usable when the
  // polygon's arrays grow.
  RingView add(const Ring& ring) {
    // Taken before the resize: the old point count is the index at which the new ring starts.
    const auto first = static_cast<uint32_t>(mPolygon.mPoints.elementCount());
    mPolygon.mPoints.resizeElements(first + ring.size());
    for (size_t k = 0; k < ring.size(); ++k)
      mPolygon.mPosition2D->mData[first + k] = ring[k];
    mPolygon.mRings.push_back({first, static_cast<uint32_t>(ring.size())});
    mViews.push_back(mPolygon.mRings.size() - 1);
    return view(mViews.back());
  }
  RingView view(size_t ring) const { return util::poly2d::ringView(mPolygon, ring); }

private:
  Polygon mPolygon;
  std::vector<size_t> mViews;
};

const Ring kSquare = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
const Ring kOuter = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};

TEST(RingRelations, PointInRing) {
  Rings rings;
  rings.add(kSquare);
  // Starts as true so that the first check proves the call clears the flag for a point on no
  // vertex.
  bool onVertex = true;
  EXPECT_TRUE(util::poly2d::pointInRing({0, 1}, rings.view(0), onVertex)); // on the left edge: the ray decides
  EXPECT_FALSE(onVertex);
  // Of two opposite edges just one counts as inside: (0, 1) on the left is in, (2, 1) on the right
  // is out, and neither sets the flag.
  EXPECT_FALSE(util::poly2d::pointInRing({2, 1}, rings.view(0), onVertex));
  EXPECT_FALSE(onVertex);
  // A vertex gives false with the flag set, so a caller has to read the flag to tell it from a
  // point outside.
  EXPECT_FALSE(util::poly2d::pointInRing({2, 2}, rings.view(0), onVertex));
  EXPECT_TRUE(onVertex);
  EXPECT_FALSE(util::poly2d::pointInRing({0, 2}, rings.view(0), onVertex)); // the last vertex
  EXPECT_TRUE(onVertex);
  EXPECT_TRUE(util::poly2d::pointInRing({1, 1}, rings.view(0), onVertex));
  EXPECT_FALSE(onVertex);
}

TEST(RingRelations, DocumentedPairs) {
  Rings rings;
  const RingView square = rings.add(kSquare);
  const RingView corner = rings.add({{2, 2}, {4, 2}, {4, 4}, {2, 4}});
  // The same square as corner, but with the shared vertex (2, 2) last in the list, so the result
  // must not depend on where a ring starts.
  const RingView cornerLater = rings.add({{4, 2}, {4, 4}, {2, 4}, {2, 2}});
  const RingView beside = rings.add({{2, 0}, {4, 0}, {4, 2}, {2, 2}});
  // These two squares meet in the single point (2, 2). The last argument decides how that contact
  // is graded: 1 with true, 2 with false.
  EXPECT_EQ(util::poly2d::ringsCross(square, corner, true), 1);
  EXPECT_EQ(util::poly2d::ringsCross(corner, square, true), 1);
  EXPECT_EQ(util::poly2d::ringsCross(square, cornerLater, true), 1);
  EXPECT_EQ(util::poly2d::ringsCross(square, corner, false), 2);
  // Contact alone counts as overlap: one shared vertex or one shared edge is enough, without any
  // common area.
  EXPECT_TRUE(util::poly2d::ringsOverlap(square, corner));
  EXPECT_TRUE(util::poly2d::ringsOverlap(square, beside));
  EXPECT_FALSE(util::poly2d::ringsOverlap(square, rings.add({{3, 3}, {4, 3}, {4, 4}})));
  EXPECT_EQ(util::poly2d::ringsCross(square, rings.add({{3, 3}, {4, 3}, {4, 4}}), true), 0);

  const RingView outer = rings.add(kOuter);
  // The expected verdict is stricter than plain containment. The triangle with a vertex at (2, 0)
  // lies within the closed outer square, yet it is not inside because that vertex falls in the
  // middle of the bottom edge; touching at the corner (0, 0) is allowed.
  struct Inside {
    const char* name;
    Ring hole;
    bool inside, touching;
  } cases[] = {
      {"hole touching at a vertex", {{0, 0}, {1, 2}, {2, 1}}, true, true},
      {"hole touching at the last vertex", {{1, 2}, {2, 1}, {0, 0}}, true, true},
      {"free hole", {{1, 1}, {1, 2}, {2, 1}}, true, false},
      {"vertex inside an outer edge", {{2, 0}, {1, 1}, {3, 1}}, false, false},
      {"runs along the outer ring backwards", {{4, 0}, {0, 0}, {2, 2}}, false, false},
      {"identical ring", kOuter, false, false},
      {"outside", {{5, 5}, {5, 6}, {6, 5}}, false, false},
      {"around the outer ring", {{-1, -1}, {-1, 5}, {5, 5}, {5, -1}}, false, false},
  };
  for (const Inside& c : cases) {
    // Preset to the opposite of the expected value, so a call that leaves the flag unwritten fails
    // the check.
    bool touching = !c.touching;
    EXPECT_EQ(util::poly2d::ringInsideRing(rings.add(c.hole), outer, touching), c.inside) << c.name;
    // The flag is compared for inside holes only; the touching column of the other rows expects
    // nothing.
    if (c.inside) {
      EXPECT_EQ(touching, c.touching) << c.name;
    }
  }
}

TEST(RingRelations, EmptyAndOddRingsStayInBounds) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  Rings rings;
  // Besides rings too short to enclose area, the list has repeated points, NaN, infinities, and
  // finite values whose products overflow: 1e300 * 1e300 is infinite. The checks after the loops
  // take the empty ring from the front and kSquare from the back, so both must keep their places.
  const std::vector<Ring> odd = {
      {},
      {{1, 1}},
      {{1, 1}, {2, 2}},
      {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {1, 1}},
      {{nan, 0}, {1, nan}, {1, 1}},
      {{inf, 0}, {-inf, 1}, {1, inf}, {0, -inf}},
      {{1e300, 0}, {-1e300, 1e300}, {1e300, 1e300}, {0, -1e300}},
      kSquare,
  };
  std::vector<RingView> views;
  for (const Ring& ring : odd)
    views.push_back(rings.add(ring));
  // Results are discarded; the calls only have to return. All 64 ordered pairs run, each ring
  // against itself included.
  for (const RingView& a : views) {
    bool flag = false;
    (void)util::poly2d::pointInRing({1, 1}, a, flag);
    (void)util::poly2d::ringSelfIntersects(a);
    for (const RingView& b : views) {
      (void)util::poly2d::ringsCross(a, b, true);
      (void)util::poly2d::ringsCross(a, b, false);
      (void)util::poly2d::ringInsideRing(a, b, flag);
      (void)util::poly2d::ringsOverlap(a, b);
    }
  }
  const RingView empty = views[0], square = views.back();
  bool flag = true;
  // The flag enters as true, so this also requires an empty ring to clear it.
  EXPECT_FALSE(util::poly2d::pointInRing({1, 1}, empty, flag));
  EXPECT_FALSE(flag);
  EXPECT_FALSE(util::poly2d::ringInsideRing(empty, square, flag));
  EXPECT_FALSE(util::poly2d::ringInsideRing(square, empty, flag));
  EXPECT_FALSE(util::poly2d::ringsOverlap(empty, square));
  EXPECT_FALSE(util::poly2d::ringsOverlap(square, empty));
  EXPECT_EQ(util::poly2d::ringsCross(empty, square, false), 0);
}

// --- against shapely ---

double cross(Vector2<double> a, Vector2<double> b) {
  return a.x * b.y - a.y * b.x;
}

bool strictlyInsideSegment(Vector2<double> p, Vector2<double> a, Vector2<double> b) {
  // A zero cross product puts p on the infinite line, and the box limits keep it between the ends:
  // for a = (0, 0) and b = (4, 4), the point (6, 6) passes the first test and fails the second.
  // Comparing with zero is exact for the small integers used here.
  return cross(b - a, p - a) == 0 && !(p == a) && !(p == b) && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
         std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
}

// No vertex inside an edge of the other ring, no shared edge, and the four
// neighbours of every shared vertex pairwise off one line through it.
bool generalPosition(const Ring& a, const Ring& b) {
  // The second pass swaps the roles, since a vertex of b inside an edge of a does not show when
  // only a's vertices are tested.
  for (int pass = 0; pass < 2; ++pass) {
    const Ring& p = pass == 0 ? a : b;
    const Ring& q = pass == 0 ? b : a;
    for (const auto& v : p)
      for (size_t k = 0; k < q.size(); ++k)
        if (strictlyInsideSegment(v, q[k], q[(k + 1) % q.size()]))
          return false;
  }
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < b.size(); ++j) {
      if (!(a[i] == b[j]))
        continue;
      const Vector2<double> v = a[i];
      const Vector2<double> around[4] = {a[(i + a.size() - 1) % a.size()], a[(i + 1) % a.size()],
                                         b[(j + b.size() - 1) % b.size()], b[(j + 1) % b.size()]};
      // A shared edge gives two equal neighbours, whose cross product is zero, so this one test
      // also catches it. Neighbours on opposite sides of v give zero as well.
      for (int s = 0; s < 4; ++s)
        for (int t = s + 1; t < 4; ++t)
          if (cross(around[s] - v, around[t] - v) == 0)
            return false; // collinear neighbours, or a shared edge
    }
  return true;
}

// Shoelace sum, positive for counter-clockwise rings: kSquare gives (0 + 4 + 4 + 0) / 2 = 4.
double signedArea(const Ring& ring) {
  double sum = 0;
  for (size_t i = 0; i < ring.size(); ++i)
    sum += cross(ring[i], ring[(i + 1) % ring.size()]);
  return sum / 2;
}

// A simple ring of 3 to 6 distinct small-integer vertices, some taken from
// \p share when given (all of them when \p onlyShared).
Ring randomSimpleRing(std::mt19937_64& rng, const Ring* share, bool onlyShared = false) {
  for (;;) {
    // With onlyShared, n never exceeds the size of share: 3 points allow n = 3 only, 5 points
    // allow 3 to 5. A larger n would keep the loop below running forever, as it refuses
    // duplicates. The share must therefore hold at least three distinct points.
    const size_t n = 3 + rng() % (onlyShared ? std::min<size_t>(4, share->size() - 2) : 4);
    Ring ring;
    while (ring.size() < n) {
      Vector2<double> p(double(rng() % 7), double(rng() % 7));
      if (share != nullptr && (onlyShared || rng() % 3 == 0))
        p = (*share)[rng() % share->size()];
      if (std::find(ring.begin(), ring.end(), p) == ring.end())
        ring.push_back(p);
    }
    // Drops rings whose vertices all lie on one line, and those whose partial areas cancel.
    if (signedArea(ring) == 0)
      continue;
    Rings holder;
    if (!util::poly2d::ringSelfIntersects(holder.add(ring)))
      return ring;
  }
}

// Six significant digits, the stream's default, lose nothing here: the coordinates are integers or
// halves no larger than 6.
std::string text(const Ring& ring) {
  std::ostringstream out;
  for (const auto& p : ring)
    out << p.x << ' ' << p.y << ' ';
  return out.str();
}

// Reads "ring a; ring b; points" per line and prints whether a meets b, whether b covers a, then
// two digits per point: "10" is inside b, "01" on its boundary, "00" outside.
const char* const kShapelyPairs = R"(
import sys
from shapely.geometry import Polygon, Point
for line in sys.stdin:
    parts = line.split(';')
    rings = []
    for part in parts[:2]:
        v = [float(t) for t in part.split()]
        rings.append(Polygon(list(zip(v[0::2], v[1::2]))))
    a, b = rings
    v = [float(t) for t in parts[2].split()]
    points = ' '.join('%d%d' % (b.contains(Point(x, y)), b.boundary.intersects(Point(x, y)))
                      for x, y in zip(v[0::2], v[1::2]))
    print(int(a.intersects(b)), int(b.covers(a)), points)
)";

TEST(RingRelations, MatchShapely) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  std::mt19937_64 rng(2024);
  struct Pair {
    Ring a, b;
    std::vector<Vector2<double>> points;
  };
  std::vector<Pair> pairs;
  std::string input;
  // The remainder of i picks the kind of pair: 0 lets A borrow vertices of B, 1 draws A
  // independently, 2 aims at A nested in B.
  for (int i = 0; i < 1500; ++i) {
    Pair pair;
    pair.b = randomSimpleRing(rng, nullptr);
    if (i % 3 == 2) { // candidates for nesting: B's vertices and lattice points inside B
      Ring pool = pair.b;
      Rings holder;
      const RingView b = holder.add(pair.b);
      for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 7; ++y) {
          bool onVertex = false;
          // B's own vertices give false here, so the pool stays free of duplicates, on which the
          // size limit in randomSimpleRing depends.
          if (util::poly2d::pointInRing({double(x), double(y)}, b, onVertex))
            pool.push_back({double(x), double(y)});
        }
      pair.a = randomSimpleRing(rng, &pool, true);
    } else {
      pair.a = randomSimpleRing(rng, i % 3 == 0 ? &pair.b : nullptr);
    }
    if (signedArea(pair.b) < 0) // outer counter-clockwise, the candidate hole clockwise
      std::reverse(pair.b.begin(), pair.b.end());
    if (signedArea(pair.a) > 0)
      std::reverse(pair.a.begin(), pair.a.end());
    // Half steps from 0 to 6 put points on vertices, on edges and between lattice points.
    for (int k = 0; k < 6; ++k)
      pair.points.push_back({double(rng() % 13) / 2, double(rng() % 13) / 2});
    input += text(pair.a) + ";" + text(pair.b) + ";" + text(pair.points) + "\n";
    pairs.push_back(pair);
  }
  // One Python run answers for all pairs, so the answers must be read in the order in which the
  // pairs were written.
  std::istringstream answers(vrdtest::runPython(kShapelyPairs, input));
  int overlapping = 0, insideCompared = 0, inside = 0, pointsCompared = 0;
  for (const Pair& pair : pairs) {
    int intersects = -1, covers = -1;
    answers >> intersects >> covers;
    Rings rings;
    const RingView a = rings.add(pair.a), b = rings.add(pair.b);
    const std::string where = text(pair.a) + "; " + text(pair.b);
    EXPECT_EQ(util::poly2d::ringsOverlap(a, b), intersects == 1) << where;
    overlapping += intersects;
    // Outside general position the two sides differ by design: covers accepts a vertex in the
    // middle of an outer edge, ringInsideRing does not.
    if (generalPosition(pair.a, pair.b)) {
      bool touching = false;
      EXPECT_EQ(util::poly2d::ringInsideRing(a, b, touching), covers == 1) << where;
      ++insideCompared;
      inside += covers;
    }
    for (const auto& p : pair.points) {
      std::string flags;
      // Read before the boundary test, because a skipped token would shift the answers of every
      // later point and pair.
      answers >> flags;
      if (flags[1] == '1')
        continue; // on the boundary the ray rule decides, not containment
      bool onVertex = false;
      EXPECT_EQ(util::poly2d::pointInRing(p, b, onVertex), flags[0] == '1') << p.x << "," << p.y << " in " << where;
      ++pointsCompared;
    }
  }
  // Lower bounds on what was really compared, out of 1500 pairs and 9000 points, so that the
  // filters above cannot quietly empty the test.
  EXPECT_GT(overlapping, 300);
  EXPECT_GT(insideCompared, 500);
  EXPECT_GT(inside, 30);
  EXPECT_GT(pointsCompared, 5000);
}

} // namespace
