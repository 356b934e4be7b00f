//===- util/cutting/CapFaces.cpp - Closing the opening of a cut -----------===//
#include "util/cutting/CapFaces.h"

#include "util/cutting/CutVertices.h"
#include "util/mesh/MeshPartRecord.h"

#include <boost/dynamic_bitset.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <list>

namespace util {

namespace {

using Segment = std::pair<uint32_t, uint32_t>;
using SegmentList = std::list<Segment>;

} // namespace

// Grows each chain greedily from the first free segment, at its end first and, if it is still
// open, at its start. Segments are directed: an end must meet a start, and none is ever turned
// round. Loops are appended to \p loops. A pool of more than two segments is emptied, open chains
// included; a smaller one is left as it is.
void chainSegmentsToLoops(const std::vector<Vector3<double>>& coords, double toleranceSquared, EdgeList& pool,
                          std::vector<EdgeList>& loops) {
  if (pool.size() <= 2)
    return;
  // The comparison is strict, so with a zero tolerance only equal indices meet, and an index
  // beyond the coordinates meets only itself. Meeting is not transitive: a may meet b and b meet c
  // while a misses c.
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
      // The new end may touch the chain past its head. With (0,1), (1,2), (2,3), (3,1) the end 1
      // meets the start of (1,2), so (0,1) goes back to the pool and three segments remain as the
      // loop. Segments are returned only when this closes the chain, so the scan cannot go round
      // forever.
      auto start = chain.begin();
      while (start != chain.end() && !meet(start->first, end))
        ++start;
      if (start != chain.end() && start != chain.begin())
        free.splice(free.begin(), chain, chain.begin(), start);
      if (meet(chain.front().first, chain.back().second)) {
        closed = true;
        break;
      }
      // The splice carried the iterator's element into the chain, and the chain has a new end that
      // segments passed over earlier may fit.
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
        // Mirror of the trimming above: the segments behind the first one whose end meets the new
        // start are surplus. From (3,4), prepending (2,3), (1,2) and (3,1) gives start 3, which
        // the end of (2,3) meets, so (3,4) is returned.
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
    // One or two segments enclose no area, so such closed chains are dropped, as are open ones.
    if (closed && chain.size() > 2)
      loops.emplace_back(chain.begin(), chain.end());
  }
}

