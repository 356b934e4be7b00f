//===- codecs/unreal/ValueTexts.h - Attribute values as metadata text -----===//
#ifndef VRD_CODECS_UNREAL_VALUETEXTS_H
#define VRD_CODECS_UNREAL_VALUETEXTS_H

#include <cstdint>
#include <string>
#include <vector>

namespace vrdx {
class Attributable;
}

namespace unreal {

/// "True" or "False".
std::wstring boolText(bool value);
/// FString::SanitizeFloat(value, 1) of the value as a double: 3 -> "3.0".
std::wstring intText(int32_t value);
/// FString::SanitizeFloat(value, 1): 0.5 -> "0.5".
std::wstring floatText(double value);
/// The string itself; null (an absent string) gives the empty text.
std::wstring stringText(const std::wstring* value);

/// The element texts joined by ";"; an empty array gives the empty text.
std::wstring boolArrayText(const std::vector<uint8_t>& values);
std::wstring intArrayText(const std::vector<int32_t>& values);
std::wstring floatArrayText(const std::vector<double>& values);
std::wstring stringArrayText(const std::vector<std::wstring>& values);

/// The same for the array under \p key of \p source, read with its typed
/// getter (whose exception for a key without such an array passes on).
std::wstring boolArrayText(const vrdx::Attributable& source, const std::wstring& key);
std::wstring intArrayText(const vrdx::Attributable& source, const std::wstring& key);
std::wstring floatArrayText(const vrdx::Attributable& source, const std::wstring& key);
std::wstring stringArrayText(const vrdx::Attributable& source, const std::wstring& key);

} // namespace unreal

#endif // VRD_CODECS_UNREAL_VALUETEXTS_H
