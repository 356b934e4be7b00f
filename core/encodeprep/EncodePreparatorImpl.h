//===- core/encodeprep/EncodePreparatorImpl.h - The encode preparator ---===//
//
// Shapes are added as instances of prototypes: a geometry cached under a URI
// object has one prototype for the preparator's life, every other geometry
// a prototype of its own. A fetch turns the instances into finalized
// instances: instanced over a prepared prototype geometry, or merged by
// material, kind and position. Used by one thread at a time.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_ENCODEPREP_ENCODEPREPARATORIMPL_H
#define VRD_CORE_ENCODEPREP_ENCODEPREPARATORIMPL_H

#include "core/databackend/CachedAnswer.h"
#include "core/encodeprep/AddressTable.h"
#include "core/encodeprep/Instance.h"
#include "core/encodeprep/MeshCleanupPipeline.h"
#include "core/encodeprep/Prototype.h"
#include "core/geometry/GeometryConversion.h"

#include "util/Material.h"
#include "util/Matrix.h"
#include "util/Mesh.h"
#include "util/Vector.h"
#include "util/mesh/GeometryAssetProxy.h"
#include "vrdx/BoundingBox.h"
#include "vrdx/EncodePreparator.h"
#include "vrdx/NamePreparator.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Shape;

namespace vrd {
class TextureAtlasBuilder;
}

namespace vrdx {

class URI;

class EncodePreparatorImpl final : public EncodePreparator {
public:
  /// Ordered by the address of the URI object: equal texts in two objects
  /// are two prototypes.
  using PrototypeMap = std::map<std::shared_ptr<URI>, std::shared_ptr<Prototype>>;
  /// The instances of the current batch of adds, in adding order; they
  /// live in the preparator's blocks until the next fetch or clear.
  using Instances = std::vector<Instance*>;

  EncodePreparatorImpl(bool clearTexturesWithoutUVs, NamePreparator& namePreparator,
                       NamePreparator::NamespaceInfoPtr meshNamespace,
                       NamePreparator::NamespaceInfoPtr materialNamespace,
                       const MaterialTransformer* materialTransformer);
  ~EncodePreparatorImpl() override;

  void add(vrd::Cache* cache, const vrd::InitialShape* initialShape, size_t initialShapeIndex) override;
  void add(vrd::Cache* cache, const std::shared_ptr<Shape>& shape, const vrd::AttributeMap* initialShapeAttributes,
           const std::shared_ptr<Reports>& reports) override;
  void fetchFinalizedInstances(std::vector<FinalizedInstance>& instances, const PreparationFlags& flags,
                               vrd::SimpleOutputCallbacks* callbacks) override;
  void getBoundingBox(BoundingBox& box) override;
  uint64_t estimateSize(bool countEveryInstance) const override;
  void clear() override;

  /// The mesh material with the shape material's own values over it, then
  /// the transformer's values, then without the textures \p mesh has no uvs
  /// for (when asked to).
  util::Material combineMeshMaterial(const util::Material& shapeMaterial, const util::Material& meshMaterial,
                                     const vrd::AttributeMap* initialShapeAttributes, const util::Mesh& mesh) const;
  /// combineMeshMaterial for every mesh of \p prototype, whose meshes carry
  /// \p meshMaterials: the prototype's last list when the materials repeat.
  /// The list is held until the next fetch or clear.
  MeshMaterials& combineMaterials(Prototype& prototype, const util::Material& shapeMaterial,
                                  const std::vector<util::Material>& meshMaterials,
                                  const vrd::AttributeMap* initialShapeAttributes);
  /// The one named extension material of \p material's value for the
  /// preparator's life.
  const std::shared_ptr<Material>& getSharedMaterial(const util::Material& material);
  /// The shared materials of the meshes \p prototype keeps after its
  /// preparation, in mesh order, made once per list.
  const std::vector<std::shared_ptr<Material>>& getSharedMaterials(MeshMaterials& materials,
                                                                   const Prototype& prototype);
  /// Makes the material's "name" legal and unique among the materials.
  void prepareMaterialName(util::Material& material) const;

