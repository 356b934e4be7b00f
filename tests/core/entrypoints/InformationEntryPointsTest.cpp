//===- tests/core/entrypoints/InformationEntryPointsTest.cpp --------------===//
//
// Host-like: links the shared core, starts it with a folder holding a real
// plug-in whose texture encoder records what it is given, and asks the
// entry points that answer without generating.
//
//===----------------------------------------------------------------------===//
#include "util/StringConversion.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/CacheObject.h"
#include "vrd/DecoderInfo.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Init.h"
#include "vrd/Log.h"
#include "vrd/LogHandler.h"
#include "vrd/MemoryOutputCallbacks.h"
#include "vrd/RuleFileInfo.h"
#include "vrd/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Asks a running core for its id lists, descriptions, rule file data and texture data, hands
// textures to an encoder, and checks results, statuses and log lines. The fixture starts one
// runtime for its whole suite, so its tests share that runtime and a static log recorder that is
// emptied before each test. Inputs travel as memory URIs pointing into the test's own arrays,
// which must outlive the calls. What the encoder received comes back as text in an output block.
// The last suite needs the runtime down, so within one process it relies on the fixture having
// shut down first.
const wchar_t* const kRecorder = L"com.ostrell.vrd.test.RecordingTextureEncoder";

// The URI carries the address and byte count in hexadecimal and no data, so the block must stay
// alive and in place while the URI is in use. For 24 bytes the path ends in "/18", followed
// directly by the extension and query.
std::wstring memoryURI(const void* data, size_t size, const std::wstring& extensionAndQuery) {
  // Enough for the longest case: 9 characters of scheme, two numbers of up to 16 digits, a slash
  // and the NUL make 43.
  wchar_t text[64];
  std::swprintf(text, 64, L"memory://%llx/%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(data)),
                static_cast<unsigned long long>(size));
  return text + extensionAndQuery;
}

// Keeps log messages so that tests can compare whole lines. Writers and readers take the same
// mutex, so messages may arrive from another thread while a test reads.
class LineRecorder : public vrd::LogHandler {
public:
  void handleLogEvent(const wchar_t* msg, vrd::LogLevel) override {
    std::lock_guard<std::mutex> lock(mMutex);
    std::wstring line(msg);
    // Strips the line ends, so tests can search for the bare text. A message made of nothing but
    // line ends is kept as an empty line.
    while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r'))
      line.pop_back();
    mLines.push_back(line);
  }
  // Asks for all levels; the level given to vrd::init still applies, as the fixture starts at
  // warning level.
  const vrd::LogLevel* getLevels(size_t* count) override {
    *count = ALL_COUNT;
    return ALL;
  }
  // Declines the date and level prefixes, since the tests compare a whole line with its expected
  // text.
  void getFormat(bool* dateTime, bool* level) override {
    *dateTime = false;
    *level = false;
  }
  // Returns a copy made under the lock, so a caller can iterate over it while further messages
  // arrive.
  std::vector<std::wstring> lines() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mLines;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mMutex);
    mLines.clear();
  }

private:
  std::mutex mMutex;
  std::vector<std::wstring> mLines;
};

