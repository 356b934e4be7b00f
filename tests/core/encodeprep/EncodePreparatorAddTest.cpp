//===- tests/core/encodeprep/EncodePreparatorAddTest.cpp - Adding shapes ===//
//
// Prototypes shared through cached geometry, instance placement, composed
// materials, the bounding box and the size estimates.
//
//===----------------------------------------------------------------------===//
#include "core/encodeprep/EncodePreparatorImpl.h"

#include "PreparatorScene.h"
#include "core/logging/RecordingLogHandler.h"
#include "core/materials/MaterialObjectSupport.h"
#include "support/MeshFixtures.h"
#include "support/PythonOracle.h"
#include "support/TestInitialShapes.h"

#include "util/GeometryUtils.h"
#include "util/SimpleTexture.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/BoundingBox.h"
#include "vrdx/GeometryBuilder.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/MaterialTransformer.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/Reports.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using enctest::Preparator;
using enctest::Scene;
using Vec3 = util::Vector3<double>;

const auto* const gBuiltinShader = ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

uint64_t keyId(util::Material::KeyIdsByName key) {
  return util::Material::getKeyIds(util::Material(util::Shader::getDefaultShader()).getValues())[key];
}

std::wstring nameOf(const util::Material& material) {
  return material.getStringItem(keyId(util::Material::KEY_NAME), 0);
}

// Test that two shapes over one cached URI object share one prototype (the
// distinct size grows once, the total twice) while each keeps its own
// material, position and transformation; equal text in another URI object
// is another prototype.
TEST(EncodePreparatorAdd, CachedGeometrySharesOnePrototype) {
  Scene scene;
  const auto cache = enctest::makeCache();
  const GeometryAssetProxyRef proxy = enctest::proxyOf({vrdtest::boxMesh({0, 0, 0}, {1, 2, 3})});
  const auto uri = scene.registerGeometry(proxy, L"file:/assets/box.obj");
  enctest::markCached(*cache, *uri);
  Shape* a = scene.addShape(proxy, {10, 0, 0});
  Shape* b = scene.addShape(proxy, {0, 0, 20}, {0, 90, 0});
  a->mMaterial = enctest::namedMaterial(L"brick");
  b->mMaterial = enctest::namedMaterial(L"glass", 0.0);

  Preparator p;
  p.preparator->add(cache.get(), scene.view(a), nullptr, nullptr);
  const uint64_t one = p.preparator->estimateSize(false);
  EXPECT_GT(one, 0u);
  EXPECT_EQ(p.preparator->estimateSize(true), one);
  p.preparator->add(cache.get(), scene.view(b), nullptr, nullptr);
  EXPECT_EQ(p.preparator->estimateSize(false), one);
  EXPECT_EQ(p.preparator->estimateSize(true), 2 * one);

  const auto& instances = p.impl().getInstances();
  ASSERT_EQ(instances.size(), 2u);
  EXPECT_EQ(instances[0]->mPrototype, instances[1]->mPrototype);
  EXPECT_EQ(instances[0]->mPrototype->mKey, uri);
  EXPECT_EQ(p.impl().getPrototypes().size(), 1u);
  EXPECT_EQ(nameOf(instances[0]->mMaterials->mCombined.at(0)), L"brick");
  EXPECT_EQ(nameOf(instances[1]->mMaterials->mCombined.at(0)), L"glass");
  EXPECT_EQ(instances[0]->mTransformation[12], 10.0);
  EXPECT_EQ(instances[1]->mTransformation[14], 20.0);
  // The quarter turn about y maps x onto -z.
  EXPECT_EQ(instances[1]->mTransformation[2], -1.0);
  EXPECT_EQ(instances[0]->mShapeId, a->mId);
  EXPECT_EQ(instances[1]->mShapeId, b->mId);
  EXPECT_EQ(instances[0]->mInitialShapeName->get(), L"lot");

  // The same text in a new URI object is not the cached object's key.
  Scene other;
  const auto again = other.registerGeometry(proxy, L"file:/assets/box.obj");
  enctest::markCached(*cache, *again);
  p.preparator->add(cache.get(), other.view(other.addShape(proxy)), nullptr, nullptr);
  EXPECT_EQ(p.impl().getPrototypes().size(), 2u);
  EXPECT_EQ(p.preparator->estimateSize(false), 2 * one);
}

