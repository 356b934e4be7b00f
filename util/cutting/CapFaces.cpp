//===- util/cutting/CapFaces.cpp - Closing the opening of a cut -----------===//
#include "util/cutting/CapFaces.h"

#include "util/cutting/CutVertices.h"
#include "util/mesh/MeshPartRecord.h"

#include <boost/dynamic_bitset.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <list>
#include <unordered_map>

namespace util {

namespace {

using Segment = std::pair<uint32_t, uint32_t>;
using SegmentList = std::list<Segment>;

} // namespace

void chainSegmentsToLoops(const std::vector<Vector3<double>>& coords, double toleranceSquared, EdgeList& pool,
                          std::vector<EdgeList>& loops) {
  if (pool.size() <= 2)
    return;
  const auto meet = [&](uint32_t a, uint32_t b) {
    return a == b ||
           (a < coords.size() && b < coords.size() && (coords[a] - coords[b]).lengthSquared() < toleranceSquared);
  };
  SegmentList free(pool.begin(), pool.end());
  pool.clear();
  while (!free.empty()) {
    SegmentList chain;
    chain.splice(chain.end(), free, free.begin());
    bool closed = false;
    for (auto it = free.begin(); it != free.end();) {
      if (!meet(it->first, chain.back().second)) {
        ++it;
        continue;
      }
      chain.splice(chain.end(), free, it);
      const uint32_t end = chain.back().second;
      auto start = chain.begin();
      while (start != chain.end() && !meet(start->first, end))
        ++start;
      if (start != chain.end() && start != chain.begin())
        free.splice(free.begin(), chain, chain.begin(), start);
      if (meet(chain.front().first, chain.back().second)) {
        closed = true;
        break;
      }
      it = free.begin();
    }
    if (!closed) {
      for (auto it = free.begin(); it != free.end();) {
        if (!meet(it->second, chain.front().first)) {
          ++it;
          continue;
        }
        chain.splice(chain.begin(), free, it);
        const uint32_t first = chain.front().first;
        auto end = chain.begin();
        while (end != chain.end() && !meet(end->second, first))
          ++end;
        if (end != chain.end())
          free.splice(free.begin(), chain, std::next(end), chain.end());
        if (meet(chain.front().first, chain.back().second)) {
          closed = true;
          break;
        }
        it = free.begin();
      }
    }
    if (closed && chain.size() > 2)
      loops.emplace_back(chain.begin(), chain.end());
  }
}

void Mesh::addCapFaces(const IndexList& changed, double tolerance, boost::dynamic_bitset<uint32_t>& onCut,
                       MeshPartRecord* record) {
  const uint32_t before = static_cast<uint32_t>(mVertexCoords.size());
  EdgeList pool;
  collectEdgesBetweenMarked(changed, onCut, pool);
  std::vector<EdgeList> loops;
  chainSegmentsToLoopsIndexed(mVertexCoords, tolerance * tolerance, pool, loops);
  const size_t faces = mFaces.size();
  addFacesFromCycles(loops);
  if (mFaces.size() != faces)
    invalidateCaches();
  if (mVertexCoords.size() > before) {
    if (onCut.size() < before)
      onCut.resize(before, false);
    onCut.resize(mVertexCoords.size(), true);
    if (record != nullptr) {
      if (mVertexLayers.empty())
        mVertexLayers.resize(1);
      registerCutVertices(*record, mVertexCoords, mVertexLayers[0], before);
    }
  }
}

} // namespace util

namespace util {

namespace {

/// The segments of one chaining in two linked lists, the pool and the
/// chain, each segment in one of them (or dropped). Every segment has a key
/// that grows along its list, so "the first in list order among these"
/// is the smallest key; ends are found through their vertex index and, with
/// a tolerance, a grid of cells one tolerance wide.
class SegmentChainer {
public:
  SegmentChainer(const std::vector<Vector3<double>>& coords, double toleranceSquared, EdgeList& segments)
      : mCoords(coords), mToleranceSquared(toleranceSquared), mSegments(std::move(segments)) {
    segments.clear();
    const uint32_t m = static_cast<uint32_t>(mSegments.size());
    mState.assign(m, kInPool);
    mKey.resize(m);
    mPrevious.resize(m);
    mNext.resize(m);
    // Cells two tolerances wide: every point closer than the tolerance lies
    // in one of the 2 x 2 x 2 cells nearest to the query point.
    mCell = toleranceSquared > 0.0 ? 2.0 * std::sqrt(toleranceSquared) : 0.0;
    mByStart.reserve(m);
    mByEnd.reserve(m);
    if (mCell > 0.0) {
      mStartCells.reserve(m);
      mEndCells.reserve(m);
    }
    for (uint32_t i = 0; i < m; ++i) {
      mKey[i] = i;
      mPrevious[i] = i == 0 ? kNoIndex : i - 1;
      mNext[i] = i + 1 < m ? i + 1 : kNoIndex;
      mByStart[mSegments[i].first].push_back(i);
      mByEnd[mSegments[i].second].push_back(i);
      if (mCell > 0.0) {
        addToGrid(mStartCells, mSegments[i].first, i);
        addToGrid(mEndCells, mSegments[i].second, i);
      }
    }
    mPool.mHead = m == 0 ? kNoIndex : 0;
    mPool.mTail = m == 0 ? kNoIndex : m - 1;
  }