// The default cache, counting what is put into it, so a test sees whether a
// request decoded again.
class CountingCache : public vrd::Cache {
public:
  CountingCache() : mCache(vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT)) {}
  ~CountingCache() override { mCache->destroy(); }
  // Counts the call before forwarding it. Transient and persistent inserts share one counter, so
  // an unchanged count means that neither kind of blob was stored.
  const void* insertAndGetTransientBlob(vrd::ContentType type, const wchar_t* key, const void* blob) override {
    ++mInserts;
    return mCache->insertAndGetTransientBlob(type, key, blob);
  }
  const void* getTransientBlob(vrd::ContentType type, const wchar_t* key) override {
    return mCache->getTransientBlob(type, key);
  }
  void releaseTransientBlob(vrd::ContentType type, const wchar_t* key) override {
    mCache->releaseTransientBlob(type, key);
  }
  bool hasPersistentContent(vrd::ContentType type, const wchar_t* key) override {
    return mCache->hasPersistentContent(type, key);
  }
  void insertAndGetPersistentBlob(PersistentBlobType type, const wchar_t* key, const void* data, size_t size) override {
    ++mInserts;
    mCache->insertAndGetPersistentBlob(type, key, data, size);
  }
  const void* getPersistentBlob(PersistentBlobType type, const wchar_t* key, size_t* size) override {
    return mCache->getPersistentBlob(type, key, size);
  }
  void releasePersistentBlob(PersistentBlobType type, const wchar_t* key) override {
    mCache->releasePersistentBlob(type, key);
  }
  void unlockPersistentBlob(PersistentBlobType type, const wchar_t* key) override {
    mCache->unlockPersistentBlob(type, key);
  }
  void flushAll() override { mCache->flushAll(); }
  void flushContentType(vrd::ContentType type) override { mCache->flushContentType(type); }
  void flushEntry(vrd::ContentType type, const wchar_t* key) override { mCache->flushEntry(type, key); }

  // Tests compare this before and after a request; lookups and releases leave it alone.
  int mInserts = 0;

private:
  // Owned by this object: made by the factory in the constructor and given back through destroy()
  // in the destructor.
  vrd::CacheObject* mCache;
};

// Lets unique_ptr hold library objects, which are released through their own destroy() rather than
// with delete. It takes const objects too, as the info and map types here are held as const.
template <typename T> struct Destroyer {
  void operator()(T* object) const {
    if (object != nullptr)
      object->destroy();
  }
};
template <typename T> using Owned = std::unique_ptr<T, Destroyer<T>>;

// Cuts at each semicolon and leaves the semicolons out. "a;b;" gives "a" and "b" with start at 4,
// the text's size. "a;b" gives "a" alone and fails the check, because start stops at 2 of 3. Empty
// text gives no ids and passes.
std::vector<std::wstring> splitIds(const std::wstring& text) {
  std::vector<std::wstring> ids;
  size_t start = 0;
  for (size_t semicolon; (semicolon = text.find(L';', start)) != std::wstring::npos; start = semicolon + 1)
    ids.push_back(text.substr(start, semicolon - start));
  EXPECT_EQ(start, text.size()) << "every id ends with ';'";
  return ids;
}

// A raw 4 × 2 RGB8 texture in memory: its bytes count 0, 1, 2, …
struct RawTexture {
  // Byte i holds i * 7 + 1, so the values run 1, 8, 15 up to 162 without wrapping. All differ, so
  // a swapped or shifted byte shows, and none equals the 0xEE that the tests use as filler.
  RawTexture() {
    for (size_t i = 0; i < mPixels.size(); ++i)
      mPixels[i] = static_cast<uint8_t>(i * 7 + 1);
  }
  // The query describes the 24 bytes: 4 × 2 pixels of 3 bytes each. The URI points into this
  // object, so the object must outlive it, and a copy of the object needs a URI of its own.
  std::wstring uri() const { return memoryURI(mPixels.data(), mPixels.size(), L".raw?width=4&height=2&format=3"); }
  std::array<uint8_t, 24> mPixels{};
};

