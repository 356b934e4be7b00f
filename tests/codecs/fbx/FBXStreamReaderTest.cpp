//===- tests/codecs/fbx/FBXStreamReaderTest.cpp - The importer's istream ---===//
#include "codecs/fbx/FBXStreamReader.h"

#include "FbxLogScope.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using fbxio::SeekOrigin;

class FBXStreamReaderTest : public ::testing::Test {
protected:
  std::istringstream mBytes{std::string("0123456789")};
  fbxio::Manager mManager;
  fbx::FBXStreamReader mReader{mBytes, mManager};
  vrdtest::RecordingLogHandler mLog;
  fbxtest::LogScope mScope{mLog};

  std::vector<std::wstring> warnings() const {
    std::vector<std::wstring> texts;
    for (const auto& record : mLog.records())
      if (record.level == vrd::LOG_WARNING)
        texts.push_back(record.text);
    return texts;
  }
};

// Test the reader over a 10-byte stream, step by step as the importer uses
// it: a short read, the error and position it leaves, the warnings.
TEST_F(FBXStreamReaderTest, ShortReadSeeksAndWarnings) {
  EXPECT_EQ(mReader.state(), fbxio::StreamState::Closed);
  EXPECT_TRUE(mReader.open(nullptr));
  EXPECT_EQ(mReader.state(), fbxio::StreamState::Open);
  char buffer[100];
  EXPECT_EQ(mReader.read(buffer, 100), 10u);
  EXPECT_EQ(mReader.error(), 1);
  EXPECT_EQ(mReader.position(), 10) << "the recorded length at the end";
  // After the end, "current" is the recorded length and nothing rewinds.
  mReader.seek(-2, SeekOrigin::Current);
  EXPECT_EQ(mReader.position(), 8);
  EXPECT_EQ(mReader.error(), 0);
  EXPECT_EQ(mReader.read(buffer, 2), 2u);
  EXPECT_EQ(std::string(buffer, 2), "89");

  EXPECT_EQ(mReader.write("abcde", 5), 0u);
  mReader.seek(3, SeekOrigin::Begin);
  mReader.seek(0, static_cast<SeekOrigin>(7));
  EXPECT_EQ(mReader.position(), 3) << "a bad origin does not move";
  EXPECT_EQ(warnings(), (std::vector<std::wstring>{
                            L"FBXStreamReader::Write Should write 5 bytes. Returned zero as this is a reader.",
                            L"FBXStreamReader::Seek Bad argument for relative waypoint."}));
  EXPECT_EQ(mReader.writerId(), -1);
  EXPECT_EQ(mReader.readerId(), mManager.ioPluginRegistry().findReaderIdByDescription("FBX (*.fbx)"));
  EXPECT_GE(mReader.readerId(), 0);
}

// Test that close then open rewinds, and the other origins and the
// position set.
TEST_F(FBXStreamReaderTest, OpenRewindsAndSeeksMove) {
  ASSERT_TRUE(mReader.open(nullptr));
  char buffer[4];
  mReader.read(buffer, 4);
  EXPECT_TRUE(mReader.close());
  EXPECT_EQ(mReader.state(), fbxio::StreamState::Closed);
  EXPECT_TRUE(mReader.open(nullptr));
  EXPECT_EQ(mReader.position(), 0);
  mReader.seek(-3, SeekOrigin::End);
  EXPECT_EQ(mReader.position(), 7);
  mReader.seek(1, SeekOrigin::Current);
  EXPECT_EQ(mReader.position(), 8);
  mReader.setPosition(2);
  EXPECT_EQ(mReader.read(buffer, 1), 1u);
  EXPECT_EQ(buffer[0], '2');
  char line[32];
  EXPECT_NE(mReader.readLine(line, sizeof line), nullptr);
  EXPECT_STREQ(line, "3456789");
  EXPECT_TRUE(warnings().empty());
}

} // namespace
