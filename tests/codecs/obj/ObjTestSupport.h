//===- tests/codecs/obj/ObjTestSupport.h - The runtime with the OBJ encoders ===//
#ifndef VRD_TESTS_CODECS_OBJ_OBJTESTSUPPORT_H
#define VRD_TESTS_CODECS_OBJ_OBJTESTSUPPORT_H

#include "codecs/common/RecordingOutputCallbacks.h"
#include "core/logging/RecordingLogHandler.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Init.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace objtest {

using Map = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;
using Builder = vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>;
using Info = vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo>;

constexpr const wchar_t* OBJ_ENCODER = L"com.ostrell.vrd.codecs.OBJEncoder";
constexpr const wchar_t* MTL_ENCODER = L"com.ostrell.vrd.codecs.MTLEncoder";

inline Map makeMap(const std::function<void(vrd::AttributeMapBuilder&)>& fill) {
  Builder builder(vrd::AttributeMapBuilder::create());
  fill(*builder);
  return Map(builder->createAttributeMap());
}

/// The validated options of \p encoder for the host's \p options, and its
/// option states (null when \p states is null).
inline Map validate(const wchar_t* encoder, const vrd::AttributeMap* options, Map* states = nullptr) {
  const Info info(vrd::createEncoderInfo(encoder));
  if (!info)
    return Map();
  const vrd::AttributeMap* validated = nullptr;
  const vrd::AttributeMap* stateMap = nullptr;
  if (info->createValidatedOptionsAndStates(options, &validated, states != nullptr ? &stateMap : nullptr) !=
      vrd::STATUS_OK)
    return Map();
  if (states != nullptr)
    *states = Map(stateMap);
  return Map(validated);
}

/// Starts the core over the built plug-ins (the codecs plug-in among them),
/// recording warnings and errors; they are printed when a test fails.
class ObjRuntimeTest : public ::testing::Test {
protected:
  void SetUp() override {
    const std::wstring dir = util::toUTF16FromOSNarrow(VRD_PLUGIN_DIR);
    const wchar_t* paths[] = {dir.c_str()};
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    mHandle = vrd::init(paths, 1, vrd::LOG_WARNING, &status);
    ASSERT_EQ(vrd::STATUS_OK, status);
    mLogged = std::make_unique<vrdtest::ScopedLogHandler>(mLog, vrd::LOG_WARNING);
  }
  void TearDown() override {
    if (HasFailure())
      for (const std::wstring& text : mLog.texts())
        std::cerr << util::toUTF8FromUTF16(text) << "\n";
    mLogged.reset();
    if (mHandle != nullptr)
      mHandle->destroy();
  }

  /// The logged messages that contain \p part.
  std::vector<std::wstring> logged(const std::wstring& part) const {
    std::vector<std::wstring> found;
    for (const std::wstring& text : mLog.texts())
      if (text.find(part) != std::wstring::npos)
        found.push_back(text);
    return found;
  }

  const vrd::Object* mHandle = nullptr;
  vrdtest::RecordingLogHandler mLog;
  std::unique_ptr<vrdtest::ScopedLogHandler> mLogged;
};

} // namespace objtest

#endif // VRD_TESTS_CODECS_OBJ_OBJTESTSUPPORT_H
