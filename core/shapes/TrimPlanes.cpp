//===- core/shapes/TrimPlanes.cpp - Mitre planes of a face shape's edges --===//
#include "core/shapes/TrimPlanes.h"

#include "core/shapes/Shape.h"

#include "util/FaceMeasures.h"
#include "util/GeometryUtils.h"
#include "util/cutting/PlaneCut.h"
#include "vrdx/LogFormatter.h"

#include <cmath>
#include <string>

namespace TrimPlanes {
namespace {

using util::Vector3;

// Vectors no longer than this have no usable direction and are replaced by a fallback.
constexpr double kDegenerate = 1e-25;
constexpr double kMinFoldDegrees = 0.01;
constexpr double kMaxFoldDegrees = 179.99;

Vector3<double> unitOr(const Vector3<double>& v, const Vector3<double>& fallback) {
  const double length = v.length();
  return length > kDegenerate ? v * (1.0 / length) : fallback;
}

// Takes the cofactors of the placement, not the placement itself: under uneven scaling a normal
// transformed like a direction would no longer be perpendicular to its face.
Vector3<double> placedNormal(const util::Matrix<double>& cofactors, const Vector3<double>& n) {
  Vector3<double> out;
  cofactors.transformDirection(out, n);
  return unitOr(out, Vector3<double>(0.0, 1.0, 0.0));
}

/// True when some corner of \p face other than \p i and \p i + 1 lies
/// strictly on the other side of \p plane than the first one tested.
bool crossesFace(const util::TrimPlane& plane, const util::Mesh& mesh, const util::MeshFace& face, uint32_t i,
                 const util::Matrix<double>& M) {
  const util::MeshFace& quad = plane.mFaces[0];
  const Vector3<double>& n = quad.mNormal;
  const Vector3<double>& q = plane.mVertexCoords[quad.mVertexIndices[0]];
  const uint32_t count = face.getCornerCount();
  bool tested = false;
  double reference = 0.0;
  for (uint32_t k = 0; k < count; ++k) {
    // The ends of the edge lie on the plane itself, where rounding alone would decide the side.
    if (k == i || k == (i + 1) % count)
      continue;
    Vector3<double> v;
    M.transformPoint(v, mesh.mVertexCoords[face.mVertexIndices[k]]);
    const double distance = n.dot(v - q);
    if (!tested) {
      reference = distance;
      tested = true;
    } else if ((reference == 0.0 && distance != 0.0) || (reference > 0.0 && distance < 0.0) ||
               (reference < 0.0 && distance > 0.0)) {
      return true;
    }
  }
  return false;
}

/// Clips plane \p j by \p other; false when fewer than 3 corners are left.
bool clipBy(util::TrimPlane& plane, const util::TrimPlane& other, bool reflex) {
  util::cutMeshByPlane(plane, 0, other, 0, reflex);
  return plane.mFaces[0].getCornerCount() >= 3;
}

} // namespace

// Builds the plane through an edge that halves the angle between its two faces, as a quad in the
// coordinates M leads to. Gives null when the edge is unknown, has no second face, or the faces
// are folded back onto each other.
std::shared_ptr<util::TrimPlane> createTrimPlaneForEdge(const util::Mesh& mesh, uint32_t face, uint32_t a,
                                                        uint32_t b, const util::Matrix<double>& M, double size,
                                                        const util::MeshEdgeMap& edges) {
  const auto found = edges.mIndex.find(util::edgeKey(a, b));
  if (found == edges.mIndex.end())
    return nullptr;
  const util::IndexList& users = edges.mEdges[found->second].mFaceIndices;
  if (users.size() <= 1)
    return nullptr;
  // A face may be listed more than once for an edge, so the search looks for a different one; the
  // first found is used when several meet there.
  uint32_t neighbour = face;
  for (uint32_t user : users)
    if (user != face) {
      neighbour = user;
      break;
    }
  if (neighbour == face || neighbour >= mesh.mFaces.size())
    return nullptr;

  util::Matrix<double> cofactors;
  util::cofactorMatrix4(M, cofactors);
  const Vector3<double> nf = placedNormal(cofactors, mesh.mFaces[face].mNormal);
  const Vector3<double> nn = placedNormal(cofactors, mesh.mFaces[neighbour].mNormal);
  const double fold = util::angleBetweenUnitVectors(nf, nn) * util::kRadiansToDegrees;
  // Nearly opposite normals cancel out and leave no direction for the plane. The dot product lets
  // a flat edge pass: its fold is near 0 too, but the normals agree and their sum is usable.
  if ((fold < kMinFoldDegrees || fold > kMaxFoldDegrees) && nf.dot(nn) < 0.0)
    return nullptr;

  Vector3<double> A, B;
  M.transformPoint(A, mesh.mVertexCoords[a]);
  M.transformPoint(B, mesh.mVertexCoords[b]);
  const Vector3<double> e = unitOr(A - B, Vector3<double>(0.0, 1.0, 0.0));
  // The sum of two unit normals points halfway between them: (0, 0, 1) and (1, 0, 0) give a
  // direction at 45 degrees to both, which makes the mitre.
  const Vector3<double> h = unitOr(nf + nn, Vector3<double>(0.0, 1.0, 0.0));
  // The quad reaches size beyond both ends of the edge and size to either side of it: an edge of
  // length 4 with size 10 gives 24 by 20. The corner order fixes the direction of the normal and
  // so the side that is kept.
  const std::vector<Vector3<double>> corners{B - h * size - e * size, A - h * size + e * size,
                                             A + h * size + e * size, B + h * size - e * size};
  util::MeshFace quad;
  quad.mVertexIndices = {0, 1, 2, 3};
  util::computeFaceNormal(corners, &quad, quad.mNormal);
  // The end points are stored end corner first, as the classification reads
  // them.
  auto plane = std::make_shared<util::TrimPlane>(mesh.mName, corners, quad, B, A);
  plane->classify();
  return plane;
}

// Makes one plane per edge of the face, in pivot coordinates, and appends them in edge order.
// collectTrimPlaneGroups relies on that order, since it reads neighbours in the list as neighbours
// on the face.
void createTrimPlanes(Shape& shape, const util::Mesh& mesh, const util::MeshEdgeMap& edges,
                      const util::Matrix<double>& Mc, uint32_t face, double size) {
  // Written as a negation so that a NaN size is turned away too.
  if (!(size > 0.0) || face >= mesh.mFaces.size())
    return;
  util::Matrix<double> M;
  util::multiplyMatrix4(M, util::invertMatrix4(shape.getPivotMatrix()), Mc);
  const util::MeshFace& record = mesh.mFaces[face];
  const uint32_t n = record.getCornerCount();
  // Slot i belongs to the edge from corner i to i + 1 and stays null when that edge has no plane,
  // so neighbours can be found by index.
  std::vector<std::shared_ptr<util::TrimPlane>> planes(n);
  for (uint32_t i = 0; i < n; ++i)
    planes[i] = createTrimPlaneForEdge(mesh, face, record.mVertexIndices[i], record.mVertexIndices[(i + 1) % n], M,
                                       size, edges);

  // In a convex face all other corners lie on one side of an edge's line, so only a reflex corner
  // can make a plane cross its own face.
  if (mesh.hasReflexCorner(record)) {
    // All marks are set before the first clip, because clipping asks for the marks of both
    // neighbours.
    for (uint32_t i = 0; i < n; ++i)
      if (planes[i] && crossesFace(*planes[i], mesh, record, i, M))
        planes[i]->mCrossing = 1;
    for (uint32_t j = 0; j < n; ++j) {
      if (!planes[j] || !planes[j]->mCrossing)
        continue;
      // Adding n before subtracting keeps the unsigned index from wrapping below zero: for j = 0
      // and n = 4 the previous edge is 3.
      const uint32_t previous = (j + n - 1) % n, next = (j + 1) % n;
      bool kept = true;
      // Corner j is shared with the previous edge and corner next with the following one; whether
      // that corner is reflex is passed on to the clip.
      if (planes[previous] && planes[previous]->mCrossing)
        kept = clipBy(*planes[j], *planes[previous], util::isReflexCorner(mesh.mVertexCoords, record, j));
      if (kept && planes[next] && planes[next]->mCrossing)
        kept = clipBy(*planes[j], *planes[next], util::isReflexCorner(mesh.mVertexCoords, record, next));
      if (!kept) {
        vrdx::LogFormatter(vrd::LOG_DEBUG, std::string("Some trim planes could not be generated!"));
        // A dropped plane is null from here on, so the edges after it no longer clip against it.
        planes[j].reset();
        continue;
      }
      // With no plane on either side there is nothing to form a group with, so this one goes back
      // to cutting alone.
      if (!planes[previous] && !planes[next])
        planes[j]->mCrossing = 0;
    }
  }

  for (std::shared_ptr<util::TrimPlane>& plane : planes)
    if (plane)
      shape.mTrimPlanes.push_back(std::move(plane));
}

// Walks the planes as a ring and turns each run of crossing planes between two plain ones into a
// group, if either of those applies. For plain, crossing, crossing, plain the group is planes 1
// and 2 when plane 0 or 3 applies. Gives false when the step limit is exceeded; groups found until
// then stay in the result.
bool collectTrimPlaneGroups(const std::vector<std::shared_ptr<const util::TrimPlane>>& planes,
                            const std::function<bool(const util::TrimPlane&)>& applies,
                            const util::Matrix<double>& transform,
                            std::vector<std::vector<std::unique_ptr<util::TrimPlane>>>& groups, size_t stepLimit) {
  const size_t n = planes.size();
  size_t x0 = n;
  for (size_t k = 0; k < n; ++k)
    if (!planes[k]->mCrossing) {
      x0 = k;
      break;
    }
  // An empty list or crossing planes alone have no place to start; this counts as success without
  // groups.
  if (x0 == n)
    return true;
  size_t x = x0;
  // Each step goes from one plain plane to the next, so a full round takes at most n steps.
  for (size_t steps = 1;; ++steps) {
    if (steps > stepLimit)
      return false;
    size_t z = (x + 1) % n;
    if (planes[z]->mCrossing) {
      size_t k = z;
      // This ends because x0 is a plain plane on the same ring.
      while (planes[k]->mCrossing)
        k = (k + 1) % n;
      if (applies(*planes[x]) || applies(*planes[k])) {
        std::vector<std::unique_ptr<util::TrimPlane>> group;
        // The group holds its own copies, carried into the target coordinates, and leaves the
        // shared planes unchanged.
        for (size_t m = z; m != k; m = (m + 1) % n)
          group.push_back(std::make_unique<util::TrimPlane>(*planes[m], transform));
        groups.push_back(std::move(group));
      }
      z = k;
    }
    if (z == x0)
      return true;
    x = z;
  }
}

} // namespace TrimPlanes
