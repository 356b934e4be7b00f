//===- util/envelope/EnvelopeAssembly.cpp - Side stacks, tops, clean-up ---===//
#include "util/MeshEdges.h"
#include "util/envelope/Envelope.h"
#include "util/envelope/EnvelopeTolerances.h"
#include "util/mesh/MeshRemapper.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace util {

namespace {

using envelope::kWeld;

// The result is signed so that -1 can stand for no match; callers test for it before they cast to
// an index.
template <typename List> std::ptrdiff_t findFirst(const List& list, uint32_t value) {
  const auto it = std::find(list.begin(), list.end(), value);
  return it == list.end() ? -1 : it - list.begin();
}

/// The point of V[lo, hi) nearest to \p p (the first on ties), appended
/// anew when the range is empty.
uint32_t nearestBasePoint(std::vector<Vector3<double>>& points, size_t lo, size_t hi, const Vector3<double>& p) {
  // There is no distance limit: from a non-empty range the nearest point is taken however far away
  // it lies.
  size_t best = lo;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (size_t k = lo; k < hi; ++k) {
    const double distance = (points[k] - p).lengthSquared();
    if (distance < bestDistance) {
      bestDistance = distance;
      best = k;
    }
  }
  if (lo >= hi) {
    points.push_back(p);
    best = points.size() - 1;
  }
  return static_cast<uint32_t>(best);
}

uint32_t appendPoint(std::vector<Vector3<double>>& points, const Vector3<double>& p) {
  points.push_back(p);
  return static_cast<uint32_t>(points.size() - 1);
}

} // namespace

// Each addTag call returns the set index that the next one extends; an empty list hands back set
// unchanged, which may be kNoIndex.
uint32_t addTagList(TagSetTable& table, uint32_t set, const EnvelopeTagList& tags) {
  for (const Tag& tag : tags)
    set = table.addTag(set, tag);
  return set;
}

