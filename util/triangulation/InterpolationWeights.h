//===- util/triangulation/InterpolationWeights.h - Steps of the weight search ===//
//
// The steps of findInterpolationWeights, shared by its linear scan and by the
// grid over flattened triangles, so both give bit-identical answers.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_UTIL_TRIANGULATION_INTERPOLATIONWEIGHTS_H
#define VRD_UTIL_TRIANGULATION_INTERPOLATIONWEIGHTS_H

#include "util/MeshFace.h"
#include "util/Vector.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace util {

/// Where the nearest-edge search starts: above every distance a finite mesh
/// can have.
constexpr double kFarAwayDistance = 3.4028234663852886e38;

/// Three vertex indices and their weights.
struct InterpolationWeights {
  uint32_t mIndex[3] = {0, 0, 0};
  double mWeight[3] = {0.0, 0.0, 0.0};
};

/// The edge closest to a point so far: the triangle's offset in the index
/// list, its edge (0 a-b, 1 b-c, 2 c-a), the closest point and its distance.
struct NearestTriangleEdge {
  size_t mTriangle = 0;
  size_t mEdge = 0;
  Vector3<double> mPoint;
  double mDistance = kFarAwayDistance;
};

/// Whether the line through \p P along \p direction crosses the triangle at
/// \p offset; on a hit \p out holds its corners and barycentric weights.
bool weightsInTriangle(const Vector3<double>& P, const Vector3<double>& direction,
                       const std::vector<Vector3<double>>& positions, const IndexList& indices, size_t offset,
                       InterpolationWeights& out);

/// \p P moved along \p direction onto the plane through the first position
/// with normal \p normal; \p P itself when the line runs parallel to it.
Vector3<double> projectOntoTrianglePlane(const Vector3<double>& P, const Vector3<double>& direction,
                                         const std::vector<Vector3<double>>& positions, const Vector3<double>& normal);

/// The point of the segment \p s - \p e closest to \p X, and its distance.
double distanceToSegment(const Vector3<double>& X, const Vector3<double>& s, const Vector3<double>& e,
                         Vector3<double>& closest);

/// Weights of \p X, which no triangle contains, from the nearest edge: area
/// coordinates in its triangle, or linear ones along the edge.
void weightsFromNearestEdge(const Vector3<double>& X, const Vector3<double>& normal,
                            const std::vector<Vector3<double>>& positions, const IndexList& indices,
                            const NearestTriangleEdge& nearest, bool outsideByArea, InterpolationWeights& out);

} // namespace util

#endif // VRD_UTIL_TRIANGULATION_INTERPOLATIONWEIGHTS_H
