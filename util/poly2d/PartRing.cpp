//===- util/poly2d/PartRing.cpp - A boundary loop traced out of the graph -===//
#include "util/poly2d/PartRing.h"

#include <algorithm>
#include <limits>

namespace util {
namespace poly2d {

namespace {

// Stores one boundary ring as vertex columns plus a list of graph points for its shared vertices,
// and moves ranges of both between rings. The invariant behind all of it is that the s-th set bit
// of mShared belongs to entry s of mSharedPoints. Every edit therefore changes the columns and the
// list by matching ranges, using positions that carry an index into each. A position taken before
// an edit may no longer fit the ring after it.
constexpr double kLargest = std::numeric_limits<double>::max();

} // namespace

// The box starts inverted, minimum above maximum, so boxIsEmpty holds and the first point replaces
// both corners: (2, 3) gives a box from (2, 3) to (2, 3).
PartRing::PartRing() : mInputVertex(kNone), mShared(false), mBoxMin(kLargest, kLargest), mBoxMax(-kLargest, -kLargest) {
  mVertices.addColumn(&mInputVertex, kInputVertexId, "input-space vertex", false);
  mVertices.addColumn(&mShared, kSharedVertexId, "shared vertex", false);
}

void PartRing::appendVertex(uint32_t inputVertex, bool shared, uint32_t point) {
  const size_t k = size();
  mVertices.pushBackDefaultElement();
  mInputVertex.mData[k] = inputVertex;
  if (shared) {
    mShared.set(k, true);
    mSharedPoints.push_back(point);
  }
}

// Both shared lists need the same length and order, or bits and points no longer pair up. On a
// ring of 5 vertices, sharedAt {0, 2} sets bits 5 and 7.
void PartRing::appendVertices(const std::vector<uint32_t>& inputVertices, const std::vector<uint32_t>& sharedAt,
                              const std::vector<uint32_t>& sharedPoints) {
  const size_t old = size();
  mVertices.resizeElements(old + inputVertices.size());
  std::copy(inputVertices.begin(), inputVertices.end(), mInputVertex.mData.begin() + static_cast<std::ptrdiff_t>(old));
  for (uint32_t k : sharedAt)
    mShared.set(old + k, true);
  mSharedPoints.insert(mSharedPoints.end(), sharedPoints.begin(), sharedPoints.end());
}

std::vector<uint32_t> PartRing::sharedVertexIndices() const {
  std::vector<uint32_t> indices;
  indices.reserve(mSharedPoints.size());
  const size_t n = size();
  for (size_t k = findNextSelected(mShared.words(), n, 0); k != kNoPosition;
       k = findNextSelected(mShared.words(), n, k + 1))
    indices.push_back(static_cast<uint32_t>(k));
  return indices;
}

PartRing::Position PartRing::positionOf(uint32_t k) const {
  // The shared index is the number of set bits before k. With bits 1 and 4 set, vertex 4 gives {4,
  // 1}, and so does the unshared vertex 2 give {2, 1}.
  return {k, static_cast<uint32_t>(k == 0 ? 0 : countSelected(mShared.words(), k))};
}

// Only ever widens the box: earlier extents are kept, and an empty ring leaves it as it was.
void PartRing::computeBox(const PropertyDataVector<Vector2<double>>& positions) {
  for (size_t k = 0; k < size(); ++k) {
    const Vector2<double>& p = positions.mData[mInputVertex.mData[k]];
    mBoxMin.x = std::min(mBoxMin.x, p.x);
    mBoxMin.y = std::min(mBoxMin.y, p.y);
    mBoxMax.x = std::max(mBoxMax.x, p.x);
    mBoxMax.y = std::max(mBoxMax.y, p.y);
  }
}

// The other ring must not be this one, since vector insert does not accept iterators into the
// vector itself.
void PartRing::appendRingRange(const PartRing& other, Position from, Position to) {
  const auto& shared = other.mSharedPoints;
  if (to.vertex > from.vertex) {
    mVertices.appendElementRangeFrom(other.mVertices, from.vertex, to.vertex);
    mSharedPoints.insert(mSharedPoints.end(), shared.begin() + from.shared, shared.begin() + to.shared);
    return;
  }
  // Wrapped range, tail then head: from 4 to 2 in a ring of 6 appends 4, 5, 0, 1. Equal positions
  // append the whole ring, rotated to start there.
  mVertices.appendElementRangeFrom(other.mVertices, from.vertex, other.size());
  mVertices.appendElementRangeFrom(other.mVertices, 0, to.vertex);
  mSharedPoints.insert(mSharedPoints.end(), shared.begin() + from.shared, shared.end());
  mSharedPoints.insert(mSharedPoints.end(), shared.begin(), shared.begin() + to.shared);
}

void PartRing::eraseRingRange(Position from, Position to) {
  if (to.vertex > from.vertex) {
    mVertices.eraseElementRange(from.vertex, to.vertex);
    mSharedPoints.erase(mSharedPoints.begin() + from.shared, mSharedPoints.begin() + to.shared);
    return;
  }
  // The tail goes first, because erasing the head would shift the index where the tail begins.
  // From 4 to 2 in a ring of 6 leaves vertices 2 and 3.
  mVertices.eraseElementRange(from.vertex, size());
  mVertices.eraseElementRange(0, to.vertex);
  mSharedPoints.erase(mSharedPoints.begin() + from.shared, mSharedPoints.end());
  mSharedPoints.erase(mSharedPoints.begin(), mSharedPoints.begin() + to.shared);
}

// Orientation, box and parent links stay as they are; emitParts recognises an emptied ring by its
// size of 0.
void PartRing::clearRing() {
  mVertices.resizeElements(0);
  mSharedPoints.clear();
}

void PartRing::spliceRing(PartRing& other, Position at, Position here) {
  const size_t n = other.size();
  const auto& shared = other.mSharedPoints;
  // The tail [at, end) goes in front of here, the head [0, at) behind it.
  mVertices.insertElementRangeFrom(other.mVertices, at.vertex, n, here.vertex);
  // The head lands right behind the n - at.vertex tail vertices just inserted. With 4 vertices in
  // other, at 3 and here 2, vertex 3 goes to index 2 and vertices 0, 1, 2 to indices 3, 4, 5.
  mVertices.insertElementRangeFrom(other.mVertices, 0, at.vertex, here.vertex + (n - at.vertex));
  std::vector<uint32_t> moved(shared.begin() + at.shared, shared.end());
  moved.insert(moved.end(), shared.begin(), shared.begin() + at.shared);
  mSharedPoints.insert(mSharedPoints.begin() + here.shared, moved.begin(), moved.end());
  other.clearRing();
}

PartRing::Position PartRing::nextOccurrence(Position position) const {
  const size_t n = size(), count = mSharedPoints.size();
  if (position.shared >= count)
    return position;
  const uint32_t point = mSharedPoints[position.shared];
  size_t k = position.vertex;
  size_t s = position.shared;
  // Visits each other shared entry at most once, moving k and s in step so they keep naming the
  // same vertex. With bits 0, 2, 5 on points 7, 9, 7, the search from {5, 2} wraps and answers {0,
  // 0}.
  for (size_t step = 1; step < count; ++step) {
    k = findNextSelected(mShared.words(), n, k + 1);
    if (k == kNoPosition) { // wraps to the first shared vertex
      k = findNextSelected(mShared.words(), n, 0);
      s = 0;
    } else {
      ++s;
    }
    if (mSharedPoints[s] == point)
      return {static_cast<uint32_t>(k), static_cast<uint32_t>(s)};
  }
  return position;
}

} // namespace poly2d
} // namespace util
