//===- util/meshrepair/ZeroAngles.cpp - Spikes and thin corners -----------===//
#include "util/FaceMeasures.h"
#include "util/GeometryUtils.h"
#include "util/Mesh.h"
#include "util/MeshEdges.h"
#include "util/mesh/MeshTolerances.h"
#include "util/meshrepair/HoleRepair.h"

#include <boost/dynamic_bitset.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace util {

namespace {

constexpr uint32_t kEdgeTags = FaceIndexLayers::kEdgeTagLayer;

/// The unit direction from one corner to another and the distance; a
/// degenerate leg has the direction (0, 1, 0) and length 0.
struct Leg {
  Vector3<double> mDirection{0, 1, 0};
  double mLength = 0;
};

Leg legBetween(const Vector3<double>& from, const Vector3<double>& to) {
  const Vector3<double> d = to - from;
  const double length = d.length();
  if (!(length > kDegenerateLength))
    return {};
  return {d * (1.0 / length), length};
}

// Face sets are sorted, so the faces around a vertex are always visited in
// index order and results do not depend on the order of repairs.
void insertSorted(IndexList& set, uint32_t face) {
  const auto at = std::lower_bound(set.begin(), set.end(), face);
  if (at == set.end() || *at != face)
    set.insert(at, face);
}

void eraseSorted(IndexList& set, uint32_t face) {
  const auto at = std::lower_bound(set.begin(), set.end(), face);
  if (at != set.end() && *at == face)
    set.erase(at);
}

void setEdgeTagSet(MeshFace& face, uint32_t edge, uint32_t value) {
  if (!face.hasIndexLayer10()) {
    if (value == kNoIndex)
      return;
    face.mIndexLayers.fillLayer(kEdgeTags, face.getCornerCount(), kNoIndex);
  }
  face.mIndexLayers.at(kEdgeTags, edge) = value;
}

/// The first corner of \p face whose edges leave within the angle \p limit
/// (radians) of each other, or kNoIndex.
struct ZeroAngle {
  uint32_t mCorner = kNoIndex;
  double mIncoming = 0;
  double mOutgoing = 0;
};

// Whether the angle between unit vectors a and b can be at most the limit
// whose chord (2 sin(limit / 2), limit below 90 degrees) squared is \p chord2:
// a cheap test that never says no to an angle the exact measure would take,
// so the arcsine runs only near the limit.
bool mayBeWithin(const Vector3<double>& a, const Vector3<double>& b, double chord2) {
  if (a.dot(b) < 0.0)
    return false;
  return !((a - b).lengthSquared() > chord2 * (1.0 + 1e-6));
}

ZeroAngle findZeroAngle(const std::vector<Vector3<double>>& coords, const MeshFace& face, double limit, double chord2,
                        const double* heightBound) {
  const uint32_t n = face.getCornerCount();
  for (uint32_t c = 0; c < n; ++c) {
    const uint32_t vp = face.mVertexIndices[(c + n - 1) % n];
    const uint32_t vc = face.mVertexIndices[c];
    const uint32_t vn = face.mVertexIndices[(c + 1) % n];
    const Leg toPrev = legBetween(coords[vc], coords[vp]);
    const Leg toNext = vp == vn ? toPrev : legBetween(coords[vc], coords[vn]);
    if (toPrev.mLength == 0 || toNext.mLength == 0)
      continue; // zero-length edges are the edge collapse's
    bool zero = vp == vn;
    if (!zero && mayBeWithin(toPrev.mDirection, toNext.mDirection, chord2) &&
        angleBetweenUnitVectors(toPrev.mDirection, toNext.mDirection) <= limit) {
      zero =
          heightBound == nullptr || *heightBound >= (coords[vp] - coords[vc]).cross(coords[vn] - coords[vc]).length() /
                                                        std::max(toPrev.mLength, toNext.mLength);
    }
    if (zero)
      return {c, toPrev.mLength, toNext.mLength};
  }
  return {};
}

// The first edge of g joining c and l either way, neither end being s.
uint32_t findSplitEdge(const MeshFace& g, uint32_t c, uint32_t l, uint32_t s) {
  const uint32_t m = g.getCornerCount();
  for (uint32_t k = 0; k < m; ++k) {
    const uint32_t a = g.mVertexIndices[k], b = g.mVertexIndices[(k + 1) % m];
    if (((a == c && b == l) || (a == l && b == c)) && a != s && b != s)
      return k;
  }
  return kNoIndex;
}

} // namespace

std::pair<bool, uint32_t> findEdgeTagSet(uint32_t a, uint32_t b, const std::vector<IndexList>& faceSets,
                                         const std::vector<MeshFace>& faces) {
  for (uint32_t f : faceSets[a]) {
    const MeshFace& face = faces[f];
    const uint32_t n = face.getCornerCount();
    for (uint32_t k = 0; k < n; ++k) {
      const uint32_t u = face.mVertexIndices[k], w = face.mVertexIndices[(k + 1) % n];
      if ((u == a && w == b) || (u == b && w == a))
        return {true, face.hasIndexLayer10() ? face.mIndexLayers.at(kEdgeTags, k) : kNoIndex};
    }
  }
  return {false, kNoIndex};
}

