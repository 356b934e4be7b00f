//===- core/massing/SetbackEdgeTagger.cpp - Edge tags of setback results --===//
#include "core/massing/SetbackEdgeTagger.h"

#include "core/derivation/AutoTags.h"
#include "core/massing/Planar2d.h"
#include "core/massing/SetbackTolerances.h"

#include "util/MeshFace.h"
#include "util/TagSetTable.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace massing {

namespace {

using util::Vector2;
using Ring = std::vector<Vector2<double>>;
using EdgeList = boost::container::small_vector<uint32_t, 8>;


/// The squared distance from \p p to the closest point of segment a-b.
double segmentDistanceSquared(const Vector2<double>& p, const Vector2<double>& a, const Vector2<double>& b) {
  const Vector2<double> ab = b - a;
  const double lengthSquared = dot2d(ab, ab);
  // Compared against the squared length instead of a normalised fraction, so the division happens
  // only when the projection falls inside the segment. For a = (0,0), b = (4,0), p = (1,3), t is 4
  // of 16, the closest point is (1,0) and the result is 9.
  const double t = dot2d(p - a, ab);
  Vector2<double> closest = a;
  if (t <= 0.0 || lengthSquared < kSetbackDegenerate * kSetbackDegenerate)
    closest = a;
  else if (t >= lengthSquared)
    closest = b;
  else
    closest = a + ab * (t / lengthSquared);
  const Vector2<double> d = p - closest;
  return dot2d(d, d);
}

/// The projection fraction of \p p onto a-b clamped to [0, 1] and the
/// squared distance to that point.
void projectOnSegment(const Vector2<double>& p, const Vector2<double>& a, const Vector2<double>& b, double& fraction,
                      double& distanceSquared) {
  const Vector2<double> ab = b - a;
  const double lengthSquared = dot2d(ab, ab);
  // A zero-length segment gives fraction 0, so the distance is then measured to a.
  fraction = lengthSquared > 0.0 ? dot2d(p - a, ab) / lengthSquared : 0.0;
  if (fraction < 0.0)
    fraction = 0.0;
  else if (fraction > 1.0)
    fraction = 1.0;
  const Vector2<double> d = p - (a + ab * fraction);
  distanceSquared = dot2d(d, d);
}

Vector2<double> ringEdgeDirection(const Ring& ring, uint32_t k) {
  // Edge k starts at corner k; the modulo lets the last edge close the ring at corner 0.
  return unitOrUp(ring[(k + 1) % ring.size()] - ring[k]);
}

} // namespace

namespace detail {

// Counts the ring edges within tolerance of the point: none means inside, one means on an edge,
// two or more mean at a corner. The first ring with a hit wins, so the outline goes before the
// holes.
RingVertex classifyRingVertex(const Vector2<double>& p, const std::vector<Ring>& rings) {
  RingVertex v;
  v.mPoint = p;
  for (size_t r = 0; r < rings.size(); ++r) {
    const Ring& ring = rings[r];
    const size_t n = ring.size();
    for (size_t k = 0; k < n; ++k)
      if (segmentDistanceSquared(p, ring[k], ring[(k + 1) % n]) < kSetbackOnLineSquared)
        v.mRingEdges.push_back(static_cast<uint32_t>(k));
    if (v.mRingEdges.empty())
      continue;
    v.mRing = static_cast<int>(r);
    const auto size = static_cast<uint32_t>(n);
    if (v.mRingEdges.size() == 1) {
      v.mKind = 1;
    } else if (v.mRingEdges.size() == 2) {
      v.mKind = 0;
      // Edges were collected in ascending order, which is wrong at corner 0. On a ring of four,
      // corner 0 yields (0, 3); since 3 does not follow 0, the swap makes it (3, 0), incoming
      // before outgoing.
      if (v.mRingEdges[1] != (v.mRingEdges[0] + 1) % size)
        std::swap(v.mRingEdges[0], v.mRingEdges[1]);
    } else {
      // Several ring corners within the tolerance: take the pair around the
      // nearest corner, with the list read from its first gap on so that a
      // run over corner 0 stays in order.
      v.mKind = 0;
      auto& list = v.mRingEdges;
      // With six edges and the hits 0, 1, 5, the gap lies before 5 and the rotation gives 5, 0, 1,
      // so neighbours in the list are neighbours on the ring again.
      for (size_t i = 0; i + 1 < list.size(); ++i) {
        if (list[i + 1] != list[i] + 1) {
          std::rotate(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i + 1), list.end());
          break;
        }
      }
      // Starts at 1 because edge list[i] begins at the corner it shares with list[i - 1]; the
      // first entry has no incoming partner in the list.
      size_t best = 1;
      double bestDistance = std::numeric_limits<double>::infinity();
      for (size_t i = 1; i < list.size(); ++i) {
        const Vector2<double> d = p - ring[list[i]];
        const double distance = dot2d(d, d);
        if (distance < bestDistance) {
          bestDistance = distance;
          best = i;
        }
      }
      const uint32_t incoming = list[best - 1];
      const uint32_t outgoing = list[best];
      list.clear();
      list.push_back(incoming);
      list.push_back(outgoing);
    }
    return v;
  }
  return v;
}

} // namespace detail

