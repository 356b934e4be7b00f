//===- util/mesh/EdgeSplitTracker.cpp - Vertices inserted on cut edges ----===//
#include "util/mesh/EdgeSplitTracker.h"

#include "util/PointClustering.h"
#include "util/mesh/MeshTolerances.h"

#include <boost/container/small_vector.hpp>
#include <boost/dynamic_bitset.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_set>

using util::IndexList;
using util::kNoIndex;
using util::MeshEdge;
using util::MeshFace;
using util::Vector2;
using util::Vector3;

namespace {

/// A set of indices for one family walk: families are small, so a short
/// list is scanned and only a large one gets a hash set.
class SmallIndexSet {
public:
  /// Answers whether \p v was new.
  bool insert(uint32_t v) {
    // An empty mLarge means the set still lives in mSmall. Once mLarge is filled it alone answers,
    // and mSmall keeps its values without being read again.
    if (mLarge.empty()) {
      if (std::find(mSmall.begin(), mSmall.end(), v) != mSmall.end())
        return false;
      if (mSmall.size() < kScanLimit) {
        mSmall.push_back(v);
        return true;
      }
      // The 33rd distinct value moves the 32 scanned ones over, so mLarge holds the whole set. The
      // scan above has already ruled v out, so the insert below answers true for it.
      mLarge.insert(mSmall.begin(), mSmall.end());
    }
    return mLarge.insert(v).second;
  }
  bool contains(uint32_t v) const {
    if (mLarge.empty())
      return std::find(mSmall.begin(), mSmall.end(), v) != mSmall.end();
    return mLarge.count(v) != 0;
  }
  // Calls f once per stored value, in insertion order while the list is in use and in no
  // particular order after the switch to the hash set.
  template <typename F> void forEach(F f) const {
    if (mLarge.empty())
      std::for_each(mSmall.begin(), mSmall.end(), f);
    else
      std::for_each(mLarge.begin(), mLarge.end(), f);
  }

private:
  static constexpr size_t kScanLimit = 32;
  boost::container::small_vector<uint32_t, 16> mSmall;
  std::unordered_set<uint32_t> mLarge;
};

/// (mT, mVertex) ascending; a NaN parameter sorts after every number.
bool splitLess(const EdgeSplit& a, const EdgeSplit& b) {
  // std::sort needs a strict weak ordering, which a plain < on NaN would break. When just one side
  // is NaN, a comes first exactly if b is the NaN; two NaNs are ordered by vertex.
  const bool na = std::isnan(a.mT), nb = std::isnan(b.mT);
  if (na != nb)
    return nb;
  if (!na && a.mT != b.mT)
    return a.mT < b.mT;
  return a.mVertex < b.mVertex;
}

// An index past the end of the remap maps to itself, so an empty remap is the identity.
uint32_t mapVertex(const std::vector<uint32_t>& remap, uint32_t v) {
  return v < remap.size() ? remap[v] : v;
}

/// The position of the first (vertex, parameter) of an end of a piece: -1
/// at the root's mV0, the list size at its mV1; false when it is neither
/// end nor in the list.
bool locateEnd(uint32_t v, const SplitEdge& root, const std::vector<EdgeSplit>& family, int64_t& pos, double& t) {
  // The root's ends are tested before the list, so a vertex that is both counts as an end.
  // Positions -1 and size() let splitsBetween loop strictly between two positions without special
  // cases.
  if (v == root.mV0) {
    pos = -1;
    t = 0.0;
    return true;
  }
  if (v == root.mV1) {
    pos = static_cast<int64_t>(family.size());
    t = 1.0;
    return true;
  }
  for (size_t k = 0; k < family.size(); ++k)
    if (family[k].mVertex == v) {
      pos = static_cast<int64_t>(k);
      t = family[k].mT;
      return true;
    }
  return false;
}

/// The edge of \p face from corner p to its neighbour holding \p hi, when
/// the face has one and every index its per-corner data names is valid.
struct FaceInsertion {
  // Corner of the edge's smaller vertex (mP) and of its larger one (mH). mReversed is set when the
  // face runs from mH to mP, against the direction of the split list.
  uint32_t mP = 0;
  uint32_t mH = 0;
  bool mReversed = false;
};

bool locateInsertion(const MeshFace& face, uint32_t lo, uint32_t hi, const std::vector<Vector3<double>>& normals,
                     const UVSetList& uvSets, FaceInsertion& out) {
  const uint32_t n = face.getCornerCount();
  const auto& v = face.mVertexIndices;
  const auto it = std::find(v.begin(), v.end(), lo);
  if (it == v.end())
    return false;
  const uint32_t p = static_cast<uint32_t>(it - v.begin());
  uint32_t h;
  if (v[(p + 1) % n] == hi)
    h = (p + 1) % n;
  else if (v[(p + n - 1) % n] == hi)
    h = (p + n - 1) % n;
  else
    return false;
  const util::FaceIndexLayers& layers = face.mIndexLayers;
  // Index layers are optional: a zero count or mask means the face has none. Otherwise the value
  // list must hold one block of n entries per mask bit, so three layers on a quad need exactly 12
  // values.
  if (layers.mCount != 0 && layers.mMask != 0) {
    if (layers.mCount != n || layers.mMask >= (1u << util::FaceIndexLayers::kLayerCount) ||
        layers.mValues.size() != static_cast<size_t>(__builtin_popcount(layers.mMask)) * n)
      return false;
    for (uint32_t k = 0; k < util::FaceIndexLayers::kUVLayerCount; ++k)
      if (layers.hasLayer(k) &&
          (k >= uvSets.size() || layers.at(k, p) >= uvSets[k].size() || layers.at(k, h) >= uvSets[k].size()))
        return false;
  }
  // An empty normal index list is valid and means the face carries no normals.
  if (!face.mNormalIndices.empty() && (face.mNormalIndices.size() != n || face.mNormalIndices[p] >= normals.size() ||
                                       face.mNormalIndices[h] >= normals.size()))
    return false;
  // The result is written only after the checks have passed, so insertIntoEdgeFaces changes a face
  // completely or not at all.
  out.mP = p;
  out.mH = h;
  // On a quad with lo at corner 0 and hi at corner 3, (3 + 1) % 4 == 0, so the side runs from hi
  // to lo across the end of the corner list.
  out.mReversed = (h + 1) % n == p;
  return true;
}

/// Inserts \p values (one per new corner, in corner order) at \p q of an
/// index list.
void insertAt(IndexList& list, uint32_t q, const IndexList& values) {
  list.insert(list.begin() + q, values.begin(), values.end());
}

/// Edge key -> slot, open addressing with linear probing: the one table
/// splitFaces probes for every side of every face.
class EdgeSlotTable {
public:
  // Must run before the first insert or find. The capacity is a power of two, as mMask requires,
  // and at least twice count, so a free cell always remains to end a probe: for count 20 it grows
  // 16, 32, 64. Inserting more keys than announced gives up that guarantee.
  void reserve(size_t count) {
    size_t capacity = 16;
    while (capacity < 2 * count)
      capacity *= 2;
    mKeys.assign(capacity, kEmpty);
    mSlots.assign(capacity, kNoIndex);
    mMask = capacity - 1;
  }
  /// Answers false when the key is present already.
  bool insert(uint64_t key, uint32_t slot) {
    // A key equal to the free-cell marker could not be told from an empty cell, so its slot is
    // kept in mEmptyKeySlot, outside the arrays.
    if (key == kEmpty) {
      if (mEmptyKeySlot != kNoIndex)
        return false;
      mEmptyKeySlot = slot;
      return true;
    }
    for (size_t i = home(key);; i = (i + 1) & mMask) {
      if (mKeys[i] == key)
        return false;
      if (mKeys[i] == kEmpty) {
        mKeys[i] = key;
        mSlots[i] = slot;
        return true;
      }
    }
  }
  uint32_t find(uint64_t key) const {
    if (key == kEmpty)
      return mEmptyKeySlot;
    // Keys are never removed, so the first free cell on the probe path proves that the key is
    // absent.
    for (size_t i = home(key);; i = (i + 1) & mMask) {
      if (mKeys[i] == key)
        return mSlots[i];
      if (mKeys[i] == kEmpty)
        return kNoIndex;
    }
  }

private:
  static constexpr uint64_t kEmpty = ~uint64_t(0);
  // The low bits of a product depend only on equally low bits of the key. Shifting them out makes
  // the cell depend on more of the key before the mask folds it into the table.
  size_t home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mMask; }

