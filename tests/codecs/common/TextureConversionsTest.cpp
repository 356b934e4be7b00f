//===- tests/codecs/common/TextureConversionsTest.cpp - Textures made fit ---===//
//
// Conversions against small hand-made textures; resizing runs through the
// raw-image encoder's stand-in (nearest neighbour).
//
//===----------------------------------------------------------------------===//
#include "codecs/common/TextureConversions.h"

#include "TestTextures.h"
#include "support/Thrown.h"

#include "vrdx/StatusException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using vrdtest::bytesOf;
using vrdtest::makeTexture;
using vrdtest::makeUniformTexture;
using PF = vrdx::Texture::PixelFormat;

// Stores each sample low byte first, so 32768 (0x8000) becomes the bytes 0, 128. The expected
// values below hold where the host reads 16-bit samples in that order.
std::vector<uint8_t> grey16(std::initializer_list<uint16_t> samples) {
  std::vector<uint8_t> bytes;
  for (uint16_t s : samples) {
    bytes.push_back(static_cast<uint8_t>(s & 0xFF));
    bytes.push_back(static_cast<uint8_t>(s >> 8));
  }
  return bytes;
}

// Copies each float's four bytes in the host's own order. memcpy is used because the target is a
// byte array, which must not be written through a float pointer, and k moves on by one sample per
// copy.
std::vector<uint8_t> float32(std::initializer_list<float> samples) {
  std::vector<uint8_t> bytes(samples.size() * 4);
  size_t k = 0;
  for (float s : samples)
    std::memcpy(bytes.data() + 4 * k++, &s, 4);
  return bytes;
}

class TextureConversionsTest : public vrdtest::StartedCoreTest {};

// Test the 8-bit conversion: 16-bit samples scaled with half-way rounding,
// floats stretched over their range (a flat range gives zeros), 8-bit
// textures and null passed through.
TEST_F(TextureConversionsTest, ConvertTo8Bit) {
  // For grey16, 32768 * 255 / 65535 is just over 127.5 and gives 128, while 1 gives 0. For float32
  // the range is 0 to 2, so 1.0 becomes 0.5 * 255 = 127.5 and rounds up to 128. The NaN must stay
  // out of the range and become 0 itself, so that 2.0 still reaches 255.
  const struct {
    const char* what;
    std::shared_ptr<vrdx::Texture> texture;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"grey16", makeTexture(L"memory:/a", 4, 1, PF::GREY16, grey16({65535, 32768, 0, 1})), {255, 128, 0, 0}},
      {"float32", makeTexture(L"memory:/b", 3, 1, PF::FLOAT32, float32({0.0f, 1.0f, 2.0f})), {0, 128, 255}},
      {"float32 flat", makeTexture(L"memory:/c", 3, 1, PF::FLOAT32, float32({7.5f, 7.5f, 7.5f})), {0, 0, 0}},
      {"float32 nan", makeTexture(L"memory:/d", 3, 1, PF::FLOAT32, float32({0.0f, NAN, 2.0f})), {0, 0, 255}},
  };
  for (const auto& c : cases) {
    const auto converted = common::convertTo8Bit(c.texture);
    // These formats must yield a new object, unlike the pass-through cases after the loop. The
    // assertion stops the test before the contents are compared.
    ASSERT_NE(converted, c.texture) << c.what;
    EXPECT_EQ(PF::GREY8, converted->getFormat()) << c.what;
    EXPECT_EQ(c.expected, bytesOf(converted)) << c.what;
  }
  const auto rgb = makeUniformTexture(L"memory:/e", 2, 2, PF::RGB8, {1, 2, 3});
  // The very same pointer comes back. RGB8 is already 8 bits per channel, so it isn't reduced to
  // grey.
  EXPECT_EQ(rgb, common::convertTo8Bit(rgb));
  EXPECT_EQ(nullptr, common::convertTo8Bit(nullptr));
}

