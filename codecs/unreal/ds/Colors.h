//===- codecs/unreal/ds/Colors.h - Linear colours and colour bytes --------===//
#ifndef VRD_CODECS_UNREAL_DS_COLORS_H
#define VRD_CODECS_UNREAL_DS_COLORS_H

#include <array>
#include <cstdint>

namespace unreal::ds {

/// A colour in linear space, one float per channel.
struct FLinearColor {
  float R = 0.0f;
  float G = 0.0f;
  float B = 0.0f;
  float A = 0.0f;

  FLinearColor() = default;
  FLinearColor(float r, float g, float b, float a = 1.0f) : R(r), G(g), B(b), A(a) {}

  /// The linear value of each sRGB byte i: c = i / 255, then c / 12.92 for
  /// c <= 0.04045 and ((c + 0.055) / 1.055)^2.4 above, computed in double and
  /// rounded to float; [0] is 0 and [255] is 1 exactly.
  static const std::array<float, 256> sRGBToLinearTable;
};

/// A colour as four bytes, in the memory order blue, green, red, alpha.
struct FColor {
  uint8_t B = 0;
  uint8_t G = 0;
  uint8_t R = 0;
  uint8_t A = 0;

  FColor() = default;
  FColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) : B(b), G(g), R(r), A(a) {}
};

inline bool operator==(const FColor& a, const FColor& b) {
  return a.B == b.B && a.G == b.G && a.R == b.R && a.A == b.A;
}

} // namespace unreal::ds

#endif // VRD_CODECS_UNREAL_DS_COLORS_H
