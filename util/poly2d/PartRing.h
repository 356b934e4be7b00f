//===- util/poly2d/PartRing.h - A boundary loop traced out of the graph ---===//
//
// One ring of a part: its vertices are input-space vertices, stored column by
// column, with a bit telling whether the vertex lies on a graph point where
// more than two half-edges meet (a shared point, where rings may touch). A
// position in a ring is a vertex index with the index of the first shared
// entry at or after it, so that ranges move vertices and shared entries
// together. Ranges are half-open and cyclic: when `to` does not lie after
// `from` they wrap past the end (equal positions take the whole ring).
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLY2D_PARTRING_H
#define UTIL_POLY2D_PARTRING_H

#include "util/poly2d/Polygon.h"
#include "util/poly2d/PropertyDataBitVector.h"
#include "util/poly2d/PropertyDataSet.h"
#include "util/poly2d/PropertyDataVector.h"
#include "util/poly2d/Selection.h"

#include "util/Vector.h"

#include <memory>
#include <vector>

namespace util {
namespace poly2d {

class PartRing {
public:
  struct Position {
    uint32_t vertex;
    uint32_t shared;
  };

  static constexpr uint32_t kInputVertexId = 10000;
  static constexpr uint32_t kSharedVertexId = 10001;

  PartRing();
  PartRing(const PartRing&) = delete;
  PartRing& operator=(const PartRing&) = delete;

  size_t size() const { return mVertices.elementCount(); }
  uint32_t inputVertex(size_t k) const { return mInputVertex.mData[k]; }
  bool isShared(size_t k) const { return mShared.get(k); }

  /// Appends a vertex; a shared one also records its graph point.
  void appendVertex(uint32_t inputVertex, bool shared, uint32_t point);
  /// Appends \p inputVertices; those at the ascending indices \p sharedAt
  /// (into \p inputVertices) are shared, on \p sharedPoints.
  void appendVertices(const std::vector<uint32_t>& inputVertices, const std::vector<uint32_t>& sharedAt,
                      const std::vector<uint32_t>& sharedPoints);
  /// The vertex index of every shared entry, in order.
  std::vector<uint32_t> sharedVertexIndices() const;
  /// The position of vertex \p k.
  Position positionOf(uint32_t k) const;

  bool boxIsEmpty() const { return mBoxMin.x > mBoxMax.x; }
  /// The box of the vertices' positions (input-space "position 2D").
  void computeBox(const PropertyDataVector<Vector2<double>>& positions);

  /// Appends \p other's vertices [from, to) with all columns and shared entries.
  void appendRingRange(const PartRing& other, Position from, Position to);
  /// Removes the vertices [from, to) and their shared entries.
  void eraseRingRange(Position from, Position to);
  void clearRing();
  /// Inserts all of \p other's vertices, starting at \p at and wrapping
  /// around, in front of \p here; \p other ends up empty.
  void spliceRing(PartRing& other, Position at, Position here);
  /// The next position after \p position (a shared vertex), cyclically, on the
  /// same graph point; \p position itself when there is none.
  Position nextOccurrence(Position position) const;

  PropertyDataSet mVertices;
  PropertyDataVector<unsigned int> mInputVertex;
  PropertyDataBitVector<uint64_t> mShared;
  std::vector<uint32_t> mSharedPoints;
  int mOrientation = 0;
  Vector2<double> mBoxMin;
  Vector2<double> mBoxMax;
  PartRing* mParent = nullptr;
  PartRing* mContainer = nullptr;
  size_t mOutputIndex = static_cast<size_t>(-1);
};

using PartRingList = std::vector<std::unique_ptr<PartRing>>;

} // namespace poly2d
} // namespace util

#endif // UTIL_POLY2D_PARTRING_H
