//===- tests/util/polygon/ConvexDecompositionPropertyTest.cpp - Tiling ----===//
//
// The corpus of ConvexCorpus.h through both decompositions; shapely checks
// that the pieces tile the input, CGAL's optimal partition gives a piece
// count to compare with.
//
//===----------------------------------------------------------------------===//
#include "CgalConvexPartition.h"
#include "ConvexCorpus.h"

#include "support/PythonOracle.h"
#include "util/polygon/ConvexDecomposition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <limits>
#include <map>
#include <sstream>

namespace {

using util::Polygon2d;
using util::Vector2;
using namespace util::Polygon2DUtils;
using Points = std::vector<Vector2<double>>;

const double kNoLimit = std::numeric_limits<float>::max();

void writeRing(std::ostream& out, const Points& ring) {
  for (const Vector2<double>& p : ring)
    out << p.x << ' ' << p.y << ' ';
  out << '\n';
}

/// One case for the oracle: the input region, then its pieces.
void writeCase(std::ostream& out, const std::string& id, const vrdtest::CorpusRegion& input,
               const std::vector<const Polygon2dWithHoles*>& pieces) {
  out << "I " << id << ' ' << input.holes.size() << '\n';
  writeRing(out, input.outer);
  for (const Points& hole : input.holes)
    writeRing(out, hole);
  out << "P " << pieces.size() << '\n';
  for (const Polygon2dWithHoles* piece : pieces) {
    out << "Q " << piece->mHoles.size() << '\n';
    writeRing(out, piece->mOuter->mPoints);
    for (const auto& hole : piece->mHoles)
      writeRing(out, hole->mPoints);
  }
}

// Per case: whether the input is valid, its area and perimeter, the overlap
// of the pieces (sum of their pairwise intersections), the area of the
// input the pieces miss (its area minus theirs, plus the overlap) and the
// number of pieces reaching farther than 8e-4 out of the input. Convex pairs are clipped
// here in floating point: GEOS's overlay of pieces that share nearly
// collinear edges can answer a whole piece as their intersection. A piece
// ring that visits a bridge twice is made valid first (the slit closes).
const char* const kTilingOracle = R"PY(
import sys
from shapely.geometry import Polygon
from shapely.validation import make_valid

def ring(line):
    v = [float(t) for t in line.split()]
    return list(zip(v[0::2], v[1::2]))

def area(r):
    return 0.5 * sum(r[k - 1][0] * r[k][1] - r[k][0] * r[k - 1][1] for k in range(len(r)))

def convex(r):
    # Counter-clockwise turns everywhere, collinear corners allowed.
    n = len(r)
    for k in range(n):
        a, b, c = r[k - 1], r[k], r[(k + 1) % n]
        u, v = (b[0] - a[0], b[1] - a[1]), (c[0] - b[0], c[1] - b[1])
        scale = (u[0] * u[0] + u[1] * u[1]) ** 0.5 * (v[0] * v[0] + v[1] * v[1]) ** 0.5
        if u[0] * v[1] - u[1] * v[0] < -1e-9 * scale:
            return False
    return n >= 3

def clip(subject, clipper):
    # Sutherland-Hodgman: subject clipped to the left of every clipper edge.
    out = subject
    for k in range(len(clipper)):
        a, b = clipper[k - 1], clipper[k]
        side = lambda p: (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0])
        src, out = out, []
        for m in range(len(src)):
            p, q = src[m - 1], src[m]
            sp, sq = side(p), side(q)
            if sq >= 0:
                if sp < 0:
                    t = sp / (sp - sq)
                    out.append((p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])))
                out.append(q)
            elif sp >= 0:
                t = sp / (sp - sq)
                out.append((p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])))
        if not out:
            return 0.0
    return max(0.0, area(out))

