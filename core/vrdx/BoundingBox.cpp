//===- core/vrdx/BoundingBox.cpp - vrdx::BoundingBox ----------------------===//
#include "vrdx/BoundingBox.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>

namespace vrdx {

namespace {

// Boxes and offsets come from plug-ins: a short vector would make every later
// operation read past its end, so it is refused where it enters.
void requireThreeValues(const std::vector<double>& v) {
  // Longer vectors pass; the arithmetic below uses just the first three values.
  if (v.size() < 3)
    throw std::invalid_argument("bounding box vectors need three values");
}

} // namespace

// The empty box is inside out, so the first point added replaces both corners: adding (1, 2, 3)
// gives min = max = (1, 2, 3).
BoundingBox::BoundingBox() : mMin(3, DBL_MAX), mMax(3, -DBL_MAX) {}

BoundingBox::BoundingBox(const std::vector<double>& min, const std::vector<double>& max) : mMin(min), mMax(max) {
  // Checks the copies; a throw here still releases both members. Whether min lies below max is not
  // checked.
  requireThreeValues(mMin);
  requireThreeValues(mMax);
}

// Both pointers must lead to at least three doubles, as a length cannot be checked here.
BoundingBox::BoundingBox(const double* min, const double* max) : mMin(min, min + 3), mMax(max, max + 3) {}

BoundingBox::BoundingBox(const BoundingBox& other) = default;

BoundingBox& BoundingBox::operator=(const BoundingBox& other) = default;

BoundingBox::~BoundingBox() = default;

void BoundingBox::reset() {
  std::fill(mMin.begin(), mMin.end(), DBL_MAX);
  std::fill(mMax.begin(), mMax.end(), -DBL_MAX);
}

// Adding an empty box changes nothing, since its inverted corners lose each comparison.
void BoundingBox::add(const BoundingBox& other) {
  for (int i = 0; i < 3; ++i) {
    mMin[i] = std::min(mMin[i], other.mMin[i]);
    mMax[i] = std::max(mMax[i], other.mMax[i]);
  }
}

void BoundingBox::add(const double& x, const double& y, const double& z) {
  const double p[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) {
    mMin[i] = std::min(mMin[i], p[i]);
    mMax[i] = std::max(mMax[i], p[i]);
  }
}

// Offsets of ordinary size vanish in rounding against DBL_MAX, so an empty box stays empty when
// moved.
void BoundingBox::translate(const std::vector<double>& t) {
  requireThreeValues(t);
  for (int i = 0; i < 3; ++i) {
    mMin[i] += t[i];
    mMax[i] += t[i];
  }
}

std::vector<double> BoundingBox::getMinMax() const {
  return {mMin[0], mMin[1], mMin[2], mMax[0], mMax[1], mMax[2]};
}

// Adds half the extent to the minimum: 2 to 6 gives 4 * 0.5 + 2 = 4. On an empty box the extent
// overflows to minus infinity, so centre and size mean something only once isModified() is true.
std::vector<double> BoundingBox::getCenter() const {
  std::vector<double> center(3);
  for (int i = 0; i < 3; ++i)
    center[i] = (mMax[i] - mMin[i]) * 0.5 + mMin[i];
  return center;
}

std::vector<double> BoundingBox::getCenterBottom() const {
  std::vector<double> center = getCenter();
  // The bottom is the low end of the y axis; x and z stay centred.
  center[1] = mMin[1];
  return center;
}

void BoundingBox::getSize(std::vector<double>& size) const {
  size.assign({mMax[0] - mMin[0], mMax[1] - mMin[1], mMax[2] - mMin[2]});
}

// The length of the space diagonal: extents 2, 3 and 6 give the root of 49, which is 7.
double BoundingBox::getDiameter() const {
  const double dx = mMax[0] - mMin[0];
  const double dy = mMax[1] - mMin[1];
  const double dz = mMax[2] - mMin[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Exact comparison works because the start values are stored, never computed. One differing bound
// is enough.
bool BoundingBox::isModified() const {
  for (int i = 0; i < 3; ++i)
    if (mMin[i] != DBL_MAX || mMax[i] != -DBL_MAX)
      return true;
  return false;
}

} // namespace vrdx