// Starts the runtime once for the suite rather than per test. The handle and the log recorder are
// static because the suite-level functions that use them are static.
class InformationEntryPoints : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // Registered before init, so messages from start-up reach the recorder as well.
    ASSERT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&sLog));
    // Keeps the characters alive that paths points to during the init call.
    const std::wstring folder = util::toUTF16FromOSNarrow(VRD_TEST_RECORDER_FOLDER);
    const wchar_t* paths[] = {folder.c_str()};
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    sHandle = vrd::init(paths, 1, vrd::LOG_WARNING, &status);
    ASSERT_EQ(vrd::STATUS_OK, status);
  }
  static void TearDownTestSuite() {
    // Null when init failed. The handle goes first and the log handler after it, so the recorder
    // is still registered while the runtime shuts down.
    if (sHandle != nullptr)
      sHandle->destroy();
    sHandle = nullptr;
    (void)vrd::removeLogHandler(&sLog);
  }
  // Drops lines from start-up and earlier tests, so a line found later was logged by the current
  // test.
  void SetUp() override { sLog.clear(); }

  // Runs the two-call protocol of the list functions. The first call passes no buffer and learns
  // the needed size, the second fills a buffer of exactly that size. The size counts the NUL: for
  // "a;b;" it is 5, while the text has 4 characters.
  static std::wstring list(const std::function<wchar_t*(wchar_t*, size_t*, vrd::Status*)>& entry) {
    size_t size = 0;
    vrd::Status status = vrd::STATUS_OK;
    entry(nullptr, &size, &status);
    EXPECT_EQ(vrd::STATUS_STRING_TRUNCATED, status);
    std::vector<wchar_t> buffer(size, L'#');
    size_t capacity = buffer.size();
    // The entry point answers the caller's own buffer, and it reports the same size on success as
    // it did when asked without a buffer.
    EXPECT_EQ(buffer.data(), entry(buffer.data(), &capacity, &status));
    EXPECT_EQ(vrd::STATUS_OK, status);
    EXPECT_EQ(size, capacity);
    const std::wstring text(buffer.data());
    EXPECT_EQ(size, text.size() + 1);
    return text;
  }

  static LineRecorder sLog;
  static const vrd::Object* sHandle;
};

LineRecorder InformationEntryPoints::sLog;
const vrd::Object* InformationEntryPoints::sHandle = nullptr;

// Test that the ids of both lists come in id order, each ending with ';', that
// the needed size counts wchar_t, and that every listed id has a description
// of its own kind.
TEST_F(InformationEntryPoints, ListsIdsInOrderAndDescribesEach) {
  const std::vector<std::wstring> encoders = splitIds(list(vrd::listEncoderIds));
  const std::vector<std::wstring> decoders = splitIds(list(vrd::listDecoderIds));
  ASSERT_FALSE(encoders.empty());
  ASSERT_FALSE(decoders.empty());
  // Compares strings by their character values, so the expected order does not depend on a locale.
  EXPECT_TRUE(std::is_sorted(encoders.begin(), encoders.end()));
  EXPECT_TRUE(std::is_sorted(decoders.begin(), decoders.end()));
  // This id comes from the plug-in folder given to init, so finding it shows that the folder was
  // loaded.
  EXPECT_NE(std::find(encoders.begin(), encoders.end(), kRecorder), encoders.end());

  for (const std::wstring& id : encoders) {
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    const Owned<const vrd::EncoderInfo> info(vrd::createEncoderInfo(id.c_str(), &status));
    // Ends the test on null, because the id check below dereferences the pointer.
    ASSERT_NE(nullptr, info) << util::toUTF8FromUTF16(id);
    EXPECT_EQ(vrd::STATUS_OK, status);
    EXPECT_EQ(id, info->getID());
  }
  for (const std::wstring& id : decoders) {
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    const Owned<const vrd::DecoderInfo> info(vrd::createDecoderInfo(id.c_str(), &status));
    ASSERT_NE(nullptr, info) << util::toUTF8FromUTF16(id);
    EXPECT_EQ(vrd::STATUS_OK, status);
    EXPECT_EQ(id, info->getID());
  }

  // A short buffer keeps the needed size and ends in NUL.
  size_t size = 0;
  // Learns the full size to compare with. The status argument is optional and left out here.
  vrd::listEncoderIds(nullptr, &size);
  // Four characters cannot hold the list, since the recorder's id alone is longer.
  std::vector<wchar_t> small(4, L'#');
  size_t capacity = small.size();
  vrd::Status status = vrd::STATUS_OK;
  vrd::listEncoderIds(small.data(), &capacity, &status);
  EXPECT_EQ(vrd::STATUS_STRING_TRUNCATED, status);
  // The capacity of 4 passed in has been replaced by the full size, so a host can allocate and
  // call again after a truncated answer.
  EXPECT_EQ(size, capacity);
  EXPECT_EQ(L'\0', small[3]);
}

