//===- tests/core/geometry/GeometryImplTest.cpp - Geometry and its cache --===//
#include "core/geometry/GeometryImpl.h"

#include "GeometryTestSupport.h"
#include "core/attributes/AttributablePayload.h"
#include "core/materials/MaterialObjectSupport.h"
#include "support/Thrown.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vrdtest::CountingConverter;
using vrdtest::makeQuadMesh;
using vrdtest::thrownText;
using vrdx::GeometryImpl;

const auto* const gImplEnvironment = ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

const char* const kNoMeshImpl = "VRDX geometry violation: geometry must at least contain one mesh";

std::shared_ptr<GeometryImpl> twoQuads(std::unique_ptr<vrd::AttributablePayload> attributes = nullptr) {
  return std::make_shared<GeometryImpl>(
      vrdx::URI::create(L"file:/g.obj"),
      std::vector<std::shared_ptr<vrdx::Mesh>>{makeQuadMesh(L"a", 0, 0, 1, 2), makeQuadMesh(L"b", -3, 1, -2, 5)},
      std::move(attributes));
}

// Test that the box is the union of the meshes' boxes, the mesh list is kept
// in order and a geometry without meshes is refused without taking the
// attribute store over.
TEST(GeometryImplTest, BoxIsTheUnionOfTheMeshBoxes) {
  const std::shared_ptr<GeometryImpl> geometry = twoQuads();
  ASSERT_EQ(geometry->getMeshes().size(), 2u);
  EXPECT_EQ(geometry->getMeshes()[1]->getName(), L"b");
  EXPECT_EQ(geometry->getBoundingBox().getMin(), (std::vector<double>{-3, 0, 0}));
  EXPECT_EQ(geometry->getBoundingBox().getMax(), (std::vector<double>{1, 0, 5}));
  EXPECT_EQ(geometry->getURI()->wstring(), L"file:/g.obj");

  auto attributes = std::make_unique<vrd::AttributablePayload>();
  EXPECT_EQ(thrownText<std::range_error>([&] { GeometryImpl(vrdx::URI::create(), {}, std::move(attributes)); }),
            kNoMeshImpl);
  EXPECT_NE(attributes, nullptr);
}

// Test that a geometry with attributes answers through its store and one
// without answers as an empty store.
TEST(GeometryImplTest, AttributesForwardOrAnswerAsAnEmptyStore) {
  auto attributes = std::make_unique<vrd::AttributablePayload>();
  attributes->setFloat(L"height", 2.5);
  attributes->setStringArray(L"tags", {L"x", L"y"});
  const std::shared_ptr<GeometryImpl> with = twoQuads(std::move(attributes));
  EXPECT_TRUE(with->hasKey(L"height"));
  EXPECT_EQ(with->getType(L"tags"), vrdx::Attributable::PT_STRING_ARRAY);
  EXPECT_EQ(with->getFloat(L"height"), 2.5);
  EXPECT_EQ(with->getStringArray(L"tags"), (std::vector<std::wstring>{L"x", L"y"}));
  EXPECT_EQ(with->getKeys().size(), 2u);
  EXPECT_EQ(thrownText<std::invalid_argument>([&] { with->getInt(L"height"); }), "unknown key");

  const std::shared_ptr<GeometryImpl> without = twoQuads();
  EXPECT_TRUE(without->getKeys().empty());
  EXPECT_FALSE(without->hasKey(L"height"));
  EXPECT_EQ(without->getType(L"height"), vrdx::Attributable::PT_UNDEFINED);
  EXPECT_EQ(thrownText<std::invalid_argument>([&] { without->getFloat(L"height"); }), "unknown key");
  EXPECT_EQ(thrownText<std::invalid_argument>([&] { without->getStringArray(L"tags"); }), "unknown key");
  for (const std::shared_ptr<GeometryImpl>& geometry : {with, without})
    EXPECT_EQ(thrownText<std::runtime_error>([&] { geometry->getBlindData(L"height"); }), "blind data not supported");
}

