//===- tests/util/skeleton/RoofOracleTest.cpp - Roofs against peers -------===//
//
// Random rectangles against the closed forms of their hip and gable roofs,
// and a corpus of random faces against CGAL's own skeleton of the same
// rings and shapely's areas of the roof faces' projections.
//
//===----------------------------------------------------------------------===//
#include "AttemptFilters.h"
#include "CgalSkeletonOracle.h"
#include "OffsetCorpus.h"
#include "RoofFixtures.h"

#include "support/PythonOracle.h"
#include "util/skeleton/SkeletonSeams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using cgal::RoofType;
using roof_fixtures::Loop;
using roof_fixtures::makeRoof;
using roof_fixtures::Point3;
using roof_fixtures::Roof;
using skeleton_corpus::CorpusRandom;

constexpr double kPi = 3.141592653589793;

using skeleton_attempts::FirstAttemptsOnly;

/// The volume between the faces and z = 0 (divergence theorem over the
/// faces' fans; a footprint at z = 0 adds nothing).
double volumeUnder(const util::Mesh& m) {
  double six = 0.0;
  for (const util::MeshFace& face : m.mFaces) {
    const Point3& p0 = m.mVertexCoords[face.mVertexIndices[0]];
    for (size_t i = 1; i + 1 < face.mVertexIndices.size(); ++i) {
      const Point3& p1 = m.mVertexCoords[face.mVertexIndices[i]];
      const Point3& p2 = m.mVertexCoords[face.mVertexIndices[i + 1]];
      six += p0.dot(p1.cross(p2));
    }
  }
  return six / 6.0;
}

Loop rotatedRectangle(double w, double l, double turn, double cx, double cy) {
  const double c = std::cos(turn), s = std::sin(turn);
  Loop loop;
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {l, 0}, {l, w}, {0, w}})
    loop.emplace_back(cx + c * x - s * y, cy + s * x + c * y, 0.0);
  return loop;
}

// Test 200 random rectangles: hip faces planar at the slope, the ridge at
// (w / 2) tan a, the volume tan(a) w^2 (3l - w) / 12; gable walls vertical
// on the short edges and the two roof planes meeting along the ridge.
TEST(RoofOracle, RectanglesMatchTheirClosedForms) {
  CorpusRandom random(1005);
  for (int i = 0; i < 200; ++i) {
    const double w = random.uniform(0.5, 20.0);
    const double l = w * random.uniform(1.01, 4.0);
    const double degrees = random.uniform(10.0, 80.0);
    const double a = degrees / 180.0 * kPi;
    const Loop loop =
        rotatedRectangle(w, l, random.uniform(0.0, 2.0 * kPi), random.uniform(-50, 50), random.uniform(-50, 50));
    const std::string what = "w " + std::to_string(w) + " l " + std::to_string(l) + " a " + std::to_string(degrees);
    const double ridge = w / 2.0 * std::tan(a);

    const Roof hip = makeRoof(roof_fixtures::footprint(loop), RoofType::Hip, degrees);
    ASSERT_TRUE(hip.mMesh) << what;
    ASSERT_EQ(hip.mMesh->mFaces.size(), 4u) << what;
    double top = 0.0;
    for (const Point3& p : hip.mMesh->mVertexCoords)
      top = std::max(top, p.z);
    EXPECT_NEAR(top, ridge, 1e-9 * ridge) << what;
    for (const util::MeshFace& face : hip.mMesh->mFaces) {
      Point3 normal;
      EXPECT_LT(roof_fixtures::planarityError(*hip.mMesh, face, normal), 1e-9 * l) << what;
      EXPECT_NEAR(normal.z, std::cos(a), 1e-9) << what;
    }
    const double volume = std::tan(a) * w * w * (3.0 * l - w) / 12.0;
    EXPECT_NEAR(volumeUnder(*hip.mMesh), volume, 1e-9 * volume) << what;

    const Roof gable = makeRoof(roof_fixtures::footprint(loop), RoofType::Gable, degrees);
    ASSERT_TRUE(gable.mMesh) << what;
    const util::Mesh& m = *gable.mMesh;
    ASSERT_EQ(m.mFaces.size(), 4u) << what;
    ASSERT_EQ(gable.mWalls.size(), 2u) << what;
    std::vector<uint64_t> roofFaces;
    for (uint64_t f = 0; f < m.mFaces.size(); ++f) {
      const bool wall = std::find(gable.mWalls.begin(), gable.mWalls.end(), f) != gable.mWalls.end();
      EXPECT_EQ(roof_fixtures::isVerticalTriangle(m, f), wall) << what;
      if (!wall)
        roofFaces.push_back(f);
    }
    // Walls on the short edges (corners 1-2 and 3-0), apex at ridge height
    // above the edge's midpoint.
    for (const auto& [s, t] : std::vector<std::pair<size_t, size_t>>{{1, 2}, {3, 0}}) {
      const Point3 apex((loop[s].x + loop[t].x) / 2.0, (loop[s].y + loop[t].y) / 2.0, ridge);
      EXPECT_TRUE(roof_fixtures::hasFaceThrough(m, {loop[s], loop[t], apex}, 1e-9 * l)) << what;
    }
    // Each ridge end lies in both roof planes.
    ASSERT_EQ(roofFaces.size(), 2u) << what;
    for (const Point3& p : m.mVertexCoords) {
      if (std::fabs(p.z - ridge) > 1e-9 * l)
        continue;
      for (const uint64_t f : roofFaces) {
        const util::MeshFace& face = m.mFaces[f];
        const Point3& base = m.mVertexCoords[face.mVertexIndices[0]];
        EXPECT_LT(std::fabs((p - base).dot(face.mNormal)), 1e-9 * l) << what;
      }
    }
  }
}

