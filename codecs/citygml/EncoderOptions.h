//===- codecs/citygml/EncoderOptions.h - The encoder's option values ------===//
#ifndef VRD_CODECS_CITYGML_ENCODEROPTIONS_H
#define VRD_CODECS_CITYGML_ENCODEROPTIONS_H

#include "codecs/common/OptionReaders.h"

#include "vrd/AttributeMap.h"

#include <cstdint>
#include <string>

namespace citygml {

// The options may be missing altogether (an encoder made without them):
// every value then falls back.

inline bool optionBool(const vrd::AttributeMap* options, const wchar_t* key, bool fallback) {
  return options != nullptr ? common::readBoolOption(*options, key, fallback) : fallback;
}

inline int32_t optionInt(const vrd::AttributeMap* options, const wchar_t* key, int32_t fallback) {
  return options != nullptr ? common::readIntOption(*options, key, fallback) : fallback;
}

inline double optionFloat(const vrd::AttributeMap* options, const wchar_t* key, double fallback) {
  return options != nullptr ? common::readFloatOption(*options, key, fallback) : fallback;
}

inline std::wstring optionString(const vrd::AttributeMap* options, const wchar_t* key) {
  return options != nullptr ? common::readStringOption(*options, key, std::wstring()) : std::wstring();
}

} // namespace citygml

#endif // VRD_CODECS_CITYGML_ENCODEROPTIONS_H
