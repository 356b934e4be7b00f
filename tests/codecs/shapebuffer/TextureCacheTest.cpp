//===- tests/codecs/shapebuffer/TextureCacheTest.cpp - Encoded textures, encoded once ===//
#include "FakeJpgaEncoder.h"
#include "ShapeBufferFixtures.h"
#include "codecs/common/InitializedRuntimeTest.h"

#include "codecs/shapebuffer/MultiPatchWriter.h"
#include "codecs/shapebuffer/ShapeBufferEncoder.h"
#include "codecs/shapebuffer/TextureEncoderCache.h"
#include "support/Thrown.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrdx/StatusException.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace sbtest;
using shapebuffer::JPEGEncoderCache;
using MapPtr = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;

class ShapeBufferTextureCache : public vrdtest::InitializedRuntimeTest {
protected:
  void SetUp() override {
    InitializedRuntimeTest::SetUp();
    registerFakeJpga();
  }
};

std::shared_ptr<vrdx::Texture> texture(int i, uint8_t fill = 1) {
  MaterialSpec spec;
  spec.textureUri = L"memory://textures/t" + std::to_wstring(i) + L".png";
  spec.textureBytes = std::vector<uint8_t>(fill, 0);
  return makeTexture(spec);
}

MapPtr options(double quality) {
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  (void)builder->setFloat(L"textureQuality", quality);
  (void)builder->setBool(L"textureFlipH", true);
  return MapPtr(builder->createAttributeMap());
}

// Test that a texture is encoded once while it stays among the 50 most
// recently used, that a hit counts as a use, and that two texture objects
// of one URI share the entry.
TEST_F(ShapeBufferTextureCache, LeastRecentlyUsedOfFifty) {
  JPEGEncoderCache cache(options(0.3).get());
  std::vector<std::shared_ptr<vrdx::Texture>> textures;
  for (int i = 0; i < 52; ++i)
    textures.push_back(texture(i));

  const auto& first = cache.encode(textures[0]);
  EXPECT_EQ(&cache.encode(textures[0]), &first);
  EXPECT_EQ(fakeJpga().encodes, 1);
  // The same URI and pixels in another texture object.
  const auto again = texture(0);
  EXPECT_EQ(cache.encode(again).bytes, first.bytes);
  EXPECT_EQ(fakeJpga().encodes, 1);

  // 51 distinct textures: the first (not used since) is evicted.
  for (int i = 1; i <= 50; ++i)
    cache.encode(textures[i]);
  EXPECT_EQ(fakeJpga().encodes, 51);
  EXPECT_EQ(cache.size(), 50u);
  cache.encode(textures[0]);
  EXPECT_EQ(fakeJpga().encodes, 52);
  // The second was evicted by the first's return; the third is still there.
  cache.encode(textures[2]);
  EXPECT_EQ(fakeJpga().encodes, 52);
  cache.encode(textures[1]);
  EXPECT_EQ(fakeJpga().encodes, 53);
}

// Test that using the first texture again before the 51st keeps it and
// evicts the second instead, and that evicted bytes stay with their holder.
TEST_F(ShapeBufferTextureCache, AHitProtectsFromEviction) {
  JPEGEncoderCache cache(options(1.0).get());
  std::vector<std::shared_ptr<vrdx::Texture>> textures;
  for (int i = 0; i < 51; ++i)
    textures.push_back(texture(i));
  for (int i = 0; i < 50; ++i)
    cache.encode(textures[i]);
  const auto held = cache.encode(textures[1]).bytes;
  cache.encode(textures[0]);
  for (int i = 2; i < 50; ++i)
    cache.encode(textures[i]);
  cache.encode(textures[50]);
  EXPECT_EQ(fakeJpga().encodes, 51);
  cache.encode(textures[0]);
  EXPECT_EQ(fakeJpga().encodes, 51);
  cache.encode(textures[1]);
  EXPECT_EQ(fakeJpga().encodes, 52);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(*held, std::vector<uint8_t>(textures[1]->getBuffer(), textures[1]->getBuffer() + 12));
}

