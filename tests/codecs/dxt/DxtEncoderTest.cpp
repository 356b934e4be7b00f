//===- codecs/dxt/DxtEncoderTest.cpp - Textures written as DDS files ------===//
#include "codecs/dxt/DxtEncoder.h"
#include "codecs/dxt/ColorIndexRepair.h"
#include "codecs/dxt/DxtCompression.h"
#include "support/OtherContent.h"
#include "support/PythonOracle.h"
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
#include "vrd/EncoderInfo.h"
#include "vrd/FileOutputCallbacks.h"
#include "vrd/Init.h"
#include "vrd/Texture.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"
#include "vrdx/TextureBuilder.h"
#include "vrdx/URI.h"
#include "vrdx/VRDUtils.h"

#include "util/StringConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>

namespace {

using Map = vrdtest::OptionMap;
using Format = vrdx::Texture::PixelFormat;
using Options = vrdtest::OptionFill;
const wchar_t* const kEncoder = L"com.ostrell.vrd.codecs.DxtEncoder";

using vrdtest::KeepingOutputCallbacks;

struct Image {
  uint32_t width, height;
  Format format;
  std::vector<uint8_t> bytes;
  size_t channels() const { return format == vrdx::Texture::RGBA8 ? 4 : format == vrdx::Texture::RGB8 ? 3 : 1; }
};

std::shared_ptr<vrdx::Texture> textureOf(const Image& image) {
  auto* buffer = new uint8_t[image.bytes.size()];
  std::memcpy(buffer, image.bytes.data(), image.bytes.size());
  vrdx::TextureBuilder builder;
  return builder.createTexture(vrdx::URI::create(L"memory://t.raw"), image.width, image.height, image.format, buffer);
}

/// Pixels from \p pixel (x, y, channel) → value.
Image makeImage(uint32_t width, uint32_t height, Format format, const std::function<int(uint32_t, uint32_t, int)>& f) {
  Image image{width, height, format, {}};
  const size_t channels = image.channels();
  image.bytes.reserve(width * height * channels);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      for (size_t c = 0; c < channels; ++c)
        image.bytes.push_back(static_cast<uint8_t>(std::clamp(f(x, y, static_cast<int>(c)), 0, 255)));
  return image;
}

uint32_t readU32(const std::vector<uint8_t>& bytes, size_t offset) {
  return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
         static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

size_t expectedDdsSize(uint32_t width, uint32_t height) {
  size_t size = 128;
  for (;;) {
    size += static_cast<size_t>(std::max(1u, (width + 3) / 4)) * std::max(1u, (height + 3) / 4) * 16;
    if (width == 1 && height == 1)
      return size;
    width = std::max(1u, width / 2);
    height = std::max(1u, height / 2);
  }
}

// Reads every level of a DXT3 DDS file with a block decoder of its own and
// level 0 with PIL as well; compares the levels with a 2 x 2 box chain of the
// source. Input: "<dds path> <source path> <width> <height> <channels>".
// Output per level: width, height, colour PSNR against the box chain, the
// share of alpha >= 128 in the file, the same share in the box chain,
// whether every alpha nibble is 15, and how many pixels are far from the
// nearest colour their block offers; then the largest difference between PIL's
// level 0 and the block decoder's.
const char* const kLevelReader = R"PY(
import sys, struct, numpy as np
from PIL import Image
dds, source, w, h, channels = sys.stdin.read().split()
w, h, channels = int(w), int(h), int(channels)
data = open(dds, 'rb').read()
assert data[:4] == b'DDS ' and data[84:88] == b'DXT3'
levels = struct.unpack_from('<I', data, 28)[0]

def expand(c):
    r, g, b = (c >> 11) & 31, (c >> 5) & 63, c & 31
    return np.stack([(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)], -1).astype(np.float64)

def decode(offset, w, h):
    bw, bh = max(1, (w + 3) // 4), max(1, (h + 3) // 4)
    blocks = np.frombuffer(data, np.uint8, bw * bh * 16, offset).reshape(bh, bw, 16)
    a = blocks[..., :8]
    alpha = np.stack([a & 15, a >> 4], -1).reshape(bh, bw, 16).astype(np.float64) * 17
    c = blocks[..., 8:].astype(np.uint32)
    c0, c1 = expand(c[..., 0] | c[..., 1] << 8), expand(c[..., 2] | c[..., 3] << 8)
    palette = np.stack([c0, c1, (2 * c0 + c1) / 3, (c0 + 2 * c1) / 3], -2)
    bits = c[..., 4] | c[..., 5] << 8 | c[..., 6] << 16 | c[..., 7] << 24
    index = (bits[..., None] >> (2 * np.arange(16, dtype=np.uint32))) & 3
    rgb = np.take_along_axis(palette, index[..., None].astype(np.int64), -2)
    out = np.concatenate([rgb, alpha[..., None]], -1).reshape(bh, bw, 4, 4, 4)
    out = out.transpose(0, 2, 1, 3, 4).reshape(bh * 4, bw * 4, 4)
    choices = np.broadcast_to(palette[:, :, None], (bh, bw, 16, 4, 3)).reshape(bh, bw, 4, 4, 4, 3)
    choices = choices.transpose(0, 2, 1, 3, 4, 5).reshape(bh * 4, bw * 4, 4, 3)
    return out[:h, :w], choices[:h, :w], offset + bw * bh * 16

src = np.frombuffer(open(source, 'rb').read(), np.uint8).reshape(h, w, channels).astype(np.float64)
if channels == 3:
    src = np.concatenate([src, np.full((h, w, 1), 255.0)], -1)
ref, offset, first, lw, lh = src, 128, None, w, h
for level in range(levels):
    img, choices, offset = decode(offset, lw, lh)
    if first is None:
        first = img
    mse = np.mean((img[..., :3] - ref[..., :3]) ** 2)
    psnr = 99.0 if mse == 0 else 10 * np.log10(255.0 ** 2 / mse)
    # Pixels whose colour is far worse than the nearest of their block's four.
    actual = np.sum((img[..., :3] - ref[..., :3]) ** 2, -1)
    nearest = np.min(np.sum((choices - ref[..., None, :3]) ** 2, -1), -1)
    misplaced = int(np.sum(actual - nearest > 500))
    print(lw, lh, psnr, np.mean(img[..., 3] >= 128), np.mean(ref[..., 3] > 127.5), int(np.all(img[..., 3] == 255)),
          misplaced)
    nw, nh = max(1, lw // 2), max(1, lh // 2)
    ref = ref.reshape(nh, lh // nh, nw, lw // nw, 4).mean(axis=(1, 3))
    lw, lh = nw, nh
assert offset == len(data)
pil = np.asarray(Image.open(dds).convert('RGBA'), dtype=np.float64)
print(np.max(np.abs(pil - first)))
)PY";

struct Level {
  uint32_t width, height;
  double psnr, coverage, boxCoverage;
  bool opaque;
  int misplaced;
};

/// The real plug-in, with the start-up listing recorded.
class DxtEncoderTest : public vrdtest::PluginRuntimeTest {
protected:
  DxtEncoderTest() { mLogLevel = vrd::LOG_INFO; }

  /// The encoder's validated options with \p fill's values on top.
  static Map validatedOptions(const Options& fill) { return PluginRuntimeTest::validatedOptions(kEncoder, fill); }

  /// Encodes through the host's texture entry point.
  static vrd::Status encode(const Image& image, const Options& fill, vrd::SimpleOutputCallbacks& out) {
    const wchar_t* format = image.format == vrdx::Texture::RGBA8  ? L"RGBA8"
                            : image.format == vrdx::Texture::RGB8 ? L"RGB8"
                                                                  : L"GREY8";
    const Map metadata = vrdtest::makeOptionMap([&](vrd::AttributeMapBuilder& b) {
      b.setString(L"format", format);
      b.setInt(L"width", static_cast<int32_t>(image.width));
      b.setInt(L"height", static_cast<int32_t>(image.height));
    });
    const Map options = validatedOptions(fill);
    return vrd::encodeTexture(metadata.get(), image.bytes.data(), kEncoder, options.get(), &out);
  }

  /// The one DDS file written for \p image.
  static std::vector<uint8_t> ddsOf(const Image& image, const Options& fill = {}) {
    KeepingOutputCallbacks out;
    EXPECT_EQ(vrd::STATUS_OK, encode(image, fill, out));
    EXPECT_EQ(1u, out.blobs.size());
    return out.blobs.empty() ? std::vector<uint8_t>() : out.blobs[0];
  }

  /// Writes \p image into a file through the file callbacks and reads every
  /// level back; \p pilDifference gets how far PIL's level 0 is from ours.
  static std::vector<Level> readLevels(const Image& image, double& pilDifference, const Options& fill = {}) {
    vrdtest::TempFolder folder;
    const vrdx::VRDUtils::ObjectPtr<vrd::FileOutputCallbacks> files(
        vrd::FileOutputCallbacks::create(folder.path().wstring().c_str()));
    EXPECT_EQ(vrd::STATUS_OK, encode(image, fill, *files));
    vrdtest::writeFile(folder.path() / "source.raw", image.bytes);
    const std::string input = (folder.path() / "texture.ext").string() + " " + (folder.path() / "source.raw").string() +
                              " " + std::to_string(image.width) + " " + std::to_string(image.height) + " " +
                              std::to_string(image.channels());
    const std::vector<double> numbers = vrdtest::parseOracleNumbers(vrdtest::runPython(kLevelReader, input));
    std::vector<Level> levels;
    for (size_t i = 0; i + 7 <= numbers.size(); i += 7)
      levels.push_back({static_cast<uint32_t>(numbers[i]), static_cast<uint32_t>(numbers[i + 1]), numbers[i + 2],
                        numbers[i + 3], numbers[i + 4], numbers[i + 5] != 0, static_cast<int>(numbers[i + 6])});
    pilDifference = numbers.empty() ? 1e9 : numbers.back();
    return levels;
  }
};

// Test the file layout: the classic header with the DXT3 code and the whole
// chain down to 1 x 1, one 16-byte block per started 4 x 4 pixels.
TEST_F(DxtEncoderTest, HeaderAndSizeOfEveryChain) {
  struct Case {
    uint32_t width, height;
    Format format;
    uint32_t levels;
    size_t size;
  } cases[] = {
      {4, 4, vrdx::Texture::RGBA8, 3, 176},
      {1, 1, vrdx::Texture::RGBA8, 1, 144},
      {256, 128, vrdx::Texture::RGBA8, 9, expectedDdsSize(256, 128)},
      {5, 3, vrdx::Texture::RGB8, 3, 128 + 2 * 16 + 16 + 16},
      {1, 9, vrdx::Texture::RGB8, 4, 128 + 3 * 16 + 16 + 16 + 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const Image image = makeImage(c.width, c.height, c.format, [](uint32_t x, uint32_t y, int k) {
      return static_cast<int>(x * 37 + y * 11 + k * 50);
    });
    const std::vector<uint8_t> dds = ddsOf(image);
    ASSERT_EQ(c.size, dds.size());
    EXPECT_EQ(0, std::memcmp(dds.data(), "DDS ", 4));
    EXPECT_EQ(124u, readU32(dds, 4));
    EXPECT_EQ(c.height, readU32(dds, 12));
    EXPECT_EQ(c.width, readU32(dds, 16));
    // The count is only read with its flag; without it a file has one level.
    const bool counted = (readU32(dds, 8) & 0x20000) != 0;
    EXPECT_EQ(c.levels, counted ? readU32(dds, 28) : 1u);
    EXPECT_EQ(0, std::memcmp(dds.data() + 84, "DXT3", 4));
  }
}

// Test every level against a box-filtered chain of the source (a smooth
// image keeps 30 dB, no pixel far from the nearest colour of its block),
// and that PIL reads level 0 as the block decoder does.
TEST_F(DxtEncoderTest, LevelsFollowTheBoxChain) {
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  // Colours along one line through the colour cube, as blocks store them:
  // a ramp across with a gentle wave down.
  const Image smooth = makeImage(64, 32, vrdx::Texture::RGBA8, [](uint32_t x, uint32_t y, int k) {
    const double t = 0.05 + 0.9 * x / 63.0 + 0.03 * std::sin(y / 5.0);
    const int base[] = {40, 60, 200, 255};
    const int span[] = {160, 120, -150, 0};
    return static_cast<int>(std::lround(base[k] + span[k] * t));
  });
  double pilDifference = 0;
  const std::vector<Level> levels = readLevels(smooth, pilDifference);
  ASSERT_EQ(7u, levels.size());
  for (const Level& level : levels) {
    EXPECT_GE(level.psnr, 30.0) << level.width << " x " << level.height;
    EXPECT_TRUE(level.opaque) << level.width << " x " << level.height;
    EXPECT_EQ(0, level.misplaced) << level.width << " x " << level.height;
  }
  EXPECT_LE(pilDifference, 2.0);
}

// Test that a cut-out keeps the share of pixels passing the alpha test on
// every level, where the plain box chain loses it (so nothing was filtered
// again after the levels were handed over).
TEST_F(DxtEncoderTest, CutOutKeepsItsAlphaCoverage) {
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  // Alpha spread evenly over 0 ... 191: a third of the pixels pass at 128.
  uint32_t state = 12345;
  const Image cutOut = makeImage(64, 64, vrdx::Texture::RGBA8, [&](uint32_t x, uint32_t, int k) {
    if (k != 3)
      return static_cast<int>(40 + x);
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % 192);
  });
  double pilDifference = 0;
  const std::vector<Level> levels = readLevels(cutOut, pilDifference);
  ASSERT_EQ(7u, levels.size());
  const double coverage = levels[0].coverage;
  EXPECT_NEAR(1.0 / 3.0, coverage, 0.02);
  double boxDrift = 0;
  for (const Level& level : levels) {
    if (level.width < 8)
      continue;
    EXPECT_NEAR(coverage, level.coverage, 0.05) << level.width;
    boxDrift = std::max(boxDrift, std::fabs(level.boxCoverage - coverage));
  }
  EXPECT_GT(boxDrift, 0.05);
}

// Test the pixel preparation: RGB8 is opaque in every block of every
// level, and the flip puts the last texture row first.
TEST_F(DxtEncoderTest, OpaqueRgbAndFlippedRows) {
  const Image rgb = makeImage(8, 8, vrdx::Texture::RGB8,
                              [](uint32_t x, uint32_t y, int k) { return static_cast<int>(x * 30 + y * 5 + k * 20); });
  const std::vector<uint8_t> dds = ddsOf(rgb);
  ASSERT_EQ(expectedDdsSize(8, 8), dds.size());
  for (size_t block = 128; block < dds.size(); block += 16)
    for (size_t i = 0; i < 8; ++i)
      ASSERT_EQ(0xFF, dds[block + i]) << "block at " << block;

  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  // Rows of one grey each, darkest first.
  const Image rows = makeImage(8, 8, vrdx::Texture::RGBA8,
                               [](uint32_t, uint32_t y, int k) { return k == 3 ? 255 : static_cast<int>(y * 36); });
  for (bool flip : {false, true}) {
    vrdtest::TempFolder folder;
    const vrdx::VRDUtils::ObjectPtr<vrd::FileOutputCallbacks> files(
        vrd::FileOutputCallbacks::create(folder.path().wstring().c_str()));
    ASSERT_EQ(vrd::STATUS_OK,
              encode(
                  rows, [&](vrd::AttributeMapBuilder& b) { b.setBool(L"textureFlipH", flip); }, *files));
    const std::string script = "import sys\nfrom PIL import Image\n"
                               "im = Image.open(sys.stdin.read().strip()).convert('L')\n"
                               "print(*[im.getpixel((0, y)) for y in range(im.size[1])])\n";
    const std::vector<double> greys =
        vrdtest::parseOracleNumbers(vrdtest::runPython(script, (folder.path() / "texture.ext").string()));
    ASSERT_EQ(8u, greys.size());
    for (uint32_t y = 0; y < 8; ++y)
      EXPECT_NEAR((flip ? 7 - y : y) * 36.0, greys[y], 6.0) << "flip " << flip << " row " << y;
  }
}

// Test the index repair on a block as the compressor wrote it: the pixel
// that got the far endpoint takes the near one, the others keep theirs, and
// pixels outside a partial level get index 0 whatever the compressor left.
TEST(DxtColorIndexRepair, PixelsTakeTheirNearestColour) {
  // Endpoints (107, 109, 140) and (41, 65, 198) in RGB; rows of four pixels.
  const uint8_t written[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0x71, 0x6b, 0x18, 0x2a, 0x0b, 0x4b, 0x2d, 0x2d};
  const uint8_t rgb[4][4][3] = {{{65, 79, 177}, {82, 92, 160}, {99, 105, 144}, {117, 117, 128}},
                                {{66, 80, 175}, {84, 93, 159}, {101, 106, 143}, {118, 119, 127}},
                                {{46, 64, 195}, {63, 77, 178}, {80, 90, 162}, {98, 103, 146}},
                                {{45, 64, 195}, {63, 77, 179}, {80, 90, 162}, {97, 103, 146}}};
  std::vector<uint8_t> bgra;
  for (const auto& row : rgb)
    for (const auto& pixel : row)
      bgra.insert(bgra.end(), {pixel[2], pixel[1], pixel[0], 255});
  struct Case {
    uint32_t width, height;
    uint8_t rows[4];
  } cases[] = {{4, 4, {0x0b, 0x0b, 0x2d, 0x2d}},
               {3, 4, {0x0b, 0x0b, 0x2d, 0x2d}},  // the far pixel lies outside a 3-wide level
               {2, 3, {0x0b, 0x0b, 0x0d, 0x00}},
               {1, 1, {0x03, 0x00, 0x00, 0x00}}};
  for (const Case& c : cases) {
    std::vector<uint8_t> block(written, written + 16);
    std::vector<uint8_t> level;
    for (uint32_t y = 0; y < c.height; ++y)
      level.insert(level.end(), bgra.begin() + y * 16, bgra.begin() + y * 16 + c.width * 4);
    dxt::repairColorIndices(block.data(), level.data(), c.width, c.height);
    EXPECT_EQ(0, std::memcmp(block.data(), written, 12)) << c.width;
    for (int row = 0; row < 4; ++row)
      EXPECT_EQ(c.rows[row], block[12 + row]) << c.width << "x" << c.height << " row " << row;
  }
  EXPECT_EQ(16u, dxt::dxt3LevelSize(1, 1));
  EXPECT_EQ(96u, dxt::dxt3LevelSize(5, 9));
}

// Test what is refused before anything is opened: formats without a DXT
// form, entries that are no texture, textures without pixels, callbacks of
// another kind.
TEST_F(DxtEncoderTest, RefusedContents) {
  const Map options = validatedOptions({});
  const Image grey = makeImage(4, 4, vrdx::Texture::GREY8, [](uint32_t x, uint32_t, int) { return x; });
  const Image rgba = makeImage(4, 4, vrdx::Texture::RGBA8, [](uint32_t x, uint32_t, int) { return x; });
  // GREY8 and a format no decoder makes (its bytes would do for RGBA8).
  for (const std::shared_ptr<vrdx::Texture>& texture :
       {textureOf(grey),
        std::shared_ptr<vrdx::Texture>(std::make_shared<vrdtest::ReformattedTexture>(textureOf(rgba), 6))}) {
    KeepingOutputCallbacks out;
    dxt::DxtEncoder encoder(kEncoder, options.get(), &out);
    EXPECT_EQ("No way to convert texture to dxt format",
              vrdtest::thrownText<std::invalid_argument>([&] { encoder.encode({texture}); }));
    EXPECT_TRUE(out.calls.empty());
  }
  vrdx::TextureBuilder builder;
  const std::vector<std::shared_ptr<vrdx::Content>> broken[] = {
      {nullptr},
      {std::make_shared<vrdtest::OtherContent>()},
      {builder.createTexture(vrdx::URI::create(L"memory://empty.raw"), 0, 0, vrdx::Texture::RGBA8, nullptr)}};
  for (const auto& contents : broken) {
    KeepingOutputCallbacks out;
    dxt::DxtEncoder encoder(kEncoder, options.get(), &out);
    EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, vrdtest::thrownStatus([&] { encoder.encode(contents); }));
    EXPECT_TRUE(out.calls.empty());
  }
  vrdtest::RecordingCallbacks other;
  dxt::DxtEncoder encoder(kEncoder, options.get(), &other);
  EXPECT_EQ(vrd::STATUS_ILLEGAL_CALLBACK_OBJECT, vrdtest::thrownStatus([&] { encoder.encode({}); }));
}

// Test the output under every answer of the callbacks: the exact bytes in
// one write, a kept target skipped with its warning, failures reported with
// their statuses and the output still closed.
TEST_F(DxtEncoderTest, OutputStatuses) {
  const Image image = makeImage(4, 4, vrdx::Texture::RGBA8,
                                [](uint32_t x, uint32_t y, int k) { return static_cast<int>(x * 60 + y * 3 + k); });
  const std::wstring written = L"write 7 bytes " + std::to_wstring(expectedDdsSize(4, 4));
  struct Case {
    const char* name;
    vrd::Status open, write, close;
    bool skip;
    vrd::Status expected;
    std::wstring line;
    std::vector<std::wstring> calls;
  } cases[] = {
      {"written",
       vrd::STATUS_OK,
       vrd::STATUS_OK,
       vrd::STATUS_OK,
       false,
       vrd::STATUS_OK,
       L"",
       {L"open com.ostrell.vrd.codecs.DxtEncoder 3 texture.ext 0", written, L"close 7"}},
      {"skip existing",
       vrd::STATUS_FILE_ALREADY_EXISTS,
       vrd::STATUS_OK,
       vrd::STATUS_OK,
       true,
       vrd::STATUS_OK,
       L"Must not overwrite, skipping write operation of 'texture.ext'.",
       {L"open com.ostrell.vrd.codecs.DxtEncoder 3 texture.ext 1"}},
      {"open fails",
       vrd::STATUS_FILE_NOT_FOUND,
       vrd::STATUS_OK,
       vrd::STATUS_OK,
       false,
       vrd::STATUS_FILE_NOT_FOUND,
       L"Could not open texture file for writing at texture.ext; got error status: " +
           util::toUTF16FromUTF8(vrd::getStatusDescription(vrd::STATUS_FILE_NOT_FOUND)),
       {L"open com.ostrell.vrd.codecs.DxtEncoder 3 texture.ext 0"}},
      {"write fails",
       vrd::STATUS_OK,
       vrd::STATUS_OUT_OF_MEM,
       vrd::STATUS_OK,
       false,
       vrd::STATUS_FILE_WRITE_FAILED,
       L"Could not write texture file at texture.ext; got error status: ",
       {L"open com.ostrell.vrd.codecs.DxtEncoder 3 texture.ext 0", written, L"close 7"}},
      {"close fails",
       vrd::STATUS_OK,
       vrd::STATUS_OK,
       vrd::STATUS_FILE_NOT_FOUND,
       false,
       vrd::STATUS_COULD_NOT_CLOSE_FILE,
       L"Could not close texture file at texture.ext; got error status: ",
       {L"open com.ostrell.vrd.codecs.DxtEncoder 3 texture.ext 0", written, L"close 7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vrdtest::RecordingLogHandler handler;
    vrdtest::ScopedLogHandler scoped(handler);
    KeepingOutputCallbacks out;
    vrdtest::answerWith(out, c.open, c.write, c.close);
    EXPECT_EQ(c.expected, encode(image, vrdtest::skipExistingFiles(c.skip), out));
    EXPECT_EQ(c.calls, out.calls);
    EXPECT_TRUE(vrdtest::anyTextContains(handler, c.line)) << util::toUTF8FromUTF16(c.line);
  }
}

// Test the description the real plug-in registers: the default options in
// writing order, their annotations and the start-up listing line.
TEST_F(DxtEncoderTest, Description) {
  const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(vrd::createEncoderInfo(kEncoder));
  ASSERT_NE(nullptr, info.get());
  EXPECT_STREQ(L"DXT Encoder", info->getName());
  EXPECT_STREQ(L".dds;", info->getExtensions());
  size_t count = 0;
  const wchar_t* const* keys = info->getDefaultOptionKeys(&count);
  std::vector<std::wstring> keyList(keys, keys + count);
  std::sort(keyList.begin(), keyList.end());
  EXPECT_EQ((std::vector<std::wstring>{L"existingFiles", L"textureFlipH", L"textureName"}), keyList);
  const Map defaults = validatedOptions({});
  EXPECT_STREQ(L"texture.ext", defaults->getString(L"textureName"));
  EXPECT_FALSE(defaults->getBool(L"textureFlipH"));
  EXPECT_STREQ(L"OVERWRITE", defaults->getString(L"existingFiles"));
  EXPECT_STREQ(L"texture.ext", validatedOptions([](vrd::AttributeMapBuilder& b) {
                                 b.setString(L"textureName", L"");
                               })->getString(L"textureName"));

  const vrdtest::AnnotatedOption annotated[] = {
      {L"textureName", L"Texture Name", L"Texture base name.", 15100, L"Texture Settings", 4},
      {L"textureFlipH", L"Flip Horizontally", L"Flip texture horizontally before encoding.", 15140, L"Texture Settings",
       4},
      {L"existingFiles", L"Existing Files",
       L"Specifies how files should be written during the export run. The log file will be written anyways.", 7100,
       L"Advanced Settings", 5},
  };
  for (const vrdtest::AnnotatedOption& a : annotated)
    vrdtest::expectAnnotations(*info, a);
  using Choices = std::vector<std::pair<std::wstring, std::wstring>>;
  EXPECT_EQ((Choices{{L"OVERWRITE", L"Overwrite existing files"}, {L"SKIP", L"Skip existing files"}}),
            vrdtest::choicesOf(*info, L"existingFiles"));

  const std::wstring id = kEncoder;
  const std::wstring line = L"    " + id + std::wstring(45 - id.size(), L' ') + L" (1.0) " +
                            L"Encodes images and textures into the DXT format.";
  const std::vector<std::wstring> texts = mLog.texts();
  EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), line));
}

} // namespace