// Test that an unknown id answers null with the manager's status and the
// error frame's two lines.
TEST_F(InformationEntryPoints, UnknownIdsAnswerNullWithTheirStatus) {
  // Starts as success, so the status expected below must have been written by the call.
  vrd::Status status = vrd::STATUS_OK;
  EXPECT_EQ(nullptr, vrd::createEncoderInfo(L"nope", &status));
  EXPECT_EQ(vrd::STATUS_ENCODER_NOT_FOUND, status);
  // A copy taken before the further failing calls below log lines of their own.
  const std::vector<std::wstring> lines = sLog.lines();
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), L"vrd::createEncoderInfo failed, exception caught: 'Encoder not found.'"),
      lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), L"Status code = 20 = Encoder not found."), lines.end());

  EXPECT_EQ(nullptr, vrd::createDecoderInfo(L"nope", &status));
  EXPECT_EQ(vrd::STATUS_DECODER_NOT_FOUND, status);
  // A null id gets the same status as an unknown one here, whereas encodeTexture answers a null
  // encoder id with STATUS_UNSPECIFIED_ERROR.
  EXPECT_EQ(nullptr, vrd::createEncoderInfo(nullptr, &status));
  EXPECT_EQ(vrd::STATUS_ENCODER_NOT_FOUND, status);
}

// Test that a rule file's description comes from its annotations, that a
// second request with the same cache decodes nothing, and that a URI no
// adaptor handles answers null with 1.
TEST_F(InformationEntryPoints, DescribesRuleFileOncePerCache) {
  // Read in binary mode so that the compiled rule file reaches the decoder byte for byte.
  std::ifstream in(VRD_TEST_SOURCE_DIR "/data/srb/Simple.srb", std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened yields no bytes, so this stops the test before a URI for an empty
  // block is made.
  ASSERT_FALSE(bytes.empty());
  const std::wstring uri = memoryURI(bytes.data(), bytes.size(), L".srb");

  // Declared before the info objects, so it is destroyed after them.
  CountingCache cache;
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const Owned<const vrd::RuleFileInfo> info(vrd::createRuleFileInfo(uri.c_str(), &cache, &status));
  ASSERT_NE(nullptr, info);
  EXPECT_EQ(vrd::STATUS_OK, status);
  ASSERT_EQ(1u, info->getNumAttributes());
  EXPECT_STREQ(L"Default$height", info->getAttribute(0)->getName());
  std::vector<std::wstring> rules;
  // Set again at each "$StartRule" annotation from the name of the rule that carries it. If
  // several rules carried one, the last would decide.
  bool startRuleMarked = false;
  for (size_t i = 0; i < info->getNumRules(); ++i) {
    rules.push_back(info->getRule(i)->getName());
    for (size_t a = 0; a < info->getRule(i)->getNumAnnotations(); ++a)
      if (std::wstring(info->getRule(i)->getAnnotation(a)->getName()) == L"$StartRule")
        startRuleMarked = rules.back() == L"Default$Lot";
  }
  // The test fixes which rules exist, not the order in which they are listed.
  std::sort(rules.begin(), rules.end());
  EXPECT_EQ((std::vector<std::wstring>{L"Default$Lot", L"Default$Mass", L"Default$Small"}), rules);
  EXPECT_TRUE(startRuleMarked);

  const int inserts = cache.mInserts;
  // Without this, a request that ignored the cache would also pass the equality check below.
  EXPECT_GT(inserts, 0);
  const Owned<const vrd::RuleFileInfo> again(vrd::createRuleFileInfo(uri.c_str(), &cache, &status));
  ASSERT_NE(nullptr, again);
  // The second request makes a new object even though the decoded content is reused, so each owner
  // destroys its own.
  EXPECT_NE(info.get(), again.get());
  EXPECT_EQ(inserts, cache.mInserts);
  EXPECT_EQ(info->getNumRules(), again->getNumRules());

  EXPECT_EQ(nullptr, vrd::createRuleFileInfo(L"zzz:x", &cache, &status));
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, status);
}

