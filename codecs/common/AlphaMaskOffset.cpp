//===- codecs/common/AlphaMaskOffset.cpp - Where a JPEG blob's mask begins ===//
#include "codecs/common/AlphaMaskOffset.h"

#include "util/StringConversion.h"
#include "vrdx/URI.h"

#include <string>

namespace common {

// Turns one URI query item into a number, accepting it only when the parse consumed the whole
// text.
std::optional<uint64_t> getAlphaMaskOffset(const vrdx::URI& uri) {
  const std::wstring value = uri.getQueryValue(L"alphaMaskOffset");
  if (value.empty())
    return std::nullopt;
  std::size_t used = 0;
  const uint64_t offset = util::parseUInt64(value, 10, &used);
  // "12x" leaves used at 2 against a size of 3.
  if (used != value.size())
    return std::nullopt;
  return offset;
}

} // namespace common
