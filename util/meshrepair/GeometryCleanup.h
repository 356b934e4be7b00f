//===- util/meshrepair/GeometryCleanup.h - Cleaning a shape's geometry ----===//
#ifndef UTIL_MESHREPAIR_GEOMETRYCLEANUP_H
#define UTIL_MESHREPAIR_GEOMETRYCLEANUP_H

#include "util/Vector.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <cstdint>

/// The selector values of the clean-up; any other value only welds.
enum CleanupSelector : int32_t {
  kCleanupVertices = 0, ///< straight vertices
  kCleanupEdges = 1,    ///< coplanar faces
  kCleanupFaces = 2,    ///< duplicate faces, then small faces
  kCleanupAll = 3       ///< duplicates, coplanar faces, straight vertices, small faces
};

/// Cleans a copy of the held geometry in the coordinates of a scope of size
/// \p scopeSize: welds vertices within 0.9992·t + 8e-4, then runs the
/// selector's steps with the angle 9.9·t + 0.1 degrees and the area
/// threshold (weld distance)². Answers 1 when something changed (the copy,
/// in scope coordinates with the old stored frame, replaces the held
/// proxy), 0 when nothing did and -1 when nothing would be left (the held
/// proxy is kept in both cases). The held proxy itself is never changed.
int32_t cleanupGeometryKernel(GeometryAssetProxyRef& holder, const util::Vector3<double>& scopeSize, int32_t selector,
                              double tolerance);

#endif // UTIL_MESHREPAIR_GEOMETRYCLEANUP_H