lines = sys.stdin.read().split('\n')
i = 0
while i < len(lines) and lines[i]:
    _, name, holes = lines[i].split(); i += 1
    outer = ring(lines[i]); i += 1
    inner = [ring(lines[i + k]) for k in range(int(holes))]; i += int(holes)
    source = Polygon(outer, inner)
    near = source.buffer(8.000001e-4)
    count = int(lines[i].split()[1]); i += 1
    pieces = []
    for _ in range(count):
        h = int(lines[i].split()[1]); i += 1
        rings = [ring(lines[i + k]) for k in range(h + 1)]; i += h + 1
        piece = make_valid(Polygon(rings[0], rings[1:]))
        # Each bounds read asks GEOS for a new envelope: once per piece.
        pieces.append((rings, piece, piece.bounds))
    overlap = 0.0
    for a in range(len(pieces)):
        for b in range(a + 1, len(pieces)):
            ra, pa, ba = pieces[a]
            rb, pb, bb = pieces[b]
            if not (ba[0] <= bb[2] and bb[0] <= ba[2] and ba[1] <= bb[3] and bb[1] <= ba[3]):
                continue
            if len(ra) == 1 and len(rb) == 1 and convex(ra[0]) and convex(rb[0]):
                overlap += clip(ra[0], rb[0])
            else:
                overlap += pa.intersection(pb).area
    total = sum(p.area for _, p, _ in pieces)
    missing = abs(source.area - (total - overlap))
    escaping = sum(0 if near.contains(p) else 1 for _, p, _ in pieces)
    print(name, int(source.is_valid), repr(source.area), repr(source.length), repr(overlap), repr(missing), escaping)
)PY";

struct Counts {
  size_t regions = 0, keepingHoles = 0, keepingReflex = 0;
};

bool hasReflexCorner(const Polygon2d& ring) {
  for (size_t i = 0; i < ring.mPoints.size(); ++i)
    if (ring.isReflexCorner(i))
      return true;
  return false;
}

size_t countReflexCorners(const Polygon2d& ring) {
  size_t count = 0;
  for (size_t i = 0; i < ring.mPoints.size(); ++i)
    count += ring.isReflexCorner(i) ? 1 : 0;
  return count;
}

bool hasSharpCorner(const Points& ring) {
  const size_t n = ring.size();
  for (size_t i = 0; i < n; ++i)
    if (util::cornerAngleDegrees(ring[(i + n - 1) % n], ring[i], ring[(i + 1) % n]) < 2.0)
      return true;
  return false;
}