  const PrototypeMap& getPrototypes() const { return mPrototypes; }
  /// The instances of the batch, every transformation written.
  const Instances& getInstances() {
    placePending();
    return mInstances;
  }
  /// How many names the batch of adds holds.
  size_t getBatchNameCount() const { return mBatchNames.size(); }
  /// How many prototypes were prepared for instancing so far.
  uint64_t getPreparedPrototypeCount() const { return mPreparedPrototypeCount; }

private:
  /// A group of the merge path: material, then kind (1 faces, 2 lines, 3
  /// points).
  struct GroupKey {
    util::Material mMaterial;
    int mKind;
  };
  struct GroupKeyLess {
    bool operator()(const GroupKey& a, const GroupKey& b) const;
  };
  struct GroupEntry {
    std::unique_ptr<util::Mesh> mMesh;
    InternedWString mInitialShapeName;
    InternedWString mShapeName;
    TextureRegionSets mRegions;
    int32_t mInitialShapeIndex;
    int32_t mShapeId;
    std::shared_ptr<Reports> mReports;
  };
  using Position = std::array<double, 3>;
  using Groups = std::map<GroupKey, std::map<Position, std::vector<GroupEntry>>, GroupKeyLess>;
  /// One merged mesh with who it came from.
  struct MergedResult {
    std::shared_ptr<Geometry> mGeometry;
    InternedWString mInitialShapeName;
    InternedWString mShapeName;
    int32_t mInitialShapeIndex;
    int32_t mShapeId;
    std::shared_ptr<Reports> mReports;
  };
  /// Names, indices and reports that a merge accumulates.
  struct MergeOrigin {
    bool mStarted = false;
    InternedWString mInitialShapeName;
    InternedWString mShapeName;
    int32_t mInitialShapeIndex = -1;
    int32_t mShapeId = -1;
    std::shared_ptr<Reports> mReports;
    void take(const GroupEntry& entry);
  };

  /// The prepared geometry of \p prototype (null when its meshes all emptied
  /// out), made on the first call; held by the prototype.
  const std::shared_ptr<Geometry>& preparePrototype(Prototype& prototype, const PreparationFlags& flags);
  void mergeInstances(const Instances& instances, const PreparationFlags& flags, vrd::SimpleOutputCallbacks* callbacks,
                      std::vector<MergedResult>& results);
  void groupMesh(Groups& groups, const util::Material& material, const util::Mesh& mesh,
                 const TextureRegionSets* regions, const util::Vector3<double>& position,
                 const util::Matrix<double>& transformation, const PreparationFlags& flags, const Instance& instance);
  void mergeGroups(Groups& groups, const PreparationFlags& flags, std::vector<MergedResult>& results);
  void addResults(std::unique_ptr<util::Mesh> mesh, TextureRegionSets regions, const util::Vector3<double>& position,
                  const PreparationFlags& flags, const MergeOrigin& origin, std::vector<MergedResult>& results);
  void prepareMeshName(util::Mesh& mesh) const;
  /// \p name interned and held for the batch, through \p last when it holds
  /// the same text.
  const InternedWString* internName(const InternedWString*& last, const std::wstring& name);
  std::vector<uint32_t> collectMeshProperties(const Geometry& geometry) const;
  /// What an add learnt of a shape geometry that was cached: the
  /// converter's answer, the core form with its problem text and the
  /// materials of its meshes. Right while the converter's registration stamp
  /// reads the same; whether the geometry is cached is asked on every add.
  struct SeenGeometry {
    uint64_t mRegistrationStamp = 0;
    /// Holds the key, so that its address is not reused while it is one.
    GeometryAssetProxyRef mRecordGeometry;
    std::shared_ptr<URI> mURI;
    /// Whether mURI was cached at the last add, with the cache's version.
    DataBackend::CachedAnswer mCacheAnswer;
    GeometryAssetProxyRef mCore;
    std::wstring mProblems;
    std::vector<util::Material> mMeshMaterials;
    /// The prototype of mURI once an add made or found it.
    Prototype* mPrototype = nullptr;
    /// The proxy's placement in a scope of mScopeSize, once known.
    bool mScopeKnown = false;
    util::Vector3<double> mScopeSize;
    util::Matrix<double> mScopeTransform;
  };
  /// The worker of both adds. Shapes whose geometry is \p cached share the
  /// prototype of its URI object; without, a prototype of its own. The
  /// caller writes the new instance's transformation.
  Instance& addGeometry(const GeometryAssetProxyRef& proxy, SeenGeometry* cached, const util::Vector3<double>& position,
                        const util::Material& shapeMaterial, int32_t initialShapeIndex,
                        const std::wstring& initialShapeName, const vrd::AttributeMap* initialShapeAttributes,
                        int32_t shapeId, const std::wstring& shapeName, const std::shared_ptr<Reports>& reports);
  /// A fresh instance out of the current block of instances.
  Instance& newInstance();
  /// Writes the transformation of the instance the last add left to place.
  void placePending();
  /// Holds \p materials until the end of the batch of adds.
  void holdForBatch(const std::shared_ptr<MeshMaterials>& materials);
  /// \p reports held until the end of the batch of adds.
  const std::shared_ptr<Reports>& holdForBatch(const std::shared_ptr<Reports>& reports);
  /// Drops the batch of adds: instances, their blocks and what they hold.
  void dropBatch();