// Test that a geometry gets a prototype of its own on every add unless its
// valid URI is cached and a cache is given.
TEST(EncodePreparatorAdd, UncachedGeometryIsNeverShared) {
  struct Case {
    const char* what;
    bool withCache;
    bool cached;
    const wchar_t* uri;
  };
  const Case cases[] = {{"no cache", false, true, L"file:/a.obj"},
                        {"not cached", true, false, L"file:/a.obj"},
                        {"invalid URI", true, true, L"::no uri"}};
  for (const Case& c : cases) {
    Scene scene;
    const auto cache = enctest::makeCache();
    const GeometryAssetProxyRef proxy = enctest::proxyOf({vrdtest::boxMesh({0, 0, 0}, {1, 1, 1})});
    const auto uri = scene.registerGeometry(proxy, c.uri);
    if (c.cached)
      enctest::markCached(*cache, *uri);
    Preparator p;
    for (int i = 0; i < 2; ++i)
      p.preparator->add(c.withCache ? cache.get() : nullptr, scene.view(scene.addShape(proxy)), nullptr, nullptr);
    const auto& instances = p.impl().getInstances();
    ASSERT_EQ(instances.size(), 2u) << c.what;
    EXPECT_NE(instances[0]->mPrototype, instances[1]->mPrototype) << c.what;
    EXPECT_EQ(instances[0]->mPrototype->mKey, nullptr) << c.what;
    EXPECT_TRUE(p.impl().getPrototypes().empty()) << c.what;
    EXPECT_EQ(p.preparator->estimateSize(false), p.preparator->estimateSize(true)) << c.what;
  }
}

// Test that every add goes by what the cache and the converter answer at
// that add: a geometry the host dropped is added as not cached and shares
// again once cached again, and a proxy registered anew is instanced under
// its new URI object.
TEST(EncodePreparatorAdd, AddsFollowTheCacheAndTheConverterOfTheirTime) {
  Scene scene;
  const auto cache = enctest::makeCache();
  const GeometryAssetProxyRef proxy = enctest::proxyOf({vrdtest::boxMesh({0, 0, 0}, {1, 1, 1})});
  const auto first = scene.registerGeometry(proxy, L"file:/assets/first.obj");
  enctest::markCached(*cache, *first);
  Preparator p;
  const auto addShape = [&] { p.preparator->add(cache.get(), scene.view(scene.addShape(proxy)), nullptr, nullptr); };
  const auto& instances = p.impl().getInstances();

  addShape();
  addShape();
  cache->flushEntry(vrd::CT_GEOMETRY, first->wstring().c_str());
  addShape();
  enctest::markCached(*cache, *first);
  addShape();
  const auto second = scene.registerGeometry(proxy, L"file:/assets/second.obj");
  enctest::markCached(*cache, *second);
  addShape();
  addShape();

  ASSERT_EQ(instances.size(), 6u);
  const std::vector<std::shared_ptr<vrdx::URI>> keys = {first, first, nullptr, first, second, second};
  for (size_t k = 0; k < keys.size(); ++k)
    EXPECT_EQ(instances[k]->mPrototype->mKey, keys[k]) << k;
  EXPECT_EQ(instances[0]->mPrototype, instances[3]->mPrototype);
  EXPECT_EQ(instances[4]->mPrototype, instances[5]->mPrototype);
  EXPECT_EQ(p.impl().getPrototypes().size(), 2u);
}

