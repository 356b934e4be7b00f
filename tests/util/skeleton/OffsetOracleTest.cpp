//===- tests/util/skeleton/OffsetOracleTest.cpp - Offsets against peers ---===//
//
// A corpus of random faces offset by the kernel, compared with CGAL's own
// offset of the same centred, single-precision rings, with shapely's mitred
// buffer of the source, with the area the border band must cover, and with
// the ring order that the offset operation reads the border faces in.
//
//===----------------------------------------------------------------------===//
#include "AttemptFilters.h"
#include "CgalSkeletonOracle.h"
#include "OffsetCorpus.h"

#include "support/PythonOracle.h"
#include "util/FaceHoleMap.h"
#include "util/skeleton/OffsetMesh.h"
#include "util/skeleton/SkeletonSeams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace {

using skeleton_corpus::OffsetCase;
using util::Mesh;
using util::Vector3;

constexpr size_t kCorpusSize = 300;
constexpr uint32_t kCorpusSeed = 20261228;
constexpr double kOracleRelative = 1e-9;
constexpr double kRingTolerance = 8e-4;

using skeleton_attempts::FirstAttemptsOnly;

double ringArea(const cgal::Ring& ring) {
  double area = 0.0;
  for (size_t i = 0, n = ring.size(); i < n; ++i)
    area += ring[i].x * ring[(i + 1) % n].y - ring[(i + 1) % n].x * ring[i].y;
  return area / 2.0;
}

cgal::Ring faceRing(const Mesh& m, size_t f, const Vector3<double>& centre) {
  cgal::Ring ring;
  for (uint32_t v : m.mFaces[f].mVertexIndices)
    ring.emplace_back(m.mVertexCoords[v].x - centre.x, m.mVertexCoords[v].y - centre.y);
  return ring;
}

/// The kernel's input: the centred copy's rings.
struct CentredInput {
  Vector3<double> mCentre;
  cgal::Ring mOuter;
  std::vector<cgal::Ring> mHoles;
};

CentredInput centredInput(const Mesh& source) {
  CentredInput in;
  const auto centred = source.centerAtVertexCentroid(in.mCentre);
  in.mOuter = faceRing(*centred, 0, {});
  for (size_t f = 1; f < centred->mFaces.size(); ++f)
    in.mHoles.push_back(faceRing(*centred, f, {}));
  return in;
}

bool near(const util::Vector2<double>& a, const util::Vector2<double>& b, double tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

/// Every point of \p a has one of \p b within the tolerance.
bool covers(const cgal::Ring& a, const cgal::Ring& b, double tolerance) {
  return std::all_of(a.begin(), a.end(), [&](const auto& p) {
    return std::any_of(b.begin(), b.end(), [&](const auto& q) { return near(p, q, tolerance); });
  });
}

/// The chains the offset operation walks: per ring, each border face's first
/// two corners (swapped for holes of a grown face), closed when the chain's
/// first corner comes back.
std::vector<cgal::Ring> ringChains(const Mesh& out, size_t rings, bool grown, const Vector3<double>& centre) {
  std::vector<cgal::Ring> chains(rings);
  size_t ring = 0;
  for (size_t f = 0; f < out.mFaces.size() && ring < rings; ++f) {
    const cgal::Ring face = faceRing(out, f, centre);
    if (face.size() < 2)
      return {};
    util::Vector2<double> a = face[0], b = face[1];
    if (grown && ring > 0)
      std::swap(a, b);
    if (chains[ring].empty()) {
      chains[ring] = {a, b};
    } else if (chains[ring].front() == b) {
      ++ring;
    } else {
      chains[ring].push_back(b);
    }
  }
  return chains;
}

/// The chain visits the ring's corners one after the other, once each, in
/// the ring's direction (\p forward) or against it.
bool visitsInCyclicOrder(const cgal::Ring& chain, const cgal::Ring& ring, bool forward) {
  const size_t n = ring.size();
  if (chain.size() != n)
    return false;
  size_t start = n;
  for (size_t i = 0; i < n; ++i)
    if (near(chain[0], ring[i], kRingTolerance))
      start = i;
  if (start == n)
    return false;
  for (size_t k = 0; k < n; ++k) {
    const size_t i = forward ? (start + k) % n : (start + n - k) % n;
    if (!near(chain[k], ring[i], kRingTolerance))
      return false;
  }
  return true;
}

const char* const kMitredBuffer = R"PY(
import sys
from shapely.geometry import Polygon
for line in sys.stdin:
    f = line.split()
    if not f:
        continue
    name, d, ours = f[0], float(f[1]), float(f[2])
    rings, i = [], 4
    for _ in range(int(f[3])):
        n = int(f[i]); i += 1
        rings.append([(float(f[i + 2 * k]), float(f[i + 2 * k + 1])) for k in range(n)])
        i += 2 * n
    area = Polygon(rings[0], rings[1:]).buffer(d, join_style=2, mitre_limit=1e6).area
    print(name, repr(d), repr(area), repr(ours))
)PY";