  PrototypeMap mPrototypes;
  Instances mInstances;
  const bool mClearTexturesWithoutUVs;
  const MaterialTransformer* const mMaterialTransformer;
  NamePreparator& mNamePreparator;
  const NamePreparator::NamespaceInfoPtr mMaterialNamespace;
  MaterialCache mMaterialCache;
  std::unique_ptr<vrd::TextureAtlasBuilder> mAtlasBuilder;
  MeshPropertyMap mMeshProperties;
  const NamePreparator::NamespaceInfoPtr mMeshNamespace;
  TriangulatorHolder mTriangulator;
  bool mBoundingBoxValid = true;
  BoundingBox mBoundingBox;
  uint64_t mDistinctSize = 0;
  uint64_t mTotalSize = 0;
  uint64_t mPreparedPrototypeCount = 0;
  /// The materials of the meshes being added, kept for its room.
  std::vector<util::Material> mMeshMaterials;
  /// The rotation of the origin orientation met last: one per initial
  /// shape, and shapes come in runs of one initial shape.
  std::array<double, 3> mOriginAngles{0.0, 0.0, 0.0};
  util::Matrix<double> mOriginRotation;
  /// The names the batch's instances point to (a deque never moves them),
  /// one per distinct text however often the names alternate, found by
  /// their text; and the last of each kind.
  std::deque<InternedWString> mBatchNames;
  std::unordered_map<std::wstring_view, const InternedWString*> mBatchNamesByText;
  const InternedWString* mLastInitialShapeName = nullptr;
  const InternedWString* mLastShapeName = nullptr;
  /// The material cache's entry found last (map iterators stay valid).
  MaterialCache::iterator mLastSharedMaterial;
  /// Instances are made in blocks, one allocation for many adds, and never
  /// move: each block is filled within its reserved room.
  std::vector<std::vector<Instance>> mInstanceBlocks;
  /// Prototypes of geometry that was not cached: one instance each, held
  /// for the batch.
  std::vector<std::shared_ptr<Prototype>> mBatchPrototypes;
  /// The material lists the batch's instances point to; a prototype may
  /// replace its last list while instances still use the old one.
  std::vector<std::shared_ptr<MeshMaterials>> mBatchMaterials;
  /// The reports the batch's instances point to (a deque never moves them):
  /// held apart from the instances, so that dropping the batch reads only
  /// this list, not every instance again.
  std::deque<std::shared_ptr<Reports>> mBatchReports;
  /// Shape geometries of the batch found cached, by their record proxy:
  /// shapes on cached geometry repeat a few proxies many times.
  AddressTable<GeometryAssetProxy, SeenGeometry> mSeenGeometries;
  /// Counts batches of adds (fetch and clear end one) and fetches, so that a
  /// stamp tells whether a list is held or a prototype numbered already.
  uint64_t mBatch = 1;
  uint64_t mFetchCount = 0;
  /// The instance whose transformation the next add (or whatever reads the
  /// instances first) computes, with what places it: the pivot and scope
  /// copied into a record of the preparator's own, so the formula stays the
  /// record's, and the proxy's placement in the scope. The origin rotation
  /// is still the one the instance's add used.
  Instance* mPendingInstance = nullptr;
  std::unique_ptr<::Shape> mPlacementRecord;
  util::Matrix<double> mPendingScopeTransform;
};

/// Texture regions of the merge path: \p appended (null: none) joins
/// \p accumulated, whose sets keep one region index per face of the two
/// meshes in appending order.
void mergeTextureRegions(TextureRegionSets& accumulated, const TextureRegionSets* appended, size_t accumulatedFaces,
                         size_t appendedFaces);

} // namespace vrdx

#endif // VRD_CORE_ENCODEPREP_ENCODEPREPARATORIMPL_H