// Test that each instance's transformation holds exactly the bits of the
// plain composition (origin rotation times the record's own transformation)
// while shapes alternate between two derivations, two cached geometries and
// one that is not cached, and keep or change their scope sizes, signed zeros
// included.
TEST(EncodePreparatorAdd, TransformationsHoldThePlainCompositionsBits) {
  const auto cache = enctest::makeCache();
  const std::vector<GeometryAssetProxyRef> proxies = {enctest::proxyOf({vrdtest::boxMesh({0, 0, 0}, {1, 2, 3})}),
                                                      enctest::proxyOf({vrdtest::boxMesh({-1, 0, -2}, {3, 1, 0})}),
                                                      enctest::proxyOf({vrdtest::boxMesh({2, 1, 0}, {5, 2, 1})})};
  std::vector<Scene> scenes(2);
  scenes[0].context->mOriginOrientation[1] = 30.0;
  scenes[1].context->mOriginOrientation[0] = -0.0;
  scenes[1].context->mOriginOrientation[2] = 0.1;
  for (size_t s = 0; s < scenes.size(); ++s)
    for (size_t g = 0; g < proxies.size(); ++g) {
      const auto uri = scenes[s].registerGeometry(proxies[g], L"file:/assets/" + std::to_wstring(s) + L"-" +
                                                                  std::to_wstring(g) + L".obj");
      if (g < 2)
        enctest::markCached(*cache, *uri);
    }
  const std::vector<Vec3> sizes = {{1, 2, 3}, {2, 3, 4}, {-0.0, 2, 3}};
  std::mt19937_64 random(65);
  std::uniform_real_distribution<double> coordinate(-20.0, 20.0), angle(-180.0, 180.0);
  Preparator p;
  std::vector<const Shape*> shapes;
  for (size_t k = 0; k < 36; ++k) {
    Scene& scene = scenes[(k / 8) % 2];
    Shape* shape =
        scene.addShape(proxies[k % 3], {coordinate(random), -0.0, coordinate(random)}, {-0.0, angle(random), 0.0});
    shape->mScopeSize = sizes[(k / 3) % sizes.size()];
    shape->mScopeRotation = {0.0, k % 5 == 0 ? angle(random) : 0.0, -0.0};
    p.preparator->add(cache.get(), scene.view(shape), nullptr, nullptr);
    shapes.push_back(shape);
  }

  const auto& instances = p.impl().getInstances();
  ASSERT_EQ(instances.size(), shapes.size());
  for (size_t k = 0; k < shapes.size(); ++k) {
    const double* angles = scenes[(k / 8) % 2].context->mOriginOrientation;
    util::Matrix<double> origin, placement, expected;
    util::rotationMatrixXYZ(origin, angles[0], angles[1], angles[2]);
    shapes[k]->computeTransformation(placement);
    util::multiplyMatrix4(expected, origin, placement);
    EXPECT_EQ(std::memcmp(expected.data(), instances[k]->mTransformation.data(), sizeof(double) * 16), 0) << k;
  }
}

/// An initial shape over a geometry of extension meshes.
class FootprintShape : public vrdtest::EmptyInitialShape {
public:
  explicit FootprintShape(std::shared_ptr<vrdx::Geometry> geometry) : mGeometry(std::move(geometry)) {}
  std::shared_ptr<vrdx::Geometry> getGeometry() const override { return mGeometry; }
  const wchar_t* getName() const override { return L"parcel 7"; }

private:
  std::shared_ptr<vrdx::Geometry> mGeometry;
};

std::shared_ptr<vrdx::Geometry> footprint(const std::vector<double>& coords, const std::vector<uint32_t>& face) {
  vrdx::MeshBuilder mesh;
  mesh.addVertexCoords(coords);
  mesh.addFace(face, {}, 0, {}, {});
  vrdx::GeometryBuilder geometry;
  geometry.addMesh(mesh.createSharedAndReset());
  return geometry.createSharedAndReset();
}

