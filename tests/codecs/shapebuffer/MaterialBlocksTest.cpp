//===- tests/codecs/shapebuffer/MaterialBlocksTest.cpp - Material blocks of MultiPatch records ===//
#include "ShapeBufferFixtures.h"
#include "codecs/common/InitializedRuntimeTest.h"

#include "codecs/common/MultiPatchRecord.h"
#include "codecs/shapebuffer/MaterialBlocks.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace sbtest;

class ShapeBufferMaterialBlocks : public vrdtest::InitializedRuntimeTest {};
using common::mpr::MultiPatchRecord;

std::string blockHex(const common::mpr::MaterialBlock& block) {
  std::vector<uint8_t> bytes(block.getSize());
  block.write(bytes.data(), 0);
  return hexOf(bytes);
}

struct Blocks {
  std::vector<std::string> hex;
  std::vector<int32_t> offsets;
  uint32_t shapeType;
};

Blocks blocksOf(const std::vector<MaterialSpec>& specs, FixedTextures& textures,
                shapebuffer::StatisticsList* stats = nullptr) {
  std::vector<std::shared_ptr<vrdx::Material>> materials;
  for (const MaterialSpec& spec : specs) {
    materials.push_back(makeMaterial(spec));
    if (!spec.textureBytes.empty() && textures.entries.count(spec.textureUri) == 0)
      textures.set(spec.textureUri, spec.textureBytes);
  }
  MultiPatchRecord record(1, 3, 3, 0, 2, static_cast<int32_t>(specs.size()), 3);
  shapebuffer::createMaterialBlocks(record, materials, textures, stats);
  Blocks out{{}, record.materials, record.shapeType};
  for (const auto& block : record.blocks)
    out.hex.push_back(blockHex(*block));
  return out;
}

// Test the block of each material value the format stores, byte for byte:
// colour rounded half to even (and clamped, so 1.2 does not wrap to 50),
// transparency and shininess in percent, back-face culling last.
TEST_F(ShapeBufferMaterialBlocks, PropertyBytes) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    MaterialSpec material;
    const char* hex;
  };
  const std::vector<Case> cases = {
      {{1, 0.5, 0, 1, 0, true}, "01ff80000400"},
      {{1, 0.5, 0, 0.25, 0, true}, "01ff8000034b0400"},
      {{0, 0, 0, 1, 64, true}, "010000000432"},
      {{0, 0, 0, 1, 200, true}, "010000000464"},
      {{0, 0, 0, 1, -1, true}, "010000000400"},
      {{0, 0, 0, 1, 0, false}, "01000000040006"},
      {{1.2, -0.1, 0.5, 1, 0, true}, "01ff00800400"},
      {{nan, 1, 1, 1, 0, true}, "0100ffff0400"},
      // Ties round to even: 127.5 to 128, 87.5 to 88, 12.5 to 12.
      {{0.5, 0, 1, 0.125, 16, true}, "018000ff0358040c"},
  };
  for (const Case& c : cases) {
    FixedTextures textures;
    const Blocks blocks = blocksOf({c.material}, textures);
    ASSERT_EQ(blocks.hex.size(), 1u);
    EXPECT_EQ(blocks.hex[0], c.hex) << c.hex;
    EXPECT_EQ(blocks.offsets, (std::vector<int32_t>{0, static_cast<int32_t>(blocks.hex[0].size() / 2)}));
    EXPECT_EQ(blocks.shapeType, 0x80000036u | 0x08000000u | 0x01000000u);
  }
}

// Test the offsets of two blocks, the second with 1000 encoded texture
// bytes: the texture property follows the colour, and every offset gains 4
// for the total size the record writes before the blocks.
TEST_F(ShapeBufferMaterialBlocks, TextureOffsetsAndTotal) {
  FixedTextures textures;
  MaterialSpec second{0, 0, 0, 1, 0, true, std::vector<uint8_t>(1000, 7)};
  second.width = 300;
  second.height = 2;
  std::vector<std::shared_ptr<vrdx::Material>> materials = {makeMaterial({}), makeMaterial(second)};
  textures.set(second.textureUri, second.textureBytes);
  MultiPatchRecord record(0, 0, 0, 0, 2, 2, 3);
  shapebuffer::createMaterialBlocks(record, materials, textures, nullptr);
  EXPECT_EQ(record.materials, (std::vector<int32_t>{4, 10, 1030}));
  const std::string texture = blockHex(*record.blocks[1]);
  // colour, then type 2, bpp 3, width 300, height 2, size 1000, compression 3.
  EXPECT_EQ(texture.substr(0, 36), "010000000203"
                                   "2c01"
                                   "0200"
                                   "e8030000"
                                   "03000000");
  std::vector<uint8_t> bytes(record.getSize());
  ASSERT_EQ(record.write(bytes.data(), 0), bytes.size());
  // numMaterials, compression, three offsets, then the blocks' total size.
  EXPECT_EQ(hexOf(bytes.data() + 76, 24), "02000000"
                                          "03000000"
                                          "04000000"
                                          "0a000000"
                                          "06040000"
                                          "02040000");
}

// Test the material statistics: names, and per material the texture's name
// (the URI's "name" query, else its file name without extension) or "" for
// none; a texture that encodes to nothing is listed but not embedded.
TEST_F(ShapeBufferMaterialBlocks, Statistics) {
  FixedTextures textures;
  MaterialSpec brick{1, 1, 1, 1, 0, true, {1}, false, 2, 2, L"brick", L"memory://x/tex/brick.jpg"};
  MaterialSpec plain{1, 1, 1, 1, 0, true, {}, false, 2, 2, L"plain"};
  MaterialSpec named{1, 1, 1, 1, 0, true, {2}, false, 2, 2, L"named", L"memory://x/tex/a.jpg?name=wall"};
  MaterialSpec empty{1, 1, 1, 1, 0, true, {3}, false, 2, 2, L"empty", L"memory://x/e.png"};
  textures.set(empty.textureUri, {});
  shapebuffer::StatisticsList stats;
  const Blocks blocks = blocksOf({brick, plain, named, empty}, textures, &stats);
  ASSERT_EQ(stats.size(), 1u);
  EXPECT_EQ(stats[0].type, vrd::CT_MATERIAL);
  const vrd::AttributeMap& map = *stats[0].map;
  EXPECT_EQ(map.getInt(L"Total Materials"), 4);
  size_t count = 0;
  const wchar_t* const* names = map.getStringArray(L"Name", &count);
  ASSERT_EQ(count, 4u);
  EXPECT_EQ(std::wstring(names[0]) + names[1] + names[2] + names[3], L"brickplainnamedempty");
  const wchar_t* const* textureNames = map.getStringArray(L"Texture", &count);
  ASSERT_EQ(count, 4u);
  EXPECT_EQ(std::vector<std::wstring>(textureNames, textureNames + 4),
            (std::vector<std::wstring>{L"brick", L"", L"wall", L"e"}));
  // The empty encoding leaves the block without a texture property.
  EXPECT_EQ(blocks.hex[3], "01ffffff0400");
}

} // namespace