SetbackEdgeTagger::SetbackEdgeTagger(std::unique_ptr<util::Mesh> sourceMesh,
                                     const std::vector<util::Vector3<double>>& rotated)
    : mSourceMesh(std::move(sourceMesh)) {
  // One ring per face in face order, with corner k starting edge k. tag() relies on both: a ring
  // number doubles as a face index, and an edge number as a corner index.
  mRings.reserve(mSourceMesh->mFaces.size());
  for (const util::MeshFace& face : mSourceMesh->mFaces) {
    Ring ring;
    ring.reserve(face.mVertexIndices.size());
    for (uint32_t vertex : face.mVertexIndices)
      ring.emplace_back(rotated[vertex].x, rotated[vertex].y);
    mRings.push_back(std::move(ring));
  }
}

namespace {

/// The state of tagging one result mesh.
struct TagPass {
  // Holds references only, so a pass must not outlive the tagger and the edge set it was made
  // from.
  const SetbackEdgeTagger& tagger;
  const ActiveEdges& active;
  bool isRemainder;

  bool isActive(uint32_t edge) const { return active.count(edge) != 0; }
  // At a corner, front is the incoming and back the outgoing edge; on the middle of an edge both
  // return the same one.
  static uint32_t front(const detail::RingVertex& v) { return v.mRingEdges.front(); }
  static uint32_t back(const detail::RingVertex& v) { return v.mRingEdges.back(); }
  // A strip leaves the outline at the end of its own edge, so the incoming edge tells whether it
  // was set back. The remainder leaves the outline where a strip begins, so there the outgoing
  // edge tells; hence the swap.
  uint32_t frontOf(const detail::RingVertex& v) const { return isRemainder ? back(v) : front(v); }
  uint32_t backOf(const detail::RingVertex& v) const { return isRemainder ? front(v) : back(v); }