// Test the metadata and pixels of a raw texture, the short buffer that stays
// untouched, and null arguments.
TEST_F(InformationEntryPoints, TextureMetadataAndPixels) {
  const RawTexture raw;
  const std::wstring uri = raw.uri();
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  // A null cache is accepted here, and the metadata is still produced.
  const Owned<const vrd::AttributeMap> metadata(vrd::createTextureMetadata(uri.c_str(), nullptr, &status));
  ASSERT_NE(nullptr, metadata);
  EXPECT_EQ(vrd::STATUS_OK, status);
  EXPECT_EQ(4, metadata->getInt(L"width"));
  EXPECT_EQ(2, metadata->getInt(L"height"));
  EXPECT_STREQ(L"RGB8", metadata->getString(L"format"));

  CountingCache cache;
  // Runs the same checks without and with a cache. The casts give both list elements one pointer
  // type, which the loop needs to deduce the list.
  for (vrd::Cache* c : {static_cast<vrd::Cache*>(nullptr), static_cast<vrd::Cache*>(&cache)}) {
    std::vector<uint8_t> buffer(24, 0xEE);
    EXPECT_EQ(vrd::STATUS_OK, vrd::getTexturePixeldata(uri.c_str(), buffer.data(), buffer.size(), c));
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), raw.mPixels.begin()));
    // The vector has 24 bytes but the call is told 23, one less than the pixels need. All 24 must
    // keep the filler, so nothing may be copied before the size is checked.
    std::vector<uint8_t> shorter(24, 0xEE);
    EXPECT_EQ(vrd::STATUS_BUFFER_TO_SMALL, vrd::getTexturePixeldata(uri.c_str(), shorter.data(), 23, c));
    EXPECT_EQ(std::vector<uint8_t>(24, 0xEE), shorter);
  }

  uint8_t byte = 0;
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, vrd::getTexturePixeldata(nullptr, &byte, 1));
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, vrd::getTexturePixeldata(uri.c_str(), nullptr, 24));
  EXPECT_EQ(nullptr, vrd::createTextureMetadata(nullptr, nullptr, &status));
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, status);
}

// Builds a map from what fill sets. The builder is destroyed on return, while the map goes on
// under its own owner.
Owned<const vrd::AttributeMap> makeMap(const std::function<void(vrd::AttributeMapBuilder&)>& fill) {
  const Owned<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  fill(*builder);
  return Owned<const vrd::AttributeMap>(builder->createAttributeMap());
}

// Returns the text block written by the recording encoder, or an empty string if there is none.
// The length comes from the block itself, so the text needs no terminator.
std::string recorded(const vrd::MemoryOutputCallbacks& out) {
  for (size_t i = 0; i < out.getNumBlocks(); ++i) {
    if (std::wstring(out.getBlockName(i)) == L"texture.txt") {
      size_t size = 0;
      const uint8_t* data = out.getBlock(i, &size);
      return std::string(reinterpret_cast<const char*>(data), size);
    }
  }
  return {};
}