  std::vector<uint64_t> mKeys;
  std::vector<uint32_t> mSlots;
  size_t mMask = 0;
  uint32_t mEmptyKeySlot = kNoIndex;
};

} // namespace

bool EdgeSplitTracker::findEdge(uint32_t a, uint32_t b, uint32_t& index) const {
  const auto it = mEdgeIndex.find(util::edgeKey(a, b));
  if (it == mEdgeIndex.end())
    return false;
  index = it->second;
  return true;
}

uint32_t EdgeSplitTracker::getOrAddEdge(uint32_t a, uint32_t b) {
  // The size is read before the edge is appended, so a new entry maps to the position the edge is
  // about to take. If the key exists, emplace changes nothing and the old index is answered.
  const auto inserted = mEdgeIndex.emplace(util::edgeKey(a, b), static_cast<uint32_t>(mSplitEdges.size()));
  if (inserted.second) {
    SplitEdge edge;
    edge.mV0 = std::min(a, b);
    edge.mV1 = std::max(a, b);
    mSplitEdges.push_back(std::move(edge));
  }
  return inserted.first->second;
}

void EdgeSplitTracker::addSplit(uint32_t a, uint32_t b, uint32_t vertex, double t) {
  const uint32_t e = getOrAddEdge(a, b);
  // With a = 7, b = 3 and t = 0.25 the stored parameter is 0.75, measured from vertex 3.
  mSplitEdges[e].mSplits.push_back(EdgeSplit{vertex, b < a ? 1.0 - t : t});
}

