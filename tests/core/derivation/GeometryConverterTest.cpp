//===- tests/core/derivation/GeometryConverterTest.cpp - Shared geometry --===//
#include "core/derivation/GeometryConverter.h"

#include "core/assets/BuiltinAssets.h"
#include "core/materials/MaterialObjectSupport.h"

#include "core/geometry/GeometryImpl.h"
#include "vrdx/Geometry.h"
#include "vrdx/Mesh.h"
#include "vrdx/TrimPlane.h"
#include "vrdx/URI.h"

#include "util/TrimPlane.h"
#include "util/mesh/PrimitiveMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

const auto* const gConverterShaderEnvironment =
    ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

GeometryAssetProxyRef makeProxy(const std::string& name) {
  return GeometryAssetProxyRef(new GeometryAssetProxy(name, new util::CubeMesh(name)));
}

// Test that one proxy converts to one geometry object, also for racing
// threads, that an unregistered proxy gets the empty URI, and that the new
// shape's unit cube converts to the geometry registered at construction.
TEST(GeometryConverter, OneGeometryPerProxy) {
  GeometryConverter converter;
  const GeometryAssetProxyRef proxy = makeProxy("own");
  EXPECT_FALSE(converter.hasGeometry(proxy));
  constexpr int kThreads = 8;
  std::vector<std::shared_ptr<vrdx::Geometry>> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] { results[t] = converter.getGeometry(proxy); });
  for (auto& thread : threads)
    thread.join();
  ASSERT_NE(results[0], nullptr);
  for (const auto& result : results)
    EXPECT_EQ(result, results[0]);
  EXPECT_TRUE(converter.hasGeometry(proxy));
  EXPECT_EQ(results[0]->getURI(), vrdx::URI::create());
  EXPECT_NE(converter.getGeometry(makeProxy("other")), results[0]);

  const auto cube = converter.getGeometry(vrdx::BuiltinAssets::createUnitCube());
  EXPECT_EQ(cube, vrdx::BuiltinAssets::getBuiltinGeometry(vrdx::URI::create(L"builtin:cube")));
  EXPECT_EQ(cube->getURI()->wstring(), L"builtin:cube");
}

// Test that a registered geometry becomes the conversion of its core form,
// replacing the earlier one.
TEST(GeometryConverter, RegisterReplaces) {
  GeometryConverter converter;
  const auto sphere = vrdx::BuiltinAssets::getBuiltinGeometry(vrdx::URI::create(L"builtin:sphere_8_8"));
  const GeometryAssetProxyRef core =
      std::dynamic_pointer_cast<vrdx::GeometryImpl>(sphere) != nullptr
          ? static_cast<const vrdx::GeometryImpl&>(*sphere).getCoreGeometry(nullptr, true)
          : GeometryAssetProxyRef();
  ASSERT_TRUE(core);
  const auto before = converter.getGeometry(core);
  EXPECT_NE(before, sphere);
  converter.registerGeometry(sphere, true);
  EXPECT_EQ(converter.getGeometry(core), sphere);
  EXPECT_EQ(converter.getGeometry(core)->getURI()->wstring(), L"builtin:sphere_8_8");
}

// Test that the registration stamp changes with every registration but not
// with a conversion on request, differs between converters, and that a
// reader racing a registering thread gets one answer per stamp it saw
// unchanged around its request.
TEST(GeometryConverter, RegistrationStampMarksEveryRegistration) {
  GeometryConverter converter;
  const GeometryConverter other;
  const GeometryAssetProxyRef proxy = makeProxy("stamped");
  const uint64_t first = converter.getRegistrationStamp();
  EXPECT_NE(first, other.getRegistrationStamp());
  converter.getGeometry(proxy);
  EXPECT_EQ(converter.getRegistrationStamp(), first);

  constexpr int kRegistrations = 200;
  std::vector<std::shared_ptr<vrdx::Geometry>> registered;
  for (int k = 0; k < kRegistrations; ++k)
    registered.push_back(std::make_shared<vrdx::GeometryImpl>(
        vrdx::URI::create(L"file:/stamped" + std::to_wstring(k) + L".obj"), proxy));
  std::vector<std::pair<uint64_t, std::shared_ptr<vrdx::Geometry>>> seen;
  std::thread reader([&] {
    for (int k = 0; k < 4 * kRegistrations; ++k) {
      const uint64_t before = converter.getRegistrationStamp();
      auto geometry = converter.getGeometry(proxy);
      if (converter.getRegistrationStamp() == before)
        seen.emplace_back(before, std::move(geometry));
    }
  });
  std::vector<uint64_t> stamps = {first};
  for (const auto& geometry : registered) {
    converter.registerGeometry(geometry, true);
    stamps.push_back(converter.getRegistrationStamp());
  }
  reader.join();

  EXPECT_EQ(converter.getGeometry(proxy), registered.back());
  std::sort(stamps.begin(), stamps.end());
  EXPECT_EQ(std::adjacent_find(stamps.begin(), stamps.end()), stamps.end()) << "a stamp repeated";
  std::map<uint64_t, std::shared_ptr<vrdx::Geometry>> answers;
  for (const auto& [stamp, geometry] : seen)
    EXPECT_EQ(answers.emplace(stamp, geometry).first->second, geometry) << stamp;
}

// Test that a trim plane converts once, with its name widened byte by byte,
// its first face, one default material and its edge and flags.
TEST(GeometryConverter, TrimPlanes) {
  GeometryConverter converter;
  util::MeshFace face(util::IndexList{0, 1, 2, 3});
  auto plane = std::make_shared<util::TrimPlane>(
      std::string("trim\xE9"), std::vector<util::Vector3<double>>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, face,
      util::Vector3<double>{0, 0, 0}, util::Vector3<double>{1, 0, 0});
  plane->mVertical = 1;
  const auto first = converter.getTrimPlane(plane);
  EXPECT_EQ(converter.getTrimPlane(plane), first);
  const auto mesh = first->getMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->getName(), std::wstring(L"trim") + wchar_t(0xE9));
  EXPECT_EQ(mesh->getFaceCount(), 1u);
  EXPECT_EQ(mesh->getFaceVertexCount(0), 4u);
  EXPECT_EQ(mesh->getMaterials().size(), 1u);
  EXPECT_EQ(mesh->getVertexCoords(), (std::vector<double>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
  EXPECT_EQ(first->getOrigEdgeCoords(), (std::vector<double>{0, 0, 0, 1, 0, 0}));
  EXPECT_TRUE(first->isVertical());
  EXPECT_FALSE(first->isHorizontal());
  auto copy = std::make_shared<util::TrimPlane>(*plane);
  EXPECT_NE(converter.getTrimPlane(copy), first);
}

} // namespace