// Test that an initial shape's footprint is added under the pseudo id of its
// index with the rule name "<none>", is never instanced, lies where its
// coordinates say, and that the conversion's problems are logged.
TEST(EncodePreparatorAdd, InitialShapeFootprint) {
  const auto cache = enctest::makeCache();
  // A repeated corner is a problem the conversion repairs and reports.
  const FootprintShape shape(footprint({10, 0, 0, 14, 0, 0, 14, 0, 4, 14, 0, 4, 10, 0, 4}, {0, 1, 2, 3, 4}));
  vrdtest::RecordingLogHandler log;
  vrdtest::ScopedLogHandler scoped(log, vrd::LOG_WARNING);
  Preparator p;
  p.preparator->add(cache.get(), &shape, 3);
  const auto& instances = p.impl().getInstances();
  ASSERT_EQ(instances.size(), 1u);
  const vrdx::Instance& instance = *instances[0];
  EXPECT_EQ(instance.mShapeName->get(), L"<none>");
  EXPECT_EQ(instance.mInitialShapeName->get(), L"parcel 7");
  EXPECT_EQ(instance.mInitialShapeIndex, 3);
  EXPECT_EQ(static_cast<uint32_t>(instance.mShapeId), 0xFFFFFFFBu);
  EXPECT_EQ(instance.mPrototype->mKey, nullptr);
  EXPECT_EQ(*instance.mReports, nullptr);
  vrdx::BoundingBox box;
  p.preparator->getBoundingBox(box);
  for (size_t a = 0; a < 3; ++a) {
    EXPECT_NEAR(box.getMin()[a], (std::vector<double>{10, 0, 0})[a], 1e-12);
    EXPECT_NEAR(box.getMax()[a], (std::vector<double>{14, 0, 4})[a], 1e-12);
  }
  ASSERT_EQ(log.records().size(), 1u);
  EXPECT_EQ(log.records()[0].text, L"Geometry '' contained: 1 0-length edges (removed); \n");
  EXPECT_EQ(log.records()[0].level, vrd::LOG_WARNING);

  const vrdtest::ForeignInitialShape foreign;
  EXPECT_THROW(p.preparator->add(cache.get(), &foreign, 0), std::invalid_argument);
}

// Test that the names a batch holds grow with the distinct texts, not with
// the adds, when shapes of two initial shapes and footprints alternate, and
// that every instance still reads its own names.
TEST(EncodePreparatorAdd, AlternatingNamesAreHeldOncePerText) {
  const auto cache = enctest::makeCache();
  Scene lot(L"lot");
  Scene yard(L"yard", 1);
  const GeometryAssetProxyRef proxy = enctest::proxyOf({vrdtest::boxMesh({0, 0, 0}, {1, 1, 1})});
  const FootprintShape parcel(footprint({0, 0, 0, 1, 0, 0, 1, 0, 1}, {0, 1, 2}));
  Preparator p;
  for (int round = 0; round < 50; ++round) {
    p.preparator->add(cache.get(), lot.view(lot.addShape(proxy)), nullptr, nullptr);
    p.preparator->add(cache.get(), &parcel, 2);
    p.preparator->add(cache.get(), yard.view(yard.addShape(proxy)), nullptr, nullptr);
  }
  // "lot", "yard", "parcel 7", the empty rule name and "<none>".
  EXPECT_EQ(p.impl().getBatchNameCount(), 5u);
  const auto& instances = p.impl().getInstances();
  ASSERT_EQ(instances.size(), 150u);
  const wchar_t* const initialShapeNames[] = {L"lot", L"parcel 7", L"yard"};
  const wchar_t* const shapeNames[] = {L"", L"<none>", L""};
  for (size_t i = 0; i < instances.size(); ++i) {
    EXPECT_EQ(instances[i]->mInitialShapeName->get(), initialShapeNames[i % 3]) << i;
    EXPECT_EQ(instances[i]->mShapeName->get(), shapeNames[i % 3]) << i;
    EXPECT_EQ(instances[i]->mInitialShapeName, instances[i % 3]->mInitialShapeName) << i;
  }
  // A new batch starts without names.
  const auto out = p.fetch(enctest::Flags().instancing(true));
  EXPECT_EQ(p.impl().getBatchNameCount(), 0u);
  p.preparator->add(cache.get(), yard.view(yard.addShape(proxy)), nullptr, nullptr);
  EXPECT_EQ(p.impl().getBatchNameCount(), 2u);
  EXPECT_EQ(p.impl().getInstances().at(0)->mInitialShapeName->get(), L"yard");
}

/// Three faces side by side whose runs use \p a, \p b, \p a.
util::Mesh threeRuns(const util::Material& a, const util::Material& b) {
  util::Mesh mesh =
      vrdtest::meshOf({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}},
                      {{0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}});
  mesh.mName = "runs";
  mesh.setMaterials({a, b, a}, {0, 1, 2});
  return mesh;
}

