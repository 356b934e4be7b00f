//===- tests/core/adaptors/MemoryAdaptorTest.cpp - Streams over memory ----===//
#include "core/adaptors/MemoryAdaptor.h"

#include "core/decoders/CSVDecoder.h"
#include "core/logging/RecordingLogHandler.h"
#include "vrdx/StatusException.h"
#include "vrdx/Table.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <istream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::size_t kBlockSize = 100;

// A heap block of exactly 100 bytes holding 0, 1, …, 99, so that a read
// outside it shows under AddressSanitizer.
class MemoryAdaptorTest : public ::testing::Test {
protected:
  MemoryAdaptorTest() : mBlock(new uint8_t[kBlockSize]) {
    for (std::size_t i = 0; i < kBlockSize; ++i)
      mBlock[i] = static_cast<uint8_t>(i);
  }

  // The memory URI of the block with \p fragment (raw URI text) after "#".
  std::shared_ptr<vrdx::URI> uri(const std::wstring& fragment) const {
    const auto plain = vrdx::URIUtils::createMemoryURI(mBlock.get(), kBlockSize, L".bin");
    return fragment.empty() ? plain : vrdx::URI::create(plain->wstring() + L"#" + fragment);
  }

  // The bytes of a stream opened on \p fragment, read to the end.
  std::vector<uint8_t> read(const std::wstring& fragment) const {
    std::istream* stream = mAdaptor.createStream(uri(fragment));
    EXPECT_TRUE(stream != nullptr && stream->good());
    std::vector<uint8_t> bytes;
    if (stream != nullptr)
      bytes.assign(std::istreambuf_iterator<char>(*stream), std::istreambuf_iterator<char>());
    mAdaptor.destroyStream(stream);
    return bytes;
  }

  static std::vector<uint8_t> range(std::size_t first, std::size_t count) {
    std::vector<uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
      bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
  }

  std::unique_ptr<uint8_t[]> mBlock;
  vrdx::MemoryAdaptor mAdaptor;
};

} // namespace

// Test the windows that the fragments select, read by the rules of std::stoi.
TEST_F(MemoryAdaptorTest, Windows) {
  struct Case {
    const wchar_t* fragment;
    std::size_t first;
    std::size_t count;
  };
  const Case cases[] = {
      {L"", 0, 100},
      {L"off=10&len=20", 10, 20},
      {L"off=90&len=20", 90, 10},
      {L"off=10&len=-1", 10, 90},
      {L"off=%2010&len=20x", 10, 20}, // " 10": leading white space and trailing characters
      {L"len=20&off=10", 10, 20},
      {L"off=+5&len=2147483647", 5, 95},
      {L"off=0&len=0", 0, 0},
      {L"off=99&len=7", 99, 1},
      {L"off=100&len=5", 100, 0}, // a window at the very end is empty
  };
  for (const Case& c : cases)
    EXPECT_EQ(read(c.fragment), range(c.first, c.count)) << std::string(c.fragment, c.fragment + wcslen(c.fragment));
}

// Test that a stream is seekable within its window and that streams over one block are independent.
TEST_F(MemoryAdaptorTest, StreamsAreSeekableAndIndependent) {
  std::istream* window = mAdaptor.createStream(uri(L"off=10&len=20"));
  std::istream* whole = mAdaptor.createStream(uri(L""));
  ASSERT_TRUE(window && whole);
  window->seekg(0, std::ios::end);
  EXPECT_EQ(window->tellg(), std::streampos(20));
  window->seekg(5);
  EXPECT_EQ(window->get(), 15);
  whole->seekg(0, std::ios::end);
  EXPECT_EQ(whole->tellg(), std::streampos(100));
  whole->seekg(-1, std::ios::end);
  EXPECT_EQ(whole->get(), 99);
  EXPECT_EQ(window->get(), 16);
  window->seekg(0, std::ios::end);
  EXPECT_EQ(window->get(), std::char_traits<char>::eof());
  mAdaptor.destroyStream(window);
  mAdaptor.destroyStream(whole);
  EXPECT_EQ(mBlock[10], 10); // the block is untouched
}

