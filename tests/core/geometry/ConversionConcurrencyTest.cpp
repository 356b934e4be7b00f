//===- tests/core/geometry/ConversionConcurrencyTest.cpp - Conversions at once ===//
#include "core/geometry/GeometryConversion.h"

#include "ConversionTestSupport.h"
#include "core/materials/MaterialImpl.h"
#include "core/materials/MaterialObjectSupport.h"
#include "support/RunTogether.h"
#include "util/SimpleTexture.h"
#include "vrdx/MeshBuilder.h"

#include <gtest/gtest.h>

#include <array>

namespace {

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

// Quads in two materials, one with an RGBA8 colour map (so the way in
// interns an opacity map), the second quad a hole of the first.
std::shared_ptr<vrdx::Mesh> texturedMesh(double red) {
  util::Material textured = vrdtest::redMaterial(red);
  const std::shared_ptr<const util::Texture> map =
      std::make_shared<util::SimpleTexture>(L"map.png", 1, 1, 4, new uint8_t[4]());
  textured.setTextureArrayItem(util::BuiltinShaderKeyIds[util::ROW_DIFFUSEMAP], 0, map, L"map.png");
  vrdx::MeshBuilder builder;
  builder.setName(L"m");
  builder.addVertexCoords({0, 0, 0, 0, 0, 4, 4, 0, 4, 4, 0, 0, 1, 0, 1, 3, 0, 1, 3, 0, 3, 1, 0, 3});
  builder.addUVCoords(0, {0, 0, 0, 1, 1, 1, 1, 0});
  builder.addMaterials({std::make_shared<vrdx::MaterialImpl>(textured),
                        std::make_shared<vrdx::MaterialImpl>(vrdtest::redMaterial(red + 0.5))});
  builder.addFace({0, 1, 2, 3}, {1}, 0, {}, {{0, 1, 2, 3}});
  builder.addFace({4, 5, 6, 7}, {}, 1, {}, {{0, 1, 2, 3}});
  return builder.createSharedAndReset();
}

// Test that both conversions run on many threads at once, on shared and on
// own inputs, each giving what one thread alone gets: they only read their
// inputs, and the materials they intern meet in the shared factories.
TEST(ConversionConcurrency, BothWaysOnManyThreads) {
  constexpr size_t kThreads = 12;
  const std::vector<std::shared_ptr<vrdx::Mesh>> shared = {texturedMesh(0.1)};
  std::wstring aloneTexts;
  const GeometryAssetProxyRef alone = convertMeshesToCoreGeometry(L"g", shared, nullptr, &aloneTexts, nullptr, true);
  std::array<std::wstring, kThreads> texts;
  std::array<bool, kThreads> same{};
  vrdtest::runTogether(kThreads, [&](size_t t) {
    bool ok = true;
    for (int round = 0; round < 10; ++round) {
      const std::vector<std::shared_ptr<vrdx::Mesh>> own = {texturedMesh(0.1 + 0.01 * double(t))};
      const auto& input = round % 2 == 0 ? shared : own;
      texts[t].clear();
      const GeometryAssetProxyRef proxy = convertMeshesToCoreGeometry(L"g", input, nullptr, &texts[t], nullptr, true);
      std::vector<std::shared_ptr<vrdx::Mesh>> back;
      convertCoreGeometryToMeshes(proxy, {}, util::Vector3<double>(0, 0, 0), back, nullptr);
      const util::Mesh& mesh = *proxy->mMeshes.at(0);
      ok = ok && back.size() == 1 && back[0]->getFaceCount() == 2 && back[0]->getFaceHolesCount(0) == 1;
      if (&input == &shared)
        ok = ok && mesh.mMaterials.size() == 2 && texts[t] == aloneTexts &&
             mesh.mMaterials[0].getValuesHandle() == alone->mMeshes[0]->mMaterials[0].getValuesHandle();
    }
    same[t] = ok;
  });
  for (size_t t = 0; t < kThreads; ++t)
    EXPECT_TRUE(same[t]) << t;
  EXPECT_FALSE(aloneTexts.empty()); // the hole of another material is reported
}

} // namespace
