//===- codecs/fbx/FBXNodeTransform.cpp - Instance matrices as FBX node values ===//
#include "codecs/fbx/FBXNodeTransform.h"

#include <cmath>

namespace fbx {

namespace {

constexpr double RADIANS_TO_DEGREES = 180.0 / 3.14159265358979323846;

} // namespace

NodeTransform decomposeTransformation(const std::vector<double>& values) {
  NodeTransform result;
  if (values.size() < 16)
    return result;
  fbxio::Matrix m;
  for (size_t i = 0; i < 16; ++i)
    m.m[i] = values[i];
  result.translation = m.translationPart();
  // Columns of the linear part are the rotated axes times their scales.
  double columns[3][3];
  for (int c = 0; c < 3; ++c) {
    double length = 0;
    for (int r = 0; r < 3; ++r) {
      columns[c][r] = m.at(r, c);
      length += columns[c][r] * columns[c][r];
    }
    result.scaling[static_cast<size_t>(c)] = std::sqrt(length);
  }
  const double det = columns[0][0] * (columns[1][1] * columns[2][2] - columns[2][1] * columns[1][2]) -
                     columns[1][0] * (columns[0][1] * columns[2][2] - columns[2][1] * columns[0][2]) +
                     columns[2][0] * (columns[0][1] * columns[1][2] - columns[1][1] * columns[0][2]);
  if (det < 0)
    result.scaling[0] = -result.scaling[0];
  double r[3][3]; // r[row][column] of the pure rotation
  for (int c = 0; c < 3; ++c) {
    const double s = result.scaling[static_cast<size_t>(c)];
    for (int row = 0; row < 3; ++row)
      r[row][c] = s != 0 ? columns[c][row] / s : (row == c ? 1.0 : 0.0);
  }
  // rotation = Rz(c) Ry(b) Rx(a): r[2][0] = -sin b.
  const double sinB = -r[2][0];
  double a, b, c;
  if (std::abs(sinB) < 1.0 - 1e-12) {
    b = std::asin(sinB);
    a = std::atan2(r[2][1], r[2][2]);
    c = std::atan2(r[1][0], r[0][0]);
  } else {
    // Gimbal lock: only a + c or a - c is defined; c is taken as 0.
    b = sinB > 0 ? 3.14159265358979323846 / 2 : -3.14159265358979323846 / 2;
    a = std::atan2(-r[1][2], r[1][1]);
    c = 0;
  }
  result.rotation = {a * RADIANS_TO_DEGREES, b * RADIANS_TO_DEGREES, c * RADIANS_TO_DEGREES};
  return result;
}

} // namespace fbx
