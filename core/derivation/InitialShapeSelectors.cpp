//===- core/derivation/InitialShapeSelectors.cpp - Street-side selection --===//
#include "core/derivation/InitialShapeSelectors.h"

#include "core/shapes/Shape.h"
#include "util/GeometryUtils.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <limits>
#include <stdexcept>

namespace {

using Vec = util::Vector3<double>;

// The classes 3 to 6 are also the selector kinds that matches casts straight to a class, so these
// numbers must change together with its switch. Unclassified exists only while the constructor
// runs.
constexpr uint32_t kUnclassified = 0;
constexpr uint32_t kFront = 3;
constexpr uint32_t kBack = 4;
constexpr uint32_t kLeft = 5;
constexpr uint32_t kRight = 6;
constexpr double kDegrees = 57.29577951308232;

// A vector too short to normalize, or one with a NaN length, becomes the y axis, so no caller
// divides by zero.
Vec unitOr(const Vec& v) {
  const double length = v.length();
  return length > util::kDegenerateLength ? v * (1.0 / length) : Vec(0.0, 1.0, 0.0);
}

// Both vectors must have unit length; the callers pass results of unitOr.
double angleDegrees(const Vec& a, const Vec& b) { return util::angleBetweenUnitVectors(a, b) * kDegrees; }

// The modulo makes the last corner's edge lead back to corner 0.
Vec edgeDirection(const util::Mesh& mesh, const util::MeshFace& face, uint32_t k) {
  const uint32_t n = face.getCornerCount();
  return unitOr(mesh.mVertexCoords[face.mVertexIndices[(k + 1) % n]] - mesh.mVertexCoords[face.mVertexIndices[k]]);
}

/// Marks the side edges next to a front edge of direction d, walking from
/// edge k by step (n - 1 backwards, 1 forwards) until the direction turns
/// back by 135 degrees or more or a classified edge is reached.
void extendSide(const util::Mesh& mesh, const util::MeshFace& face, std::vector<StreetEdge>& edges, uint32_t k,
                const Vec& d, uint32_t streetClass, uint32_t step) {
  const uint32_t n = static_cast<uint32_t>(edges.size());
  while (edges[k].mStreetClass == kUnclassified) {
    // The turn is measured against the front edge, not the previous edge, so small bends add up.
    // In a square with front edge 0, edge 3 (90 degrees) becomes left and edge 1 right, while edge
    // 2 (180 degrees) stops both walks and later becomes back. A NaN angle stops the walk too.
    if (!(180.0 - angleDegrees(d, edgeDirection(mesh, face, k)) > 45.0))
      return;
    edges[k].mStreetClass = streetClass;
    k = (k + step) % n;
  }
}

std::unique_ptr<util::Mesh> emptyMesh() {
  return std::make_unique<util::Mesh>("", std::vector<Vec>{}, std::vector<util::MeshFace>{});
}

// A missing shape or geometry, or one with only null meshes, gives an empty mesh and never null,
// so the constructor and the queries need no check.
std::unique_ptr<util::Mesh> objectMesh(const Shape* shape) {
  if (shape == nullptr || !shape->mGeometry || shape->mGeometry->mMeshes.empty())
    return emptyMesh();
  const GeometryAssetProxy& proxy = *shape->mGeometry;
  util::Matrix<double> placed;
  util::multiplyMatrix4(placed, shape->getPivotMatrix(), shape->getScopeMatrix());
  util::Matrix<double> transform;
  util::multiplyMatrix4(transform, placed, proxy.computeScopeTransform(shape->mScopeSize));
  std::unique_ptr<util::Mesh> merged;
  for (const util::Mesh* mesh : proxy.mMeshes) {
    if (mesh == nullptr)
      continue;
    if (!merged)
      merged = std::make_unique<util::Mesh>(*mesh, transform);
    else
      merged->append(util::Mesh(*mesh, transform), false, false);
  }
  return merged ? std::move(merged) : emptyMesh();
}

} // namespace

