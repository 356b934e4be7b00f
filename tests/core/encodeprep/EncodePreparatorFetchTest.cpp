//===- tests/core/encodeprep/EncodePreparatorFetchTest.cpp - Fetching ---===//
//
// Instanced results over prepared prototypes, the three merge modes, names
// and shared materials, and the property bits of released results.
//
//===----------------------------------------------------------------------===//
#include "core/encodeprep/EncodePreparatorImpl.h"

#include "PreparatorScene.h"
#include "core/logging/RecordingLogHandler.h"
#include "core/materials/MaterialObjectSupport.h"
#include "support/MeshFixtures.h"

#include "vrdx/Geometry.h"
#include "vrdx/Material.h"
#include "vrdx/Mesh.h"
#include "vrdx/Reports.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

using namespace enctest;
using Point = std::array<double, 3>;

const auto* const gFetchShader = ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

/// Every vertex of every mesh of \p result in world space, sorted.
std::vector<Point> worldVertices(const Finalized& result) {
  std::vector<Point> points;
  const std::vector<double>& m = result.getTransformation();
  for (const auto& mesh : result.getGeometry()->getMeshes()) {
    const std::vector<double>& v = mesh->getVertexCoords();
    for (size_t i = 0; i + 2 < v.size(); i += 3)
      points.push_back({m[0] * v[i] + m[4] * v[i + 1] + m[8] * v[i + 2] + m[12],
                        m[1] * v[i] + m[5] * v[i + 1] + m[9] * v[i + 2] + m[13],
                        m[2] * v[i] + m[6] * v[i + 1] + m[10] * v[i + 2] + m[14]});
  }
  std::sort(points.begin(), points.end());
  return points;
}

std::wstring meshName(const Finalized& result, size_t mesh = 0) {
  return result.getGeometry()->getMeshes().at(mesh)->getName();
}

std::shared_ptr<vrdx::Reports> floatReport(const wchar_t* key, double value) {
  auto reports = std::make_shared<vrdx::Reports>();
  reports->mFloats.emplace_back(std::make_shared<const std::wstring>(key), value);
  return reports;
}

util::Mesh coloured(util::Mesh mesh, const util::Material& material) {
  mesh.setMaterial(material);
  return mesh;
}

// Test that two shapes over one cached geometry share one prepared geometry,
// each with its translation plus position and offset and the same shared
// material object, and that a second fetch after clear reuses the geometry,
// numbers prototypes from 0 again and prepares nothing anew.
TEST(EncodePreparatorFetch, InstancesShareThePreparedPrototype) {
  Scene scene;
  scene.context->mOriginPosition[0] = 1000.0;
  const auto cache = enctest::makeCache();
  const GeometryAssetProxyRef box = enctest::proxyOf({vrdtest::boxMesh({0, 0, 0}, {1, 1, 1})});
  const GeometryAssetProxyRef other = enctest::proxyOf({vrdtest::boxMesh({0, 0, 0}, {2, 1, 1})});
  enctest::markCached(*cache, *scene.registerGeometry(box, L"file:/box.obj"));
  enctest::markCached(*cache, *scene.registerGeometry(other, L"file:/other.obj"));
  const auto reports = floatReport(L"h", 3.0);
  Preparator p;
  p.preparator->add(cache.get(), scene.view(scene.addShape(box, {10, 0, 0})), nullptr, reports);
  p.preparator->add(cache.get(), scene.view(scene.addShape(box, {0, 0, 5})), nullptr, nullptr);
  Flags flags;
  flags.instancing(true).offset(0.5, 0.25, 0.125);
  const std::vector<Finalized> first = p.fetch(flags);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].getGeometry(), first[1].getGeometry());
  EXPECT_EQ(first[0].getGeometry()->getURI()->wstring(), L"file:/box.obj");
  for (const Finalized& f : first) {
    EXPECT_EQ(f.getPrototypeIndex(), 0);
    ASSERT_EQ(f.getMaterials().size(), 1u);
    EXPECT_EQ(f.getMaterials()[0], first[0].getMaterials()[0]);
    EXPECT_EQ(f.getInitialShapeName(), L"lot");
    EXPECT_EQ(f.getShapeName(), L"") << "no rule, no name";
  }
  EXPECT_EQ((std::vector<double>(first[0].getTransformation().begin() + 12, first[0].getTransformation().end() - 1)),
            (std::vector<double>{10 + 1000.5, 0.25, 0.125}));
  EXPECT_EQ((std::vector<double>(first[1].getTransformation().begin() + 12, first[1].getTransformation().end() - 1)),
            (std::vector<double>{1000.5, 0.25, 5.125}));
  EXPECT_EQ(first[0].getReports(), reports);
  EXPECT_EQ(first[1].getReports(), nullptr);
  EXPECT_EQ(p.impl().getPreparedPrototypeCount(), 1u);

  p.preparator->add(cache.get(), scene.view(scene.addShape(other)), nullptr, nullptr);
  p.preparator->clear();
  p.preparator->add(cache.get(), scene.view(scene.addShape(other)), nullptr, nullptr);
  p.preparator->add(cache.get(), scene.view(scene.addShape(box)), nullptr, nullptr);
  const std::vector<Finalized> second = p.fetch(flags);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0].getPrototypeIndex(), 0);
  EXPECT_EQ(second[1].getPrototypeIndex(), 1);
  EXPECT_EQ(second[1].getGeometry(), first[0].getGeometry());
  EXPECT_EQ(p.impl().getPreparedPrototypeCount(), 2u);
}