// Test what the encoder receives: one texture of the metadata's size and
// format over a copy of the pixels at a ".raw" memory URI, with the optional
// metadata of the right type only.
TEST_F(InformationEntryPoints, EncodeTextureHandsOverOneTexture) {
  const RawTexture raw;
  const double offset[] = {1.5, 2.5};
  const auto metadata = makeMap([&](vrd::AttributeMapBuilder& b) {
    EXPECT_EQ(vrd::STATUS_OK, b.setString(L"format", L"RGB8"));
    EXPECT_EQ(vrd::STATUS_OK, b.setInt(L"width", 4));
    EXPECT_EQ(vrd::STATUS_OK, b.setInt(L"height", 2));
    EXPECT_EQ(vrd::STATUS_OK, b.setFloatArray(L"offset", offset, 2));
    EXPECT_EQ(vrd::STATUS_OK, b.setString(L"unit", L"m"));
    // This and projectionRef below have the wrong type on purpose: a string where an array is
    // expected, and a float where a string is. Both must end up with their defaults.
    EXPECT_EQ(vrd::STATUS_OK, b.setString(L"scale", L"not an array"));
    EXPECT_EQ(vrd::STATUS_OK, b.setFloat(L"projectionRef", 3.0));
  });
  const auto options = makeMap([](vrd::AttributeMapBuilder&) {});
  const Owned<vrd::MemoryOutputCallbacks> out(vrd::MemoryOutputCallbacks::create());
  ASSERT_EQ(vrd::STATUS_OK,
            vrd::encodeTexture(metadata.get(), raw.mPixels.data(), kRecorder, options.get(), out.get()));

  const std::string text = recorded(*out);
  std::string bytes;
  // Spells the pixels as two hexadecimal digits per byte, the form that the encoder's text uses:
  // 1, 8 and 15 become "01080f", and the last byte, 162, becomes "a2".
  for (uint8_t b : raw.mPixels) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", b);
    bytes += hex;
  }
  EXPECT_NE(text.find("contents=1\r\nwidth=4\r\nheight=2\r\nformat=3\r\nuri=memory://"), std::string::npos) << text;
  // The line ends right after ".raw", so this URI has no query; width, height and format appear as
  // separate lines.
  EXPECT_NE(text.find(".raw\r\nbytes=" + bytes + "\r\n"), std::string::npos) << text;
  // A texture always carries every metadata key: a skipped one keeps its
  // default.
  EXPECT_NE(text.find("offset=1.500000,2.500000,"), std::string::npos) << text;
  EXPECT_NE(text.find("unit=m\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("scale=1.000000,1.000000,1.000000,\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("projectionRef=\r\n"), std::string::npos) << text;
  // The texture owns a copy, not the host's block.
  EXPECT_EQ(text.find(util::toUTF8FromUTF16(memoryURI(raw.mPixels.data(), 24, L""))), std::string::npos);
}

// Test every refusal of encodeTexture, each against otherwise good arguments.
TEST_F(InformationEntryPoints, EncodeTextureRefusals) {
  const RawTexture raw;
  const auto options = makeMap([](vrd::AttributeMapBuilder&) {});
  // Shared by all calls of this test, so one check at the end covers every refusal.
  const Owned<vrd::MemoryOutputCallbacks> out(vrd::MemoryOutputCallbacks::create());
  struct Case {
    const char* what;
    std::function<void(vrd::AttributeMapBuilder&)> fill;
    vrd::Status expected;
  };
  // Returns a function that fills in complete metadata. The values are captured by copy because
  // the inner function runs after the outer call has returned.
  auto size = [](int32_t width, int32_t height, const wchar_t* format) {
    return [=](vrd::AttributeMapBuilder& b) {
      EXPECT_EQ(vrd::STATUS_OK, b.setString(L"format", format));
      EXPECT_EQ(vrd::STATUS_OK, b.setInt(L"width", width));
      EXPECT_EQ(vrd::STATUS_OK, b.setInt(L"height", height));
    };
  };
  // The last two rows test the byte limit. 46341 × 46341 is 2147488281, just over 2147483647.
  // 65536 × 8192 is 536870912 pixels, which fits, but 4 bytes each make 2147483648, one too many.
  // The pixel block holds 24 bytes, so the refusal has to come before pixels are read.
  const Case cases[] = {
      {"no height",
       [](vrd::AttributeMapBuilder& b) {
         EXPECT_EQ(vrd::STATUS_OK, b.setString(L"format", L"RGB8"));
         EXPECT_EQ(vrd::STATUS_OK, b.setInt(L"width", 4));
       },
       vrd::STATUS_KEY_NOT_FOUND},
      {"no format",
       [](vrd::AttributeMapBuilder& b) {
         EXPECT_EQ(vrd::STATUS_OK, b.setInt(L"width", 4));
         EXPECT_EQ(vrd::STATUS_OK, b.setInt(L"height", 2));
       },
       vrd::STATUS_KEY_NOT_FOUND},
      {"unknown format", size(4, 2, L"RGB16"), vrd::STATUS_UNKNOWN_FORMAT},
      {"zero width", size(0, 2, L"RGB8"), vrd::STATUS_ILLEGAL_VALUE},
      {"negative height", size(4, -2, L"RGB8"), vrd::STATUS_ILLEGAL_VALUE},
      {"beyond 2^31-1 bytes", size(46341, 46341, L"GREY8"), vrd::STATUS_ILLEGAL_VALUE},
      {"beyond with 4 bytes per pixel", size(65536, 8192, L"RGBA8"), vrd::STATUS_ILLEGAL_VALUE},
  };
  for (const Case& c : cases) {
    const auto metadata = makeMap(c.fill);
    EXPECT_EQ(c.expected, vrd::encodeTexture(metadata.get(), raw.mPixels.data(), kRecorder, options.get(), out.get()))
        << c.what;
  }
  // Accepted by the checks above, so the refusals from here on come from the other arguments.
  const auto good = makeMap(size(4, 2, L"RGB8"));
  EXPECT_EQ(vrd::STATUS_ENCODER_NOT_FOUND,
            vrd::encodeTexture(good.get(), raw.mPixels.data(), L"nope", options.get(), out.get()));
  const uint8_t* pixels = raw.mPixels.data();
  // Nulls one argument per round in parameter order: metadata, pixels, encoder id, options,
  // callbacks.
  for (int nulled = 0; nulled < 5; ++nulled) {
    EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR,
              vrd::encodeTexture(nulled == 0 ? nullptr : good.get(), nulled == 1 ? nullptr : pixels,
                                 nulled == 2 ? nullptr : kRecorder, nulled == 3 ? nullptr : options.get(),
                                 nulled == 4 ? nullptr : out.get()))
        << nulled;
  }
  EXPECT_EQ(0u, out->getNumBlocks());
}

} // namespace

