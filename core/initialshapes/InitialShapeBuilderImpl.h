//===- core/initialshapes/InitialShapeBuilderImpl.h - Initial shape builder ===//
#ifndef VRD_CORE_INITIALSHAPES_INITIALSHAPEBUILDERIMPL_H
#define VRD_CORE_INITIALSHAPES_INITIALSHAPEBUILDERIMPL_H

#include "core/initialshapes/InitialShapeImpl.h"

#include "vrd/InitialShapeBuilder.h"
#include "vrdx/VRDUtils.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrdx {
class Geometry;
class Material;
class MeshBuilder;
} // namespace vrdx

namespace vrd {

/// The core's initial shape builder. Used by one thread. The geometry comes
/// from the latest of two sources: the stages (setGeometry, setUVs,
/// resolveTextures), each done once per mesh with one face count, or
/// resolveGeometry.
class InitialShapeBuilderImpl final : public InitialShapeBuilder {
public:
  InitialShapeBuilderImpl();

  char* toXML(char* result, size_t* resultSize, Status* stat = nullptr) const override;

  const InitialShape* createInitialShapeAndReset(Status* stat = nullptr) override;
  const InitialShape* createInitialShape(Status* stat = nullptr) override;
  [[nodiscard]] Status setGeometry(const double* vertexCoords, size_t vertexCoordsCount, const uint32_t* indices,
                                   size_t indicesCount, const uint32_t* faceCounts, size_t faceCountsCount,
                                   const uint32_t* holes = nullptr, size_t holesCount = 0) override;
  [[nodiscard]] Status setUVs(const double* uvCoords, size_t uvCoordsCount, const uint32_t* uvIndices,
                              size_t uvIndicesCount, const uint32_t* faceCounts, size_t faceCountsCount,
                              uint32_t uvSet) override;
  [[nodiscard]] Status resolveTextures(const wchar_t* const* textures, size_t texturesCount,
                                       const uint32_t* faceTextureIndices, size_t faceCount,
                                       const ResolveMap* resolveMap = nullptr, Cache* cache = nullptr) override;
  void clearGeometry() override;
  [[nodiscard]] Status resolveGeometry(const wchar_t* key, const ResolveMap* resolveMap = nullptr,
                                       Cache* cache = nullptr) override;
  [[nodiscard]] Status setAttributes(const wchar_t* ruleFile, const wchar_t* startRule, int32_t randomSeed,
                                     const wchar_t* name, const AttributeMap* attributes,
                                     const ResolveMap* resolveMap = nullptr) override;
  [[nodiscard]] Status resolveAttributes(const wchar_t* key, const ResolveMap* resolveMap = nullptr,
                                         Cache* cache = nullptr) override;

private:
  ~InitialShapeBuilderImpl() override;

  static constexpr size_t kGeometryStage = 0;
  static constexpr size_t kTexturesStage = 1;
  static constexpr size_t kFirstUVStage = 2;
  static constexpr size_t kStageCount = 12;

  /// Opens a stage: 46 when it is done, 30 (logged) for another face count
  /// than the mesh's; the first stage of a mesh starts it.
  Status beginStage(size_t stage, size_t faceCount);
  /// Drops the geometry sources, the warnings and (with \p shapeToo) the shape
  /// under construction.
  void dropAll(bool shapeToo);
  InitialShapeImpl& shapeUnderConstruction();
  /// Empties the mesh under construction and keeps it as the spare.
  void dropMesh();
  const InitialShape* createInitialShapeInternal(bool reset, Status* stat);

  std::bitset<kStageCount> mStages;
  std::unique_ptr<vrdx::MeshBuilder> mMesh;
  /// An emptied mesh builder kept for the next mesh: hosts build shapes by
  /// the hundred thousand, and a fresh builder per shape costs allocations.
  std::unique_ptr<vrdx::MeshBuilder> mSpareMesh;
  /// The default material, made at the first create that needs it; materials
  /// never change, so every mesh of this builder shares it.
  std::shared_ptr<vrdx::Material> mDefaultMaterial;
  std::vector<uint32_t> mScratchIndices;
  size_t mFaceCount = 0;
  std::shared_ptr<vrdx::Geometry> mResolvedGeometry;
  std::wstring mWarnings;
  std::unique_ptr<InitialShapeImpl, vrdx::VRDUtils::ObjectDestroyer> mShape;
};

} // namespace vrd

#endif // VRD_CORE_INITIALSHAPES_INITIALSHAPEBUILDERIMPL_H
