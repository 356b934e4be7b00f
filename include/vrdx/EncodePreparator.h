//===- vrdx/EncodePreparator.h - Geometry ready for encoders -----------===//
#ifndef VRDX_ENCODEPREPARATOR_H
#define VRDX_ENCODEPREPARATOR_H

#include "vrd/Export.h"
#include "vrdx/NamePreparator.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrd {
class AttributeMap;
class Cache;
class InitialShape;
class SimpleOutputCallbacks;
} // namespace vrd

namespace vrdx {

class BoundingBox;
class Geometry;
class Material;
class MaterialTransformer;
class Reports;
class Shape;

/// How results that are not instanced are merged.
struct MeshMerging {
  enum Action : int32_t {
    /// Every mesh of every shape is a result of its own.
    NONE = 0,
    /// One mesh per material and mesh kind, named "mesh_" and the material's name.
    BY_MATERIAL = 1,
    /// One mesh per mesh kind, named "mergedMesh".
    ALL = 2
  };
};

/// What happens to vertex normals.
struct VertexNormalProcessor {
  enum Action : int32_t {
    PASS = 0,
    /// All vertex normals removed.
    DELETE = 1,
    /// Normals computed for the faces that have none.
    SET_MISSING = 2,
    /// All normals removed, then computed for every face.
    SET_ALL = 3
  };
};

/// What happens to holes when the meshes are not triangulated.
struct HoleProcessor {
  enum Action : int32_t {
    PASS = 0,
    /// Faces with holes are triangulated with the holes cut out.
    TRIANGULATE_FACES_WITH_HOLES = 1,
    /// Hole faces are removed.
    REMOVE_HOLES = 2,
    /// The hole relation is dropped; hole faces stay as ordinary faces.
    HOLES_AS_FACES = 3
  };
};

/// Turns generated shapes into what a geometry encoder writes: the encoder
/// adds shapes (or an initial shape's own footprint), then fetches finalized
/// instances. Shapes over one cached geometry can share one prepared
/// prototype (instancing); the others are merged per material, per mesh kind
/// or not at all, and every output mesh is cleaned by one pipeline driven by
/// PreparationFlags. One preparator serves one export and is used by one
/// thread at a time. Matrices are 16 doubles, column-major, for column
/// vectors: elements 12, 13, 14 hold the translation.
class VRD_API EncodePreparator {
public:
  /// The fields of a FinalizedInstance; only the preparator writes them.
  struct VRD_API FinalizedInstanceBase {
    /// For an instanced result the shared prototype geometry.
    std::shared_ptr<Geometry> mGeometry;
    /// IDENTITY for results that are not instanced.
    std::vector<double> mTransformation;
    /// In mesh order.
    std::vector<std::shared_ptr<Material>> mMaterials;
    std::shared_ptr<std::wstring> mInitialShapeName;
    std::shared_ptr<std::wstring> mShapeName;
    uint32_t mInitialShapeIndex = 0;
    uint32_t mShapeId = 0;
    /// One entry per mesh (bit 0 all faces convex, bit 1 all faces planar);
    /// empty unless mesh properties were asked for.
    std::vector<uint32_t> mMeshProperties;
    int32_t mPrototypeIndex = 0;
    std::shared_ptr<Reports> mReports;
  };

  /// One ready-to-write result of a fetch.
  class VRD_API FinalizedInstance : private FinalizedInstanceBase {
  public:
    static constexpr uint32_t NO_INITIAL_SHAPE_INDEX = 0xFFFFFFFFu;
    static constexpr uint32_t NO_SHAPE_ID = 0xFFFFFFFFu;
    static constexpr int32_t NO_PROTOTYPE_INDEX = -1;

    /// Null pointers, empty vectors, indices, id and prototype index 0.
    FinalizedInstance();
    FinalizedInstance(const FinalizedInstance& other);
    FinalizedInstance(FinalizedInstance&& other) noexcept;
    FinalizedInstance& operator=(const FinalizedInstance& other);
    FinalizedInstance& operator=(FinalizedInstance&& other) noexcept;
    ~FinalizedInstance();

    const std::shared_ptr<Geometry>& getGeometry() const { return mGeometry; }
    const std::vector<double>& getTransformation() const { return mTransformation; }
    const std::vector<std::shared_ptr<Material>>& getMaterials() const { return mMaterials; }
    /// The name, or one process-wide empty string when there is none.
    const std::wstring& getInitialShapeName() const;
    /// The name, or one process-wide empty string when there is none.
    const std::wstring& getShapeName() const;
    /// NO_INITIAL_SHAPE_INDEX for a merged result of several initial shapes.
    uint32_t getInitialShapeIndex() const { return mInitialShapeIndex; }
    /// NO_SHAPE_ID for a merged result of several shapes.
    uint32_t getShapeId() const { return mShapeId; }
    /// NO_PROTOTYPE_INDEX for results that are not instanced.
    int32_t getPrototypeIndex() const { return mPrototypeIndex; }
    /// False past the last mesh and when properties were not computed.
    bool allMeshFacesConvex(size_t meshIndex) const;
    /// False past the last mesh and when properties were not computed.
    bool allMeshFacesPlanar(size_t meshIndex) const;
    /// May be null.
    const std::shared_ptr<Reports>& getReports() const { return mReports; }