const char* const kProjectionAreas = R"PY(
import sys
from shapely.geometry import Polygon
from shapely.ops import unary_union
from shapely.validation import make_valid
for line in sys.stdin:
    f = line.split()
    if not f:
        continue
    name, i = f[0], 2
    rings = []
    for _ in range(int(f[1])):
        n = int(f[i]); i += 1
        rings.append([(float(f[i + 2 * k]), float(f[i + 2 * k + 1])) for k in range(n)])
        i += 2 * n
    holes = int(f[i]); i += 1
    footprint = Polygon(rings[0], rings[1:1 + holes])
    faces = [Polygon(r) for r in rings[1 + holes:]]
    total = sum(p.area for p in faces)
    # Coplanar faces that meet at one node only merge into one face through
    # that node twice: a ring that touches itself, which shapely's
    # intersection needs split into its lobes.
    faces = [p if p.is_valid else make_valid(p) for p in faces]
    # What the faces cover twice or more; no pair overlaps by more.
    overlap = sum(p.area for p in faces) - unary_union(faces).area
    print(name, repr(footprint.area), repr(total), repr(overlap))
)PY";

void appendRing(std::ostringstream& out, const std::vector<Point3>& ring) {
  out << ' ' << ring.size();
  for (const Point3& p : ring)
    out << ' ' << p.x << ' ' << p.y;
}

