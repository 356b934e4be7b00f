//===- util/mesh/PointClustering.cpp - Point octree, clusters, merging ----===//
#include "util/PointClustering.h"

#include "util/RuntimeErrorST.h"
#include "util/mesh/MeshTolerances.h"
#include "util/mesh/PointOctree.h"

#include <boost/dynamic_bitset.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <locale>
#include <mutex>
#include <sstream>

namespace util {

namespace {

// A leaf holding more entries than this gets a nested octree.
constexpr size_t kMaxLeafEntries = 10000;
// A leaf holding more entries than this (and no nested octree) is sorted by x.
constexpr size_t kSortedLeafEntries = 32;

bool within(const Vector3<double>& a, const Vector3<double>& b, double toleranceSquared) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz <= toleranceSquared;
}

uint32_t clampedDepth(uint64_t n) {
  return static_cast<uint32_t>(std::min(8, std::max(3, octreeDepthForPointCount(n))));
}

[[noreturn]] void throwNotFound(const Vector3<double>& p) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << "Merge failed : Vertex ";
  writeVector3(text, p);
  text << " not found in octree.";
  throw RuntimeErrorST(text.str());
}

// Candidates within t of point i, sorted by index; throws when there is none.
void candidatesOf(PointOctree& octree, const std::vector<Vector3<double>>& points, uint32_t i, double t,
                  std::vector<PointOctreeEntry>& out) {
  out.clear();
  octree.findWithin(points[i], t, out);
  if (out.empty())
    throwNotFound(points[i]);
  if (out.size() > 1)
    std::sort(out.begin(), out.end(),
              [](const PointOctreeEntry& a, const PointOctreeEntry& b) { return a.mIndex < b.mIndex; });
}

// Done bits of the points from `from` on; unselected points start done.
boost::dynamic_bitset<uint32_t> doneBits(size_t n, size_t from, const PointSelection* selection) {
  boost::dynamic_bitset<uint32_t> done(n);
  if (selection)
    for (size_t i = from; i < n; ++i)
      if (i >= selection->size() || !(*selection)[i])
        done.set(i);
  return done;
}

} // namespace

int octreeDepthForPointCount(uint64_t n) {
  static const double log2 = std::log(2.0);
  const double third = 1.0 / 3.0;
  return static_cast<int>(std::ceil(std::log(std::pow(7.0 * double(n) + 1.0, third)) / log2));
}

PointOctree::PointOctree(uint32_t depth, const std::vector<Vector3<double>>& points, size_t first) : Octree(depth) {
  std::vector<Entry> entries;
  entries.reserve(points.size() > first ? points.size() - first : 0);
  for (size_t i = first; i < points.size(); ++i)
    entries.push_back(Entry{&points[i], static_cast<uint32_t>(i)});
  build(entries);
}

PointOctree::PointOctree(uint32_t depth, const std::vector<Entry>& entries) : Octree(depth) {
  build(entries);
}

void PointOctree::build(const std::vector<Entry>& entries) {
  Vector3<double> lo(DBL_MAX, DBL_MAX, DBL_MAX), hi(-DBL_MAX, -DBL_MAX, -DBL_MAX);
  for (const Entry& e : entries)
    for (size_t a = 0; a < 3; ++a) {
      if ((*e.mPoint)[a] < lo[a])
        lo[a] = (*e.mPoint)[a];
      if ((*e.mPoint)[a] > hi[a])
        hi[a] = (*e.mPoint)[a];
    }
  const Vector3<double> range = hi - lo;
  for (size_t a = 0; a < 3; ++a)
    mCenter[a] = lo[a] + range[a] * 0.5;
  double u = 0.0;
  if (range.x >= 0)
    u = range.x + 0.01;
  if (range.y >= u)
    u = range.y + 0.01;
  if (range.z >= u)
    u = range.z + 0.01;
  mHalfSize = u * 0.5 * 1.01;
  for (size_t a = 0; a < 3; ++a) {
    const double c = mCenter[a], h = mHalfSize;
    // Ends at once for NaN; the finiteness check stops it for infinities.
    double e = 1e-8;
    while (std::isfinite(e) && (c - h - e) == (c - h + e))
      e *= 2;
    while (std::isfinite(e) && (c + h - e) == (c + h + e))
      e *= 2;
    mEpsilon[a] = e;
  }
  mCounts.assign(mNodeCount, 0);
  for (const Entry& e : entries)
    getNode(leafIndexFor(*e.mPoint)).mEntries.push_back(e);
  for (uint64_t k = 0; k < mNodeCount; ++k) {
    PointOctreeNode* node = findNode(k);
    if (!node)
      continue;
    if (node->mEntries.size() > kMaxLeafEntries && node->mEntries.size() != entries.size()) {
      mSubtrees[k] = std::make_unique<PointOctree>(mDepth, node->mEntries);
    } else if (node->mEntries.size() > kSortedLeafEntries) {
      // NaN coordinates sort last (and match nothing); ties by index keep
      // the order a strict weak one.
      std::sort(node->mEntries.begin(), node->mEntries.end(), [](const Entry& a, const Entry& b) {
        const bool aNaN = std::isnan(a.mPoint->x), bNaN = std::isnan(b.mPoint->x);
        if (aNaN != bNaN)
          return bNaN;
        if (!aNaN && a.mPoint->x != b.mPoint->x)
          return a.mPoint->x < b.mPoint->x;
        return a.mIndex < b.mIndex;
      });
      node->mSortedByX = true;
    }
  }
}

