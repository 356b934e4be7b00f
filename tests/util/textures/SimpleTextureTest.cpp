//===- tests/util/textures/SimpleTextureTest.cpp - Texture storage in memory ===//
#include "util/SimpleTexture.h"
#include "util/MD5.h"
#include "util/TextureInfoHeader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace {

using util::TextureInfoHeader;

uint8_t* bytes(std::initializer_list<uint8_t> values) {
  auto* buffer = new uint8_t[values.size()];
  std::copy(values.begin(), values.end(), buffer);
  return buffer;
}

// Test that the header is stamped with size, format and the digest of the pixels, and the pixel block is the
// buffer handed in, the same block every time.
TEST(SimpleTexture, StampsHeaderAndDigest) {
  uint8_t* pixels = bytes({0x12, 0x34});
  const util::SimpleTexture texture(L"memory://t.raw", 2, 1, 1, pixels);
  EXPECT_TRUE(texture.isValid());
  EXPECT_EQ(L"memory://t.raw", texture.getName());
  ASSERT_TRUE(texture.getInfo());
  ASSERT_EQ(1208u, texture.getInfo()->mSize);
  const uint8_t* header = texture.getInfo()->mData;
  EXPECT_EQ(3u, TextureInfoHeader::readU32(header, 0));
  EXPECT_EQ(2u, TextureInfoHeader::readU32(header, 20));
  EXPECT_EQ(1u, TextureInfoHeader::readU32(header, 24));
  EXPECT_EQ(1, TextureInfoHeader::readI32(header, 28));
  uint8_t digest[16];
  util::computeMD5(pixels, 2, digest);
  EXPECT_EQ(0, std::memcmp(digest, header + 4, 16));
  EXPECT_EQ(pixels, texture.getData()->mData);
  EXPECT_EQ(2u, texture.getData()->mSize);
  EXPECT_EQ(texture.getData(), texture.getData());

  const util::SimpleTexture twin(L"memory://u.raw", 2, 1, 1, bytes({0x12, 0x34}));
  EXPECT_EQ(0, std::memcmp(header + 4, twin.getInfo()->mData + 4, 16));
}

// Test the textures that are not valid: an empty name with pixels, a null buffer of size 0 (its digest is that of
// no bytes), and the default-constructed empty texture, which has neither header nor pixels.
TEST(SimpleTexture, InvalidTextures) {
  EXPECT_FALSE(util::SimpleTexture(L"", 1, 1, 1, bytes({7})).isValid());

  const util::SimpleTexture empty(L"memory://e.raw", 0, 5, 3, nullptr);
  EXPECT_FALSE(empty.isValid());
  uint8_t digest[16];
  util::computeMD5(nullptr, 0, digest);
  EXPECT_EQ(0, std::memcmp(digest, empty.getInfo()->mData + 4, 16));
  EXPECT_EQ(nullptr, empty.getData()->mData);

  const util::SimpleTexture none;
  EXPECT_FALSE(none.isValid());
  EXPECT_TRUE(none.getName().empty());
  EXPECT_FALSE(none.getInfo());
  EXPECT_FALSE(none.getData());
}

// Test that a bad format or size throws before any digest and frees the buffer (ASan): format 0 and 6, a byte
// count above 0xFFFFFFFF, a null buffer with a non-zero count; also through a caller's header.
TEST(SimpleTexture, RefusesBadFormatAndSize) {
  const struct {
    uint32_t width, height;
    int32_t format;
    bool withPixels;
    const char* what;
  } cases[] = {
      {1, 1, 0, true, "invalid pixel format"},         {1, 1, 6, true, "invalid pixel format"},
      {65536, 65536, 1, true, "invalid texture size"}, {32768, 65536, 2, true, "invalid texture size"},
      {2, 2, 1, false, "invalid texture size"},
  };
  for (const auto& c : cases) {
    try {
      util::SimpleTexture(L"memory://x.raw", c.width, c.height, c.format, c.withPixels ? bytes({1, 2, 3}) : nullptr);
      ADD_FAILURE() << c.what;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(c.what, e.what());
    }
  }
  std::unique_ptr<uint8_t[]> header = TextureInfoHeader::createDefault();
  TextureInfoHeader::writeU32(header.get(), 20, 65537);
  TextureInfoHeader::writeU32(header.get(), 24, 65536);
  TextureInfoHeader::writeI32(header.get(), 28, 1);
  EXPECT_THROW(util::SimpleTexture(L"memory://y.raw", header.release(), bytes({1})), std::invalid_argument);
}

} // namespace
