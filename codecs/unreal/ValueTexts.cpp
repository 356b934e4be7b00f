//===- codecs/unreal/ValueTexts.cpp - Attribute values as metadata text ---===//
#include "codecs/unreal/ValueTexts.h"

#include "codecs/unreal/ds/String.h"

#include "vrdx/Attributable.h"

namespace unreal {

namespace {

// Turns attribute values into metadata text, with one function per scalar type and joined()
// running these over arrays. The overloads that take an Attributable only fetch the typed array
// and pass it to the vector overload, so both routes give the same text. Integers go through
// floatText() as well, so {1, 2} reads "1.0;2.0". The separator is written before each element but
// the first, which leaves none at the end.
template <typename T, typename TextOf> std::wstring joined(const std::vector<T>& values, TextOf textOf) {
  std::wstring text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i != 0)
      text += L';';
    text += textOf(values[i]);
  }
  return text;
}

} // namespace

std::wstring boolText(bool value) {
  return value ? L"True" : L"False";
}

// A double holds every int32_t exactly, so the conversion loses no digits.
std::wstring intText(int32_t value) {
  return floatText(static_cast<double>(value));
}

std::wstring floatText(double value) {
  return ds::FString::SanitizeFloat(value, 1).wide();
}

std::wstring stringText(const std::wstring* value) {
  return value != nullptr ? *value : std::wstring();
}

// Bools arrive as bytes, and any value but 0 counts as true: {0, 2} gives "False;True".
std::wstring boolArrayText(const std::vector<uint8_t>& values) {
  return joined(values, [](uint8_t v) { return boolText(v != 0); });
}

// intText can be passed by its bare name because it has no overloads; with one, the template could
// not deduce its type.
std::wstring intArrayText(const std::vector<int32_t>& values) {
  return joined(values, intText);
}

std::wstring floatArrayText(const std::vector<double>& values) {
  return joined(values, floatText);
}

// Elements are taken as they are, and empty ones keep their place: {"a", "", "b"} gives "a;;b".
std::wstring stringArrayText(const std::vector<std::wstring>& values) {
  return joined(values, [](const std::wstring& v) { return v; });
}

// The vector that the getter returns selects the other overload, so this call does not recurse.
std::wstring boolArrayText(const vrdx::Attributable& source, const std::wstring& key) {
  return boolArrayText(source.getBoolArray(key));
}

std::wstring intArrayText(const vrdx::Attributable& source, const std::wstring& key) {
  return intArrayText(source.getIntArray(key));
}

std::wstring floatArrayText(const vrdx::Attributable& source, const std::wstring& key) {
  return floatArrayText(source.getFloatArray(key));
}

std::wstring stringArrayText(const vrdx::Attributable& source, const std::wstring& key) {
  return stringArrayText(source.getStringArray(key));
}

} // namespace unreal
