//===- tests/codecs/jpeg/JPEGEncoderConcurrencyTest.cpp - JPEG and JPGA encoders on 8 threads ===//
//
// Each thread runs its own encoders of the real plug-in: the bytes equal
// those written alone, and a library error on one thread (a size libjpeg
// refuses) jumps back only within that thread.
//
//===----------------------------------------------------------------------===//
#include "codecs/jpeg/JPEGEncoderTesting.h"

#include "support/RunTogether.h"

#include "vrd/AttributeMapBuilder.h"

#include <stdexcept>

namespace {

using jpegtest::Bytes;

class JPEGEncoderConcurrency : public jpegtest::JPEGEncoderTest {};

/// Thread \p i's blobs: a JPEG and a JPGA blob of its own texture, then the
/// message of a refused size.
Bytes encodeAll(size_t i) {
  const uint32_t width = 30 + static_cast<uint32_t>(i), height = 17;
  Bytes pixels(static_cast<size_t>(width) * height * 4);
  for (size_t k = 0; k < pixels.size(); ++k)
    pixels[k] = static_cast<uint8_t>(k * (i + 3) + k / 7);
  const auto texture = jpegtest::makeTexture(vrdx::Texture::RGBA8, width, height, pixels);
  vrdtest::KeepingOutputCallbacks out;
  out.keepTexts = false;
  const auto flip = [](vrd::AttributeMapBuilder& b) { b.setBool(L"textureFlipH", true); };
  jpegtest::JPEGEncoderTest::encode(jpegtest::JPG_ENCODER, flip, {texture}, &out);
  jpegtest::JPEGEncoderTest::encode(jpegtest::JPGA_ENCODER, flip, {texture}, &out);
  Bytes all;
  for (const Bytes& blob : out.blobs)
    all.insert(all.end(), blob.begin(), blob.end());
  try {
    jpegtest::JPEGEncoderTest::encode(
        jpegtest::JPG_ENCODER,
        [](vrd::AttributeMapBuilder& b) {
          b.setIntArray(L"textureFixedDimensions", std::vector<int32_t>{70000, 1}.data(), 2);
        },
        {texture}, &out);
  } catch (const std::runtime_error& e) {
    all.insert(all.end(), e.what(), e.what() + std::char_traits<char>::length(e.what()));
  }
  return all;
}

TEST_F(JPEGEncoderConcurrency, EightThreadsWriteWhatEachWritesAlone) {
  const size_t threads = 8;
  std::vector<Bytes> alone(threads);
  for (size_t i = 0; i < threads; ++i)
    alone[i] = encodeAll(i);
  for (int round = 0; round < 3; ++round) {
    std::vector<Bytes> together(threads);
    vrdtest::runTogether(threads, [&](size_t i) { together[i] = encodeAll(i); });
    for (size_t i = 0; i < threads; ++i) {
      ASSERT_FALSE(alone[i].empty());
      EXPECT_EQ(alone[i], together[i]) << "thread " << i;
    }
  }
}

} // namespace