// Test that a mesh with three runs of two materials is kept as two meshes in
// the materials' order, and that a later shape on the cached prototype gets
// the same materials read from the runs.
TEST(EncodePreparatorAdd, MaterialRunsBecomeMeshesInMaterialOrder) {
  const util::Material red = enctest::namedMaterial(L"red", 1.0);
  const util::Material blue = enctest::namedMaterial(L"blue", 0.0);
  Scene scene;
  const auto cache = enctest::makeCache();
  const GeometryAssetProxyRef proxy = enctest::proxyOf({threeRuns(red, blue)});
  enctest::markCached(*cache, *scene.registerGeometry(proxy, L"file:/runs.obj"));
  Preparator p;
  for (int i = 0; i < 2; ++i)
    p.preparator->add(cache.get(), scene.view(scene.addShape(proxy)), nullptr, nullptr);

  const auto& instances = p.impl().getInstances();
  const auto& meshes = instances[0]->mPrototype->mMeshes;
  ASSERT_EQ(meshes.size(), 2u);
  const bool redFirst = MaterialOwnValuesLess()(red, blue);
  const util::Mesh& redMesh = *meshes[redFirst ? 0 : 1];
  const util::Mesh& blueMesh = *meshes[redFirst ? 1 : 0];
  EXPECT_EQ(redMesh.mFaces.size(), 2u);
  EXPECT_EQ(blueMesh.mFaces.size(), 1u);
  EXPECT_EQ(nameOf(redMesh.mMaterial), L"red");
  for (const auto& instance : instances) {
    ASSERT_EQ(instance->mMaterials->mCombined.size(), 2u);
    EXPECT_EQ(nameOf(instance->mMaterials->mCombined[redFirst ? 0 : 1]), L"red");
    EXPECT_EQ(nameOf(instance->mMaterials->mCombined[redFirst ? 1 : 0]), L"blue");
  }
}

/// Writes opacity 0.5 and remembers what it was given.
class HalfOpacity : public vrdx::MaterialTransformer {
public:
  void transform(const vrd::AttributeMap* attributes, const std::shared_ptr<vrdx::Material>& material,
                 vrdx::MaterialBuilder& builder) const override {
    mAttributes.push_back(attributes);
    mNames.push_back(material->name());
    builder.opacity(0.5);
  }
  mutable std::vector<const vrd::AttributeMap*> mAttributes;
  mutable std::vector<std::wstring> mNames;
};

// Test that the shape's own values go over the mesh material, that the
// transformer sees each combined material with the initial shape's
// attributes and its values reach every combined material.
TEST(EncodePreparatorAdd, ShapeMaterialAndTransformerOverTheMeshMaterial) {
  Scene scene;
  util::Mesh a = vrdtest::boxMesh({0, 0, 0}, {1, 1, 1});
  a.setMaterial(enctest::namedMaterial(L"wall"));
  util::Mesh b = vrdtest::boxMesh({2, 0, 0}, {3, 1, 1});
  b.setMaterial(enctest::namedMaterial(L"roof"));
  Shape* shape = scene.addShape(enctest::proxyOf({a, b}));
  shape->mMaterial = util::Material(util::Shader::getDefaultShader());
  shape->mMaterial.diffuseColor({0.0, 1.0, 0.0});

  vrd::AttributeMapBuilder* builder = vrd::AttributeMapBuilder::create();
  const vrd::AttributeMap* attributes = builder->createAttributeMapAndReset();
  HalfOpacity transformer;
  Preparator p(&transformer);
  p.preparator->add(nullptr, scene.view(shape), attributes, nullptr);
  const auto& materials = p.impl().getInstances().at(0)->mMaterials->mCombined;
  ASSERT_EQ(materials.size(), 2u);
  const std::wstring names[] = {L"wall", L"roof"};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(nameOf(materials[i]), names[i]);
    EXPECT_EQ(std::vector<double>(materials[i].diffuseColor(), materials[i].diffuseColor() + 3),
              (std::vector<double>{0.0, 1.0, 0.0}));
    EXPECT_EQ(materials[i].getFloatItem(keyId(util::Material::KEY_OPACITY), 0), 0.5);
  }
  EXPECT_EQ(transformer.mAttributes, (std::vector<const vrd::AttributeMap*>{attributes, attributes}));
  EXPECT_EQ(transformer.mNames, (std::vector<std::wstring>{L"wall", L"roof"}));
  attributes->destroy();
  builder->destroy();
}