bool EdgeSplitTracker::findSplitNear(uint32_t a, uint32_t b, const std::vector<Vector3<double>>& coords,
                                     const Vector3<double>& point, uint32_t& vertex) const {
  uint32_t e;
  if (!findEdge(a, b, e))
    return false;
  for (const EdgeSplit& s : mSplitEdges[e].mSplits)
    if (s.mVertex < coords.size() && (coords[s.mVertex] - point).lengthSquared() < util::kCoincidentSquared) {
      vertex = s.mVertex;
      return true;
    }
  return false;
}

EdgeFamilyGraph EdgeSplitTracker::buildEdgeFamilies() const {
  EdgeFamilyGraph graph;
  const uint32_t count = static_cast<uint32_t>(mSplitEdges.size());
  graph.mNodes.resize(count);
  // First pass: each tracked piece gets some parent edge as a provisional mRoot. That value only
  // marks it as a non-root; the walk below replaces it with the real root.
  for (uint32_t i = 0; i < count; ++i)
    for (const EdgeSplit& s : mSplitEdges[i].mSplits)
      for (const uint32_t end : {mSplitEdges[i].mV0, mSplitEdges[i].mV1}) {
        uint32_t j;
        if (findEdge(end, s.mVertex, j)) {
          graph.mNodes[i].mChildren.push_back(j);
          graph.mNodes[j].mRoot = i;
        }
      }
  boost::dynamic_bitset<uint32_t> visited(count);
  std::vector<uint32_t> stack;
  // Second pass: a node still unmarked is nobody's piece and starts a family. With edge 1 a piece
  // of edge 0 and edge 2 a piece of edge 1, node 2 goes from provisional root 1 to root 0.
  for (uint32_t i = 0; i < count; ++i) {
    if (graph.mNodes[i].mRoot != kNoIndex)
      continue;
    graph.mRoots.push_back(i);
    graph.mNodes[i].mRoot = i;
    visited.set(i);
    stack.push_back(i);
    while (!stack.empty()) {
      const uint32_t e = stack.back();
      stack.pop_back();
      for (const uint32_t child : graph.mNodes[e].mChildren)
        if (!visited[child]) {
          graph.mNodes[child].mRoot = i;
          visited.set(child);
          stack.push_back(child);
        }
    }
  }
  return graph;
}