// Test hip roofs of the random corpus, where the first attempt succeeds,
// against CGAL's skeleton of the same rings: the same vertices lifted to
// time tan(a), planar faces at the slope, each footprint edge in one face,
// a closed surface with the footprint, and projections that tile it.
TEST(RoofOracle, CorpusAgainstCgalAndShapely) {
  FirstAttemptsOnly firstAttempts;
  CorpusRandom random(20261228);
  std::ostringstream shapely;
  shapely << std::setprecision(17);
  shapely.imbue(std::locale::classic());
  size_t compared = 0, skipped = 0;
  for (const skeleton_corpus::OffsetCase& c : skeleton_corpus::makeCorpus(300, 1005)) {
    const double degrees = random.uniform(10.0, 80.0);
    const double slope = std::tan(degrees / 180.0 * kPi);
    const util::Mesh source = skeleton_corpus::toMesh(c);
    const Roof roof = makeRoof(source, RoofType::Hip, degrees);
    if (!roof.mMesh) {
      ++skipped;
      continue;
    }
    ++compared;
    const util::Mesh& m = *roof.mMesh;
    double scale = 1.0;
    for (const Point3& p : source.mVertexCoords)
      scale = std::max({scale, std::fabs(p.x), std::fabs(p.y)});
    const double tolerance = 1e-9 * scale;

    // CGAL's vertices, the ring read from corner 1 on as the kernel does,
    // lifted and merged within 8e-4 in CGAL's order.
    auto fromCornerOne = [](const cgal::Ring& ring) {
      cgal::Ring out(ring.begin() + 1, ring.end());
      out.push_back(ring.front());
      return out;
    };
    std::vector<cgal::Ring> holes;
    for (const cgal::Ring& hole : c.mHoles)
      holes.push_back(fromCornerOne(hole));
    std::vector<Point3> expected;
    std::vector<Point3> mergedAway; // the survivors of merges
    for (const auto& v : skeleton_oracle::interiorSkeletonVertices(fromCornerOne(c.mOuter), holes)) {
      const Point3 p(v.mX, v.mY, v.mTime * slope);
      bool merged = false;
      for (const Point3& q : expected) {
        if (!merged && (p - q).lengthSquared() <= 8e-4 * 8e-4) {
          merged = true;
          mergedAway.push_back(q);
        }
      }
      if (!merged)
        expected.push_back(p);
    }
    auto contains = [&](const std::vector<Point3>& set, const Point3& p) {
      for (const Point3& q : set)
        if (roof_fixtures::near(p, q, tolerance))
          return true;
      return false;
    };
    size_t missing = 0, extra = 0;
    for (const Point3& p : expected)
      missing += contains(m.mVertexCoords, p) ? 0 : 1;
    for (const Point3& p : m.mVertexCoords)
      extra += contains(expected, p) ? 0 : 1;
    EXPECT_EQ(missing, 0u) << c.mName;
    EXPECT_EQ(extra, 0u) << c.mName;

    // A corner that took a merged node's place may lie up to 8e-4 off its
    // face's plane; the other faces are exact.
    for (const util::MeshFace& face : m.mFaces) {
      bool moved = false;
      for (const uint32_t v : face.mVertexIndices)
        moved = moved || contains(mergedAway, m.mVertexCoords[v]);
      Point3 normal;
      const double error = roof_fixtures::planarityError(m, face, normal);
      if (moved) {
        EXPECT_LT(error, 8e-4 * (1.0 + slope)) << c.mName;
        continue;
      }
      EXPECT_LT(error, tolerance) << c.mName;
      EXPECT_NEAR(normal.z, std::cos(degrees / 180.0 * kPi), 1e-9) << c.mName;
    }

    // Directed edges: the roof's, and the footprint's reversed.
    std::map<std::pair<uint32_t, uint32_t>, int> uses;
    for (const util::MeshFace& face : m.mFaces)
      for (size_t i = 0, n = face.mVertexIndices.size(); i < n; ++i)
        ++uses[{face.mVertexIndices[i], face.mVertexIndices[(i + 1) % n]}];
    auto indexAt = [&](const util::Vector2<double>& p) {
      for (uint32_t v = 0; v < m.mVertexCoords.size(); ++v)
        if (roof_fixtures::near(m.mVertexCoords[v], {p.x, p.y, 0.0}, tolerance))
          return v;
      return util::kNoIndex;
    };
    std::vector<const cgal::Ring*> rings{&c.mOuter};
    for (const cgal::Ring& hole : c.mHoles)
      rings.push_back(&hole);
    for (const cgal::Ring* ring : rings) {
      for (size_t i = 0, n = ring->size(); i < n; ++i) {
        const uint32_t a = indexAt((*ring)[i]), b = indexAt((*ring)[(i + 1) % n]);
        ASSERT_NE(a, util::kNoIndex) << c.mName;
        ASSERT_NE(b, util::kNoIndex) << c.mName;
        // The edge belongs to exactly one roof face, which lies in its plane.
        size_t owners = 0;
        for (const util::MeshFace& face : m.mFaces)
          for (size_t k = 0, fn = face.mVertexIndices.size(); k < fn; ++k)
            if (face.mVertexIndices[k] == a && face.mVertexIndices[(k + 1) % fn] == b)
              ++owners;
        EXPECT_EQ(owners, 1u) << c.mName << " edge " << i;
        ++uses[{b, a}];
      }
    }
    size_t unpaired = 0;
    for (const auto& [edge, count] : uses) {
      const auto twin = uses.find({edge.second, edge.first});
      unpaired += count == 1 && twin != uses.end() && twin->second == 1 ? 0 : 1;
    }
    EXPECT_EQ(unpaired, 0u) << c.mName;

    // Rings for shapely: the footprint with its holes, then every face.
    shapely << c.mName << ' ' << 1 + c.mHoles.size() + m.mFaces.size();
    for (const cgal::Ring* ring : rings) {
      std::vector<Point3> flat;
      for (const auto& p : *ring)
        flat.emplace_back(p.x, p.y, 0.0);
      appendRing(shapely, flat);
    }
    for (const util::MeshFace& face : m.mFaces) {
      std::vector<Point3> corners;
      for (const uint32_t v : face.mVertexIndices)
        corners.push_back(m.mVertexCoords[v]);
      appendRing(shapely, corners);
    }
    shapely << ' ' << c.mHoles.size() << '\n';
  }
  EXPECT_GT(compared, 250u) << "skipped " << skipped;

  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  std::istringstream answer(vrdtest::runPython(kProjectionAreas, shapely.str()));
  answer.imbue(std::locale::classic());
  size_t answered = 0;
  std::string name;
  double footprintArea = 0, faceArea = 0, overlap = 0;
  while (answer >> name >> footprintArea >> faceArea >> overlap) {
    ++answered;
    EXPECT_NEAR(faceArea, footprintArea, 1e-9 * footprintArea) << name;
    EXPECT_LT(overlap, 1e-9 * footprintArea) << name;
  }
  EXPECT_EQ(answered, compared);
}

} // namespace
