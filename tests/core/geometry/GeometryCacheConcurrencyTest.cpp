//===- tests/core/geometry/GeometryCacheConcurrencyTest.cpp - Racing requests ===//
#include "core/geometry/GeometryImpl.h"

#include "GeometryTestSupport.h"
#include "core/materials/MaterialObjectSupport.h"
#include "support/RunTogether.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using vrdtest::CountingConverter;
using vrdx::GeometryImpl;

const auto* const gCacheEnvironment = ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

// Test that 16 threads asking for all four entries at once, in different
// orders, cause exactly one conversion per entry (with a stand-in and with
// the real conversion), and that every thread gets
// the entry's one proxy and texts.
TEST(GeometryCacheConcurrencyTest, OneConversionPerEntryUnderContention) {
  constexpr size_t kThreads = 16;
  // Even rounds count the stand-in, odd rounds the real conversion.
  for (int round = 0; round < 20; ++round) {
    const bool real = round % 2 == 1;
    CountingConverter::reset();
    auto geometry = std::make_shared<GeometryImpl>(
        vrdx::URI::create(L"file:/g.obj"), std::vector<std::shared_ptr<vrdx::Mesh>>{vrdtest::makeQuadsMissingANormal()},
        nullptr);
    geometry->setCoreGeometryConverter(real ? &CountingConverter::countThenConvert : &CountingConverter::convert);
    std::array<std::array<GeometryAssetProxy*, 4>, kThreads> seen{};
    std::array<std::array<std::wstring, 4>, kThreads> texts;
    vrdtest::runTogether(kThreads, [&](size_t t) {
      for (size_t k = 0; k < 4; ++k) {
        const size_t entry = (t + k) % 4;
        const bool cleanup = entry % 2 == 0;
        double x = 0, y = 0, z = 0;
        const GeometryAssetProxyRef proxy =
            entry < 2 ? geometry->getCoreGeometry(&texts[t][entry], cleanup)
                      : geometry->getCoreGeometryCentered(&x, &y, &z, &texts[t][entry], nullptr, cleanup);
        seen[t][entry] = proxy.get();
        if (entry >= 2) {
          EXPECT_EQ(z, real ? 0.5 : 100.0 * entry);
        }
      }
    });
    for (size_t entry = 0; entry < 4; ++entry) {
      EXPECT_EQ(CountingConverter::runs()[entry], 1) << entry;
      for (size_t t = 0; t < kThreads; ++t) {
        EXPECT_EQ(seen[t][entry], seen[0][entry]);
        EXPECT_EQ(texts[t][entry], real ? L"Missing vertex normals were set to face normal.\n"
                                        : L"converted file:/g.obj for entry " + std::to_wstring(entry) + L"\n");
      }
    }
  }
}

} // namespace
