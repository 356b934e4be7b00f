//===- support/OptionTexts.h - Option values and annotations as texts -----===//
//
// Encoder descriptions and option writes rendered as short texts, so tests
// compare whole tables: "int 0", "float 0.1", "string texture.jpg",
// "int array [0, 0]", "@Group(name=Texture Settings, order=4)".
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_SUPPORT_OPTIONTEXTS_H
#define VRD_TESTS_SUPPORT_OPTIONTEXTS_H

#include "util/StringConversion.h"
#include "vrd/Annotation.h"
#include "vrd/AnnotationArgument.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <utility>
#include <vector>

namespace vrdtest {

/// The shortest text that reads back as \p value ("0.1", "15100").
inline std::string shortestText(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof(text), value);
  return std::string(text, result.ptr);
}

inline std::string utf8Text(const wchar_t* text) {
  return util::toUTF8FromUTF16(text == nullptr ? L"" : text);
}

/// "bool true", "int 0", "float 0.1", "string texture.jpg",
/// "int array [0, 0]"; "type N" for other types.
inline std::string valueText(const vrd::AttributeMap& map, const wchar_t* key) {
  switch (map.getType(key)) {
  case vrd::Attributable::PT_BOOL: return map.getBool(key) ? "bool true" : "bool false";
  case vrd::Attributable::PT_INT: return "int " + std::to_string(map.getInt(key));
  case vrd::Attributable::PT_FLOAT: return "float " + shortestText(map.getFloat(key));
  case vrd::Attributable::PT_STRING: return "string " + utf8Text(map.getString(key));
  case vrd::Attributable::PT_INT_ARRAY: {
    size_t count = 0;
    const int32_t* values = map.getIntArray(key, &count);
    std::string text = "int array [";
    for (size_t i = 0; i < count; ++i)
      text += (i > 0 ? ", " : "") + std::to_string(values[i]);
    return text + "]";
  }
  default: return "type " + std::to_string(map.getType(key));
  }
}

/// (key, "type value") in writing order.
using WrittenOptions = std::vector<std::pair<std::string, std::string>>;

/// Records what is written, in writing order: "bool true", "int 0",
/// "float 0.1", "string texture.jpg", "int array [0, 0]" (other arrays by
/// type only). The maps that a real builder makes keep their keys in hash
/// order, so tests of writing order use this one.
class RecordingOptionsBuilder : public vrd::AttributeMapBuilder {
public:
  vrd::Status setBool(const wchar_t* key, bool value) override {
    return record(key, value ? "bool true" : "bool false");
  }
  vrd::Status setInt(const wchar_t* key, int32_t value) override { return record(key, "int " + std::to_string(value)); }
  vrd::Status setFloat(const wchar_t* key, double value) override {
    return record(key, "float " + shortestText(value));
  }
  vrd::Status setString(const wchar_t* key, const wchar_t* value) override {
    return record(key, "string " + utf8Text(value));
  }
  vrd::Status setBoolArray(const wchar_t* key, const bool*, size_t) override { return record(key, "bool array"); }
  vrd::Status setIntArray(const wchar_t* key, const int32_t* values, size_t count) override {
    std::string text = "int array [";
    for (size_t i = 0; i < count; ++i)
      text += (i > 0 ? ", " : "") + std::to_string(values[i]);
    return record(key, text + "]");
  }
  vrd::Status setFloatArray(const wchar_t* key, const double*, size_t) override { return record(key, "float array"); }
  vrd::Status setStringArray(const wchar_t* key, const wchar_t* const*, size_t) override {
    return record(key, "string array");
  }
  const vrd::AttributeMap* createAttributeMapAndReset(vrd::Status*) override { return nullptr; }
  const vrd::AttributeMap* createAttributeMap(vrd::Status*) const override { return nullptr; }
  void resetFromAttributeMap(const vrd::AttributeMap*, vrd::Status*) override {}
  void mergeFromAttributeMap(const vrd::AttributeMap*, bool, vrd::Status*) override {}
  char* toXML(char* result, size_t*, vrd::Status*) const override { return result; }

  WrittenOptions written;

private:
  vrd::Status record(const wchar_t* key, const std::string& value) {
    written.emplace_back(utf8Text(key), value);
    return vrd::STATUS_OK;
  }
};

/// The description's default options as (key, value text) in its key
/// order, each key's type also checked against getOptionType.
inline WrittenOptions defaultsOf(const vrd::EncoderInfo& info) {
  const vrd::AttributeMap* validated = nullptr;
  EXPECT_EQ(vrd::STATUS_OK, info.createValidatedOptionsAndStates(nullptr, &validated));
  const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> defaults(validated);
  size_t count = 0;
  const wchar_t* const* keys = info.getDefaultOptionKeys(&count);
  WrittenOptions result;
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ(defaults->getType(keys[i]), info.getOptionType(keys[i])) << utf8Text(keys[i]);
    result.emplace_back(utf8Text(keys[i]), valueText(*defaults, keys[i]));
  }
  return result;
}

/// "@Group(name=General Settings, order=0)": arguments as key=value, a
/// blank key shows the value alone.
inline std::string annotationText(const vrd::Annotation& annotation) {
  std::string text = utf8Text(annotation.getName());
  if (annotation.getNumArguments() == 0)
    return text;
  text += "(";
  for (size_t i = 0; i < annotation.getNumArguments(); ++i) {
    const vrd::AnnotationArgument& argument = *annotation.getArgument(i);
    if (i > 0)
      text += ", ";
    if (*argument.getKey() != L'\0')
      text += utf8Text(argument.getKey()) + "=";
    switch (argument.getType()) {
    case vrd::AAT_FLOAT: text += shortestText(argument.getFloat()); break;
    case vrd::AAT_STR: text += utf8Text(argument.getString()); break;
    case vrd::AAT_BOOL: text += argument.getBool() ? "true" : "false"; break;
    default: text += "?";
    }
  }
  return text + ")";
}

/// The annotations of \p key in order, as texts.
inline std::vector<std::string> annotationsOf(const vrd::EncoderInfo& info, const wchar_t* key) {
  std::vector<std::string> texts;
  vrd::Status status = vrd::STATUS_OK;
  const size_t count = info.getNumAnnotations(key, &status);
  for (size_t i = 0; i < count; ++i)
    texts.push_back(annotationText(*info.getAnnotation(key, i)));
  return texts;
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_OPTIONTEXTS_H