// Test that a prototype mesh the clean-up empties is dropped with its
// material from every instance, and that a prototype left without meshes
// yields no instance.
TEST(EncodePreparatorFetch, EmptiedPrototypeMeshesAreDropped) {
  // Every corner within the weld distance of the others: welding leaves no face.
  const util::Mesh speck = vrdtest::polygonMesh({{0, 0, 0}, {0.0001, 0, 0}, {0, 0, 0.0001}});
  Scene scene;
  const auto cache = enctest::makeCache();
  const GeometryAssetProxyRef mixed =
      enctest::proxyOf({coloured(speck, enctest::namedMaterial(L"dust")),
                        coloured(vrdtest::boxMesh({0, 0, 0}, {1, 1, 1}), enctest::namedMaterial(L"stone"))});
  const GeometryAssetProxyRef dust = enctest::proxyOf({speck});
  enctest::markCached(*cache, *scene.registerGeometry(mixed, L"file:/mixed.obj"));
  enctest::markCached(*cache, *scene.registerGeometry(dust, L"file:/dust.obj"));
  Preparator p;
  for (const auto* proxy : {&mixed, &dust, &mixed})
    p.preparator->add(cache.get(), scene.view(scene.addShape(*proxy)), nullptr, nullptr);
  const std::vector<Finalized> results = p.fetch(Flags().instancing(true));
  ASSERT_EQ(results.size(), 2u);
  for (const Finalized& f : results) {
    EXPECT_EQ(f.getGeometry()->getMeshes().size(), 1u);
    ASSERT_EQ(f.getMaterials().size(), 1u);
    EXPECT_EQ(f.getMaterials()[0]->name(), L"stone");
  }
}

