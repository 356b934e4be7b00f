//===- tests/codecs/common/OutputStreamsTest.cpp - Streams over callbacks --===//
//
// The wide output stream against callbacks that record every call, and the
// adaptor stream against the core's memory adaptor, a test adaptor and the
// adaptors plug-in's file adaptor.
//
//===----------------------------------------------------------------------===//
#include "codecs/common/OutputStreams.h"

#include "RecordingOutputCallbacks.h"
#include "core/logging/RecordingLogHandler.h"
#include "support/TestLocales.h"

#include "util/StringConversion.h"
#include "vrd/Init.h"
#include "vrd/Object.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/StatusException.h"
#include "vrdx/StreamAdaptor.h"
#include "vrdx/StreamAdaptorFactory.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include "support/BuildTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using WideStream = common::SimpleOutputCallbackOStream<wchar_t, 1>;
constexpr size_t kPutArea = 8388607;

// Test when the buffer reaches the host: never for no output, once at the end
// for a full put area, twice one character later; long output arrives whole.
TEST(OutputStreams, WritesOnlyWhenFullOrAtTheEnd) {
  const struct {
    size_t chars;
    std::vector<size_t> writes;
  } cases[] = {
      {0, {}},
      {5, {5}},
      {kPutArea, {kPutArea}},
      {kPutArea + 1, {kPutArea, 1}},
      {2 * kPutArea + 3, {kPutArea, kPutArea, 3}},
  };
  for (const auto& c : cases) {
    vrdtest::RecordingOutputCallbacks callbacks;
    callbacks.keepTexts = false;
    {
      WideStream os(&callbacks, 7);
      const std::wstring chunk(4096, L'x');
      for (size_t left = c.chars; left > 0;) {
        const size_t n = std::min(left, chunk.size());
        os.write(chunk.data(), static_cast<std::streamsize>(n));
        left -= n;
      }
      if (c.chars == kPutArea) {
        EXPECT_TRUE(callbacks.textSizes.empty()); // nothing before the end
      }
    }
    EXPECT_EQ(c.writes, callbacks.textSizes) << c.chars;
  }
}

// Test that positions flush first and come from the host, that a failing host
// write shows as a bad stream, and that NULs never cut the text short.
TEST(OutputStreams, PositionsFailuresAndNuls) {
  {
    vrdtest::RecordingOutputCallbacks callbacks;
    callbacks.position = 40;
    WideStream os(&callbacks, 7);
    os << L"abc";
    EXPECT_EQ(43, static_cast<std::streamoff>(os.tellp()));
    os << L"de";
    os.seekp(-2, std::ios_base::cur);
    os.seekp(3);
    EXPECT_EQ((std::vector<std::wstring>{L"write abc", L"seek 0 1", L"tell", L"write de", L"seek -2 1", L"tell",
                                         L"seek 3 0", L"tell"}),
              callbacks.calls);
  }
  {
    vrdtest::RecordingOutputCallbacks callbacks;
    WideStream os(&callbacks, 7);
    os << L"ab" << L'\0' << L"cd";
    os.put(L'\0');
    os << L"\0e"; // a C string ends at its NUL: nothing
    os.write(L"\0\0f\0", 4);
    os.flush();
    EXPECT_TRUE(os.good());
    std::wstring received;
    for (const auto& t : callbacks.texts)
      received += t;
    EXPECT_EQ(L"abcdf", received);
  }
  {
    vrdtest::RecordingOutputCallbacks callbacks;
    callbacks.writeStatus = vrd::STATUS_FILE_WRITE_FAILED;
    vrdtest::RecordingLogHandler handler;
    vrdtest::ScopedLogHandler scoped(handler);
    {
      WideStream os(&callbacks, 7);
      os << L"lost";
      os.flush();
      EXPECT_TRUE(os.bad());
      os.clear();
      os << L"also lost"; // the destructor's last write fails too
    }
    EXPECT_EQ((std::vector<std::wstring>{L"SimpleOutputCallbackStreamBuf: the last write failed: Could not write to "
                                         L"file."}),
              handler.texts());
  }
  {
    vrdtest::RecordingOutputCallbacks callbacks;
    WideStream os(&callbacks, 7);
    EXPECT_THROW(os.rdbuf()->pubseekoff(0, static_cast<std::ios_base::seekdir>(7)), std::runtime_error);
  }
}

