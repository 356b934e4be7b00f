//===- bench/boolean/CgalOrientationPeer.h - CGAL's orientation -----------===//
#ifndef VRD_BENCH_BOOLEAN_CGALORIENTATIONPEER_H
#define VRD_BENCH_BOOLEAN_CGALORIENTATIONPEER_H

#include <cstddef>
#include <cstdint>

namespace vrdbench {

/// The sum of CGAL's (Epick) orientation signs over \p count triples of 2D
/// points (6 doubles each), and over quadruples of 3D points (12 each).
int64_t cgalOrientation2dSum(const double* points, size_t count);
int64_t cgalOrientation3dSum(const double* points, size_t count);

} // namespace vrdbench

#endif // VRD_BENCH_BOOLEAN_CGALORIENTATIONPEER_H
