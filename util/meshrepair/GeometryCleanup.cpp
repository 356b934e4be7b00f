//===- util/meshrepair/GeometryCleanup.cpp - Cleaning a shape's geometry --===//
#include "util/meshrepair/GeometryCleanup.h"

#include "util/Mesh.h"

#include <memory>

namespace {

// The tolerance t (0 to 1) of the clean-up scales its three limits.
constexpr double kWeldDistanceSlope = 0.9992;
// The distance runs from 0.0008 at t = 0 to 0.9992 + 0.0008 = 1 at t = 1.
constexpr double kWeldDistanceMin = 8e-4;
constexpr double kAngleSlopeDegrees = 9.9;
// Keeps the angle limit above zero at t = 0; at t = 1 it reaches 9.9 + 0.1 = 10 degrees.
constexpr double kAngleMinDegrees = 0.1;

template <typename Step> uint64_t forEachMesh(std::vector<util::Mesh*>& meshes, Step step) {
  uint64_t sum = 0;
  for (util::Mesh* mesh : meshes)
    if (mesh != nullptr)
      sum += step(*mesh);
  return sum;
}

bool hasPrimitives(const GeometryAssetProxy& proxy) {
  for (const util::Mesh* mesh : proxy.mMeshes)
    if (mesh != nullptr && (!mesh->mFaces.empty() || !mesh->mLines.empty() || !mesh->mPoints.empty()))
      return true;
  return false;
}

} // namespace

uint64_t GeometryAssetProxy::mergeVertices(double distance) {
  const uint64_t sum = forEachMesh(mMeshes, [distance](util::Mesh& mesh) {
    return mesh.mergeVertices(distance, 0, 0, false, nullptr, true, nullptr);
  });
  // Runs after the loop over mMeshes has ended, and only when some mesh reported a change.
  if (sum != 0)
    removeEmptyMeshes();
  return sum;
}

uint64_t GeometryAssetProxy::removeCollinearVertices(double angleDegrees) {
  return forEachMesh(mMeshes, [angleDegrees](util::Mesh& mesh) {
    return mesh.removeCollinearVertices(angleDegrees, true, nullptr, false, true);
  });
}

uint64_t GeometryAssetProxy::mergeCoplanarFaces(double angleDegrees) {
  return forEachMesh(mMeshes, [angleDegrees](util::Mesh& mesh) {
    return mesh.mergeCoplanarFaces(angleDegrees, true, false, nullptr, false, true, nullptr);
  });
}

uint64_t GeometryAssetProxy::removeDuplicateFaces() {
  // Mode 2 is kEitherOrder: a later face repeating an earlier one's corners in the same or
  // reversed order goes and the earlier stays, provided materials and UVs match as well.
  return forEachMesh(mMeshes, [](util::Mesh& mesh) { return mesh.removeDuplicateFaces(2, true, nullptr); });
}

uint64_t GeometryAssetProxy::removeSmallFaces(double minArea) {
  const uint64_t sum =
      forEachMesh(mMeshes, [minArea](util::Mesh& mesh) { return mesh.removeSmallFaces(minArea, false); });
  if (sum != 0)
    removeEmptyMeshes();
  return sum;
}

// Returns 1 when the holder received a cleaned shape, 0 when nothing changed and -1 when no
// primitives remain. The work is done on a copy, so the holder keeps its shape unless the result
// is 1.
int32_t cleanupGeometryKernel(GeometryAssetProxyRef& holder, const util::Vector3<double>& scopeSize, int32_t selector,
                              double tolerance) {
  if (!holder)
    return 0;
  const util::Matrix<double> toScope = holder->computeScopeTransform(scopeSize);
  std::unique_ptr<GeometryAssetProxy> copy = GeometryAssetProxy::transformedCopy(*holder, toScope);
  const double distance = kWeldDistanceSlope * tolerance + kWeldDistanceMin;
  const double angle = kAngleSlopeDegrees * tolerance + kAngleMinDegrees;
  // Ties the area limit to the weld distance: t = 0.5 gives a distance of 0.5004 and an area of
  // about 0.2504.
  const double minArea = distance * distance;
  // Welding precedes every selector because removeDuplicateFaces compares vertex indices, not
  // positions: coincident faces with separate vertices match only once those are merged.
  uint64_t count = copy->mergeVertices(distance);
  switch (selector) {
  case kCleanupVertices: count += copy->removeCollinearVertices(angle); break;
  case kCleanupEdges: count += copy->mergeCoplanarFaces(angle); break;
  case kCleanupFaces:
    count += copy->removeDuplicateFaces();
    count += copy->removeSmallFaces(minArea);
    break;
  // Small faces go last, so areas are measured on the faces left by the coplanar merge.
  case kCleanupAll:
    count += copy->removeDuplicateFaces();
    count += copy->mergeCoplanarFaces(angle);
    count += copy->removeCollinearVertices(angle);
    count += copy->removeSmallFaces(minArea);
    break;
  default: break;
  }
  // Tested before the count, so a shape that had no primitives to begin with also yields -1 rather
  // than 0.
  if (!hasPrimitives(*copy))
    return -1;
  if (count == 0)
    return 0;
  // Ownership passes to the holder, which lets go of its previous shape.
  holder.reset(copy.release());
  return 1;
}
