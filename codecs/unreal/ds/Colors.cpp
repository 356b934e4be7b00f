//===- codecs/unreal/ds/Colors.cpp - Linear colours and colour bytes ------===//
#include "codecs/unreal/ds/Colors.h"

#include <cmath>

namespace unreal::ds {

namespace {

// A plain computation without logging or threads, so building it while the
// library loads is safe.
std::array<float, 256> makeLinearTable() {
  std::array<float, 256> table{};
  for (int i = 0; i < 256; ++i) {
    const double c = i / 255.0;
    const double linear = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    table[static_cast<std::size_t>(i)] = static_cast<float>(linear);
  }
  table[255] = 1.0f;
  return table;
}

} // namespace

const std::array<float, 256> FLinearColor::sRGBToLinearTable = makeLinearTable();

} // namespace unreal::ds
