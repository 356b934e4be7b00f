//===- util/poly2d/PartOutput.cpp - Nested rings into output polygons -----===//
#include "util/poly2d/PartOutput.h"

#include <algorithm>
#include <tuple>
#include <typeinfo>

namespace util {
namespace poly2d {

namespace {

// Turns nested rings into output polygons in an order that depends on input identifiers instead of
// tracing order. Each non-empty ring gets a start vertex and a sort key, the sorted outer rings
// create the polygons, and a second pass adds the holes to them. Attributes are copied from the
// vertex store through the vertex numbers held by the rings. Nesting must be finished beforehand,
// because the parent links decide which rings are holes.
const MultiPolygonVertexIdentifier kNoIdentifier{kNone, kNone, kNone};

bool lessIdentifier(const MultiPolygonVertexIdentifier& a, const MultiPolygonVertexIdentifier& b) {
  return std::tie(a.polygon, a.ring, a.vertex) < std::tie(b.polygon, b.ring, b.vertex);
}

} // namespace

uint32_t ringStartVertex(const PartRing& ring, const InputSpaceVertices& vertices) {
  const auto& ids = vertices.mInputVertexId.mData;
  uint32_t start = 0;
  const MultiPolygonVertexIdentifier* best = nullptr;
  for (uint32_t k = 0; k < ring.size(); ++k) {
    const MultiPolygonVertexIdentifier& id = ids[ring.inputVertex(k)];
    // The strict comparison keeps the first of equal identifiers, and vertices without a polygon,
    // such as those cut between two different input polygons, never win.
    if (id.polygon != kNone && (best == nullptr || lessIdentifier(id, *best))) {
      best = &id;
      start = k;
    }
  }
  return start;
}

void appendPolygonRing(Polygon& polygon, const PartRing& ring, uint32_t start, const InputSpaceVertices& vertices) {
  PropertyDataSet& points = polygon.mPoints;
  // Has to run before the resize below, after which the element count no longer tells the first
  // ring from later ones.
  if (points.elementCount() == 0)
    points.addColumnsFrom(vertices.mVertices, {InputSpaceVertices::kInputVertexIdId}, true);
  const size_t n = ring.size(), old = points.elementCount();
  points.reserveElements(old + n);
  points.resizeElements(old + n);
  for (const PropertyDataSet::Entry& entry : points.entries()) {
    const PropertyData* source = vertices.mVertices.column(entry.id);
    if (source == nullptr || typeid(*source) != typeid(*entry.column))
      continue; // keeps its defaults
    // Rotates the ring while copying: with n = 4 and start = 3 the vertices are taken in the order
    // 3, 0, 1, 2.
    for (size_t k = 0; k < n; ++k)
      entry.column->copyElement(*source, ring.inputVertex((start + k) % n), old + k);
  }
  polygon.mRings.push_back(RingRange{static_cast<uint32_t>(old), static_cast<uint32_t>(n)});
}

std::unique_ptr<MultiPolygon> emitParts(PartRingList& rings, const InputSpaceVertices& vertices,
                                        std::vector<uint32_t>& sourcePolygons) {
  struct Keyed {
    PartRing* ring;
    uint32_t start;
    MultiPolygonVertexIdentifier key;
  };
  std::vector<Keyed> order;
  order.reserve(rings.size());
  for (auto& ring : rings) {
    if (ring->size() == 0)
      continue; // an emptied ring holds nothing to output
    const uint32_t start = ringStartVertex(*ring, vertices);
    const MultiPolygonVertexIdentifier& key = vertices.mInputVertexId.mData[ring->inputVertex(start)];
    // Rings without any known polygon all get the same key, so the stable sort leaves them in list
    // order.
    order.push_back(Keyed{ring.get(), start, key.polygon == kNone ? kNoIdentifier : key});
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const Keyed& a, const Keyed& b) { return lessIdentifier(a.key, b.key); });

  sourcePolygons.clear();
  auto part = std::make_unique<MultiPolygon>();
  // A ring is a hole of its parent's polygon when that parent is a polygon
  // itself; a deeper chain (degenerate rings only) makes polygons of its own.
  auto isHole = [](const PartRing& ring) {
    return ring.mParent != nullptr && ring.mParent->mParent == nullptr && ring.mParent->size() != 0;
  };
  // Outer rings go first because a hole can sort before its parent: a hole keyed (0, 0, 0)
  // precedes an outer ring keyed (1, 0, 0). This pass also makes each outer ring number 0 of its
  // polygon and keeps sourcePolygons parallel to mPolygons.
  for (Keyed& keyed : order) {
    if (isHole(*keyed.ring))
      continue;
    keyed.ring->mOutputIndex = part->mPolygons.size();
    part->mPolygons.push_back(std::make_unique<Polygon>());
    appendPolygonRing(*part->mPolygons.back(), *keyed.ring, keyed.start, vertices);
    sourcePolygons.push_back(keyed.key.polygon);
  }
  for (const Keyed& keyed : order) {
    // A hole's parent is non-empty and has no parent itself, so the first pass has set its
    // mOutputIndex. Outer rings get the polygon count as index, which the next test rejects.
    const size_t index = isHole(*keyed.ring) ? keyed.ring->mParent->mOutputIndex : part->mPolygons.size();
    if (index < part->mPolygons.size())
      appendPolygonRing(*part->mPolygons[index], *keyed.ring, keyed.start, vertices);
  }
  return part;
}

} // namespace poly2d
} // namespace util
