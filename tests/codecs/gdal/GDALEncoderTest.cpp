/*
 * Checks the encoder base shared by the GDAL formats: first the helpers that settle target size,
 * row order, texture name and float scaling, then whole encodes through TestEncoder. Options are
 * built by small lambdas that makeOptions applies to a fresh builder, and textures hold a computed
 * byte pattern. Recording callbacks and log handlers capture what an encode writes and reports, so
 * refusals are judged by exception, status and the calls that did or did not happen. The fixture
 * has to register the drivers before any encode can find its format.
 */
#include "codecs/gdal/GDALEncoder.h"
#include "codecs/common/RecordingOutputCallbacks.h"
#include "codecs/gdal/GDALDrivers.h"
#include "core/logging/RecordingLogHandler.h"
#include "support/NullCallbacks.h"
#include "support/OtherContent.h"
#include "support/ReformattedTexture.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"
#include "vrdx/TextureBuilder.h"
#include "vrdx/URI.h"
#include "vrdx/VRDUtils.h"

#include <cpl_string.h>
#include <cpl_vsi.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <functional>
#include <limits>

namespace {

using Map = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;
using Fill = std::function<void(vrd::AttributeMapBuilder&)>;
using Format = vrdx::Texture::PixelFormat;

// An empty Fill, which is what a nullptr in the case tables becomes, gives a map without entries,
// so the code under test falls back to its defaults.
Map makeOptions(const Fill& fill) {
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  if (fill)
    fill(*builder);
  return Map(builder->createAttributeMap());
}

std::shared_ptr<vrdx::Texture> makeTexture(const std::wstring& uri, uint32_t width, uint32_t height,
                                           Format format = vrdx::Texture::RGB8) {
  const size_t size = static_cast<size_t>(width) * height * vrdx::Texture::getBytesPerPixel(format);
  auto* buffer = new uint8_t[size];
  // The pattern wraps at 256: byte 36 is 252 and byte 37 is 259 - 256 = 3.
  for (size_t i = 0; i < size; ++i)
    buffer[i] = static_cast<uint8_t>(i * 7);
  vrdx::TextureBuilder builder;
  // The array is handed to the builder here and is not deleted by this function.
  return builder.createTexture(vrdx::URI::create(uri), width, height, format, buffer);
}

/// A texture without URI, as textures made in memory by hosts may be.
class UnnamedTexture : public vrdtest::ReformattedTexture {
public:
  // Format and content come from the wrapped texture; the URI is what differs, so a test can
  // compare the two directly.
  explicit UnnamedTexture(const std::shared_ptr<vrdx::Texture>& inner)
      : ReformattedTexture(inner, inner->getFormat()) {}
  std::shared_ptr<vrdx::URI> getURI() const override { return nullptr; }
};

/// The base with a fixed output kind and pass-through answer.
class TestEncoder : public GDAL::GDALEncoder {
public:
  // The format is kept in a member because encode() passes it on to encodeTextures with each call,
  // which lets one class stand for PNG, TIFF and RAW.
  TestEncoder(const vrd::AttributeMap* options, vrd::Callbacks* callbacks, GDAL::GDALEncoderFormat format)
      : GDALEncoder(L"test.GDALEncoder", options, callbacks), mFormat(format) {}
  bool passThrough = false;
  bool canWriteSourceUnchanged(const vrdx::Texture&) const override { return passThrough; }
  void encode(const std::vector<std::shared_ptr<vrdx::Content>>& contents) override {
    encodeTextures(contents, getID(), mFormat, "image/test");
  }

private:
  GDAL::GDALEncoderFormat mFormat;
};

// The loop accepts a null list, so an absent or empty folder gives an empty vector. The names are
// copied before CSLDestroy frees them.
std::vector<std::string> encoderMemFiles() {
  std::vector<std::string> names;
  char** list = VSIReadDir("/vsimem/");
  for (char** p = list; p != nullptr && *p != nullptr; ++p)
    names.emplace_back(*p);
  CSLDestroy(list);
  return names;
}

// Registration runs once for the whole suite, and the allowed drivers are refreshed after it
// because the set of registered drivers may just have changed.
class GDALEncoderCore : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    GDAL::registerDriversIfNone();
    GDAL::refreshAllowedDrivers();
  }
};

