//===- util/mesh/CollinearVertices.cpp - Straight-run vertex removal ------===//
#include "util/GeometryUtils.h"
#include "util/Mesh.h"
#include "util/MeshEdges.h"
#include "util/mesh/MeshTolerances.h"

#include <boost/dynamic_bitset.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace util {

namespace {

// Removes vertices that lie on a nearly straight run between two neighbours, face by face, and
// tidies the mesh afterwards. removeCollinearVertices lists the edges at each vertex through
// collectVertexEdges, empties the lists of vertices that must stay, and tests the rest in index
// order. For each vertex one pass over its faces gathers vetoes as blocked edges, and a second
// pass cuts the corner from the faces without one. Edge, face and vertex numbers stay fixed during
// the scan, while corners are read from the faces as already cut.
Vector3<double> unitOrUp(const Vector3<double>& d) {
  const double length = d.length();
  return length > kDegenerateLength ? d * (1.0 / length) : Vector3<double>(0, 1, 0);
}

uint32_t firstCornerOf(const MeshFace& face, uint32_t v) {
  const auto at = std::find(face.mVertexIndices.begin(), face.mVertexIndices.end(), v);
  return at == face.mVertexIndices.end() ? kNoIndex : static_cast<uint32_t>(at - face.mVertexIndices.begin());
}

bool carriesTagsAt(const MeshFace& face, uint32_t c) {
  const uint32_t n = face.getCornerCount();
  if (face.hasIndexLayer11() && face.mIndexLayers.at(FaceIndexLayers::kVertexTagLayer, c) != kNoIndex)
    return true;
  // Differing entries mean that the edges before and after the corner carry different tags, which
  // a single merged edge could not both keep.
  return face.hasIndexLayer10() && face.mIndexLayers.at(FaceIndexLayers::kEdgeTagLayer, c) !=
                                       face.mIndexLayers.at(FaceIndexLayers::kEdgeTagLayer, (c + n - 1) % n);
}

} // namespace

void Mesh::collectVertexEdges(std::vector<IndexList>& out, const MeshEdgeMap& edges,
                              const VertexSelection* selection) const {
  out.resize(mVertexCoords.size());
  // resize keeps lists left from an earlier use, so they are emptied as well.
  for (IndexList& list : out)
    list.clear();
  auto selected = [&](uint32_t v) { return selection == nullptr || (v < selection->size() && selection->test(v)); };
  for (uint32_t e = 0; e < edges.mEdges.size(); ++e) {
    const MeshEdge& edge = edges.mEdges[e];
    if (selected(edge.mV0))
      out[edge.mV0].push_back(e);
    if (selected(edge.mV1))
      out[edge.mV1].push_back(e);
  }
}

bool Mesh::isCornerUVInterpolated(const MeshFace& face, uint32_t corner) const {
  const uint32_t n = face.getCornerCount();
  const uint32_t prev = (corner + n - 1) % n, next = (corner + 1) % n;
  const Vector3<double>& p = mVertexCoords[face.mVertexIndices[corner]];
  const double e = (p - mVertexCoords[face.mVertexIndices[prev]]).length();
  const double l = (mVertexCoords[face.mVertexIndices[next]] - p).length();
  const double t = e + l;
  // All three points coincide, so there is no ratio to test and dividing by t would give NaN.
  if (t == 0)
    return true;
  for (uint32_t k = 0; k < FaceIndexLayers::kUVLayerCount; ++k) {
    if (!face.mIndexLayers.hasLayer(k))
      continue;
    const std::vector<Vector2<double>>& uvs = mUVSets[k];
    // The nearer neighbour weighs more: with e = 1 and l = 3 the previous uv counts 0.75 and the
    // next 0.25.
    const Vector2<double> expected =
        uvs[face.mIndexLayers.at(k, prev)] * (l / t) + uvs[face.mIndexLayers.at(k, next)] * (e / t);
    const Vector2<double> off = uvs[face.mIndexLayers.at(k, corner)] - expected;
    if (std::sqrt(off.x * off.x + off.y * off.y) >= kUVMatchDistance)
      return false;
  }
  return true;
}