  /// 0 front, 1 along a source edge not set back (or a hole), 2 from the
  /// outline inwards, 3 inside; \p collected receives the source edges the
  /// result edge runs along.
  int classify(const detail::RingVertex& a, const detail::RingVertex& b, EdgeList& collected) const {
    collected.clear();
    if (a.mKind == 2 && b.mKind == 2)
      return 3;
    if (b.mKind == 2)
      return a.mRing != 0 ? 3 : (isActive(frontOf(a)) ? 2 : 3);
    if (a.mKind == 2)
      return b.mRing != 0 ? 3 : (isActive(backOf(b)) ? 2 : 3);
    // Following the ring from a to b, the result edge starts on a's outgoing edge and ends on b's
    // incoming one. If they are the same, it lies on that single source edge.
    const uint32_t e = back(a);
    const uint32_t g = front(b);
    const bool sameRing = a.mRing == b.mRing;
    if (sameRing && e == g) {
      collected.push_back(e);
      return a.mRing != 0 ? 1 : (isActive(e) ? 0 : 1);
    }
    // The end edges differ, yet the result edge may still cover a straight run of several source
    // edges, so directions are compared instead of indices.
    const Vector2<double> d = unitOrUp(b.mPoint - a.mPoint);
    const Ring& ringA = tagger.mRings[static_cast<size_t>(a.mRing)];
    const Ring& ringB = tagger.mRings[static_cast<size_t>(b.mRing)];
    const bool eMatches = dot2d(ringEdgeDirection(ringA, e), d) > kSetbackParallelCos;
    const bool gMatches = dot2d(ringEdgeDirection(ringB, g), d) > kSetbackParallelCos;
    if (eMatches)
      collected.push_back(e);
    if (gMatches)
      collected.push_back(g);
    if (sameRing) {
      const auto n = static_cast<uint32_t>(ringA.size());
      bool allMatch = true;
      // Tests the source edges strictly between e and g, across corner 0 if needed: on six edges,
      // e = 5 and g = 1 test edge 0. One edge that turns away means the result edge is a chord and
      // not part of the ring.
      for (uint32_t k = (e + 1) % n; k != g; k = (k + 1) % n) {
        if (dot2d(ringEdgeDirection(ringA, k), d) > kSetbackParallelCos) {
          collected.push_back(k);
        } else {
          allMatch = false;
          break;
        }
      }
      if (allMatch && eMatches && gMatches)
        return a.mRing != 0 ? 1 : ((isActive(e) || isActive(g)) ? 0 : 1);
    }
    // From here on the edge crosses the face, so the edges collected so far must not pass their
    // tags to it.
    collected.clear();
    if (a.mRing == 0 && isActive(isRemainder ? e : front(a)))
      return 2;
    if (b.mRing == 0 && isActive(isRemainder ? g : back(b)))
      return 2;
    return 3;
  }

  /// The set-back edges whose inner strip line the result edge a-b runs on.
  void backTest(const detail::RingVertex& a, const detail::RingVertex& b, EdgeList& collected) const {
    collected.clear();
    // Back segments run the way a strip's boundary passes them. The remainder passes the same line
    // the other way, so its ends are swapped before directions are compared.
    const Vector2<double>& p = isRemainder ? b.mPoint : a.mPoint;
    const Vector2<double>& q = isRemainder ? a.mPoint : b.mPoint;
    const Vector2<double> d = unitOrUp(q - p);
    for (uint32_t edge : active) {
      const auto found = tagger.mBackSegments.find(edge);
      if (found == tagger.mBackSegments.end())
        continue;
      const Vector2<double>& s0 = found->second.first;
      const Vector2<double>& s1 = found->second.second;
      const Vector2<double> s = s1 - s0;
      const double length = std::sqrt(dot2d(s, s));
      // Too short for a dependable direction, and length is a divisor below.
      if (length < kSetbackMinDistance)
        continue;
      if (dot2d(Vector2<double>(s.x / length, s.y / length), d) <= kSetbackParallelCos)
        continue;
      double fraction = 0.0;
      double distanceSquared = 0.0;
      projectOnSegment(p, s0, s1, fraction, distanceSquared);
      // Either end of the result edge lying on the segment is enough, but p must come before the
      // segment's end and q after its start. An edge that merely touches the segment end to end is
      // therefore not counted.
      if (fraction < 1.0 - kSetbackMinDistance / length && distanceSquared < kSetbackOnLineSquared) {
        collected.push_back(edge);
        continue;
      }
      projectOnSegment(q, s0, s1, fraction, distanceSquared);
      if (fraction > kSetbackMinDistance / length && distanceSquared < kSetbackOnLineSquared)
        collected.push_back(edge);
    }
  }
};

/// The intersection of the edge tag sets of \p edges on face \p face.
uint32_t commonEdgeTags(const util::MeshFace& face, const EdgeList& edges, util::TagSetTable& table) {
  constexpr uint32_t layer = util::FaceIndexLayers::kEdgeTagLayer;
  // Needs at least one edge and a face that has the edge tag layer; the calls in tag() check both
  // first.
  uint32_t common = face.mIndexLayers.at(layer, edges.front());
  for (size_t i = 1; i < edges.size(); ++i)
    common = table.intersect(common, face.mIndexLayers.at(layer, edges[i]));
  return common;
}

} // namespace

