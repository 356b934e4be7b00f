//===- vrdx/BoundingBox.h - Axis-aligned box ------------------------------===//
#ifndef VRDX_BOUNDINGBOX_H
#define VRDX_BOUNDINGBOX_H

#include "vrd/Export.h"

#include <vector>

namespace vrdx {

/// An axis-aligned box given by its minimum and maximum corner (x, y, z).
class VRD_API BoundingBox {
public:
  /// A box with the given corners, copied as they are.
  BoundingBox(const std::vector<double>& min, const std::vector<double>& max);
  BoundingBox(const BoundingBox& other);
  BoundingBox& operator=(const BoundingBox& other);
  virtual ~BoundingBox();

  const std::vector<double>& getMin() const { return mMin; }
  const std::vector<double>& getMax() const { return mMax; }

protected:
  std::vector<double> mMin;
  std::vector<double> mMax;
};

} // namespace vrdx

#endif // VRDX_BOUNDINGBOX_H