void EdgeSplitTracker::collectFamilySplits(uint32_t root, std::vector<EdgeSplit>& list,
                                           boost::dynamic_bitset<uint32_t>* visited) const {
  list.clear();
  if (root >= mSplitEdges.size())
    return;
  // mA and mB are the root parameters of the edge's mV0 and mV1. mA exceeds mB when the smaller
  // vertex index lies farther along the root.
  struct WorkItem {
    uint32_t mEdge;
    double mA;
    double mB;
  };
  // walked keeps an edge from being processed twice, which also ends the walk if pieces refer back
  // to each other. seen keeps one entry per vertex, at the position found first.
  SmallIndexSet walked, seen;
  std::vector<WorkItem> stack;
  walked.insert(root);
  stack.push_back({root, 0.0, 1.0});
  // Pushes the piece (u, v) of an edge when it is tracked and not walked yet;
  // u sits at parameter pu and v at pv along the root.
  const auto pushPiece = [&](uint32_t u, double pu, uint32_t v, double pv) {
    uint32_t j;
    if (!findEdge(u, v, j) || !walked.insert(j))
      return;
    // Splits are measured from an edge's mV0, so the two parameters are swapped when u is the
    // larger index.
    const bool uFirst = mSplitEdges[j].mV0 == u;
    stack.push_back({j, uFirst ? pu : pv, uFirst ? pv : pu});
  };
  while (!stack.empty()) {
    const WorkItem item = stack.back();
    stack.pop_back();
    const SplitEdge& edge = mSplitEdges[item.mEdge];
    const double a = item.mA, b = item.mB;
    for (const EdgeSplit& s : edge.mSplits) {
      // Maps the split from its own edge to the root; both branches equal a + mT * (b - a). For a
      // = 1, b = 0.5 and mT = 0.25 this gives 0.75 * 0.5 + 0.5 = 0.875.
      const double m = (a > b ? 1.0 - s.mT : s.mT) * std::fabs(b - a) + std::min(a, b);
      if (seen.insert(s.mVertex))
        list.push_back(EdgeSplit{s.mVertex, m});
      // Pieces are followed even when the vertex was already listed, because another edge holding
      // the same vertex can lead to different tracked pieces.
      pushPiece(edge.mV0, a, s.mVertex, m);
      pushPiece(edge.mV1, b, s.mVertex, m);
    }
  }
  // The walk yields vertices in stack order; splitsBetween relies on the list being sorted along
  // the root.
  std::sort(list.begin(), list.end(), splitLess);
  if (visited) {
    // The bitset only grows and earlier bits stay set, so a caller can gather the edges of several
    // families in one.
    if (visited->size() < mSplitEdges.size())
      visited->resize(mSplitEdges.size());
    walked.forEach([visited](uint32_t e) { visited->set(e); });
  }
}

bool EdgeSplitTracker::mergeCoincidentSplits(const std::vector<Vector3<double>>& coords, std::vector<uint32_t>& remap) {
  remap.clear();
  const EdgeFamilyGraph graph = buildEdgeFamilies();
  // The first round examines every root. Later rounds examine only edges on which others landed
  // during the renumbering. Each of those shrinks the tracker by one edge, so the rounds come to
  // an end.
  std::vector<uint32_t> work(graph.mRoots.begin(), graph.mRoots.end());
  std::vector<EdgeSplit> list;
  std::vector<Vector3<double>> points;
  std::vector<uint32_t> pointVertex;
  util::PointClusters clusters;
  std::vector<uint32_t> merged, oldToNew;
  while (!work.empty()) {
    // Sized anew each round, because remapVertices changes both the number of edges and their
    // indices.
    boost::dynamic_bitset<uint32_t> visited(mSplitEdges.size());
    bool found = false;
    for (const uint32_t w : work) {
      collectFamilySplits(w, list, &visited);
      points.clear();
      pointVertex.clear();
      for (const EdgeSplit& s : list)
        if (s.mVertex < coords.size()) {
          points.push_back(coords[s.mVertex]);
          // Vertices without a coordinate are left out, so a point's position can differ from its
          // list position; pointVertex leads from a point back to its vertex.
          pointVertex.push_back(s.mVertex);
        }
      if (points.empty())
        continue;
      clusters.clear();
      if (points.size() < util::kSplitClusteringOctreeMin)
        util::findPointClustersPairwise(points, util::kCoincidentDistance, 0, 0, nullptr, clusters);
      else
        util::findPointClustersOctree(points, util::kCoincidentDistance, 0, 0, nullptr, clusters);
      for (const IndexList& cluster : clusters) {
        found = true;
        // The identity is built when the first cluster turns up. Without clusters remap stays
        // empty, which is what the return value reports.
        if (remap.empty()) {
          remap.resize(coords.size());
          for (uint32_t v = 0; v < remap.size(); ++v)
            remap[v] = v;
        }
        // The first member of a cluster survives and the others map to it: with pointVertex {5, 8,
        // 9} and cluster {0, 2}, vertex 9 becomes 5.
        for (size_t k = 1; k < cluster.size(); ++k)
          remap[pointVertex[cluster[k]]] = pointVertex[cluster[0]];
      }
    }
    work.clear();
    if (!found)
      break;
    remapVertices(remap, merged, oldToNew);
    // merged and visited both use the old edge indices, so the test comes before the translation
    // through oldToNew.
    for (const uint32_t x : merged)
      if (x >= visited.size() || !visited[x])
        work.push_back(oldToNew[x]);
  }
  return !remap.empty();
}

