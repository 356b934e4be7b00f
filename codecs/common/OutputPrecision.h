//===- codecs/common/OutputPrecision.h - Decimal rounding of written values ===//
#ifndef VRD_CODECS_COMMON_OUTPUTPRECISION_H
#define VRD_CODECS_COMMON_OUTPUTPRECISION_H

#include <cstdint>

namespace common {

/// How writers round a value: to multiples of step, i.e. scaled by scale
/// with digits decimal places. A scale of 0 means no rounding.
struct OutputPrecision {
  double step;
  double scale;
  uint64_t digits;
};

/// The rounding for a precision option: 0.001 and 0.0015 give 3 digits,
/// precisions above 1 count like their reciprocals, and p <= 1e-8, NaN and
/// infinities give (p, 0, 0).
OutputPrecision computeOutputPrecision(double p);

} // namespace common

#endif // VRD_CODECS_COMMON_OUTPUTPRECISION_H