// The table pins the precedence: a fixed size with two non-zero sides wins, then the factor
// applies, then the maximum. Sides are cut to whole pixels, and a side that would become 0 drops
// the scaling with a warning.
TEST_F(GDALEncoderCore, TargetSizeFromFixedSizeFactorAndMaximum) {
  struct Case {
    const char* what;
    uint32_t width, height;
    Fill options;
    GDAL::TargetSize expected;
    bool warns;
  };
  // The inner lambda captures f by value because it is called long after factor has returned.
  const auto factor = [](double f) {
    return [f](vrd::AttributeMapBuilder& b) { b.setFloat(L"textureScalingFactor", f); };
  };
  // 3 * 0.5 = 1.5 is cut to 1. With 5 x 100 and a factor of 0.1 the width would be 0.5, cut to 0,
  // so both sides keep their original size.
  const std::vector<Case> cases = {
      {"no options", 64, 32, nullptr, {64, 32}, false},
      {"half of 3 x 3", 3, 3, factor(0.5), {1, 1}, false},
      {"a tenth of a 5 wide side is zero", 5, 100, factor(0.1), {5, 100}, true},
      {"maximum over the scaled size rescales the original",
       1024,
       512,
       [](vrd::AttributeMapBuilder& b) {
         // Half of 1024 is 512, still over 300, so the original is scaled by 300 / 1024 instead:
         // 512 * 300 / 1024 = 150.
         b.setFloat(L"textureScalingFactor", 0.5);
         b.setInt(L"textureMaxDimension", 300);
       },
       {300, 150},
       false},
      {"maximum above both sides",
       200,
       100,
       [](vrd::AttributeMapBuilder& b) { b.setInt(L"textureMaxDimension", 300); },
       {200, 100},
       false},
      {"negative maximum is no limit",
       200,
       100,
       [](vrd::AttributeMapBuilder& b) { b.setInt(L"textureMaxDimension", -3); },
       {200, 100},
       false},
      {"fixed size wins",
       1024,
       512,
       [](vrd::AttributeMapBuilder& b) {
         // Both other options are set as well, to show that neither touches the fixed 300 x 200,
         // not even the smaller maximum of 100.
         b.setFloat(L"textureScalingFactor", 0.5);
         b.setInt(L"textureMaxDimension", 100);
         const int32_t fixed[] = {300, 200};
         b.setIntArray(L"textureFixedDimensions", fixed, 2);
       },
       {300, 200},
       false},
      {"fixed size also enlarges",
       30,
       20,
       [](vrd::AttributeMapBuilder& b) {
         // Unlike the factor, which is capped at 1, a fixed size may exceed the source.
         const int32_t fixed[] = {300, 200};
         b.setIntArray(L"textureFixedDimensions", fixed, 2);
       },
       {300, 200},
       false},
      {"fixed [0, 0] falls through",
       8,
       4,
       [](vrd::AttributeMapBuilder& b) {
         // The zero pair counts as unset, so the factor takes over: 8 x 4 becomes 4 x 2.
         b.setFloat(L"textureScalingFactor", 0.5);
         const int32_t fixed[] = {0, 0};
         b.setIntArray(L"textureFixedDimensions", fixed, 2);
       },
       {4, 2},
       false},
      {"fixed with one zero side falls through",
       8,
       4,
       [](vrd::AttributeMapBuilder& b) {
         // One zero side voids the whole pair; the 10 is not used as a height, and with no factor
         // set the size stays 8 x 4.
         const int32_t fixed[] = {0, 10};
         b.setIntArray(L"textureFixedDimensions", fixed, 2);
       },
       {8, 4},
       false},
      {"factor 2 counts as 1", 8, 4, factor(2), {8, 4}, false},
      {"factor 0.01 counts as 0.1", 100, 50, factor(0.01), {10, 5}, false},
      {"factor of another type is unset",
       8,
       4,
       [](vrd::AttributeMapBuilder& b) { b.setInt(L"textureScalingFactor", 0); },
       {8, 4},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vrdtest::RecordingLogHandler log;
    // A new handler for each case keeps one case's warning out of the next case's count.
    vrdtest::ScopedLogHandler scoped(log, vrd::LOG_WARNING);
    // The %20 has to show up unchanged in the warning, which quotes the URI rather than a decoded
    // path.
    const auto texture = makeTexture(L"file:/tmp/some%20where/t.png", c.width, c.height);
    const GDAL::TargetSize size = GDAL::computeTargetSize(*texture, *makeOptions(c.options));
    EXPECT_EQ(c.expected.width, size.width);
    EXPECT_EQ(c.expected.height, size.height);
    const std::vector<std::wstring> texts = log.texts();
    if (c.warns) {
      ASSERT_EQ(1u, texts.size());
      EXPECT_EQ(L"texture scaling ignored (at least one dimension would have been zero) for texture: "
                L"file:/tmp/some%20where/t.png",
                texts[0]);
    } else {
      EXPECT_TRUE(texts.empty());
    }
  }
}

// computeTargetSize reports the size as asked, and checkTargetSize is what refuses it. The limit
// is on the pixel count: 16384 * 16384 = 268435456 still passes, one more row does not.
TEST_F(GDALEncoderCore, TargetSizesBeyondThePixelLimitAreRefused) {
  const int32_t fixed[] = {100000, 100000};
  const Map options =
      makeOptions([&](vrd::AttributeMapBuilder& b) { b.setIntArray(L"textureFixedDimensions", fixed, 2); });
  const auto texture = makeTexture(L"memory://1/2.raw", 4, 4);
  const GDAL::TargetSize size = GDAL::computeTargetSize(*texture, *options);
  EXPECT_EQ(100000u, size.width);
  EXPECT_EQ(100000u, size.height);
  try {
    GDAL::checkTargetSize(size);
    FAIL() << "no exception";
  } catch (const vrdx::StatusException& e) {
    EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, e.getStatus());
  }
  EXPECT_NO_THROW(GDAL::checkTargetSize({16384, 16384}));
  EXPECT_THROW(GDAL::checkTargetSize({16384, 16385}), vrdx::StatusException);
  // The encoder refuses before it allocates the 40 GB blob.
  vrdtest::RecordingOutputCallbacks out;
  TestEncoder encoder(options.get(), &out, GDAL::GDALEncoderFormat::RAW);
  EXPECT_THROW(encoder.encode({texture}), vrdx::StatusException);
  // An empty call list shows that the refusal came before any output was opened.
  EXPECT_TRUE(out.calls.empty());
}