// Each side face of the edge is rewritten over one shared point list, from the lowest level up,
// and the faces are then joined into as few polygons as the base height allows. The joining
// compares indices, not coordinates, so it depends on a face's lower corners reusing the points of
// the face beneath.
std::unique_ptr<Mesh> combineSideFaces(const EnvelopeLevels& levels, uint32_t edge, double baseHeight, bool vertical,
                                       const Mesh& footprint, const EnvelopeTagList& sideBase,
                                       const EnvelopeTagList& sideSlope) {
  std::vector<Vector3<double>> points;
  std::vector<IndexList> faces;
  // The range [lo, hi) holds the points added by the level below; a face's lower corners are
  // looked up there.
  size_t lo = 0, hi = 0;
  for (size_t k = 0; k < levels.size(); ++k) {
    for (size_t i = 0; i < levels[k].size(); ++i) {
      const EnvelopeLevelEntry& entry = levels[k][i];
      if (!entry.mSideFaces || entry.mIsTop)
        continue;
      const std::ptrdiff_t j = findFirst(entry.mEdgeIds, edge);
      if (j < 0 || static_cast<size_t>(j) >= entry.mSideFaces->mFaces.size())
        continue;
      const MeshFace& face = entry.mSideFaces->mFaces[static_cast<size_t>(j)];
      const size_t m = face.getCornerCount();
      if (m < 2)
        continue;
      const auto corner = [&](size_t c) -> const Vector3<double>& {
        return entry.mSideFaces->mVertexCoords[face.mVertexIndices[c]];
      };
      // The root has no level below it, so its own lower corners seed the range as points 0 and 1.
      if (k == 0 && i == 0) {
        points.push_back(corner(0));
        points.push_back(corner(1));
        hi = 2;
      }
      IndexList stacked;
      stacked.push_back(nearestBasePoint(points, lo, hi, corner(0)));
      stacked.push_back(nearestBasePoint(points, lo, hi, corner(1)));
      // A section can touch itself along an edge's top more than once; every
      // split point on it becomes a corner, or the next level's pieces would
      // stand on points the face does not have and the surface stays open.
      std::vector<Vector3<double>> splits;
      for (size_t s = 0; s < entry.mSplitEdgeIds.size(); ++s)
        if (entry.mSplitEdgeIds[s] == edge)
          splits.push_back(entry.mSplitPoints[s]);
      if (!splits.empty() && m == 4) {
        // The top runs from corner 2 to corner 3, so the splits are ordered by their distance from
        // corner 2: with corner 2 at x = 10, corner 3 at x = 0 and splits at 3 and 7, the top
        // reads 10, 7, 3, 0.
        const Vector3<double> from = corner(2);
        std::stable_sort(splits.begin(), splits.end(), [&](const Vector3<double>& a, const Vector3<double>& b) {
          return (a - from).lengthSquared() < (b - from).lengthSquared();
        });
        stacked.push_back(appendPoint(points, corner(2)));
        for (const Vector3<double>& split : splits)
          stacked.push_back(appendPoint(points, split));
        stacked.push_back(appendPoint(points, corner(3)));
      } else {
        for (size_t c = 2; c < m; ++c)
          stacked.push_back(appendPoint(points, corner(c)));
      }
      faces.push_back(std::move(stacked));
    }
    // If the edge had no face on this level, the new range is empty and nearestBasePoint appends
    // the corners of a later face.
    lo = hi;
    hi = points.size();
  }
  std::vector<IndexList> merged;
  for (const IndexList& f : faces) {
    // A face whose lower edge lies at the base height opens a new polygon, so that the part below
    // and the slope above can carry different tags.
    if (merged.empty() || std::fabs(points[f[0]].y - baseHeight) < kWeld) {
      merged.push_back(f);
      continue;
    }
    for (IndexList& g : merged) {
      if (findFirst(g, f[0]) < 0 || findFirst(g, f[1]) < 0)
        continue;
      // The first two corners are the polygon's own lower edge, so the search for f[1] on the
      // upper part starts at position 2.
      const auto at =
          std::find(g.begin() + std::min<std::ptrdiff_t>(2, static_cast<std::ptrdiff_t>(g.size())), g.end(), f[1]);
      // The upper corners of f go in between f[1] and f[0]: {0, 1, 2, 3} with f = {3, 2, 4, 5}
      // becomes {0, 1, 2, 4, 5, 3}. The shared edge 2-3 disappears and the winding is kept.
      if (at != g.end())
        g.insert(at + 1, f.begin() + 2, f.end());
      break;
    }
  }
  if (points.empty() || faces.empty())
    return nullptr;
  const MeshFace& footprintFace = footprint.mFaces[0];
  const uint32_t n = footprintFace.getCornerCount();
  MeshRemapper remapper(footprint.mTagSets);
  std::vector<MeshFace> records;
  records.reserve(merged.size());
  uint32_t edgeTags = kNoIndex;
  const uint32_t footprintSet =
      footprintFace.mTagSet < remapper.mRemap.size() ? remapper.mRemap[footprintFace.mTagSet] : kNoIndex;
  for (size_t f = 0; f < merged.size(); ++f) {
    MeshFace record(merged[f]);
    const EnvelopeTagList* list = &sideSlope;
    // The first polygon stands on the footprint edge and takes its layers from there. Its edge tag
    // set is remembered for the polygons above, which get it merged into the footprint face's set.
    if (f == 0) {
      remapper.copyFaceLayers(record, footprintFace, edge, edge, n == 0 ? 0 : (edge + 1) % n);
      if (record.hasIndexLayer10())
        edgeTags = record.mIndexLayers.at(FaceIndexLayers::kEdgeTagLayer, 0);
      // With base height 3 the first polygon gets the base tags and the one from 3 upwards the
      // slope tags. A sloped edge with base height 0 has no base part, so its first polygon
      // already gets the slope tags.
      if (baseHeight >= kWeld || vertical)
        list = &sideBase;
    } else {
      record.mTagSet = remapper.mTable.merge(footprintSet, edgeTags);
    }
    record.mTagSet = addTagList(remapper.mTable, record.mTagSet, *list);
    records.push_back(std::move(record));
  }
  auto mesh = std::make_unique<Mesh>("combined side faces", points, records);
  // The set indices in the records refer to the remapper's table, so it has to move into the mesh
  // with them.
  mesh->mTagSets = std::move(remapper.mTable);
  mesh->updateFaceNormals();
  return mesh;
}