// Test the channel packer: the luminance of an RGB opacity, the alpha of an
// RGBA one, a grey diffuse repeated, defaults, and a texture given as both
// diffuse and opacity resized once.
TEST_F(TextureConversionsTest, CombineChannels) {
  const auto diffuse = makeUniformTexture(L"memory:/d", 4, 1, PF::RGB8, {10, 20, 30});
  {
    // One red, one green, one blue and one white pixel isolate the luminance weights: 0.299, 0.587
    // and 0.114 times 255 round to 76, 150 and 29, and white gives 255.
    const auto opacity = makeTexture(L"memory:/o", 4, 1, PF::RGB8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    // The spec goes in by reference and its format is written back: it starts as RGB8 here and
    // must read RGBA8 after the call, because an opacity is present.
    common::TextureSetInfo spec{4, 1, PF::RGB8, L"combined"};
    const auto t = common::combineDiffuseOpacity(spec, diffuse, opacity);
    EXPECT_EQ(PF::RGBA8, spec.format);
    EXPECT_EQ(PF::RGBA8, t->getFormat());
    EXPECT_EQ((std::vector<uint8_t>{10, 20, 30, 76, 10, 20, 30, 150, 10, 20, 30, 29, 10, 20, 30, 255}), bytesOf(t));
    EXPECT_EQ(L"combined", t->getURI()->getQueryValue(L"name"));
  }
  {
    // With an alpha channel present, the opacity is that alpha, 44, and not the luminance of 1, 2,
    // 3.
    const auto opacity = makeUniformTexture(L"memory:/o", 4, 1, PF::RGBA8, {1, 2, 3, 44});
    const auto grey = makeTexture(L"memory:/g", 4, 1, PF::GREY8, {5, 6, 7, 8});
    common::TextureSetInfo spec{4, 1, PF::RGBA8, L""};
    EXPECT_EQ((std::vector<uint8_t>{5, 5, 5, 44, 6, 6, 6, 44, 7, 7, 7, 44, 8, 8, 8, 44}),
              bytesOf(common::combineDiffuseOpacity(spec, grey, opacity)));
    // The spec is reused on purpose. It still says RGBA8 from the call above, and a missing
    // opacity must turn it back to RGB8.
    const auto rgbOnly = common::combineDiffuseOpacity(spec, diffuse, nullptr);
    EXPECT_EQ(PF::RGB8, spec.format);
    EXPECT_EQ(PF::RGB8, rgbOnly->getFormat());
  }
  {
    // With three null inputs the size can only come from the spec. The RGBA8 asked for here isn't
    // honoured, since the packed result has three channels.
    common::TextureSetInfo spec{3, 2, PF::RGBA8, L""};
    const auto t = common::combineOcclusionRoughnessMetallic(spec, nullptr, nullptr, nullptr);
    EXPECT_EQ(PF::RGB8, t->getFormat());
    EXPECT_EQ(3u, t->getWidth());
    EXPECT_EQ(2u, t->getHeight());
    // Covers all 3 * 2 pixels, since a default written to the first pixel alone would pass a
    // shorter check. The bytes are in the order occlusion, roughness, metallic.
    for (size_t p = 0; p < 6; ++p)
      EXPECT_EQ((std::vector<uint8_t>{0, 255, 255}),
                std::vector<uint8_t>(t->getBuffer() + 3 * p, t->getBuffer() + 3 * p + 3));
  }
  {
    // One object of another size as diffuse and opacity: one resize.
    const auto both = makeTexture(L"memory:/b", 2, 1, PF::RGBA8, {1, 2, 3, 4, 5, 6, 7, 8});
    common::TextureSetInfo spec{4, 1, PF::RGBA8, L""};
    const auto t = common::combineDiffuseOpacity(spec, both, both);
    // The blocks above use inputs that are already 4 x 1 and need no encoder, so the count belongs
    // to this call alone. Resizing diffuse and opacity separately would make it 2.
    EXPECT_EQ(1, vrdtest::fakeTextureEncoderControl(common::textureEncoderIds::raw()).encodes);
    // Doubling the width by nearest neighbour repeats each source pixel: columns 0 and 1 read the
    // first, columns 2 and 3 the second.
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8}), bytesOf(t));
  }
}