// With the size unchanged, the result depends on whether textureFlipH agrees with the flipH in the
// URI. A missing flipH counts as true and a missing option as false, so a plain a.png is unchanged
// with the option true and changed without it. A texture without URI behaves like one without
// flipH.
TEST_F(GDALEncoderCore, UnchangedWhenSizeAndRowOrderComeOutAsDecoded) {
  struct Case {
    const wchar_t* uri;
    Fill options;
    bool withoutURI;
    bool unchanged;
  };
  const auto flip = [](bool value) {
    return [value](vrd::AttributeMapBuilder& b) { b.setBool(L"textureFlipH", value); };
  };
  const std::vector<Case> cases = {
      {L"file:/t/a.png", flip(true), false, true},
      {L"file:/t/a.png", flip(false), false, false},
      {L"file:/t/a.png", nullptr, false, false},
      {L"file:/t/a.png?flipH=false", flip(false), false, true},
      {L"file:/t/a.png?flipH=false", nullptr, false, true},
      {L"file:/t/a.png?flipH=true", flip(true), false, true},
      {L"file:/t/a.png",
       [](vrd::AttributeMapBuilder& b) {
         // The flip agrees here, but 8 x 4 becomes 4 x 2, and that alone makes the texture
         // changed.
         b.setBool(L"textureFlipH", true);
         b.setFloat(L"textureScalingFactor", 0.5);
       },
       false, false},
      {L"file:/t/a.png", flip(true), true, true},
      {L"file:/t/a.png", flip(false), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.uri << " without URI " << c.withoutURI);
    const std::shared_ptr<vrdx::Texture> named = makeTexture(c.uri, 8, 4);
    const UnnamedTexture unnamed(named);
    // The cast gives both branches a common base type, so the reference binds to the chosen object
    // itself.
    const vrdx::Texture& texture = c.withoutURI ? static_cast<const vrdx::Texture&>(unnamed) : *named;
    EXPECT_EQ(c.unchanged, GDAL::isTextureUnchanged(texture, *makeOptions(c.options)));
  }
}

