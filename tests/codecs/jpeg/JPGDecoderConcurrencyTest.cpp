//===- tests/codecs/jpeg/JPGDecoderConcurrencyTest.cpp - Decoding at once -===//
//
// Decoders share nothing: threads decoding JPEGs, JPGA blobs and broken
// streams at the same time get the textures and failures of a lone decode
// (run under ThreadSanitizer with the concurrency label).
//
//===----------------------------------------------------------------------===//
#include "codecs/jpeg/JPGDecoder.h"

#include "codecs/jpeg/JPEGFixtures.h"
#include "support/RunTogether.h"

#include "vrdx/Texture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>

namespace {

struct Input {
  std::string bytes;
  std::wstring key;
};

// The buffer of the texture, or the failure text.
std::string decodeOnce(const Input& input) {
  jpeg::JPGDecoder decoder;
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::istringstream stream(input.bytes);
  std::wstring warnings;
  try {
    decoder.decode(results, stream, nullptr, input.key, nullptr, warnings);
  } catch (const std::runtime_error& error) {
    return std::string("failed: ") + error.what();
  }
  const auto* texture = dynamic_cast<const vrdx::Texture*>(results.at(0).get());
  return std::string(reinterpret_cast<const char*>(texture->getBuffer()), texture->getBufferSize());
}

TEST(JPGDecoderConcurrency, EightThreadsDecodeLikeOne) {
  VRD_REQUIRE_JPEG_CODEC_TOOLS();
  const std::string jpeg = vrdtest::cjpeg(vrdtest::makePNM(48, 40, 3), {"-quality", "85"});
  const std::string progressive = vrdtest::cjpeg(vrdtest::makePNM(33, 21, 3, 7), {"-progressive"});
  const std::string grey = vrdtest::cjpeg(vrdtest::makePNM(20, 20, 1), {});
  const std::string jpga = vrdtest::makeJPGA(jpeg, vrdtest::deflate(std::string(48 * 40, '\x40')));
  const std::vector<Input> inputs = {
      {jpeg, L"file:/t/a"},
      {progressive, L"file:/t/b?flipH=false"},
      {grey, L"file:/t/c"},
      {jpga, L"file:/t/d?alphaMaskOffset=" + std::to_wstring(jpeg.size())},
      {jpeg.substr(0, jpeg.size() / 2), L"file:/t/e"},
      {"no JPEG", L"file:/t/f"},
  };
  std::vector<std::string> expected;
  for (const Input& input : inputs)
    expected.push_back(decodeOnce(input));
  std::atomic<int> mismatches{0};
  vrdtest::runTogether(8, [&](size_t thread) {
    for (int round = 0; round < 12; ++round) {
      const size_t which = (thread + static_cast<size_t>(round)) % inputs.size();
      if (decodeOnce(inputs[which]) != expected[which])
        ++mismatches;
    }
  });
  EXPECT_EQ(0, mismatches.load());
}

} // namespace
