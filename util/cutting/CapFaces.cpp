//===- util/cutting/CapFaces.cpp - Closing the opening of a cut -----------===//
#include "util/cutting/CapFaces.h"

#include "util/cutting/CutVertices.h"
#include "util/mesh/MeshPartRecord.h"

#include <boost/dynamic_bitset.hpp>

#include <list>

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
  chainSegmentsToLoops(mVertexCoords, tolerance * tolerance, pool, loops);
  addFacesFromCycles(loops);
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