// A textureName of another type counts as unset, just as a missing one does.
TEST_F(GDALEncoderCore, TextureNameFallsBackToTextureExt) {
  EXPECT_EQ(L"a.png", GDAL::getTextureName(
                          *makeOptions([](vrd::AttributeMapBuilder& b) { b.setString(L"textureName", L"a.png"); })));
  EXPECT_EQ(L"texture.ext", GDAL::getTextureName(*makeOptions(nullptr)));
  EXPECT_EQ(L"texture.ext",
            GDAL::getTextureName(*makeOptions([](vrd::AttributeMapBuilder& b) { b.setInt(L"textureName", 3); })));
}

// A sample maps to (v - min) * 255 / (max - min), cut to a whole number. For 10 to 30, the value
// 20 gives 127.5, so 127, and 15 gives 63.75, so 63. No-data samples take no part in min and max;
// otherwise -9999 would push the range 0 to 1 up against 255. A range of zero width gives 0
// throughout.
TEST_F(GDALEncoderCore, FloatsStretchBetweenTheirNonNoDataExtremes) {
  const double none = vrdx::Texture::METADATA_NODATAVALUE_NONE;
  struct Case {
    const char* what;
    std::vector<float> samples;
    double noData;
    std::vector<uint8_t> expected;
  };
  const std::vector<Case> cases = {
      {"plain range", {10, 20, 30, 15}, none, {0, 127, 255, 63}},
      {"no-data left out and written as 0", {-9999, 0, 1, 0.5f}, -9999, {0, 0, 255, 127}},
      {"no-data value that no sample has", {2, 4}, 7, {0, 255}},
      {"all equal", {3, 3, 3}, none, {0, 0, 0}},
      {"only no-data", {5, 5}, 5, {0, 0}},
      {"negative range", {-4, -2, 0}, none, {0, 127, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // 99 is not an expected result anywhere, so a byte left unwritten shows up in the comparison.
    std::vector<uint8_t> out(c.samples.size(), 99);
    GDAL::normalizeFloatToByte(c.samples.data(), out.data(), c.samples.size(), c.noData);
    EXPECT_EQ(c.expected, out);
  }
}

TEST_F(GDALEncoderCore, BadContentCallbacksAndFormatsAreRefused) {
  const Map options = makeOptions(nullptr);
  const auto texture = makeTexture(L"memory://1/2.raw", 4, 4);
  {
    vrdtest::RecordingOutputCallbacks out;
    TestEncoder encoder(options.get(), &out, GDAL::GDALEncoderFormat::PNG);
    try {
      // The valid texture comes second on purpose: if the encoder skipped the bad content and went
      // on, the call list would not stay empty.
      encoder.encode({std::make_shared<vrdtest::OtherContent>(), texture});
      FAIL() << "no exception";
    } catch (const vrdx::StatusException& e) {
      EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, e.getStatus());
    }
    EXPECT_THROW(encoder.encode({nullptr}), vrdx::StatusException);
    EXPECT_TRUE(out.calls.empty()) << "no later content is encoded";
  }
  {
    // These callbacks offer no output functions, and that has its own status, distinct from the
    // one for bad content.
    vrdtest::NullCallbacks plain;
    TestEncoder encoder(options.get(), &plain, GDAL::GDALEncoderFormat::PNG);
    try {
      encoder.encode({texture});
      FAIL() << "no exception";
    } catch (const vrdx::StatusException& e) {
      EXPECT_EQ(vrd::STATUS_ILLEGAL_CALLBACK_OBJECT, e.getStatus());
    }
  }
  for (const auto format :
       {GDAL::GDALEncoderFormat::PNG, GDAL::GDALEncoderFormat::TIFF, GDAL::GDALEncoderFormat::RAW}) {
    vrdtest::RecordingOutputCallbacks out;
    TestEncoder encoder(options.get(), &out, format);
    // The wrapper reports format code 6 over ordinary pixels. All three output kinds have to
    // reject it with the same message, before anything reaches the callbacks.
    const auto odd = std::make_shared<vrdtest::ReformattedTexture>(texture, 6);
    try {
      encoder.encode({odd});
      FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ("invalid pixel format detected", e.what());
    }
    EXPECT_TRUE(out.calls.empty());
  }
}

// Bytes and base64 text leave through different callback functions, so the refusal is tried on
// both. In either case the callback's own status must arrive in the exception.
TEST_F(GDALEncoderCore, RefusedWritesAreReportedWithTheCallbacksStatus) {
  const auto texture = makeTexture(L"memory://1/2.raw", 4, 4);
  for (const bool base64 : {false, true}) {
    SCOPED_TRACE(base64 ? "text write" : "byte write");
    const Map options = makeOptions([&](vrd::AttributeMapBuilder& b) {
      b.setString(L"textureName", L"t.png");
      b.setBool(L"textureBase64", base64);
    });
    vrdtest::RecordingLogHandler log;
    vrdtest::ScopedLogHandler scoped(log, vrd::LOG_WARNING);
    vrdtest::RecordingOutputCallbacks out;
    out.writeStatus = vrd::STATUS_FILE_WRITE_FAILED;
    out.keepTexts = false;
    TestEncoder encoder(options.get(), &out, GDAL::GDALEncoderFormat::PNG);
    try {
      encoder.encode({texture});
      FAIL() << "no exception";
    } catch (const vrdx::StatusException& e) {
      EXPECT_EQ(vrd::STATUS_FILE_WRITE_FAILED, e.getStatus());
    }
    // The last of the three calls is the close, so the output is closed even though the write
    // before it was refused.
    ASSERT_EQ(3u, out.calls.size());
    EXPECT_EQ(L"close 7", out.calls[2]);
    const std::vector<std::wstring> texts = log.texts();
    ASSERT_EQ(1u, texts.size());
    // Just the start of the message is compared; what follows is the description of the status.
    EXPECT_EQ(0u, texts[0].find(L"Could not write texture file at t.png; got error status: ")) << texts[0];
  }
}

// The listing is compared with the one taken beforehand rather than with an empty one, so files
// that were already there do not matter.
TEST_F(GDALEncoderCore, NoMemoryFileOutlivesAnEncode) {
  const std::vector<std::string> before = encoderMemFiles();
  const auto texture = makeTexture(L"memory://1/2.raw", 6, 5, vrdx::Texture::RGBA8);
  for (const auto format :
       {GDAL::GDALEncoderFormat::PNG, GDAL::GDALEncoderFormat::TIFF, GDAL::GDALEncoderFormat::RAW}) {
    // The factor makes the encoder resize 6 x 5 to 3 x 2 instead of using the pixels at their own
    // size.
    const Map options = makeOptions([](vrd::AttributeMapBuilder& b) { b.setFloat(L"textureScalingFactor", 0.5); });
    const GDAL::EncodedTexture encoded = GDAL::encodeTextureWithGDAL(*texture, format, *options);
    EXPECT_GT(encoded.length, 0u);
    // The encoded result is still held here, so its bytes do not depend on a memory file that is
    // still listed.
    EXPECT_EQ(before, encoderMemFiles());
  }
}

} // namespace