// Test that instances on cached geometry get the shared material of their
// own shape's combination, without the dropped meshes, while shapes switch
// materials within and across fetches, and that prototypes are numbered in
// the order each fetch meets them.
TEST(EncodePreparatorFetch, InstancedMaterialsFollowEveryShape) {
  const util::Mesh speck = vrdtest::polygonMesh({{0, 0, 0}, {0.0001, 0, 0}, {0, 0, 0.0001}});
  Scene scene;
  const auto cache = enctest::makeCache();
  const GeometryAssetProxyRef box = enctest::proxyOf({vrdtest::boxMesh({0, 0, 0}, {1, 1, 1})});
  const GeometryAssetProxyRef mixed =
      enctest::proxyOf({coloured(speck, enctest::namedMaterial(L"dust")),
                        coloured(vrdtest::boxMesh({0, 0, 0}, {1, 1, 1}), enctest::namedMaterial(L"stone"))});
  enctest::markCached(*cache, *scene.registerGeometry(box, L"file:/box.obj"));
  enctest::markCached(*cache, *scene.registerGeometry(mixed, L"file:/mixed.obj"));
  const std::vector<util::Material> shapeMaterials = {enctest::namedMaterial(L"brick", 1.0),
                                                      enctest::namedMaterial(L"brick", 0.0),
                                                      util::Material(util::Shader::getDefaultShader())};
  struct Add {
    const GeometryAssetProxyRef* proxy;
    size_t material;
  };
  const std::vector<std::vector<Add>> fetches = {{{&box, 0}, {&box, 1}, {&box, 0}, {&mixed, 2}, {&mixed, 2}, {&box, 1}},
                                                 {{&mixed, 0}, {&box, 1}, {&mixed, 1}, {&box, 2}, {&box, 2}}};
  const std::vector<std::vector<int32_t>> prototypeIndices = {{0, 0, 0, 1, 1, 0}, {0, 1, 0, 1, 1}};
  const std::vector<std::vector<std::wstring>> names = {
      {L"brick", L"brick_1", L"brick", L"stone", L"stone", L"brick_1"},
      {L"brick", L"brick_1", L"brick_1", L"PlenwickMaterial", L"PlenwickMaterial"}};
  Preparator p;
  for (size_t f = 0; f < fetches.size(); ++f) {
    std::vector<const Shape*> shapes;
    for (const Add& add : fetches[f]) {
      Shape* shape = scene.addShape(*add.proxy);
      shape->mMaterial = shapeMaterials[add.material];
      p.preparator->add(cache.get(), scene.view(shape), nullptr, nullptr);
      shapes.push_back(shape);
    }
    const std::vector<Finalized> results = p.fetch(Flags().instancing(true));
    ASSERT_EQ(results.size(), fetches[f].size()) << f;
    for (size_t k = 0; k < results.size(); ++k) {
      const bool isMixed = fetches[f][k].proxy == &mixed;
      const util::Mesh& kept = *(*fetches[f][k].proxy)->mMeshes.back();
      const util::Material afresh = p.impl().combineMeshMaterial(shapes[k]->mMaterial, kept.mMaterial, nullptr, kept);
      ASSERT_EQ(results[k].getMaterials().size(), 1u) << f << ' ' << k;
      EXPECT_EQ(results[k].getMaterials()[0], p.impl().getSharedMaterial(afresh)) << f << ' ' << k;
      EXPECT_EQ(results[k].getMaterials()[0]->name(), names[f][k]) << f << ' ' << k;
      EXPECT_EQ(results[k].getPrototypeIndex(), prototypeIndices[f][k]) << f << ' ' << k;
      EXPECT_EQ(results[k].getGeometry()->getMeshes().size(), 1u) << isMixed;
    }
  }
}

// Test that with instancing and only uncached geometry every result is
// merged: identity transformation and no prototype.
TEST(EncodePreparatorFetch, UncachedGeometryIsMergedUnderInstancing) {
  Scene scene;
  Preparator p;
  for (int i = 0; i < 2; ++i)
    p.preparator->add(
        nullptr,
        scene.view(scene.addShape(enctest::proxyOf({vrdtest::boxMesh({0, 0, 0}, {1, 1, 1})}), {3.0 * i, 0, 0})),
        nullptr, nullptr);
  const std::vector<Finalized> results = p.fetch(Flags().instancing(true));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].getTransformation(), vrdx::EncodePreparator::IDENTITY);
  EXPECT_EQ(results[0].getPrototypeIndex(), -1);
  EXPECT_EQ(worldVertices(results[0]).front(), (Point{0, 0, 0}));
  EXPECT_EQ(worldVertices(results[0]).back(), (Point{4, 1, 1}));
}