std::unique_ptr<Mesh> createTopMesh(const Mesh& piece, const Mesh& footprint, const EnvelopeTagList& top) {
  TagSetTable scratch;
  uint32_t set = kNoIndex;
  const MeshFace& footprintFace = footprint.mFaces[0];
  if (footprintFace.mTagSet != kNoIndex && footprintFace.mTagSet < footprint.mTagSets.size())
    set = scratch.findOrAdd(footprint.mTagSets[footprintFace.mTagSet]);
  set = addTagList(scratch, set, top);
  // scratch may also hold the sets passed through while tags were added one by one; the mesh gets
  // a table with just the final set, or an empty one when there are no tags.
  TagSetTable table;
  const uint32_t only = set == kNoIndex ? kNoIndex : table.findOrAdd(scratch[set]);
  std::vector<MeshFace> faces;
  faces.reserve(piece.mFaces.size());
  for (const MeshFace& face : piece.mFaces) {
    MeshFace record(face.mVertexIndices, face.mNormal);
    record.mTagSet = only;
    faces.push_back(std::move(record));
  }
  auto mesh = std::make_unique<Mesh>(piece.mName, piece.mVertexCoords, faces);
  mesh->mTagSets = std::move(table);
  return mesh;
}

// Open means exactly one face; an edge shared by three or more faces passes.
bool hasOpenEdge(const Mesh& /*mesh*/, const MeshEdgeMap& edges) {
  for (const MeshEdge& edge : edges.mEdges)
    if (edge.mFaceIndices.size() == 1)
      return true;
  return false;
}

// Neighbours are counted over the whole mesh, so a vertex leaves all its faces together and no
// edge opens up. Angles are not looked at: on an open sheet a real border corner can have two
// neighbours as well, so call this for closed surfaces, as cleanupEnvelope does.
void removeTwoNeighbourVertices(Mesh& mesh, const MeshEdgeMap& edges) {
  std::vector<std::set<uint32_t>> neighbours(mesh.mVertexCoords.size());
  for (const MeshEdge& edge : edges.mEdges) {
    if (edge.mV0 == edge.mV1 || edge.mV0 >= neighbours.size() || edge.mV1 >= neighbours.size())
      continue;
    neighbours[edge.mV0].insert(edge.mV1);
    neighbours[edge.mV1].insert(edge.mV0);
  }
  const auto removable = [&](uint32_t v) { return v < neighbours.size() && neighbours[v].size() == 2; };
  std::vector<MeshFace> faces;
  faces.reserve(mesh.mFaces.size());
  for (const MeshFace& face : mesh.mFaces) {
    const uint32_t m = face.getCornerCount();
    const bool edgeLayer = face.hasIndexLayer10() && face.mIndexLayers.mCount == m;
    const bool vertexLayer = face.hasIndexLayer11() && face.mIndexLayers.mCount == m;
    IndexList corners, edgeValues, vertexValues;
    for (uint32_t c = 0; c < m; ++c) {
      if (removable(face.mVertexIndices[c]))
        continue;
      corners.push_back(face.mVertexIndices[c]);
      // Layer values stay with their corners: when v drops out of a, v, b, the value stored at a
      // remains and the one at v goes.
      if (edgeLayer)
        edgeValues.push_back(face.mIndexLayers.at(FaceIndexLayers::kEdgeTagLayer, c));
      if (vertexLayer)
        vertexValues.push_back(face.mIndexLayers.at(FaceIndexLayers::kVertexTagLayer, c));
    }
    if (corners.size() <= 2)
      continue;
    MeshFace record(corners);
    record.mTagSet = face.mTagSet;
    const uint32_t kept = static_cast<uint32_t>(corners.size());
    if (edgeLayer)
      record.mIndexLayers.setLayer(FaceIndexLayers::kEdgeTagLayer, edgeValues.data(), kept);
    if (vertexLayer)
      record.mIndexLayers.setLayer(FaceIndexLayers::kVertexTagLayer, vertexValues.data(), kept);
    faces.push_back(std::move(record));
  }
  Mesh rebuilt(mesh.mName, mesh.mVertexCoords, faces);
  rebuilt.mTagSets = mesh.mTagSets;
  rebuilt.removeUnusedVertices();
  rebuilt.updateFaceNormals();
  mesh.assign(rebuilt);
}