// Test resizing: the same object at the same size, the stand-in's pixels
// otherwise, and outputs of the wrong size refused.
TEST_F(TextureConversionsTest, ResizeTexture) {
  const auto t = makeTexture(L"memory:/t", 2, 1, PF::GREY16, grey16({65535, 0}));
  // Only the size decides. The texture is GREY16 and the spec says RGBA8, yet the same object
  // comes back unconverted.
  EXPECT_EQ(t, common::resizeTexture({2, 1, PF::RGBA8, L""}, t));
  EXPECT_EQ(nullptr, common::resizeTexture({2, 1, PF::RGBA8, L""}, nullptr));
  // A real resize goes through 8 bits: GREY16 becomes GREY8, and the format in the spec has no
  // effect on the result. The row 255, 255, 0, 0 then appears twice for the height of 2.
  const auto resized = common::resizeTexture({4, 2, PF::RGBA8, L""}, t);
  EXPECT_EQ(PF::GREY8, resized->getFormat());
  EXPECT_EQ((std::vector<uint8_t>{255, 255, 0, 0, 255, 255, 0, 0}), bytesOf(resized));
  EXPECT_EQ(L".raw", resized->getURI()->getExtension());
  // A zero width has no pixels to deliver and must end in the size error rather than in an empty
  // texture.
  EXPECT_EQ("scaled texture size mismatch", vrdtest::thrownText<std::runtime_error>([&] {
              common::resizeTexture({0, 4, PF::RGBA8, L""}, t);
            }));
  // The setting stays on for both calls below, so resizeTexture and scaleTexture are each shown to
  // check the number of bytes they get back.
  vrdtest::fakeTextureEncoderControl(common::textureEncoderIds::raw()).writeShort = true;
  EXPECT_EQ("scaled texture size mismatch", vrdtest::thrownText<std::runtime_error>([&] {
              common::resizeTexture({4, 2, PF::RGBA8, L""}, t);
            }));
  EXPECT_EQ("scaled texture size mismatch", vrdtest::thrownText<std::runtime_error>([&] {
              common::scaleTexture(t, {4, 2, 0});
            }));
}

// Test scaling for atlases: the input's format kept; an encoder failure or a
// missing raw-image encoder named as the codecs' absence.
TEST_F(TextureConversionsTest, ScaleTexture) {
  const auto t = makeTexture(L"memory:/t", 2, 1, PF::RGB8, {1, 2, 3, 4, 5, 6});
  const auto scaled = common::scaleTexture(t, {4, 1, 3});
  EXPECT_EQ(PF::RGB8, scaled->getFormat());
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6}), bytesOf(scaled));
  EXPECT_EQ(L".raw", scaled->getURI()->getExtension());
  // Scaling attaches no name, so the URI has no query, in contrast to createRawTexture with a
  // name.
  EXPECT_FALSE(scaled->getURI()->hasQuery());

  // The failure stays set for both calls below: the first checks that the encoder's own status
  // survives in the exception, the second that the hint about the codecs library is added to its
  // text.
  vrdtest::fakeTextureEncoderControl(common::textureEncoderIds::raw()).failWith = vrd::STATUS_COULD_NOT_OPEN_FILE;
  EXPECT_EQ(vrd::STATUS_COULD_NOT_OPEN_FILE, vrdtest::thrownStatus([&] { common::scaleTexture(t, {4, 1, 3}); }));
  EXPECT_EQ("Could not open file. com.ostrell.vrd.codecs.dll needed for texture atlasing.",
            vrdtest::thrownText<vrdx::StatusException>([&] {
              common::scaleTexture(t, {4, 1, 3});
            }));
}

// Names the raw-image encoder as the one to leave out, so a lookup by its id finds nothing. This
// needs a fixture of its own because the choice is made by overriding a virtual method, not from
// inside a test body.
class WithoutRawEncoderTest : public vrdtest::StartedCoreTest {
  std::vector<std::wstring> leaveOut() const override { return {common::textureEncoderIds::raw()}; }
};

TEST_F(WithoutRawEncoderTest, ScaleTextureNeedsTheCodecs) {
  const auto t = makeTexture(L"memory:/t", 2, 1, PF::RGB8, {1, 2, 3, 4, 5, 6});
  // The status differs from the encoder failure above, but the text ends with the same hint.
  EXPECT_EQ(vrd::STATUS_ENCODER_NOT_FOUND, vrdtest::thrownStatus([&] { common::scaleTexture(t, {4, 1, 3}); }));
  EXPECT_EQ("Encoder not found. com.ostrell.vrd.codecs.dll needed for texture atlasing.",
            vrdtest::thrownText<vrdx::StatusException>([&] {
              common::scaleTexture(t, {4, 1, 3});
            }));
}

