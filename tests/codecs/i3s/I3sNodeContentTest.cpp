//===- tests/codecs/i3s/I3sNodeContentTest.cpp - Features of node contents
//
// Contents filled from host-built footprints: the layer's feature ids, the
// report types, uniting and the size estimate, whose atlas area the test
// recomputes with the codec layer's packer.
//
//===----------------------------------------------------------------------===//
#include "codecs/common/TextureAtlas.h"
#include "codecs/i3s/I3SCoordSys.h"
#include "codecs/i3s/I3SEncoder.h"
#include "codecs/i3s/I3sMesh.h"
#include "codecs/i3s/Layer.h"
#include "codecs/i3s/MaterialDefinition.h"
#include "codecs/i3s/MergeableNodeContent.h"

#include "IdentityFrame.h"

#include "../common/InitializedRuntimeTest.h"

#include "support/BuildTree.h"

#include "util/StringConversion.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/CacheObject.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrdx/DataBackend.h"
#include "vrdx/Geometry.h"
#include "vrdx/InitialShape.h"
#include "vrdx/Mesh.h"
#include "vrdx/Reports.h"
#include "vrdx/URIUtils.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using ShapePtr = vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape>;
using ReportsPtr = std::shared_ptr<vrdx::Reports>;
using PT = vrd::Attributable::PrimitiveType;

using vrdtest::IdentityFrame;

// A footprint of \p triangles triangles in a row along x starting at \p x, with uv set 0 and, for a
// non-empty \p textureFormat (3 RGB8, 4 RGBA8), one texture of \p side² pixels.
ShapePtr footprint(uint32_t triangles, double x = 0.0, int textureFormat = 0, uint32_t side = 0) {
  vrdx::VRDUtils::ObjectPtr<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
  std::vector<double> vertices;
  std::vector<double> uvs;
  std::vector<uint32_t> indices;
  for (uint32_t i = 0; i <= triangles; ++i) {
    vertices.insert(vertices.end(), {x + i, 0, 0, x + i, 0, 1});
    uvs.insert(uvs.end(), {static_cast<double>(i) / (triangles + 1), 0, static_cast<double>(i) / (triangles + 1), 1});
  }
  for (uint32_t t = 0; t < triangles; ++t) {
    const uint32_t base = (t / 2) * 2;
    if (t % 2 == 0)
      indices.insert(indices.end(), {base, base + 1, base + 3});
    else
      indices.insert(indices.end(), {base, base + 3, base + 2});
  }
  const std::vector<uint32_t> counts(triangles, 3);
  EXPECT_EQ(vrd::STATUS_OK, builder->setGeometry(vertices.data(), vertices.size(), indices.data(), indices.size(),
                                                 counts.data(), counts.size()));
  EXPECT_EQ(vrd::STATUS_OK,
            builder->setUVs(uvs.data(), uvs.size(), indices.data(), indices.size(), counts.data(), counts.size(), 0));
  static std::vector<std::vector<uint8_t>> pixelStore;
  if (textureFormat != 0) {
    pixelStore.emplace_back(static_cast<size_t>(side) * side * (textureFormat == 4 ? 4 : 3), 128);
    const std::wstring raw =
        vrdx::URIUtils::createMemoryURI(pixelStore.back().data(), pixelStore.back().size(), L".raw")->wstring() +
        L"?width=" + std::to_wstring(side) + L"&height=" + std::to_wstring(side) + L"&format=" +
        std::to_wstring(textureFormat);
    const wchar_t* keys[] = {raw.c_str()};
    const std::vector<uint32_t> faceTextures(triangles, 0);
    EXPECT_EQ(vrd::STATUS_OK, builder->resolveTextures(keys, 1, faceTextures.data(), triangles));
  }
  static const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> noAttributes(
      vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>(vrd::AttributeMapBuilder::create())->createAttributeMap());
  EXPECT_EQ(vrd::STATUS_OK, builder->setAttributes(L"rules.srb", L"Default$Lot", 1, L"lot", noAttributes.get()));
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  ShapePtr shape(builder->createInitialShape(&status));
  EXPECT_EQ(vrd::STATUS_OK, status);
  return shape;
}

const vrdx::InitialShape& ext(const ShapePtr& shape) {
  return dynamic_cast<const vrdx::InitialShape&>(*shape);
}

ReportsPtr floats(const std::wstring& key, double value) {
  auto r = std::make_shared<vrdx::Reports>();
  r->mFloats.emplace_back(std::make_shared<const std::wstring>(key), value);
  return r;
}