uint64_t PointOctree::leafIndexFor(const Vector3<double>& p) {
  uint64_t k = 0;
  Vector3<double> c = mCenter;
  double h = mHalfSize;
  for (uint32_t level = 0; level + 1 < mDepth; ++level) {
    ++getNode(k).mPointCount;
    ++mCounts[k];
    const uint32_t o = (p.x > c.x ? 1u : 0u) | (p.y > c.y ? 2u : 0u) | (p.z > c.z ? 4u : 0u);
    k = 8 * k + 1 + o;
    h *= 0.5;
    c = offsetByOctant(c, h, o);
  }
  ++getNode(k).mPointCount;
  ++mCounts[k];
  return k;
}

namespace {

// Touching intervals count as overlapping.
bool boxOverlapsCube(const BoundingBox& box, const Vector3<double>& c, double h) {
  for (size_t a = 0; a < 3; ++a) {
    const double lo = std::max(box[a], c[a] - h);
    const double hi = std::min(box[a + 3], c[a] + h);
    if (hi < lo)
      return false;
  }
  return true;
}

} // namespace

void PointOctree::collectNodesInBox(const BoundingBox& box, uint64_t k, uint32_t level, const Vector3<double>& c,
                                    double h, std::vector<uint64_t>& out) {
  if (boxOverlapsCube(box, c, h))
    collectOverlappingNodes(box, k, level, c, h, out);
}

void PointOctree::collectOverlappingNodes(const BoundingBox& box, uint64_t k, uint32_t level, const Vector3<double>& c,
                                          double h, std::vector<uint64_t>& out) {
  // Only leaves hold entries: inner nodes are never read, and a child's
  // count is read from the flat count array after its cube passed the box
  // test (a small query box meets one child per level).
  if (level + 1 >= mDepth) {
    const PointOctreeNode* node = findNode(k);
    if (node && !node->mEntries.empty())
      out.push_back(k);
    return;
  }
  for (uint32_t o = 0; o < 8; ++o) {
    const Vector3<double> cc = offsetByOctant(c, h * 0.5, o);
    const double ch = std::max({std::fabs(cc.x - c.x), std::fabs(cc.y - c.y), std::fabs(cc.z - c.z)});
    if (!boxOverlapsCube(box, cc, ch))
      continue;
    const uint64_t child = 8 * k + 1 + o;
    if (mCounts[child] != 0)
      collectOverlappingNodes(box, child, level + 1, cc, ch, out);
  }
}

void PointOctree::findWithin(const Vector3<double>& p, double tolerance, std::vector<Entry>& out) {
  BoundingBox box;
  for (size_t a = 0; a < 3; ++a) {
    const double half = mEpsilon[a] > tolerance ? mEpsilon[a] : tolerance;
    box[a] = p[a] - half;
    box[a + 3] = p[a] + half;
  }
  mNodeScratch.clear();
  collectNodesInBox(box, 0, 0, mCenter, mHalfSize, mNodeScratch);
  const double t2 = tolerance * tolerance;
  for (uint64_t k : mNodeScratch) {
    const auto nested = mSubtrees.find(k);
    if (nested != mSubtrees.end()) {
      nested->second->findWithin(p, tolerance, out);
      continue;
    }
    const PointOctreeNode& node = getNode(k);
    auto begin = node.mEntries.begin(), end = node.mEntries.end();
    if (node.mSortedByX) {
      // Every entry within the tolerance lies inside this x range: |dx| is
      // at most t (1 + 2^-51) when dx^2 rounds to at most t^2, and the
      // margin of 4 t also covers the rounding of the bounds themselves.
      const double margin = 4.0 * std::fabs(tolerance);
      const double lo = p.x - margin, hi = p.x + margin;
      begin = std::lower_bound(begin, end, lo, [](const Entry& e, double x) { return e.mPoint->x < x; });
      end = std::upper_bound(begin, end, hi, [](double x, const Entry& e) { return x < e.mPoint->x; });
    }
    for (auto e = begin; e != end; ++e)
      if (within(*e->mPoint, p, t2))
        out.push_back(*e);
  }
}

