//===- codecs/i3s/MergeableNodeContent.cpp - The features of one initial shape
#include "codecs/i3s/MergeableNodeContent.h"

#include "codecs/common/TextureAtlas.h"
#include "codecs/i3s/I3SEncoder.h"
#include "codecs/i3s/I3sMesh.h"
#include "codecs/i3s/Layer.h"
#include "codecs/i3s/MaterialDefinition.h"
#include "codecs/i3s/Store.h"

#include "vrdx/DataBackend.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/URI.h"

#include "vrdx/Geometry.h"
#include "vrdx/InitialShape.h"
#include "vrdx/Mesh.h"
#include "vrdx/Reports.h"

#include <limits>
#include <set>
#include <stdexcept>

namespace i3s {

// Collects the features of initial shapes and later turns them into meshes grouped by material.
// The add methods run shapes through an EncodePreparator, draw a feature id from the layer and
// file instances, shape index and reports under that id; unite merges the collections of another
// content. getMeshes, which needs a store, regroups the instances into one NodeMesh per distinct
// material and marks the content as built, after which it can no longer be united into another.
// getSizeEstimate works on the collected instances alone and needs no store.
MergeableNodeContent::MergeableNodeContent(vrd::Cache* cache, I3SEncodeState& encoderState, bool cullBackFaces,
                                           Layer& layer)
    : mCache(cache), mEncoderState(encoderState), mCullBackFaces(cullBackFaces), mLayer(layer) {}

MergeableNodeContent::~MergeableNodeContent() = default;

std::shared_ptr<vrdx::EncodePreparator> MergeableNodeContent::createPreparator() const {
  return vrdx::EncodePreparator::create(true, mEncoderState.namePreparator, mEncoderState.meshNamespace,
                                        mEncoderState.materialNamespace);
}

// Created on first use and dropped by addCollectedShapes, so a reference obtained here must not be
// kept beyond that call.
vrdx::EncodePreparator& MergeableNodeContent::getCollectingPreparator() {
  if (mCollectingPreparator == nullptr)
    mCollectingPreparator = createPreparator();
  return *mCollectingPreparator;
}

// The counter belongs to the layer, so ids do not repeat between the contents of one layer. unite
// depends on this when it merges maps by id.
uint64_t MergeableNodeContent::newFeature(size_t initialShapeIndex) {
  const uint64_t id = mLayer.nextFeatureId++;
  mShapeIndices[id] = initialShapeIndex;
  return id;
}

void MergeableNodeContent::takeInstances(vrdx::EncodePreparator& preparator, uint64_t featureId) {
  vrdx::BoundingBox box;
  // The box has to be read while the preparator still holds its shapes, that is before clear()
  // below.
  preparator.getBoundingBox(box);
  mBoundingBox.add(box);
  // Indexing creates the entry, so a feature is listed in mInstances even when no instance comes
  // out of the preparation.
  preparator.fetchFinalizedInstances(mInstances[featureId], mEncoderState.preparationFlags, mEncoderState.callbacks);
  preparator.clear();
}

void MergeableNodeContent::recordReports(uint64_t featureId, const std::shared_ptr<vrdx::Reports>& reports) {
  // A null pointer is recorded too: the feature then has an entry but contributes no report types.
  mReports.emplace(featureId, reports);
  if (reports != nullptr)
    registerReportTypes(*reports);
}

void MergeableNodeContent::registerReportTypes(const vrdx::Reports& reports) {
  const auto registerType = [this](const vrdx::ReportText& key, vrd::Attributable::PrimitiveType type) {
    if (key == nullptr)
      return;
    // The first use of a name fixes its type. If "Area" arrives as a float and later as a string,
    // the second emplace finds PT_FLOAT and throws; the same type again passes without effect.
    const auto [entry, inserted] = mReportTypes.emplace(*key, type);
    if (!inserted && entry->second != type)
      throw std::runtime_error("Two reports with same name cannot have different types");
  };
  for (const auto& entry : reports.mBools)
    registerType(entry.first, vrd::Attributable::PT_BOOL);
  for (const auto& entry : reports.mFloats)
    registerType(entry.first, vrd::Attributable::PT_FLOAT);
  for (const auto& entry : reports.mStrings)
    registerType(entry.first, vrd::Attributable::PT_STRING);
}

void MergeableNodeContent::addLeafShape(const std::shared_ptr<vrdx::Shape>& shape, size_t initialShapeIndex,
                                        const vrd::AttributeMap* initialShapeAttributes,
                                        const std::shared_ptr<vrdx::Reports>& reports) {
  const std::shared_ptr<vrdx::EncodePreparator> preparator = createPreparator();
  // Runs before newFeature, so a shape that makes add throw uses up no feature id.
  preparator->add(mCache, shape, initialShapeAttributes, nullptr);
  const uint64_t id = newFeature(initialShapeIndex);
  takeInstances(*preparator, id);
  recordReports(id, reports);
}

void MergeableNodeContent::addInitialShape(const vrdx::InitialShape& initialShape, size_t initialShapeIndex,
                                           const std::shared_ptr<vrdx::Reports>& reports) {
  // A preparator of its own keeps this shape apart from those waiting in the collecting
  // preparator.
  const std::shared_ptr<vrdx::EncodePreparator> preparator = createPreparator();
  preparator->add(mCache, &initialShape, initialShapeIndex);
  const uint64_t id = newFeature(initialShapeIndex);
  takeInstances(*preparator, id);
  recordReports(id, reports);
}

// Everything gathered in the collecting preparator becomes a single feature. When nothing was
// gathered no id is drawn, and the member is tested directly because the getter would create a
// preparator.
void MergeableNodeContent::addCollectedShapes(size_t initialShapeIndex, const std::shared_ptr<vrdx::Reports>& reports) {
  if (mCollectingPreparator == nullptr || mCollectingPreparator->estimateSize(false) == 0)
    return;
  const uint64_t id = newFeature(initialShapeIndex);
  takeInstances(*mCollectingPreparator, id);
  mCollectingPreparator.reset();
  recordReports(id, reports);
}

void MergeableNodeContent::unite(const IMergeableNodeContent& other) {
  const auto* content = dynamic_cast<const MergeableNodeContent*>(&other);
  if (content == nullptr)
    throw std::invalid_argument("MergeableNodeContent::unite: not a node content of this encoder");
  // Checked ahead of the self test, so uniting a built content with itself throws as well.
  if (content->mMeshesBuilt)
    throw std::runtime_error("Cannot unite with mesh - only with shape possible");
  if (content == this)
    return;
  // insert keeps entries that are already present, so uniting the same content twice adds nothing
  // the second time.
  mInstances.insert(content->mInstances.begin(), content->mInstances.end());
  mShapeIndices.insert(content->mShapeIndices.begin(), content->mShapeIndices.end());
  mReports.insert(content->mReports.begin(), content->mReports.end());
}

// The null test comes first because the later conditions use the URI. Geometry with a builtin
// scheme is not counted as an asset even when it is cached.
bool isInsertedAsset(vrd::Cache* cache, const std::shared_ptr<vrdx::URI>& uri) {
  return uri != nullptr && vrdx::DataBackend::isCached(cache, vrd::CT_GEOMETRY, uri) &&
         uri->getScheme() != vrdx::URI::SCHEME_BUILTIN;
}

// Regroups in two passes: within a feature by material and part key, then across features by
// material. Each resulting material group becomes one mesh with its attributes and material
// definition.
void MergeableNodeContent::getMeshes(std::vector<NodeMesh>& meshes) {
  if (mStore == nullptr)
    throw std::logic_error("MergeableNodeContent::getMeshes: the content has no store");
  using MaterialGroups =
      std::map<std::shared_ptr<vrdx::Material>, std::vector<FeatureGroup>, decltype(&materialDefinitionLess)>;
  // A copy, because the lookup by operator[] below adds a null entry for a feature without reports
  // and must not alter mReports.
  std::map<uint64_t, std::shared_ptr<vrdx::Reports>> reports = mReports;
  // The comparator is a function pointer and has to be passed in; a default-constructed map would
  // hold a null one. Materials that it ranks as equal share a group even when they are different
  // objects.
  MaterialGroups materialGroups(&materialDefinitionLess);
  for (const auto& [id, instances] : mInstances) {
    using Parts = std::map<uint64_t, std::vector<MeshMaterialPair>>;
    std::map<std::shared_ptr<vrdx::Material>, Parts, decltype(&materialDefinitionLess)> featureParts(
        &materialDefinitionLess);
    bool sharedKeyDrawn = false;
    uint64_t sharedKey = 0;
    for (const vrdx::EncodePreparator::FinalizedInstance& instance : instances) {
      const std::shared_ptr<vrdx::Geometry>& geometry = instance.getGeometry();
      if (geometry == nullptr)
        continue;
      uint64_t key = 0;
      if (isInsertedAsset(mCache, geometry->getURI())) {
        // Each inserted asset instance becomes a part of its own, while the remaining geometry of
        // the feature shares one key. With the counter at 0, the sequence generated, asset,
        // generated, asset gets the keys 0, 1, 0, 2.
        key = mLayer.nextGroupId++;
      } else {
        // Drawn on demand, so a feature made of assets alone leaves no unused key behind.
        if (!sharedKeyDrawn) {
          sharedKey = mLayer.nextGroupId++;
          sharedKeyDrawn = true;
        }
        key = sharedKey;
      }
      const std::vector<std::shared_ptr<vrdx::Mesh>>& geometryMeshes = geometry->getMeshes();
      const std::vector<std::shared_ptr<vrdx::Material>>& materials = instance.getMaterials();
      for (size_t j = 0; j < geometryMeshes.size(); ++j) {
        if (geometryMeshes[j] == nullptr)
          continue;
        // A material list shorter than the mesh list gives null here and ends in the exception
        // below, not in a read past the end.
        const std::shared_ptr<vrdx::Material> material = j < materials.size() ? materials[j] : nullptr;
        if (material == nullptr)
          throw std::runtime_error("MergeableNodeContent::getMeshes: a mesh without material");
        // Builds a new mesh with the instance's transformation and leaves the source mesh
        // untouched, since several instances may refer to the same geometry.
        std::shared_ptr<vrdx::Mesh> moved =
            vrdx::MeshBuilder(*geometryMeshes[j], instance.getTransformation()).createShared();
        // The material comes before the key, so one part whose meshes use two materials appears in
        // two groups under the same key.
        featureParts[material][key].emplace_back(std::move(moved), material);
      }
    }
    for (auto& [material, parts] : featureParts) {
      FeatureGroup group;
      group.reports = reports[id];
      group.featureId = id;
      for (auto& [key, pairs] : parts)
        group.parts.push_back({key, std::move(pairs)});
      materialGroups[material].push_back(std::move(group));
    }
  }

  // Rebuilding replaces the earlier result, but the group keys are drawn anew and the layer's
  // counter moves on.
  mMeshes.clear();
  mMeshes.reserve(materialGroups.size());
  for (const auto& [material, groups] : materialGroups) {
    std::set<uint64_t> shapeIndices;
    std::vector<std::shared_ptr<vrdx::Reports>> featureReports;
    for (const FeatureGroup& group : groups) {
      // A set, since several features can stem from the same initial shape. at() throws if a
      // feature was stored without its shape index.
      shapeIndices.insert(mShapeIndices.at(group.featureId));
      // One entry per group, null included, so that the reports stay in step with the order of the
      // features.
      featureReports.push_back(group.reports);
    }
    NodeMesh nodeMesh;
    nodeMesh.mesh = std::make_shared<I3sMesh>(groups, std::move(shapeIndices), *mStore);
    // Needs the finished mesh, because the feature ids are read back from it.
    nodeMesh.attributes = mStore->attributeManager->buildStorage(featureReports, nodeMesh.mesh->getFeatureIds());
    nodeMesh.material = std::make_shared<MaterialDefinition>(groups, mCullBackFaces);
    mMeshes.push_back(std::move(nodeMesh));
  }
  mMeshesBuilt = true;
  // Appends to the caller's list; the copies share mesh and material with those kept in mMeshes.
  meshes.insert(meshes.end(), mMeshes.begin(), mMeshes.end());
}

// Estimates from face counts and from a trial packing of the atlas, without building meshes or
// textures or changing the content.
uint64_t MergeableNodeContent::getSizeEstimate() const {
  uint64_t geometryBytes = 0;
  common::TextureAtlas::AtlasGroups groups{common::TextureAtlas::MaterialComparator()};
  for (const auto& [id, instances] : mInstances)
    for (const vrdx::EncodePreparator::FinalizedInstance& instance : instances) {
      if (instance.getGeometry() == nullptr)
        continue;
      const std::vector<std::shared_ptr<vrdx::Mesh>>& meshes = instance.getGeometry()->getMeshes();
      for (const std::shared_ptr<vrdx::Mesh>& mesh : meshes)
        if (mesh != nullptr)
          geometryBytes += mesh->getFaceCount() * ESTIMATED_BYTES_PER_FACE + ESTIMATED_BYTES_PER_MESH;
      // Taken as a copy because it is resized to the number of meshes; missing materials are
      // filled with null so that both lists have the same length.
      std::vector<std::shared_ptr<vrdx::Material>> materials = instance.getMaterials();
      materials.resize(meshes.size());
      common::TextureAtlas::accumulateAtlasGroups(meshes, materials, groups);
    }

  uint64_t atlasArea = 0;
  if (!groups.empty()) {
    std::vector<common::TextureAtlas::AtlasRegion> regions;
    regions.reserve(groups.size());
    for (const auto& [material, group] : groups)
      regions.push_back({material, group.uvBox, group.uvScaleSum, group.count});
    // The node texture's packer, without scaling down to a feature metric.
    common::TextureAtlas::SingleAtlasPacker packer;
    packer.texelSize = 0.0;
    const std::vector<common::TextureAtlas::AtlasLayout> layouts =
        packer.pack(common::TextureAtlas::createCutViews(regions));
    // Adds up the rectangles that received a page; a negative page marks one that was not placed.
    // A placement from (0, 0) to (256, 128) adds 32768.
    if (!layouts.empty())
      for (const common::TextureAtlas::AtlasPlacement& placement : layouts.front().placements)
        if (placement.page >= 0)
          atlasArea += static_cast<uint64_t>(placement.x1 - placement.x0) * (placement.y1 - placement.y0);
    // One page holds at most 2^22 texels, so the area fits 32 bits; kept
    // saturated should the packer ever give more.
    atlasArea = std::min<uint64_t>(atlasArea, std::numeric_limits<uint32_t>::max());
  }
  // The larger of the two counts, not their sum: 50000 bytes of geometry and 32768 texels give
  // 50000.
  return std::max(geometryBytes, atlasArea);
}

} // namespace i3s
