//===- tests/codecs/common/PluginEncoderTesting.h - Encoders of the real plug-in ===//
//
// What the tests of the codecs plug-in's texture encoders share: the core
// started over the built plug-ins, option maps, output callbacks that keep
// the bytes, and the check of an option's display annotations.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_COMMON_PLUGINENCODERTESTING_H
#define VRD_TESTS_CODECS_COMMON_PLUGINENCODERTESTING_H

#include "codecs/common/RecordingOutputCallbacks.h"
#include "core/logging/RecordingLogHandler.h"

#include "util/StringConversion.h"
#include "vrd/Annotation.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Init.h"
#include "vrdx/VRDUtils.h"

#include "support/BuildTree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vrdtest {

/// Output callbacks that also keep the bytes written.
class KeepingOutputCallbacks : public RecordingOutputCallbacks {
public:
  std::vector<std::vector<uint8_t>> blobs;
  vrd::Status write(uint64_t handle, const uint8_t* data, size_t size) override {
    blobs.emplace_back(data, data + size);
    return RecordingOutputCallbacks::write(handle, data, size);
  }
  using RecordingOutputCallbacks::write;
};

/// Sets what open, write and close answer.
inline void answerWith(RecordingOutputCallbacks& out, vrd::Status open, vrd::Status write, vrd::Status close) {
  out.openStatus = open;
  out.writeStatus = write;
  out.closeStatus = close;
}

/// Whether any text \p handler recorded contains \p part (an empty one
/// always is).
inline bool anyTextContains(const RecordingLogHandler& handler, const std::wstring& part) {
  bool found = part.empty();
  for (const std::wstring& text : handler.texts())
    found = found || text.find(part) != std::wstring::npos;
  return found;
}

using OptionMap = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;
using OptionFill = std::function<void(vrd::AttributeMapBuilder&)>;

/// Sets "existingFiles" to "SKIP" when \p skip, else nothing.
inline OptionFill skipExistingFiles(bool skip) {
  return [skip](vrd::AttributeMapBuilder& b) {
    if (skip)
      b.setString(L"existingFiles", L"SKIP");
  };
}

/// A map with what \p fill sets (nothing for an empty \p fill).
inline OptionMap makeOptionMap(const OptionFill& fill) {
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  if (fill)
    fill(*builder);
  return OptionMap(builder->createAttributeMap());
}

/// The display annotations of one option: label, description, order and
/// group with its order, in that order (a null label skips label and
/// description texts).
struct AnnotatedOption {
  const wchar_t *key, *label, *description;
  double order;
  const wchar_t* group;
  double groupOrder;
};

inline void expectAnnotations(const vrd::EncoderInfo& info, const AnnotatedOption& a) {
  const std::string key = util::toUTF8FromUTF16(a.key);
  ASSERT_GE(info.getNumAnnotations(a.key), 4u) << key;
  const vrd::Annotation* label = info.getAnnotation(a.key, 0);
  const vrd::Annotation* description = info.getAnnotation(a.key, 1);
  const vrd::Annotation* order = info.getAnnotation(a.key, 2);
  const vrd::Annotation* group = info.getAnnotation(a.key, 3);
  EXPECT_STREQ(L"@Label", label->getName()) << key;
  EXPECT_STREQ(L"@Description", description->getName()) << key;
  if (a.label != nullptr) {
    EXPECT_STREQ(a.label, label->getArgument(0)->getString()) << key;
    EXPECT_STREQ(a.description, description->getArgument(0)->getString()) << key;
  }
  EXPECT_STREQ(L"@Order", order->getName()) << key;
  EXPECT_EQ(a.order, order->getArgument(0)->getFloat()) << key;
  EXPECT_STREQ(L"@Group", group->getName()) << key;
  ASSERT_EQ(2u, group->getNumArguments()) << key;
  EXPECT_STREQ(a.group, group->getArgument(0)->getString()) << key;
  EXPECT_EQ(a.groupOrder, group->getArgument(1)->getFloat()) << key;
}

/// The first annotation named \p name (such as "@Range") of \p key, or null.
inline const vrd::Annotation* findAnnotation(const vrd::EncoderInfo& info, const wchar_t* key, const wchar_t* name) {
  for (size_t i = 0; i < info.getNumAnnotations(key); ++i)
    if (std::wstring(info.getAnnotation(key, i)->getName()) == name)
      return info.getAnnotation(key, i);
  return nullptr;
}

/// The choices of an enumerated option: each enumerant's value and label.
inline std::vector<std::pair<std::wstring, std::wstring>> choicesOf(const vrd::EncoderInfo& info, const wchar_t* key) {
  std::vector<std::pair<std::wstring, std::wstring>> choices;
  if (const vrd::Annotation* range = findAnnotation(info, key, L"@Range"))
    for (size_t i = 0; i < range->getNumArguments(); ++i)
      choices.emplace_back(range->getArgument(i)->getKey(), range->getArgument(i)->getString());
  return choices;
}

/// Starts the core over the built plug-ins (the codecs plug-in among them)
/// with a log handler at mLogLevel, attached before the start so that the
/// start-up listing is recorded too. What was logged is printed when a test
/// fails.
class PluginRuntimeTest : public ::testing::Test {
protected:
  void SetUp() override {
    mLogged = std::make_unique<ScopedLogHandler>(mLog, mLogLevel);
    const std::wstring dir = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
    const wchar_t* paths[] = {dir.c_str()};
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    mHandle = vrd::init(paths, 1, mLogLevel, &status);
    ASSERT_EQ(vrd::STATUS_OK, status);
  }
  void TearDown() override {
    if (HasFailure())
      for (const std::wstring& text : mLog.texts())
        std::cerr << util::toUTF8FromUTF16(text) << "\n";
    mLogged.reset();
    if (mHandle != nullptr)
      mHandle->destroy();
  }

  /// The validated options of \p encoderId with \p fill's values on top.
  static OptionMap validatedOptions(const wchar_t* encoderId, const OptionFill& fill) {
    const OptionMap given = makeOptionMap(fill);
    const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(vrd::createEncoderInfo(encoderId));
    const vrd::AttributeMap* validated = nullptr;
    EXPECT_EQ(vrd::STATUS_OK, info->createValidatedOptionsAndStates(given.get(), &validated));
    return OptionMap(validated);
  }

  vrd::LogLevel mLogLevel = vrd::LOG_WARNING;
  const vrd::Object* mHandle = nullptr;
  RecordingLogHandler mLog;
  std::unique_ptr<ScopedLogHandler> mLogged;
};

// An option value as "<type> <value>" ("int[] 0 0" for arrays), so a table
// of expected defaults states each key's type and value in one text.
inline std::wstring optionValueText(const vrd::AttributeMap& map, const wchar_t* key) {
  std::wostringstream text;
  switch (map.getType(key)) {
  case vrd::Attributable::PT_STRING: text << L"string " << map.getString(key); break;
  case vrd::Attributable::PT_INT: text << L"int " << map.getInt(key); break;
  case vrd::Attributable::PT_FLOAT: text << L"float " << map.getFloat(key); break;
  case vrd::Attributable::PT_BOOL: text << L"bool " << map.getBool(key); break;
  case vrd::Attributable::PT_INT_ARRAY: {
    size_t n = 0;
    const int32_t* v = map.getIntArray(key, &n);
    text << L"int[]";
    for (size_t i = 0; i < n; ++i)
      text << L" " << v[i];
    break;
  }
  default: text << L"type " << map.getType(key);
  }
  return text.str();
}

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_COMMON_PLUGINENCODERTESTING_H
