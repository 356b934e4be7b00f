//===- tests/codecs/citygml/OutputStreamTest.cpp - The document's stream --===//
#include "codecs/citygml/OutputStream.h"

#include "codecs/citygml/XmlWriter.h"

#include "codecs/common/RecordingOutputCallbacks.h"
#include "core/logging/RecordingLogHandler.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Refuses every write from the n-th on with its status.
class RefusingCallbacks : public vrdtest::RecordingOutputCallbacks {
public:
  size_t refuseFrom = 0; // 1-based; 0 never
  size_t writes = 0;
  std::string received;
  vrd::Status write(uint64_t handle, const uint8_t* bytes, size_t size) override {
    RecordingOutputCallbacks::write(handle, bytes, size);
    ++writes;
    if (refuseFrom != 0 && writes >= refuseFrom)
      return vrd::STATUS_FILE_WRITE_FAILED;
    received.append(reinterpret_cast<const char*>(bytes), size);
    return vrd::STATUS_OK;
  }
  using RecordingOutputCallbacks::write;
};

std::vector<std::wstring> writesOf(size_t bytes) {
  vrdtest::RecordingOutputCallbacks callbacks;
  std::vector<std::wstring> beforeEnd;
  {
    gml::OutputStream os(&callbacks, 7);
    os << std::string(bytes, 'x');
    beforeEnd = callbacks.calls;
  }
  beforeEnd.push_back(L"--");
  beforeEnd.insert(beforeEnd.end(), callbacks.calls.begin() + static_cast<long>(beforeEnd.size() - 1),
                   callbacks.calls.end());
  return beforeEnd;
}

// Test that bytes reach the host in blocks of 1,023 bytes and the rest when
// the stream goes, and that an empty document makes no write at all.
TEST(OutputStream, WritesBlocksOf1023Bytes) {
  EXPECT_EQ((std::vector<std::wstring>{L"write 7 bytes 1023", L"write 7 bytes 1023", L"--", L"write 7 bytes 454"}),
            writesOf(2500));
  EXPECT_EQ((std::vector<std::wstring>{L"--", L"write 7 bytes 1000"}), writesOf(1000));
  EXPECT_EQ((std::vector<std::wstring>{L"--"}), writesOf(0));
}

// Test that seeks flush first and answer the host's position, and that an
// unknown direction is refused.
TEST(OutputStream, SeeksThroughTheHost) {
  vrdtest::RecordingOutputCallbacks callbacks;
  callbacks.position = 42;
  gml::OutputStream os(&callbacks, 7);
  os << "abc";
  EXPECT_EQ(42, os.rdbuf()->pubseekoff(0, std::ios_base::cur));
  EXPECT_EQ((std::vector<std::wstring>{L"write 7 bytes 3", L"seek 0 1", L"tell"}), callbacks.calls);
  callbacks.calls.clear();
  os << "de";
  EXPECT_EQ(42, os.rdbuf()->pubseekpos(7));
  EXPECT_EQ((std::vector<std::wstring>{L"write 7 bytes 2", L"seek 7 0", L"tell"}), callbacks.calls);
  try {
    os.rdbuf()->pubseekoff(0, static_cast<std::ios_base::seekdir>(7));
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("illegal seek direction", e.what());
  }
}

// Test that the first refused write stops the stream: it goes bad, no later
// byte reaches the host, and the buffer keeps the status for the encoder.
TEST(OutputStream, StopsAtTheFirstRefusedWrite) {
  RefusingCallbacks callbacks;
  callbacks.refuseFrom = 3;
  {
    gml::OutputStream os(&callbacks, 7);
    gml::XmlWriter writer(os);
    for (int i = 0; i < 200; ++i)
      writer.writeTextElement(L"gen:value", L"some text of the document");
    EXPECT_TRUE(os.bad());
    EXPECT_EQ(vrd::STATUS_FILE_WRITE_FAILED, os.buffer().firstFailure());
    os.flush();
    EXPECT_EQ(vrd::STATUS_FILE_WRITE_FAILED, os.buffer().firstFailure());
  }
  EXPECT_EQ(3u, callbacks.writes);
  EXPECT_EQ(2046u, callbacks.received.size());
}

// Test that a last write refused at destruction, which no owner checked, is
// logged.
TEST(OutputStream, LogsARefusedLastWrite) {
  RefusingCallbacks callbacks;
  callbacks.refuseFrom = 1;
  vrdtest::RecordingLogHandler handler;
  vrdtest::ScopedLogHandler scoped(handler);
  {
    gml::OutputStream os(&callbacks, 7);
    os << "lost";
  }
  EXPECT_EQ((std::vector<std::wstring>{L"SimpleOutputCallbackStreamBuf: the last write failed: Could not write to "
                                       L"file."}),
            handler.texts());
}

} // namespace
