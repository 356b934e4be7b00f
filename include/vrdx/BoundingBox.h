//===- vrdx/BoundingBox.h - Axis-aligned box ------------------------------===//
#ifndef VRDX_BOUNDINGBOX_H
#define VRDX_BOUNDINGBOX_H

#include "vrd/Export.h"

#include <vector>

namespace vrdx {

/// An axis-aligned box given by its minimum and maximum corner (x, y, z); y
/// is up, so the bottom of a box is its minimum y. The empty box has every
/// minimum at +DBL_MAX and every maximum at -DBL_MAX; its getters give no
/// usable values, so callers test isModified() first. Every operation reads
/// and writes the first three components only, except the constructors, the
/// copies and reset(), which take the whole vectors.
class VRD_API BoundingBox {
public:
  /// The empty box.
  BoundingBox();
  /// A box with the given corners, copied as they are. Throws
  /// std::invalid_argument when either holds fewer than three values.
  BoundingBox(const std::vector<double>& min, const std::vector<double>& max);
  /// A box from three values at each pointer.
  BoundingBox(const double* min, const double* max);
  BoundingBox(const BoundingBox& other);
  BoundingBox& operator=(const BoundingBox& other);
  virtual ~BoundingBox();

  const std::vector<double>& getMin() const { return mMin; }
  const std::vector<double>& getMax() const { return mMax; }

  /// Back to the empty box, over the vectors' whole length.
  void reset();
  /// Grows the box to hold \p other (an empty one changes nothing).
  void add(const BoundingBox& other);
  /// Grows the box to hold the point.
  void add(const double& x, const double& y, const double& z);
  /// Moves both corners by t[0], t[1], t[2]. Throws std::invalid_argument
  /// when \p t holds fewer than three values.
  void translate(const std::vector<double>& t);

  /// Min x, y, z, then max x, y, z.
  std::vector<double> getMinMax() const;
  /// Per axis (max - min) * 0.5 + min.
  std::vector<double> getCenter() const;
  /// The centre in x and z, the minimum in y.
  std::vector<double> getCenterBottom() const;
  /// Replaces the contents of \p size with the three extents max - min.
  void getSize(std::vector<double>& size) const;
  /// The length of the diagonal.
  double getDiameter() const;
  /// Whether any of the six values differs from the empty box's (NaN does).
  bool isModified() const;

protected:
  std::vector<double> mMin;
  std::vector<double> mMax;
};

} // namespace vrdx

#endif // VRDX_BOUNDINGBOX_H
