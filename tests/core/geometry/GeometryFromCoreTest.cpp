//===- tests/core/geometry/GeometryFromCoreTest.cpp - Geometry of proxies -===//
#include "core/geometry/GeometryImpl.h"

#include "GeometryTestSupport.h"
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
using vrdtest::thrownText;
using vrdx::GeometryImpl;

const auto* const gFromCoreEnvironment = ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

const char* const kNoMeshFromCore = "VRDX geometry violation: geometry must at least contain one mesh";

// A quad whose height varies by 1e-4: the proxy's own box flattens that axis,
// the converted mesh's box keeps it.
GeometryAssetProxyRef thinQuadProxy() {
  std::vector<util::Vector3<double>> coords = {{0, 0, 0}, {0, 1e-4, 2}, {3, 1e-4, 2}, {3, 0, 0}};
  std::vector<util::MeshFace> faces;
  faces.emplace_back(util::IndexList{0, 1, 2, 3}, util::Vector3<double>(0, 1, 0));
  return GeometryAssetProxyRef(new GeometryAssetProxy("thin", new util::Mesh("quad", coords, faces)));
}

// Test that a geometry made from a proxy has no attributes, takes the proxy's
// own box, and answers clean-up on with that very proxy without converting,
// while clean-up off converts.
TEST(GeometryFromCoreTest, AProxyGeometryAnswersItsOwnProxyAndBox) {
  CountingConverter::reset();
  const GeometryAssetProxyRef proxy = thinQuadProxy();
  GeometryImpl geometry(vrdx::URI::create(L"file:/thin.obj"), proxy);
  geometry.setCoreGeometryConverter(&CountingConverter::convert);
  ASSERT_EQ(geometry.getMeshes().size(), 1u);
  EXPECT_EQ(geometry.getMeshes()[0]->getBoundingBox().getMax()[1], 1e-4);
  const util::BoundingBox box = proxy->getBoundingBox();
  EXPECT_EQ(geometry.getBoundingBox().getMin(), (std::vector<double>{box[0], box[1], box[2]}));
  EXPECT_EQ(geometry.getBoundingBox().getMax(), (std::vector<double>{box[3], box[4], box[5]}));
  EXPECT_EQ(geometry.getBoundingBox().getMin()[1], geometry.getBoundingBox().getMax()[1]);

  EXPECT_TRUE(geometry.getKeys().empty());
  EXPECT_FALSE(geometry.hasKey(L"x"));
  EXPECT_EQ(geometry.getType(L"x"), vrdx::Attributable::PT_UNDEFINED);
  EXPECT_EQ(thrownText<std::invalid_argument>([&] { geometry.getFloat(L"x"); }), "unknown key");

  std::wstring messages;
  EXPECT_EQ(geometry.getCoreGeometry(&messages, true).get(), proxy.get());
  EXPECT_EQ(messages, L"");
  EXPECT_EQ(CountingConverter::runs()[0], 0);
  EXPECT_NE(geometry.getCoreGeometry(&messages, false).get(), proxy.get());
  EXPECT_EQ(CountingConverter::runs()[1], 1);
}

// Test that a proxy whose meshes are all empty gives a geometry without
// meshes and an empty box through the constructor, while
// createFromCoreGeometry refuses it.
TEST(GeometryFromCoreTest, AProxyOfEmptyMeshes) {
  const GeometryAssetProxyRef proxy(
      new GeometryAssetProxy("empty", std::vector<util::Mesh*>{new util::Mesh("a"), new util::Mesh("b")}));
  GeometryImpl geometry(vrdx::URI::create(), proxy);
  EXPECT_TRUE(geometry.getMeshes().empty());
  EXPECT_FALSE(geometry.getBoundingBox().isModified());
  EXPECT_EQ(thrownText<std::range_error>(
                [&] { GeometryImpl::createFromCoreGeometry(proxy, {}, util::Vector3<double>(0, 0, 0), nullptr); }),
            kNoMeshFromCore);
}

// Test that createFromCoreGeometry names the geometry after the proxy, the
// name's invalid UTF-8 bytes dropped, and boxes the moved meshes.
TEST(GeometryFromCoreTest, CreateFromCoreGeometryParsesTheProxyName) {
  const GeometryAssetProxyRef proxy = vrdtest::makeQuadProxy("file:/a\xFF"
                                                             "b.obj",
                                                             0, 0, 1, 2, 3);
  const std::shared_ptr<vrdx::Geometry> geometry =
      GeometryImpl::createFromCoreGeometry(proxy, {}, util::Vector3<double>(10, 20, 30), nullptr);
  EXPECT_EQ(geometry->getURI()->wstring(), L"file:/ab.obj");
  EXPECT_TRUE(geometry->getKeys().empty());
  ASSERT_EQ(geometry->getMeshes().size(), 1u);
  EXPECT_EQ(geometry->getBoundingBox().getMin(), (std::vector<double>{10, 23, 30}));
  EXPECT_EQ(geometry->getBoundingBox().getMax(), (std::vector<double>{11, 23, 32}));
}

// Test that with the real conversion the cache repeats the repair texts of
// its one conversion to every caller and hands out one proxy, and that a
// centred request with corner origins converts afresh each time.
TEST(GeometryFromCoreTest, TheCacheRepeatsTheTextsOfTheRealConversion) {
  CountingConverter::reset();
  GeometryImpl geometry(vrdx::URI::create(L"file:/pair.obj"),
                        std::vector<std::shared_ptr<vrdx::Mesh>>{vrdtest::makeQuadsMissingANormal()}, nullptr);
  geometry.setCoreGeometryConverter(&CountingConverter::countThenConvert);
  const std::wstring text = L"Missing vertex normals were set to face normal.\n";
  std::wstring messages;
  const GeometryAssetProxyRef first = geometry.getCoreGeometry(&messages, true);
  const GeometryAssetProxyRef second = geometry.getCoreGeometry(&messages, true);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(messages, text + text);
  ASSERT_EQ(first->mMeshes.size(), 1u);
  EXPECT_EQ(first->mMeshes[0]->mVertexNormals.size(), 2u);
  EXPECT_EQ(CountingConverter::runs()[0], 1);

  std::vector<uint32_t> origins;
  double x = 0, y = 0, z = 0;
  std::wstring texts[2];
  for (std::wstring& callTexts : texts)
    geometry.getCoreGeometryCentered(&x, &y, &z, &callTexts, &origins, true);
  EXPECT_EQ(CountingConverter::runs()[2], 2);
  EXPECT_EQ(texts[0].rfind(text, 0), 0u);
  EXPECT_EQ(texts[1], texts[0]);
  EXPECT_EQ(origins, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_DOUBLE_EQ(x, 1.0);
  EXPECT_DOUBLE_EQ(z, 0.5);
}

} // namespace