  private:
    friend class EncodePreparator;
    FinalizedInstanceBase& getBase() { return *this; }
  };

  /// The options of one fetch. Setters chain; each getter has the field's name.
  class VRD_API PreparationFlags {
  public:
    /// Bits of indexSharing; 0, 1, 3 and 7 are the combinations in use.
    enum IndexSharing : int32_t {
      /// Normals use the vertex index of each corner.
      SHARE_NORMAL_INDICES = 1,
      /// Uv set 0 uses the vertex index.
      SHARE_UV_INDICES = 2,
      /// With SHARE_UV_INDICES: normals and every non-empty uv set use the vertex index.
      SHARE_ALL_UV_INDICES = 4
    };

    PreparationFlags() = default;
    PreparationFlags(const PreparationFlags& other) = default;
    PreparationFlags(PreparationFlags&& other) = default;
    PreparationFlags& operator=(const PreparationFlags& other) = default;
    PreparationFlags& operator=(PreparationFlags&& other) = default;
    ~PreparationFlags() = default;

    /// Shapes with one cached geometry share one prepared prototype.
    PreparationFlags& instancing(bool v) {
      mInstancing = v;
      return *this;
    }
    bool instancing() const { return mInstancing; }
    PreparationFlags& meshMerging(MeshMerging::Action v) {
      mMeshMerging = v;
      return *this;
    }
    MeshMerging::Action meshMerging() const { return mMeshMerging; }
    /// True sets meshMerging to BY_MATERIAL, false to NONE.
    PreparationFlags& mergeByMaterial(bool v) {
      mMeshMerging = v ? MeshMerging::BY_MATERIAL : MeshMerging::NONE;
      return *this;
    }
    /// Whether meshMerging is BY_MATERIAL.
    bool mergeByMaterial() const { return mMeshMerging == MeshMerging::BY_MATERIAL; }
    /// Cut the used parts out of textures.
    PreparationFlags& cutoutTextures(bool v) {
      mCutoutTextures = v;
      return *this;
    }
    bool cutoutTextures() const { return mCutoutTextures; }
    PreparationFlags& createTextureAtlases(bool v) {
      mCreateTextureAtlases = v;
      return *this;
    }
    bool createTextureAtlases() const { return mCreateTextureAtlases; }
    PreparationFlags& atlasRepeatingTextures(bool v) {
      mAtlasRepeatingTextures = v;
      return *this;
    }
    bool atlasRepeatingTextures() const { return mAtlasRepeatingTextures; }
    /// Atlas sides are at most 2 to the power of this, in pixels.
    PreparationFlags& maxAtlasDim(int32_t v) {
      mMaxAtlasDim = v;
      return *this;
    }
    int32_t maxAtlasDim() const { return mMaxAtlasDim; }
    PreparationFlags& atlasAddWrapBorder(bool v) {
      mAtlasAddWrapBorder = v;
      return *this;
    }
    bool atlasAddWrapBorder() const { return mAtlasAddWrapBorder; }
    PreparationFlags& forceAtlasing(bool v) {
      mForceAtlasing = v;
      return *this;
    }
    bool forceAtlasing() const { return mForceAtlasing; }
    PreparationFlags& maxTexSize(uint32_t v) {
      mMaxTexSize = v;
      return *this;
    }
    uint32_t maxTexSize() const { return mMaxTexSize; }
    /// Triangulate polygon meshes (line and point meshes stay as they are).
    PreparationFlags& triangulate(bool v) {
      mTriangulate = v;
      return *this;
    }
    bool triangulate() const { return mTriangulate; }
    /// Compute the per-mesh convex and planar bits.
    PreparationFlags& determineMeshProperties(bool v) {
      mDetermineMeshProperties = v;
      return *this;
    }
    bool determineMeshProperties() const { return mDetermineMeshProperties; }
    /// Weld vertices within mergeToleranceVertices.
    PreparationFlags& mergeVertices(bool v) {
      mMergeVertices = v;
      return *this;
    }
    bool mergeVertices() const { return mMergeVertices; }
    /// Weld normals within mergeToleranceNormals.
    PreparationFlags& cleanupVertexNormals(bool v) {
      mCleanupVertexNormals = v;
      return *this;
    }
    bool cleanupVertexNormals() const { return mCleanupVertexNormals; }
    /// Weld the coordinates of every uv set within mergeToleranceUVs.
    PreparationFlags& cleanupUVs(bool v) {
      mCleanupUVs = v;
      return *this;
    }
    bool cleanupUVs() const { return mCleanupUVs; }
    PreparationFlags& processVertexNormals(VertexNormalProcessor::Action v) {
      mProcessVertexNormals = v;
      return *this;
    }
    VertexNormalProcessor::Action processVertexNormals() const { return mProcessVertexNormals; }
    /// Only when triangulate is off.
    PreparationFlags& processHoles(HoleProcessor::Action v) {
      mProcessHoles = v;
      return *this;
    }
    HoleProcessor::Action processHoles() const { return mProcessHoles; }
    PreparationFlags& indexSharing(IndexSharing v) {
      mIndexSharing = v;
      return *this;
    }
    IndexSharing indexSharing() const { return mIndexSharing; }
    PreparationFlags& mergeToleranceVertices(float v) {
      mMergeToleranceVertices = v;
      return *this;
    }
    float mergeToleranceVertices() const { return mMergeToleranceVertices; }
    PreparationFlags& mergeToleranceNormals(float v) {
      mMergeToleranceNormals = v;
      return *this;
    }
    float mergeToleranceNormals() const { return mMergeToleranceNormals; }
    PreparationFlags& mergeToleranceUVs(float v) {
      mMergeToleranceUVs = v;
      return *this;
    }
    float mergeToleranceUVs() const { return mMergeToleranceUVs; }
    /// Added to the translation of instanced results and to the position of
    /// the others.
    PreparationFlags& offset(double x, double y, double z) {
      mOffset[0] = x;
      mOffset[1] = y;
      mOffset[2] = z;
      return *this;
    }
    /// Three doubles read from \p xyz.
    PreparationFlags& offset(const double* xyz) { return offset(xyz[0], xyz[1], xyz[2]); }
    /// The three stored doubles.
    const double* offset() const { return mOffset; }

