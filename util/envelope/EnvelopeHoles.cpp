//===- util/envelope/EnvelopeHoles.cpp - Inner walls around punched holes -===//
//
// The hole prisms leave openings in the bottom and the roof but no walls.
// Each hole corner finds the envelope vertex below and above it on the line
// along the direction; each hole edge then gets one wall whose outline is
// walked along the envelope edges lying in the wall's plane, so that the
// wall shares every vertex the cut made in the roof above it. The walls'
// lower boundary goes back onto the footprint's own hole, which need not be
// planar. Everything here is in the kernel's input coordinates.
//
//===----------------------------------------------------------------------===//
#include "util/FaceHoleMap.h"
#include "util/FaceMeasures.h"
#include "util/GeometryUtils.h"
#include "util/envelope/Envelope.h"
#include "util/envelope/EnvelopeTolerances.h"
#include "util/mesh/MeshRemapper.h"

#include <boost/dynamic_bitset.hpp>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace util {

namespace {

using envelope::kWeld;

// Doubling from 0.0016 while below 0.2 gives seven radii, the last being 0.1024.
constexpr double kFirstRayRadius = 0.0016;
constexpr double kRayRadiusLimit = 0.2;
constexpr double kBaseHeightShare = 0.1;
// The wall plane search doubles this while it stays below the limit. The limit is 128 times the
// start and is itself excluded, so seven tolerances are tried, up to 0.0512.
constexpr double kFirstPlaneTolerance = 8e-4;
constexpr double kPlaneToleranceLimit = 0.1024;
constexpr uint32_t kEdgeLayer = FaceIndexLayers::kEdgeTagLayer;
constexpr uint32_t kVertexLayer = FaceIndexLayers::kVertexTagLayer;

constexpr char kRayFailed[] = "findVertexClosestToRay() failed.";
constexpr char kPlaneFailed[] = "addInnerSideFacesAndNonplanarizeHoles(): failed to extract points in plane.";
constexpr char kResultName[] = "EnvelopeWithInnerFaces";

/// One hole corner whose envelope vertices below and above were found.
struct HoleCornerRecord {
  uint32_t mPosition; // in the hole face
  // Indexes the footprint's vertices, whereas mLower and mUpper index the envelope's.
  uint32_t mHoleVertex;
  uint32_t mLower;
  uint32_t mUpper;
};

struct RayHit {
  // Signed position along the direction, negative for vertices behind the origin.
  double mAlong;
  double mDistance;
  uint32_t mVertex;
};

// A layer can be present and still hold nothing but kNoIndex; that counts as having no tags.
bool hasTagValues(const MeshFace& face, uint32_t layer) {
  if (!face.mIndexLayers.hasLayer(layer))
    return false;
  for (uint32_t i = 0; i < face.mIndexLayers.mCount; ++i)
    if (face.mIndexLayers.at(layer, i) != kNoIndex)
      return true;
  return false;
}

/// Follows \p next from \p start until \p end. Fails on a missing entry, on
/// a forbidden vertex, or after more steps than the map has entries.
bool walk(const std::map<uint32_t, uint32_t>& next, uint32_t from, uint32_t end, const uint32_t (&forbidden)[3],
          IndexList& out) {
  // Receives only the vertices strictly between the two ends, so a direct edge from start to end
  // succeeds with an empty list.
  out.clear();
  auto found = next.find(from);
  for (size_t steps = 0;; ++steps) {
    // The step limit stops a walk that has entered a loop not containing the end vertex.
    if (found == next.end() || steps > next.size())
      return false;
    const uint32_t v = found->second;
    if (v == end)
      return true;
    if (v == forbidden[0] || v == forbidden[1] || v == forbidden[2])
      return false;
    out.push_back(v);
    found = next.find(v);
  }
}

} // namespace