class I3sNodeContent : public vrdtest::InitializedRuntimeTest {
protected:
  I3sNodeContent() : mLayer("a", 0, 2, mFrame), mOtherLayer("b", 1, 2, mFrame) {}
  std::shared_ptr<i3s::MergeableNodeContent> content(i3s::Layer& layer) {
    auto c = std::make_shared<i3s::MergeableNodeContent>(nullptr, mState, false, layer);
    c->setStore(layer.getStore());
    return c;
  }
  std::shared_ptr<i3s::MergeableNodeContent> content() { return content(mLayer); }

  IdentityFrame mFrame;
  I3SEncodeState mState;
  i3s::Layer mLayer;
  i3s::Layer mOtherLayer;
};

std::vector<uint64_t> featureIds(const i3s::MergeableNodeContent& c) {
  std::vector<uint64_t> ids;
  for (const auto& [id, index] : c.getShapeIndices())
    ids.push_back(id);
  return ids;
}

// Test the feature ids: drawn from the layer's counter across its contents and independently per
// layer; collecting nothing draws no id; an id drawn again overwrites its shape index.
TEST_F(I3sNodeContent, FeatureIds) {
  const ShapePtr lot = footprint(2);
  const auto first = content();
  const auto second = content();
  const auto other = content(mOtherLayer);
  first->addInitialShape(ext(lot), 4, nullptr);
  second->addInitialShape(ext(lot), 5, nullptr);
  first->addInitialShape(ext(lot), 6, nullptr);
  other->addInitialShape(ext(lot), 7, nullptr);
  EXPECT_EQ((std::vector<uint64_t>{1, 3}), featureIds(*first));
  EXPECT_EQ((std::vector<uint64_t>{2}), featureIds(*second));
  EXPECT_EQ((std::vector<uint64_t>{1}), featureIds(*other));
  EXPECT_EQ((std::map<uint64_t, uint64_t>{{1, 4}, {3, 6}}), first->getShapeIndices());
  EXPECT_EQ(4u, mLayer.nextFeatureId);
  EXPECT_EQ(2u, mOtherLayer.nextFeatureId);
  ASSERT_EQ(1u, first->getInstances().at(1).size());
  EXPECT_EQ(2u, first->getInstances().at(1)[0].getGeometry()->getMeshes().at(0)->getFaceCount());

  const auto empty = content();
  empty->addCollectedShapes(9, floats(L"h", 1));
  (void)empty->getCollectingPreparator();
  empty->addCollectedShapes(9, floats(L"h", 1));
  EXPECT_FALSE(empty->hasFeatures());
  EXPECT_TRUE(empty->getReportTypes().empty());
  EXPECT_EQ(4u, mLayer.nextFeatureId);

  mLayer.nextFeatureId = 3;
  EXPECT_EQ(3u, first->newFeature(8));
  EXPECT_EQ(8u, first->getShapeIndices().at(3));
}

// Test the report types: null reports give an entry with null and no types, a name seen twice with
// one type is kept once, and another type fails after the feature and the earlier types were kept.
TEST_F(I3sNodeContent, ReportTypes) {
  const ShapePtr lot = footprint(1);
  const auto c = content();
  c->addInitialShape(ext(lot), 0, nullptr);
  ASSERT_EQ(1u, c->getReports().count(1));
  EXPECT_EQ(nullptr, c->getReports().at(1));
  EXPECT_TRUE(c->getReportTypes().empty());
  auto mixed = floats(L"height", 3);
  mixed->mStrings.emplace_back(std::make_shared<const std::wstring>(L"kind"),
                               std::make_shared<const std::wstring>(L"lot"));
  c->addInitialShape(ext(lot), 1, mixed);
  c->addInitialShape(ext(lot), 2, floats(L"height", 4));
  EXPECT_EQ((i3s::ReportTypes{{L"height", PT::PT_FLOAT}, {L"kind", PT::PT_STRING}}), c->getReportTypes());
  auto clash = std::make_shared<vrdx::Reports>();
  clash->mBools.emplace_back(std::make_shared<const std::wstring>(L"a"), true);
  clash->mBools.emplace_back(std::make_shared<const std::wstring>(L"height"), true);
  try {
    c->addInitialShape(ext(lot), 3, clash);
    ADD_FAILURE() << "no error for a changed type";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("Two reports with same name cannot have different types", e.what());
  }
  EXPECT_EQ((std::vector<uint64_t>{1, 2, 3, 4}), featureIds(*c));
  EXPECT_EQ(clash, c->getReports().at(4));
  EXPECT_EQ((i3s::ReportTypes{{L"a", PT::PT_BOOL}, {L"height", PT::PT_FLOAT}, {L"kind", PT::PT_STRING}}),
            c->getReportTypes());
}