// Test on the corpus that the regions of decomposeConvex (and the pieces of
// splitToConvexPolygons) are pairwise disjoint and together cover the input;
// that hole-free inputs without sharp corners leave no reflex corner and at
// most one piece more than reflex corners; and that the pass limit changes
// no result. Reports the piece counts against CGAL's optimal partition.
TEST(ConvexDecompositionProperties, PiecesTileTheInput) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  const std::vector<vrdtest::CorpusRegion> corpus = vrdtest::makeConvexCorpus();
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text.precision(17);
  std::map<std::string, double> slivers; // allowance for dropped slivers per case
  Counts counts;
  size_t failed = 0, ours = 0, optimal = 0, compared = 0, fewer = 0, more = 0;
  for (size_t i = 0; i < corpus.size(); ++i) {
    const vrdtest::CorpusRegion& c = corpus[i];
    const auto region = vrdtest::toRegion(c);
    RegionList out;
    if (!decomposeConvex(region, kNoLimit, out)) {
      ++failed;
      ADD_FAILURE() << "region " << i << " failed";
      continue;
    }
    size_t points = c.outer.size();
    for (const Points& hole : c.holes)
      points += hole.size();
    RegionList larger;
    ASSERT_TRUE(detail::decomposeConvex(region, kNoLimit, larger, nullptr, 10 * (500 + 4 * points)));
    ASSERT_EQ(larger.size(), out.size()) << i;
    for (size_t k = 0; k < out.size(); ++k)
      EXPECT_EQ(larger[k]->mOuter->mPoints, out[k]->mOuter->mPoints) << i;

    std::vector<const Polygon2dWithHoles*> pieces;
    for (const auto& piece : out) {
      pieces.push_back(piece.get());
      ++counts.regions;
      counts.keepingHoles += piece->mHoles.empty() ? 0 : 1;
      counts.keepingReflex += hasReflexCorner(*piece->mOuter) ? 1 : 0;
    }
    writeCase(text, "D" + std::to_string(i), c, pieces);
    slivers["D" + std::to_string(i)] = 1e-6 * double(points);

    if (!c.holes.empty() || hasSharpCorner(c.outer))
      continue;
    const size_t reflex = countReflexCorners(*region->mOuter);
    EXPECT_LE(out.size(), reflex + 1) << i;
    for (const auto& piece : out)
      EXPECT_FALSE(hasReflexCorner(*piece->mOuter)) << i;

    std::vector<std::shared_ptr<Polygon2d>> split;
    ASSERT_TRUE(region->mOuter->splitToConvexPolygons(split, kNoLimit)) << i;
    EXPECT_LE(split.size(), reflex + 1) << i;
    std::vector<Polygon2dWithHoles> wrapped;
    for (const auto& ring : split) {
      EXPECT_FALSE(hasReflexCorner(*ring)) << i;
      wrapped.push_back({ring, {}});
    }
    std::vector<const Polygon2dWithHoles*> splitPieces;
    for (const Polygon2dWithHoles& w : wrapped)
      splitPieces.push_back(&w);
    writeCase(text, "S" + std::to_string(i), c, splitPieces);
    slivers["S" + std::to_string(i)] = 1e-6 * double(c.outer.size());

    if (c.outer.size() <= 40) {
      std::vector<std::array<double, 2>> ring;
      for (const Vector2<double>& p : c.outer)
        ring.push_back({p.x, p.y});
      if (const std::optional<size_t> best = vrdtest::cgalOptimalConvexPieceCount(ring)) {
        ++compared;
        ours += out.size();
        optimal += *best;
        fewer += out.size() < *best ? 1 : 0;
        more += out.size() > *best ? 1 : 0;
      }
    }
  }
  EXPECT_EQ(failed, 0u);

  std::istringstream answer(vrdtest::runPython(kTilingOracle, text.str()));
  answer.imbue(std::locale::classic());
  std::string name;
  int valid = 0, escaping = 0;
  double area = 0, perimeter = 0, overlap = 0, missing = 0, worstMissing = 0;
  size_t cases = 0, moved = 0;
  while (answer >> name >> valid >> area >> perimeter >> overlap >> missing >> escaping) {
    ++cases;
    EXPECT_EQ(valid, 1) << name << " is no valid polygon";
    // Corners within 8e-4 of each other merge, and a ray may end up to 8e-4
    // beyond an edge's end: the pieces' boundaries stay within that band
    // around the input's, so overlaps and gaps stay within it too.
    const double band = 8e-4 * perimeter;
    EXPECT_EQ(escaping, 0) << name;
    EXPECT_LE(overlap, 1e-9 * area + band) << name;
    EXPECT_LE(missing, 1e-9 * area + slivers[name] + band) << name;
    moved += overlap > 1e-9 * area || missing > 1e-9 * area + slivers[name] ? 1 : 0;
    worstMissing = std::max(worstMissing, std::max(overlap, missing) / perimeter);
  }
  EXPECT_EQ(cases, slivers.size());

  std::cout << cases << " cases, " << moved << " with overlaps or gaps from the 8e-4 tolerance (worst: " << worstMissing
            << " of the perimeter)\n";
  std::cout << "decomposeConvex: " << counts.regions << " regions, " << counts.keepingHoles << " keeping holes, "
            << counts.keepingReflex << " keeping reflex corners\n"
            << "hole-free, at most 40 corners, " << compared << " polygons: " << ours << " pieces, CGAL optimal "
            << optimal << "; fewer on " << fewer << ", more on " << more << '\n';
  RecordProperty("casesWithMovedCorners", std::to_string(moved));
  RecordProperty("regionsKeepingHoles", std::to_string(counts.keepingHoles));
  RecordProperty("regionsKeepingReflexCorners", std::to_string(counts.keepingReflex));
  RecordProperty("piecesVersusCgalOptimal", std::to_string(ours) + "/" + std::to_string(optimal));
}

} // namespace