// Collects the edges between marked vertices, chains them into loops and adds faces from those.
// Vertices that appear on the way are marked in \p onCut and, when \p record is given, registered
// there.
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
    // Two steps, so that only new vertices are marked: with 8 bits, 10 vertices before and 12 now,
    // bits 8 and 9 become false, 10 and 11 true.
    if (onCut.size() < before)
      onCut.resize(before, false);
    onCut.resize(mVertexCoords.size(), true);
    if (record != nullptr) {
      // The registration below takes layer 0 by reference, so that layer has to exist first.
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
/// that grows along its list, so "the first in list order among these" is
/// the smallest key. Which ends meet never changes: it is found once, by
/// sorting the ends by vertex and by cell of a grid one tolerance wide and
/// merging the sorted lists, and kept per segment.
class SegmentChainer {
public:
  // Takes over the contents of \p segments and leaves it empty. The pool starts in input order
  // with keys 0 to m - 1. The coordinates are only referenced, so they must outlive this object
  // unchanged.
  SegmentChainer(const std::vector<Vector3<double>>& coords, double toleranceSquared, EdgeList& segments)
      : mCoords(coords), mToleranceSquared(toleranceSquared), mSegments(std::move(segments)) {
    segments.clear();
    const uint32_t m = static_cast<uint32_t>(mSegments.size());
    mState.assign(m, kInPool);
    mKey.resize(m);
    mPrevious.resize(m);
    mNext.resize(m);
    for (uint32_t i = 0; i < m; ++i) {
      mKey[i] = i;
      mPrevious[i] = i == 0 ? kNoIndex : i - 1;
      mNext[i] = i + 1 < m ? i + 1 : kNoIndex;
    }
    mPool.mHead = m == 0 ? kNoIndex : 0;
    mPool.mTail = m == 0 ? kNoIndex : m - 1;
    findMeetingEnds();
  }

  // Makes the same kind of greedy choices as chainSegmentsToLoops, but asks firstOf for the next
  // segment instead of scanning the whole pool. Each round drops at least one segment, so the pool
  // runs empty.
  void run(std::vector<EdgeList>& loops) {
    while (mPool.mHead != kNoIndex) {
      const uint32_t s = mPool.mHead;
      moveToChainBack(s);
      bool closed = false;
      for (;;) {
        const uint32_t e = firstOf(mForward, mChain.mTail, kInPool);
        if (e == kNoIndex)
          break;
        moveToChainBack(e);
        // The lookup can find e itself when its own two ends meet. Everything before it is then
        // returned, and the closed chain of one segment is discarded below.
        const uint32_t start = firstOf(mForward, e, kInChain);
        if (start != kNoIndex && start != mChain.mHead)
          returnChainRange(mChain.mHead, start);
        if (isClosed()) {
          closed = true;
          break;
        }
      }
      while (!closed) {
        const uint32_t e = firstOf(mBackward, mChain.mHead, kInPool);
        if (e == kNoIndex)
          break;
        moveToChainFront(e);
        const uint32_t end = firstOf(mBackward, e, kInChain);
        if (end != kNoIndex && mNext[end] != kNoIndex)
          returnChainRange(mNext[end], kNoIndex);
        closed = isClosed();
      }
      if (closed && mChainSize > 2) {
        loops.emplace_back();
        for (uint32_t i = mChain.mHead; i != kNoIndex; i = mNext[i])
          loops.back().push_back(mSegments[i]);
      }
      // Dropped segments keep stale links, which is harmless because firstOf filters by state
      // before using a segment.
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
  /// Per segment a run of segment indices: mLists[mStarts[i] .. mStarts[i + 1]).
  struct Adjacency {
    std::vector<uint32_t> mStarts;
    std::vector<uint32_t> mLists;
  };
  using CellKey = std::array<int64_t, 3>;

  bool meet(uint32_t a, uint32_t b) const {
    return a == b ||
           (a < mCoords.size() && b < mCoords.size() && (mCoords[a] - mCoords[b]).lengthSquared() < mToleranceSquared);
  }
  bool isClosed() const { return meet(mSegments[mChain.mHead].first, mSegments[mChain.mTail].second); }

  /// Fills mForward (per segment i the segments whose start meets i's end)
  /// and mBackward (per segment j the segments whose end meets j's start,
  /// the same pairs read the other way).
  void findMeetingEnds() {
    const uint32_t m = static_cast<uint32_t>(mSegments.size());
    // (end of i, start of j) pairs that meet.
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    // One vertex: merge the ends and the starts sorted by vertex.
    std::vector<std::pair<uint32_t, uint32_t>> ends(m), starts(m);
    for (uint32_t i = 0; i < m; ++i) {
      ends[i] = {mSegments[i].second, i};
      starts[i] = {mSegments[i].first, i};
    }
    std::sort(ends.begin(), ends.end());
    std::sort(starts.begin(), starts.end());
    // This pass also pairs what the grid below leaves out: indices beyond the coordinates,
    // positions that are not finite, and everything when the tolerance is zero.
    for (size_t e = 0, s = 0; e < m && s < m;) {
      if (ends[e].first < starts[s].first) {
        ++e;
      } else if (starts[s].first < ends[e].first) {
        ++s;
      } else {
        // Every end at the vertex pairs with every start there: two ends and three starts give six
        // pairs.
        size_t sEnd = s;
        while (sEnd < m && starts[sEnd].first == ends[e].first)
          ++sEnd;
        for (const uint32_t v = ends[e].first; e < m && ends[e].first == v; ++e)
          for (size_t k = s; k < sEnd; ++k)
            pairs.emplace_back(ends[e].second, starts[k].second);
        s = sEnd;
      }
    }
    // Within the tolerance: cells one tolerance wide, so meeting points lie
    // in neighbouring cells; for each of the 27 offsets the ends' cells
    // shifted by it are merged with the starts' cells (a shift keeps the
    // order).
    if (mToleranceSquared > 0.0) {
      const double cell = std::sqrt(mToleranceSquared);
      // With a cell of 0.5, 0.9 falls in cell 1 and 1.1 in cell 2. The clamp keeps the cast within
      // the range of int64_t, where it would otherwise be undefined.
      const auto cellIndex = [cell](double x) {
        constexpr double kLimit = 4611686018427387904.0; // 2^62: room for the shifts
        return static_cast<int64_t>(std::max(-kLimit, std::min(kLimit, std::floor(x / cell))));
      };
      std::vector<std::pair<CellKey, uint32_t>> endCells, startCells;
      for (uint32_t i = 0; i < m; ++i) {
        for (const bool isEnd : {true, false}) {
          const uint32_t v = isEnd ? mSegments[i].second : mSegments[i].first;
          if (v >= mCoords.size() || !std::isfinite(mCoords[v].lengthSquared()))
            continue;
          const Vector3<double>& p = mCoords[v];
          (isEnd ? endCells : startCells).emplace_back(CellKey{cellIndex(p.x), cellIndex(p.y), cellIndex(p.z)}, i);
        }
      }
      std::sort(endCells.begin(), endCells.end());
      std::sort(startCells.begin(), startCells.end());
      for (int64_t dx = -1; dx <= 1; ++dx)
        for (int64_t dy = -1; dy <= 1; ++dy)
          for (int64_t dz = -1; dz <= 1; ++dz) {
            const auto shifted = [&](size_t e) {
              const CellKey& c = endCells[e].first;
              return CellKey{c[0] + dx, c[1] + dy, c[2] + dz};
            };
            for (size_t e = 0, s = 0; e < endCells.size() && s < startCells.size();) {
              const CellKey key = shifted(e);
              if (key < startCells[s].first) {
                ++e;
              } else if (startCells[s].first < key) {
                ++s;
              } else {
                size_t sEnd = s;
                while (sEnd < startCells.size() && startCells[sEnd].first == key)
                  ++sEnd;
                for (; e < endCells.size() && shifted(e) == key; ++e)
                  for (size_t k = s; k < sEnd; ++k) {
                    const uint32_t i = endCells[e].second, j = startCells[k].second;
                    // Neighbouring cells only make a pair possible: with a tolerance of 0.5, 0.5
                    // and 1.4 lie in cells 1 and 2 but are 0.9 apart.
                    if (meet(mSegments[i].second, mSegments[j].first))
                      pairs.emplace_back(i, j);
                  }
                s = sEnd;
              }
            }
          }
    }
    // A pair sharing a vertex is usually found by both passes; sorting brings the copies together
    // for removal.
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    // Counts per segment, then sums up to run starts. For m = 3 and pairs (0,1), (0,2), (2,0),
    // mStarts becomes 0, 2, 2, 3 and mLists 1, 2, 0; segment 1 has an empty run.
    const auto build = [m](const std::vector<std::pair<uint32_t, uint32_t>>& sorted, Adjacency& out) {
      out.mStarts.assign(m + 1, 0);
      for (const auto& p : sorted)
        ++out.mStarts[p.first + 1];
      for (uint32_t i = 0; i < m; ++i)
        out.mStarts[i + 1] += out.mStarts[i];
      out.mLists.resize(sorted.size());
      std::vector<uint32_t> fill(out.mStarts.begin(), out.mStarts.end() - 1);
      for (const auto& p : sorted)
        out.mLists[fill[p.first]++] = p.second;
    };
    build(pairs, mForward);
    for (auto& p : pairs)
      std::swap(p.first, p.second);
    std::sort(pairs.begin(), pairs.end());
    build(pairs, mBackward);
  }

  /// The first in its list's order, of those in \p state, of the segments
  /// \p adjacency lists for \p segment.
  uint32_t firstOf(const Adjacency& adjacency, uint32_t segment, State state) const {
    uint32_t best = kNoIndex;
    for (uint32_t k = adjacency.mStarts[segment]; k < adjacency.mStarts[segment + 1]; ++k) {
      const uint32_t i = adjacency.mLists[k];
      if (mState[i] == state && (best == kNoIndex || mKey[i] < mKey[best]))
        best = i;
    }
    return best;
  }

  // \p list must be the one holding \p i, since its head or tail may change. The links of \p i
  // itself stay stale until a push overwrites them.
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
    // The indices are copied first because relinking overwrites the mNext values the walk follows.
    std::vector<uint32_t>& moved = mScratch;
    moved.clear();
    for (uint32_t i = first; i != stop; i = mNext[i])
      moved.push_back(i);
    // Pushing to the front from last to first keeps the order: for A, B, C, C gets the highest key
    // and A the lowest.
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
  std::vector<uint8_t> mState;
  std::vector<int64_t> mKey;
  std::vector<uint32_t> mPrevious, mNext;
  Adjacency mForward, mBackward;
  List mPool, mChain;
  uint32_t mChainSize = 0;
  // Front keys are decremented before use and back keys incremented after, so in the chain front
  // keys are negative and back keys start at 0. Returned pool segments get negative keys, below
  // the initial ones.
  int64_t mPoolFrontKey = 0, mChainFrontKey = 0, mChainBackKey = 0;
  std::vector<uint32_t> mScratch;
};

} // namespace

// Appends to \p loops without clearing it. As in chainSegmentsToLoops, a pool of at most two
// segments is left untouched and a larger one ends up empty.
void chainSegmentsToLoopsIndexed(const std::vector<Vector3<double>>& coords, double toleranceSquared, EdgeList& pool,
                                 std::vector<EdgeList>& loops) {
  if (pool.size() <= 2)
    return;
  SegmentChainer(coords, toleranceSquared, pool).run(loops);
}

} // namespace util
