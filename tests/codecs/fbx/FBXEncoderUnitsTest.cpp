//===- tests/codecs/fbx/FBXEncoderUnitsTest.cpp - The FBX encoder's stream and transforms ===//
#include "FbxLogScope.h"
#include "codecs/common/RecordingOutputCallbacks.h"
#include "codecs/fbx/FBXNodeTransform.h"
#include "codecs/fbx/VrdFbxStream.h"

#include "util/StringConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using fbx::VrdFbxStream;

std::vector<std::wstring> callsOf(const vrdtest::RecordingOutputCallbacks& callbacks) {
  return callbacks.calls;
}

std::vector<std::wstring> textsAt(const vrdtest::RecordingLogHandler& log, const std::wstring& part) {
  std::vector<std::wstring> found;
  for (const std::wstring& text : log.texts())
    if (text.find(part) != std::wstring::npos)
      found.push_back(text);
  return found;
}

} // namespace

// Test the buffering: a 3000-byte write reaches the host as 1024 and 1976 bytes, a position after 10 more
// bytes is the host's tell plus 10, and the rest is written at close before the host's close.
TEST(VrdFbxStream, BuffersWritesAndTellsThroughTheBuffer) {
  vrdtest::RecordingOutputCallbacks callbacks;
  callbacks.position = 5000;
  const std::vector<size_t> indices{4, 9};
  VrdFbxStream stream(callbacks, L"base_name.fbx", indices, false);
  EXPECT_EQ(fbxio::StreamState::Empty, stream.state());
  ASSERT_TRUE(stream.open(nullptr));
  EXPECT_EQ(fbxio::StreamState::Open, stream.state());
  const std::string bytes(3000, 'x');
  EXPECT_EQ(3000u, stream.write(bytes.data(), bytes.size()));
  EXPECT_EQ(10u, stream.write(bytes.data(), 10));
  EXPECT_EQ(5010, stream.position());
  ASSERT_TRUE(stream.close());
  EXPECT_EQ(fbxio::StreamState::Closed, stream.state());
  EXPECT_EQ(
      std::vector<std::wstring>({L"open com.ostrell.vrd.codecs.FBXEncoder 1 base_name.fbx 0", L"write 7 bytes 1024",
                                 L"write 7 bytes 1976", L"tell", L"write 7 bytes 10", L"close 7"}),
      callsOf(callbacks));
  EXPECT_EQ(0, stream.error());
}

// Test that seeks flush the buffer first and pass the origins 0, 1 and anything else as 0, 1 and 2.
TEST(VrdFbxStream, SeekOriginsReachTheHostAsZeroOneTwo) {
  vrdtest::RecordingOutputCallbacks callbacks;
  const std::vector<size_t> indices;
  VrdFbxStream stream(callbacks, L"a.fbx", indices, true);
  ASSERT_TRUE(stream.open(nullptr));
  stream.write("abc", 3);
  stream.seek(4, fbxio::SeekOrigin::Begin);
  stream.seek(-2, fbxio::SeekOrigin::Current);
  stream.seek(1, static_cast<fbxio::SeekOrigin>(7));
  stream.setPosition(12);
  EXPECT_EQ(std::vector<std::wstring>({L"open com.ostrell.vrd.codecs.FBXEncoder 1 a.fbx 1", L"write 7 bytes 3",
                                       L"seek 4 0", L"seek -2 1", L"seek 1 2", L"seek 12 0"}),
            callsOf(callbacks));
  char buffer[4];
  EXPECT_EQ(0u, stream.read(buffer, 4));
  EXPECT_EQ(1, stream.error());
  stream.clearError();
  EXPECT_EQ(0, stream.error());
}

