//===- codecs/encoder_support/SupportOffsets.cpp - The local offset point -===//
#include "codecs/encoder_support/SupportOffsets.h"

#include <array>

namespace common {

// Copies the array returned by codecs/common's computeOffset into the caller's plain array. The
// call with four arguments selects that overload, so this function does not call itself.
void computeOffset(const vrdx::GenerateContext* context, size_t initialShapeIndex, int localOffset,
                   const std::shared_ptr<vrdx::EncodePreparator>& encodePreparator, double (&point)[3]) {
  const std::array<double, 3> offset = computeOffset(context, initialShapeIndex, localOffset, encodePreparator);
  point[0] = offset[0];
  point[1] = offset[1];
  point[2] = offset[2];
}

} // namespace common