void findPointClustersOctree(const std::vector<Vector3<double>>& points, double tolerance, uint32_t firstNew,
                             uint32_t firstCandidate, const PointSelection* selection, PointClusters& out) {
  const size_t n = points.size();
  if (firstNew >= n)
    return;
  PointOctree octree(clampedDepth(n - firstCandidate), points, firstCandidate);
  boost::dynamic_bitset<uint32_t> done = doneBits(n, firstCandidate, selection);
  std::vector<PointOctreeEntry> candidates;
  for (uint32_t f = firstNew; f < n; ++f) {
    if (done[f])
      continue;
    candidatesOf(octree, points, f, tolerance, candidates);
    if (candidates.size() == 1) {
      done.set(f);
      continue;
    }
    IndexList cluster;
    for (size_t c = 0; c < candidates.size(); ++c) {
      const uint32_t index = candidates[c].mIndex;
      if (done[index] || (c > 0 && index < firstNew))
        continue;
      cluster.push_back(index);
      done.set(index);
    }
    if (cluster.size() >= 2)
      out.push_back(cluster);
  }
}

void findPointClustersPairwise(const std::vector<Vector3<double>>& points, double tolerance, uint32_t firstNew,
                               uint32_t firstCandidate, const PointSelection* selection, PointClusters& out) {
  const size_t n = points.size();
  boost::dynamic_bitset<uint32_t> done = doneBits(n, firstCandidate, selection);
  const double t2 = tolerance * tolerance;
  for (uint32_t a = firstNew; a < n; ++a) {
    if (done[a])
      continue;
    IndexList cluster;
    for (uint32_t d = firstCandidate; d < a; ++d)
      if (!done[d] && within(points[d], points[a], t2)) {
        cluster.push_back(d);
        break;
      }
    cluster.push_back(a);
    done.set(a);
    for (uint32_t i = a + 1; i < n; ++i)
      if (!done[i] && within(points[i], points[a], t2)) {
        cluster.push_back(i);
        done.set(i);
      }
    done.set(cluster[0]);
    if (cluster.size() >= 2)
      out.push_back(cluster);
  }
}

uint64_t mergeClosePointsPairwise(const std::vector<Vector3<double>>& points, IndexList& remap, IndexList& survivors,
                                  double tolerance, uint32_t first) {
  const size_t n = points.size();
  if (first >= n)
    return 0;
  remap.resize(n - first);
  survivors.resize(n - first);
  const double t2 = tolerance * tolerance;
  uint32_t j = first;
  for (uint32_t i = first; i < n; ++i) {
    bool joined = false;
    for (uint32_t k = 0; k < i; ++k)
      if (within(points[k], points[i], t2)) {
        remap[i - first] = k < first ? k : remap[k - first];
        joined = true;
        break;
      }
    if (!joined) {
      remap[i - first] = j;
      survivors[j - first] = i;
      ++j;
    }
  }
  return n - j;
}

uint64_t mergeClosePointsOctree(const std::vector<Vector3<double>>& points, IndexList& remap, IndexList& survivors,
                                double tolerance, uint32_t first) {
  const size_t n = points.size();
  if (first >= n)
    return 0;
  PointOctree octree(clampedDepth(n), points, 0);
  // Every point is found before anything is written: a point that cannot be
  // found fails the merge with the caller's lists untouched.
  IndexList newRemap(n - first), newSurvivors(n - first);
  boost::dynamic_bitset<uint32_t> done(n);
  std::vector<PointOctreeEntry> candidates;
  uint32_t j = first;
  for (uint32_t i = first; i < n; ++i) {
    if (done[i])
      continue;
    candidatesOf(octree, points, i, tolerance, candidates);
    const uint32_t lowest = candidates[0].mIndex;
    if (lowest < first) {
      newRemap[i - first] = lowest;
    } else {
      newRemap[i - first] = j;
      newSurvivors[j - first] = i;
      ++j;
    }
    for (const PointOctreeEntry& c : candidates)
      if (c.mIndex > i && !done[c.mIndex]) {
        newRemap[c.mIndex - first] = newRemap[i - first];
        done.set(c.mIndex);
      }
    done.set(i);
  }
  remap.swap(newRemap);
  survivors.swap(newSurvivors);
  return n - j;
}