void EdgeSplitTracker::remapVertices(const std::vector<uint32_t>& remap, std::vector<uint32_t>& merged,
                                     std::vector<uint32_t>& oldToNew) {
  merged.clear();
  oldToNew.clear();
  EdgeSplitTracker rebuilt;
  rebuilt.mSplitEdges.reserve(mSplitEdges.size());
  rebuilt.mEdgeIndex.reserve(mSplitEdges.size());
  oldToNew.reserve(mSplitEdges.size());
  for (uint32_t old = 0; old < mSplitEdges.size(); ++old) {
    const SplitEdge& edge = mSplitEdges[old];
    const uint32_t a = mapVertex(remap, edge.mV0), b = mapVertex(remap, edge.mV1);
    uint32_t e;
    // With 9 mapped to 5, edges (3, 5) and (3, 9) both become (3, 5). The first creates the
    // rebuilt edge; the second is reported in merged and adds its splits to it.
    if (rebuilt.findEdge(a, b, e))
      merged.push_back(old);
    else
      e = rebuilt.getOrAddEdge(a, b);
    oldToNew.push_back(e);
    // The reference holds for the rest of this iteration because no edge is appended until the
    // next one.
    std::vector<EdgeSplit>& splits = rebuilt.mSplitEdges[e].mSplits;
    for (const EdgeSplit& s : edge.mSplits) {
      const uint32_t m = mapVertex(remap, s.mVertex);
      // Of splits that now share a vertex, the first recorded keeps its parameter and later ones
      // are dropped.
      if (std::any_of(splits.begin(), splits.end(), [m](const EdgeSplit& x) { return x.mVertex == m; }))
        continue;
      // Renumbering can swap which end is smaller: edge (3, 9) with 9 mapped to 1 becomes (1, 3),
      // and a split at 0.25 moves to 0.75.
      splits.push_back(EdgeSplit{m, b < a ? 1.0 - s.mT : s.mT});
    }
  }
  *this = std::move(rebuilt);
}

void EdgeSplitTracker::splitsBetween(uint32_t a, uint32_t b, const SplitEdge& root,
                                     const std::vector<EdgeSplit>& family, std::vector<EdgeSplit>& out) {
  out.clear();
  if (family.empty())
    return;
  // The whole root in its own direction needs no new parameters, so the list is copied as it is.
  if (a == root.mV0 && b == root.mV1) {
    out = family;
    return;
  }
  int64_t ia, ib;
  double ta, tb;
  if (!locateEnd(a, root, family, ia, ta) || !locateEnd(b, root, family, ib, tb))
    return;
  // With a at 0.2 and b at 0.6, an entry at 0.3 gets 0.1 / 0.4 = 0.25. In the opposite direction
  // the list is read backwards and the same entry gets 1 - 0.25 = 0.75.
  if (tb > ta) {
    for (int64_t k = ia + 1; k < ib; ++k)
      out.push_back(EdgeSplit{family[k].mVertex, (family[k].mT - ta) / (tb - ta)});
  } else {
    for (int64_t k = ia - 1; k > ib; --k)
      out.push_back(EdgeSplit{family[k].mVertex, 1.0 - (family[k].mT - tb) / (ta - tb)});
  }
}