// Searches a cylinder around the line and widens it until the hits are spread far enough along the
// line to include both a bottom and a roof vertex. The direction must have unit length, as the
// projection and the distance both depend on it. Starting narrow keeps vertices of neighbouring
// corners out whenever close ones suffice.
bool findVertexClosestToRay(const std::vector<Vector3<double>>& coords, const Vector3<double>& origin,
                            const Vector3<double>& direction, double minBaseHeight, uint32_t& lower, uint32_t& upper) {
  // With a minBaseHeight of 3 the hits must spread over more than 0.3 plus the weld distance, so a
  // cluster of vertices at one height is not mistaken for a lower and an upper one.
  const double spreadNeeded = minBaseHeight * kBaseHeightShare + kWeld;
  std::vector<RayHit> hits;
  for (double radius = kFirstRayRadius; radius < kRayRadiusLimit; radius *= 2.0) {
    hits.clear();
    for (uint32_t v = 0; v < coords.size(); ++v) {
      const Vector3<double> offset = coords[v] - origin;
      const double along = offset.dot(direction);
      const double distance = (offset - direction * along).length();
      if (distance < radius)
        hits.push_back({along, distance, v});
    }
    if (hits.size() < 2)
      continue;
    double lo = hits[0].mAlong, hi = hits[0].mAlong;
    for (const RayHit& hit : hits) {
      lo = std::min(lo, hit.mAlong);
      hi = std::max(hi, hit.mAlong);
    }
    if (!(hi - lo > spreadNeeded))
      continue;
    const double middle = (lo + hi) * 0.5;
    const RayHit* below = nullptr;
    const RayHit* above = nullptr;
    // The vertex nearest to the line wins, not the lowest or highest one; at equal distance the
    // smaller position along the line decides.
    const auto better = [](const RayHit* best, const RayHit& hit) {
      return best == nullptr || hit.mDistance < best->mDistance ||
             (hit.mDistance == best->mDistance && hit.mAlong < best->mAlong);
    };
    for (const RayHit& hit : hits) {
      // A hit exactly in the middle belongs to both halves. With hits at 0, 5 and 10, the one at 5
      // is chosen twice if it is nearest to the line, and the function then returns false although
      // both outputs were written.
      if (hit.mAlong <= middle && better(below, hit))
        below = &hit;
      if (middle <= hit.mAlong && better(above, hit))
        above = &hit;
    }
    if (below == nullptr || above == nullptr)
      throw std::runtime_error(kRayFailed);
    lower = below->mVertex;
    upper = above->mVertex;
    return lower != upper;
  }
  return false;
}

// Tells whether v, shifted along the direction, meets the segment from a to b, with the weld
// distance as slack at both ends. How closely the two lines pass is not tested, so v should
// already lie in the plane of the segment and the direction.
bool rayCrossesSegment(const std::vector<Vector3<double>>& coords, uint32_t a, uint32_t b, uint32_t v,
                       const Vector3<double>& direction) {
  Vector3<double> closest;
  double t = 0.0;
  intersectLines(coords[a], coords[b], coords[v], direction, 1, closest, t);
  return -kWeld <= t && t <= (coords[b] - coords[a]).length() + kWeld;
}

// Expects the corner order of a plain quad: corner 0 above hole corner p, corner 1 above q, and
// the last corner on p's upright edge. The caller moves the entries when the lower side has
// additional vertices.
void copyHoleEdgeLayers(MeshRemapper& remapper, MeshFace& face, const MeshFace& hole, uint32_t p, uint32_t q,
                        const MeshFace& footprintFace) {
  face.mTagSet = remapper.mapVertex(footprintFace.mTagSet);
  FaceIndexLayers& layers = face.mIndexLayers;
  layers.removeLayer(kVertexLayer);
  layers.removeLayer(kEdgeLayer);
  const uint32_t m = face.getCornerCount();
  const FaceIndexLayers& from = hole.mIndexLayers;
  if (m == 0)
    return;
  // Slot 0 is the wall's lower edge, which runs along the hole edge starting at p. Its tags are
  // also merged into the wall's own tag set.
  if (from.hasLayer(kEdgeLayer) && p < from.mCount && from.at(kEdgeLayer, p) != kNoIndex) {
    const uint32_t edgeTags = remapper.mapVertex(from.at(kEdgeLayer, p));
    layers.fillLayer(kEdgeLayer, m, kNoIndex);
    layers.at(kEdgeLayer, 0) = edgeTags;
    face.mTagSet = remapper.mTable.merge(face.mTagSet, edgeTags);
  }
  if (!from.hasLayer(kVertexLayer) || p >= from.mCount || q >= from.mCount)
    return;
  const uint32_t a = remapper.mapVertex(from.at(kVertexLayer, p));
  const uint32_t b = remapper.mapVertex(from.at(kVertexLayer, q));
  if (a == kNoIndex && b == kNoIndex)
    return;
  layers.fillLayer(kVertexLayer, m, kNoIndex);
  layers.at(kVertexLayer, 0) = a;
  if (m > 1)
    layers.at(kVertexLayer, 1) = b;
  if (!layers.hasLayer(kEdgeLayer))
    layers.fillLayer(kEdgeLayer, m, kNoIndex);
  // The upright edges inherit the tags of the hole corners they rise from. In a four-cornered
  // wall, edge 3 returns to corner 0 and takes a, while edge 1 leaves corner 1 and takes b.
  layers.at(kEdgeLayer, m - 1) = a;
  if (m > 1)
    layers.at(kEdgeLayer, 1) = b;
}

