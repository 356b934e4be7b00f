//===- codecs/i3s/Store.h - The shared state of one scene layer -----------===//
//
// Every node, material definition and texture of a layer reaches the same
// coordinate system, counters and registries through the layer's store.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_I3S_STORE_H
#define VRD_CODECS_I3S_STORE_H

#include "codecs/common/TextureAtlas.h"

#include <boost/uuid/uuid.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace i3s {

class AttributeManager;
class CoordinateSystem;
class Layer;
class StoreTree;

/// One layer material definition, the key of the store's registry; keys
/// compare field by field in declaration order.
struct LayerMaterialKey {
  bool alphaBlend = false;
  bool cullBackFaces = false;
  /// 0 no base-colour texture, 1 an opaque one (JPEG), 2 one with alpha (PNG).
  int32_t baseColorKind = 0;
  bool hasNormalTexture = false;
  bool hasOcclusionTexture = false;
  bool hasMetallicRoughnessTexture = false;
  bool hasEmissiveTexture = false;
  double metallic = 0.0;
  double roughness = 0.0;
  std::vector<double> emissiveFactor = {0.0, 0.0, 0.0};

  bool operator<(const LayerMaterialKey& other) const {
    return std::tie(alphaBlend, cullBackFaces, baseColorKind, hasNormalTexture, hasOcclusionTexture,
                    hasMetallicRoughnessTexture, hasEmissiveTexture, metallic, roughness, emissiveFactor) <
           std::tie(other.alphaBlend, other.cullBackFaces, other.baseColorKind, other.hasNormalTexture,
                    other.hasOcclusionTexture, other.hasMetallicRoughnessTexture, other.hasEmissiveTexture,
                    other.metallic, other.roughness, other.emissiveFactor);
  }
};

class Store {
public:
  /// \p coordinateSystem and \p layer are not owned and outlive the store.
  Store(uint32_t maxDepth, const boost::uuids::uuid& id, CoordinateSystem& coordinateSystem, Layer& layer);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  uint32_t maxDepth;
  boost::uuids::uuid id;
  Layer* layer;
  CoordinateSystem* coordinateSystem;
  uint64_t nextGeometryId = 1;
  /// Incremented before each use.
  uint64_t resourceCounter = 0;
  // Destroyed in the reverse order: comparator, registry, attributes, tree.
  std::unique_ptr<StoreTree> storeTree;
  std::unique_ptr<AttributeManager> attributeManager;
  std::map<LayerMaterialKey, uint64_t> materialDefinitions;
  common::TextureAtlas::MaterialComparator atlasComparator;
};

} // namespace i3s

#endif // VRD_CODECS_I3S_STORE_H
