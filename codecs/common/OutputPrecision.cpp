//===- codecs/common/OutputPrecision.cpp - Decimal rounding of written values =//
#include "codecs/common/OutputPrecision.h"

#include "util/ToIntChecked.h"

#include <cmath>
#include <optional>

namespace common {

namespace {
// Subtracted before rounding up so that a power of ten keeps its own digit count.
constexpr double DIGIT_SLACK = 1e-8;
constexpr double SMALLEST_PRECISION = 1e-8;
} // namespace

OutputPrecision computeOutputPrecision(double p) {
  if (!(p > SMALLEST_PRECISION))
    return {p, 0.0, 0};
  // +inf has no digit count; it means as little rounding as a tiny precision.
  const std::optional<uint64_t> digits =
      util::toIntChecked<uint64_t>(std::ceil(std::fabs(std::log10(p)) - DIGIT_SLACK));
  if (!digits)
    return {p, 0.0, 0};
  const double scale = std::pow(10.0, static_cast<int32_t>(*digits));
  return {1.0 / scale, scale, *digits};
}

} // namespace common