// Test the kernel against CGAL's offset, the band's area and the ring order
// on the corpus, where the first attempt is taken.
TEST(OffsetOracle, CorpusAgainstCgalAndAreaBalance) {
  FirstAttemptsOnly firstAttempts;
  size_t compared = 0, empty = 0, skipped = 0;
  std::ostringstream shapelyInput;
  shapelyInput << std::setprecision(17);
  shapelyInput.imbue(std::locale::classic());
  for (const OffsetCase& c : skeleton_corpus::makeCorpus(kCorpusSize, kCorpusSeed)) {
    const Mesh source = skeleton_corpus::toMesh(c);
    const auto out = cgal::createOffsetMesh(source, util::FaceHoleMap(source.mHoles), 0, c.mDistance);
    if (!out) {
      ++skipped;
      continue;
    }
    const CentredInput in = centredInput(source);
    size_t corners = in.mOuter.size();
    for (const cgal::Ring& hole : in.mHoles)
      corners += hole.size();
    ASSERT_GE(out->mFaces.size(), corners) << c.mName;
    const double scale = 1.0 + std::fabs(in.mCentre.x) + std::fabs(in.mCentre.y);
    const double tolerance = kOracleRelative * scale;

    // CGAL on the same rings.
    const std::vector<skeleton_oracle::OffsetRegion> cgal =
        skeleton_oracle::cgalOffset(in.mOuter, in.mHoles, c.mDistance);
    cgal::Ring theirs, ours;
    double theirArea = 0.0, ourArea = 0.0;
    for (const auto& region : cgal) {
      theirs.insert(theirs.end(), region.mOutline.begin(), region.mOutline.end());
      theirArea += ringArea(region.mOutline);
      for (const cgal::Ring& hole : region.mHoles) {
        theirs.insert(theirs.end(), hole.begin(), hole.end());
        theirArea += ringArea(hole);
      }
    }
    for (size_t f = corners; f < out->mFaces.size(); ++f) {
      const cgal::Ring ring = faceRing(*out, f, in.mCentre);
      ours.insert(ours.end(), ring.begin(), ring.end());
      ourArea += ringArea(ring);
    }
    EXPECT_EQ(ours.empty(), theirs.empty()) << c.mName;
    empty += ours.empty() ? 1 : 0;
    EXPECT_NEAR(ourArea, theirArea, kOracleRelative * std::max(1.0, std::fabs(theirArea))) << c.mName;
    EXPECT_TRUE(covers(ours, theirs, tolerance)) << c.mName;
    EXPECT_TRUE(covers(theirs, ours, tolerance)) << c.mName;

    // The band covers what lies between the old and the new outline.
    double sourceArea = ringArea(in.mOuter), band = 0.0;
    for (const cgal::Ring& hole : in.mHoles)
      sourceArea += ringArea(hole);
    for (size_t f = 0; f < corners; ++f)
      band += std::fabs(ringArea(faceRing(*out, f, in.mCentre)));
    const double expectedBand = std::fabs(sourceArea - ourArea);
    EXPECT_NEAR(band, expectedBand, kOracleRelative * std::max(1.0, std::fabs(sourceArea))) << c.mName;

    // The ring order the offset operation relies on.
    std::vector<cgal::Ring> rings{in.mOuter};
    rings.insert(rings.end(), in.mHoles.begin(), in.mHoles.end());
    const bool grown = c.mDistance > 0.0;
    const std::vector<cgal::Ring> chains = ringChains(*out, rings.size(), grown, in.mCentre);
    ASSERT_EQ(chains.size(), rings.size()) << c.mName;
    for (size_t r = 0; r < rings.size(); ++r)
      EXPECT_TRUE(visitsInCyclicOrder(chains[r], rings[r], !(grown && r > 0))) << c.mName << " ring " << r;

    shapelyInput << c.mName << ' ' << c.mDistance << ' ' << ourArea << ' ' << 1 + c.mHoles.size();
    for (const cgal::Ring* ring = &c.mOuter; ring != nullptr;) {
      shapelyInput << ' ' << ring->size();
      for (const auto& p : *ring)
        shapelyInput << ' ' << p.x << ' ' << p.y;
      const size_t next = ring == &c.mOuter ? 0 : static_cast<size_t>(ring - c.mHoles.data()) + 1;
      ring = next < c.mHoles.size() ? &c.mHoles[next] : nullptr;
    }
    shapelyInput << '\n';
    ++compared;
  }
  EXPECT_GE(compared, kCorpusSize * 9 / 10) << skipped << " skipped";
  EXPECT_GT(empty, 0u);
  EXPECT_LT(empty, compared / 2);

  // Shapely's mitred buffer of the source polygon, not rounded.
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  std::istringstream answer(vrdtest::runPython(kMitredBuffer, shapelyInput.str()));
  answer.imbue(std::locale::classic());
  std::string name;
  double distance = 0.0, theirs = 0.0, ours = 0.0;
  size_t answered = 0;
  std::vector<std::string> apart;
  while (answer >> name >> distance >> theirs >> ours) {
    ++answered;
    if (std::fabs(ours - theirs) > 1e-6 * std::max(1.0, theirs))
      apart.push_back(name + " at " + std::to_string(distance) + ": " + std::to_string(ours) + " vs " +
                      std::to_string(theirs));
  }
  EXPECT_EQ(answered, compared);
  // A mitred buffer and a skeleton offset part ways once an edge of a star
  // has vanished before the distance is reached; CGAL agrees with the kernel
  // on those too. The corpus of this seed has three such stars.
  EXPECT_LE(apart.size(), 3u);
  for (const std::string& line : apart)
    std::printf("shapely differs: %s\n", line.c_str());
}

} // namespace