// Test unite: the union of the features, an id present here keeping its entry, this content's box and
// report types unchanged, the other content unchanged.
TEST_F(I3sNodeContent, Unite) {
  const ShapePtr near = footprint(1, 0.0);
  const ShapePtr far = footprint(1, 50.0);
  const auto here = content();
  const auto there = content();
  here->addInitialShape(ext(near), 0, floats(L"h", 1));
  there->addInitialShape(ext(far), 1, floats(L"w", 2));
  there->addInitialShape(ext(far), 2, nullptr);
  const vrdx::BoundingBox box = here->getBoundingBox();
  // Feature 1 of another content of another layer shares the id; ours stays.
  const auto clash = content(mOtherLayer);
  clash->addInitialShape(ext(far), 9, floats(L"x", 5));

  here->unite(*there);
  here->unite(*clash);
  EXPECT_EQ((std::vector<uint64_t>{1, 2, 3}), featureIds(*here));
  EXPECT_EQ((std::map<uint64_t, uint64_t>{{1, 0}, {2, 1}, {3, 2}}), here->getShapeIndices());
  EXPECT_EQ(1.0, here->getReports().at(1)->mFloats.at(0).second);
  EXPECT_EQ(2.0, here->getReports().at(2)->mFloats.at(0).second);
  EXPECT_EQ(nullptr, here->getReports().at(3));
  EXPECT_EQ(3u, here->getInstances().size());
  EXPECT_EQ(box.getMinMax(), here->getBoundingBox().getMinMax());
  EXPECT_EQ((i3s::ReportTypes{{L"h", PT::PT_FLOAT}}), here->getReportTypes());
  EXPECT_EQ((std::vector<uint64_t>{2, 3}), featureIds(*there));
  EXPECT_EQ(2u, there->getInstances().size());
}

uint64_t packedArea(const i3s::MergeableNodeContent& c) {
  common::TextureAtlas::AtlasGroups groups{common::TextureAtlas::MaterialComparator()};
  for (const auto& [id, instances] : c.getInstances())
    for (const auto& instance : instances)
      common::TextureAtlas::accumulateAtlasGroups(instance.getGeometry()->getMeshes(), instance.getMaterials(), groups);
  std::vector<common::TextureAtlas::AtlasRegion> regions;
  for (const auto& [material, group] : groups)
    regions.push_back({material, group.uvBox, group.uvScaleSum, group.count});
  const common::TextureAtlas::SingleAtlasPacker packer;
  const auto layout = packer.pack(common::TextureAtlas::createCutViews(regions)).at(0);
  uint64_t area = 0;
  for (const auto& p : layout.placements)
    if (p.page >= 0)
      area += uint64_t(p.x1 - p.x0) * (p.y1 - p.y0);
  return area;
}

// Test the size estimate: a one-triangle mesh with a 1024² texture reports the packed atlas area (RGB8
// and RGBA8 alike), a 10^5-triangle mesh without texture its bytes, the larger of both for a content
// holding both; no texture bytes are made.
TEST_F(I3sNodeContent, SizeEstimate) {
  for (const int format : {3, 4}) {
    const auto textured = content();
    textured->addInitialShape(ext(footprint(1, 0.0, format, 1024)), 0, nullptr);
    const uint64_t area = packedArea(*textured);
    EXPECT_GT(area, 1024u * 1024u);
    EXPECT_EQ(area, textured->getSizeEstimate()) << format;
  }
  const auto plain = content();
  plain->addInitialShape(ext(footprint(100000)), 0, nullptr);
  EXPECT_EQ(100000u * 132u + 16u, plain->getSizeEstimate());
  plain->addInitialShape(ext(footprint(1, 0.0, 3, 1024)), 1, nullptr);
  EXPECT_EQ(100001u * 132u + 32u, plain->getSizeEstimate());
  EXPECT_EQ(0u, content()->getSizeEstimate());
}

std::vector<uint64_t> keysOf(const i3s::I3sMesh& mesh) {
  std::vector<uint64_t> keys;
  for (const auto& [id, groups] : mesh.getFeatures())
    for (const auto& [key, pairs] : groups)
      keys.push_back(key);
  return keys;
}