// Test that fragments without integer values, or with a window starting outside the block, are refused with status 16
// and one error line.
TEST_F(MemoryAdaptorTest, InvalidFragments) {
  const std::wstring offLine = L"Invalid URI fragments, expected 'off' with integer value.";
  const std::wstring lenLine = L"Invalid URI fragments, expected 'len' with integer value.";
  const std::pair<const wchar_t*, std::wstring> cases[] = {
      {L"len=20", offLine},
      {L"off=abc&len=5", offLine},
      {L"off=&len=5", offLine},
      {L"off=99999999999&len=1", offLine},
      {L"off=10&len=x", lenLine},
      {L"off=10", lenLine},
      {L"off=10&len=99999999999", lenLine},
      {L"off=-1&len=5", offLine},  // before the block
      {L"off=101&len=1", offLine}, // beyond the block
      {L"x=1", offLine},
  };
  vrdtest::RecordingLogHandler handler;
  vrdtest::ScopedLogHandler scoped(handler, vrd::LOG_INFO);
  for (const auto& [fragment, line] : cases) {
    SCOPED_TRACE(std::string(fragment, fragment + wcslen(fragment)));
    handler.clear();
    try {
      std::istream* stream = mAdaptor.createStream(uri(fragment));
      mAdaptor.destroyStream(stream);
      ADD_FAILURE() << "no exception";
    } catch (const vrdx::StatusException& e) {
      EXPECT_EQ(e.getStatus(), vrd::STATUS_INVALID_URI);
      EXPECT_STREQ(e.what(), "Invalid URI.");
    }
    const auto records = handler.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, line);
    EXPECT_EQ(records[0].level, vrd::LOG_ERROR);
  }
}

// Test that a URI that is no valid memory URI fails with the memory-URI parser's message.
TEST_F(MemoryAdaptorTest, InvalidMemoryURIs) {
  const std::pair<const wchar_t*, const char*> cases[] = {
      {L"file:/data/a.csv", "cannot parse memory URI"},
      {L"memory:///10.csv", "memory URI: address must not be empty"},
      {L"memory://xyz/10.csv", "memory URI: address must not contain non-hex characters"},
      {L"memory://1f/.csv", "memory URI: memory block size must not be empty"},
  };
  for (const auto& [text, message] : cases) {
    try {
      mAdaptor.destroyStream(mAdaptor.createStream(vrdx::URI::create(text)));
      ADD_FAILURE() << "no exception for " << message;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), message);
    }
  }
}

// Test that destroying a null stream does nothing.
TEST_F(MemoryAdaptorTest, DestroyNullStream) {
  mAdaptor.destroyStream(nullptr);
  EXPECT_EQ(mAdaptor.getExtensionType(), vrdx::Extension::ET_STREAM_ADAPTOR);
  EXPECT_EQ(mAdaptor.getContentType(), vrd::CT_UNDEFINED);
}

// Test that a decoder reads a window of a block through the adaptor's stream.
TEST_F(MemoryAdaptorTest, DecodesAWindow) {
  const char csv[] = "junk|a;b\n1;2|junk";
  const auto base = vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(csv), sizeof(csv) - 1, L".csv");
  const auto windowURI = vrdx::URI::create(base->wstring() + L"#off=5&len=7");
  std::istream* stream = mAdaptor.createStream(windowURI);
  ASSERT_TRUE(stream);
  vrdx::CSVDecoder decoder;
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::wstring warnings;
  decoder.decode(results, *stream, nullptr, windowURI->wstring(), nullptr, warnings);
  mAdaptor.destroyStream(stream);
  ASSERT_EQ(results.size(), 1u);
  const auto table = std::dynamic_pointer_cast<vrdx::Table>(results[0]);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->getNumRows(), 2u);
  EXPECT_EQ(table->getNumColumns(), 2u);
  EXPECT_EQ(*(*table->getStringCells())[3], L"2");
}

// Test the identity of the memory adaptor's factory and which schemes it handles.
TEST(MemoryAdaptorFactory, IdentityAndSchemes) {
  const vrdx::MemoryAdaptorFactory factory;
  EXPECT_EQ(factory.getID(), L"com.ostrell.vrd.core.MemoryAdaptor");
  EXPECT_EQ(factory.getName(), L"Memory Block Adaptor");
  EXPECT_EQ(factory.getDescription(), L"Reads data in memory into a stream for decoding.");
  EXPECT_EQ(factory.getExtensionType(), vrdx::Extension::ET_STREAM_ADAPTOR);
  EXPECT_EQ(factory.getContentType(), vrd::CT_UNDEFINED);
  EXPECT_EQ(factory.getMerit(), 1.0f);
  std::unique_ptr<vrdx::Extension> adaptor(factory.create());
  EXPECT_TRUE(dynamic_cast<vrdx::MemoryAdaptor*>(adaptor.get()));

  EXPECT_TRUE(factory.canHandleURI(vrdx::URI::create(L"memory://1f/20.txt")));
  EXPECT_TRUE(factory.canHandleURI(vrdx::URI::create(L"memory://1f/20.txt#off=1&len=2")));
  EXPECT_FALSE(factory.canHandleURI(vrdx::URI::create(L"Memory://1f/20.txt")));
  EXPECT_FALSE(factory.canHandleURI(vrdx::URI::create(L"MEMORY://1f/20.txt")));
  EXPECT_FALSE(factory.canHandleURI(vrdx::URI::create(L"file:/data/a.txt")));
  EXPECT_FALSE(factory.canHandleURI(vrdx::URI::create(L"memorys://1f/20.txt")));
  EXPECT_FALSE(factory.canHandleURI(nullptr));
}
