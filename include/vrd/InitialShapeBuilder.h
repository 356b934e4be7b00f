//===- vrd/InitialShapeBuilder.h - Builder of initial shapes --------------===//
#ifndef VRD_INITIALSHAPEBUILDER_H
#define VRD_INITIALSHAPEBUILDER_H

#include "vrd/Export.h"
#include "vrd/Object.h"
#include "vrd/Status.h"

#include <cstddef>
#include <cstdint>

namespace vrd {

class AttributeMap;
class Cache;
class InitialShape;
class ResolveMap;

/// Assembles initial shapes from geometry arrays or resolved assets and their
/// generation settings. Released with destroy().
class VRD_API InitialShapeBuilder : public Object {
public:
  /// A new, empty builder owned by the caller.
  static InitialShapeBuilder* create(Status* stat = nullptr);

  /// A new shape owned by the caller; the builder is empty afterwards.
  virtual const InitialShape* createInitialShapeAndReset(Status* stat = nullptr) = 0;
  /// A new shape owned by the caller; the builder keeps its contents. Not
  /// const: it gathers the mesh check's warnings and drops a geometry that
  /// the check refuses.
  virtual const InitialShape* createInitialShape(Status* stat = nullptr) = 0;
  /// Sets the footprint: three doubles per vertex, the vertex indices of all
  /// faces in order, the number of indices per face, and optional holes
  /// (groups of outer face, hole faces, 0xFFFFFFFF).
  [[nodiscard]] virtual Status setGeometry(const double* vertexCoords, size_t vertexCoordsCount,
                                           const uint32_t* indices, size_t indicesCount, const uint32_t* faceCounts,
                                           size_t faceCountsCount, const uint32_t* holes = nullptr,
                                           size_t holesCount = 0) = 0;
  /// Sets the texture coordinates (u v pairs) of one uv set (0-9).
  [[nodiscard]] virtual Status setUVs(const double* uvCoords, size_t uvCoordsCount, const uint32_t* uvIndices,
                                      size_t uvIndicesCount, const uint32_t* faceCounts, size_t faceCountsCount,
                                      uint32_t uvSet) = 0;
  /// Resolves one texture per key or URI and assigns them to the faces.
  [[nodiscard]] virtual Status resolveTextures(const wchar_t* const* textures, size_t texturesCount,
                                               const uint32_t* faceTextureIndices, size_t faceCount,
                                               const ResolveMap* resolveMap = nullptr, Cache* cache = nullptr) = 0;
  /// Drops the geometry under construction.
  virtual void clearGeometry() = 0;
  /// Takes the geometry from the asset named by \p key.
  [[nodiscard]] virtual Status resolveGeometry(const wchar_t* key, const ResolveMap* resolveMap = nullptr,
                                               Cache* cache = nullptr) = 0;
  /// Sets the generation settings. \p attributes and \p resolveMap are not
  /// owned: the caller keeps them alive while the shape is in use.
  [[nodiscard]] virtual Status setAttributes(const wchar_t* ruleFile, const wchar_t* startRule, int32_t randomSeed,
                                             const wchar_t* name, const AttributeMap* attributes,
                                             const ResolveMap* resolveMap = nullptr) = 0;
  /// Takes the rule attributes from the attribute table of the asset named by
  /// \p key.
  [[nodiscard]] virtual Status resolveAttributes(const wchar_t* key, const ResolveMap* resolveMap = nullptr,
                                                 Cache* cache = nullptr) = 0;

protected:
  InitialShapeBuilder() = default;
  InitialShapeBuilder(const InitialShapeBuilder&) : Object() {}
  InitialShapeBuilder& operator=(const InitialShapeBuilder&) { return *this; }
  ~InitialShapeBuilder() override;
};

} // namespace vrd

#endif // VRD_INITIALSHAPEBUILDER_H