// Test raw textures: a memory URI over the adopted buffer with ".raw" and the
// name; sources fill the channels; the set size is the largest side.
TEST_F(TextureConversionsTest, RawTexturesAndSources) {
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[6]{1, 2, 3, 4, 5, 6});
  // The address is noted before the call, because createRawTexture takes the buffer over and
  // leaves the unique_ptr empty. Comparing it afterwards proves that the pixels were adopted and
  // not copied.
  const uint8_t* pixels = buffer.get();
  const auto t = common::createRawTexture(buffer, 2, 1, PF::RGB8, L"DiffuseAtlas");
  EXPECT_EQ(nullptr, buffer.get());
  EXPECT_EQ(pixels, t->getBuffer());
  EXPECT_EQ(L"memory", t->getURI()->getScheme());
  EXPECT_EQ(L".raw", t->getURI()->getExtension());
  EXPECT_EQ(L"DiffuseAtlas", t->getURI()->getQueryValue(L"name"));
  const uint8_t* data = nullptr;
  uint64_t size = 0;
  // Reads address and length back out of the URI: 2 * 1 pixels of three bytes are 6. The URI
  // points into the texture's buffer, so it is of use only while that buffer lives.
  vrdx::URIUtils::parseMemoryURI(t->getURI(), data, size);
  EXPECT_EQ(pixels, data);
  EXPECT_EQ(6u, size);

  // Each source maps a pixel index to one channel's byte. The fourth may stay null because the
  // call below asks for three channels.
  const std::array<common::ChannelSource, 4> sources = {
      [](uint32_t p) { return static_cast<uint8_t>(p); }, [](uint32_t) { return uint8_t(9); },
      [](uint32_t p) { return static_cast<uint8_t>(2 * p); }, nullptr};
  // Pixel p becomes p, 9, 2 * p, so the three pixels are 0 9 0, 1 9 2 and 2 9 4. The empty name
  // leaves the URI without a query.
  const auto made = common::createTextureFromSources(3, 1, 3, PF::RGB8, sources, L"");
  EXPECT_EQ((std::vector<uint8_t>{0, 9, 0, 1, 9, 2, 2, 9, 4}), bytesOf(made));
  EXPECT_FALSE(made->getURI()->hasQuery());
  // Two channels in a four-byte format would leave the texture reading past
  // its buffer.
  EXPECT_THROW(common::createTextureFromSources(3, 1, 2, PF::RGBA8, sources, L""), std::invalid_argument);

  // Width and height are maximised separately: 5 comes from the first texture and 7 from the
  // second, so the set is larger than either. The null entry is skipped, and the format is RGBA8
  // although both inputs are grey.
  const auto info = common::makeTextureSetInfo({nullptr, makeUniformTexture(L"memory:/a", 5, 2, PF::GREY8, {0}),
                                                makeUniformTexture(L"memory:/b", 3, 7, PF::GREY8, {0})},
                                               L"set");
  EXPECT_EQ(5u, info.width);
  EXPECT_EQ(7u, info.height);
  EXPECT_EQ(PF::RGBA8, info.format);
  EXPECT_EQ(L"set", info.name);
}

// Test the choice of the first usable colour texture.
TEST_F(TextureConversionsTest, FirstUsableTexture) {
  const auto invalid = makeTexture(L"::not a uri::", 1, 1, PF::RGB8, {1, 2, 3});
  // Guards the premise: were this texture valid, the checks below would no longer show that
  // invalid ones are passed over.
  ASSERT_FALSE(invalid->isValid());
  const auto grey = makeUniformTexture(L"memory:/g", 1, 1, PF::GREY8, {1});
  const auto rgba = makeUniformTexture(L"memory:/c", 1, 1, PF::RGBA8, {1, 2, 3, 4});
  // Null, invalid and GREY8 entries are skipped in turn, and the fourth entry is returned as the
  // same object.
  EXPECT_EQ(rgba, common::firstUsableTexture({nullptr, invalid, grey, rgba, grey}));
  EXPECT_EQ(nullptr, common::firstUsableTexture({nullptr, invalid, grey}));
  EXPECT_EQ(nullptr, common::firstUsableTexture({}));
}