// Test that numbers ignore the host's locale: a grouping facet and the German
// locale both write "0.5 1234567".
TEST(OutputStreams, NumbersInTheClassicLocale) {
  struct GroupingWide : std::numpunct<wchar_t> {
    wchar_t do_decimal_point() const override { return L','; }
    wchar_t do_thousands_sep() const override { return L'.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  for (const std::locale& locale : {std::locale(std::locale::classic(), new GroupingWide), *german}) {
    vrdtest::ScopedGlobalLocale scoped(locale);
    vrdtest::RecordingOutputCallbacks callbacks;
    {
      WideStream os(&callbacks, 7);
      os << 0.5 << L' ' << 1234567;
    }
    EXPECT_EQ(std::vector<std::wstring>{L"0.5 1234567"}, callbacks.texts);
  }
}

// An adaptor for the scheme "fails" that answers null, a stream that failed
// or (for "/good") a good one, counting what it hands out and gets back.
struct AdaptorCounts {
  int created = 0;
  int destroyed = 0;
};
AdaptorCounts gAdaptorCounts;

class FailingAdaptor : public vrdx::StreamAdaptor {
public:
  std::istream* createStream(const std::shared_ptr<vrdx::URI>& uri) const override {
    if (uri->getPath() == L"/null")
      return nullptr;
    ++gAdaptorCounts.created;
    auto* stream = new std::istringstream("x");
    if (uri->getPath() != L"/good")
      stream->setstate(std::ios_base::failbit);
    return stream;
  }
  void destroyStream(std::istream* stream) const override {
    ++gAdaptorCounts.destroyed;
    delete stream;
  }
  static const std::wstring& id() {
    static const std::wstring text = L"test.FailingAdaptor";
    return text;
  }
};

class FailingAdaptorFactory : public vrdx::StreamAdaptorFactory {
public:
  vrdx::Extension* create() const override { return new FailingAdaptor; }
  const std::wstring& getID() const override { return FailingAdaptor::id(); }
  const std::wstring& getName() const override { return FailingAdaptor::id(); }
  const std::wstring& getDescription() const override { return FailingAdaptor::id(); }
  bool canHandleURI(std::shared_ptr<vrdx::URI> uri) const override { return uri->getScheme() == L"fails"; }
};

// Test opening nested resources: memory bytes read and given back; null,
// failed and throwing adaptors give the log line and status 8; a scheme that
// no adaptor handles passes the manager's exception.
TEST(OutputStreams, AdaptorStream) {
  const std::wstring plugins = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
  const wchar_t* paths[] = {plugins.c_str()};
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const vrd::Object* handle = vrd::init(paths, 1, vrd::LOG_WARNING, &status);
  ASSERT_EQ(vrd::STATUS_OK, status);
  vrdx::ExtensionManager::instance().addFactory(new FailingAdaptorFactory);

  const std::string bytes = "nested bytes";
  {
    const auto uri =
        vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), L".bin");
    common::AdaptorStream in(uri);
    std::string read((std::istreambuf_iterator<char>(in.stream())), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, read);
  }

  gAdaptorCounts = {};
  {
    common::AdaptorStream in(vrdx::URI::create(L"fails:/good"));
    EXPECT_EQ('x', in.stream().get());
    EXPECT_EQ(0, gAdaptorCounts.destroyed);
  }
  EXPECT_EQ(1, gAdaptorCounts.created);
  EXPECT_EQ(1, gAdaptorCounts.destroyed);

  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::wstring missing = L"file:" + (folder / "vrd-no-such-file-4711.png").wstring();
  const std::wstring directory = L"file:" + folder.wstring();
  const struct {
    std::wstring uri;
    int created;
  } failures[] = {
      {L"fails:/null", 0},
      {L"fails:/bad", 1},
      {missing, 0},
      {directory, 0},
  };
  for (const auto& f : failures) {
    gAdaptorCounts = {};
    vrdtest::RecordingLogHandler handler;
    vrdtest::ScopedLogHandler scoped(handler);
    const auto uri = vrdx::URI::create(f.uri);
    try {
      common::AdaptorStream in(uri);
      ADD_FAILURE() << "opened " << uri->string();
    } catch (const vrdx::StatusException& e) {
      EXPECT_EQ(vrd::STATUS_COULD_NOT_OPEN_FILE, e.getStatus());
    }
    EXPECT_EQ(std::vector<std::wstring>{L"Could not open stream for " + uri->wstring()}, handler.texts());
    EXPECT_EQ(f.created, gAdaptorCounts.created) << uri->string();
    EXPECT_EQ(f.created, gAdaptorCounts.destroyed) << uri->string();
  }
  EXPECT_THROW(common::AdaptorStream(vrdx::URI::create(L"nobody:/x")), std::invalid_argument);
  handle->destroy();
}