class GeometryCacheTest : public ::testing::Test {
protected:
  void SetUp() override {
    CountingConverter::reset();
    geometry = twoQuads();
    geometry->setCoreGeometryConverter(&CountingConverter::convert);
  }
  std::shared_ptr<GeometryImpl> geometry;
};

// Test that each of the four entries converts once, hands out the same proxy
// on every call and appends its texts to every caller's messages.
TEST_F(GeometryCacheTest, EachEntryConvertsOnceAndRepeatsItsTexts) {
  std::wstring messages;
  const GeometryAssetProxyRef first = geometry->getCoreGeometry(&messages, true);
  const GeometryAssetProxyRef second = geometry->getCoreGeometry(&messages, true);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(messages, L"converted file:/g.obj for entry 0\nconverted file:/g.obj for entry 0\n");
  EXPECT_NE(geometry->getCoreGeometry(nullptr, false).get(), first.get());

  for (const bool cleanup : {true, false}) {
    double x = -1, y = -1, z = -1;
    const GeometryAssetProxyRef centred = geometry->getCoreGeometryCentered(&x, &y, &z, nullptr, nullptr, cleanup);
    const int entry = cleanup ? 2 : 3;
    EXPECT_EQ(x, entry);
    EXPECT_EQ(y, 10.0 * entry);
    EXPECT_EQ(z, 100.0 * entry);
    x = y = z = -1;
    std::wstring texts;
    EXPECT_EQ(geometry->getCoreGeometryCentered(&x, &y, &z, &texts, nullptr, cleanup).get(), centred.get());
    EXPECT_EQ(z, 100.0 * entry) << "the cached centroid is answered again";
    EXPECT_EQ(texts, L"converted file:/g.obj for entry " + std::to_wstring(entry) + L"\n");
  }
  for (int entry = 0; entry < 4; ++entry)
    EXPECT_EQ(CountingConverter::runs()[entry], 1) << entry;
  // The cache holds one count of each proxy, the caller the other.
  EXPECT_EQ(first->mRefCount.load(), 3u);
}

// Test that a failed conversion fills nothing: the exception reaches the
// caller, the next call converts again and its texts are not doubled.
TEST_F(GeometryCacheTest, AFailedConversionLeavesItsEntryUnfilled) {
  CountingConverter::failuresLeft() = 1;
  std::wstring messages;
  EXPECT_EQ(thrownText<std::runtime_error>([&] { geometry->getCoreGeometry(&messages, false); }), "conversion failed");
  EXPECT_EQ(messages, L"");
  const GeometryAssetProxyRef proxy = geometry->getCoreGeometry(&messages, false);
  EXPECT_NE(proxy.get(), nullptr);
  EXPECT_EQ(messages, L"converted file:/g.obj for entry 1\n");
  EXPECT_EQ(CountingConverter::runs()[1], 2);
}

// Test that with a corner-origin list every call converts afresh, writes the
// caller's messages and list, and leaves the centred entries untouched.
TEST_F(GeometryCacheTest, CornerOriginsConvertOnEveryCall) {
  std::vector<uint32_t> origins;
  std::wstring messages;
  double x = 0, y = 0, z = 0;
  const GeometryAssetProxyRef a = geometry->getCoreGeometryCentered(&x, &y, &z, &messages, &origins, true);
  const GeometryAssetProxyRef b = geometry->getCoreGeometryCentered(&x, &y, &z, &messages, &origins, true);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(CountingConverter::runs()[2], 2);
  EXPECT_EQ(origins, (std::vector<uint32_t>{3, 2, 1, 0}));
  EXPECT_EQ(y, 20.0);
  EXPECT_EQ(messages, L"converted file:/g.obj for entry 2\nconverted file:/g.obj for entry 2\n");
  EXPECT_EQ(a->mRefCount.load(), 1u) << "nothing cached";
  geometry->getCoreGeometryCentered(&x, &y, &z, nullptr, nullptr, true);
  EXPECT_EQ(CountingConverter::runs()[2], 3);
}

} // namespace