// Test getMeshes: one node mesh per material group in the material order (untextured, then by pixel
// format), features ascending in each, one shared group key per feature of generated geometry drawn
// from the layer's counter (new keys on a second call), the meshes moved by the instance
// transformation, the shape indices and storages following the features, the material definition
// made per group; afterwards the content can no longer be united into another one.
TEST_F(I3sNodeContent, GetMeshes) {
  const auto c = content();
  c->addInitialShape(ext(footprint(1, 0.0)), 10, floats(L"h", 1));
  c->addInitialShape(ext(footprint(2, 5.0, 4, 8)), 11, nullptr);
  c->addInitialShape(ext(footprint(1, 9.0, 3, 8)), 12, floats(L"h", 3));
  c->addInitialShape(ext(footprint(3, 20.0)), 13, nullptr);
  std::vector<i3s::NodeMesh> meshes;
  c->getMeshes(meshes);
  ASSERT_EQ(3u, meshes.size());
  EXPECT_EQ((std::vector<uint64_t>{1, 4}), meshes[0].mesh->getFeatureIds());
  EXPECT_EQ((std::vector<uint64_t>{3}), meshes[1].mesh->getFeatureIds());
  EXPECT_EQ((std::vector<uint64_t>{2}), meshes[2].mesh->getFeatureIds());
  EXPECT_EQ((std::set<uint64_t>{10, 13}), meshes[0].mesh->getShapeIndices());
  EXPECT_EQ((std::vector<uint64_t>{0, 3}), keysOf(*meshes[0].mesh));
  EXPECT_EQ((std::vector<uint64_t>{2}), keysOf(*meshes[1].mesh));
  EXPECT_EQ((std::vector<uint64_t>{1}), keysOf(*meshes[2].mesh));
  EXPECT_EQ(4u, mLayer.nextGroupId);
  ASSERT_EQ(2u, meshes[0].attributes->size());
  EXPECT_EQ(4u, meshes[0].attributes->getFeatureId(1));
  EXPECT_EQ(c->getReports().at(1), meshes[0].attributes->getReports(0));
  EXPECT_EQ(4u, meshes[0].mesh->getLayout().faceCount);
  // The footprint of feature 4 starts at x = 20 in the model frame.
  EXPECT_EQ(20.0, meshes[0].mesh->getFeatureBox(4).getMin()[0]);
  ASSERT_NE(nullptr, meshes[1].material);
  EXPECT_EQ(1u, meshes[1].material->materials.size());
  EXPECT_EQ(1, meshes[0].material->opacityMapKind);
  EXPECT_EQ(-1, meshes[0].material->definitionId);
  EXPECT_EQ(0u, meshes[0].material->resourceId);

  std::vector<i3s::NodeMesh> again;
  c->getMeshes(again);
  EXPECT_EQ((std::vector<uint64_t>{4, 7}), keysOf(*again[0].mesh));
  EXPECT_EQ(8u, mLayer.nextGroupId);

  const auto receiver = content();
  try {
    receiver->unite(*c);
    ADD_FAILURE() << "united a content whose meshes were built";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("Cannot unite with mesh - only with shape possible", e.what());
  }
  EXPECT_FALSE(receiver->hasFeatures());
  c->unite(*receiver);
}

// Test the inserted-asset predicate: an OBJ resolved into the cache is one, a built-in primitive and
// geometry without a cache entry are not.
TEST(I3sInsertedAssets, CachedGeometryOnly) {
  // The OBJ decoder lives in the codecs plug-in.
  const std::wstring dir = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
  const wchar_t* paths[] = {dir.c_str()};
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const vrdx::VRDUtils::ObjectPtr<const vrd::Object> handle(vrd::init(paths, 1, vrd::LOG_WARNING, &status));
  ASSERT_EQ(vrd::STATUS_OK, status);
  static const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\n";
  vrdx::VRDUtils::ObjectPtr<vrd::CacheObject> cache(vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT));
  const auto uri = vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(obj.data()), obj.size(), L".obj");
  EXPECT_FALSE(i3s::isInsertedAsset(cache.get(), uri));
  std::wstring warnings;
  const auto geometry = vrdx::DataBackend::resolveGeometry(cache.get(), uri->wstring(), nullptr, &warnings);
  ASSERT_NE(nullptr, geometry);
  EXPECT_TRUE(i3s::isInsertedAsset(cache.get(), geometry->getURI()));
  EXPECT_FALSE(i3s::isInsertedAsset(nullptr, geometry->getURI()));
  EXPECT_FALSE(i3s::isInsertedAsset(cache.get(), nullptr));
  const auto cube = vrdx::DataBackend::resolveGeometry(cache.get(), L"builtin:cube", nullptr, &warnings);
  ASSERT_NE(nullptr, cube);
  EXPECT_FALSE(i3s::isInsertedAsset(cache.get(), cube->getURI()));
}

} // namespace