  private:
    bool mInstancing = false;
    MeshMerging::Action mMeshMerging = MeshMerging::BY_MATERIAL;
    bool mCutoutTextures = false;
    bool mCreateTextureAtlases = false;
    bool mAtlasRepeatingTextures = false;
    int32_t mMaxAtlasDim = 11;
    bool mAtlasAddWrapBorder = true;
    bool mForceAtlasing = false;
    uint32_t mMaxTexSize = 0;
    bool mTriangulate = false;
    bool mDetermineMeshProperties = false;
    bool mMergeVertices = true;
    bool mCleanupVertexNormals = true;
    bool mCleanupUVs = true;
    VertexNormalProcessor::Action mProcessVertexNormals = VertexNormalProcessor::PASS;
    HoleProcessor::Action mProcessHoles = HoleProcessor::PASS;
    IndexSharing mIndexSharing = IndexSharing(0);
    float mMergeToleranceVertices = 0.001f;
    float mMergeToleranceNormals = 0.001f;
    float mMergeToleranceUVs = 0.0001f;
    double mOffset[3] = {0.0, 0.0, 0.0};
  };

  /// The 4 x 4 identity.
  static const std::vector<double> IDENTITY;

  /// A new preparator. \p namePreparator and \p materialTransformer are kept
  /// by reference and must outlive it; mesh and material names are made
  /// unique in the two namespaces. With \p clearTexturesWithoutUVs a mesh's
  /// material loses the textures whose uv set the mesh lacks.
  static std::shared_ptr<EncodePreparator> create(bool clearTexturesWithoutUVs, NamePreparator& namePreparator,
                                                  const NamePreparator::NamespaceInfoPtr& meshNamespace,
                                                  const NamePreparator::NamespaceInfoPtr& materialNamespace,
                                                  const MaterialTransformer* materialTransformer = nullptr);

  /// The shape id that stands for initial shape \p initialShapeIndex: minus
  /// the index minus 2, modulo 2^32 (never NO_SHAPE_ID).
  static uint32_t getInitialShapePseudoShapeId(size_t initialShapeIndex);

  /// Adds an initial shape's own footprint (never instanced).
  virtual void add(vrd::Cache* cache, const vrd::InitialShape* initialShape, size_t initialShapeIndex) = 0;
  /// Adds a generated shape. \p initialShapeAttributes (may be null) only
  /// reach the material transformer; \p reports may be null.
  virtual void add(vrd::Cache* cache, const std::shared_ptr<Shape>& shape,
                   const vrd::AttributeMap* initialShapeAttributes, const std::shared_ptr<Reports>& reports) = 0;
  /// Appends the finalized instances of everything added since the last
  /// fetch and ends the batch. \p callbacks (may be null) receive atlas
  /// textures. A failing fetch keeps what was added.
  virtual void fetchFinalizedInstances(std::vector<FinalizedInstance>& instances, const PreparationFlags& flags,
                                       vrd::SimpleOutputCallbacks* callbacks) = 0;
  /// The box of everything added since the last fetch or clear, without the
  /// flags' offset; the empty box when nothing was added.
  virtual void getBoundingBox(BoundingBox& box) = 0;
  /// Estimated bytes of what was added: each prototype once, or once per
  /// added shape with \p countEveryInstance.
  virtual uint64_t estimateSize(bool countEveryInstance) const = 0;
  /// Drops the added shapes; prototypes, materials and names given out stay.
  virtual void clear() = 0;
  virtual ~EncodePreparator();

protected:
  EncodePreparator() = default;
  static FinalizedInstanceBase& getBase(FinalizedInstance& instance) { return instance.getBase(); }
};

} // namespace vrdx

#endif // VRDX_ENCODEPREPARATOR_H
