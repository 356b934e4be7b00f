//===- tests/codecs/obj/ObjTestSupport.h - The runtime with the OBJ encoders ===//
#ifndef VRD_TESTS_CODECS_OBJ_OBJTESTSUPPORT_H
#define VRD_TESTS_CODECS_OBJ_OBJTESTSUPPORT_H

#include "codecs/common/RecordingOutputCallbacks.h"
#include "core/logging/RecordingLogHandler.h"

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

/// A footprint for an initial shape: y-up vertex triples, faces, optional
/// holes and uv set 0, with the rule that derives it.
struct Footprint {
  std::vector<double> vertices;
  std::vector<uint32_t> indices;
  std::vector<uint32_t> faceCounts;
  std::wstring name = L"lot";
  std::wstring startRule = L"Default$Lot";
  std::wstring ruleKey = L"bin/Example.srb";
  std::vector<uint32_t> holes;
  std::vector<double> uvs;
  std::vector<uint32_t> uvIndices;
  std::vector<const wchar_t*> textures;
};

/// The axis-aligned rectangle [x0, x1] x [z0, z1] on the ground, facing up.
inline Footprint rectangle(double x0, double z0, double x1, double z1, const std::wstring& name = L"lot") {
  Footprint f;
  f.vertices = {x0, 0, z0, x0, 0, z1, x1, 0, z1, x1, 0, z0};
  f.indices = {0, 1, 2, 3};
  f.faceCounts = {4};
  f.name = name;
  return f;
}

/// The blocks of memory output callbacks: name and text with each CR LF read
/// back as LF.
struct Block {
  std::wstring encoder;
  std::wstring name;
  std::string text;
  std::string bytes; ///< as stored: binary blocks such as textures are read from here
  std::vector<size_t> initialShapes;
};

/// The blocks of memory output callbacks, in write order.
inline std::vector<Block> blocksOf(const vrd::MemoryOutputCallbacks& callbacks) {
  std::vector<Block> blocks;
  for (size_t i = 0; i < callbacks.getNumBlocks(); ++i) {
    size_t size = 0;
    const uint8_t* bytes = callbacks.getBlock(i, &size);
    Block block;
    block.encoder = callbacks.getBlockEncoderId(i);
    block.name = callbacks.getBlockName(i);
    const std::string raw(reinterpret_cast<const char*>(bytes), size);
    block.bytes = raw;
    for (size_t c = 0; c < raw.size(); ++c)
      if (!(raw[c] == '\r' && c + 1 < raw.size() && raw[c + 1] == '\n'))
        block.text += raw[c];
    const size_t* indices = callbacks.getBlockInitialShapeIndices(i);
    block.initialShapes.assign(indices, indices + callbacks.getBlockInitialShapeIndexCount(i));
    blocks.push_back(block);
  }
  return blocks;
}

