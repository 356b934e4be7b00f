//===- tests/codecs/jpeg/JPGEncoderTest.cpp - JPEG encoding against cjpeg ===//
//
// The plug-in's JPEG encoder writes byte for byte what libjpeg-turbo's cjpeg
// writes at the same quality for the grey or RGB picture the texture
// stands for, which the test builds as a PGM or PPM.
//
//===----------------------------------------------------------------------===//
#include "codecs/jpeg/JPEGEncoderTesting.h"

#include "support/NullCallbacks.h"
#include "support/ReformattedTexture.h"
#include "support/Thrown.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrdx/StatusException.h"

#include <cmath>

namespace {

using jpegtest::Bytes;
using jpegtest::JPG_ENCODER;
using vrdx::Texture;

/// A texture that answers isValid false.
class InvalidTexture : public vrdtest::ReformattedTexture {
public:
  using ReformattedTexture::ReformattedTexture;
  bool isValid() const override { return false; }
};

class JPGEncoder : public jpegtest::JPEGEncoderTest {};

Bytes ramp(size_t count, int step = 37) {
  Bytes bytes(count);
  for (size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<uint8_t>(i * step + 11);
  return bytes;
}

// Test each pixel format, the flip, the quality and both resampling
// directions against cjpeg -baseline of the picture the texture stands for.
TEST_F(JPGEncoder, BytesEqualCjpegOfTheSamePicture) {
  VRD_REQUIRE_JPEG_TOOLS();
  const double noData = -9999;
  const Bytes rgb = ramp(4 * 4 * 3);
  const Bytes rgba = ramp(4 * 4 * 4, 53);
  Bytes rgbOfRgba;
  for (size_t i = 0; i < rgba.size(); i += 4)
    rgbOfRgba.insert(rgbOfRgba.end(), rgba.begin() + static_cast<long>(i), rgba.begin() + static_cast<long>(i + 3));
  const std::vector<uint16_t> grey16 = {0x1234, 0xFF01, 0x00FF, 0x8080};
  const std::vector<float> floats = {0, 1, 2, static_cast<float>(noData)};
  const std::vector<float> constant = {5, 5, 5, 5, NAN, 5};
  const Bytes row3 = {10, 20, 30, 40, 50, 60, 70, 80, 90};
  const Bytes row2 = {10, 20, 30, 200, 210, 220};
  const auto pixelsOf = [](const Bytes& row, std::vector<int> columns) {
    Bytes out;
    for (int c : columns)
      out.insert(out.end(), row.begin() + 3 * c, row.begin() + 3 * c + 3);
    return out;
  };
  struct Case {
    const char* what;
    std::shared_ptr<Texture> texture;
    vrdtest::OptionFill options;
    uint32_t width, height;
    Bytes picture; ///< PPM or PGM samples, top row first
    int quality;
  };
  const std::vector<Case> cases = {
      {"RGB8 at default options", jpegtest::makeTexture(Texture::RGB8, 4, 4, rgb), nullptr, 4, 4, rgb, 100},
      {"RGB8 flipped", jpegtest::makeTexture(Texture::RGB8, 4, 4, rgb),
       [](vrd::AttributeMapBuilder& b) { b.setBool(L"textureFlipH", true); }, 4, 4,
       jpegtest::reversedRows(rgb, 12), 100},
      {"RGBA8 drops alpha", jpegtest::makeTexture(Texture::RGBA8, 4, 4, rgba), nullptr, 4, 4, rgbOfRgba, 100},
      {"GREY8", jpegtest::makeTexture(Texture::GREY8, 4, 2, ramp(8)), nullptr, 4, 2, ramp(8), 100},
      {"GREY16 keeps the high byte", jpegtest::makeTexture(Texture::GREY16, 2, 2, jpegtest::bytesOf(grey16)), nullptr,
       2, 2, {0x12, 0xFF, 0x00, 0x80}, 100},
      {"FLOAT32 stretched, no-data 0", jpegtest::makeTexture(Texture::FLOAT32, 4, 1, jpegtest::bytesOf(floats), noData),
       nullptr, 4, 1, {0, 127, 255, 0}, 100},
      {"constant FLOAT32 all 0", jpegtest::makeTexture(Texture::FLOAT32, 3, 2, jpegtest::bytesOf(constant)), nullptr,
       3, 2, Bytes(6, 0), 100},
      {"quality 0.29 is 28", jpegtest::makeTexture(Texture::RGB8, 4, 4, rgb),
       [](vrd::AttributeMapBuilder& b) { b.setFloat(L"textureQuality", 0.29); }, 4, 4, rgb, 28},
      {"3 x 1 down to 2 x 1", jpegtest::makeTexture(Texture::RGB8, 3, 1, row3),
       [](vrd::AttributeMapBuilder& b) { b.setIntArray(L"textureFixedDimensions", std::vector<int32_t>{2, 1}.data(), 2); },
       2, 1, pixelsOf(row3, {0, 2}), 100},
      {"2 x 1 up to 4 x 1", jpegtest::makeTexture(Texture::RGB8, 2, 1, row2),
       [](vrd::AttributeMapBuilder& b) { b.setIntArray(L"textureFixedDimensions", std::vector<int32_t>{4, 1}.data(), 2); },
       4, 1, pixelsOf(row2, {0, 0, 1, 1}), 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes expected = jpegtest::cjpeg(jpegtest::netpbm(c.width, c.height, c.picture), c.quality);
    EXPECT_EQ(expected, encodeToBytes(JPG_ENCODER, c.texture, c.options));
  }
}

// Test that the output is opened once under the encoder's id and the
// textureName, and that base64 writes one data-URI text of the same bytes.
TEST_F(JPGEncoder, Base64WritesOneDataURIOfTheSameBytes) {
  const auto texture = jpegtest::makeTexture(Texture::RGB8, 4, 4, ramp(48));
  const Bytes plain = encodeToBytes(JPG_ENCODER, texture);
  vrdtest::KeepingOutputCallbacks out;
  encode(
      JPG_ENCODER,
      [](vrd::AttributeMapBuilder& b) {
        b.setBool(L"textureBase64", true);
        b.setString(L"textureName", L"t.jpg");
      },
      {texture}, &out);
  EXPECT_TRUE(out.blobs.empty());
  ASSERT_EQ(1u, out.texts.size());
  const std::string text = util::toUTF8FromUTF16(out.texts[0]);
  const std::string prefix = "data:image/jpeg;base64,";
  ASSERT_EQ(prefix, text.substr(0, prefix.size()));
  EXPECT_EQ(plain, jpegtest::fromBase64(text.substr(prefix.size())));
  ASSERT_FALSE(out.calls.empty());
  EXPECT_EQ(L"open com.ostrell.vrd.codecs.JPGEncoder 3 t.jpg 0", out.calls.front());
  EXPECT_EQ(L"close 7", out.calls.back());
}

// Test what ends an encode call: entries that are no valid texture (30),
// callbacks of another kind (27), a pixel format the encoder does not know,
// a size the library refuses, and writes the callbacks refuse, with bytes and with base64 (their status,
// after an error line). A kept existing target writes nothing.
TEST_F(JPGEncoder, FailuresEndTheCallWithTheirStatus) {
  const auto texture = jpegtest::makeTexture(Texture::RGB8, 2, 2, ramp(12));
  const auto statusOf = [](const std::function<void()>& call) { return vrdtest::thrownStatus(call); };
  vrdtest::KeepingOutputCallbacks out;
  EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, statusOf([&] { encode(JPG_ENCODER, nullptr, {nullptr}, &out); }));
  EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, statusOf([&] {
              encode(JPG_ENCODER, nullptr, {std::make_shared<InvalidTexture>(texture, Texture::RGB8)}, &out);
            }));
  vrdtest::NullCallbacks notSimple;
  EXPECT_EQ(vrd::STATUS_ILLEGAL_CALLBACK_OBJECT, statusOf([&] { encode(JPG_ENCODER, nullptr, {texture}, &notSimple); }));
  EXPECT_TRUE(out.calls.empty());

  EXPECT_EQ("Unsupported texture format for JPEG encoding", vrdtest::thrownText<std::invalid_argument>([&] {
              encode(JPG_ENCODER, nullptr, {std::make_shared<vrdtest::ReformattedTexture>(texture, 9)}, &out);
            }));
  EXPECT_TRUE(out.calls.empty());
  // The library's own refusal comes back through its error jump.
  EXPECT_EQ("Unable to write JPEG file: Maximum supported image dimension is 65500 pixels",
            vrdtest::thrownText<std::runtime_error>([&] {
              encode(
                  JPG_ENCODER,
                  [](vrd::AttributeMapBuilder& b) {
                    b.setIntArray(L"textureFixedDimensions", std::vector<int32_t>{70000, 1}.data(), 2);
                  },
                  {texture}, &out);
            }));
  EXPECT_TRUE(out.calls.empty());

  for (const bool base64 : {false, true}) {
    SCOPED_TRACE(base64 ? "base64" : "bytes");
    vrdtest::KeepingOutputCallbacks refusing;
    refusing.writeStatus = vrd::STATUS_FILE_WRITE_FAILED;
    mLog.clear();
    EXPECT_EQ(vrd::STATUS_FILE_WRITE_FAILED, statusOf([&] {
                encode(JPG_ENCODER, [&](vrd::AttributeMapBuilder& b) { b.setBool(L"textureBase64", base64); },
                       {texture}, &refusing);
              }));
    EXPECT_TRUE(vrdtest::anyTextContains(mLog, L"Could not write texture file at texture.jpg"));
    EXPECT_EQ(L"close 7", refusing.calls.back());
  }

  vrdtest::KeepingOutputCallbacks existing;
  existing.openStatus = vrd::STATUS_FILE_ALREADY_EXISTS;
  encode(JPG_ENCODER, vrdtest::skipExistingFiles(true), {texture}, &existing);
  EXPECT_TRUE(existing.blobs.empty());
  ASSERT_EQ(1u, existing.calls.size());
  EXPECT_EQ(L"open com.ostrell.vrd.codecs.JPGEncoder 3 texture.jpg 1", existing.calls[0]);
}

} // namespace
