//===- util/OBB.h - Oriented boxes and the distance of convex shapes ------===//
//
// GJKConvex measures the distance between two convex shapes that can name
// their farthest point in any direction (Gilbert-Johnson-Keerthi). The search
// ends at an absolute tolerance of 1e-4: shapes closer than that, touching or
// overlapping give 0, and a search that does not settle within 50 steps
// gives -1. OBB is the box such a search runs on.
//
// The members are compiled once, for double, in the geometry library; every
// other library (the codecs plug-in's scene layers too) uses that copy.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_OBB_H
#define UTIL_OBB_H

#include "util/Matrix.h"
#include "util/Vector.h"
#include "vrd/Export.h"

namespace util {

template <typename T> class VRD_API GJKConvex {
public:
  /// The point of the shape farthest along \p direction.
  virtual Vector3<T> support(const Vector3<T>& direction) const = 0;
  /// A point inside the shape, where the search starts.
  virtual Vector3<T> center() const = 0;
  virtual ~GJKConvex() = default;

  /// The distance to \p other: 0 when the two overlap or lie closer than
  /// 1e-4, -1 when 50 steps do not end the search.
  T distance(const GJKConvex& other) const;
};

template <typename T> class VRD_API OBB : public GJKConvex<T> {
public:
  /// The box \p transform maps the unit cube [0, 1]³ onto (column-major:
  /// columns 0-2 the images of the unit axes, column 3 the translation). An
  /// axis column of squared length at most 1.2099999994445536e-10 is
  /// degenerate: extent 0, unit axis (0, 1, 0), and it does not move the
  /// centre.
  explicit OBB(const Matrix<T>& transform);

  /// The corner farthest along \p direction; an axis perpendicular to it
  /// takes its + half.
  Vector3<T> support(const Vector3<T>& direction) const override;
  Vector3<T> center() const override { return mCenter; }

  /// Unit axes.
  Vector3<T> mAxes[3];
  /// Half the box length along each axis.
  T mHalfExtents[3];
  Vector3<T> mCenter;
};

extern template class GJKConvex<double>;
extern template class OBB<double>;

} // namespace util

#endif // UTIL_OBB_H