void EdgeSplitTracker::insertIntoEdgeFaces(const MeshEdge& edge, const std::vector<EdgeSplit>& list,
                                           std::vector<MeshFace>& faces, std::vector<Vector3<double>>& vertexNormals,
                                           UVSetList& uvSets) {
  if (list.empty())
    return;
  const uint32_t m = static_cast<uint32_t>(list.size());
  IndexList values;
  IndexList layerValues;
  for (const uint32_t f : edge.mFaceIndices) {
    if (f >= faces.size())
      continue;
    MeshFace& face = faces[f];
    FaceInsertion at;
    if (!locateInsertion(face, edge.mV0, edge.mV1, vertexNormals, uvSets, at))
      continue;
    // n, p and h describe the face before the insertion. The layers and normal indices still have
    // that layout when they are read below, although the vertex list has already grown.
    const uint32_t n = face.getCornerCount();
    const uint32_t p = at.mP, h = at.mH;
    // New corners go right after the corner where the split side begins. For the quad with the
    // side from corner 3 to corner 0, q is 4 and they are appended at the end.
    const uint32_t q = at.mReversed ? h + 1 : p + 1;
    // Entry j of the inserted run is list entry order(j).
    const auto order = [&](uint32_t j) { return at.mReversed ? m - 1 - j : j; };

    values.resize(m);
    for (uint32_t j = 0; j < m; ++j)
      values[j] = list[order(j)].mVertex;
    insertAt(face.mVertexIndices, q, values);

    util::FaceIndexLayers& layers = face.mIndexLayers;
    if (layers.mCount != 0 && layers.mMask != 0) {
      // Blocks are widened in place from the last one down, so the start of
      // every block still to come stays where it is.
      const uint32_t present = static_cast<uint32_t>(__builtin_popcount(layers.mMask));
      layers.mValues.reserve(size_t(present) * (n + m));
      for (uint32_t k = util::FaceIndexLayers::kLayerCount; k-- > 0;) {
        if (((layers.mMask >> k) & 1u) == 0)
          continue;
        const uint32_t start = layers.blockStart(k);
        layerValues.resize(m);
        if (k < util::FaceIndexLayers::kUVLayerCount) {
          std::vector<Vector2<double>>& set = uvSets[k];
          // Both uvs are copied, since the push_back calls below may reallocate the set and leave
          // references dangling.
          const Vector2<double> uvP = set[layers.at(k, p)], uvH = set[layers.at(k, h)];
          const uint32_t base = static_cast<uint32_t>(set.size());
          for (uint32_t e = 0; e < m; ++e) {
            const double t = list[e].mT;
            set.push_back(Vector2<double>((1.0 - t) * uvP.x + t * uvH.x, (1.0 - t) * uvP.y + t * uvH.y));
          }
          // The uvs were appended from mV0 to mV1, while the corners follow the face. With base
          // 100, three new vertices and a reversed side, the corners get 102, 101, 100.
          for (uint32_t j = 0; j < m; ++j)
            layerValues[j] = base + order(j);
        } else if (k == util::FaceIndexLayers::kEdgeTagLayer) {
          // Corner q - 1 starts the split side, so its edge tag is the one each new piece has to
          // inherit.
          std::fill(layerValues.begin(), layerValues.end(), layers.at(k, q - 1));
        } else {
          std::fill(layerValues.begin(), layerValues.end(), kNoIndex);
        }
        layers.mValues.insert(layers.mValues.begin() + start + q, layerValues.begin(), layerValues.end());
      }
      // Raised only after the last block is widened, because blockStart and at compute positions
      // from the old count.
      layers.mCount = n + m;
    }

    if (!face.mNormalIndices.empty()) {
      const Vector3<double> nP = vertexNormals[face.mNormalIndices[p]];
      const Vector3<double> nH = vertexNormals[face.mNormalIndices[h]];
      const uint32_t base = static_cast<uint32_t>(vertexNormals.size());
      for (uint32_t e = 0; e < m; ++e) {
        const double t = list[e].mT;
        Vector3<double> normal = nP * (1.0 - t) + nH * t;
        // A blend of two unit normals is shorter than unit length unless they agree, so it is
        // scaled back.
        normal.normalize();
        vertexNormals.push_back(normal);
      }
      for (uint32_t j = 0; j < m; ++j)
        values[j] = base + order(j);
      insertAt(face.mNormalIndices, q, values);
    }
  }
}