// A triangle carrying a textured material without uv set 0 (bare) and the
// same triangle with uv set 0 (mapped).
struct TexturedTriangles {
  std::shared_ptr<util::SimpleTexture> texture =
      std::make_shared<util::SimpleTexture>(L"memory://brick.raw", 1, 1, 1, new uint8_t[1]{9});
  util::Mesh bare = withTexturedMaterial(vrdtest::polygonMesh({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}), texture);
  util::Mesh mapped = withUVSet0(bare);

  static util::Mesh withTexturedMaterial(util::Mesh mesh, const std::shared_ptr<util::SimpleTexture>& texture) {
    util::Material textured = enctest::namedMaterial(L"brick");
    textured.setTextureArrayItem(keyId(util::Material::KEY_DIFFUSEMAP), 0, texture, L"brick.raw");
    mesh.setMaterial(textured);
    return mesh;
  }
  static util::Mesh withUVSet0(util::Mesh mesh) {
    mesh.mUVSets[0] = {{0, 0}, {1, 0}, {1, 1}};
    mesh.mFaces[0].mIndexLayers.fillLayer(0, 3, 0);
    for (uint32_t i = 0; i < 3; ++i)
      mesh.mFaces[0].mIndexLayers.at(0, i) = i;
    return mesh;
  }
};

// Test that with clearTexturesWithoutUVs a faced mesh without uv set 0 loses
// its colour map and one with uv set 0 keeps it; without the flag both keep it.
TEST(EncodePreparatorAdd, TexturesWithoutUVsAreCleared) {
  const TexturedTriangles triangles;
  const auto& texture = triangles.texture;
  const util::Mesh& bare = triangles.bare;
  const util::Mesh& mapped = triangles.mapped;

  for (const bool clear : {true, false}) {
    Scene scene;
    Preparator p(nullptr, clear);
    p.preparator->add(nullptr, scene.view(scene.addShape(enctest::proxyOf({bare, mapped}))), nullptr, nullptr);
    const auto& materials = p.impl().getInstances().at(0)->mMaterials->mCombined;
    const uint64_t key = keyId(util::Material::KEY_DIFFUSEMAP);
    EXPECT_EQ(materials.at(0).findTextures(key)[0] == texture, !clear) << clear;
    EXPECT_EQ(materials.at(1).findTextures(key)[0], texture) << clear;
  }
}

// Test that shapes repeating or alternating their materials over cached
// geometries get exactly what combining each shape afresh gives, textures
// cleared where a mesh has no uvs. The second batch runs the sequence
// backwards: it starts with the combinations the first made last and
// replaces them while its earlier instances still use them.
TEST(EncodePreparatorAdd, RepeatedMaterialsCombineAsAfresh) {
  const TexturedTriangles triangles;
  const auto& texture = triangles.texture;
  const util::Mesh& bare = triangles.bare;
  const util::Mesh& mapped = triangles.mapped;
  util::Material plain = enctest::namedMaterial(L"glass", 0.0);
  plain.setTextureArrayItem(keyId(util::Material::KEY_DIFFUSEMAP), 0, texture, L"glass.raw");
  const std::vector<util::Material> shapeMaterials = {enctest::namedMaterial(L"wall"), plain,
                                                      util::Material(util::Shader::getDefaultShader())};

  Scene scene;
  const auto cache = enctest::makeCache();
  const std::vector<GeometryAssetProxyRef> proxies = {enctest::proxyOf({bare, mapped}, "one"),
                                                      enctest::proxyOf({mapped, bare}, "two")};
  enctest::markCached(*cache, *scene.registerGeometry(proxies[0], L"file:/assets/one.obj"));
  enctest::markCached(*cache, *scene.registerGeometry(proxies[1], L"file:/assets/two.obj"));
  const std::vector<size_t> sequence = {0, 0, 1, 0, 2, 2, 1, 1, 0, 2};
  Preparator p(nullptr, true);
  for (const bool backwards : {false, true}) {
    std::vector<size_t> order;
    for (size_t k = 0; k < sequence.size(); ++k)
      order.push_back(backwards ? sequence.size() - 1 - k : k);
    for (const size_t k : order) {
      Shape* shape = scene.addShape(proxies[k % 3 == 0 ? 0 : 1]);
      shape->mMaterial = shapeMaterials[sequence[k]];
      p.preparator->add(cache.get(), scene.view(shape), nullptr, nullptr);
    }

    const auto& instances = p.impl().getInstances();
    ASSERT_EQ(instances.size(), sequence.size());
    ASSERT_EQ(p.impl().getPrototypes().size(), 2u);
    for (size_t n = 0; n < order.size(); ++n) {
      const auto& meshes = instances[n]->mPrototype->mMeshes;
      ASSERT_EQ(instances[n]->mMaterials->mCombined.size(), meshes.size());
      for (size_t i = 0; i < meshes.size(); ++i) {
        const util::Material afresh =
            p.impl().combineMeshMaterial(shapeMaterials[sequence[order[n]]], meshes[i]->mMaterial, nullptr, *meshes[i]);
        EXPECT_TRUE(instances[n]->mMaterials->mCombined[i] == afresh) << backwards << ' ' << n << ' ' << i;
      }
    }
    p.preparator->clear();
  }
}