// Test that BY_MATERIAL merges three shapes of one initial shape with one
// material into "mesh_" and the material's name, keeps the initial shape's
// index, gives up the shape id and name, and gathers every shape's reports
// into a new set.
TEST(EncodePreparatorFetch, ByMaterialMergesShapesOfOneMaterial) {
  Scene scene(L"parcel", 4);
  Preparator p;
  std::vector<std::shared_ptr<vrdx::Reports>> reports;
  for (int i = 0; i < 3; ++i) {
    Shape* shape = scene.addShape(enctest::proxyOf({vrdtest::boxMesh({0, 0, 0}, {1, 1, 1})}), {2.0 * i, 0, 0});
    shape->mMaterial = enctest::namedMaterial(L"brick");
    reports.push_back(floatReport(L"area", i + 1.0));
    p.preparator->add(nullptr, scene.view(shape), nullptr, reports.back());
  }
  const std::vector<Finalized> results = p.fetch(Flags().meshMerging(vrdx::MeshMerging::BY_MATERIAL));
  ASSERT_EQ(results.size(), 1u);
  const Finalized& merged = results[0];
  EXPECT_EQ(meshName(merged), L"mesh_brick");
  EXPECT_EQ(merged.getInitialShapeIndex(), 4u);
  EXPECT_EQ(merged.getInitialShapeName(), L"parcel");
  EXPECT_EQ(merged.getShapeId(), Finalized::NO_SHAPE_ID);
  EXPECT_EQ(merged.getShapeName(), L"");
  ASSERT_NE(merged.getReports(), nullptr);
  ASSERT_EQ(merged.getReports()->mFloats.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(merged.getReports()->mFloats[i].second, i + 1.0);
    EXPECT_EQ(reports[i]->mFloats.size(), 1u);
  }
  EXPECT_EQ(worldVertices(merged).size(), 24u);
  EXPECT_EQ(worldVertices(merged).back(), (Point{5, 1, 1}));
}

// Test that merging shapes of two initial shapes gives up the initial-shape
// index and name too.
TEST(EncodePreparatorFetch, MergingAcrossInitialShapesGivesUpTheirIndex) {
  Scene first(L"a", 0), second(L"b", 1);
  Preparator p;
  p.preparator->add(nullptr, first.view(first.addShape(enctest::proxyOf({vrdtest::boxMesh({0, 0, 0}, {1, 1, 1})}))),
                    nullptr, nullptr);
  p.preparator->add(nullptr, second.view(second.addShape(enctest::proxyOf({vrdtest::boxMesh({0, 0, 0}, {1, 1, 1})}))),
                    nullptr, nullptr);
  const std::vector<Finalized> results = p.fetch();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].getInitialShapeIndex(), Finalized::NO_INITIAL_SHAPE_INDEX);
  EXPECT_EQ(results[0].getInitialShapeName(), L"");
  EXPECT_EQ(results[0].getShapeId(), Finalized::NO_SHAPE_ID);
}

/// Two lines from \p x.
util::Mesh lineMesh(double x, const util::Material& material) {
  return util::Mesh("lines", {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}},
                    {util::MeshFace(0, 1, Vec3(0, 1, 0)), util::MeshFace(1, 2, Vec3(0, 1, 0))}, {}, material);
}

