//===- tests/codecs/shapebuffer/JpgaEmbeddingTest.cpp - Textures embedded by the real JPGA encoder ===//
//
// The codecs plug-in's own JPGA encoder encodes an RGBA gradient into a
// MultiPatch record's texture property; python splits the bytes as a reader
// would: the last four bytes count the JPEG bytes, PIL decodes those, zlib
// inflates the alpha plane that follows them.
//
//===----------------------------------------------------------------------===//
#include "CodecsPluginTest.h"
#include "ShapeBufferFixtures.h"

#include "codecs/common/MultiPatchRecord.h"
#include "codecs/shapebuffer/MultiPatchWriter.h"
#include "codecs/shapebuffer/TextureEncoderCache.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace sbtest;

class ShapeBufferRealJpga : public CodecsPluginTest {
protected:
  bool useRealJpga() const override { return true; }
};

// Test an RGBA8 gradient through the real JPGA encoder: the property holds
// 4 bytes per pixel and compression 3, its bytes split into a JPEG of the
// texture's size (RGB within 35 dB PSNR) and the exact alpha plane.
TEST_F(ShapeBufferRealJpga, GradientWithAlpha) {
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  {
    // Row 21 of the plug-in: the JPGA encoder comes with the JPEG codecs.
    const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> jpga(vrd::createEncoderInfo(JPGA_ID));
    ASSERT_NE(jpga.get(), nullptr) << "the codecs plug-in registers no JPGA encoder";
  }
  const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(vrd::createEncoderInfo(ENCODER_ID));
  ASSERT_NE(info.get(), nullptr);
  const vrd::AttributeMap* validated = nullptr;
  ASSERT_EQ(info->createValidatedOptionsAndStates(nullptr, &validated), vrd::STATUS_OK);
  const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> options(validated);
  shapebuffer::JPEGEncoderCache cache(options.get());

  constexpr uint32_t W = 64, H = 32;
  std::vector<uint8_t> pixels;
  for (uint32_t y = 0; y < H; ++y)
    for (uint32_t x = 0; x < W; ++x)
      pixels.insert(pixels.end(), {uint8_t(x * 4), uint8_t(y * 8), uint8_t(255 - x * 2), uint8_t((x + y) * 3)});
  vrdx::TextureBuilder textureBuilder;
  auto* buffer = new uint8_t[pixels.size()];
  std::copy(pixels.begin(), pixels.end(), buffer);
  const auto texture = textureBuilder.createTexture(vrdx::URI::create(L"memory://jpga/gradient.png"), W, H,
                                                    vrdx::Texture::RGBA8, buffer);
  vrdx::MaterialBuilder materialBuilder;
  materialBuilder.setTextureArray(L"diffuseMap", {texture}, {L"memory://jpga/gradient.png"});
  const MeshSpec triangle{{0, 0, 0, 1, 0, 0, 0, 0, -1}, {{{0, 1, 2}}}};
  shapebuffer::Bytes bytes;
  shapebuffer::writeMultiPatch({makeGeometry({triangle})}, {{materialBuilder.createSharedAndReset()}}, 1.0, cache,
                               bytes, nullptr);
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  const common::mpr::MultiPatchRecord record(in);
  ASSERT_EQ(record.blocks.size(), 1u);
  ASSERT_GE(record.blocks[0]->properties.size(), 2u);
  const auto& property = dynamic_cast<const common::mpr::MaterialPropertyTexture&>(*record.blocks[0]->properties[1]);
  EXPECT_EQ(property.bpp, 4);
  EXPECT_EQ(property.tcType, 3);
  EXPECT_EQ(property.width, W);
  EXPECT_EQ(property.height, H);
  // The wire bytes: the data, then the alpha offset that ends the encoder's block.
  std::vector<uint8_t> block = *property.data;
  for (int k = 0; k < 4; ++k)
    block.push_back(static_cast<uint8_t>(property.alphaOffset >> (8 * k)));
  EXPECT_EQ(block.size(), property.size);

  const char* script = R"(
import io, math, struct, sys, zlib
from PIL import Image
block, pixels, w, h = sys.stdin.read().split()
block, pixels, w, h = bytes.fromhex(block), bytes.fromhex(pixels), int(w), int(h)
n = struct.unpack('<I', block[-4:])[0]
image = Image.open(io.BytesIO(block[:n]))
print(image.format, image.size[0], image.size[1])
alpha = zlib.decompress(block[n:-4])
print(alpha == pixels[3::4])
rgb = image.convert('RGB').tobytes()
expected = bytes(b for i, b in enumerate(pixels) if i % 4 != 3)
mse = sum((a - b) ** 2 for a, b in zip(rgb, expected)) / len(expected)
print('%.1f' % (10 * math.log10(255 * 255 / mse)) if mse > 0 else 'inf')
)";
  const std::string output = vrdtest::runPython(script, hexOf(block) + " " + hexOf(pixels) + " " + std::to_string(W) +
                                                            " " + std::to_string(H));
  std::istringstream lines(output);
  std::string format, width, height, alphaEqual, psnr;
  lines >> format >> width >> height >> alphaEqual >> psnr;
  EXPECT_EQ(format + " " + width + " " + height, "JPEG 64 32");
  EXPECT_EQ(alphaEqual, "True");
  EXPECT_TRUE(psnr == "inf" || std::stod(psnr) >= 35.0) << psnr;
}

} // namespace
