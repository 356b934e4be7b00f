//===- tests/core/extensions/StreamAdaptorResolveTest.cpp - Default resolve ===//
#include "core/extensions/FakeFactories.h"
#include "core/logging/RecordingLogHandler.h"

#include "core/extensions/ExtensionManagerImpl.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/ResolveMap.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vrdtest::FakeDecoder;
using vrdtest::FakeFactory;
using vrdtest::FakeStreamAdaptor;
using vrdtest::RecordingLogHandler;
using vrdtest::ScopedLogHandler;
using vrdx::Extension;

// A published manager with one string decoder (throwing when asked to) and
// an adaptor of the given mode that counts returned streams.
class ResolveFixture : public ::testing::Test {
protected:
  void SetUp() override { vrdx::ExtensionManager::setInstance(&mManager); }

  void addDecoder(bool throws) {
    auto* factory = new FakeFactory(L"string.decoder", Extension::ET_DECODER, vrd::CT_STRING);
    factory->makeExtension = [throws] { return new FakeDecoder(vrd::CT_STRING, throws); };
    mManager.addFactory(factory);
  }

  // Runs resolve and answers the text of a std::runtime_error, or "".
  std::string resolve(FakeStreamAdaptor::Mode mode, const std::wstring& key, const vrdx::ResolveMap* map,
                      vrd::ContentType type = vrd::CT_STRING) {
    const FakeStreamAdaptor adaptor(mode, mDestroyed, mOpened);
    std::vector<std::shared_ptr<vrdx::Content>> results;
    try {
      adaptor.resolve(results, nullptr, key, type, map, mWarnings);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }

  vrdx::ExtensionManagerImpl mManager;
  int mDestroyed = 0;
  std::wstring mOpened;
  std::wstring mWarnings;
};

struct MapDeleter {
  void operator()(const vrd::ResolveMap* map) const { map->destroy(); }
};

std::unique_ptr<const vrd::ResolveMap, MapDeleter> mapWith(const wchar_t* key, const wchar_t* value) {
  std::unique_ptr<vrd::ResolveMapBuilder, void (*)(vrd::ResolveMapBuilder*)> builder(
      vrd::ResolveMapBuilder::create(), [](vrd::ResolveMapBuilder* b) { b->destroy(); });
  EXPECT_EQ(vrd::STATUS_OK, builder->addEntry(key, value, true));
  return std::unique_ptr<const vrd::ResolveMap, MapDeleter>(builder->createResolveMap());
}

// Test that a mapped key opens the mapped URI and other keys, or a null map, are parsed as URIs.
TEST_F(ResolveFixture, KeyThroughMapOrParsed) {
  addDecoder(false);
  const auto map = mapWith(L"asset", L"file:/mapped/a.txt");
  const auto* extensionMap = dynamic_cast<const vrdx::ResolveMap*>(map.get());
  ASSERT_NE(nullptr, extensionMap);

  EXPECT_EQ("", resolve(FakeStreamAdaptor::Mode::GOOD, L"asset", extensionMap));
  EXPECT_EQ(L"file:/mapped/a.txt", mOpened);
  EXPECT_EQ("", resolve(FakeStreamAdaptor::Mode::GOOD, L"file:/other/b.txt", extensionMap));
  EXPECT_EQ(L"file:/other/b.txt", mOpened);
  EXPECT_EQ("", resolve(FakeStreamAdaptor::Mode::GOOD, L"file:/plain/c.txt", nullptr));
  EXPECT_EQ(L"file:/plain/c.txt", mOpened);
  EXPECT_EQ(3, mDestroyed);
  // The decoder saw the key, not the URI, and the stream's bytes.
  EXPECT_EQ(L"asset=bytesfile:/other/b.txt=bytesfile:/plain/c.txt=bytes", mWarnings);
}

// Test that a null or failed stream is logged and thrown, and a failed one still given back.
TEST_F(ResolveFixture, InvalidStream) {
  addDecoder(false);
  RecordingLogHandler handler;
  const ScopedLogHandler scope(handler);
  const std::string expected = "StreamAdaptor::resolve() : invalid stream, cannot decode uri 'file:/x/a.txt'";
  EXPECT_EQ(expected, resolve(FakeStreamAdaptor::Mode::NULL_STREAM, L"file:/x/a.txt", nullptr));
  EXPECT_EQ(0, mDestroyed);
  EXPECT_EQ(expected, resolve(FakeStreamAdaptor::Mode::FAILED_STREAM, L"file:/x/a.txt", nullptr));
  EXPECT_EQ(1, mDestroyed);

  const std::wstring logged = L"StreamAdaptor::resolve() : invalid stream, cannot decode uri 'file:/x/a.txt'";
  const std::vector<RecordingLogHandler::Record> records = handler.records();
  ASSERT_EQ(2u, records.size());
  for (const RecordingLogHandler::Record& record : records) {
    EXPECT_EQ(logged, record.text);
    EXPECT_EQ(vrd::LOG_ERROR, record.level);
  }
}

// Test that the stream is given back exactly once when the decoder choice or decode throws.
TEST_F(ResolveFixture, StreamReturnedWhenDecodingFails) {
  EXPECT_EQ("could not find a decoder which matches content type 'string' and can handle the uri 'file:/a.txt'",
            resolve(FakeStreamAdaptor::Mode::GOOD, L"file:/a.txt", nullptr));
  EXPECT_EQ(1, mDestroyed);
  addDecoder(true);
  EXPECT_EQ("decode failed on purpose", resolve(FakeStreamAdaptor::Mode::GOOD, L"file:/a.txt", nullptr));
  EXPECT_EQ(2, mDestroyed);
}

} // namespace