void SetbackEdgeTagger::tag(std::unique_ptr<util::Mesh>& mesh, const ActiveEdges& activeEdges,
                            bool isRemainder) const {
  constexpr uint32_t edgeLayer = util::FaceIndexLayers::kEdgeTagLayer;
  constexpr uint32_t vertexLayer = util::FaceIndexLayers::kVertexTagLayer;
  const std::vector<util::Tag>& autoTags = AutoTags::getNames().mTags;

  std::vector<detail::RingVertex> vertices;
  vertices.reserve(mesh->mVertexCoords.size());
  // Classified once per vertex, as faces share vertices and each corner is looked up twice, as the
  // start of one edge and the end of another.
  for (const util::Vector3<double>& p : mesh->mVertexCoords)
    vertices.push_back(detail::classifyRingVertex(Vector2<double>(p.x, p.y), mRings));

  const TagPass pass{*this, activeEdges, isRemainder};
  const util::MeshFace& sourceFace = mSourceMesh->mFaces[0];
  // Set numbers read from the source faces are written into the result, so the result needs a
  // table in which they mean the same. The table and the faces are edited as copies and stored in
  // the mesh at the end.
  util::TagSetTable table = mSourceMesh->mTagSets;
  std::vector<util::MeshFace> faces = mesh->mFaces;
  EdgeList collected;
  EdgeList backEdges;
  for (util::MeshFace& face : faces) {
    const uint32_t n = face.getCornerCount();
    face.mIndexLayers.addLayer(edgeLayer, n);
    // Clears the whole layer, so edges that gain no source tags start from the empty set before
    // their auto tag is added.
    face.mIndexLayers.fillLayer(edgeLayer, n, util::kNoTagSet);
    face.mTagSet = sourceFace.mTagSet;
    for (uint32_t k = 0; k < n; ++k) {
      const detail::RingVertex& a = vertices[face.mVertexIndices[k]];
      const detail::RingVertex& b = vertices[face.mVertexIndices[(k + 1) % n]];
      const int kind = pass.classify(a, b, collected);

      if (a.mRing >= 0) {
        const util::MeshFace& source = mSourceMesh->mFaces[static_cast<size_t>(a.mRing)];
        if (source.hasIndexLayer11() && a.mKind == 0) {
          // The outgoing edge of a corner has the corner's own index, so it also addresses the
          // vertex tag.
          const uint32_t cornerTags = source.mIndexLayers.at(vertexLayer, a.mRingEdges.back());
          if (cornerTags != util::kNoTagSet) {
            // The vertex layer is added only once a corner really has tags, so faces without any
            // stay without the layer.
            if (!face.hasIndexLayer11()) {
              face.mIndexLayers.addLayer(vertexLayer, n);
              face.mIndexLayers.fillLayer(vertexLayer, n, util::kNoTagSet);
            }
            face.mIndexLayers.at(vertexLayer, k) = cornerTags;
          }
        }
        if (source.hasIndexLayer10() && !collected.empty())
          face.mIndexLayers.at(edgeLayer, k) = commonEdgeTags(source, collected, table);
      }

      // Side is the default: it stays for kind 2 and for inner edges that lie on no strip's inner
      // line.
      int autoTag = kAutoTagSetbackSide;
      if (kind == 0) {
        autoTag = kAutoTagSetbackFront;
      } else if (kind == 1) {
        autoTag = isRemainder ? kAutoTagSetbackRemainder : kAutoTagSetbackSide;
      } else if (kind == 3) {
        pass.backTest(a, b, backEdges);
        if (!backEdges.empty())
          autoTag = kAutoTagSetbackBack;
      }
      uint32_t& edgeTags = face.mIndexLayers.at(edgeLayer, k);
      edgeTags = table.addTag(edgeTags, autoTags[static_cast<size_t>(autoTag)]);
      // A back edge also takes the tags shared by the outline edges whose strips it closes, on top
      // of its auto tag.
      if (autoTag == kAutoTagSetbackBack && sourceFace.hasIndexLayer10())
        edgeTags = table.merge(edgeTags, commonEdgeTags(sourceFace, backEdges, table));
    }
  }
  mesh->mFaces = std::move(faces);
  mesh->mTagSets = std::move(table);
  // The faces were replaced directly, so anything the mesh cached from the old ones is stale.
  mesh->invalidateCaches();
}

} // namespace massing