// The result counts cuts per face, so a vertex taken out of two faces adds 2. A tolerance of 180
// or more switches the angle test off.
uint64_t Mesh::removeCollinearVertices(double toleranceDegrees, bool checkUVs, VertexSelection* selection,
                                       bool keepBoundary, bool checkTags) {
  if (mVertexCoords.empty())
    return 0;
  const MeshEdgeMap edges(*this, selection, 0, nullptr);
  std::vector<IndexList> vertexEdges;
  collectVertexEdges(vertexEdges, edges, selection);
  // An edge with one face is a boundary; the emptied lists make the scan skip both its ends.
  if (keepBoundary)
    for (const MeshEdge& edge : edges.mEdges)
      if (edge.mFaceIndices.size() == 1) {
        vertexEdges[edge.mV0].clear();
        vertexEdges[edge.mV1].clear();
      }
  for (uint32_t v = 0; v < vertexEdges.size(); ++v) {
    IndexList& list = vertexEdges[v];
    // Two edges reach at most two neighbours. A longer list may hold several edges to the same
    // neighbour, so distinct ones are counted before v is given up.
    if (list.size() <= 2)
      continue;
    IndexList neighbours;
    for (uint32_t e : list) {
      const MeshEdge& edge = edges.mEdges[e];
      const uint32_t other = edge.mV0 == v ? edge.mV1 : edge.mV0;
      if (std::find(neighbours.begin(), neighbours.end(), other) == neighbours.end())
        neighbours.push_back(other);
    }
    if (neighbours.size() > 2)
      list.clear();
  }

  std::unique_ptr<boost::dynamic_bitset<uint32_t>> touched;
  if (mTagSets.size() != 0)
    touched = std::make_unique<boost::dynamic_bitset<uint32_t>>(mVertexCoords.size());
  const bool angleTest = toleranceDegrees < 180;
  const double minAngle = 180 - toleranceDegrees;
  std::vector<std::pair<uint32_t, uint32_t>> faceEdges; // (face, edge), stable by face
  std::vector<uint32_t> passed;                         // starts into faceEdges
  std::set<uint32_t> blocked;
  boost::dynamic_bitset<uint32_t> emptied(mFaces.size());
  bool anyEmptied = false;
  uint64_t count = 0;

  for (uint32_t v = 0; v < vertexEdges.size(); ++v) {
    if (vertexEdges[v].empty())
      continue;
    faceEdges.clear();
    for (uint32_t e : vertexEdges[v])
      for (uint32_t f : edges.mEdges[e].mFaceIndices)
        faceEdges.emplace_back(f, e);
    std::stable_sort(faceEdges.begin(), faceEdges.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    passed.clear();
    blocked.clear();
    for (size_t i = 0; i < faceEdges.size();) {
      const uint32_t f = faceEdges[i].first;
      const size_t start = i;
      while (i < faceEdges.size() && faceEdges[i].first == f)
        ++i;
      const MeshFace& face = mFaces[f];
      // A face emptied through an earlier vertex is gone; counting it again
      // would report a removal that did not happen.
      if (i - start < 2 || emptied.test(f))
        continue;
      const uint32_t e1 = faceEdges[start].second, e2 = faceEdges[start + 1].second;
      const uint32_t c = firstCornerOf(face, v);
      if (c == kNoIndex)
        continue;
      const uint32_t n = face.getCornerCount();
      if (angleTest) {
        // Judged against the face's current neighbours of v: against the
        // neighbours before the scan, a gently bending chain would lose
        // every vertex and a round face would vanish.
        const Vector3<double>& p = mVertexCoords[v];
        // A neighbour at v's own position has no direction; unitOrUp then yields (0, 1, 0).
        const Vector3<double> a = unitOrUp(mVertexCoords[face.mVertexIndices[(c + n - 1) % n]] - p);
        const Vector3<double> b = unitOrUp(mVertexCoords[face.mVertexIndices[(c + 1) % n]] - p);
        // With a tolerance of 1 the limit is 179, and a straight run measures 180. The negated >=
        // also keeps the vertex when the angle is NaN.
        if (!(angleBetweenUnitVectors(a, b) * kRadiansToDegrees >= minAngle)) {
          // The other faces keep v too, so no face is left with a crack.
          blocked.insert(e1);
          blocked.insert(e2);
          continue;
        }
      }
      passed.push_back(static_cast<uint32_t>(start));
      // A face vetoed here is already in passed, but its own blocked edges hold it back in the
      // second loop.
      if ((checkUVs && !isCornerUVInterpolated(face, c)) || (checkTags && carriesTagsAt(face, c))) {
        blocked.insert(e1);
        blocked.insert(e2);
      }
    }
    // Cutting waits until the faces at v have all been judged, because a later face can block an
    // edge that an earlier one shares.
    for (uint32_t start : passed) {
      const uint32_t f = faceEdges[start].first;
      if (blocked.count(faceEdges[start].second) != 0 || blocked.count(faceEdges[start + 1].second) != 0)
        continue;
      MeshFace& face = mFaces[f];
      const uint32_t n = face.getCornerCount();
      const uint32_t c = firstCornerOf(face, v);
      if (n > 3) {
        // The neighbours are marked before the cut, while c and n still describe the face.
        if (touched) {
          touched->set(face.mVertexIndices[(c + 1) % n]);
          touched->set(face.mVertexIndices[(c + n - 1) % n]);
        }
        face.removeCorner(c, mVertexCoords);
      } else {
        if (touched)
          for (uint32_t w : face.mVertexIndices)
            if (w != v)
              touched->set(w);
        // A face of three corners has none to spare, so it goes as a whole. It is only emptied for
        // now, which keeps the face numbers held in edges and emptied valid.
        face.clear();
        emptied.set(f);
        anyEmptied = true;
      }
      ++count;
    }
  }

  // touched is indexed by the present vertex numbers, so tags are remapped before unused vertices
  // are removed.
  if (count != 0) {
    if (touched)
      remapTags(*touched, mFaces, mTagSets);
    removeUnusedVertices(selection);
    invalidateCaches();
    updateFaceNormals();
  }
  if (anyEmptied)
    removeEmptyFaces();
  return count;
}

} // namespace util
