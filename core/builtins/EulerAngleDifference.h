//===- core/builtins/EulerAngleDifference.h - Shortest turn between orientations ===//
#ifndef VRD_CORE_BUILTINS_EULERANGLEDIFFERENCE_H
#define VRD_CORE_BUILTINS_EULERANGLEDIFFERENCE_H

#include "util/Vector.h"

namespace GC {

/// The Euler angles (degrees) that lead from orientation \p first to
/// \p second by the smallest step: both are canonicalised, and of the five
/// triples equivalent to the second the one nearest the first (Euclidean
/// distance of the angle triples, the earlier on a tie) is taken; the answer
/// is that triple minus the first.
util::Vector3<double> eulerAngleDifference(const util::Vector3<double>& first, const util::Vector3<double>& second);

} // namespace GC

#endif // VRD_CORE_BUILTINS_EULERANGLEDIFFERENCE_H