/// The runtime with rule files in a resolve map: "bin/Example.srb" (Lot
/// hands its footprint to a leaf unchanged) and "bin/Simple.srb" (Lot
/// extrudes by 10), and the example's texture file as "assets/example.png". Creation dates come from a fixed clock.
class ObjGenerateTest : public ObjRuntimeTest {
protected:
  void SetUp() override {
    ObjRuntimeTest::SetUp();
    mCache = vrdx::VRDUtils::ObjectPtr<vrd::CacheObject>(vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT));
    mSavedEpoch = std::getenv("SOURCE_DATE_EPOCH") != nullptr ? std::getenv("SOURCE_DATE_EPOCH") : "";
    mSavedTZ = std::getenv("TZ") != nullptr ? std::getenv("TZ") : "";
    setenv("SOURCE_DATE_EPOCH", "1796454249", 1); // Sat Dec  5 07:04:09 2026 UTC
    setenv("TZ", "UTC", 1);
    tzset();
    vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
    const std::pair<const wchar_t*, std::string> rules[] = {
        {L"bin/Example.srb", std::string(VRD_TEST_SOURCE_DIR) + "/../examples/data/Example.srb"},
        {L"bin/Simple.srb", std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/Simple.srb"}};
    for (const auto& [key, path] : rules) {
      mRuleBytes.push_back(vrdtest::readFile(path));
      ASSERT_FALSE(mRuleBytes.back().empty()) << path;
      const auto uri = vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(mRuleBytes.back().data()),
                                                       mRuleBytes.back().size(), L".srb");
      ASSERT_EQ(vrd::STATUS_OK, builder->addEntry(key, uri->wstring().c_str(), false));
    }
    ASSERT_EQ(vrd::STATUS_OK, builder->addEntry(L"assets/example.png",
                                                vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(
                                                                                  exampleTexturePath()))
                                                    ->wstring()
                                                    .c_str(),
                                                false));
    mResolveMap = vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap>(builder->createResolveMap());
  }
  void TearDown() override {
    restore("SOURCE_DATE_EPOCH", mSavedEpoch);
    restore("TZ", mSavedTZ);
    tzset();
    mCache = vrdx::VRDUtils::ObjectPtr<vrd::CacheObject>();
    ObjRuntimeTest::TearDown();
  }

  /// The example's 64 x 64 RGB texture.
  static std::string exampleTexturePath() { return std::string(VRD_TEST_SOURCE_DIR) + "/../examples/data/example.png"; }

  static void restore(const char* name, const std::string& value) {
    if (value.empty())
      unsetenv(name);
    else
      setenv(name, value.c_str(), 1);
  }

  /// Initial shapes of \p footprints, with attribute maps.
  std::vector<vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape>> makeShapes(const std::vector<Footprint>& footprints) {
    std::vector<vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape>> shapes;
    for (size_t i = 0; i < footprints.size(); ++i) {
      const Footprint& f = footprints[i];
      vrdx::VRDUtils::ObjectPtr<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
      EXPECT_EQ(vrd::STATUS_OK, builder->setGeometry(f.vertices.data(), f.vertices.size(), f.indices.data(),
                                                     f.indices.size(), f.faceCounts.data(), f.faceCounts.size(),
                                                     f.holes.empty() ? nullptr : f.holes.data(), f.holes.size()));
      if (!f.uvs.empty()) {
        EXPECT_EQ(vrd::STATUS_OK, builder->setUVs(f.uvs.data(), f.uvs.size(), f.uvIndices.data(), f.uvIndices.size(),
                                                  f.faceCounts.data(), f.faceCounts.size(), 0));
      }
      if (!f.textures.empty()) {
        const std::vector<uint32_t> faceTextures(f.faceCounts.size(), 0);
        EXPECT_EQ(vrd::STATUS_OK, builder->resolveTextures(f.textures.data(), f.textures.size(), faceTextures.data(),
                                                           faceTextures.size(), mResolveMap.get(), mCache.get()));
      }
      EXPECT_EQ(vrd::STATUS_OK, builder->setAttributes(f.ruleKey.c_str(), f.startRule.c_str(), 0, f.name.c_str(),
                                                       mNoAttributes.get(), mResolveMap.get()));
      shapes.emplace_back(builder->createInitialShape());
    }
    return shapes;
  }

  /// Runs the OBJ encoder over \p footprints with \p options (validated) into
  /// \p callbacks.
  vrd::Status generate(const std::vector<Footprint>& footprints,
                       const std::function<void(vrd::AttributeMapBuilder&)>& options, vrd::Callbacks& callbacks) {
    const auto shapes = makeShapes(footprints);
    std::vector<const vrd::InitialShape*> pointers;
    for (const auto& shape : shapes)
      pointers.push_back(shape.get());
    const Map host = makeMap(options);
    const Map validated = validate(OBJ_ENCODER, host.get());
    EXPECT_TRUE(validated);
    const wchar_t* ids[] = {OBJ_ENCODER};
    const vrd::AttributeMap* optionMaps[] = {validated.get()};
    return vrd::generate(pointers.data(), pointers.size(), nullptr, ids, 1, optionMaps, &callbacks, nullptr,
                         static_cast<const vrd::OcclusionSet*>(nullptr));
  }

  /// generate into memory callbacks; the blocks in write order.
  std::vector<Block> generateBlocks(const std::vector<Footprint>& footprints,
                                    const std::function<void(vrd::AttributeMapBuilder&)>& options,
                                    vrd::Status* status = nullptr) {
    vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> callbacks(vrd::MemoryOutputCallbacks::create());
    const vrd::Status result = generate(footprints, options, *callbacks);
    if (status != nullptr)
      *status = result;
    else
      EXPECT_EQ(vrd::STATUS_OK, result);
    return blocksOf(*callbacks);
  }

  std::vector<std::string> mRuleBytes;
  vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> mResolveMap;
  /// Shapes that name the same texture share it through this cache.
  vrdx::VRDUtils::ObjectPtr<vrd::CacheObject> mCache;
  Map mNoAttributes = makeMap([](vrd::AttributeMapBuilder&) {});
  std::string mSavedEpoch;
  std::string mSavedTZ;
};

} // namespace objtest

#endif // VRD_TESTS_CODECS_OBJ_OBJTESTSUPPORT_H