void EdgeSplitTracker::splitFaces(const EdgeFamilyGraph& graph, const EdgeFamilyLists& familyLists,
                                  std::vector<MeshFace>& faces, std::vector<Vector3<double>>& vertexNormals,
                                  UVSetList& uvSets) const {
  if (mSplitEdges.empty())
    return;
  // The faces of only the mesh edges this run can touch, each list in face
  // and corner order as a full edge map of the faces would hold it.
  EdgeSlotTable slotOf;
  std::vector<MeshEdge> edges;
  const auto want = [&](uint32_t a, uint32_t b) {
    // The slot number is the size before the append, so it becomes the new edge's position; a
    // repeated key adds nothing.
    if (slotOf.insert(util::edgeKey(a, b), static_cast<uint32_t>(edges.size()))) {
      edges.emplace_back();
      edges.back().mV0 = std::min(a, b);
      edges.back().mV1 = std::max(a, b);
    }
  };
  size_t keys = 0;
  // Upper bound on the keys: the edge itself and two pieces per split. Shared pieces make the real
  // number smaller.
  for (const SplitEdge& e : mSplitEdges)
    keys += 1 + 2 * e.mSplits.size();
  slotOf.reserve(keys);
  edges.reserve(keys);
  for (const SplitEdge& e : mSplitEdges) {
    want(e.mV0, e.mV1);
    for (const EdgeSplit& s : e.mSplits) {
      want(e.mV0, s.mVertex);
      want(e.mV1, s.mVertex);
    }
  }
  for (uint32_t i = 0; i < faces.size(); ++i) {
    const IndexList& v = faces[i].mVertexIndices;
    const size_t n = v.size();
    for (size_t j = 0; j < n; ++j) {
      const uint32_t slot = slotOf.find(util::edgeKey(v[j], v[j + 1 == n ? 0 : j + 1]));
      if (slot != kNoIndex)
        edges[slot].mFaceIndices.push_back(i);
    }
  }
  // Callers pass just pairs registered through want, so the lookup finds a slot. A null result
  // means that no face uses the edge.
  const auto slot = [&](uint32_t a, uint32_t b) -> MeshEdge* {
    MeshEdge& edge = edges[slotOf.find(util::edgeKey(a, b))];
    return edge.mFaceIndices.empty() ? nullptr : &edge;
  };
  // An untracked piece can belong to several tracked edges; the flag keeps its vertices from being
  // inserted twice.
  std::vector<bool> done(edges.size(), false);
  std::vector<EdgeSplit> out;
  for (uint32_t i = 0; i < mSplitEdges.size(); ++i) {
    const SplitEdge& e = mSplitEdges[i];
    // graph is indexed by edge position, so it must have been built from this tracker after its
    // last change.
    const EdgeFamilyNode& node = graph.mNodes.at(i);
    const std::vector<EdgeSplit>& family = familyLists.at(node.mRoot);
    const SplitEdge& root = mSplitEdges.at(node.mRoot);
    if (MeshEdge* edge = slot(e.mV0, e.mV1)) {
      splitsBetween(e.mV0, e.mV1, root, family, out);
      insertIntoEdgeFaces(*edge, out, faces, vertexNormals, uvSets);
      done[&*edge - edges.data()] = true;
    }
    // Each split has two pieces. With 3 splits and 6 children all of them are tracked and get
    // their own turn in this loop.
    if (e.mSplits.empty() || node.mChildren.size() >= 2 * e.mSplits.size())
      continue;
    for (const EdgeSplit& s : e.mSplits)
      for (const uint32_t end : {e.mV0, e.mV1}) {
        uint32_t tracked;
        if (findEdge(end, s.mVertex, tracked))
          continue;
        MeshEdge* edge = slot(end, s.mVertex);
        if (!edge || done[&*edge - edges.data()])
          continue;
        // An untracked piece can still contain family vertices: with vertex 3 at 0.25 and vertex 2
        // at 0.5 on edge (0, 1), piece (0, 2) receives vertex 3 at 0.5. The ends are taken from
        // the edge, smaller index first, as insertIntoEdgeFaces expects.
        splitsBetween(edge->mV0, edge->mV1, root, family, out);
        insertIntoEdgeFaces(*edge, out, faces, vertexNormals, uvSets);
        done[&*edge - edges.data()] = true;
      }
  }
}
