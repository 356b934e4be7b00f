//===- core/massing/Planar2d.h - Small 2D vector helpers of the kernel ----===//
#ifndef VRD_CORE_MASSING_PLANAR2D_H
#define VRD_CORE_MASSING_PLANAR2D_H

#include "core/massing/SetbackTolerances.h"

#include "util/Vector.h"

#include <cmath>

namespace massing {

inline double dot2d(const util::Vector2<double>& a, const util::Vector2<double>& b) { return a.x * b.x + a.y * b.y; }
inline double cross2d(const util::Vector2<double>& a, const util::Vector2<double>& b) {
  return a.x * b.y - a.y * b.x;
}

/// \p v divided by its length (written to \p length when given); (0, 1)
/// when the length is at most 1e-25.
inline util::Vector2<double> unitOrUp(const util::Vector2<double>& v, double* length = nullptr) {
  const double l = std::sqrt(v.x * v.x + v.y * v.y);
  if (length != nullptr)
    *length = l;
  if (l > kSetbackDegenerate)
    return {v.x / l, v.y / l};
  return {0.0, 1.0};
}

} // namespace massing

#endif // VRD_CORE_MASSING_PLANAR2D_H
