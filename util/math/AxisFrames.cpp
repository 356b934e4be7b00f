//===- util/math/AxisFrames.cpp - Frames that keep one coordinate axis ----===//
#include "util/math/AxisFrames.h"

namespace util {

namespace {

/// A flattened column shorter than this gives no usable axis.
constexpr double kShortestProjection = 8e-4;

} // namespace

bool projectedAxis(const Matrix<double>& c, int i, int k, Vector3<double>& v) {
  v = Vector3<double>(c[4 * i], c[4 * i + 1], c[4 * i + 2]);
  v[k] = 0.0;
  if (v.length() < kShortestProjection)
    return false;
  v.normalize();
  return true;
}

void keepAxisFrame(const Matrix<double>& c, int k, Vector3<double>& x, Vector3<double>& y, Vector3<double>& z) {
  if (k < 0 || k > 2)
    return;
  // The column taken first for each kept axis, and the one taken when the
  // first lies along the kept axis.
  static constexpr int kFirst[3] = {2, 0, 0};
  static constexpr int kSecond[3] = {1, 2, 1};
  Vector3<double>* axes[3] = {&x, &y, &z};
  *axes[k] = Vector3<double>(0.0, 0.0, 0.0);
  (*axes[k])[k] = 1.0;
  for (const int column : {kFirst[k], kSecond[k]})
    if (projectedAxis(c, column, k, *axes[column])) {
      // The third axis completes the right-handed frame.
      const int rest = 3 - k - column;
      *axes[rest] = axes[(rest + 1) % 3]->cross(*axes[(rest + 2) % 3]);
      return;
    }
}

} // namespace util
