//===- tests/core/databackend/BackendFakes.h - Fake sources and decoders --===//
//
// A stream adaptor for the scheme "fake" that serves registered byte blocks
// after a delay, and counting decoders for ".cnt", ".tif" and ".tiff" of every
// content type the data backend asks for. The decoders read a small recipe
// from the stream ("count=N;warn=W;throw;") and record how many decodes ran
// and how many overlapped. Registered into the running manager after
// vrd::init.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CORE_DATABACKEND_BACKENDFAKES_H
#define VRD_TESTS_CORE_DATABACKEND_BACKENDFAKES_H

#include "core/databackend/URIMutexMap.h"
#include "core/decoders/CTStringImpl.h"
#include "core/decoders/TableImpl.h"
#include "core/extensions/FakeFactories.h"

#include "vrd/CacheObject.h"
#include "vrd/Init.h"
#include "vrdx/BoundingBox.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/Geometry.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/SRB.h"
#include "vrdx/Texture.h"
#include "vrdx/TextureBuilder.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace vrdtest {

/// What the fakes serve and what they saw. One per process.
struct FakeWorld {
  std::mutex mutex;
  std::map<std::wstring, std::string> sources; // path of the "fake:" URI -> bytes
  std::set<std::wstring> noStream;             // paths whose adaptor opens no stream
  std::atomic<int> openDelayMs{0};
  std::atomic<int> decodeDelayMs{0};
  // While set, decodes wait in the decoder: a test can hold one there for as
  // long as it needs without betting on a delay.
  std::atomic<bool> holdDecodes{false};
  std::atomic<int> decodes{0};
  std::atomic<int> active{0};
  std::atomic<int> maxActive{0};
  std::atomic<int> streamsOpened{0};
  std::atomic<int> adaptorsMade{0};
  // What the provider of ".qbx" containers answers.
  std::vector<std::pair<std::wstring, std::wstring>> mapEntries;
  bool providerGivesNoMap = false;

  static FakeWorld& get() {
    static FakeWorld world;
    return world;
  }
  void reset() {
    std::lock_guard<std::mutex> lock(mutex);
    sources.clear();
    noStream.clear();
    mapEntries.clear();
    providerGivesNoMap = false;
    openDelayMs = decodeDelayMs = decodes = active = maxActive = streamsOpened = adaptorsMade = 0;
    holdDecodes = false;
  }
  void serve(const std::wstring& path, std::string bytes) {
    std::lock_guard<std::mutex> lock(mutex);
    sources[path] = std::move(bytes);
  }
};

class FakeSourceAdaptor : public vrdx::StreamAdaptor {
public:
  std::istream* createStream(const std::shared_ptr<vrdx::URI>& uri) const override {
    FakeWorld& world = FakeWorld::get();
    if (world.openDelayMs > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(world.openDelayMs));
    std::lock_guard<std::mutex> lock(world.mutex);
    if (world.noStream.count(uri->getPath()) != 0)
      return nullptr;
    ++world.streamsOpened;
    const auto found = world.sources.find(uri->getPath());
    return new std::istringstream(found == world.sources.end() ? std::string() : found->second);
  }
  void destroyStream(std::istream* stream) const override { delete stream; }
};

struct FakeGeometry final : vrdx::Geometry {
  explicit FakeGeometry(const std::wstring& key) : Geometry(vrdx::URI::create(key)) {}
  const vrdx::BoundingBox& getBoundingBox() const override { return mBox; }
  const std::vector<std::wstring>& getKeys() const override { return mKeys; }
  bool hasKey(const std::wstring&) const override { return false; }
  uint8_t getType(const std::wstring&) const override { return 0; }
  uint8_t getBool(const std::wstring&) const override { throw std::invalid_argument("unknown key"); }
  int32_t getInt(const std::wstring&) const override { throw std::invalid_argument("unknown key"); }
  double getFloat(const std::wstring&) const override { throw std::invalid_argument("unknown key"); }
  const std::wstring& getString(const std::wstring&) const override { throw std::invalid_argument("unknown key"); }
  const std::vector<uint8_t>& getBoolArray(const std::wstring&) const override {
    throw std::invalid_argument("unknown key");
  }
  const std::vector<int32_t>& getIntArray(const std::wstring&) const override {
    throw std::invalid_argument("unknown key");
  }
  const std::vector<double>& getFloatArray(const std::wstring&) const override {
    throw std::invalid_argument("unknown key");
  }
  const std::vector<std::wstring>& getStringArray(const std::wstring&) const override {
    throw std::invalid_argument("unknown key");
  }
  void* getBlindData(const std::wstring&) const override { return nullptr; }
  vrdx::BoundingBox mBox;
  std::vector<std::wstring> mKeys;
};

struct FakeSRB final : vrdx::SRB {};

