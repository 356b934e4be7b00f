//===- util/poly2d/TouchingRings.h - Rings that meet at single points ----===//
//
// Traced rings may touch at shared graph points: a hole passing twice through
// a point, a hole touching its outer boundary, an island touching the hole it
// sits in. These operations turn them into outer rings (possibly pinched at
// single points) with simple holes, deciding from the angular order of the
// half-edges at the shared points.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLY2D_TOUCHINGRINGS_H
#define UTIL_POLY2D_TOUCHINGRINGS_H

#include "util/poly2d/EdgeGraph.h"
#include "util/poly2d/PartRing.h"

namespace util {
namespace poly2d {

/// The same graph point as a position in ring A and in ring B.
struct Contact {
  uint32_t vertexA;
  uint32_t sharedA;
  uint32_t vertexB;
  uint32_t sharedB;
};

using ContactList = std::vector<Contact>;

/// Splits a clockwise ring with at least two shared points into simple rings
/// at its repeated points, the pieces inserted right after it. Answers how
/// many rings stand in its place (1 when nothing changed).
size_t splitAtRepeatedPoints(PartRingList& rings, size_t index);

/// The points where \p b passes through \p a's corner: walking around each
/// shared point of \p a from a's incoming to its outgoing half-edge (with prev
/// when \p forward, else with next), b's outgoing and then incoming half-edge
/// are met. In a's shared-point order; only the first with \p firstOnly.
void findContacts(const PartRing& a, const PartRing& b, const EdgeGraph& graph, bool forward, bool firstOnly,
                  ContactList& contacts);

/// Moves the loops of island \p island (at \p islandIndex) that pass twice
/// through one vertex of its hole \p hole out into clockwise rings inserted
/// after the island; updates \p contacts. Answers the number of rings inserted.
size_t separateRepeatedContacts(PartRingList& rings, size_t islandIndex, PartRing& hole, const EdgeGraph& graph,
                                ContactList& contacts);

/// Merges island \p island into the hole at \p holeIndex at n >= 2 contacts:
/// the hole becomes n rings (itself and n - 1 inserted after it); the island
/// is cleared. Answers n.
size_t mergeIslandIntoHole(PartRingList& rings, size_t holeIndex, PartRing& island, const ContactList& contacts);

/// Merges or detaches islands that have a parent hole and touch something.
void mergeTouchingIslands(PartRingList& rings, const EdgeGraph& graph);

/// Splices holes that touch their outer ring into it.
void mergeTouchingHoles(PartRingList& rings, const EdgeGraph& graph);

} // namespace poly2d
} // namespace util

#endif // UTIL_POLY2D_TOUCHINGRINGS_H
