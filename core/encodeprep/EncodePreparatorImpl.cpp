//===- core/encodeprep/EncodePreparatorImpl.cpp - Adding shapes ---------===//
#include "core/encodeprep/EncodePreparatorImpl.h"

#include "core/atlases/TextureAtlasBuilder.h"
#include "core/derivation/DerivationContext.h"
#include "core/derivation/GeometryConverter.h"
#include "core/derivation/RuleNames.h"
#include "core/geometry/GeometryImpl.h"
#include "core/materials/MaterialImpl.h"
#include "core/shapes/Shape.h"
#include "core/shapeviews/ShapeImpl.h"

#include "util/GeometryUtils.h"
#include "util/Prefetch.h"
#include "util/Shader.h"
#include "vrd/ContentType.h"
#include "vrd/InitialShape.h"
#include "vrdx/DataBackend.h"
#include "vrdx/InitialShape.h"
#include "vrdx/LogFwd.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/MaterialTransformer.h"
#include "vrdx/Reports.h"
#include "vrdx/URI.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <stdexcept>
#include <typeinfo>
#include <utility>

namespace vrdx {

namespace {

constexpr const char* kProblemFormat = "%s";
constexpr const wchar_t* kInitialShapeRuleName = L"<none>";
constexpr uint32_t kMaterialEntity = 0;
constexpr const char* kNotACoreView = "EncodePreparator: the shape is no shape view of the core";

void logProblems(const std::wstring& problems) {
  if (!problems.empty())
    LogFwd<1, vrd::LOG_WARNING, LogFormatter>(kProblemFormat) % problems;
}

/// Asks for the lines of the view (its type, record and context), which the
/// add needs before anything else. A view of another type is smaller; asking
/// past its end reads nothing.
void prefetchView(const Shape& view) {
  const char* bytes = reinterpret_cast<const char*>(&view);
  __builtin_prefetch(bytes);
  __builtin_prefetch(bytes + sizeof(ShapeImpl) - 1);
}

/// Shapes of a large batch are mostly out of the cache when they are added,
/// and the reads below meet the record's lines one after the other, each
/// waiting for its miss: asking for every line first overlaps the misses.
void prefetchRecord(const ::Shape& record) {
  util::prefetchLines(&record, sizeof(::Shape));
}

/// Whether two runs of doubles hold the same bits: equal inputs by this
/// measure give equal results, -0 and NaN included.
template <typename A, typename B> bool sameBits(const A& a, const B& b) {
  static_assert(sizeof(A) == sizeof(B), "runs of one length");
  return std::memcmp(&a, &b, sizeof(A)) == 0;
}

/// The meshes of \p proxy as the preparator keeps them: one per mesh, or one
/// per distinct material of a mesh with material runs, without tags. A mesh
/// that needs neither split nor untagging is shared with the proxy, which
/// the prototype keeps alive: a held proxy is never changed, and the
/// preparator only reads prototype meshes.
void collectMeshes(const GeometryAssetProxyRef& proxy, std::vector<std::shared_ptr<util::Mesh>>& meshes,
                   std::vector<util::Material>& materials) {
  std::shared_ptr<const GeometryAssetProxyRef> holder;
  for (util::Mesh* mesh : proxy->mMeshes) {
    if (mesh == nullptr)
      continue;
    if (mesh->mMaterials.empty() && mesh->mTagSets.empty()) {
      if (!holder)
        holder = std::make_shared<const GeometryAssetProxyRef>(proxy);
      meshes.push_back(std::shared_ptr<util::Mesh>(holder, mesh));
    } else if (mesh->mMaterials.empty()) {
      meshes.push_back(std::make_shared<util::Mesh>(*mesh));
      meshes.back()->clearTags();
    } else {
      std::vector<std::unique_ptr<util::Mesh>> parts;
      mesh->splitByMaterial(parts);
      for (auto& part : parts) {
        part->clearTags();
        meshes.push_back(std::shared_ptr<util::Mesh>(std::move(part)));
      }
    }
  }
  materials.reserve(meshes.size());
  for (const auto& mesh : meshes)
    materials.push_back(mesh->mMaterial);
}

/// The materials collectMeshes would give, read from the runs without
/// copying a mesh.
void collectMeshMaterials(const GeometryAssetProxy& proxy, std::vector<util::Material>& materials) {
  materials.reserve(proxy.mMeshes.size());
  for (const util::Mesh* mesh : proxy.mMeshes) {
    if (mesh == nullptr)
      continue;
    if (mesh->mMaterials.empty()) {
      materials.push_back(mesh->mMaterial);
      continue;
    }
    const size_t runs = std::min(mesh->mMaterials.size(), mesh->mMaterialStarts.size());
    std::set<util::Material, MaterialOwnValuesLess> distinct;
    for (size_t k = 0; k < runs; ++k)
      distinct.insert(mesh->mMaterials[k]);
    materials.insert(materials.end(), distinct.begin(), distinct.end());
  }
}

} // namespace

EncodePreparatorImpl::EncodePreparatorImpl(bool clearTexturesWithoutUVs, NamePreparator& namePreparator,
                                           NamePreparator::NamespaceInfoPtr meshNamespace,
                                           NamePreparator::NamespaceInfoPtr materialNamespace,
                                           const MaterialTransformer* materialTransformer)
    : mClearTexturesWithoutUVs(clearTexturesWithoutUVs), mMaterialTransformer(materialTransformer),
      mNamePreparator(namePreparator), mMaterialNamespace(std::move(materialNamespace)),
      mMeshNamespace(std::move(meshNamespace)), mLastSharedMaterial(mMaterialCache.end()),
      mPlacementRecord(std::make_unique<::Shape>()) {
  util::rotationMatrixXYZ(mOriginRotation, mOriginAngles[0], mOriginAngles[1], mOriginAngles[2]);
}

EncodePreparatorImpl::~EncodePreparatorImpl() = default;

void EncodePreparatorImpl::add(vrd::Cache* cache, const std::shared_ptr<Shape>& shape,
                               const vrd::AttributeMap* initialShapeAttributes,
                               const std::shared_ptr<Reports>& reports) {
  if (!shape)
    throw std::invalid_argument(kNotACoreView);
  // A shape's view and record are mostly out of the cache when it is added,
  // and the add waits for the one, then the other. The previous add left its
  // placement for now: that arithmetic runs while the view is on its way.
  prefetchView(*shape);
  placePending();
  // Both classes are final: comparing the type is enough, and far cheaper
  // than a cast search per added shape.
  if (typeid(*shape) != typeid(ShapeImpl))
    throw std::invalid_argument(kNotACoreView);
  const auto* view = static_cast<const ShapeImpl*>(shape.get());
  const ::Shape& record = *view->getRecord();
  prefetchRecord(record);
  DerivationContext& context = *view->getDerivationContext();

  // Shapes on cached geometry repeat a few proxies many times: what the
  // converter and the core geometry answered is kept for the batch, while
  // the converter's registrations stay as they were.
  GeometryConverter& converter = context.mGeometryConverter;
  SeenGeometry* seen = mSeenGeometries.find(record.mGeometry.get());
  if (seen != nullptr && seen->mRegistrationStamp != converter.getRegistrationStamp())
    seen = nullptr;

  const util::Vector3<double> position(context.mOriginPosition[0], context.mOriginPosition[1],
                                       context.mOriginPosition[2]);

  // Made only when the batch has not seen the geometry: most adds repeat one
  // (and an empty std::optional of it would be zeroed on every add).
  std::unique_ptr<SeenGeometry> fresh;
  if (seen == nullptr) {
    fresh = std::make_unique<SeenGeometry>();
    fresh->mRegistrationStamp = converter.getRegistrationStamp();
    const std::shared_ptr<Geometry> geometry = converter.getGeometry(record.mGeometry);
    if (!geometry || typeid(*geometry) != typeid(GeometryImpl))
      throw std::logic_error("EncodePreparator: shape geometry not made by the core");
    fresh->mRecordGeometry = record.mGeometry;
    fresh->mURI = geometry->getURI();
    fresh->mCore = static_cast<const GeometryImpl&>(*geometry).getCoreGeometry(&fresh->mProblems, true);
    seen = fresh.get();
  }
  // Asked on every add: the host may drop a geometry between two adds. The
  // answer kept for the batch stands while the cache has not changed.
  const bool cached = DataBackend::isCached(cache, vrd::CT_GEOMETRY, seen->mURI, seen->mCacheAnswer);
  if (cached && fresh) {
    // Learnt before the add, which cannot be taken back once made.
    collectMeshMaterials(*fresh->mCore, fresh->mMeshMaterials);
    seen = &mSeenGeometries.assign(record.mGeometry.get(), std::move(*fresh));
  }
  // Shapes of one geometry are mostly of one size: the proxy's placement
  // in the scope is made once per size.
  if (!seen->mScopeKnown || !sameBits(seen->mScopeSize, record.mScopeSize)) {
    seen->mScopeTransform = record.mGeometry->computeScopeTransform(record.mScopeSize);
    seen->mScopeSize = record.mScopeSize;
    seen->mScopeKnown = true;
  }
  if (!sameBits(mOriginAngles, context.mOriginOrientation)) {
    util::rotationMatrixXYZ(mOriginRotation, context.mOriginOrientation[0], context.mOriginOrientation[1],
                            context.mOriginOrientation[2]);
    std::copy(context.mOriginOrientation, context.mOriginOrientation + 3, mOriginAngles.begin());
  }
  Instance& instance = addGeometry(seen->mCore, cached ? seen : nullptr, position, record.mMaterial,
                                   static_cast<int32_t>(context.mInitialShapeIndex), context.mName,
                                   initialShapeAttributes, record.mId, formatRuleName(record), reports);
  // The transformation is computed by the next add, as nothing here needs
  // it: the sine and cosine of the shape's angles branch on values that
  // arrive with the record, often from memory, and the work issued past a
  // wrongly guessed branch is done again once the values are there. Copied
  // now, the values are at hand when the next add waits for its own view.
  mPlacementRecord->mScopePosition = record.mScopePosition;
  mPlacementRecord->mScopeRotation = record.mScopeRotation;
  mPlacementRecord->mPivotPosition = record.mPivotPosition;
  mPlacementRecord->mPivotOrientation = record.mPivotOrientation;
  mPendingScopeTransform = seen->mScopeTransform;
  mPendingInstance = &instance;
  logProblems(seen->mProblems);
}

void EncodePreparatorImpl::placePending() {
  if (mPendingInstance == nullptr)
    return;
  util::Matrix<double> placement;
  mPlacementRecord->computeTransformation(placement, mPendingScopeTransform);
  util::multiplyMatrix4(mPendingInstance->mTransformation, mOriginRotation, placement);
  mPendingInstance = nullptr;
}

// An initial shape is never instanced: no cache to ask.
void EncodePreparatorImpl::add(vrd::Cache*, const vrd::InitialShape* initialShape, size_t initialShapeIndex) {
  const auto* shape = dynamic_cast<const vrdx::InitialShape*>(initialShape);
  if (shape == nullptr)
    throw std::invalid_argument("EncodePreparator: the initial shape is not made by the core");
  util::Vector3<double> origin;
  std::wstring problems;
  const std::unique_ptr<::Shape> record =
      DerivationContext::createInitialShapeRecord(*shape, origin, problems, nullptr, true);
  logProblems(problems);
  util::Matrix<double> transformation;
  record->computeTransformation(transformation);
  const util::Material material(util::Shader::getDefaultShader());
  const wchar_t* name = shape->getName();
  Instance& instance = addGeometry(
      record->mGeometry, nullptr, origin, material, static_cast<int32_t>(initialShapeIndex),
      name != nullptr ? std::wstring(name) : std::wstring(), shape->getAttributeMap(),
      static_cast<int32_t>(getInitialShapePseudoShapeId(initialShapeIndex)), kInitialShapeRuleName, nullptr);
  instance.mTransformation = transformation;
}

Instance& EncodePreparatorImpl::addGeometry(const GeometryAssetProxyRef& proxy, SeenGeometry* cached,
                                            const util::Vector3<double>& position, const util::Material& shapeMaterial,
                                            int32_t initialShapeIndex, const std::wstring& initialShapeName,
                                            const vrd::AttributeMap* initialShapeAttributes, int32_t shapeId,
                                            const std::wstring& shapeName, const std::shared_ptr<Reports>& reports) {
  Prototype* prototype = cached != nullptr ? cached->mPrototype : nullptr;
  if (cached != nullptr && prototype == nullptr) {
    const auto found = mPrototypes.find(cached->mURI);
    if (found != mPrototypes.end())
      prototype = found->second.get();
  }
  const std::vector<util::Material>* meshMaterials = &mMeshMaterials;
  mMeshMaterials.clear();
  std::shared_ptr<Prototype> created;
  if (prototype != nullptr) {
    // The meshes would only be copied to be thrown away: the materials come
    // from the runs, read once per batch.
    meshMaterials = &cached->mMeshMaterials;
    if (meshMaterials->size() != prototype->mMeshes.size())
      throw std::logic_error("EncodePreparator: cached geometry changed its meshes");
  } else {
    std::vector<std::shared_ptr<util::Mesh>> meshes;
    collectMeshes(proxy, meshes, mMeshMaterials);
    created = std::make_shared<Prototype>(cached != nullptr ? cached->mURI : nullptr, std::move(meshes));
    prototype = created.get();
  }
  Instance& instance = newInstance();
  instance.mPrototype = prototype;
  instance.mMaterials = &combineMaterials(*prototype, shapeMaterial, *meshMaterials, initialShapeAttributes);
  instance.mInitialShapeName = internName(mLastInitialShapeName, initialShapeName);
  instance.mShapeName = internName(mLastShapeName, shapeName);
  instance.mInitialShapeIndex = initialShapeIndex;
  instance.mShapeId = shapeId;
  instance.mPosition = position;
  instance.mReports = &holdForBatch(reports);
  const uint64_t size = prototype->estimateSize();

  // Room first, so nothing below can throw after the prototype is entered;
  // geometric growth (a reserve of one more would copy the list every add).
  if (mInstances.size() == mInstances.capacity())
    mInstances.reserve(std::max<size_t>(16, 2 * mInstances.size()));
  if (created) {
    if (cached != nullptr) {
      mPrototypes.emplace(cached->mURI, created);
    } else {
      if (mBatchPrototypes.size() == mBatchPrototypes.capacity())
        mBatchPrototypes.reserve(std::max<size_t>(16, 2 * mBatchPrototypes.size()));
      mBatchPrototypes.push_back(std::move(created));
    }
    mDistinctSize += size;
  }
  mTotalSize += size;
  mInstances.push_back(&instance);
  if (cached != nullptr)
    cached->mPrototype = prototype;
  mBoundingBoxValid = false;
  return instance;
}

Instance& EncodePreparatorImpl::newInstance() {
  constexpr size_t kFirstBlock = 16;
  constexpr size_t kLargestBlock = 1024;
  if (mInstanceBlocks.empty() || mInstanceBlocks.back().size() == mInstanceBlocks.back().capacity()) {
    // Blocks grow with the list, so a few shapes take little room. Only the
    // room is taken here: each instance is made when it is added, so the
    // block is written once, while it is in the cache.
    std::vector<Instance> block;
    block.reserve(std::min(kLargestBlock, std::max(kFirstBlock, mInstances.size())));
    mInstanceBlocks.push_back(std::move(block));
  }
  // Within the reserved room: no instance ever moves.
  return mInstanceBlocks.back().emplace_back();
}

void EncodePreparatorImpl::holdForBatch(const std::shared_ptr<MeshMaterials>& materials) {
  if (materials->mHeldInBatch == mBatch)
    return;
  mBatchMaterials.push_back(materials);
  materials->mHeldInBatch = mBatch;
}

const std::shared_ptr<Reports>& EncodePreparatorImpl::holdForBatch(const std::shared_ptr<Reports>& reports) {
  static const std::shared_ptr<Reports> kNoReports;
  if (!reports)
    return kNoReports;
  // Shapes of one initial shape mostly share their reports.
  if (mBatchReports.empty() || mBatchReports.back() != reports)
    mBatchReports.push_back(reports);
  return mBatchReports.back();
}

void EncodePreparatorImpl::dropBatch() {
  mPendingInstance = nullptr;
  mInstances.clear();
  mInstanceBlocks.clear();
  mBatchPrototypes.clear();
  mBatchMaterials.clear();
  mBatchReports.clear();
  mSeenGeometries.clear();
  mLastInitialShapeName = nullptr;
  mLastShapeName = nullptr;
  mBatchNamesByText.clear();
  mBatchNames.clear();
  ++mBatch;
}

util::Material EncodePreparatorImpl::combineMeshMaterial(const util::Material& shapeMaterial,
                                                         const util::Material& meshMaterial,
                                                         const vrd::AttributeMap* initialShapeAttributes,
                                                         const util::Mesh& mesh) const {
  util::Material combined = util::Material::withOverrides(meshMaterial, shapeMaterial.getValues());
  if (mMaterialTransformer != nullptr) {
    const std::shared_ptr<Material> current = std::make_shared<MaterialImpl>(combined);
    MaterialBuilder builder;
    mMaterialTransformer->transform(initialShapeAttributes, current, builder);
    const std::shared_ptr<Material> changes = builder.createSharedAndReset();
    const auto& values = dynamic_cast<const MaterialImpl&>(*changes).getMaterial().getValues();
    combined = util::Material::withOverrides(combined, values);
  }
  // Only a faced mesh without uv set 0 loses textures; the test is cheap,
  // the call is not.
  if (mClearTexturesWithoutUVs && !mesh.mFaces.empty() && mesh.mUVSets[0].empty())
    combined.removeTexturesWithoutUVs(mesh);
  return combined;
}

MeshMaterials& EncodePreparatorImpl::combineMaterials(Prototype& prototype, const util::Material& shapeMaterial,
                                                      const std::vector<util::Material>& meshMaterials,
                                                      const vrd::AttributeMap* initialShapeAttributes) {
  // A transformer may answer differently on every call, and a prototype
  // without a key is never met again. Otherwise equal handles are equal
  // values and prototype meshes are never changed, so a repeated pair
  // combines to the same material.
  const bool repeatable = mMaterialTransformer == nullptr && prototype.mKey;
  const bool sameShapeMaterial =
      repeatable && prototype.mLastCombined && *prototype.mLastShapeMaterial == shapeMaterial;
  if (sameShapeMaterial && prototype.mLastMeshMaterials == meshMaterials) {
    // Made in an earlier batch maybe, and replaceable by the next add.
    holdForBatch(prototype.mLastCombined);
    return *prototype.mLastCombined;
  }
  auto combined = std::make_shared<MeshMaterials>();
  combined->mCombined.reserve(meshMaterials.size());
  for (size_t i = 0; i < meshMaterials.size(); ++i) {
    if (sameShapeMaterial && i < prototype.mLastMeshMaterials.size() &&
        prototype.mLastMeshMaterials[i] == meshMaterials[i])
      combined->mCombined.push_back(prototype.mLastCombined->mCombined[i]);
    else
      combined->mCombined.push_back(
          combineMeshMaterial(shapeMaterial, meshMaterials[i], initialShapeAttributes, *prototype.mMeshes[i]));
  }
  holdForBatch(combined);
  if (repeatable) {
    prototype.mLastShapeMaterial = shapeMaterial;
    prototype.mLastMeshMaterials = meshMaterials;
    prototype.mLastCombined = combined;
  }
  return *combined;
}

const InternedWString* EncodePreparatorImpl::internName(const InternedWString*& last, const std::wstring& name) {
  // Shapes come in runs of one initial shape and few rule names: comparing
  // with the last text saves the look-up, and the batch's own look-up saves
  // the intern table's lock for names met before.
  if (last != nullptr && last->get() == name)
    return last;
  const auto found = mBatchNamesByText.find(name);
  if (found != mBatchNamesByText.end()) {
    last = found->second;
  } else {
    mBatchNames.emplace_back(name);
    last = &mBatchNames.back();
    // Keyed by the interned text, which lives as long as the held name.
    mBatchNamesByText.emplace(last->get(), last);
  }
  return last;
}

const std::shared_ptr<Material>& EncodePreparatorImpl::getSharedMaterial(const util::Material& material) {
  // Equal handles are equal values: the last entry answers runs of one
  // material without a search.
  if (mLastSharedMaterial != mMaterialCache.end() && mLastSharedMaterial->first == material)
    return mLastSharedMaterial->second;
  auto found = mMaterialCache.find(material);
  if (found == mMaterialCache.end()) {
    util::Material named(material);
    prepareMaterialName(named);
    found = mMaterialCache.emplace(material, std::make_shared<MaterialImpl>(named)).first;
  }
  mLastSharedMaterial = found;
  return found->second;
}

const std::vector<std::shared_ptr<Material>>& EncodePreparatorImpl::getSharedMaterials(MeshMaterials& materials,
                                                                                       const Prototype& prototype) {
  if (!materials.mSharedResolved) {
    std::vector<std::shared_ptr<Material>> shared;
    shared.reserve(materials.mCombined.size());
    for (size_t i = 0; i < materials.mCombined.size(); ++i)
      if (prototype.mDroppedMeshes.count(i) == 0)
        shared.push_back(getSharedMaterial(materials.mCombined[i]));
    materials.mShared = std::move(shared);
    materials.mSharedResolved = true;
  }
  return materials.mShared;
}

void EncodePreparatorImpl::prepareMaterialName(util::Material& material) const {
  const uint64_t key = util::Material::getKeyIds(material.getValues())[util::Material::KEY_NAME];
  const std::wstring name = material.getStringItem(key, 0);
  const std::wstring prepared = mNamePreparator.legalizedAndUniquified(name, kMaterialEntity, mMaterialNamespace);
  if (prepared != name)
    material.name(prepared);
}

void EncodePreparatorImpl::getBoundingBox(BoundingBox& box) {
  placePending();
  if (!mBoundingBoxValid) {
    BoundingBox result;
    for (const auto& instance : mInstances) {
      for (const auto& mesh : instance->mPrototype->mMeshes) {
        if (mesh->mVertexCoords.empty())
          continue;
        const util::BoundingBox meshBox = mesh->getBoundingBoxInFrame(instance->mTransformation);
        const util::Vector3<double>& p = instance->mPosition;
        result.add(meshBox[0] + p.x, meshBox[1] + p.y, meshBox[2] + p.z);
        result.add(meshBox[3] + p.x, meshBox[4] + p.y, meshBox[5] + p.z);
      }
    }
    mBoundingBox = result;
    mBoundingBoxValid = true;
  }
  box = mBoundingBox;
}

uint64_t EncodePreparatorImpl::estimateSize(bool countEveryInstance) const {
  return countEveryInstance ? mTotalSize : mDistinctSize;
}

void EncodePreparatorImpl::clear() {
  dropBatch();
  mDistinctSize = 0;
  mTotalSize = 0;
  mBoundingBoxValid = false;
}

} // namespace vrdx
