//===- util/mesh/ZeroLengthEdges.cpp - Quadric-guided collapse of short edges ===//
#include "util/FaceMeasures.h"
#include "util/Mesh.h"
#include "util/MeshEdges.h"
#include "util/meshrepair/EdgeKeySet.h"
#include "util/meshrepair/HoleRepair.h"
#include "util/meshrepair/PairwiseSearch.h"

#include <boost/dynamic_bitset.hpp>

#include <array>
#include <memory>
#include <vector>

namespace util {

namespace {

/// (a^2, b^2, c^2, ab, ac, bc, ad, bd, cd, d^2) of a plane, times a weight.
using Quadric = std::array<double, 10>;

Quadric computePlaneQuadric(double w, const Vector3<double>& n, const Vector3<double>& p) {
  const double a = n.x, b = n.y, c = n.z, d = -n.dot(p);
  return {w * a * a, w * b * b, w * c * c, w * a * b, w * a * c, w * b * c, w * a * d, w * b * d, w * c * d, w * d * d};
}

void addQuadric(Quadric& to, const Quadric& q) {
  for (size_t i = 0; i < to.size(); ++i)
    to[i] += q[i];
}

double quadricError(const Quadric& q, const Vector3<double>& p) {
  const double x = p.x, y = p.y, z = p.z;
  return q[0] * x * x + q[1] * y * y + q[2] * z * z +
         2 * (q[3] * x * y + q[4] * x * z + q[5] * y * z + q[6] * x + q[7] * y + q[8] * z) + q[9];
}

uint32_t lowEnd(uint64_t key) {
  return static_cast<uint32_t>(key & 0xFFFFFFFFu);
}
uint32_t highEnd(uint64_t key) {
  return static_cast<uint32_t>(key >> 32);
}
uint64_t keyOf(uint32_t a, uint32_t b) {
  return a > b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}

// Boundary edges pull their ends towards two planes through the edge, so
// open borders stay on their lines.
constexpr double kBoundaryPlaneWeight = 500;

} // namespace

/// A binary min-heap of (edge number, squared length) with each edge's heap
/// position. Entries move only on strict inequality; the left child wins
/// ties, so equal lengths keep their insertion order as far as possible.
class EdgeHeap {
public:
  explicit EdgeHeap(size_t edgeCount) : mPosition(edgeCount, kAbsent) {}

  bool empty() const { return mEntries.empty(); }
  bool contains(uint32_t edge) const { return mPosition[edge] != kAbsent; }

  void push(uint32_t edge, double key) {
    mEntries.push_back({edge, key});
    mPosition[edge] = mEntries.size() - 1;
    siftUp(mEntries.size() - 1);
  }
  void update(uint32_t edge, double key) {
    const size_t i = mPosition[edge];
    mEntries[i].mKey = key;
    if (!siftUp(i))
      siftDown(i);
  }
  void remove(uint32_t edge) {
    const size_t i = mPosition[edge];
    mPosition[edge] = kAbsent;
    const size_t last = mEntries.size() - 1;
    if (i == last) {
      mEntries.pop_back();
      return;
    }
    mEntries[i] = mEntries[last];
    mEntries.pop_back();
    mPosition[mEntries[i].mEdge] = i;
    if (!siftUp(i))
      siftDown(i);
  }
  uint32_t pop() {
    const uint32_t edge = mEntries.front().mEdge;
    remove(edge);
    return edge;
  }

private:
  static constexpr size_t kAbsent = ~size_t(0);
  struct Entry {
    uint32_t mEdge;
    double mKey;
  };

  void swapEntries(size_t i, size_t j) {
    std::swap(mEntries[i], mEntries[j]);
    mPosition[mEntries[i].mEdge] = i;
    mPosition[mEntries[j].mEdge] = j;
  }
  bool siftUp(size_t i) {
    bool moved = false;
    while (i > 0) {
      const size_t parent = (i - 1) / 2;
      if (!(mEntries[parent].mKey > mEntries[i].mKey))
        break;
      swapEntries(i, parent);
      i = parent;
      moved = true;
    }
    return moved;
  }
  void siftDown(size_t i) {
    const size_t n = mEntries.size();
    for (;;) {
      const size_t left = 2 * i + 1;
      if (left >= n)
        return;
      size_t child = left;
      if (left + 1 < n && mEntries[left + 1].mKey < mEntries[left].mKey)
        child = left + 1;
      if (!(mEntries[i].mKey > mEntries[child].mKey))
        return;
      swapEntries(i, child);
      i = child;
    }
  }

