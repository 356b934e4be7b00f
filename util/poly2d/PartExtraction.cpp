//===- util/poly2d/PartExtraction.cpp - Selected faces as a multipolygon --===//
#include "util/poly2d/PartExtraction.h"

#include "util/poly2d/PartOutput.h"
#include "util/poly2d/RingNesting.h"
#include "util/poly2d/TouchingRings.h"

#include <typeinfo>

namespace util {
namespace poly2d {

bool traceRings(const EdgeGraph& graph, const InputSpaceVertices& vertices, PropertyDataBitVector<uint64_t>& selection,
                PartRingList& rings) {
  const auto& edges = graph.mHalfEdgeConnectivity->mData;
  const auto& cornerVertices = graph.mCornerInputVertex->mData;
  const size_t n = std::min(selection.size(), graph.halfEdgeCount());
  const size_t vertexCount = vertices.vertexCount();
  // A ring is gathered here and moved into its columns in one step.
  std::vector<uint32_t> ringVertices, sharedAt, sharedPoints;
  // Bits below the last start are clear: each search goes on from there.
  for (size_t first = findNextSelected(selection.words(), n, 0); first != kNoPosition;
       first = findNextSelected(selection.words(), n, first)) {
    auto d = static_cast<uint32_t>(first);
    const uint32_t start = graph.origin(d);
    ringVertices.clear();
    sharedAt.clear();
    sharedPoints.clear();
    for (;;) {
      selection.set(d, false);
      const uint32_t corner = edges[d].corner;
      if (corner == kNone || corner >= cornerVertices.size() || cornerVertices[corner] >= vertexCount) {
        rings.clear();
        return false;
      }
      if (edges[d].next != edges[d].prev) { // three or more half-edges meet here
        sharedAt.push_back(static_cast<uint32_t>(ringVertices.size()));
        sharedPoints.push_back(graph.origin(d));
      }
      ringVertices.push_back(cornerVertices[corner]);
      const uint32_t target = edges[d].target;
      if (target == start)
        break;
      // The face successor: the first selected half-edge clockwise after the
      // twin at the target; never the twin itself.
      const uint32_t back = EdgeGraph::twin(d);
      uint32_t h = edges[back].next;
      while (h != back && !(h < n && selection.get(h)))
        h = edges[h].next;
      if (h == back) {
        rings.clear();
        return false;
      }
      d = h;
    }
    rings.push_back(std::make_unique<PartRing>());
    rings.back()->appendVertices(ringVertices, sharedAt, sharedPoints);
  }
  return true;
}

std::unique_ptr<MultiPolygon> traceSelectedFaces(const EdgeGraph& graph, InputSpaceVertices& vertices,
                                                 PropertyDataBitVector<uint64_t>& selection,
                                                 std::vector<uint32_t>& sourcePolygons) {
  PartRingList rings;
  if (!traceRings(graph, vertices, selection, rings))
    return nullptr;
  const PropertyData* column = vertices.mVertices.column(kPosition2DId);
  if (column == nullptr || typeid(*column) != typeid(PositionColumn))
    return nullptr;
  const auto& positions = static_cast<const PositionColumn&>(*column);

  orientRings(rings, positions);
  for (size_t i = 0; i < rings.size(); ++i) // pieces stand right after their ring and are split in turn
    splitAtRepeatedPoints(rings, i);
  NestingContext context(positions);
  nestRings(rings, context);
  mergeTouchingIslands(rings, graph);
  mergeTouchingHoles(rings, graph);
  return emitParts(rings, vertices, sourcePolygons);
}

} // namespace poly2d
} // namespace util