// Test that ALL gives one "mergedMesh" per kind, in the order the kinds were
// first met, and that each part's faces keep their own material.
TEST(EncodePreparatorFetch, AllMergesPerKindKeepingPartMaterials) {
  const util::Material red = enctest::namedMaterial(L"red", 1.0);
  const util::Material blue = enctest::namedMaterial(L"blue", 0.0);
  Scene scene;
  Preparator p;
  p.preparator->add(nullptr, scene.view(scene.addShape(enctest::proxyOf({lineMesh(5, red)}))), nullptr, nullptr);
  p.preparator->add(
      nullptr,
      scene.view(scene.addShape(enctest::proxyOf({coloured(vrdtest::boxMesh({0, 0, 0}, {1, 1, 1}), red),
                                                  coloured(vrdtest::boxMesh({3, 0, 0}, {4, 1, 1}), blue)}))),
      nullptr, nullptr);
  const std::vector<Finalized> results = p.fetch(Flags().meshMerging(vrdx::MeshMerging::ALL));
  ASSERT_EQ(results.size(), 2u);
  // Groups run in material order, then kind: either material's polygons
  // come before red's lines.
  const Finalized& polygons = results[0];
  EXPECT_EQ(meshName(polygons), L"mergedMesh");
  EXPECT_EQ(meshName(results[1]), L"mergedMesh_1");
  const auto& mesh = *polygons.getGeometry()->getMeshes().at(0);
  ASSERT_EQ(mesh.getFaceCount(), 12u);
  ASSERT_EQ(polygons.getMaterials().size(), 2u);
  for (uint32_t f = 0; f < 12; ++f) {
    const double x = mesh.getVertexCoords()[3 * mesh.getFaceVertexIndices(f)[0]];
    EXPECT_EQ(polygons.getMaterials()[mesh.getFaceMaterialIndex(f)]->name(), x > 2.0 ? L"blue" : L"red") << f;
  }
  EXPECT_EQ(results[1].getGeometry()->getMeshes().at(0)->getFaceCount(), 2u);
}

// Test that NONE gives one result per mesh sorted by material, kind and
// position rather than by adding order, and that a translation beyond 10000
// moves into the position while the world vertices stay the same.
TEST(EncodePreparatorFetch, NoneSortsResultsAndSplitsLargeTranslations) {
  const util::Material a = enctest::namedMaterial(L"a", 0.1);
  const util::Material b = enctest::namedMaterial(L"b", 0.9);
  const bool aFirst = MaterialOwnValuesLess()(a, b);
  const util::Material& low = aFirst ? a : b;
  const util::Material& high = aFirst ? b : a;
  Scene scene;
  Preparator p;
  struct Added {
    const util::Material* material;
    double x;
    bool lines;
  };
  // Added: high at 30000, low lines at 0, low box at 20000, low box at 10000.
  const Added added[] = {{&high, 30000, false}, {&low, 0, true}, {&low, 20000, false}, {&low, 10000, false}};
  for (const Added& add : added) {
    const util::Mesh mesh =
        add.lines ? lineMesh(0, *add.material) : coloured(vrdtest::boxMesh({0, 0, 0}, {1, 1, 1}), *add.material);
    p.preparator->add(nullptr, scene.view(scene.addShape(enctest::proxyOf({mesh}), {add.x, 0, 0})), nullptr, nullptr);
  }
  const std::vector<Finalized> results = p.fetch(Flags().meshMerging(vrdx::MeshMerging::NONE));
  ASSERT_EQ(results.size(), 4u);
  // low polygons by position (10000, then 20000 split into the position),
  // low lines, then high.
  const double expectedX[] = {10000, 20000, 0, 30000};
  const std::wstring expectedMaterial[] = {low == a ? L"a" : L"b", low == a ? L"a" : L"b", low == a ? L"a" : L"b",
                                           high == a ? L"a" : L"b"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(results[i].getTransformation(), vrdx::EncodePreparator::IDENTITY) << i;
    EXPECT_EQ(worldVertices(results[i]).front()[0], expectedX[i]) << i;
    EXPECT_EQ(results[i].getMaterials().at(0)->name(), expectedMaterial[i]) << i;
    EXPECT_NE(results[i].getShapeId(), Finalized::NO_SHAPE_ID) << i;
  }
  // The split one (20000) and the kept one (10000) land on the same shape of
  // vertices around their own place.
  std::vector<Point> kept = worldVertices(results[0]), split = worldVertices(results[1]);
  for (Point& q : split)
    q[0] -= 10000;
  EXPECT_EQ(kept, split);
  EXPECT_EQ(results[1].getGeometry()->getMeshes()[0]->getVertexCoords()[0], 20000.0);
}

