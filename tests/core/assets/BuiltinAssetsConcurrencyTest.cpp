//===- tests/core/assets/BuiltinAssetsConcurrencyTest.cpp - Racing first uses
#include "core/assets/BuiltinAssetsTestSupport.h"
#include "support/RunTogether.h"

#include "core/assets/BuiltinAssets.h"
#include "core/materials/PlenwickShader.h"
#include "vrdx/Geometry.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using vrdx::BuiltinAssets;
using vrdx::URI;

// Test 16 threads asking at once, in a fresh process, for geometries and
// textures made on first use: each name yields one object. Every fourth
// thread asks only for textures, so the placeholder geometry (texture lock
// taken under the geometry lock) races with plain texture requests; a
// deadlock ends in the test's timeout.
TEST(BuiltinAssetsConcurrency, OneObjectPerNameUnderRacingFirstUses) {
  vrd::definePlenwickShader();
  const std::vector<std::wstring> geometryNames{L"builtin:cube", L"builtin:sphere_8_4", L"builtin:unknownasset"};
  const std::vector<std::wstring> textureNames{L"builtin:default", L"builtin:unknowntexture.png",
                                               L"builtin:unknownasset.png"};
  constexpr size_t kThreads = 16;
  constexpr size_t kRounds = 20;
  std::vector<std::vector<const void*>> geometries(kThreads), textures(kThreads);
  vrdtest::runTogether(kThreads, [&](size_t t) {
    const bool texturesOnly = t % 4 == 0;
    for (size_t round = 0; round < kRounds; ++round) {
      // Threads start at different names, so first uses collide.
      for (size_t k = 0; k < 3; ++k) {
        const size_t n = (t + k) % 3;
        if (!texturesOnly)
          geometries[t].push_back(BuiltinAssets::getBuiltinGeometry(URI::create(geometryNames[n])).get());
        textures[t].push_back(BuiltinAssets::getBuiltinTexture(URI::create(textureNames[n])).get());
      }
    }
  });
  auto distinctPerName = [&](const std::vector<std::vector<const void*>>& answers, size_t t) {
    std::vector<std::set<const void*>> perName(3);
    for (size_t i = 0; i < answers[t].size(); ++i)
      perName[((i % 3) + t) % 3].insert(answers[t][i]);
    return perName;
  };
  std::vector<std::set<const void*>> allGeometries(3), allTextures(3);
  for (size_t t = 0; t < kThreads; ++t) {
    const auto g = distinctPerName(geometries, t);
    const auto x = distinctPerName(textures, t);
    for (size_t n = 0; n < 3; ++n) {
      allGeometries[n].insert(g[n].begin(), g[n].end());
      allTextures[n].insert(x[n].begin(), x[n].end());
    }
  }
  for (size_t n = 0; n < 3; ++n) {
    EXPECT_EQ(allTextures[n].size(), 1u) << n;
    EXPECT_EQ(allGeometries[n].size(), 1u) << n;
  }
}

} // namespace