  void run(std::vector<EdgeList>& loops) {
    while (mPool.mHead != kNoIndex) {
      const uint32_t s = mPool.mHead;
      moveToChainBack(s);
      bool closed = false;
      for (;;) {
        const uint32_t e = findFirst(mSegments[mChain.mTail].second, true, kInPool);
        if (e == kNoIndex)
          break;
        moveToChainBack(e);
        const uint32_t start = findFirst(mSegments[e].second, true, kInChain);
        if (start != kNoIndex && start != mChain.mHead)
          returnChainRange(mChain.mHead, start);
        if (isClosed()) {
          closed = true;
          break;
        }
      }
      while (!closed) {
        const uint32_t e = findFirst(mSegments[mChain.mHead].first, false, kInPool);
        if (e == kNoIndex)
          break;
        moveToChainFront(e);
        const uint32_t end = findFirst(mSegments[e].first, false, kInChain);
        if (end != kNoIndex && mNext[end] != kNoIndex)
          returnChainRange(mNext[end], kNoIndex);
        closed = isClosed();
      }
      if (closed && mChainSize > 2) {
        loops.emplace_back();
        for (uint32_t i = mChain.mHead; i != kNoIndex; i = mNext[i])
          loops.back().push_back(mSegments[i]);
      }
      for (uint32_t i = mChain.mHead; i != kNoIndex; i = mNext[i])
        mState[i] = kDropped;
      mChain = List();
      mChainSize = 0;
    }
  }

private:
  enum State : uint8_t { kInPool, kInChain, kDropped };
  struct List {
    uint32_t mHead = kNoIndex;
    uint32_t mTail = kNoIndex;
  };
  using CellKey = std::array<int64_t, 3>;
  struct CellHash {
    // Cells along a cut plane share a coordinate: every component is mixed
    // in full (a sum of scaled components collides along such rows).
    static uint64_t mix(uint64_t x) {
      x += 0x9E3779B97F4A7C15ull;
      x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
      x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
      return x ^ (x >> 31);
    }
    size_t operator()(const CellKey& c) const {
      return static_cast<size_t>(
          mix(static_cast<uint64_t>(c[0]) ^ mix(static_cast<uint64_t>(c[1]) ^ mix(static_cast<uint64_t>(c[2])))));
    }
  };
  using Grid = std::unordered_map<CellKey, IndexList, CellHash>;

  /// Cells far out are clamped: the cell only narrows the candidates,
  /// which are tested exactly.
  int64_t cellIndex(double x) const {
    constexpr double kLimit = 4611686018427387904.0; // 2^62
    return static_cast<int64_t>(std::max(-kLimit, std::min(kLimit, std::floor(x / mCell))));
  }
  CellKey cellOf(const Vector3<double>& p) const { return {cellIndex(p.x), cellIndex(p.y), cellIndex(p.z)}; }
  bool hasCoords(uint32_t v) const { return v < mCoords.size() && std::isfinite(mCoords[v].lengthSquared()); }
  void addToGrid(Grid& grid, uint32_t v, uint32_t segment) {
    if (hasCoords(v))
      grid[cellOf(mCoords[v])].push_back(segment);
  }
  bool meet(uint32_t a, uint32_t b) const {
    return a == b ||
           (a < mCoords.size() && b < mCoords.size() && (mCoords[a] - mCoords[b]).lengthSquared() < mToleranceSquared);
  }
  bool isClosed() const { return meet(mSegments[mChain.mHead].first, mSegments[mChain.mTail].second); }