// Test that an empty mesh is skipped with a warning, and that a fetch with
// nothing added leaves the caller's vector as it was.
TEST(EncodePreparatorFetch, EmptyMeshesAndEmptyFetches) {
  Scene scene;
  Preparator p;
  std::vector<Finalized> results(1);
  p.preparator->fetchFinalizedInstances(results, Flags(), nullptr);
  EXPECT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].getGeometry(), nullptr);

  p.preparator->add(
      nullptr,
      scene.view(scene.addShape(enctest::proxyOf({util::Mesh("nothing"), vrdtest::boxMesh({0, 0, 0}, {1, 1, 1})}))),
      nullptr, nullptr);
  vrdtest::RecordingLogHandler log;
  vrdtest::ScopedLogHandler scoped(log, vrd::LOG_WARNING);
  p.preparator->fetchFinalizedInstances(results, Flags(), nullptr);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[1].getGeometry()->getMeshes().size(), 1u);
  EXPECT_EQ(log.texts(), (std::vector<std::wstring>{L"EncodePreparator : ignoring empty mesh!"}));
}

// Test that two different materials named alike get unique names across
// fetches, and that equal materials share one material object for the
// preparator's life.
TEST(EncodePreparatorFetch, MaterialNamesStayUniqueAcrossFetches) {
  Scene scene;
  Preparator p;
  const auto addWith = [&](const util::Material& material) {
    Shape* shape = scene.addShape(enctest::proxyOf({vrdtest::boxMesh({0, 0, 0}, {1, 1, 1})}));
    shape->mMaterial = material;
    p.preparator->add(nullptr, scene.view(shape), nullptr, nullptr);
  };
  addWith(enctest::namedMaterial(L"brick", 1.0));
  const std::vector<Finalized> first = p.fetch();
  addWith(enctest::namedMaterial(L"brick", 0.0));
  addWith(enctest::namedMaterial(L"brick", 1.0));
  const std::vector<Finalized> second = p.fetch(Flags().meshMerging(vrdx::MeshMerging::NONE));
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(first[0].getMaterials().at(0)->name(), L"brick");
  std::vector<std::wstring> names;
  for (const Finalized& f : second)
    names.push_back(f.getMaterials().at(0)->name());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"brick", L"brick_1"}));
  const auto& again = second[0].getMaterials()[0]->name() == L"brick" ? second[0] : second[1];
  EXPECT_EQ(again.getMaterials()[0], first[0].getMaterials()[0]);
  EXPECT_EQ(meshName(first[0]), L"mesh_brick");
}

// Test that the property bits of each result describe its own mesh when
// results are released between fetches and new meshes may take the
// addresses of released ones.
TEST(EncodePreparatorFetch, PropertyBitsBelongToTheirOwnMesh) {
  const util::Mesh quad = vrdtest::polygonMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}});
  const util::Mesh ell = vrdtest::polygonMesh({{0, 0, 0}, {0, 0, 2}, {1, 0, 2}, {1, 0, 1}, {2, 0, 1}, {2, 0, 0}});
  Scene scene;
  Preparator p;
  for (int round = 0; round < 50; ++round) {
    const bool convex = round % 2 == 0;
    p.preparator->add(nullptr, scene.view(scene.addShape(enctest::proxyOf({convex ? quad : ell}))), nullptr, nullptr);
    const std::vector<Finalized> results = p.fetch(Flags().determineMeshProperties(true));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].allMeshFacesConvex(0), convex) << round;
    EXPECT_TRUE(results[0].allMeshFacesPlanar(0)) << round;
  }
}

} // namespace
