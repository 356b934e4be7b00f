//===- tests/codecs/obj/ObjTestSupport.h - The runtime with the OBJ encoders ===//
#ifndef VRD_TESTS_CODECS_OBJ_OBJTESTSUPPORT_H
#define VRD_TESTS_CODECS_OBJ_OBJTESTSUPPORT_H

#include "codecs/common/RecordingOutputCallbacks.h"
#include "core/logging/RecordingLogHandler.h"

#include "support/ObjGeneration.h"
#include "support/TestFiles.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/CacheObject.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Generate.h"
#include "vrd/Init.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrd/MemoryOutputCallbacks.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include "support/BuildTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace objtest {

/// Starts the core over the built plug-ins (the codecs plug-in among them),
/// recording warnings and errors; they are printed when a test fails.
class ObjRuntimeTest : public ::testing::Test {
protected:
  void SetUp() override {
    const std::wstring dir = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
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

/// Starts the core over the built plug-ins with info records and expects
/// each of \p lines (factory listing lines) exactly once among them.
inline void expectListedOnceAtStartup(const std::vector<std::wstring>& lines) {
  vrdtest::RecordingLogHandler log;
  vrdtest::ScopedLogHandler scoped(log, vrd::LOG_INFO);
  const std::wstring dir = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
  const wchar_t* paths[] = {dir.c_str()};
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const vrdx::VRDUtils::ObjectPtr<const vrd::Object> handle(vrd::init(paths, 1, vrd::LOG_INFO, &status));
  ASSERT_EQ(vrd::STATUS_OK, status);
  const std::vector<std::wstring> texts = log.texts();
  for (const std::wstring& line : lines)
    EXPECT_EQ(1, std::count(texts.begin(), texts.end(), line)) << util::toUTF8FromUTF16(line);
}

/// Output callbacks that record every output call, the statistics handed to
/// logStats, the initial shapes named at close and the generate errors; open
/// and close fail for the names the test chooses.
class LoggingOutputCallbacks : public vrdtest::RecordingOutputCallbacks {
public:
  std::wstring failOpenOf; ///< open of this name answers openFailure
  vrd::Status openFailure = vrd::STATUS_COULD_NOT_OPEN_FILE;
  std::wstring failCloseOf; ///< close of this name's handle answers 9
  std::vector<std::wstring> stats;
  std::vector<std::wstring> errors;

  uint64_t open(const wchar_t* encoderId, vrd::ContentType contentType, const wchar_t* name, StringEncoding encoding,
                OpenMode openMode, vrd::Status* stat) override {
    const uint64_t handle = ++mNextHandle;
    RecordingOutputCallbacks::open(encoderId, contentType, name, encoding, openMode, stat);
    mNames.push_back(name);
    if (failOpenOf == name) {
      if (stat != nullptr)
        *stat = openFailure;
      return 0;
    }
    return handle;
  }
  vrd::Status logStats(uint64_t handle, const uint64_t* isIndices, size_t isIndicesCount, vrd::ContentType contentType,
                       const vrd::AttributeMap* map) override {
    std::wstring text = nameOf(handle) + L" type " + std::to_wstring(contentType) + L" shapes";
    for (size_t i = 0; i < isIndicesCount; ++i)
      text += L" " + std::to_wstring(isIndices[i]);
    size_t count = 0;
    const wchar_t* const* keys = map->getKeys(&count);
    for (size_t k = 0; k < count; ++k) {
      text += std::wstring(L" | ") + keys[k] + L"=";
      switch (map->getType(keys[k])) {
      case vrd::Attributable::PT_INT: text += std::to_wstring(map->getInt(keys[k])); break;
      case vrd::Attributable::PT_STRING_ARRAY: {
        size_t n = 0;
        const wchar_t* const* values = map->getStringArray(keys[k], &n);
        for (size_t v = 0; v < n; ++v)
          text += (v == 0 ? L"[" : L",") + std::wstring(values[v]);
        text += n == 0 ? L"[]" : L"]";
        break;
      }
      case vrd::Attributable::PT_INT_ARRAY: {
        size_t n = 0;
        const int32_t* values = map->getIntArray(keys[k], &n);
        for (size_t v = 0; v < n; ++v)
          text += (v == 0 ? L"[" : L",") + std::to_wstring(values[v]);
        text += n == 0 ? L"[]" : L"]";
        break;
      }
      default: text += L"?";
      }
    }
    stats.push_back(text);
    return vrd::STATUS_OK;
  }
  vrd::Status close(uint64_t handle, const size_t* isIndices, size_t isIndicesCount) override {
    std::wstring text = L"closed " + nameOf(handle);
    for (size_t i = 0; i < isIndicesCount; ++i)
      text += L" " + std::to_wstring(isIndices[i]);
    calls.push_back(text);
    return failCloseOf == nameOf(handle) ? vrd::STATUS_COULD_NOT_CLOSE_FILE : vrd::STATUS_OK;
  }
  vrd::Status generateError(size_t isIndex, vrd::Status status, const wchar_t* message) override {
    errors.push_back(std::to_wstring(isIndex) + L" " + std::to_wstring(status) + L" " + message);
    return vrd::STATUS_OK;
  }

private:
  std::wstring nameOf(uint64_t handle) const {
    return handle >= 1 && handle <= mNames.size() ? mNames[handle - 1] : std::wstring(L"?");
  }
  uint64_t mNextHandle = 0;
  std::vector<std::wstring> mNames;
};

/// The runtime with rule files in a resolve map: "bin/Example.srb" (Lot
/// hands its footprint to a leaf unchanged) and "bin/Simple.srb" (Lot
/// extrudes by 10), and the example's texture file as "assets/example.png". Creation dates come from a fixed clock.
class ObjGenerateTest : public ObjRuntimeTest {
protected:
  void SetUp() override {
    ObjRuntimeTest::SetUp();
    mClock = std::make_unique<FixedClock>();
    mGeneration = std::make_unique<ObjGeneration>(
        std::vector<std::pair<std::wstring, std::string>>{
            {L"bin/Example.srb", std::string(VRD_TEST_SOURCE_DIR) + "/../examples/data/Example.srb"},
            {L"bin/Simple.srb", std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/Simple.srb"}},
        std::vector<std::pair<std::wstring, std::wstring>>{
            {L"assets/example.png",
             vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(exampleTexturePath()))->wstring()}});
  }
  void TearDown() override {
    mGeneration.reset();
    mClock.reset();
    ObjRuntimeTest::TearDown();
  }

  /// The example's 64 x 64 RGB texture.
  static std::string exampleTexturePath() { return std::string(VRD_TEST_SOURCE_DIR) + "/../examples/data/example.png"; }

  /// Initial shapes of \p footprints, with attribute maps.
  std::vector<vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape>> makeShapes(const std::vector<Footprint>& footprints) {
    return mGeneration->makeShapes(footprints);
  }

  /// Runs the OBJ encoder over \p footprints with \p options (validated) into
  /// \p callbacks.
  vrd::Status generate(const std::vector<Footprint>& footprints,
                       const std::function<void(vrd::AttributeMapBuilder&)>& options, vrd::Callbacks& callbacks) {
    return generateObj(makeShapes(footprints), options, callbacks);
  }

  /// generate into memory callbacks; the blocks in write order.
  std::vector<Block> generateBlocks(const std::vector<Footprint>& footprints,
                                    const std::function<void(vrd::AttributeMapBuilder&)>& options,
                                    vrd::Status* status = nullptr) {
    return mGeneration->generateBlocks(footprints, options, status);
  }

  std::unique_ptr<FixedClock> mClock;
  std::unique_ptr<ObjGeneration> mGeneration;
};

} // namespace objtest

#endif // VRD_TESTS_CODECS_OBJ_OBJTESTSUPPORT_H