uint64_t Mesh::removeZeroAngles(double toleranceDegrees, const double* heightBound, IndexList* removed) {
  if (toleranceDegrees < 0 || (heightBound != nullptr && *heightBound < 0))
    return 0;
  const double limit = std::min(toleranceDegrees, kZeroAngleMaxDegrees) * kDegreesToRadians;
  const double chord = 2.0 * std::sin(limit / 2.0);
  const std::vector<Vector3<double>>& P = mVertexCoords;
  const bool tagged = mTagSets.size() != 0;

  std::vector<uint32_t> worklist(mFaces.size());
  uint64_t cornerCount = 0;
  for (uint32_t f = 0; f < mFaces.size(); ++f) {
    worklist[f] = f;
    cornerCount += mFaces[f].getCornerCount();
  }
  // Every repair removes a corner or inserts one into a neighbour of a
  // thinner spike; sane input never requeues a face this often. The cap
  // keeps pathological input (NaN positions, self-overlapping fans) finite.
  const uint64_t worklistCap = 4 * cornerCount + mFaces.size();
  auto requeue = [&](uint32_t f) {
    if (worklist.size() < worklistCap)
      worklist.push_back(f);
  };

  std::vector<IndexList> faceSets;
  bool faceSetsBuilt = false;
  boost::dynamic_bitset<uint32_t> inserted;
  uint64_t count = 0;
  for (size_t w = 0; w < worklist.size(); ++w) {
    const uint32_t fi = worklist[w];
    MeshFace& f = mFaces[fi];
    if (f.mVertexIndices.empty())
      continue;
    const ZeroAngle zero = findZeroAngle(P, f, limit, chord * chord, heightBound);
    if (zero.mCorner == kNoIndex)
      continue;

    const uint32_t n = f.getCornerCount();
    const uint32_t c = zero.mCorner, prev = (c + n - 1) % n, next = (c + 1) % n;
    const bool prevShorter = zero.mIncoming < zero.mOutgoing;
    const uint32_t shortEnd = prevShorter ? prev : next;
    const uint32_t vc = f.mVertexIndices[c], vs = f.mVertexIndices[shortEnd];
    const uint32_t vl = f.mVertexIndices[prevShorter ? next : prev];
    const bool spike = f.mVertexIndices[prev] == f.mVertexIndices[next];

    if (!faceSetsBuilt) {
      faceSetsBuilt = true;
      faceSets.resize(P.size());
      for (uint32_t g = 0; g < mFaces.size(); ++g)
        for (uint32_t v : mFaces[g].mVertexIndices)
          insertSorted(faceSets[v], g);
      inserted.resize(mFaces.size());
    }

    // The faces across the longer side get the shorter side's end, so the
    // surface stays closed there. vs differs from vc (the legs have length),
    // so the set walked here is not the one that grows.
    const IndexList& around = faceSets[vc];
    for (size_t i = 0; i < around.size(); ++i) {
      const uint32_t gi = around[i];
      MeshFace& g = mFaces[gi];
      if (gi == fi || g.mVertexIndices.empty())
        continue;
      const uint32_t s = findSplitEdge(g, vc, vl, vs);
      if (s == kNoIndex)
        continue;
      const uint32_t m = g.getCornerCount();
      inserted.set(gi);
      std::pair<bool, uint32_t> before{false, kNoIndex}, after{false, kNoIndex};
      if (tagged) {
        before = findEdgeTagSet(g.mVertexIndices[s], vs, faceSets, mFaces);
        after = findEdgeTagSet(vs, g.mVertexIndices[(s + 1) % m], faceSets, mFaces);
      }
      insertSorted(faceSets[vs], gi);
      const uint32_t p = g.insertCornerFrom(f, shortEnd, s + 1);
      if (before.first)
        setEdgeTagSet(g, (p + m) % (m + 1), before.second);
      if (after.first)
        setEdgeTagSet(g, p, after.second);
      computeFaceNormal(P, &g, g.mNormal);
      g.reinterpolateCornerAttributes(P, mUVSets, mVertexNormals, p);
      requeue(gi);
    }

    std::pair<bool, uint32_t> joined{false, kNoIndex};
    if (tagged && !spike)
      joined = findEdgeTagSet(f.mVertexIndices[prev], f.mVertexIndices[next], faceSets, mFaces);
    eraseSorted(faceSets[vc], fi);
    // The joined edge keeps the per-edge values of the longer side.
    f.removeCornerAt(c, prevShorter);
    uint32_t left = f.getCornerCount();
    if (joined.first)
      setEdgeTagSet(f, (c + left - 1) % left, joined.second);
    if (spike) {
      f.removeCornerAt(c % left, left >= 2);
      left = f.getCornerCount();
    }
    if (left > 2) {
      computeFaceNormal(P, &f, f.mNormal);
      requeue(fi);
    } else {
      for (uint32_t v : f.mVertexIndices)
        eraseSorted(faceSets[v], fi);
      f.clear();
    }
    ++count;
  }
  if (count == 0)
    return 0;

  for (uint32_t g = 0; g < inserted.size(); ++g)
    if (inserted.test(g) && !mFaces[g].mVertexIndices.empty())
      mFaces[g].separateRepeatedVertices(*this);
  removeHolesOutsideBoundary(mFaces, mVertexCoords, mHoles);
  removeEmptyFaces(removed);
  removeUnusedVertices();
  invalidateCaches();
  return count;
}

void Mesh::removeSlivers(double length) {
  removeZeroLengthEdges(length);
  const double height = length * kSliverHeightFactor;
  while (removeZeroAngles(kSliverAngleDegrees, &height) != 0)
    if (removeZeroLengthEdges(length) == 0)
      break;
}

} // namespace util