  /// The first segment in its list's order, of those in \p state, whose
  /// start (or end) meets vertex \p v.
  uint32_t findFirst(uint32_t v, bool byStart, State state) const {
    uint32_t best = kNoIndex;
    const auto consider = [&](uint32_t i) {
      const uint32_t end = byStart ? mSegments[i].first : mSegments[i].second;
      if (mState[i] == state && (best == kNoIndex || mKey[i] < mKey[best]) && meet(end, v))
        best = i;
    };
    const auto& byVertex = byStart ? mByStart : mByEnd;
    const auto same = byVertex.find(v);
    if (same != byVertex.end())
      for (const uint32_t i : same->second)
        consider(i);
    if (mCell > 0.0 && hasCoords(v)) {
      const Grid& grid = byStart ? mStartCells : mEndCells;
      const Vector3<double>& p = mCoords[v];
      const CellKey c = cellOf(p);
      // The neighbour on each axis is the one on the side of the cell's
      // half the point lies in.
      const double position[3] = {p.x, p.y, p.z};
      int64_t step[3];
      for (int k = 0; k < 3; ++k)
        step[k] = position[k] / mCell - std::floor(position[k] / mCell) < 0.5 ? -1 : 1;
      for (int64_t dx : {int64_t(0), step[0]})
        for (int64_t dy : {int64_t(0), step[1]})
          for (int64_t dz : {int64_t(0), step[2]}) {
            const auto cell = grid.find({c[0] + dx, c[1] + dy, c[2] + dz});
            if (cell != grid.end())
              for (const uint32_t i : cell->second)
                consider(i);
          }
    }
    return best;
  }

  void unlink(List& list, uint32_t i) {
    (mPrevious[i] == kNoIndex ? list.mHead : mNext[mPrevious[i]]) = mNext[i];
    (mNext[i] == kNoIndex ? list.mTail : mPrevious[mNext[i]]) = mPrevious[i];
  }
  void pushBack(List& list, uint32_t i) {
    mPrevious[i] = list.mTail;
    mNext[i] = kNoIndex;
    (list.mTail == kNoIndex ? list.mHead : mNext[list.mTail]) = i;
    list.mTail = i;
  }
  void pushFront(List& list, uint32_t i) {
    mNext[i] = list.mHead;
    mPrevious[i] = kNoIndex;
    (list.mHead == kNoIndex ? list.mTail : mPrevious[list.mHead]) = i;
    list.mHead = i;
  }
  void moveToChainBack(uint32_t i) {
    unlink(mPool, i);
    mState[i] = kInChain;
    mKey[i] = mChainBackKey++;
    pushBack(mChain, i);
    ++mChainSize;
  }
  void moveToChainFront(uint32_t i) {
    unlink(mPool, i);
    mState[i] = kInChain;
    mKey[i] = --mChainFrontKey;
    pushFront(mChain, i);
    ++mChainSize;
  }
  /// Moves the chain's segments from \p first up to (not including) \p stop
  /// to the front of the pool, keeping their order.
  void returnChainRange(uint32_t first, uint32_t stop) {
    std::vector<uint32_t>& moved = mScratch;
    moved.clear();
    for (uint32_t i = first; i != stop; i = mNext[i])
      moved.push_back(i);
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
      unlink(mChain, *it);
      --mChainSize;
      mState[*it] = kInPool;
      mKey[*it] = --mPoolFrontKey;
      pushFront(mPool, *it);
    }
  }

  const std::vector<Vector3<double>>& mCoords;
  const double mToleranceSquared;
  const EdgeList mSegments;
  double mCell = 0.0;
  std::vector<uint8_t> mState;
  std::vector<int64_t> mKey;
  std::vector<uint32_t> mPrevious, mNext;
  std::unordered_map<uint32_t, IndexList> mByStart, mByEnd;
  Grid mStartCells, mEndCells;
  List mPool, mChain;
  uint32_t mChainSize = 0;
  int64_t mPoolFrontKey = 0, mChainFrontKey = 0, mChainBackKey = 0;
  std::vector<uint32_t> mScratch;
};

} // namespace

void chainSegmentsToLoopsIndexed(const std::vector<Vector3<double>>& coords, double toleranceSquared, EdgeList& pool,
                                 std::vector<EdgeList>& loops) {
  if (pool.size() <= 2)
    return;
  SegmentChainer(coords, toleranceSquared, pool).run(loops);
}

} // namespace util
