//===- codecs/encoder_support/SupportOffsets.h - The local offset point ---===//
#ifndef VRD_CODECS_ENCODER_SUPPORT_SUPPORTOFFSETS_H
#define VRD_CODECS_ENCODER_SUPPORT_SUPPORTOFFSETS_H

#include "codecs/common/EncoderUtils.h"

#include <cstddef>
#include <memory>

namespace vrdx {
class EncodePreparator;
class GenerateContext;
} // namespace vrdx

namespace common {

/// codecs/common's computeOffset, written into \p point: 1 and 2 the centre
/// and centre bottom of what \p encodePreparator holds, 3 and 4 those of
/// initial shape \p initialShapeIndex's geometry (0, 0, 0 without a
/// context), (0, 0, 0) for 0 and any other mode.
void computeOffset(const vrdx::GenerateContext* context, size_t initialShapeIndex, int localOffset,
                   const std::shared_ptr<vrdx::EncodePreparator>& encodePreparator, double (&point)[3]);

} // namespace common

#endif // VRD_CODECS_ENCODER_SUPPORT_SUPPORTOFFSETS_H