// Test the options the dependent encoder runs with: the shape-buffer
// options with textureFlipH false and forceJFIFHeaders true, the quality as
// given, the encoder's own defaults for the rest.
TEST_F(ShapeBufferTextureCache, DependentOptions) {
  JPEGEncoderCache cache(options(0.25).get());
  cache.encode(texture(0));
  EXPECT_EQ(fakeJpga().options, L"false true 0.250000");
  EXPECT_EQ(std::wstring(cache.getDependentOptions().getString(L"textureName")), L"texture.jpga");
  JPEGEncoderCache defaults(nullptr);
  defaults.encode(texture(1));
  EXPECT_EQ(fakeJpga().options, L"false true 0.500000");
}

// Test a run that writes an empty block and one that writes no block at
// all: both give an empty entry, cached like any other.
TEST_F(ShapeBufferTextureCache, EmptyAndMissingBlocks) {
  JPEGEncoderCache cache(nullptr);
  for (const auto output : {FakeJpga::EMPTY_BLOCK, FakeJpga::NO_BLOCK}) {
    fakeJpga().output = output;
    const auto t = texture(output);
    const auto& entry = cache.encode(t);
    EXPECT_EQ(entry.size, 0u);
    EXPECT_EQ(entry.bytes, nullptr);
    const int runs = fakeJpga().encodes;
    cache.encode(t);
    EXPECT_EQ(fakeJpga().encodes, runs);
  }
}

// Test that two textures under one URI text with different pixels (memory
// URIs reuse freed addresses) are encoded each, and each feature's record
// embeds its own bytes.
TEST_F(ShapeBufferTextureCache, OneUriTwoTexturesEmbedTheirOwnBytes) {
  JPEGEncoderCache cache(nullptr);
  MaterialSpec a{1, 1, 1, 1, 0, true, {1}, false, 2, 2, L"a", L"memory://0x1000/12.raw"};
  MaterialSpec b = a;
  b.textureBytes = {1, 2};
  const MeshSpec triangle{{0, 0, 0, 1, 0, 0, 0, 0, -1}, {{{0, 1, 2}}}};
  std::vector<std::string> embedded;
  for (const MaterialSpec& spec : {a, b}) {
    const auto material = makeMaterial(spec);
    const auto texture = material->diffuseMap().front();
    shapebuffer::Bytes bytes;
    shapebuffer::writeMultiPatch({makeGeometry({triangle})}, {{material}}, 1.0, cache, bytes, nullptr);
    const std::string pixels = hexOf(texture->getBuffer(), texture->getBufferSize());
    EXPECT_NE(hexOf(bytes).find(pixels), std::string::npos);
    embedded.push_back(pixels);
  }
  EXPECT_NE(embedded[0], embedded[1]);
  EXPECT_EQ(fakeJpga().encodes, 2);
}

class ShapeBufferWithoutJpga : public vrdtest::InitializedRuntimeTest {};

// Test that without a JPGA encoder neither the cache nor the shape-buffer
// encoder that owns it can be made.
TEST_F(ShapeBufferWithoutJpga, CacheAndEncoderCannotBeMade) {
  const std::function<void()> makers[] = {
      [] { JPEGEncoderCache cache(nullptr); },
      [] { shapebuffer::ShapeBufferEncoder encoder(L"com.ostrell.vrd.codecs.ShapeBufferEncoder", nullptr, nullptr); },
  };
  for (const auto& make : makers) {
    EXPECT_EQ(vrdtest::thrownStatus(make), vrd::STATUS_ENCODER_NOT_FOUND);
    EXPECT_EQ(
        vrdtest::thrownText<vrdx::StatusException>(make),
        "Encoder not found. Could not create EncoderInfo for dependent encoder com.ostrell.vrd.codecs.JPGAEncoder");
  }
}

} // namespace
