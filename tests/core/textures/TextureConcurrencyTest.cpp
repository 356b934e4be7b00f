//===- tests/core/textures/TextureConcurrencyTest.cpp - Textures shared by threads ===//
#include "core/textures/TextureTestSupport.h"

#include "core/cache/DefaultCache.h"
#include "core/textures/CachedTexture.h"
#include "core/textures/TextureImpl.h"
#include "vrdx/TextureBuilder.h"

#include "support/RunTogether.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

constexpr int kThreads = 16;

// Test that 16 threads on one cached texture (getBuffer, getString, getFloatArray) get one pixel block and one
// converted value per field: every thread sees the same pointers, and the pixels are pinned once.
TEST(TextureConcurrency, OneBlockAndOneConversionPerField) {
  vrd::DefaultCache cache(false);
  vrdx::TextureBuilder builder;
  builder.setString(L"unit", L"m");
  const auto source = std::dynamic_pointer_cast<vrdx::TextureImpl>(
      vrdtest::makeTexture(builder, 8, 8, vrdx::Texture::RGBA8, vrdtest::rampBytes(256), L"shared"));
  const std::wstring key = source->getURI()->wstring();
  vrdtest::insertTextureBlobs(cache, key, *source);
  {
    const vrdx::TextureImpl texture(std::make_shared<vrdx::CachedTexture>(&cache, key));
    struct Seen {
      const uint8_t* buffer;
      const std::wstring* unit;
      const std::wstring* format;
      const std::vector<double>* scale;
      const std::vector<double>* geo;
    };
    std::vector<Seen> seen(kThreads);
    vrdtest::runTogether(kThreads, [&](size_t i) {
      seen[i] = {texture.getBuffer(), &texture.getString(L"unit"), &texture.getString(L"format"),
                 &texture.getFloatArray(L"scale"), &texture.getFloatArray(L"geoTransform")};
    });
    for (const Seen& s : seen) {
      EXPECT_EQ(seen[0].buffer, s.buffer);
      EXPECT_EQ(seen[0].unit, s.unit);
      EXPECT_EQ(seen[0].format, s.format);
      EXPECT_EQ(seen[0].scale, s.scale);
      EXPECT_EQ(seen[0].geo, s.geo);
    }
    EXPECT_EQ(L"m", *seen[0].unit);
    EXPECT_EQ(L"RGBA8", *seen[0].format);
    EXPECT_EQ(6u, seen[0].geo->size());
    EXPECT_EQ("1/1", vrdtest::persistentCounts(cache, 1));
  }
}

// Test that 16 first getKeys calls from different threads build one list.
TEST(TextureConcurrency, OneKeyList) {
  vrdx::TextureBuilder builder;
  std::vector<std::shared_ptr<vrdx::Texture>> textures;
  for (int i = 0; i < kThreads; ++i)
    textures.push_back(vrdtest::makeTexture(builder, 1, 1, vrdx::Texture::GREY8, "x"));
  std::vector<const std::vector<std::wstring>*> lists(kThreads);
  vrdtest::runTogether(kThreads, [&](size_t i) { lists[i] = &textures[i]->getKeys(); });
  EXPECT_EQ(1u, std::set<const std::vector<std::wstring>*>(lists.begin(), lists.end()).size());
  EXPECT_EQ(11u, lists[0]->size());
}

} // namespace