std::unique_ptr<Mesh> addInnerSideFacesAndNonplanarizeHoles(const Mesh& envelope, const Mesh& footprint,
                                                            uint32_t footprintFace, uint32_t hole,
                                                            const Vector3<double>& direction, double minBaseHeight,
                                                            const EnvelopeTagList& inner,
                                                            const EnvelopeTagList& bottom) {
  const MeshFace& holeFace = footprint.mFaces[hole];
  const MeshFace& outerFace = footprint.mFaces[footprintFace];
  const std::vector<Vector3<double>>& E = envelope.mVertexCoords;

  std::vector<HoleCornerRecord> records;
  for (uint32_t c = 0; c < holeFace.getCornerCount(); ++c) {
    const uint32_t v = holeFace.mVertexIndices[c];
    uint32_t lower = 0, upper = 0;
    // A corner without a pair is left out, and the next wall then spans the gap: if corner 2 of
    // four is missing, walls run 0 to 1, 1 to 3 and 3 to 0.
    if (findVertexClosestToRay(E, footprint.mVertexCoords[v], direction, minBaseHeight, lower, upper))
      records.push_back({c, v, lower, upper});
  }

  std::vector<Vector3<double>> coords = E;
  std::vector<MeshFace> faces = envelope.mFaces;
  // The envelope's faces are used with this table as they are, whereas every tag index read from
  // the footprint first goes through mapVertex.
  MeshRemapper remapper(envelope.mTagSets, footprint.mTagSets);
  const bool holeHasTags =
      holeFace.mTagSet != kNoIndex || hasTagValues(holeFace, kEdgeLayer) || hasTagValues(holeFace, kVertexLayer);
  const EnvelopeSeams* seams = envelopeSeams();

  EdgeList edges;
  std::map<uint32_t, uint32_t> next;
  IndexList lowerWalk, upperWalk;
  for (size_t t = 0; t < records.size(); ++t) {
    const HoleCornerRecord& r0 = records[t];
    const HoleCornerRecord& r1 = records[(t + 1) % records.size()];
    const uint32_t L0 = r0.mLower, L1 = r1.mLower, U1 = r1.mUpper, U0 = r0.mUpper;
    // Corners sharing a lower or an upper vertex span no wall. This also covers a single record,
    // which is its own successor.
    if (L0 == L1 || U1 == U0)
      continue;
    Mesh quad("", {E[L0], E[L1], E[U1], E[U0]}, MeshFace(IndexList{0, 1, 2, 3}));
    quad.updateFaceNormals();
    const auto hit = [&](uint32_t a, uint32_t b, uint32_t v) { return rayCrossesSegment(E, a, b, v, direction); };
    bool walked = false;
    // Starting tight keeps edges of nearly parallel faces nearby out of the map; the tolerance
    // grows only until both walks reach their ends.
    for (double tolerance = kFirstPlaneTolerance; tolerance < kPlaneToleranceLimit && !walked; tolerance *= 2.0) {
      // The edges come reversed: the wall runs against the faces it meets,
      // so its outline follows their edges backwards.
      envelope.collectEdgesInPlane(quad, 0, edges, tolerance);
      if (seams && seams->mEdgesInPlane)
        seams->mEdgesInPlane(hole, edges);
      next.clear();
      // Keeps only edges within the strip between the two corners, dropping others in the same
      // plane. U0 and U1 are also matched by index, because they may lie off their corner's line
      // by up to the search radius and so fail the crossing test.
      for (const auto& [F, G] : edges)
        if ((F == U1 && (G == U0 || hit(L0, L1, G))) || (hit(L0, L1, F) && G == U0) || (F == U1 && hit(U1, U0, G)) ||
            (hit(U1, U0, F) && G == U0) || (hit(L0, L1, F) && hit(L0, L1, G)))
          next[F] = G;
      // Forbidding the other wall corners keeps each walk on its own side, so the lower one cannot
      // climb an upright edge and return along the roof.
      walked = walk(next, L0, L1, {L0, U0, U1}, lowerWalk) && walk(next, U1, U0, {U1, L0, L1}, upperWalk);
    }
    if (!walked)
      throw std::runtime_error(kPlaneFailed);

    MeshFace wall;
    wall.mVertexIndices.push_back(L0);
    wall.mVertexIndices.insert(wall.mVertexIndices.end(), lowerWalk.begin(), lowerWalk.end());
    wall.mVertexIndices.push_back(L1);
    // Position of L1; it is 1 when the lower side is a single edge and grows by one for each
    // walked vertex.
    const uint32_t k = static_cast<uint32_t>(wall.mVertexIndices.size() - 1);
    wall.mVertexIndices.push_back(U1);
    wall.mVertexIndices.insert(wall.mVertexIndices.end(), upperWalk.begin(), upperWalk.end());
    wall.mVertexIndices.push_back(U0);

    // The fractions are measured on the envelope as it came, so the walls
    // that share L0 or L1 with this one do not see each other's moves.
    const Vector3<double>& from = footprint.mVertexCoords[r0.mHoleVertex];
    const Vector3<double>& to = footprint.mVertexCoords[r1.mHoleVertex];
    const double span = (E[L1] - E[L0]).length();
    // A walked vertex keeps its share of the way: 4 from L0 on a span of 10, it lands at 0.4
    // between the two footprint corners. Near-zero spans are skipped to avoid the division.
    if (span > kWeld)
      for (const uint32_t v : lowerWalk)
        coords[v] = from + (to - from) * ((E[v] - E[L0]).length() / span);
    // Faces refer to these vertices by index, so the bottom's hole outline moves along with the
    // wall.
    coords[L0] = from;
    coords[L1] = to;

    if (holeHasTags || outerFace.mTagSet != kNoIndex) {
      copyHoleEdgeLayers(remapper, wall, holeFace, r0.mPosition, r1.mPosition, outerFace);
      FaceIndexLayers& layers = wall.mIndexLayers;
      if (k > 1) {
        if (layers.hasLayer(kEdgeLayer)) {
          // With one walked vertex, k is 2 and the edge slots e, b, none, none, a become e, e, b,
          // none, a. Slot 1 has to be saved to k before the loop overwrites it.
          layers.at(kEdgeLayer, k) = layers.at(kEdgeLayer, 1);
          for (uint32_t i = 1; i < k; ++i)
            layers.at(kEdgeLayer, i) = layers.at(kEdgeLayer, 0);
        }
        if (layers.hasLayer(kVertexLayer))
          std::swap(layers.at(kVertexLayer, k), layers.at(kVertexLayer, 1));
      }
    }
    wall.mTagSet = addTagList(remapper.mTable, wall.mTagSet, inner);
    faces.push_back(std::move(wall));
  }

  if (holeHasTags && !records.empty()) {
    const FaceHoleMap holes(envelope.mHoles);
    for (uint32_t f = 0; f < envelope.mFaces.size(); ++f) {
      const IndexList& corners = faces[f].mVertexIndices;
      // The bottom's hole is recognised by containing the first record's lower vertex. Only the
      // envelope's own faces are searched, since the appended walls have no entry in the hole map.
      if (!holes.isHole(f) || std::find(corners.begin(), corners.end(), records[0].mLower) == corners.end())
        continue;
      MeshFace& bottomHole = faces[f];
      bottomHole.mTagSet = remapper.mapVertex(holeFace.mTagSet);
      bottomHole.mIndexLayers.removeLayer(kEdgeLayer);
      bottomHole.mIndexLayers.removeLayer(kVertexLayer);
      bottomHole.mTagSet = addTagList(remapper.mTable, bottomHole.mTagSet, bottom);
      if (hasTagValues(holeFace, kEdgeLayer) || hasTagValues(holeFace, kVertexLayer)) {
        boost::dynamic_bitset<uint32_t> marked(coords.size());
        for (const uint32_t v : corners)
          marked.set(v);
        Mesh::remapTags(marked, faces, remapper.mTable);
      }
      break;
    }
  }

  // The walls were appended after the envelope's faces, so the face indices in its hole list still
  // hold.
  auto result = std::make_unique<Mesh>(kResultName, coords, faces, envelope.mHoles);
  result->setMaterial(envelope.mMaterial);
  result->mTagSets = std::move(remapper.mTable);
  // Needed after the lower vertices have moved, since normals of existing faces can change too.
  result->updateFaceNormals();
  return result;
}

} // namespace util
