//===- util/AABBox.h - Axis-aligned boxes measured in the x-z plane -------===//
//
// The box of the weighted R-tree that groups scene-layer contents: its area
// and enlargement see only the ground plane (x and z); containment and
// extension use all three axes.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_AABBOX_H
#define UTIL_AABBOX_H

#include "vrd/Export.h"

#include <algorithm>
#include <limits>

namespace util {

/// Any box an R-tree element has.
class VRD_API IBBox {
public:
  virtual ~IBBox();
};

/// Minimum and maximum corner; empty when every minimum is the largest
/// value and every maximum its negative.
template <typename T> class BasicBoundingBox {
public:
  BasicBoundingBox() = default;
  BasicBoundingBox(T minX, T minY, T minZ, T maxX, T maxY, T maxZ) : mMin{minX, minY, minZ}, mMax{maxX, maxY, maxZ} {}

  T mMin[3] = {std::numeric_limits<T>::max(), std::numeric_limits<T>::max(), std::numeric_limits<T>::max()};
  T mMax[3] = {-std::numeric_limits<T>::max(), -std::numeric_limits<T>::max(), -std::numeric_limits<T>::max()};
};

class VRD_API AABBox : public IBBox, public BasicBoundingBox<double> {
public:
  AABBox() = default;
  AABBox(double minX, double minY, double minZ, double maxX, double maxY, double maxZ)
      : BasicBoundingBox<double>(minX, minY, minZ, maxX, maxY, maxZ) {}
  ~AABBox() override;

  /// All six components equal.
  virtual bool equals(const AABBox& other) const {
    for (int a = 0; a < 3; ++a)
      if (!(mMin[a] == other.mMin[a] && mMax[a] == other.mMax[a]))
        return false;
    return true;
  }
  /// Grows to the union with \p other.
  virtual void extend(const AABBox& other) {
    for (int a = 0; a < 3; ++a) {
      mMin[a] = std::min(mMin[a], other.mMin[a]);
      mMax[a] = std::max(mMax[a], other.mMax[a]);
    }
  }
  /// The extent in the x-z plane: (max z - min z) (max x - min x).
  virtual double area() const { return (mMax[2] - mMin[2]) * (mMax[0] - mMin[0]); }
  /// Every corner of \p other within this box on all three axes, bounds
  /// included.
  virtual bool contains(const AABBox& other) const {
    for (int a = 0; a < 3; ++a)
      for (const double v : {other.mMin[a], other.mMax[a]})
        if (!(mMin[a] <= v && v <= mMax[a]))
          return false;
    return true;
  }
  /// The area of the union with \p other minus this box's area.
  virtual double enlargement(const AABBox& other) const {
    AABBox united = *this;
    united.extend(other);
    return united.area() - area();
  }
};

} // namespace util

#endif // UTIL_AABBOX_H