namespace {

// Test that every entry point refuses before vrd::init with 34, leaving the
// list size untouched.
TEST(InformationEntryPointsBeforeInit, AnswerNotInitialized) {
  // Both functions share one signature, so their pointers fit one list.
  for (auto entry : {&vrd::listEncoderIds, &vrd::listDecoderIds}) {
    // An arbitrary value that must survive the call, unlike the truncated case, which writes the
    // needed size.
    size_t size = 77;
    vrd::Status status = vrd::STATUS_OK;
    wchar_t buffer[4] = L"abc";
    EXPECT_EQ(buffer, entry(buffer, &size, &status));
    EXPECT_EQ(vrd::STATUS_NOT_INITIALIZED, status);
    EXPECT_EQ(77u, size);
    EXPECT_STREQ(L"abc", buffer);
  }
  vrd::Status status = vrd::STATUS_OK;
  EXPECT_EQ(nullptr, vrd::createEncoderInfo(L"x", &status));
  EXPECT_EQ(vrd::STATUS_NOT_INITIALIZED, status);
  // Reset before each call; otherwise the status left by the previous call would satisfy the
  // check.
  status = vrd::STATUS_OK;
  EXPECT_EQ(nullptr, vrd::createDecoderInfo(L"x", &status));
  EXPECT_EQ(vrd::STATUS_NOT_INITIALIZED, status);
  status = vrd::STATUS_OK;
  EXPECT_EQ(nullptr, vrd::createRuleFileInfo(L"x", nullptr, &status));
  EXPECT_EQ(vrd::STATUS_NOT_INITIALIZED, status);
  status = vrd::STATUS_OK;
  EXPECT_EQ(nullptr, vrd::createTextureMetadata(L"x", nullptr, &status));
  EXPECT_EQ(vrd::STATUS_NOT_INITIALIZED, status);
  uint8_t byte = 0;
  EXPECT_EQ(vrd::STATUS_NOT_INITIALIZED, vrd::getTexturePixeldata(L"x", &byte, 1));
  // A null argument answers STATUS_UNSPECIFIED_ERROR while the runtime is up, so this status shows
  // that the runtime is checked before the arguments.
  EXPECT_EQ(vrd::STATUS_NOT_INITIALIZED, vrd::encodeTexture(nullptr, nullptr, nullptr, nullptr, nullptr));
}

} // namespace
