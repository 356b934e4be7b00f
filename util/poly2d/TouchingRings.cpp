//===- util/poly2d/TouchingRings.cpp - Rings that meet at single points ---===//
#include "util/poly2d/TouchingRings.h"

#include <algorithm>

namespace util {
namespace poly2d {

namespace {

// Rewrites a list of rings that touch at shared points by cutting and splicing ranges of them.
// Islands are handled by finding their contacts with the parent hole, cutting off loops that meet
// one hole vertex twice, then joining the two rings at what remains; holes are spliced into their
// outer ring at the first contact. The list owns the rings while parent and container are plain
// pointers, so a ring is destroyed only after those pointers are redirected. Inserting into the
// list shifts indices but leaves references to the rings themselves valid.
uint32_t previousVertex(const PartRing& ring, uint32_t k) {
  return k == 0 ? static_cast<uint32_t>(ring.size() - 1) : k - 1;
}

PartRing::Position positionInA(const Contact& contact) {
  return {contact.vertexA, contact.sharedA};
}

PartRing::Position positionInB(const Contact& contact) {
  return {contact.vertexB, contact.sharedB};
}

std::unique_ptr<PartRing> makeRing(int orientation, PartRing* parent) {
  auto ring = std::make_unique<PartRing>();
  ring->mOrientation = orientation;
  ring->mParent = parent;
  return ring;
}

size_t indexOf(const PartRingList& rings, const PartRing* ring) {
  for (size_t i = 0; i < rings.size(); ++i)
    if (rings[i].get() == ring)
      return i;
  // The list size stands for "not found"; removeRing tests for it before erasing.
  return rings.size();
}

// Destroys \p ring after pointing the rings that referred to it elsewhere, so
// no parent or container pointer dangles.
void removeRing(PartRingList& rings, const PartRing* ring, PartRing* newParent, PartRing* newContainer) {
  for (auto& other : rings) {
    if (other->mParent == ring)
      other->mParent = newParent;
    if (other->mContainer == ring)
      other->mContainer = newContainer;
  }
  const size_t index = indexOf(rings, ring);
  if (index < rings.size())
    rings.erase(rings.begin() + static_cast<std::ptrdiff_t>(index));
}

// The range is half-open and cyclic: from 5 to 2 covers 5 up to the ring's end, then 0 and 1.
// Equal ends cover the whole ring.
bool inRange(uint32_t vertex, PartRing::Position from, PartRing::Position to) {
  if (to.vertex > from.vertex)
    return vertex >= from.vertex && vertex < to.vertex;
  return vertex >= from.vertex || vertex < to.vertex;
}

// Drops the contacts whose island vertex lay in the removed range [from, to)
// and renumbers the others for the shortened island.
void dropMovedContacts(ContactList& contacts, PartRing::Position from, PartRing::Position to) {
  const bool wraps = !(to.vertex > from.vertex);
  ContactList kept;
  for (const Contact& contact : contacts) {
    if (inRange(contact.vertexA, from, to))
      continue;
    Contact shifted = contact;
    if (wraps) {
      // The removed range covered the ring's tail and its first to.vertex vertices, so only the
      // front part shifts the survivors. With 8 vertices and the range 6 to 2, vertices 2 to 5
      // become 0 to 3.
      shifted.vertexA -= to.vertex;
      shifted.sharedA -= to.shared;
    } else if (contact.vertexA >= to.vertex) {
      // Only vertices behind the gap move: removing 2 to 5 turns vertex 6 into 3 and leaves 0 and
      // 1 alone.
      shifted.vertexA -= to.vertex - from.vertex;
      shifted.sharedA -= to.shared - from.shared;
    }
    kept.push_back(shifted);
  }
  contacts.swap(kept);
}

} // namespace

// Looks for a pair s < t of equal shared points and moves the loop between them into a new ring.
// For the shared points P Q P R, the piece takes P Q and the ring keeps P R.
size_t splitAtRepeatedPoints(PartRingList& rings, size_t index) {
  PartRing& ring = *rings[index];
  if (ring.mOrientation != -1 || ring.mSharedPoints.size() < 2)
    return 1;
  size_t pieces = 0;
  for (uint32_t s = 0; ring.mSharedPoints.size() - s >= 2; ++s) {
    for (uint32_t t = s + 1; t < ring.mSharedPoints.size();) {
      if (ring.mSharedPoints[t] != ring.mSharedPoints[s]) {
        ++t;
        continue;
      }
      // Each cut renumbers the ring, so the vertex indices are fetched again for each match.
      const std::vector<uint32_t> vertices = ring.sharedVertexIndices();
      const PartRing::Position p{vertices[s], s}, q{vertices[t], t};
      auto piece = makeRing(ring.mOrientation, ring.mParent);
      piece->appendRingRange(ring, p, q);
      ring.eraseRingRange(p, q);
      // Pieces line up behind the ring in the order they were cut; the list holds pointers, so the
      // reference to the ring survives the insertion.
      rings.insert(rings.begin() + static_cast<std::ptrdiff_t>(index + 1 + pieces), std::move(piece));
      ++pieces;
      t = s + 1; // the second visit now stands at p
    }
  }
  return 1 + pieces;
}

void findContacts(const PartRing& a, const PartRing& b, const EdgeGraph& graph, bool forward, bool firstOnly,
                  ContactList& contacts) {
  contacts.clear();
  if (a.mSharedPoints.empty() || b.mSharedPoints.empty())
    return;
  const auto& edges = graph.mHalfEdgeConnectivity->mData;
  const std::vector<uint32_t> verticesA = a.sharedVertexIndices(), verticesB = b.sharedVertexIndices();
  // The direction decides which side of a's corner is searched: islands walk with prev against
  // their hole, outer rings with next against theirs.
  auto step = [&](uint32_t h) { return forward ? edges[h].prev : edges[h].next; };
  for (uint32_t dA = 0; dA < a.mSharedPoints.size(); ++dA) {
    const uint32_t point = a.mSharedPoints[dA], fA = verticesA[dA];
    bool lookedUp = false, found = false;
    uint32_t outA = kNone, inA = kNone;
    for (uint32_t dB = 0; dB < b.mSharedPoints.size(); ++dB) {
      if (b.mSharedPoints[dB] != point)
        continue;
      // The corner of a is looked up once, at the first match, and serves each further visit of b
      // to the same point. If it can't be found, no visit of b can succeed and the point is given
      // up.
      if (!lookedUp) {
        lookedUp = true;
        found = graph.findCornerHalfEdges(point, a.inputVertex(fA), a.inputVertex(previousVertex(a, fA)), outA, inA);
      }
      if (!found)
        break;
      const uint32_t fB = verticesB[dB];
      const uint32_t t = b.inputVertex(fB), tPrevious = b.inputVertex(previousVertex(b, fB));
      uint32_t h = step(inA);
      bool leaves = false;
      for (; h != outA; h = step(h))
        if (graph.cornerBoundTo(h, t)) {
          leaves = true;
          // The search for b's incoming side resumes behind its outgoing one, so meeting them in
          // the opposite order is no contact.
          h = step(h);
          break;
        }
      if (!leaves)
        continue;
      bool arrives = false;
      for (; h != outA; h = step(h))
        if (graph.cornerBoundTo(EdgeGraph::twin(h), tPrevious)) {
          arrives = true;
          break;
        }
      if (!arrives)
        continue;
      // The outer loop runs over a, so contacts come out in a's order; mergeIslandIntoHole needs
      // this to take the island's stretches between consecutive contacts.
      contacts.push_back(Contact{fA, dA, fB, dB});
      if (firstOnly)
        return;
    }
  }
}

size_t separateRepeatedContacts(PartRingList& rings, size_t islandIndex, PartRing& hole, const EdgeGraph& graph,
                                ContactList& contacts) {
  PartRing& island = *rings[islandIndex];
  const auto& edges = graph.mHalfEdgeConnectivity->mData;
  size_t inserted = 0;
  for (size_t i = 0; i < contacts.size();) {
    bool droppedI = false;
    for (size_t j = i + 1; j < contacts.size();) {
      // Only pairs at the same hole vertex matter: there the island passes through one corner of
      // the hole twice.
      if (contacts[i].vertexB != contacts[j].vertexB) {
        ++j;
        continue;
      }
      const uint32_t point = hole.mSharedPoints[contacts[i].sharedB], fG = contacts[i].vertexB;
      uint32_t out = kNone, in = kNone;
      if (!graph.findCornerHalfEdges(point, hole.inputVertex(fG), hole.inputVertex(previousVertex(hole, fG)), out,
                                     in)) {
        ++j;
        continue;
      }
      // The first of the island's two visits met walking back from the hole's
      // incoming half-edge keeps its loop; the cut starts at the other.
      const uint32_t visitI = island.inputVertex(contacts[i].vertexA), visitJ = island.inputVertex(contacts[j].vertexA);
      // The list size means that neither visit was met in the hole's corner; such a pair is left
      // as it is.
      size_t start = contacts.size();
      for (uint32_t h = edges[in].prev; h != out; h = edges[h].prev) {
        if (graph.cornerBoundTo(h, visitI)) {
          start = j;
          break;
        }
        if (graph.cornerBoundTo(h, visitJ)) {
          start = i;
          break;
        }
      }
      if (start == contacts.size()) {
        ++j;
        continue;
      }
      const PartRing::Position from = positionInA(contacts[start]);
      const PartRing::Position to = island.nextOccurrence(from);
      // The island does not come back to this point, so there is no loop to cut off.
      if (to.vertex == from.vertex) {
        ++j;
        continue;
      }
      auto piece = makeRing(-1, hole.mParent);
      // The loop must be copied before it is erased from the island. The piece gets the hole's
      // parent, which makes it a further hole of the same outer ring.
      piece->appendRingRange(island, from, to);
      island.eraseRingRange(from, to);
      size_t at = islandIndex + 1 + inserted;
      rings.insert(rings.begin() + static_cast<std::ptrdiff_t>(at), std::move(piece));
      ++inserted;
      // A piece can repeat points of its own, and so can what is split off it: P Q Q P splits into
      // P and P Q Q, which still repeats Q. Moving the end along with each split brings those
      // pieces under the loop too.
      for (size_t end = at + 1; at < end; ++at) { // the piece and every piece split off it
        const size_t pieces = splitAtRepeatedPoints(rings, at) - 1;
        end += pieces;
        inserted += pieces;
      }
      dropMovedContacts(contacts, from, to);
      // The range contains its own start, so contact i has just been dropped and slot i holds
      // another contact or none. The outer loop therefore looks at i again without advancing.
      if (start == i) {
        droppedI = true;
        break;
      }
    }
    if (!droppedI)
      ++i;
  }
  return inserted;
}

size_t mergeIslandIntoHole(PartRingList& rings, size_t holeIndex, PartRing& island, const ContactList& contacts) {
  PartRing& hole = *rings[holeIndex];
  const size_t n = contacts.size();
  // Each stretch of both rings is used once. With contacts 0, 1, 2 the pieces are island 0-1 with
  // hole 1-0 and island 1-2 with hole 2-1; the hole itself keeps hole 0-2 with island 2-0.
  for (size_t k = 1; k < n; ++k) {
    auto piece = makeRing(hole.mOrientation, hole.mParent);
    piece->appendRingRange(island, positionInA(contacts[k - 1]), positionInA(contacts[k]));
    piece->appendRingRange(hole, positionInB(contacts[k]), positionInB(contacts[k - 1]));
    rings.insert(rings.begin() + static_cast<std::ptrdiff_t>(holeIndex + k), std::move(piece));
  }
  // Built aside because both sources are still being read; only then may the hole be cleared and
  // refilled. Keeping the hole object keeps pointers to it valid.
  PartRing merged;
  merged.appendRingRange(hole, positionInB(contacts[0]), positionInB(contacts[n - 1]));
  merged.appendRingRange(island, positionInA(contacts[n - 1]), positionInA(contacts[0]));
  hole.clearRing();
  hole.appendRingRange(merged, PartRing::Position{0, 0}, PartRing::Position{0, 0});
  island.clearRing();
  return n;
}

void mergeTouchingIslands(PartRingList& rings, const EdgeGraph& graph) {
  ContactList contacts;
  for (;;) {
    bool detached = false, merged = false;
    for (size_t i = 0; i < rings.size();) {
      PartRing* island = rings[i].get();
      if (island->mOrientation != 1 || island->mParent == nullptr || island->mSharedPoints.empty()) {
        ++i;
        continue;
      }
      PartRing* hole = island->mParent;
      // A hole whose parent is the island itself has no outer ring here, which leads to detaching
      // below.
      PartRing* outer = hole->mParent == island ? nullptr : hole->mParent;
      findContacts(*island, *hole, graph, true, false, contacts);
      // A hole without an outer ring is not expected: the island then stays
      // a polygon of its own, as when it touches the outer ring.
      bool detach = contacts.empty() || outer == nullptr;
      // One contact that also lies on the outer ring is enough to detach the island.
      for (const Contact& contact : contacts)
        if (!detach && std::count(outer->mSharedPoints.begin(), outer->mSharedPoints.end(),
                                  island->mSharedPoints[contact.sharedA]) != 0)
          detach = true;
      if (detach) {
        island->mParent = nullptr;
        island->mContainer = outer;
        detached = true;
        ++i;
        continue;
      }
      size_t skip = 0;
      if (contacts.size() >= 2)
        skip = separateRepeatedContacts(rings, i, *hole, graph, contacts);
      // The count is tested afresh because the separation may have dropped contacts, down to one
      // or none.
      if (contacts.size() == 1)
        hole->spliceRing(*island, positionInA(contacts[0]), positionInB(contacts[0]));
      else if (contacts.size() >= 2)
        mergeIslandIntoHole(rings, indexOf(rings, hole), *island, contacts);
      else { // nothing left to merge at
        island->mParent = nullptr;
        island->mContainer = outer;
        i = indexOf(rings, island) + 1 + skip;
        continue;
      }
      // Merging may have inserted rings ahead of the island, so its position is searched again.
      // Rings that had the island as parent or container pass to the outer ring.
      const size_t at = indexOf(rings, island);
      removeRing(rings, island, outer, outer);
      merged = true;
      i = at + skip; // the rings inserted after the island are not looked at again
    }
    // Another pass runs only if this one did both; islands detached so far have no parent and are
    // skipped in it.
    if (!(detached && merged))
      return;
  }
}

void mergeTouchingHoles(PartRingList& rings, const EdgeGraph& graph) {
  ContactList contacts;
  for (;;) {
    bool untouched = false, merged = false;
    for (size_t i = 0; i < rings.size();) {
      PartRing* hole = rings[i].get();
      if (hole->mParent == nullptr || hole->mSharedPoints.empty()) {
        ++i;
        continue;
      }
      PartRing* outer = hole->mParent;
      // The outer ring is A and the hole is B here, and one contact is enough because the splice
      // uses up the whole hole.
      findContacts(*outer, *hole, graph, false, true, contacts);
      if (contacts.empty()) {
        untouched = true;
        ++i;
        continue;
      }
      outer->spliceRing(*hole, positionInB(contacts[0]), positionInA(contacts[0]));
      // Rings inside the spliced hole lie outside the merged boundary.
      removeRing(rings, hole, nullptr, outer);
      // The index stays put, since the next ring has moved into the erased hole's slot.
      merged = true;
    }
    // A splice gives the outer ring new points, so a hole passed over earlier may touch it now: if
    // H1 touches only H2, and H2 the outer ring, H1 is joined in the second pass.
    if (!(untouched && merged))
      return;
  }
}

} // namespace poly2d
} // namespace util