  std::vector<Entry> mEntries;
  std::vector<size_t> mPosition;
};

uint64_t Mesh::removeZeroLengthEdges(double tolerance, IndexList* removed) {
  if (tolerance < 0)
    return 0;
  const double t = tolerance * tolerance;
  const std::vector<Vector3<double>>& P = mVertexCoords;
  // Edges are numbered in ascending key order.
  std::vector<uint64_t> keys;
  std::vector<uint32_t> uses;
  collectEdgeUses(mFaces, keys, uses);
  EdgeHeap heap(keys.size());
  auto squaredLength = [&](uint32_t a, uint32_t b) { return (P[b] - P[a]).lengthSquared(); };
  for (uint32_t e = 0; e < keys.size(); ++e) {
    const double length = squaredLength(lowEnd(keys[e]), highEnd(keys[e]));
    if (t >= length)
      heap.push(e, length);
  }
  if (heap.empty())
    return 0;

  std::vector<Quadric> quadrics(P.size(), Quadric{});
  for (const MeshFace& face : mFaces) {
    if (face.mVertexIndices.empty())
      continue;
    const Quadric plane = computePlaneQuadric(1, face.mNormal, P[face.mVertexIndices[0]]);
    for (uint32_t v : face.mVertexIndices)
      addQuadric(quadrics[v], plane);
  }
  std::vector<IndexList> edgesOf(P.size());
  {
    for (uint32_t e = 0; e < keys.size(); ++e) {
      const uint32_t a = lowEnd(keys[e]), b = highEnd(keys[e]);
      edgesOf[a].push_back(e);
      if (b != a)
        edgesOf[b].push_back(e);
      if (uses[e] >= 2)
        continue;
      const Vector3<double> edge = P[b] - P[a];
      static const Vector3<double> kAxes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
      for (const Vector3<double>& axis : kAxes) {
        Vector3<double> u = edge.cross(axis);
        const double uLength = u.length();
        if (!(uLength > 1e-25))
          continue;
        u = u * (1.0 / uLength);
        Vector3<double> v = edge.cross(u);
        const double vLength = v.length();
        v = vLength > 1e-25 ? v * (1.0 / vLength) : Vector3<double>(0, 1, 0);
        for (const Vector3<double>& normal : {u, v}) {
          const Quadric plane = computePlaneQuadric(kBoundaryPlaneWeight, normal, P[a]);
          addQuadric(quadrics[a], plane);
          addQuadric(quadrics[b], plane);
        }
        break;
      }
    }
  }

  // Live edge keys are unique (a remapped edge that would repeat one is
  // dropped), and every live edge at a vertex is in that vertex's list, so
  // "the survivor already has this edge" is a scan of a short list or, once
  // some survivor's list is long (a hub), a look-up in a set of all live
  // keys, built then and kept from then on. Scanning a hub's list for each
  // of its edges is quadratic in its valence.
  constexpr size_t kLongEdgeList = 32;
  const bool scanOnly = usesPairwiseSearch();
  std::unique_ptr<EdgeKeySet> liveKeys;
  auto hasEdge = [&](uint32_t s, uint64_t key) {
    if (!liveKeys && !scanOnly && edgesOf[s].size() > kLongEdgeList) {
      liveKeys = std::make_unique<EdgeKeySet>(keys.size());
      for (uint64_t k : keys)
        if (k != 0)
          liveKeys->insert(k);
    }
    if (liveKeys)
      return liveKeys->contains(key);
    for (uint32_t h : edgesOf[s])
      if (keys[h] == key)
        return true;
    return false;
  };
  auto setKey = [&](uint32_t edge, uint64_t key) {
    if (liveKeys) {
      liveKeys->erase(keys[edge]);
      if (key != 0)
        liveKeys->insert(key);
    }
    keys[edge] = key;
  };

  std::vector<uint32_t> survivor(P.size());
  for (uint32_t v = 0; v < survivor.size(); ++v)
    survivor[v] = v;
  uint64_t count = 0;
  while (!heap.empty()) {
    const uint32_t e = heap.pop();
    if (keys[e] == 0)
      continue;
    const uint32_t a = lowEnd(keys[e]), b = highEnd(keys[e]);
    setKey(e, 0);
    if (a == b)
      continue; // a loop edge joins nothing
    Quadric q = quadrics[a];
    addQuadric(q, quadrics[b]);
    const bool keepB = quadricError(q, P[b]) <= quadricError(q, P[a]);
    const uint32_t s = keepB ? b : a, r = keepB ? a : b;
    for (size_t i = 0; i < edgesOf[r].size(); ++i) {
      const uint32_t g = edgesOf[r][i];
      if (keys[g] == 0)
        continue;
      const uint32_t k = lowEnd(keys[g]) == r ? highEnd(keys[g]) : lowEnd(keys[g]);
      const uint64_t newKey = keyOf(s, k);
      if (hasEdge(s, newKey)) {
        setKey(g, 0);
        continue;
      }
      setKey(g, newKey);
      const double length = squaredLength(s, k);
      if (length <= t) {
        if (heap.contains(g))
          heap.update(g, length);
        else
          heap.push(g, length);
      } else if (heap.contains(g)) {
        heap.remove(g);
      }
      edgesOf[s].push_back(g);
    }
    ++count;
    survivor[r] = s;
    addQuadric(quadrics[s], quadrics[r]);
  }
  if (count == 0)
    return 0;

  const size_t oldVertexCount = P.size();
  for (MeshFace& face : mFaces) {
    bool changed = false;
    for (uint32_t& v : face.mVertexIndices) {
      uint32_t w = v;
      while (survivor[w] != w)
        w = survivor[w];
      changed |= w != v;
      v = w;
    }
    if (!changed || face.mVertexIndices.empty())
      continue;
    face.removeRepeatedCorners();
    if (face.mVertexIndices.empty())
      continue;
    face.separateRepeatedVertices(*this);
    computeFaceNormal(mVertexCoords, &face, face.mNormal);
  }
  if (mTagSets.size() != 0) {
    boost::dynamic_bitset<uint32_t> marked(mVertexCoords.size());
    for (uint32_t v = 0; v < oldVertexCount; ++v)
      if (survivor[v] != v)
        marked.set(survivor[v]);
    remapTags(marked, mFaces, mTagSets);
  }
  removeHolesOutsideBoundary(mFaces, mVertexCoords, mHoles);
  removeEmptyFaces(removed);
  removeUnusedVertices();
  invalidateCaches();
  return count;
}

} // namespace util
