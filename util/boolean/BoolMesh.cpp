//===- util/boolean/BoolMesh.cpp - Working copy of a boolean operand ------===//
#include "util/boolean/BoolMesh.h"

#include "util/FaceHoleMap.h"
#include "util/FaceMeasures.h"
#include "util/Mesh.h"

#include <cmath>

namespace util {

namespace {

// Maps the unsigned "no index" marker to -1, the value the constructor also uses for an edge
// without a tag; other values keep their number.
int32_t tagOf(uint32_t value) {
  return value == kNoIndex ? -1 : static_cast<int32_t>(value);
}

} // namespace

// Source vertices keep their indices, so the corner indices of the mesh stay valid here. Normals
// and uv sets are copied before the early return, so a mesh without faces still carries them but
// has no vertices, edges or faces.
BoolMesh::BoolMesh(const Mesh& mesh, uint32_t operand)
    : mOperand(operand), mNormals(mesh.mVertexNormals), mUVSets(mesh.mUVSets) {
  mUVSets.resize(kUVSetCount);
  if (mesh.mFaces.empty())
    return;
  mVertices.resize(mesh.mVertexCoords.size());
  for (size_t i = 0; i < mVertices.size(); ++i) {
    const Vector3<double>& p = mesh.mVertexCoords[i];
    // Halves away from zero: the grid the two operands meet on.
    mVertices[i].mPosition = {std::round(p.x * kScale), std::round(p.y * kScale), std::round(p.z * kScale)};
    mVertices[i].mSource = true;
  }

  const FaceHoleMap holes(mesh.mHoles);
  // A record is hundreds of bytes: grow the list once.
  mFaces.reserve(mesh.mFaces.size());
  // The corners, attributes and sides of one ring (the outer face or a
  // hole) appended to face record d.
  auto appendRing = [&](uint32_t d, const MeshFace& ring) {
    const uint32_t n = ring.getCornerCount();
    {
      Face& face = mFaces[d];
      face.mCorners.insert(face.mCorners.end(), ring.mVertexIndices.begin(), ring.mVertexIndices.end());
      face.mNormalIndices.insert(face.mNormalIndices.end(), ring.mNormalIndices.begin(), ring.mNormalIndices.end());
      for (uint32_t i = 0; i < FaceIndexLayers::kUVLayerCount; ++i)
        if (ring.mIndexLayers.hasLayer(i))
          for (uint32_t k = 0; k < n; ++k)
            face.mUVIndices[i].push_back(ring.mIndexLayers.at(i, k));
    }
    // Tags belong to the vertex, not the corner: where rings share a vertex, the ring appended
    // last decides its tag.
    if (ring.hasIndexLayer11())
      for (uint32_t k = 0; k < n; ++k)
        mVertices[ring.mVertexIndices[k]].mTagSet = tagOf(ring.mIndexLayers.at(FaceIndexLayers::kVertexTagLayer, k));
    const bool edgeTags = ring.hasIndexLayer10();
    // The last corner wraps to the first, closing the ring: corners 4, 5, 6 give the edges 4-5,
    // 5-6 and 6-4.
    for (uint32_t k = 0; k < n; ++k) {
      const int32_t tag = edgeTags ? tagOf(ring.mIndexLayers.at(FaceIndexLayers::kEdgeTagLayer, k)) : -1;
      addEdge(ring.mVertexIndices[k], ring.mVertexIndices[k + 1 == n ? 0 : k + 1], d, true, tag, true);
    }
  };

  for (uint32_t f = 0; f < mesh.mFaces.size(); ++f) {
    // Holes get no record of their own, so d can fall behind f: with face 1 a hole of face 0, mesh
    // face 2 becomes record 1.
    if (holes.isHole(f))
      continue;
    const MeshFace& source = mesh.mFaces[f];
    const IndexList* faceHoles = holes.getHoles(f);
    const uint32_t d = static_cast<uint32_t>(mFaces.size());
    mFaces.emplace_back(mesh.findFaceGroup(f));
    Face& face = mFaces.back();
    face.mNormal = source.mNormal;
    face.mTagSet = tagOf(source.mTagSet);
    face.mHasHoles = faceHoles != nullptr && !faceHoles->empty();
    face.mCorners = source.mVertexIndices;
    // From the outer corners only.
    updateFaceNormal(d);
    // appendRing adds the outer corners again along with their attributes and edges; without the
    // clear they would be listed twice.
    face.mCorners.clear();
    appendRing(d, source);
    if (faceHoles != nullptr)
      for (uint32_t hole : *faceHoles)
        appendRing(d, mesh.mFaces[hole]);
  }
  mFaceOrder.reserve(mFaces.size());
  for (uint32_t d = 0; d < mFaces.size(); ++d)
    mFaceOrder.push_back(d);
}

// Edges are undirected and stored once per vertex pair. If one face walks 3-7 and its neighbour
// 7-3, the second call finds the first record and, with addFaceIfFound, only links the face to it;
// the source flag and tag passed then are ignored. A new edge is entered at both end vertices,
// which findEdge relies on.
uint32_t BoolMesh::addEdge(uint32_t a, uint32_t b, uint32_t face, bool source, int32_t tag, bool addFaceIfFound) {
  const int64_t found = findEdge(a, b);
  if (found >= 0) {
    const uint32_t e = static_cast<uint32_t>(found);
    if (addFaceIfFound) {
      mEdges[e].mFaces.push_back(face);
      mFaces[face].mEdges.push_back(e);
    }
    return e;
  }
  const uint32_t e = static_cast<uint32_t>(mEdges.size());
  Edge edge;
  edge.mFirst = a;
  edge.mSecond = b;
  edge.mFaces.push_back(face);
  edge.mSource = source;
  edge.mTagSet = tag;
  mEdges.push_back(std::move(edge));
  mFaces[face].mEdges.push_back(e);
  mVertices[a].mEdges.push_back(e);
  mVertices[b].mEdges.push_back(e);
  return e;
}

// Scanning the edges of a alone is enough, since addEdge registers each edge at both ends. The
// result is signed so that -1 can mean "none".
int64_t BoolMesh::findEdge(uint32_t a, uint32_t b) const {
  for (uint32_t e : mVertices[a].mEdges) {
    const Edge& edge = mEdges[e];
    if ((edge.mFirst == a && edge.mSecond == b) || (edge.mFirst == b && edge.mSecond == a))
      return e;
  }
  return -1;
}

// The kind selects which list element indexes; an unknown kind is ignored. Duplicates are not
// filtered.
void BoolMesh::attachPoint(uint32_t kind, uint32_t element, uint32_t point) {
  switch (kind) {
  case kBooleanVertex: mVertices[element].mPoints.push_back(point); break;
  case kBooleanEdge: mEdges[element].mPoints.push_back(point); break;
  case kBooleanFace: mFaces[element].mPoints.push_back(point); break;
  default: break;
  }
}

// Works from the current corners and rounded, scaled positions, so it must run again after either
// changes.
void BoolMesh::updateFaceNormal(uint32_t face) {
  Face& f = mFaces[face];
  mScratchCoords.clear();
  for (uint32_t v : f.mCorners)
    mScratchCoords.push_back(mVertices[v].mPosition);
  computeFaceNormal(mScratchCoords, nullptr, f.mNormal);
}

// Looks at the coordinate lists, not at whether a face refers to them. The sets added by the
// constructor's resize are empty and don't count.
bool BoolMesh::hasAttributes() const {
  if (!mNormals.empty())
    return true;
  for (const auto& set : mUVSets)
    if (!set.empty())
      return true;
  return false;
}

// The position is stored as given, so it must already be in the scaled units of the other
// vertices. The new vertex has no edges until addEdge links it.
uint32_t BoolMesh::addInsertedVertex(const Vector3<double>& position) {
  const uint32_t v = static_cast<uint32_t>(mVertices.size());
  mVertices.emplace_back();
  mVertices.back().mPosition = position;
  return v;
}

} // namespace util
