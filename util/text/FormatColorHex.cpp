//===- util/text/FormatColorHex.cpp - A colour as "#rrggbb" ---------------===//
#include "util/FormatColorHex.h"

#include "util/ToIntChecked.h"

#include <cmath>
#include <cstdint>

namespace util {

namespace {

void appendComponent(std::string& out, double component) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // nearbyint rounds in the current mode, to nearest with ties to even unless
  // someone changed it; std::round would send 127.5 to 128 and 76.5 to 77.
  const auto n = toIntChecked<int64_t>(std::nearbyint(component * 255.0));
  const auto byte = n ? static_cast<unsigned>(static_cast<uint64_t>(*n) & 0xFFu) : 0u;
  out.push_back(kDigits[byte >> 4]);
  out.push_back(kDigits[byte & 0xFu]);
}

} // namespace

std::string formatColorHex(double r, double g, double b) {
  std::string out;
  out.reserve(7);
  out.push_back('#');
  appendComponent(out, r);
  appendComponent(out, g);
  appendComponent(out, b);
  return out;
}

} // namespace util
