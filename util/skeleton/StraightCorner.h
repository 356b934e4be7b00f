//===- util/skeleton/StraightCorner.h - Nearly straight face corners ------===//
#ifndef UTIL_SKELETON_STRAIGHTCORNER_H
#define UTIL_SKELETON_STRAIGHTCORNER_H

#include "util/Mesh.h"

#include <cstdint>

namespace cgal {

/// The corner turn below which the skeleton kernels' second attempt drops a
/// corner, in degrees.
constexpr double kStraightCornerDegrees = 2.0;

/// True when the boundary of \p face turns by less than \p thresholdDegrees
/// at \p corner (strictly). An edge of length 1e-25 or less counts as the
/// direction (0, 1, 0).
bool isStraightCorner(const util::Mesh& mesh, uint32_t face, uint32_t corner, double thresholdDegrees);

} // namespace cgal

#endif // UTIL_SKELETON_STRAIGHTCORNER_H
