//===- core/encodeprep/EncodePreparatorFetch.cpp - Instancing, merging --===//
#include "core/encodeprep/EncodePreparatorImpl.h"

#include "core/atlases/TextureAtlasBuilder.h"
#include "core/geometry/GeometryImpl.h"

#include "util/GeometryUtils.h"
#include "util/StringConversion.h"
#include "vrdx/Geometry.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Mesh.h"
#include "vrdx/Reports.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

namespace vrdx {

namespace {

constexpr const char* kEmptyMeshWarning = "EncodePreparator : ignoring empty mesh!";
constexpr const char* kByMaterialPrefix = "mesh_";
constexpr const char* kMergedMeshName = "mergedMesh";
/// Translations beyond this move into the position, so merged meshes keep
/// small coordinates.
constexpr double kTranslationSplit = 10000.0;

using NameCache = std::unordered_map<InternedWString, std::shared_ptr<std::wstring>, InternedWStringHash>;
/// The entry a field found last: shapes come in runs of one name.
using NameSlot = NameCache::value_type*;

// Records with equal names share one string. The map's elements keep their address when it
// rehashes, so the remembered entry stays usable while other names are added. The null test also
// fills an entry left empty when an earlier allocation threw.
const std::shared_ptr<std::wstring>& sharedName(NameCache& cache, NameSlot& last, const InternedWString& name) {
  if (last == nullptr || last->first != name) {
    last = &*cache.try_emplace(name).first;
    if (!last->second)
      last->second = std::make_shared<std::wstring>(name.get());
  }
  return last->second;
}

// The first kind that applies wins: a mesh with both faces and lines counts as a face mesh (1),
// one with lines but no faces as 2, and the rest as 3. groupMesh rejects wholly empty meshes
// before asking.
int meshKind(const util::Mesh& mesh) {
  if (!mesh.mFaces.empty())
    return 1;
  return mesh.mLines.empty() ? 3 : 2;
}

/// Moves every vertex by \p delta; normals do not change under a translation.
void translateMesh(util::Mesh& mesh, const util::Vector3<double>& delta) {
  // Leaving early for an exact zero also keeps the mesh's caches, which a real move has to
  // discard.
  if (delta.x == 0.0 && delta.y == 0.0 && delta.z == 0.0)
    return;
  for (util::Vector3<double>& p : mesh.mVertexCoords)
    p = p + delta;
  mesh.invalidateCaches();
}

// Flattens the regions to four numbers each and gives each face one region index. A face without a
// region (negative index) is mapped to index 0, so the result cannot tell it from a face in the
// first region.
TextureRegionSets toRegionSets(const std::vector<vrd::TextureAtlasBuilder::UVSetRegions>& sets, size_t faceCount) {
  TextureRegionSets result(sets.size());
  for (size_t k = 0; k < sets.size(); ++k) {
    std::vector<double>& coords = result[k].regionCoords;
    coords.reserve(4 * sets[k].regions.size());
    for (const auto& region : sets[k].regions)
      coords.insert(coords.end(), region.begin(), region.end());
    std::vector<uint32_t>& faces = result[k].faceRegionIndices;
    faces.reserve(faceCount);
    for (int32_t index : sets[k].faceRegions)
      faces.push_back(index < 0 ? 0u : static_cast<uint32_t>(index));
    // A set made only to reach a later one has no face list yet.
    faces.resize(faceCount, 0u);
  }
  return result;
}

} // namespace

// Materials are compared in both directions first, and the kind decides only when neither is less.
// This keeps the ordering strict, as the map of groups requires.
bool EncodePreparatorImpl::GroupKeyLess::operator()(const GroupKey& a, const GroupKey& b) const {
  const MaterialOwnValuesLess less;
  if (less(a.mMaterial, b.mMaterial))
    return true;
  if (less(b.mMaterial, a.mMaterial))
    return false;
  return a.mKind < b.mKind;
}

// Folds the origin of one more entry into that of a merged mesh. An identity survives only while
// all entries agree: after shape 5 and shape 7 of initial shape 2, the initial shape stays 2 while
// the shape id becomes -1 and its name empty. Once -1, it stays so.
void EncodePreparatorImpl::MergeOrigin::take(const GroupEntry& entry) {
  if (!mStarted) {
    mStarted = true;
    mInitialShapeName = entry.mInitialShapeName;
    mShapeName = entry.mShapeName;
    mInitialShapeIndex = entry.mInitialShapeIndex;
    mShapeId = entry.mShapeId;
    // A copy, because later entries are appended to it and the entry's own reports must stay as
    // they are. Without reports an empty object is made, so the append below has a target.
    mReports = entry.mReports ? std::make_shared<Reports>(*entry.mReports) : std::make_shared<Reports>();
    return;
  }
  const bool otherInitialShape = entry.mInitialShapeIndex != mInitialShapeIndex;
  // Shape ids are compared only within one initial shape; equal ids from different initial shapes
  // still count as different shapes.
  const bool otherShape = otherInitialShape || entry.mShapeId != mShapeId;
  if (otherInitialShape) {
    mInitialShapeIndex = -1;
    mInitialShapeName = InternedWString();
  }
  if (otherShape) {
    mShapeId = -1;
    mShapeName = InternedWString();
  }
  mReports->append(entry.mReports);
}

void EncodePreparatorImpl::fetchFinalizedInstances(std::vector<FinalizedInstance>& instances,
                                                   const PreparationFlags& flags,
                                                   vrd::SimpleOutputCallbacks* callbacks) {
  placePending();
  if (!mInstances.empty())
    instances.reserve(instances.size() + mInstances.size());
  NameCache names;
  NameSlot lastShapeName = nullptr;
  NameSlot lastInitialShapeName = nullptr;
  // A prototype stamped with an older fetch number has no number in this fetch yet, so nothing
  // needs resetting between fetches.
  const uint64_t fetch = ++mFetchCount;
  int32_t prototypeCount = 0;
  Instances mergeList;
  const double* offset = flags.offset();

  if (flags.instancing()) {
    for (Instance* instance : mInstances) {
      Prototype& prototype = *instance->mPrototype;
      // A prototype without a key cannot be instanced, so its instances take the merging path even
      // when instancing is on.
      if (!prototype.mKey) {
        mergeList.push_back(instance);
        continue;
      }
      // The meshes are prepared at the first instance and reused by later ones. A prototype left
      // without meshes gives null, and its instances then produce no record and use up no number.
      const std::shared_ptr<Geometry>& geometry = preparePrototype(prototype, flags);
      if (!geometry)
        continue;
      // Built in place: moving a finished record in costs as much as filling
      // it. A throw below takes the half-filled record out again.
      instances.emplace_back();
      FinalizedInstanceBase& fields = getBase(instances.back());
      try {
        fields.mGeometry = geometry;
        // Must follow preparePrototype, which records in the prototype which meshes were dropped.
        fields.mMaterials = getSharedMaterials(*instance->mMaterials, prototype);
        fields.mTransformation.assign(instance->mTransformation.data(), instance->mTransformation.data() + 16);
        // The instance's position and the offset are added to the matrix's own translation: 3 in
        // the matrix, position 100 and offset -50 give 53. The prototype's geometry stays unmoved,
        // so its instances can share it.
        for (size_t a = 0; a < 3; ++a)
          fields.mTransformation[12 + a] += instance->mPosition[a] + offset[a];
        // An empty name stays null, as in merged results: the record then
        // reads the process-wide empty name, without a count to keep.
        if (!instance->mShapeName->get().empty())
          fields.mShapeName = sharedName(names, lastShapeName, *instance->mShapeName);
        if (!instance->mInitialShapeName->get().empty())
          fields.mInitialShapeName = sharedName(names, lastInitialShapeName, *instance->mInitialShapeName);
        fields.mShapeId = static_cast<uint32_t>(instance->mShapeId);
        fields.mInitialShapeIndex = static_cast<uint32_t>(instance->mInitialShapeIndex);
        // Numbers follow first use within this fetch: instances of prototypes P, Q, P receive 0,
        // 1, 0.
        if (prototype.mNumberedInFetch != fetch) {
          prototype.mNumber = prototypeCount++;
          prototype.mNumberedInFetch = fetch;
        }
        fields.mPrototypeIndex = prototype.mNumber;
        if (flags.determineMeshProperties())
          fields.mMeshProperties = collectMeshProperties(*geometry);
        fields.mReports = *instance->mReports;
      } catch (...) {
        // Only the record under construction is removed; those finished earlier stay in the
        // caller's list. The exception also skips dropBatch at the end.
        instances.pop_back();
        throw;
      }
    }
  } else {
    mergeList = mInstances;
  }

  if (!mergeList.empty()) {
    std::vector<MergedResult> merged;
    mergeInstances(mergeList, flags, callbacks, merged);
    for (MergedResult& m : merged) {
      FinalizedInstance result;
      FinalizedInstanceBase& fields = getBase(result);
      // The materials of all meshes are joined in mesh order into one list for the record.
      for (const auto& mesh : m.mGeometry->getMeshes())
        fields.mMaterials.insert(fields.mMaterials.end(), mesh->getMaterials().begin(), mesh->getMaterials().end());
      // The position already went to addMeshToResults with the mesh, so adding it here would apply
      // it twice.
      fields.mTransformation = IDENTITY;
      if (!m.mShapeName.get().empty())
        fields.mShapeName = sharedName(names, lastShapeName, m.mShapeName);
      if (!m.mInitialShapeName.get().empty())
        fields.mInitialShapeName = sharedName(names, lastInitialShapeName, m.mInitialShapeName);
      fields.mShapeId = static_cast<uint32_t>(m.mShapeId);
      fields.mInitialShapeIndex = static_cast<uint32_t>(m.mInitialShapeIndex);
      fields.mPrototypeIndex = FinalizedInstance::NO_PROTOTYPE_INDEX;
      // Has to read the geometry before it is moved into the record a few statements below.
      if (flags.determineMeshProperties())
        fields.mMeshProperties = collectMeshProperties(*m.mGeometry);
      fields.mReports = std::move(m.mReports);
      fields.mGeometry = std::move(m.mGeometry);
      instances.push_back(std::move(result));
    }
  }

  // Runs last because the merging above still reads the instances and their prototypes.
  dropBatch();
  mBoundingBoxValid = false;
  mDistinctSize = 0;
  mTotalSize = 0;
}

// Prepares a prototype's meshes once, at the origin. The prepared mark is set even when no mesh is
// left, so an empty outcome is remembered too instead of being worked out again for the next
// instance.
const std::shared_ptr<Geometry>& EncodePreparatorImpl::preparePrototype(Prototype& prototype,
                                                                        const PreparationFlags& flags) {
  if (prototype.mPrepared)
    return prototype.mPreparedGeometry;
  std::vector<std::shared_ptr<Mesh>> kept;
  std::set<size_t> dropped;
  for (size_t i = 0; i < prototype.mMeshes.size(); ++i) {
    // Naming and preparation change the mesh, so they work on a copy and leave the prototype's own
    // mesh intact.
    auto copy = std::make_unique<util::Mesh>(*prototype.mMeshes[i]);
    prepareMeshName(*copy);
    std::vector<std::shared_ptr<Geometry>> results;
    // The position is zero because each instance brings its own in its transformation. No texture
    // regions and no material cache are passed, since materials belong to the instances.
    addMeshToResults(std::move(copy), {}, util::Vector3<double>(0.0, 0.0, 0.0), results, flags, nullptr, mTriangulator,
                     mMeshProperties);
    // The index of a mesh that yields nothing is remembered, as the kept list closes the gap and
    // its positions no longer match those of the prototype's meshes.
    if (results.empty() || results.front()->getMeshes().empty())
      dropped.insert(i);
    else
      kept.push_back(results.front()->getMeshes().front());
  }
  if (!kept.empty())
    prototype.mPreparedGeometry = std::make_shared<GeometryImpl>(prototype.mKey, kept, nullptr);
  prototype.mDroppedMeshes = std::move(dropped);
  prototype.mPrepared = true;
  ++mPreparedPrototypeCount;
  return prototype.mPreparedGeometry;
}

// Sorts the meshes of all given instances into groups and then merges the groups. With atlases or
// cutouts the meshes first pass through the atlas builder in one batch, so that it can treat the
// textures of different instances together; otherwise they are grouped directly.
void EncodePreparatorImpl::mergeInstances(const Instances& instances, const PreparationFlags& flags,
                                          vrd::SimpleOutputCallbacks* callbacks, std::vector<MergedResult>& results) {
  Groups groups;
  if (flags.createTextureAtlases() || flags.cutoutTextures()) {
    // Three parallel lists: index k names one mesh, its material and the instance it came from,
    // and the builder's results are looked up by the same k.
    std::vector<std::shared_ptr<const util::Mesh>> meshes;
    std::vector<util::Material> materials;
    std::vector<const Instance*> owners;
    for (const auto& instance : instances) {
      const auto& prototypeMeshes = instance->mPrototype->mMeshes;
      for (size_t i = 0; i < prototypeMeshes.size(); ++i) {
        meshes.push_back(prototypeMeshes[i]);
        materials.push_back(instance->mMaterials->mCombined[i]);
        // Applied to the copy in the list; the instance's combined material keeps its textures.
        materials.back().removeNonColormapTextures();
        owners.push_back(instance);
      }
    }
    if (!mAtlasBuilder) {
      // Sides above 2^31 do not fit the builder's 32-bit sizes.
      const uint32_t side = uint32_t(1) << std::clamp<int32_t>(flags.maxAtlasDim(), 0, 31);
      mAtlasBuilder = std::make_unique<vrd::TextureAtlasBuilder>(side, side, flags.atlasAddWrapBorder(),
                                                                 flags.atlasRepeatingTextures());
    }
    vrd::TextureAtlasBuilder::MeshCopies meshCopies;
    vrd::TextureAtlasBuilder::MaterialCopies materialCopies;
    vrd::TextureAtlasBuilder::TextureRegions regions;
    mAtlasBuilder->process(meshes, materials, meshCopies, materialCopies, regions, callbacks,
                           flags.createTextureAtlases(), flags.forceAtlasing(), flags.maxTexSize());
    for (size_t k = 0; k < meshes.size(); ++k) {
      // The builder returns copies only for some indices; where there is none, the original mesh
      // or material is used.
      const auto meshCopy = meshCopies.find(k);
      const util::Mesh& mesh = meshCopy != meshCopies.end() ? *meshCopy->second : *meshes[k];
      const auto materialCopy = materialCopies.find(k);
      const util::Material& material = materialCopy != materialCopies.end() ? materialCopy->second : materials[k];
      getSharedMaterial(material);
      const auto regionSets = regions.find(k);
      TextureRegionSets converted;
      if (regionSets != regions.end())
        converted = toRegionSets(regionSets->second, mesh.mFaces.size());
      groupMesh(groups, material, mesh, regionSets != regions.end() ? &converted : nullptr, owners[k]->mPosition,
                owners[k]->mTransformation, flags, *owners[k]);
    }
  } else {
    for (const auto& instance : instances) {
      const auto& prototypeMeshes = instance->mPrototype->mMeshes;
      for (size_t i = 0; i < prototypeMeshes.size(); ++i) {
        const util::Material& material = instance->mMaterials->mCombined[i];
        getSharedMaterial(material);
        groupMesh(groups, material, *prototypeMeshes[i], nullptr, instance->mPosition, instance->mTransformation, flags,
                  *instance);
      }
    }
  }
  mergeGroups(groups, flags, results);
}

// Puts one mesh into the group of its material and kind, under its position. Unless merging is
// off, meshes that meet at the same position are joined right here, so a position then holds a
// single entry. Differing positions are left to mergeGroups.
void EncodePreparatorImpl::groupMesh(Groups& groups, const util::Material& material, const util::Mesh& mesh,
                                     const TextureRegionSets* regions, const util::Vector3<double>& position,
                                     const util::Matrix<double>& transformation, const PreparationFlags& flags,
                                     const Instance& instance) {
  // Leaving before the group is created also guarantees that a group has at least one position, so
  // the averages in mergeGroups never divide by zero.
  if (mesh.mFaces.empty() && mesh.mLines.empty() && mesh.mPoints.empty()) {
    LogFwd<1, vrd::LOG_WARNING, LogFormatter> warning(kEmptyMeshWarning);
    return;
  }
  const util::Matrix<double>* transform = &transformation;
  util::Matrix<double> split;
  util::Vector3<double> where = position;
  const util::Vector3<double> t(transformation[12], transformation[13], transformation[14]);
  // One axis beyond the limit moves the whole translation. A matrix translation of (20000, 0, 0)
  // with position (5, 0, 0) gives position (20005, 0, 0) and a matrix without translation. A value
  // of exactly 10000 stays in the matrix.
  if (std::max({std::fabs(t.x), std::fabs(t.y), std::fabs(t.z)}) > kTranslationSplit) {
    util::Matrix<double> back;
    util::translateMatrix4XYZ(back, -t.x, -t.y, -t.z);
    util::multiplyMatrix4(split, back, transformation);
    transform = &split;
    where = where + t;
  }

  // Positions are matched by their exact values, so instances that differ by a rounding error get
  // separate entries.
  std::vector<GroupEntry>& entries = groups[GroupKey{material, meshKind(mesh)}][Position{where.x, where.y, where.z}];
  const MeshMerging::Action merging = flags.meshMerging();
  if (merging == MeshMerging::NONE || entries.empty()) {
    GroupEntry entry;
    entry.mMesh = std::make_unique<util::Mesh>(mesh, *transform, &material);
    entry.mInitialShapeName = *instance.mInitialShapeName;
    entry.mShapeName = *instance.mShapeName;
    if (regions != nullptr)
      entry.mRegions = *regions;
    entry.mInitialShapeIndex = instance.mInitialShapeIndex;
    entry.mShapeId = instance.mShapeId;
    // Without merging the entry can share the instance's reports. Otherwise it needs its own
    // object, because reports of further instances are appended to it.
    if (merging == MeshMerging::NONE)
      entry.mReports = *instance.mReports;
    else
      entry.mReports =
          *instance.mReports ? std::make_shared<Reports>(**instance.mReports) : std::make_shared<Reports>();
    entries.push_back(std::move(entry));
    return;
  }
  GroupEntry& entry = entries.front();
  const util::Mesh copy(mesh, *transform);
  // Comes before the append, since the region merge needs the number of faces the mesh had until
  // now.
  mergeTextureRegions(entry.mRegions, regions, entry.mMesh->mFaces.size(), copy.mFaces.size());
  entry.mMesh->append(copy, false, false);
  // The same rule as in MergeOrigin::take: what the joined instances do not share becomes -1 with
  // an empty name.
  const bool otherInitialShape = instance.mInitialShapeIndex != entry.mInitialShapeIndex;
  const bool otherShape = otherInitialShape || instance.mShapeId != entry.mShapeId;
  if (otherInitialShape) {
    entry.mInitialShapeIndex = -1;
    entry.mInitialShapeName = InternedWString();
  }
  if (otherShape) {
    entry.mShapeId = -1;
    entry.mShapeName = InternedWString();
  }
  entry.mReports->append(*instance.mReports);
}

// Turns the groups into results in one of three ways: one per entry, one per material and kind, or
// one per kind. The merging ways move meshes relative to the centre of their positions, which
// keeps coordinates small, and pass that centre on as the position. The entries' meshes are
// consumed.
void EncodePreparatorImpl::mergeGroups(Groups& groups, const PreparationFlags& flags,
                                       std::vector<MergedResult>& results) {
  const double* offset = flags.offset();
  const util::Vector3<double> shift(offset[0], offset[1], offset[2]);
  switch (flags.meshMerging()) {
  case MeshMerging::NONE:
    for (auto& group : groups) {
      for (auto& atPosition : group.second) {
        const util::Vector3<double> position(atPosition.first[0], atPosition.first[1], atPosition.first[2]);
        for (GroupEntry& entry : atPosition.second) {
          prepareMeshName(*entry.mMesh);
          MergeOrigin origin;
          // Filled by hand rather than through take, so the reports are shared instead of copied;
          // nothing is appended to them in this mode.
          origin.mStarted = true;
          origin.mInitialShapeName = entry.mInitialShapeName;
          origin.mShapeName = entry.mShapeName;
          origin.mInitialShapeIndex = entry.mInitialShapeIndex;
          origin.mShapeId = entry.mShapeId;
          origin.mReports = entry.mReports;
          addResults(std::move(entry.mMesh), std::move(entry.mRegions), position + shift, flags, origin, results);
        }
      }
    }
    return;
  case MeshMerging::BY_MATERIAL:
    for (auto& group : groups) {
      // The plain mean of the distinct positions, however many faces lie at each. Positions 0 and
      // 10 give centre 5, and their meshes move by -5 and +5.
      util::Vector3<double> centre(0.0, 0.0, 0.0);
      for (const auto& atPosition : group.second)
        centre = centre + util::Vector3<double>(atPosition.first[0], atPosition.first[1], atPosition.first[2]);
      const double count = static_cast<double>(group.second.size());
      centre = util::Vector3<double>(centre.x / count, centre.y / count, centre.z / count);
      const util::Material& material = group.first.mMaterial;
      const uint64_t nameKey = util::Material::getKeyIds(material.getValues())[util::Material::KEY_NAME];
      auto merged = std::make_unique<util::Mesh>(
          kByMaterialPrefix + util::toUTF8FromUTF16(material.getStringItem(nameKey, 0)), material);
      prepareMeshName(*merged);
      MergeOrigin origin;
      TextureRegionSets regions;
      for (auto& atPosition : group.second) {
        const util::Vector3<double> delta =
            util::Vector3<double>(atPosition.first[0], atPosition.first[1], atPosition.first[2]) - centre;
        for (GroupEntry& entry : atPosition.second) {
          translateMesh(*entry.mMesh, delta);
          // Needs the face counts from before the append, and the entry's mesh while it still
          // exists.
          mergeTextureRegions(regions, &entry.mRegions, merged->mFaces.size(), entry.mMesh->mFaces.size());
          merged->append(*entry.mMesh, false, false);
          // Frees the source mesh as soon as it is appended, so the whole group is not held twice.
          // The origin reads only names, ids and reports.
          entry.mMesh.reset();
          origin.take(entry);
        }
      }
      addResults(std::move(merged), std::move(regions), centre + shift, flags, origin, results);
    }
    return;
  case MeshMerging::ALL: {
    struct MergeRecord {
      int mKind = 0;
      std::unique_ptr<util::Mesh> mMesh;
      size_t mCount = 0;
      util::Vector3<double> mSum{0.0, 0.0, 0.0};
      MergeOrigin mOrigin;
      TextureRegionSets mRegions;
    };
    // At most three kinds: a list in the order they were first met.
    std::vector<MergeRecord> records;
    // The pointer is good only until the list grows, so the first loop fetches it again after
    // adding a record. The second loop adds none.
    const auto recordOf = [&records](int kind) -> MergeRecord* {
      for (MergeRecord& record : records)
        if (record.mKind == kind)
          return &record;
      return nullptr;
    };
    // A first pass over all groups, because the centre of a kind depends on every group of that
    // kind and must be known before the first mesh is moved.
    for (const auto& group : groups) {
      MergeRecord* record = recordOf(group.first.mKind);
      if (record == nullptr) {
        records.emplace_back();
        records.back().mKind = group.first.mKind;
        records.back().mMesh = std::make_unique<util::Mesh>(kMergedMeshName);
        record = &records.back();
        prepareMeshName(*record->mMesh);
      }
      for (const auto& atPosition : group.second)
        record->mSum =
            record->mSum + util::Vector3<double>(atPosition.first[0], atPosition.first[1], atPosition.first[2]);
      // Counted per group: a position used by two materials enters both sum and count twice and so
      // weighs double in the centre.
      record->mCount += group.second.size();
    }
    for (auto& group : groups) {
      MergeRecord& record = *recordOf(group.first.mKind);
      const double count = static_cast<double>(record.mCount);
      const util::Vector3<double> centre(record.mSum.x / count, record.mSum.y / count, record.mSum.z / count);
      for (auto& atPosition : group.second) {
        const util::Vector3<double> delta =
            util::Vector3<double>(atPosition.first[0], atPosition.first[1], atPosition.first[2]) - centre;
        for (GroupEntry& entry : atPosition.second) {
          translateMesh(*entry.mMesh, delta);
          mergeTextureRegions(record.mRegions, &entry.mRegions, record.mMesh->mFaces.size(),
                              entry.mMesh->mFaces.size());
          record.mMesh->append(*entry.mMesh, true, false);
          entry.mMesh.reset();
          record.mOrigin.take(entry);
        }
      }
    }
    for (MergeRecord& record : records) {
      // Sum and count are unchanged since the second pass, so this is the very centre the meshes
      // were moved by, and passing it on as position balances that move.
      const double count = static_cast<double>(record.mCount);
      const util::Vector3<double> centre(record.mSum.x / count, record.mSum.y / count, record.mSum.z / count);
      addResults(std::move(record.mMesh), std::move(record.mRegions), centre + shift, flags, record.mOrigin, results);
    }
    return;
  }
  }
  // Reached only with a value outside the three cases, as each of them returns.
  throw std::invalid_argument("EncodePreparator: unknown mesh merging " + std::to_string(int(flags.meshMerging())));
}

// One mesh can yield several geometries or none. Those it yields carry the same origin and point
// to the same reports object.
void EncodePreparatorImpl::addResults(std::unique_ptr<util::Mesh> mesh, TextureRegionSets regions,
                                      const util::Vector3<double>& position, const PreparationFlags& flags,
                                      const MergeOrigin& origin, std::vector<MergedResult>& results) {
  std::vector<std::shared_ptr<Geometry>> geometries;
  addMeshToResults(std::move(mesh), std::move(regions), position, geometries, flags, &mMaterialCache, mTriangulator,
                   mMeshProperties);
  for (auto& geometry : geometries)
    results.push_back(MergedResult{std::move(geometry), origin.mInitialShapeName, origin.mShapeName,
                                   origin.mInitialShapeIndex, origin.mShapeId, origin.mReports});
}

void EncodePreparatorImpl::prepareMeshName(util::Mesh& mesh) const {
  vrdx::prepareMeshName(mesh, mNamePreparator, mMeshNamespace);
}

// One entry per mesh in the geometry's order, so a mesh index given to allMeshFacesConvex or
// allMeshFacesPlanar selects the matching word.
std::vector<uint32_t> EncodePreparatorImpl::collectMeshProperties(const Geometry& geometry) const {
  std::vector<uint32_t> properties;
  properties.reserve(geometry.getMeshes().size());
  for (const auto& mesh : geometry.getMeshes())
    properties.push_back(mMeshProperties.lookup(mesh.get()));
  return properties;
}

// Extends the region sets of a growing mesh by those of a mesh about to be appended. Afterwards
// each set has one face index for each old and new face, provided it matched accumulatedFaces
// before. Regions A, B joined with B, C become A, B, C, and the appended indices 0, 1 become 1, 2.
void mergeTextureRegions(TextureRegionSets& accumulated, const TextureRegionSets* appended, size_t accumulatedFaces,
                         size_t appendedFaces) {
  const size_t shared = appended != nullptr ? std::min(accumulated.size(), appended->size()) : 0;
  for (size_t k = 0; k < shared; ++k) {
    UVSetTextureRegions& target = accumulated[k];
    const UVSetTextureRegions& source = (*appended)[k];
    // Where each appended region sits in the accumulated set.
    std::vector<uint32_t> positions;
    positions.reserve(source.regionCoords.size() / 4);
    // Reads whole groups of four; an incomplete rest is ignored. Equal regions within the appended
    // set also end up at one index.
    for (size_t r = 0; r + 4 <= source.regionCoords.size(); r += 4) {
      const double* region = source.regionCoords.data() + r;
      size_t found = 0;
      const size_t known = target.regionCoords.size() / 4;
      // All four numbers must be exactly equal; nearly equal regions are kept apart.
      while (found < known && !std::equal(region, region + 4, target.regionCoords.data() + 4 * found))
        ++found;
      if (found == known)
        target.regionCoords.insert(target.regionCoords.end(), region, region + 4);
      positions.push_back(static_cast<uint32_t>(found));
    }
    target.faceRegionIndices.reserve(target.faceRegionIndices.size() + appendedFaces);
    for (size_t f = 0; f < appendedFaces; ++f) {
      // A missing face entry or an index without a region falls back to 0, so the list grows by
      // exactly the number of appended faces.
      const uint32_t index = f < source.faceRegionIndices.size() ? source.faceRegionIndices[f] : 0u;
      target.faceRegionIndices.push_back(index < positions.size() ? positions[index] : 0u);
    }
  }
  // Sets the appended mesh lacks still need entries for its faces, or faces appended later would
  // be filed under the wrong index. With no appended sets at all, this covers every accumulated
  // one.
  for (size_t k = shared; k < accumulated.size(); ++k)
    accumulated[k].faceRegionIndices.resize(accumulated[k].faceRegionIndices.size() + appendedFaces, 0u);
  if (appended != nullptr) {
    for (size_t k = accumulated.size(); k < appended->size(); ++k) {
      UVSetTextureRegions set;
      set.regionCoords = (*appended)[k].regionCoords;
      // The faces already merged had no such set and get index 0; the new faces follow with their
      // own indices, which stay valid because the regions are taken over in the same order.
      set.faceRegionIndices.assign(accumulatedFaces, 0u);
      const std::vector<uint32_t>& faces = (*appended)[k].faceRegionIndices;
      for (size_t f = 0; f < appendedFaces; ++f)
        set.faceRegionIndices.push_back(f < faces.size() ? faces[f] : 0u);
      accumulated.push_back(std::move(set));
    }
  }
}

} // namespace vrdx