namespace {

// The bit patterns of a finite point, -0.0 read as +0.0.
struct ExactPoint {
  uint64_t bits[3];
  bool operator==(const ExactPoint& other) const {
    return bits[0] == other.bits[0] && bits[1] == other.bits[1] && bits[2] == other.bits[2];
  }
};

ExactPoint exactPoint(const Vector3<double>& p) {
  ExactPoint key;
  for (size_t a = 0; a < 3; ++a) {
    const double value = p[a] == 0.0 ? 0.0 : p[a];
    std::memcpy(&key.bits[a], &value, sizeof value);
  }
  return key;
}

uint64_t hashOf(const ExactPoint& p) {
  uint64_t h = 0x9e3779b97f4a7c15ull;
  for (const uint64_t b : p.bits) {
    h ^= b;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 32;
  }
  return h;
}

// The octree merge of all points with exact copies taken out first. A copy
// lies within any tolerance of its original, so it ends in the original's
// cluster either way; without the copies the octree does not nest leaf
// octrees for them (a merged mesh of many equal parts repeats every uv and
// normal once per part). Points that are not finite are never taken for
// copies, so they reach the octree and fail there as before. The copies are
// found with an open-addressing table of point indices (4 bytes a slot, at
// most half full), and without copies the points are not copied at all.
uint64_t mergeClosePointsOctreeWithoutCopies(const std::vector<Vector3<double>>& points, IndexList& remap,
                                             IndexList& survivors, double tolerance) {
  const size_t n = points.size();
  size_t slots = 16;
  while (slots < 2 * n)
    slots *= 2;
  std::vector<uint32_t> table(slots, kNoIndex);
  // Per point, the first point it copies (itself when it copies none).
  std::vector<uint32_t> originalOf(n);
  size_t distinctCount = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const Vector3<double>& p = points[i];
    originalOf[i] = i;
    if (!(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))) {
      ++distinctCount;
      continue;
    }
    const ExactPoint key = exactPoint(p);
    for (size_t slot = hashOf(key) & (slots - 1);; slot = (slot + 1) & (slots - 1)) {
      if (table[slot] == kNoIndex) {
        table[slot] = i;
        ++distinctCount;
        break;
      }
      if (exactPoint(points[table[slot]]) == key) {
        originalOf[i] = table[slot];
        break;
      }
    }
  }
  std::vector<uint32_t>().swap(table);
  if (distinctCount == n)
    return mergeClosePointsOctree(points, remap, survivors, tolerance, 0);

  std::vector<Vector3<double>> distinct;
  distinct.reserve(distinctCount);
  // Per distinct point its first point; per first point its distinct index.
  std::vector<uint32_t> firstOf;
  firstOf.reserve(distinctCount);
  for (uint32_t i = 0; i < n; ++i)
    if (originalOf[i] == i) {
      distinct.push_back(points[i]);
      firstOf.push_back(i);
      originalOf[i] = static_cast<uint32_t>(firstOf.size() - 1);
    } else {
      originalOf[i] = originalOf[originalOf[i]];
    }
  IndexList distinctRemap, distinctSurvivors;
  const uint64_t distinctMerged = mergeClosePointsOctree(distinct, distinctRemap, distinctSurvivors, tolerance, 0);
  const size_t kept = distinct.size() - distinctMerged;
  IndexList newRemap(n), newSurvivors(n);
  for (size_t i = 0; i < n; ++i)
    newRemap[i] = distinctRemap[originalOf[i]];
  for (size_t k = 0; k < kept; ++k)
    newSurvivors[k] = firstOf[distinctSurvivors[k]];
  remap.swap(newRemap);
  survivors.swap(newSurvivors);
  return n - kept;
}

} // namespace

uint64_t mergeClosePoints(const std::vector<Vector3<double>>& points, IndexList& remap, IndexList& survivors,
                          double tolerance, uint32_t first) {
  const uint64_t n = points.size();
  if (first >= n)
    return 0;
  if (n < kPairwiseAlways || (n < kPairwiseLimit && n - first < kPairwiseFewNew))
    return mergeClosePointsPairwise(points, remap, survivors, tolerance, first);
  if (first == 0)
    return mergeClosePointsOctreeWithoutCopies(points, remap, survivors, tolerance);
  return mergeClosePointsOctree(points, remap, survivors, tolerance, first);
}

uint64_t mergeDuplicatePoints(std::vector<Vector3<double>>& points, std::vector<MeshFace>& faces) {
  IndexList remap, survivors;
  const uint64_t merged = mergeClosePoints(points, remap, survivors, kDuplicatePointDistance, 0);
  if (merged == 0)
    return 0;
  for (MeshFace& face : faces) {
    if (face.mVertexIndices.empty())
      continue;
    for (uint32_t& v : face.mVertexIndices)
      v = remap[v];
    face.removeRepeatedCorners();
  }
  const size_t kept = points.size() - merged;
  for (size_t k = 0; k < kept; ++k)
    points[k] = points[survivors[k]];
  points.resize(kept);
  return merged;
}

} // namespace util