// Test that the box is the empty box without shapes, the box of every
// prototype mesh under its instance's transformation moved by the position
// (numpy over the same points), and empty again after clear.
TEST(EncodePreparatorAdd, BoundingBoxOfTransformedMeshes) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  Preparator p;
  vrdx::BoundingBox box;
  p.preparator->getBoundingBox(box);
  EXPECT_EQ(box.getMin(), (std::vector<double>(3, DBL_MAX)));
  EXPECT_EQ(box.getMax(), (std::vector<double>(3, -DBL_MAX)));
  EXPECT_EQ(box.getMin()[0], 1.7976931348623157e308);

  Scene scene;
  scene.context->mOriginPosition[0] = 100.0;
  scene.context->mOriginPosition[2] = -50.0;
  scene.context->mOriginOrientation[1] = 30.0;
  std::mt19937_64 random(1207);
  std::uniform_real_distribution<double> coordinate(-20.0, 20.0), angle(-180.0, 180.0);
  for (int i = 0; i < 6; ++i) {
    const Vec3 lo(coordinate(random), coordinate(random), coordinate(random));
    Shape* shape = scene.addShape(enctest::proxyOf({vrdtest::boxMesh(lo, lo + Vec3(1, 2, 3))}),
                                  {coordinate(random), coordinate(random), coordinate(random)},
                                  {angle(random), angle(random), angle(random)});
    p.preparator->add(nullptr, scene.view(shape), nullptr, nullptr);
  }
  // The box is asked for straight after the adds: the last add leaves its
  // transformation to whatever reads the instances next.
  p.preparator->getBoundingBox(box);
  std::string input;
  for (const auto* instance : p.impl().getInstances()) {
    vrdtest::appendOracleNumbers(input, instance->mTransformation.data(), 16);
    for (const Vec3& v : instance->mPrototype->mMeshes[0]->mVertexCoords)
      vrdtest::appendOracleNumbers(input, &v.x, 3);
  }
  const std::string script = R"(
import sys, numpy as np
v = np.array([float(t) for t in sys.stdin.read().split()]).reshape(6, 16 + 24)
points = []
for row in v:
    m = row[:16].reshape(4, 4).T
    p = np.hstack([row[16:].reshape(8, 3), np.ones((8, 1))])
    points.append((m @ p.T).T[:, :3] + [100.0, 0.0, -50.0])
points = np.vstack(points)
print(' '.join(repr(x) for x in list(points.min(axis=0)) + list(points.max(axis=0))))
)";
  const std::vector<double> expected = vrdtest::parseOracleNumbers(vrdtest::runPython(script, input));
  ASSERT_EQ(expected.size(), 6u);
  for (size_t a = 0; a < 3; ++a) {
    EXPECT_NEAR(box.getMin()[a], expected[a], 1e-9) << a;
    EXPECT_NEAR(box.getMax()[a], expected[a + 3], 1e-9) << a;
  }
  p.preparator->clear();
  p.preparator->getBoundingBox(box);
  EXPECT_FALSE(box.isModified());
  EXPECT_EQ(p.preparator->estimateSize(true), 0u);
  EXPECT_EQ(p.preparator->estimateSize(false), 0u);
}