namespace {

/// Where a closed stem's ridge ends on a longer ridge at the same height,
/// the section between them is a flat sliver that the small-face removal
/// drops: one side of the long ridge then has the end point as a corner
/// and the other not. Every open edge that passes within the weld
/// tolerance of another open edge's end point takes that point as a
/// corner (faces with tag layers are left as they are). Answers whether a
/// face changed.
bool insertOpenEdgeJunctions(Mesh& mesh, const MeshEdgeMap& edges) {
  // The open edges come from a map made before any face changes; corners added here count as edge
  // ends once the caller has built a new map.
  std::set<uint32_t> openVertices;
  std::set<uint64_t> openKeys;
  for (const MeshEdge& edge : edges.mEdges)
    if (edge.mFaceIndices.size() == 1) {
      openVertices.insert(edge.mV0);
      openVertices.insert(edge.mV1);
      openKeys.insert(edgeKey(edge.mV0, edge.mV1));
    }
  bool changed = false;
  for (MeshFace& face : mesh.mFaces) {
    const uint32_t m = face.getCornerCount();
    if (m < 3 || face.mIndexLayers.mCount != 0)
      continue;
    IndexList corners;
    for (uint32_t c = 0; c < m; ++c) {
      const uint32_t a = face.mVertexIndices[c], b = face.mVertexIndices[(c + 1) % m];
      corners.push_back(a);
      if (openKeys.count(edgeKey(a, b)) == 0)
        continue;
      const Vector3<double>& pa = mesh.mVertexCoords[a];
      const Vector3<double> along = mesh.mVertexCoords[b] - pa;
      const double lengthSquared = along.lengthSquared();
      std::vector<std::pair<double, uint32_t>> between;
      for (const uint32_t v : openVertices) {
        if (v == a || v == b || lengthSquared <= 0.0)
          continue;
        // t is the place of v along the edge from a (0) to b (1): between (0, 0, 0) and (10, 0, 0)
        // a vertex at (4, 0, 0) has t = 0.4 and distance 0. Points at or beyond the ends are left
        // out.
        const double t = (mesh.mVertexCoords[v] - pa).dot(along) / lengthSquared;
        if (t <= 0.0 || t >= 1.0 || (pa + along * t - mesh.mVertexCoords[v]).length() >= kWeld)
          continue;
        between.emplace_back(t, v);
      }
      // Growing t makes the new corners follow the edge from a to b; in another order the outline
      // would run back over itself.
      std::sort(between.begin(), between.end());
      for (const auto& [t, v] : between)
        corners.push_back(v);
      changed = changed || !between.empty();
    }
    if (corners.size() != m) {
      face.mVertexIndices = corners;
      face.mNormalIndices.clear();
    }
  }
  if (changed)
    mesh.invalidateCaches();
  return changed;
}

} // namespace

void cleanupEnvelope(Mesh& mesh) {
  double tolerance = envelope::kFirstCleanupWeld;
  // Junction rounds have their own counter: they repeat the weld at the same tolerance and use up
  // no try. Both counters are limited, so the loop ends.
  int junctionRounds = 0;
  for (int tries = 0;;) {
    mesh.mergeVertices(tolerance, 0, 0, false, nullptr, false, nullptr);
    mesh.removeSmallFaces(envelope::kSmallFaceArea, false);
    // The map is built anew in each round, because the weld and the face removal change the edges.
    const MeshEdgeMap edges(mesh, nullptr, 0, nullptr);
    if (!hasOpenEdge(mesh, edges)) {
      removeTwoNeighbourVertices(mesh, edges);
      return;
    }
    if (junctionRounds < envelope::kCleanupWeldTries && insertOpenEdgeJunctions(mesh, edges)) {
      ++junctionRounds;
      continue;
    }
    // Starting from a weld of t, the six tries use t, 2t, 4t, 8t, 16t and 32t, so the smallest
    // tolerance that closes the surface wins and detail is lost no sooner than needed.
    tolerance *= 2.0;
    if (++tries == envelope::kCleanupWeldTries) {
      // The mesh is still open here, so vertices are dropped by angle; counting neighbours would
      // also take real corners of the open border.
      mesh.removeCollinearVertices(envelope::kCollinearDegrees, false, nullptr, false, true);
      return;
    }
  }
}

} // namespace util
