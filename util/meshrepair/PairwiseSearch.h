//===- util/meshrepair/PairwiseSearch.h - Reference forms of neighbour searches ===//
//
// The duplicate-face search and the edge collapse's test for an edge the
// survivor already has run on hashes, and the join at overlapping edges takes
// its partners from a grid of edge boxes. Their plain forms (every pair of
// faces around a vertex, a scan of the survivor's edge list, every later edge
// of the group) are quadratic but obviously right; they stay as the reference
// the faster forms are checked against. Per thread; off by default.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_MESHREPAIR_PAIRWISESEARCH_H
#define UTIL_MESHREPAIR_PAIRWISESEARCH_H

namespace util {

void setPairwiseSearch(bool on);
bool usesPairwiseSearch();

} // namespace util

#endif // UTIL_MESHREPAIR_PAIRWISESEARCH_H