// Test the open and close failures: "File already exists." marks the stream skipped with only the warning;
// another status logs the open error; a failing buffer write at close logs the close error and sets the error.
TEST(VrdFbxStream, OpenAndCloseFailures) {
  vrdtest::RecordingLogHandler log;
  fbxtest::LogScope scope(log);
  const std::vector<size_t> indices;
  {
    vrdtest::RecordingOutputCallbacks callbacks;
    callbacks.openStatus = vrd::STATUS_FILE_ALREADY_EXISTS;
    VrdFbxStream stream(callbacks, L"base_name.fbx", indices, true);
    EXPECT_FALSE(stream.open(nullptr));
    EXPECT_TRUE(stream.skipped());
    EXPECT_EQ(1u, textsAt(log, L"Encoder 'com.ostrell.vrd.codecs.FBXEncoder' : must not override, skipping write "
                               L"operation of 'base_name.fbx'.")
                      .size());
    EXPECT_TRUE(textsAt(log, L"failed to open").empty());
  }
  {
    vrdtest::RecordingOutputCallbacks callbacks;
    callbacks.openStatus = vrd::STATUS_COULD_NOT_OPEN_FILE;
    VrdFbxStream stream(callbacks, L"base_name.fbx", indices, false);
    EXPECT_FALSE(stream.open(nullptr));
    EXPECT_FALSE(stream.skipped());
    EXPECT_EQ(1, stream.error());
    EXPECT_EQ(1u,
              textsAt(log, L"Encoder 'com.ostrell.vrd.codecs.FBXEncoder' : failed to open file/block 'base_name.fbx'.")
                  .size());
  }
  {
    vrdtest::RecordingOutputCallbacks callbacks;
    VrdFbxStream stream(callbacks, L"b.fbx", indices, false);
    ASSERT_TRUE(stream.open(nullptr));
    stream.write("abc", 3);
    callbacks.writeStatus = vrd::STATUS_UNSPECIFIED_ERROR;
    EXPECT_FALSE(stream.close());
    EXPECT_EQ(1, stream.error());
    EXPECT_EQ(L"close 7", callbacks.calls.back()); // the host's output is closed all the same
    EXPECT_EQ(1u, textsAt(log, L"Encoder 'com.ostrell.vrd.codecs.FBXEncoder' : failed to close file/block.").size());
  }
}

// Test 500 seeded instance matrices (rotations, non-uniform scales, mirrors): the decomposed translation, XYZ
// rotation and scaling recomposed in the FBX order give the 16 values back within 1e-9.
TEST(FBXNodeTransform, RecomposesSeededMatrices) {
  std::mt19937_64 random(20261228);
  std::uniform_real_distribution<double> angle(-180.0, 180.0);
  std::uniform_real_distribution<double> scale(0.05, 20.0);
  std::uniform_real_distribution<double> shift(-1000.0, 1000.0);
  for (int i = 0; i < 500; ++i) {
    SCOPED_TRACE(i);
    fbxio::Vec3 s{scale(random), scale(random), scale(random)};
    if (i % 3 == 0)
      s[static_cast<size_t>(i % 2 + 1)] = -s[static_cast<size_t>(i % 2 + 1)]; // a mirror
    fbxio::Vec3 degrees{angle(random), angle(random), angle(random)};
    if (i % 50 == 7)
      degrees[1] = 90.0; // gimbal lock
    const fbxio::Matrix m = fbxio::Matrix::translation({shift(random), shift(random), shift(random)}) *
                            fbxio::Matrix::rotation(degrees, 0) * fbxio::Matrix::scaling(s);
    const std::vector<double> values(m.m.begin(), m.m.end());
    const fbx::NodeTransform t = fbx::decomposeTransformation(values);
    const fbxio::Matrix back = fbxio::Matrix::translation(t.translation) * fbxio::Matrix::rotation(t.rotation, 0) *
                               fbxio::Matrix::scaling(t.scaling);
    for (size_t k = 0; k < 16; ++k)
      EXPECT_NEAR(values[k], back.m[k], 1e-9 * std::max(1.0, std::abs(values[k]))) << k;
  }
  EXPECT_EQ(fbxio::Vec3({1, 1, 1}), fbx::decomposeTransformation({}).scaling);
}
