//===- core/massing/ShapeLOU.h - L, U and O bands of a footprint ---------===//
#ifndef VRD_CORE_MASSING_SHAPELOU_H
#define VRD_CORE_MASSING_SHAPELOU_H

#include <cstdint>
#include <vector>

class Processor;

namespace GC {
class CSplitNode;
}

namespace massing {

/// Cuts a band along the sides \p sides (Setback values, one group each)
/// of every face of the current shape, side k \p widths[k] deep; the band
/// goes to the pattern's first shape entry and the rest to its first
/// remainder entry. A kernel failure leaves as an exception.
void shapeLOU(Processor& processor, const std::vector<double>& widths, const std::vector<int32_t>& sides,
              const GC::CSplitNode& pattern);

} // namespace massing

#endif // VRD_CORE_MASSING_SHAPELOU_H
