//===- util/cutting/CapFaces.h - Chaining cut edges into cap loops --------===//
//
// The edges a cut leaves on the cutting surface, each reversed against the
// face it comes from, chained into closed loops: a loop then runs opposite
// to the faces around the opening, so its face looks out of its side.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_CUTTING_CAPFACES_H
#define UTIL_CUTTING_CAPFACES_H

#include "util/Mesh.h"

#include <vector>

namespace util {

/// Chains the segments of \p pool (start, end vertex) into closed loops
/// appended to \p loops; two ends meet when they are one vertex or closer
/// than sqrt(\p toleranceSquared). A chain that closes on itself part way
/// returns its excess to the pool; chains that do not close, or close with
/// 2 segments or fewer, are dropped. The pool is consumed; with 2 segments
/// or fewer nothing is done. Each move rescans the pool from its start.
void chainSegmentsToLoops(const std::vector<Vector3<double>>& coords, double toleranceSquared, EdgeList& pool,
                          std::vector<EdgeList>& loops);

/// The same loops in the same order without rescanning pool and chain:
/// which ends meet is found once (ends sorted by vertex and by cell of a
/// grid one tolerance wide, then merged), and order keys on both lists pick
/// the first of the segments that meet.
void chainSegmentsToLoopsIndexed(const std::vector<Vector3<double>>& coords, double toleranceSquared, EdgeList& pool,
                                 std::vector<EdgeList>& loops);

} // namespace util

#endif // UTIL_CUTTING_CAPFACES_H