// Test the callbacks that keep one written buffer.
TEST(SingleWriteOutputCallbacks, KeepsTheLastBufferAndRefusesTheRest) {
  common::SingleWriteOutputCallbacks callbacks;
  // Starts as an error, so that STATUS_OK below must have been written by open.
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  EXPECT_EQ(0u, callbacks.open(L"id", vrd::CT_TEXTURE, L"x", vrd::SimpleOutputCallbacks::SE_NATIVE,
                               vrd::SimpleOutputCallbacks::REPLACE, &status));
  EXPECT_EQ(vrd::STATUS_OK, status);
  // No close comes in between and the arguments are the same; the object accepts one open and
  // reports the next through the status.
  callbacks.open(L"id", vrd::CT_TEXTURE, L"x", vrd::SimpleOutputCallbacks::SE_NATIVE,
                 vrd::SimpleOutputCallbacks::REPLACE, &status);
  EXPECT_EQ(vrd::STATUS_COULD_NOT_OPEN_FILE, status);
  const uint8_t first[] = {1, 2, 3}, second[] = {4, 5};
  EXPECT_EQ(vrd::STATUS_OK, callbacks.write(0, first, 3));
  // The second write replaces the first instead of appending to it, so the size is 2 and not 5.
  EXPECT_EQ(vrd::STATUS_OK, callbacks.write(0, second, 2));
  EXPECT_EQ(2u, callbacks.size());
  EXPECT_EQ((std::vector<uint8_t>{4, 5}), std::vector<uint8_t>(callbacks.buffer().get(), callbacks.buffer().get() + 2));
  EXPECT_EQ(vrd::STATUS_FILE_WRITE_FAILED, callbacks.write(0, L"text"));
  EXPECT_EQ(vrd::STATUS_FILE_SEEK_FAILED, callbacks.seek(0, 0, vrd::SimpleOutputCallbacks::SO_BEGIN));
  // Set back to OK first, so that the failure checked below must come from tell.
  status = vrd::STATUS_OK;
  EXPECT_EQ(0, callbacks.tell(0, &status));
  EXPECT_EQ(vrd::STATUS_FILE_TELL_FAILED, status);
  EXPECT_FALSE(callbacks.canSeek());
  EXPECT_EQ(vrd::STATUS_OK, callbacks.close(0, nullptr, 0));
  // A second close finds nothing open and is refused.
  EXPECT_EQ(vrd::STATUS_COULD_NOT_CLOSE_FILE, callbacks.close(0, nullptr, 0));
  EXPECT_EQ(vrd::Callbacks::CONTINUE, callbacks.progress(50.0f));
  EXPECT_EQ(2u, callbacks.size()); // the buffer outlives close
}

// Test the gamma-2.2 linearisation of the first three entries.
TEST(TextureConversions, LinearizeColors) {
  // The first list has one entry, so only the 7 is replaced, by 0.5 to the power 2.2; the 8 and 9
  // come through from the second list as they are.
  const auto one = common::linearizeColors({0.5}, {7, 8, 9});
  EXPECT_NEAR(0.2176376, one[0], 1e-7);
  // Exact equality on purpose: the result must be what std::pow gives for 2.2, so a piecewise sRGB
  // curve or float arithmetic would fail.
  EXPECT_EQ(std::pow(0.5, 2.2), one[0]);
  EXPECT_EQ(8, one[1]);
  EXPECT_EQ(9, one[2]);
  // The end points 1 and 0 map exactly to themselves. The fourth entry isn't part of the three
  // converted values.
  const auto four = common::linearizeColors({1.0, 0.0, 0.25, 0.5});
  EXPECT_EQ(1.0, four[0]);
  EXPECT_EQ(0.0, four[1]);
  EXPECT_EQ(std::pow(0.25, 2.2), four[2]);
}

} // namespace
