//===- codecs/fbx/fbxio/NumberText.h - Locale-free numbers of ASCII FBX ----===//
#ifndef VRD_CODECS_FBX_FBXIO_NUMBERTEXT_H
#define VRD_CODECS_FBX_FBXIO_NUMBERTEXT_H

#include <cstdint>
#include <string>

namespace fbxio {

/// The shortest text that reads back to the same double, always with a
/// decimal point or exponent so a reader types it as a real; "inf", "-inf"
/// and "nan" (the payload is lost) for the non-finite values.
std::string realText(double value);

/// Decimal text of an integer.
std::string integerText(int64_t value);

} // namespace fbxio

#endif
