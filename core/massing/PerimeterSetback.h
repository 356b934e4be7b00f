//===- core/massing/PerimeterSetback.h - Parts set back along perimeters -===//
//
// Lays a sized pattern along the perimeter of every face, from a start
// edge and shifted by an offset, and sets every part back by its own
// depth; what is left of a face goes to the remainder pattern.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_MASSING_PERIMETERSETBACK_H
#define VRD_CORE_MASSING_PERIMETERSETBACK_H

#include <boost/container/small_vector.hpp>

#include <cstdint>
#include <vector>

class Processor;

namespace GC {
class SplitNode;
class SSplitNode;
} // namespace GC

namespace massing {

struct PerimeterParams {
  /// One bit per global edge; empty in the form without a mask.
  std::vector<bool> mSelectedEdgesMask;
  /// One start corner per global face (holes included); may be empty.
  boost::container::small_vector<int32_t, 4> mStartEdges;
  bool mOffsetIsRelative = false;
  double mOffset = 0.0;
  /// Whether an edge beyond the mask is selected.
  bool mDefaultSelected = true;
};

/// The operation on the current shape; \p remainder may be null. Kernel
/// failures leave as exceptions.
void splitAndSetbackPerimeter(Processor& processor, const PerimeterParams& params, GC::SSplitNode& perimeter,
                              const GC::SplitNode* remainder);

/// Warns when \p maskSize differs from the current shape's edge count.
void checkSelectedEdgesMask(Processor& processor, size_t maskSize);

/// The start corner \p value (rounded) of the mask form: 0 when it is not
/// a finite int32.
int32_t perimeterStartEdge(double value);

} // namespace massing

#endif // VRD_CORE_MASSING_PERIMETERSETBACK_H