/// Decodes the recipe "count=N;warn=W;throw;" (each part optional; count 1
/// by default) into N objects of its content type.
class CountingDecoder : public vrdx::Decoder {
public:
  explicit CountingDecoder(vrd::ContentType type) : mType(type) {}
  vrd::ContentType getContentType() const override { return mType; }
  void decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream, vrd::Cache*,
              const std::wstring& key, const vrdx::ResolveMap*, std::wstring& warnings) override {
    FakeWorld& world = FakeWorld::get();
    const int now = ++world.active;
    for (int seen = world.maxActive; now > seen && !world.maxActive.compare_exchange_weak(seen, now);)
      ;
    ++world.decodes;
    if (world.decodeDelayMs > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(world.decodeDelayMs));
    while (world.holdDecodes)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    --world.active;

    std::string recipe((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    int count = 1;
    std::stringstream parts(recipe);
    for (std::string part; std::getline(parts, part, ';');) {
      if (part.rfind("count=", 0) == 0)
        count = std::stoi(part.substr(6));
      else if (part.rfind("warn=", 0) == 0)
        warnings += std::wstring(part.begin() + 5, part.end());
      else if (part == "throw")
        throw std::runtime_error("decoder failed on purpose");
    }
    for (int i = 0; i < count; ++i)
      results.push_back(make(key));
  }

private:
  std::shared_ptr<vrdx::Content> make(const std::wstring& key) const {
    switch (mType) {
    case vrd::CT_GEOMETRY: return std::make_shared<FakeGeometry>(key);
    case vrd::CT_MATERIAL: return vrdx::MaterialBuilder().createShared();
    case vrd::CT_TEXTURE: {
      auto* pixels = new uint8_t[6]{1, 2, 3, 4, 5, 6};
      return vrdx::TextureBuilder().createTexture(vrdx::URI::create(key), 2, 1, vrdx::Texture::RGB8, pixels);
    }
    case vrd::CT_STRING: return std::make_shared<vrdx::CTStringImpl>(L"text of " + key);
    case vrd::CT_TABLE: return std::make_shared<vrdx::TableImpl>();
    case vrd::CT_SRB: return std::make_shared<FakeSRB>();
    default: throw std::logic_error("no fake content of this type");
    }
  }
  vrd::ContentType mType;
};

inline bool hasCountingExtension(const std::shared_ptr<vrdx::URI>& uri) {
  std::wstring extension = uri->getExtension();
  for (wchar_t& c : extension)
    c = static_cast<wchar_t>(std::towlower(c));
  return extension == L".cnt" || extension == L".tif" || extension == L".tiff";
}

/// Adds the fake adaptor and the counting decoders to the running manager.
inline void registerBackendFakes() {
  vrdx::ExtensionManager& manager = vrdx::ExtensionManager::instance();
  auto* adaptor = new FakeFactory(L"test.fake.adaptor", vrdx::Extension::ET_STREAM_ADAPTOR);
  // "pkg" and "qbx" name entries of containers; the fake serves them by
  // their entry paths.
  adaptor->handles = [](const std::shared_ptr<vrdx::URI>& uri) {
    return uri->getScheme() == L"fake" || uri->getScheme() == L"pkg" || uri->getScheme() == L"qbx";
  };
  adaptor->makeExtension = [] {
    ++FakeWorld::get().adaptorsMade;
    return new FakeSourceAdaptor();
  };
  manager.addFactory(adaptor);
  auto* provider = new FakeFactory(L"test.fake.provider", vrdx::Extension::ET_RESOLVEMAP_PROVIDER);
  provider->handles = [](const std::shared_ptr<vrdx::URI>& uri) { return uri->getExtension() == L".qbx"; };
  provider->makeExtension = []() -> vrdx::Extension* {
    FakeWorld& world = FakeWorld::get();
    std::lock_guard<std::mutex> lock(world.mutex);
    if (world.providerGivesNoMap)
      return new FakeProvider();
    return new EntriesProvider(world.mapEntries);
  };
  manager.addFactory(provider);
  for (vrd::ContentType type :
       {vrd::CT_GEOMETRY, vrd::CT_MATERIAL, vrd::CT_TEXTURE, vrd::CT_STRING, vrd::CT_TABLE, vrd::CT_SRB}) {
    auto* decoder =
        new FakeFactory(L"test.counting.decoder." + std::to_wstring(type), vrdx::Extension::ET_DECODER, type, 100.0f);
    decoder->handles = hasCountingExtension;
    decoder->makeExtension = [type] { return new CountingDecoder(type); };
    manager.addFactory(decoder);
  }
}

/// A running runtime with the fakes, for one test suite.
class RunningRuntime {
public:
  RunningRuntime() {
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    mHandle = vrd::init(nullptr, 0, vrd::LOG_WARNING, &status);
    if (mHandle == nullptr)
      throw std::runtime_error("vrd::init failed");
    registerBackendFakes();
  }
  ~RunningRuntime() { mHandle->destroy(); }
  RunningRuntime(const RunningRuntime&) = delete;
  RunningRuntime& operator=(const RunningRuntime&) = delete;

private:
  const vrd::Object* mHandle = nullptr;
};

struct CacheDeleter {
  void operator()(vrd::CacheObject* cache) const { cache->destroy(); }
};
using CachePtr = std::unique_ptr<vrd::CacheObject, CacheDeleter>;

inline CachePtr newCache() {
  return CachePtr(vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT));
}

/// Tests of one suite share a running runtime with the fakes; each test
/// starts with a fresh FakeWorld and ends with empty lock tables.
class BackendTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { sRuntime = new RunningRuntime(); }
  static void TearDownTestSuite() {
    delete sRuntime;
    sRuntime = nullptr;
  }
  void SetUp() override { FakeWorld::get().reset(); }
  // Between calls no URI holds a decode lock.
  void TearDown() override { EXPECT_EQ(0u, vrdx::DataBackend::lockTableEntriesForTesting()); }
  static FakeWorld& world() { return FakeWorld::get(); }

private:
  static inline RunningRuntime* sRuntime = nullptr;
};

} // namespace vrdtest

#endif // VRD_TESTS_CORE_DATABACKEND_BACKENDFAKES_H