// Test the size estimate of one mesh term by term against the capacities of
// its containers, and that the preparator's sums count each prototype once or
// once per added shape.
TEST(EncodePreparatorAdd, SizeEstimateFromContainerCapacities) {
  util::Mesh mesh = vrdtest::boxMesh({0, 0, 0}, {1, 1, 1});
  mesh.mName = "box";
  mesh.mLines.emplace_back(0, 1, Vec3(0, 1, 0));
  mesh.mUVSets[3] = {{0, 0}, {1, 1}};
  mesh.mVertexNormals = {{0, 1, 0}};
  uint64_t uvBytes = 0;
  for (const auto& set : mesh.mUVSets)
    uvBytes += 16 * set.capacity();
  const uint64_t expected =
      400 + mesh.mName.capacity() +
      24 * (mesh.mVertexCoords.capacity() + mesh.mVertexNormals.capacity() + mesh.mUVSets.capacity()) + uvBytes +
      16 * (9 * 6 + 6 * 1 + 3 * 0 + 10 * (mesh.mFaces.capacity() + mesh.mLines.capacity() + mesh.mPoints.capacity()) +
            mesh.mMaterials.capacity() + 1) +
      4 * (mesh.mMaterialStarts.capacity() + mesh.mHoles.capacity());
  EXPECT_EQ(vrdx::Prototype::estimateMeshSize(mesh), expected);

  Scene scene;
  const auto cache = enctest::makeCache();
  const GeometryAssetProxyRef shared = enctest::proxyOf({mesh, vrdtest::boxMesh({5, 0, 0}, {6, 1, 1})});
  enctest::markCached(*cache, *scene.registerGeometry(shared, L"file:/two.obj"));
  Preparator p;
  for (int i = 0; i < 3; ++i)
    p.preparator->add(cache.get(), scene.view(scene.addShape(shared)), nullptr, nullptr);
  p.preparator->add(cache.get(), scene.view(scene.addShape(enctest::proxyOf({mesh}))), nullptr, nullptr);
  const auto& instances = p.impl().getInstances();
  uint64_t sharedSize = 0;
  for (const auto& m : instances[0]->mPrototype->mMeshes)
    sharedSize += vrdx::Prototype::estimateMeshSize(*m);
  const uint64_t single = vrdx::Prototype::estimateMeshSize(*instances[3]->mPrototype->mMeshes[0]);
  EXPECT_EQ(p.preparator->estimateSize(false), sharedSize + single);
  EXPECT_EQ(p.preparator->estimateSize(true), 3 * sharedSize + single);
}

} // namespace

// Test that clear and fetch let go of everything the added shapes held
// (their reports here), also with more shapes than fit in one allocation.
TEST(EncodePreparatorAdd, ClearAndFetchReleaseWhatShapesHeld) {
  Scene scene;
  const auto cache = enctest::makeCache();
  const GeometryAssetProxyRef proxy = enctest::proxyOf({vrdtest::boxMesh({0, 0, 0}, {1, 1, 1})});
  enctest::markCached(*cache, *scene.registerGeometry(proxy, L"file:/assets/box.obj"));
  std::vector<std::shared_ptr<vrdx::Shape>> views;
  for (int i = 0; i < 40; ++i)
    views.push_back(scene.view(scene.addShape(proxy, {double(i), 0, 0})));

  for (const bool fetch : {false, true}) {
    Preparator p;
    std::weak_ptr<vrdx::Reports> held;
    for (const auto& view : views) {
      auto reports = std::make_shared<vrdx::Reports>();
      held = reports;
      p.preparator->add(cache.get(), view, nullptr, reports);
    }
    ASSERT_FALSE(held.expired());
    if (fetch) {
      // The finalized records hold the reports until they are released.
      const auto out = p.fetch(enctest::Flags().instancing(true));
      EXPECT_EQ(out.size(), views.size());
      EXPECT_FALSE(held.expired());
    } else {
      p.preparator->clear();
    }
    EXPECT_TRUE(held.expired()) << fetch;
    EXPECT_TRUE(p.impl().getInstances().empty()) << fetch;
  }
}
