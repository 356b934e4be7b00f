//===- core/builtins/UVSetNumber.cpp - A rule's float as a uv-set number --===//
#include "core/builtins/UVSetNumber.h"

#include "util/format/FloatString.h"

#include <cmath>

namespace GC {

bool toUVSetNumber(double value, uint64_t& set) {
  const double rounded = std::nearbyint(value);
  // Converting NaN or a value outside the target's range is undefined, so
  // both ranges are checked before either conversion.
  constexpr double kTwoTo63 = 9223372036854775808.0;
  constexpr double kTwoTo64 = 18446744073709551616.0;
  if (!(rounded >= -kTwoTo63 && rounded < kTwoTo64))
    return false;
  if (rounded < 0.0)
    set = static_cast<uint64_t>(static_cast<int64_t>(rounded));
  else
    set = static_cast<uint64_t>(rounded);
  return true;
}

std::wstring illegalUVSetMessage(double value) {
  std::wstring text = L"Illegal uvset ";
  uint64_t set;
  if (toUVSetNumber(value, set))
    text += std::to_wstring(set);
  else
    util::appendFloatString(text, value);
  return text + L", returning 0!";
}

} // namespace GC
