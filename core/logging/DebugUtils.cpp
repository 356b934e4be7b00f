//===- core/logging/DebugUtils.cpp - Debug text of a bounding box ---------===//
#include "vrdx/DebugUtils.h"

#include "vrdx/BoundingBox.h"

#include <vector>

namespace vrdx {
namespace DebugUtils {

std::wostream& operator<<(std::wostream& os, const BoundingBox& box) {
  const std::vector<double>& min = box.getMin();
  const std::vector<double>& max = box.getMax();
  // A box has three coordinates per corner; a short one writes what it has.
  os << L"[ ";
  for (size_t i = 0; i < 3; ++i) {
    os << L'(';
    if (i < min.size())
      os << min[i];
    os << L", ";
    if (i < max.size())
      os << max[i];
    os << L") ";
  }
  return os << L']';
}

} // namespace DebugUtils
} // namespace vrdx