// Front edges are marked in a first pass before sides spread in a second, because a walk must stop
// at front edges it has not yet come from.
InitialShapeSelectors::InitialShapeSelectors(const Shape* initialShape, const StreetWidthFunction& streetWidth)
    : mObjectMesh(objectMesh(initialShape)) {
  const util::Mesh& mesh = *mObjectMesh;
  mFaceEdges.resize(mesh.mFaces.size());
  uint32_t firstEdge = 0;
  for (size_t f = 0; f < mesh.mFaces.size(); ++f) {
    const util::MeshFace& face = mesh.mFaces[f];
    const uint32_t n = face.getCornerCount();
    std::vector<StreetEdge>& edges = mFaceEdges[f];
    edges.resize(n);
    for (uint32_t k = 0; k < n; ++k) {
      const Vec& p = mesh.mVertexCoords[face.mVertexIndices[k]];
      const Vec& q = mesh.mVertexCoords[face.mVertexIndices[(k + 1) % n]];
      // For corners running counterclockwise around the normal this points away from the face:
      // edge (1,0,0) with normal (0,1,0) gives (0,0,1).
      edges[k].mOutwardNormal = unitOr((q - p).cross(face.mNormal));
      // NaN is not greater than 0: not a front edge.
      edges[k].mStreetClass = streetWidth(widthIndex(firstEdge, k)) > 0.0 ? kFront : kUnclassified;
    }
    // Edges are numbered across faces: faces with 4 and 3 corners start at 0 and 4.
    firstEdge += n;
  }
  for (size_t f = 0; f < mesh.mFaces.size(); ++f) {
    const util::MeshFace& face = mesh.mFaces[f];
    std::vector<StreetEdge>& edges = mFaceEdges[f];
    const uint32_t n = static_cast<uint32_t>(edges.size());
    // The first walk to reach an edge decides its class. With front edges 0 and 2 in a square,
    // edge 1 becomes right of edge 0 and is not changed to left when edge 2 is handled.
    for (uint32_t j = 0; j < n; ++j) {
      if (edges[j].mStreetClass != kFront)
        continue;
      const Vec d = edgeDirection(mesh, face, j);
      extendSide(mesh, face, edges, (j + n - 1) % n, d, kLeft, n - 1);
      extendSide(mesh, face, edges, (j + 1) % n, d, kRight, 1);
    }
    // This waits until all front edges of the face have spread; a face without a front edge ends
    // up entirely back.
    for (StreetEdge& edge : edges)
      if (edge.mStreetClass == kUnclassified)
        edge.mStreetClass = kBack;
  }
}

InitialShapeSelectors::~InitialShapeSelectors() = default;

// The steepness test comes first, so a nearly vertical direction gets false even for a kind that
// would otherwise throw.
bool InitialShapeSelectors::matches(int32_t kind, const Vec& d) const {
  // Also false for a NaN y.
  if (!(d.y <= 0.9807852804032304 && d.y >= -0.9807852804032304))
    return false;
  const util::Mesh& mesh = *mObjectMesh;
  switch (kind) {
  case 1:
  case 2:
    // Kind 1 looks at front edges, kind 2 at all others, sides included. One edge within 12.5
    // degrees is enough, so both kinds can hold for the same direction.
    for (size_t f = 0; f < mFaceEdges.size(); ++f) {
      const Vec& n = mesh.mFaces[f].mNormal;
      // The direction is projected into the face's plane, because the edge normals it is compared
      // with lie there.
      const Vec p = unitOr(d - n * d.dot(n));
      for (const StreetEdge& edge : mFaceEdges[f])
        if ((edge.mStreetClass == kFront) == (kind == 1) && angleDegrees(edge.mOutwardNormal, p) < 12.5)
          return true;
    }
    return false;
  case 3:
  case 4:
  case 5:
  case 6:
    return nearestEdgeHasClass(static_cast<uint32_t>(kind), d);
  case 7:
    return nearestEdgeHasClass(kLeft, d) || nearestEdgeHasClass(kRight, d);
  default:
    throw std::runtime_error("Illegal street selector!");
  }
}

// Unlike kinds 1 and 2 there is no angle limit: the closest edge over all faces decides, however
// far off it is.
bool InitialShapeSelectors::nearestEdgeHasClass(uint32_t streetClass, const Vec& d) const {
  const util::Mesh& mesh = *mObjectMesh;
  double best = 3.4028234663852886e38;
  const StreetEdge* nearest = nullptr;
  for (size_t f = 0; f < mFaceEdges.size(); ++f) {
    const Vec& n = mesh.mFaces[f].mNormal;
    const Vec p = unitOr(d - n * d.dot(n));
    for (const StreetEdge& edge : mFaceEdges[f]) {
      const double angle = angleDegrees(edge.mOutwardNormal, p);
      // The strict comparison lets the first edge win a tie, in face and then corner order, and
      // never picks a NaN angle.
      if (angle < best) {
        best = angle;
        nearest = &edge;
      }
    }
  }
  // Without any edge nothing is nearest and the answer is false.
  return nearest != nullptr && nearest->mStreetClass == streetClass;
}
