//===- codecs/lerc/LercTextureCodecTest.cpp - LERC textures in and out ----===//
#include "codecs/lerc/LercBlobBuilder.h"
#include "codecs/lerc/LercConverters.h"
#include "codecs/lerc/LercDecoder.h"
#include "codecs/lerc/LercEncoder.h"
#include "codecs/lerc/LercEncoderOptions.h"
#include "codecs/lerc/LercInterface.h"
#include "codecs/lerc/LercOracle.h"
#include "support/ReformattedTexture.h"
#include "support/TestFiles.h"
#include "support/Thrown.h"

#include "codecs/common/PluginEncoderTesting.h"
#include "codecs/common/RecordingCallbacks.h"
#include "codecs/common/RecordingOutputCallbacks.h"
#include "core/logging/RecordingLogHandler.h"
#include "vrd/Annotation.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/DecoderInfo.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Init.h"
#include "vrd/Texture.h"
#include "vrdx/DataBackend.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"
#include "vrdx/TextureBuilder.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include "util/StringConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>

namespace {

using Map = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;
using Builder = vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>;
using Format = vrdx::Texture::PixelFormat;
// Takes textures through the LERC plug-in in both directions: pixels to a blob, and a blob to a
// float texture. The fixture's encode passes metadata and validated options to the host's
// encodeTexture, and blobOf returns the single blob that the output callbacks kept. From there
// decodeBlob reads it with the LercNS functions alone, while decodeTexture runs the plug-in's
// decoder, so encoder and decoder can be checked separately. One test goes through the data
// backend instead, and two consult the liblerc oracle.
const wchar_t* const kEncoder = L"com.ostrell.vrd.codecs.LercEncoder";

using vrdtest::KeepingOutputCallbacks;

Map makeMap(const std::function<void(vrd::AttributeMapBuilder&)>& fill) {
  return vrdtest::makeOptionMap(fill);
}

// A single-band texture in most tests, its rows packed without gaps. The bytes hold elements of
// the type that the format names, in the machine's byte order. An empty noData means that the
// metadata gets no such key at all, which differs from a value of 0.
struct Pixels {
  const wchar_t* format;
  uint32_t width, height;
  std::vector<uint8_t> bytes;
  std::optional<double> noData;
};

template <typename T> std::vector<uint8_t> bytesOf(const std::vector<T>& values) {
  std::vector<uint8_t> bytes(values.size() * sizeof(T));
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

/// Starts the core over the built plug-ins (the codecs plug-in among them).
class LercTextureCodec : public vrdtest::PluginRuntimeTest {
protected:
  // Returns the status instead of checking it, so that tests of failures can use it too; blobOf is
  // the variant that expects success.
  vrd::Status encode(const Pixels& p, const std::function<void(vrd::AttributeMapBuilder&)>& options,
                     vrd::SimpleOutputCallbacks& out) {
    const Map metadata = makeMap([&](vrd::AttributeMapBuilder& b) {
      b.setString(L"format", p.format);
      b.setInt(L"width", static_cast<int32_t>(p.width));
      b.setInt(L"height", static_cast<int32_t>(p.height));
      if (p.noData) {
        const double v = *p.noData;
        // The key takes an array, here with the one value for the single band.
        b.setFloatArray(L"noDataValue", &v, 1);
      }
    });
    // Hosts hand over validated options: the encoder's whole key set.
    const Map encoderOptions = validatedOptions(kEncoder, options);
    return vrd::encodeTexture(metadata.get(), p.bytes.data(), kEncoder, encoderOptions.get(), &out);
  }

  /// The one blob written for \p p.
  std::vector<uint8_t> blobOf(const Pixels& p, const std::function<void(vrd::AttributeMapBuilder&)>& options = {}) {
    KeepingOutputCallbacks out;
    // An empty std::function throws std::bad_function_call when called, so a missing options
    // argument is replaced by a function that sets nothing.
    EXPECT_EQ(vrd::STATUS_OK, encode(
                                  p, options ? options : [](vrd::AttributeMapBuilder&) {}, out));
    EXPECT_EQ(1u, out.blobs.size());
    // The expectations above do not stop the test, so a run without output returns an empty blob
    // here rather than indexing an empty list.
    return out.blobs.empty() ? std::vector<uint8_t>() : out.blobs[0];
  }
};

// Holds a blob's pixels widened to float, one validity byte per pixel, and the seven infos:
// version, element type, columns, rows, bands, valid pixels and blob size.
struct Decoded {
  std::vector<float> values;
  std::vector<uint8_t> valid;
  uint32_t info[7] = {};
};

// Asks the blob for its size and element type first and lets these drive the decode, so callers
// need not know which format the encoder chose.
Decoded decodeBlob(const std::vector<uint8_t>& blob) {
  Decoded d;
  double ranges[3];
  EXPECT_EQ(LercNS::LercResult::Success,
            LercNS::getLercBlobInfo(blob.data(), static_cast<uint32_t>(blob.size()), d.info, ranges, 7, 3));
  const size_t n = size_t(d.info[2]) * d.info[3];
  // The markers -1 and 9 are neither expected values nor legal validity bytes, so a pixel that the
  // decoder skipped stands out.
  d.values.assign(n, -1.0f);
  d.valid.assign(n, 9);
  // Decoded in the blob's own element type, then widened.
  std::vector<uint8_t> elements(8 * n);
  // The element buffer has 8 bytes per pixel, enough for the widest type, a double; narrower
  // elements fill just its front.
  EXPECT_EQ(LercNS::LercResult::Success,
            LercNS::decodeLercBlob(blob.data(), static_cast<uint32_t>(blob.size()), d.valid.data(), d.info[2],
                                   d.info[3], 1, d.info[1], elements.data()));
  for (size_t k = 0; k < n; ++k) {
    // Handles the types that the encoder writes in these tests: 1 for bytes, 3 for unsigned
    // 16-bit, and 6 for floats through the default. A blob of another type would need its own
    // case, because the default reads 4 bytes per pixel as a float.
    switch (d.info[1]) {
    case 1: d.values[k] = elements[k]; break;
    case 3: {
      uint16_t v;
      std::memcpy(&v, elements.data() + 2 * k, 2);
      d.values[k] = v;
      break;
    }
    default: std::memcpy(&d.values[k], elements.data() + 4 * k, 4);
    }
  }
  return d;
}

// The rows are 0, 10, 20 and 30, 0, 255. They differ from each other, so a swap of rows shows, and
// they include both ends of the 8-bit range.
const Pixels kGrey8 = {L"GREY8", 3, 2, {0, 10, 20, 30, 0, 255}, std::nullopt};

// Test the default output: one LERC1 blob named "texture.ext", opened with
// mode 0, ending in 3 zero bytes, that decodes to the texture.
TEST_F(LercTextureCodec, DefaultsWriteOneLerc1Blob) {
  KeepingOutputCallbacks out;
  ASSERT_EQ(vrd::STATUS_OK, encode(
                                kGrey8, [](vrd::AttributeMapBuilder&) {}, out));
  ASSERT_EQ(1u, out.blobs.size());
  EXPECT_EQ(out.calls.front(),
            std::wstring(L"open ") + kEncoder + L" " + std::to_wstring(vrd::CT_TEXTURE) + L" texture.ext 0");
  EXPECT_EQ(out.calls.back(), L"close 7");
  const std::vector<uint8_t>& blob = out.blobs[0];
  // Stops the test on a short blob, since the checks below read its first ten and last three
  // bytes.
  ASSERT_GT(blob.size(), 70u);
  EXPECT_EQ(std::string(blob.begin(), blob.begin() + 10), "CntZImage ");
  EXPECT_EQ(std::vector<uint8_t>(blob.end() - 3, blob.end()), std::vector<uint8_t>(3, 0));
  const Decoded d = decodeBlob(blob);
  EXPECT_EQ(d.info[0], 0u);
  // LERC1 stores floats, so even an 8-bit texture reports element type 6.
  EXPECT_EQ(d.info[1], 6u);
  for (size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(d.valid[k], 1);
    // The encoder may be off by its default error of 0.1; the extra 1e-6 leaves room for that
    // default being a float slightly above 0.1.
    EXPECT_NEAR(d.values[k], kGrey8.bytes[k], 0.1 + 1e-6);
  }

  // The reference library reads the same blob: LERC1 of floats, the same values.
  VRD_REQUIRE_LERC_ORACLE();
  vrdtest::TempFolder folder("vrd-lerc-texture-default-");
  const std::string base = (folder.path() / "default").string();
  vrdtest::writeFile(base + ".lerc", blob);
  const std::vector<std::string> answers = vrdtest::runLercOracle(
      {"info " + base + ".lerc", "decode 6 3 2 1 " + base + ".lerc " + base + ".values " + base + ".valid"});
  ASSERT_EQ(2u, answers.size());
  // An info answer lists the version first and the element type second, so this start means LERC1
  // of floats.
  EXPECT_EQ(0u, answers[0].rfind("ok 0 6 ", 0)) << answers[0];
  ASSERT_EQ("ok", answers[1]);
  const std::vector<unsigned char> values = vrdtest::readBytes(base + ".values");
  // Six floats of 4 bytes each; the loop below copies from this buffer and relies on that length.
  ASSERT_EQ(24u, values.size());
  EXPECT_EQ(std::vector<unsigned char>(6, 1), vrdtest::readBytes(base + ".valid"));
  for (size_t k = 0; k < 6; ++k) {
    float v;
    std::memcpy(&v, values.data() + 4 * k, 4);
    EXPECT_NEAR(v, kGrey8.bytes[k], 0.1 + 1e-6) << k;
  }
}

// Test which version and element type each "lercVersion" writes, and what
// validation makes of the options.
TEST_F(LercTextureCodec, VersionOptionChoosesTheFormat) {
  const Pixels grey16 = {L"GREY16", 2, 2, bytesOf(std::vector<uint16_t>{1, 500, 65535, 7}), std::nullopt};
  const Pixels float32 = {L"FLOAT32", 2, 1, bytesOf(std::vector<float>{-1.5f, 2.25f}), std::nullopt};
  // LERC_V2 gives blobs of version 3 whose element type follows the texture: 1, 3 or 6. LERC_V1, a
  // missing option and an unknown name all give version 0 with floats.
  struct Case {
    const Pixels* pixels;
    const wchar_t* version; // null: no option
    uint32_t lercVersion, type;
  } cases[] = {{&kGrey8, L"LERC_V2", 3, 1}, {&grey16, L"LERC_V2", 3, 3}, {&float32, L"LERC_V2", 3, 6},
               {&kGrey8, L"LERC_V1", 0, 6}, {&kGrey8, nullptr, 0, 6},    {&kGrey8, L"XYZ", 0, 6}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> blob = blobOf(*c.pixels, [&](vrd::AttributeMapBuilder& b) {
      if (c.version)
        b.setString(L"lercVersion", c.version);
    });
    uint32_t info[7] = {};
    double ranges[3];
    ASSERT_EQ(LercNS::LercResult::Success,
              LercNS::getLercBlobInfo(blob.data(), static_cast<uint32_t>(blob.size()), info, ranges, 7, 3));
    EXPECT_EQ(info[0], c.lercVersion) << (c.version ? util::toUTF8FromUTF16(c.version) : "none");
    EXPECT_EQ(info[1], c.type) << (c.version ? util::toUTF8FromUTF16(c.version) : "none");
  }

  struct Read {
    const wchar_t* version;
    int id;
  } reads[] = {{L"LERC_V2", 1}, {L"LERC_V1", 0}, {L"XYZ", 0}, {nullptr, 0}};
  for (const Read& r : reads) {
    // This map skips validation on purpose of the check: getLercVersionId itself has to turn an
    // unknown or missing name into 0.
    const Map options = makeMap([&](vrd::AttributeMapBuilder& b) {
      if (r.version)
        b.setString(L"lercVersion", r.version);
    });
    EXPECT_EQ(r.id, lerc::getLercVersionId(*options));
  }

  const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(vrd::createEncoderInfo(kEncoder));
  ASSERT_NE(nullptr, info.get());
  // An unknown version and an empty name are replaced by the defaults, while usable values pass
  // unchanged, even a name without an extension.
  struct Validation {
    const wchar_t *version, *name, *expectedVersion, *expectedName;
  } validations[] = {{L"XYZ", L"", L"LERC_V1", L"texture.ext"},
                     {L"LERC_V2", L"a.lerc2", L"LERC_V2", L"a.lerc2"},
                     {L"LERC_V1", L"b", L"LERC_V1", L"b"}};
  for (const Validation& v : validations) {
    const Map options = makeMap([&](vrd::AttributeMapBuilder& b) {
      b.setString(L"lercVersion", v.version);
      b.setString(L"textureName", v.name);
    });
    const vrd::AttributeMap* validated = nullptr;
    ASSERT_EQ(vrd::STATUS_OK, info->createValidatedOptionsAndStates(options.get(), &validated));
    const Map owned(validated);
    EXPECT_STREQ(v.expectedVersion, owned->getString(L"lercVersion"));
    EXPECT_STREQ(v.expectedName, owned->getString(L"textureName"));
  }
}

// Test that "textureFlipH" stores the texture's last row first, in both versions.
TEST_F(LercTextureCodec, FlipStoresTheLastRowFirst) {
  for (const wchar_t* version : {L"LERC_V1", L"LERC_V2"}) {
    const Decoded d = decodeBlob(blobOf(kGrey8, [&](vrd::AttributeMapBuilder& b) {
      b.setString(L"lercVersion", version);
      b.setBool(L"textureFlipH", true);
    }));
    // Row 30, 0, 255 now comes before row 0, 10, 20, and the order within each row stays the same:
    // the option reverses rows, not columns.
    const float expected[] = {30, 0, 255, 0, 10, 20};
    for (size_t k = 0; k < 6; ++k)
      EXPECT_NEAR(d.values[k], expected[k], 0.1 + 1e-6) << util::toUTF8FromUTF16(version) << " " << k;
  }
}

// Test which pixels are stored invalid, in both versions.
TEST_F(LercTextureCodec, NoDataAndNaNPixelsAreInvalid) {
  const float nan = std::nanf("");
  // The no-data value is matched in the pixel's own type. For GREY8, 256 acts as 0, and for
  // GREY16, 65543 acts as 65543 - 65536 = 7. For floats, 0.1 has to match the pixel 0.1f, although
  // the two differ as doubles. A NaN no-data value matches no grey pixel, and NaN float pixels are
  // invalid with or without a no-data value.
  struct Case {
    const char* name;
    Pixels pixels;
    std::vector<uint8_t> valid;
  } cases[] = {
      {"grey8 0", {L"GREY8", 3, 1, {0, 5, 0}, 0.0}, {0, 1, 0}},
      {"grey8 256", {L"GREY8", 3, 1, {0, 5, 0}, 256.0}, {0, 1, 0}},
      {"grey8 none", {L"GREY8", 3, 1, {0, 5, 0}, std::nullopt}, {1, 1, 1}},
      {"grey8 nan", {L"GREY8", 3, 1, {0, 5, 0}, std::nan("")}, {1, 1, 1}},
      {"grey16 65543", {L"GREY16", 3, 1, bytesOf(std::vector<uint16_t>{7, 65535, 7}), 65543.0}, {0, 1, 0}},
      {"float nan", {L"FLOAT32", 3, 1, bytesOf(std::vector<float>{nan, 1.5f, 2.0f}), std::nullopt}, {0, 1, 1}},
      {"float 0.1", {L"FLOAT32", 3, 1, bytesOf(std::vector<float>{0.1f, 1.5f, nan}), 0.1}, {0, 1, 0}},
  };
  for (const Case& c : cases)
    for (const wchar_t* version : {L"LERC_V1", L"LERC_V2"}) {
      const std::vector<uint8_t> blob =
          blobOf(c.pixels, [&](vrd::AttributeMapBuilder& b) { b.setString(L"lercVersion", version); });
      uint32_t info[7] = {};
      double ranges[3];
      // Checked with an assertion before decodeBlob runs, because the checks in there report a bad
      // blob but carry on.
      ASSERT_EQ(LercNS::LercResult::Success,
                LercNS::getLercBlobInfo(blob.data(), static_cast<uint32_t>(blob.size()), info, ranges, 7, 3));
      EXPECT_EQ(decodeBlob(blob).valid, c.valid) << c.name << " " << util::toUTF8FromUTF16(version);
    }
}

// Test the refusals of the encoder and what reaches the host.
TEST_F(LercTextureCodec, RefusalsAndOutputFailures) {
  for (const wchar_t* format : {L"RGB8", L"RGBA8"}) {
    // One pixel with four bytes serves both formats; RGB8 uses the first three.
    const Pixels rgb = {format, 1, 1, {1, 2, 3, 4}, std::nullopt};
    vrdx::TextureBuilder builder;
    // The fourth character tells the two names apart: it is 8 in RGB8 and A in RGBA8.
    const auto texture = builder.createTexture(vrdx::URI::create(L"memory://x.raw"), 1, 1,
                                               format[3] == L'A' ? vrdx::Texture::RGBA8 : vrdx::Texture::RGB8,
                                               new uint8_t[4]{1, 2, 3, 4});
    lerc::LercEncoderOptions options;
    for (bool v2 : {false, true}) {
      try {
        // Called directly, the converter throws and its message can be read. Through the host,
        // below, the same refusal arrives as a status other than OK.
        lerc::createConverter(v2)->convert(*texture, options);
        ADD_FAILURE() << "no exception";
      } catch (const std::invalid_argument& e) {
        EXPECT_STREQ("Multi band textures are not (yet) supported.", e.what());
      }
    }
    KeepingOutputCallbacks out;
    EXPECT_NE(vrd::STATUS_OK, encode(
                                  rgb, [](vrd::AttributeMapBuilder&) {}, out));
    // The refusal has to come before the output is opened, so the callbacks must not have been
    // called at all.
    EXPECT_TRUE(out.calls.empty());
  }

  // A pixel format no decoder makes, through both converters and the encoder.
  {
    vrdx::TextureBuilder builder;
    const auto grey =
        builder.createTexture(vrdx::URI::create(L"memory://x.raw"), 1, 1, vrdx::Texture::GREY8, new uint8_t[1]{9});
    const auto unknown = std::make_shared<vrdtest::ReformattedTexture>(grey, 6);
    lerc::LercEncoderOptions options;
    for (bool v2 : {false, true})
      EXPECT_EQ("No way to convert texture to lerc format", vrdtest::thrownText<std::invalid_argument>([&] {
                  lerc::createConverter(v2)->convert(*unknown, options);
                }))
          << v2;
    KeepingOutputCallbacks out;
    const Map validated = validatedOptions(kEncoder, {});
    // The encoder is built by hand, as the host's entry point takes raw pixels and a format name
    // and could not pass on this texture object.
    lerc::LercEncoder encoder(kEncoder, validated.get(), &out);
    EXPECT_EQ("No way to convert texture to lerc format",
              vrdtest::thrownText<std::invalid_argument>([&] { encoder.encode({unknown}); }));
    EXPECT_TRUE(out.calls.empty());
  }

  // Callbacks of another kind.
  const Map none = makeMap([](vrd::AttributeMapBuilder&) {});
  vrdtest::RecordingCallbacks other;
  lerc::LercEncoder encoder(kEncoder, none.get(), &other);
  // The list of textures is empty, so the kind of the callbacks is checked even when there is
  // nothing to write.
  EXPECT_EQ(vrd::STATUS_ILLEGAL_CALLBACK_OBJECT, vrdtest::thrownStatus([&] { encoder.encode({}); }));

  // Gives the statuses that the callbacks answer with, then the expected result, log text and
  // number of calls. When the open does not succeed, it is the only call. A failed write is still
  // followed by a close, which makes three. An existing file counts as success when skipping was
  // asked for, although a message is logged.
  struct Case {
    const char* name;
    vrd::Status open, write, close;
    bool skip;
    vrd::Status expected;
    std::wstring line;
    size_t calls;
  } cases[] = {
      {"skip existing", vrd::STATUS_FILE_ALREADY_EXISTS, vrd::STATUS_OK, vrd::STATUS_OK, true, vrd::STATUS_OK,
       L"Must not overwrite, skipping write operation of 'texture.ext'.", 1},
      {"open fails", vrd::STATUS_FILE_NOT_FOUND, vrd::STATUS_OK, vrd::STATUS_OK, false, vrd::STATUS_FILE_NOT_FOUND,
       L"Could not open texture file for writing at texture.ext; got error status: ", 1},
      {"write fails", vrd::STATUS_OK, vrd::STATUS_FILE_WRITE_FAILED, vrd::STATUS_OK, false,
       vrd::STATUS_FILE_WRITE_FAILED, L"Could not write texture file at texture.ext; got error status: ", 3},
      {"close fails", vrd::STATUS_OK, vrd::STATUS_OK, vrd::STATUS_FILE_WRITE_FAILED, false,
       vrd::STATUS_FILE_WRITE_FAILED, L"Could not write texture file at texture.ext; got error status: ", 3},
  };
  for (const Case& c : cases) {
    vrdtest::RecordingLogHandler handler;
    vrdtest::ScopedLogHandler scoped(handler);
    KeepingOutputCallbacks out;
    vrdtest::answerWith(out, c.open, c.write, c.close);
    EXPECT_EQ(c.expected, encode(kGrey8, vrdtest::skipExistingFiles(c.skip), out)) << c.name;
    ASSERT_EQ(out.calls.size(), c.calls) << c.name;
    // The open call's record ends in its mode, 1 when existing files are to be skipped and 0
    // otherwise.
    EXPECT_EQ(out.calls[0].substr(out.calls[0].size() - 1), c.skip ? L"1" : L"0") << c.name;
    EXPECT_TRUE(vrdtest::anyTextContains(handler, c.line)) << c.name;
  }

  // A negative or NaN error is refused before anything is written.
  for (double bad : {-0.5, std::nan("")}) {
    KeepingOutputCallbacks out;
    EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE,
              encode(
                  kGrey8, [&](vrd::AttributeMapBuilder& b) { b.setFloat(L"textureMaxError", bad); }, out));
    EXPECT_TRUE(out.calls.empty());
  }
}

// Runs the plug-in's decoder on a blob in memory, without the host. The key stands for the
// texture's URI, and its flipH query controls the row order. Returns null when there is no result
// or the result is no texture, so callers check the pointer first. Exceptions from the decoder
// pass through, and the tests of refusals depend on that.
std::shared_ptr<vrdx::Texture> decodeTexture(const std::vector<uint8_t>& blob, const std::wstring& key) {
  std::istringstream stream(std::string(blob.begin(), blob.end()));
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::wstring warnings;
  lerc::LercDecoder().decode(results, stream, nullptr, key, nullptr, warnings);
  EXPECT_EQ(1u, results.size());
  return results.empty() ? nullptr : std::dynamic_pointer_cast<vrdx::Texture>(results[0]);
}

// Test the decoder: NaN for invalid pixels, rows reversed unless the URI
// says otherwise, and a round trip within the error for every format.
TEST_F(LercTextureCodec, DecoderFlipsAndMarksInvalidPixels) {
  const float nan = std::nanf("");
  // The NaN pixel sits in the first row, second column, so the test can see both its marking and
  // where it ends up.
  const Pixels floats = {L"FLOAT32", 2, 2, bytesOf(std::vector<float>{1.0f, nan, 3.0f, 4.5f}), std::nullopt};
  for (const wchar_t* version : {L"LERC_V1", L"LERC_V2"}) {
    const std::vector<uint8_t> blob =
        blobOf(floats, [&](vrd::AttributeMapBuilder& b) { b.setString(L"lercVersion", version); });
    for (bool flipped : {true, false}) {
      const auto texture = decodeTexture(blob, flipped ? L"file:///t/a.lerc" : L"file:///t/a.lerc?flipH=false");
      ASSERT_NE(nullptr, texture);
      ASSERT_EQ(vrdx::Texture::FLOAT32, texture->getFormat());
      ASSERT_EQ(2u, texture->getWidth());
      ASSERT_EQ(2u, texture->getHeight());
      std::vector<float> got(4);
      std::memcpy(got.data(), texture->getBuffer(), 16);
      // The encoder keeps the row order here, so the decoder's reversal is the only one: 1, NaN
      // over 3, 4.5 becomes 3, 4.5 over 1, NaN.
      const std::vector<float> want =
          flipped ? std::vector<float>{3.0f, 4.5f, 1.0f, nan} : std::vector<float>{1.0f, nan, 3.0f, 4.5f};
      for (size_t k = 0; k < 4; ++k) {
        // NaN is not near anything, itself included, so its bits are compared instead; 0x7FC00000
        // is the positive quiet NaN without a payload.
        if (std::isnan(want[k])) {
          uint32_t bits;
          std::memcpy(&bits, &got[k], 4);
          EXPECT_EQ(0x7FC00000u, bits) << k;
        } else {
          EXPECT_NEAR(want[k], got[k], 0.1 + 1e-6) << k;
        }
      }
    }
  }

  // GREY16: LERC2 keeps unsigned 16-bit, which the decoder refuses; LERC1
  // stores floats and decodes.
  const Pixels grey16 = {L"GREY16", 2, 1, bytesOf(std::vector<uint16_t>{100, 40000}), std::nullopt};
  try {
    decodeTexture(blobOf(grey16, [](vrd::AttributeMapBuilder& b) { b.setString(L"lercVersion", L"LERC_V2"); }),
                  L"file:///t/b.lerc2");
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("lerc decoder: unsupported datatype", e.what());
  }
  const auto texture = decodeTexture(blobOf(grey16), L"file:///t/b.lerc?flipH=false");
  ASSERT_NE(nullptr, texture);
  float second;
  // The decoded texture holds floats whatever the source format was, so the second pixel starts at
  // byte 4, not 2.
  std::memcpy(&second, texture->getBuffer() + 4, 4);
  EXPECT_NEAR(40000.0f, second, 0.1 + 1e-3);
}

// Test the round trip through the host's entry points: vrd::encodeTexture
// writes the blob, the data backend picks the decoder by the extension and
// gives the values back within the default error, rows in the texture's own
// order (flipped on writing and on reading, or on neither).
TEST_F(LercTextureCodec, RoundTripThroughTheHost) {
  // Seven columns by five rows: with unequal sides, mixing up width and height cannot go
  // unnoticed.
  std::vector<float> terrain(7 * 5);
  for (size_t k = 0; k < terrain.size(); ++k)
    terrain[k] = 100.0f + 3.7f * std::sin(float(k)) + 0.5f * float(k);
  std::vector<uint16_t> counts(7 * 5);
  // The last pixel is 34 * 1871 = 63614, so the values reach well past the signed 16-bit range.
  for (size_t k = 0; k < counts.size(); ++k)
    counts[k] = static_cast<uint16_t>(k * 1871 % 65536);
  std::vector<uint8_t> greys(7 * 5);
  // The cast wraps modulo 256: pixel 7 is 259 - 256 = 3.
  for (size_t k = 0; k < greys.size(); ++k)
    greys[k] = static_cast<uint8_t>(k * 37);
  const std::vector<Pixels> textures = {{L"GREY8", 7, 5, greys, std::nullopt},
                                        {L"GREY16", 7, 5, bytesOf(counts), std::nullopt},
                                        {L"FLOAT32", 7, 5, bytesOf(terrain), std::nullopt}};
  // Turns the source pixels into floats in their own order, which is what the round trip has to
  // return. GREY16 is put together low byte first: pixel 1 has the bytes 0x4F and 0x07, giving
  // 0x074F = 1871.
  const auto valuesOf = [](const Pixels& p) {
    std::vector<float> values;
    for (size_t k = 0; k < size_t(p.width) * p.height; ++k) {
      if (p.format == std::wstring(L"GREY8"))
        values.push_back(p.bytes[k]);
      else if (p.format == std::wstring(L"GREY16"))
        values.push_back(float(uint16_t(p.bytes[2 * k] | p.bytes[2 * k + 1] << 8)));
      else {
        float v;
        std::memcpy(&v, p.bytes.data() + 4 * k, 4);
        values.push_back(v);
      }
    }
    return values;
  };
  // Blobs stay alive to the end: a memory URI names its block's address.
  std::vector<std::vector<uint8_t>> blobs;
  // Ten blobs are written: four each for GREY8 and FLOAT32 and two for GREY16. With room for 20,
  // the list does not reallocate while they are added.
  blobs.reserve(20);
  for (const Pixels& p : textures)
    for (const wchar_t* version : {L"LERC_V1", L"LERC_V2"}) {
      if (p.format == std::wstring(L"GREY16") && version == std::wstring(L"LERC_V2"))
        continue; // unsigned 16-bit LERC2 is refused by the decoder (tested above)
      // With flip on, the encoder reverses the rows and the decoder, by default, reverses them
      // back. With flip off, the URI has to carry flipH=false, or the decoder alone would turn the
      // texture over.
      for (const bool flip : {true, false}) {
        const std::string what = util::toUTF8FromUTF16(p.format) + " " + util::toUTF8FromUTF16(version) +
                                 (flip ? " flipped both ways" : " in file order");
        SCOPED_TRACE(what);
        blobs.push_back(blobOf(p, [&](vrd::AttributeMapBuilder& b) {
          b.setString(L"lercVersion", version);
          b.setBool(L"textureFlipH", flip);
        }));
        const std::vector<uint8_t>& blob = blobs.back();
        // Both versions use the extension .lerc, which is enough to find the decoder; the blob's
        // own header tells the version.
        const std::wstring uri = vrdx::URIUtils::createMemoryURI(blob.data(), blob.size(), L".lerc")->wstring();
        std::wstring warnings;
        const auto texture =
            vrdx::DataBackend::resolveTexture(nullptr, flip ? uri : uri + L"?flipH=false", nullptr, &warnings);
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(L"", warnings);
        ASSERT_EQ(vrdx::Texture::FLOAT32, texture->getFormat());
        ASSERT_EQ(p.width, texture->getWidth());
        ASSERT_EQ(p.height, texture->getHeight());
        const std::vector<float> expected = valuesOf(p);
        std::vector<float> got(expected.size());
        std::memcpy(got.data(), texture->getBuffer(), 4 * got.size());
        // The bound is the encoder's default error exactly, with no extra allowance for rounding.
        for (size_t k = 0; k < got.size(); ++k)
          EXPECT_NEAR(expected[k], got[k], 0.10000000149011612) << k;
      }
    }
}

// Test the decoder's refusals: too short, damaged, too large.
TEST_F(LercTextureCodec, DecoderRefusesBrokenBlobs) {
  std::vector<uint8_t> varied(256 * 4);
  for (size_t k = 0; k < 256; ++k) {
    const float v = std::sin(float(k)) * 100;
    std::memcpy(varied.data() + 4 * k, &v, 4);
  }
  // A LERC2 blob whose last data byte is changed: its header still
  // describes it, its checksum no longer matches.
  std::vector<uint8_t> broken = blobOf({L"FLOAT32", 16, 16, varied, std::nullopt},
                                       [](vrd::AttributeMapBuilder& b) { b.setString(L"lercVersion", L"LERC_V2"); });
  // XOR with a nonzero value changes the byte whatever it was, so the damage is certain.
  broken.back() ^= 0x5A;
  // The two cases fail at different stages, and the messages tell them apart. Five bytes are too
  // short even for the ten-character LERC1 signature, so reading the metadata fails. The damaged
  // blob still has a readable header and fails only when its data are decoded.
  struct Case {
    const char* name;
    std::vector<uint8_t> blob;
    const char* message;
  } cases[] = {
      {"5 bytes", {'C', 'n', 't', 'Z', 'I'}, "lerc decoder: failed to decode metadata"},
      {"cut data", broken, "lerc decoder: failed to decode encoded lerc data"},
  };
  for (const Case& c : cases) {
    try {
      decodeTexture(c.blob, L"file:///t/c.lerc");
      ADD_FAILURE() << c.name << ": no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(c.message, e.what()) << c.name;
    }
  }
}

// Test the encoder's description: defaults, types and annotations.
TEST_F(LercTextureCodec, EncoderDescription) {
  const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(vrd::createEncoderInfo(kEncoder));
  ASSERT_NE(nullptr, info.get());
  EXPECT_STREQ(L"LERC Encoder", info->getName());
  EXPECT_STREQ(L".lerc;.lerc2;", info->getExtensions());
  const vrd::AttributeMap* validated = nullptr;
  // Null options are allowed and give a map of the defaults alone.
  ASSERT_EQ(vrd::STATUS_OK, info->createValidatedOptionsAndStates(nullptr, &validated));
  const Map defaults(validated);
  EXPECT_STREQ(L"texture.ext", defaults->getString(L"textureName"));
  // This is 0.1 rounded to float and then widened to double, so a comparison with the double 0.1
  // would fail.
  EXPECT_EQ(0.10000000149011612, defaults->getFloat(L"textureMaxError"));
  EXPECT_FALSE(defaults->getBool(L"textureFlipH"));
  EXPECT_STREQ(L"LERC_V1", defaults->getString(L"lercVersion"));
  EXPECT_STREQ(L"OVERWRITE", defaults->getString(L"existingFiles"));
  size_t count = 0;
  const wchar_t* const* keys = info->getDefaultOptionKeys(&count);
  std::vector<std::wstring> keyList(keys, keys + count);
  // Sorted first, so the test fixes the set of keys but not the order in which the encoder lists
  // them.
  std::sort(keyList.begin(), keyList.end());
  EXPECT_EQ(keyList, (std::vector<std::wstring>{L"existingFiles", L"lercVersion", L"textureFlipH", L"textureMaxError",
                                                L"textureName"}));
  const vrdtest::AnnotatedOption annotated[] = {
      {L"textureName", L"Texture Name", L"Texture base name.", 15100, L"Texture Settings", 4},
      {L"textureMaxError", L"Encoding Error", L"Maximum encoding error.", 15200, L"Texture Settings", 4},
      {L"textureFlipH", L"Flip Horizontally", L"Flip texture horizontally before encoding.", 15140, L"Texture Settings",
       4},
      {L"lercVersion", L"Lerc Version", L"Set the version of lerc to create.", 15300, L"Texture Settings", 4},
      {L"existingFiles", nullptr, nullptr, 7100, L"Advanced Settings", 5},
  };
  for (const vrdtest::AnnotatedOption& a : annotated)
    vrdtest::expectAnnotations(*info, a);
  using Choices = std::vector<std::pair<std::wstring, std::wstring>>;
  // Each pair holds the option's stored value and the text shown for it, and their order is part
  // of the check.
  EXPECT_EQ((Choices{{L"LERC_V1", L"Lerc Version 1"}, {L"LERC_V2", L"Lerc Version 2"}}),
            vrdtest::choicesOf(*info, L"lercVersion"));
  EXPECT_EQ((Choices{{L"OVERWRITE", L"Overwrite existing files"}, {L"SKIP", L"Skip existing files"}}),
            vrdtest::choicesOf(*info, L"existingFiles"));
}

// Test the decoder's description as the host sees it.
TEST_F(LercTextureCodec, DecoderDescription) {
  // Found by its ID through the host, so this also shows that the plug-in has registered the
  // decoder.
  const vrdx::VRDUtils::ObjectPtr<const vrd::DecoderInfo> info(
      vrd::createDecoderInfo(L"com.ostrell.vrd.codecs.LercDecoder"));
  ASSERT_NE(nullptr, info.get());
  EXPECT_STREQ(L"com.ostrell.vrd.codecs.LercDecoder", info->getID());
  EXPECT_STREQ(L"Lerc Decoder", info->getName());
  EXPECT_STREQ(L"Decodes lerc encoded images and textures", info->getDescription());
  EXPECT_STREQ(L".lerc;.lerc2;", info->getExtensions());
  EXPECT_EQ(vrd::CT_TEXTURE, info->getType());
}

// Test that blobs liblerc writes, of every element type the decoder takes
// and with two bands, decode to their first band's values, the invalid
// pixel NaN.
TEST_F(LercTextureCodec, DecodesReferenceBlobsOfEveryType) {
  VRD_REQUIRE_LERC_ORACLE();
  vrdtest::TempFolder folder("vrd-lerc-texture-ref-");
  const int cols = 4, rows = 3, n = cols * rows;
  // Pixel 5, in the second row and column, is the one invalid pixel, and the mask applies to all
  // bands of a blob.
  const std::vector<uint8_t> mask = {1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1};
  vrdtest::writeFile(folder.path() / "mask", mask);
  // Types 0 to 7 are signed and unsigned 8-, 16- and 32-bit integers, float and double. Type 3,
  // unsigned 16-bit, is absent because the decoder refuses it.
  struct Case {
    int type, bands;
  } cases[] = {{0, 1}, {1, 1}, {2, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {6, 2}, {1, 2}, {2, 3}};
  // Band 0 runs from 2 to 35 and band 1 from 52 to 85. The ranges do not overlap, so a decoder
  // that picked the wrong band would be caught.
  auto valueAt = [](int band, int k) { return double(3 * k + 2 + 50 * band); };
  std::vector<std::string> commands;
  for (const Case& c : cases) {
    // Bytes per element: types 0 and 1 take one, 2 and 3 two, 4 to 6 four, and 7 eight.
    const size_t size = c.type <= 1 ? 1 : c.type <= 3 ? 2 : c.type <= 6 ? 4 : 8;
    std::vector<uint8_t> data(size * n * c.bands);
    for (int b = 0; b < c.bands; ++b)
      for (int k = 0; k < n; ++k) {
        const double v = valueAt(b, k);
        // Bands are stored one after the other. For floats, pixel 5 of band 1 starts at 4 * (1 *
        // 12 + 5) = 68.
        uint8_t* at = data.data() + size * (b * n + k);
        switch (c.type) {
        // Subtracting 20 gives both signs: pixel 0 is 2 - 20 = -18, stored as the byte 0xEE.
        case 0: *at = static_cast<uint8_t>(static_cast<int8_t>(v - 20)); break;
        case 1: *at = static_cast<uint8_t>(v); break;
        case 2: {
          const int16_t x = static_cast<int16_t>(-v);
          std::memcpy(at, &x, 2);
          break;
        }
        case 4: {
          // Scaled by 1000, the values go down to -35000, beyond what 16 bits can hold.
          const int32_t x = static_cast<int32_t>(-v * 1000);
          std::memcpy(at, &x, 4);
          break;
        }
        case 5: {
          const uint32_t x = static_cast<uint32_t>(v * 1000);
          std::memcpy(at, &x, 4);
          break;
        }
        case 6: {
          // Quarters, like the eighths used for doubles, are exact in binary and fit a float, so
          // nothing is lost before the exact comparison at the end.
          const float x = static_cast<float>(v / 4);
          std::memcpy(at, &x, 4);
          break;
        }
        default: {
          const double x = v / 8;
          std::memcpy(at, &x, 8);
          break;
        }
        }
      }
    const std::string base = (folder.path() / (std::to_string(c.type) + "_" + std::to_string(c.bands))).string();
    vrdtest::writeFile(base + ".data", data);
    // Codec version 3, one mask and an error of 0, which asks liblerc for a lossless blob.
    commands.push_back("encode 3 " + std::to_string(c.type) + " " + std::to_string(cols) + " " + std::to_string(rows) +
                       " " + std::to_string(c.bands) + " 1 " + vrdtest::doubleBitsHex(0.0) + " " + base + ".data " +
                       (folder.path() / "mask").string() + " " + base + ".lerc2");
  }
  const std::vector<std::string> answers = vrdtest::runLercOracle(commands);
  ASSERT_EQ(answers.size(), commands.size());
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    ASSERT_EQ(0u, answers[i].rfind("ok", 0)) << answers[i];
    const std::string base = (folder.path() / (std::to_string(c.type) + "_" + std::to_string(c.bands))).string();
    // Rows as stored, and reversed (the default).
    for (const wchar_t* key : {L"file:///t/r.lerc2?flipH=false", L"file:///t/r.lerc2"}) {
      const bool reversed = std::wstring(key).find(L"flipH") == std::wstring::npos;
      const auto texture = decodeTexture(vrdtest::readBytes(base + ".lerc2"), key);
      ASSERT_NE(nullptr, texture);
      ASSERT_EQ(vrdx::Texture::FLOAT32, texture->getFormat());
      ASSERT_EQ(uint32_t(cols), texture->getWidth());
      for (int k = 0; k < n; ++k) {
        // Finds where source pixel k lands in the texture. Reversed, pixel 1 moves from the first
        // row to the last: (3 - 1 - 0) * 4 + 1 = 9.
        const int at = reversed ? (rows - 1 - k / cols) * cols + k % cols : k;
        float got;
        std::memcpy(&got, texture->getBuffer() + 4 * at, 4);
        // The invalid pixel is in the middle of three rows, so it stays at index 5 in both row
        // orders.
        if (!mask[k]) {
          EXPECT_TRUE(std::isnan(got)) << c.type << " pixel " << k;
          continue;
        }
        const double v = valueAt(0, k);
        // Repeats the per-type formulas used to fill the data, for band 0 only, since the texture
        // has just the first band even when the blob has two or three.
        const double want = c.type == 0   ? double(int8_t(v - 20))
                            : c.type == 1 ? v
                            : c.type == 2 ? -v
                            : c.type == 4 ? -v * 1000
                            : c.type == 5 ? v * 1000
                            : c.type == 6 ? v / 4
                                          : v / 8;
        // Exact equality is right here: the blobs are lossless, and each expected value is
        // representable as a float.
        EXPECT_EQ(static_cast<float>(want), got) << c.type << " bands " << c.bands << " pixel " << k;
      }
    }
  }
}

// Test cut, mutated and re-sealed blobs through the texture decoder: each
// gives one texture or a runtime error, nothing else and no crash.
TEST_F(LercTextureCodec, DecoderSurvivesMutatedBlobs) {
  std::vector<float> values(16 * 16);
  for (size_t k = 0; k < values.size(); ++k)
    values[k] = k % 7 == 0 ? std::nanf("") : std::sin(float(k) / 5) * 50;
  const Pixels floats = {L"FLOAT32", 16, 16, bytesOf(values), std::nullopt};
  // The fixed seed makes every run try the same mutations, so a failure can be repeated.
  std::mt19937 rng(3);
  size_t decoded = 0, refused = 0;
  // Sorts each attempt into decoded or refused. Only std::runtime_error counts as a refusal; any
  // other exception fails the test and names the blob that caused it.
  auto attempt = [&](const std::vector<uint8_t>& blob, const std::string& what) {
    try {
      decoded += decodeTexture(blob, L"file:///t/m.lerc") != nullptr;
    } catch (const std::runtime_error&) {
      ++refused;
    } catch (...) {
      ADD_FAILURE() << what << ": an exception other than std::runtime_error";
    }
  };
  for (const wchar_t* version : {L"LERC_V1", L"LERC_V2"}) {
    const std::vector<uint8_t> blob =
        blobOf(floats, [&](vrd::AttributeMapBuilder& b) { b.setString(L"lercVersion", version); });
    const std::string name = util::toUTF8FromUTF16(version);
    // Tries every third length from the empty blob upwards and stops short of the full one, so
    // each attempt lacks at least one byte.
    for (size_t n = 0; n < blob.size(); n += 3)
      attempt(std::vector<uint8_t>(blob.begin(), blob.begin() + static_cast<long>(n)), name + " cut");
    for (int round = 0; round < 300; ++round) {
      vrdtest::Bytes mutated(blob.begin(), blob.end());
      // One to four bytes are changed per round. The XOR value lies between 1 and 255, never 0, so
      // each step really alters its byte.
      for (int k = 0; k < 1 + round % 4; ++k)
        mutated[rng() % mutated.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
      // Without a fresh checksum, a mutated LERC2 blob can be turned away by the checksum test
      // alone. Even rounds therefore recompute it, and odd rounds leave the old one in place.
      // LERC1 blobs start with C and are not sealed, and neither is a blob whose first letter was
      // mutated.
      if (round % 2 == 0 && mutated.size() >= 62 && mutated[0] == 'L')
        vrdtest::Lerc2Blob::seal(mutated); // past the checksum, into the parser
      attempt(std::vector<uint8_t>(mutated.begin(), mutated.end()), name + " mutated");
    }
  }
  // Both outcomes must occur, or the loops would have tested only one of the two paths.
  EXPECT_GT(decoded, 0u);
  EXPECT_GT(refused, 0u);
}

} // namespace