// The byte form: callbacks that also keep the bytes they were given.
using ByteStream = common::SimpleOutputCallbackOStream<char, 1>;

class ByteRecordingCallbacks : public vrdtest::RecordingOutputCallbacks {
public:
  std::string bytes;
  vrd::Status write(uint64_t handle, const uint8_t* data, size_t size) override {
    bytes.append(reinterpret_cast<const char*>(data), size);
    return RecordingOutputCallbacks::write(handle, data, size);
  }
  using RecordingOutputCallbacks::write;
};

// Pending bytes reach the host before every seek and tell; tellp answers
// the host's position; bytes, NULs included, travel unchanged.
TEST(OutputStreamsBytes, FlushesBeforePositionsAndKeepsBytes) {
  ByteRecordingCallbacks callbacks;
  callbacks.position = 42;
  std::string expected;
  {
    ByteStream os(&callbacks, 7, 64);
    const char first[10] = {'a', 0, 'b', 0, 0, 'c', '\xff', 0, 'd', 0};
    os.write(first, 10);
    EXPECT_EQ(os.tellp(), std::streampos(42));
    os.write("12345", 5);
    expected.assign(first, 10);
    expected += "12345";
  }
  EXPECT_EQ(callbacks.calls,
            (std::vector<std::wstring>{L"write 7 bytes 10", L"seek 0 1", L"tell", L"write 7 bytes 5"}));
  EXPECT_EQ(callbacks.bytes, expected);
}

// The put area is one byte shorter than the buffer, whatever its size.
TEST(OutputStreamsBytes, PutAreaIsOneByteShorterThanTheBuffer) {
  ByteRecordingCallbacks callbacks;
  {
    ByteStream os(&callbacks, 7, 16);
    const std::string text(40, 'x');
    os.write(text.data(), 40);
  }
  EXPECT_EQ(callbacks.calls,
            (std::vector<std::wstring>{L"write 7 bytes 15", L"write 7 bytes 15", L"write 7 bytes 10"}));
  // The size the Alembic archive uses: one write of the whole buffer's size
  // reaches the host as 268,435,455 bytes first.
  vrdtest::RecordingOutputCallbacks big;
  {
    ByteStream os(&big, 7);
    const std::string text(268435456, 'y');
    os.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  EXPECT_EQ(big.calls, (std::vector<std::wstring>{L"write 7 bytes 268435455", L"write 7 bytes 1"}));
}

// A refused write: overflow answers end-of-file and the stream goes bad
// and takes nothing more; a flush failing inside a seek or a tell fails
// that seek (the stream's failbit), never a silent success.
TEST(OutputStreamsBytes, RefusedWritesFailTheStream) {
  {
    ByteRecordingCallbacks callbacks;
    callbacks.writeStatus = vrd::STATUS_FILE_WRITE_FAILED;
    ByteStream os(&callbacks, 7, 8);
    os.write("0123456789", 10);
    EXPECT_TRUE(os.bad());
    os.write("abc", 3);
    EXPECT_EQ(callbacks.calls, (std::vector<std::wstring>{L"write 7 bytes 7"}));
    EXPECT_EQ(os.buffer().firstFailure(), vrd::STATUS_FILE_WRITE_FAILED);
  }
  {
    ByteRecordingCallbacks callbacks;
    ByteStream os(&callbacks, 7, 64);
    os.write("0123456789", 10);
    callbacks.writeStatus = vrd::STATUS_FILE_WRITE_FAILED;
    // tellp answers the failure position (std::ostream::tellp leaves the
    // state alone; seekp below sets failbit).
    EXPECT_EQ(os.tellp(), std::streampos(-1));
    EXPECT_EQ(os.buffer().firstFailure(), vrd::STATUS_FILE_WRITE_FAILED);
  }
  {
    ByteRecordingCallbacks callbacks;
    ByteStream os(&callbacks, 7, 64);
    os.write("0123456789", 10);
    callbacks.writeStatus = vrd::STATUS_FILE_WRITE_FAILED;
    os.seekp(3);
    EXPECT_TRUE(os.fail());
    // No seek reached the host after the lost bytes.
    EXPECT_EQ(callbacks.calls, (std::vector<std::wstring>{L"write 7 bytes 10"}));
  }
  {
    ByteRecordingCallbacks callbacks;
    common::SimpleOutputCallbackStreamBuf<char, 1> buffer(&callbacks, 7, 64);
    try {
      buffer.pubseekoff(0, static_cast<std::ios_base::seekdir>(7), std::ios_base::out);
      ADD_FAILURE() << "an illegal direction was accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "illegal seek direction");
    }
  }
}

} // namespace
