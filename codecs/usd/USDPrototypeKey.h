//===- codecs/usd/USDPrototypeKey.h - One prototype per geometry and materials ===//
//
// The encoder writes one prototype for every distinct geometry with its
// materials and refers to it from every instance. Keys order by the
// geometry's URI text, then the material count, then the first differing
// material (a missing one first) by the materials' own order; a key without
// geometry comes before all others. The identities of the geometry, then of
// the materials, break the last ties, so two keys are equivalent in the
// order exactly when they are equal: different geometry objects with one URI
// still get their own prototypes.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDPROTOTYPEKEY_H
#define VRD_CODECS_USD_USDPROTOTYPEKEY_H

#include <memory>
#include <vector>

namespace vrdx {
class Geometry;
class Material;
} // namespace vrdx

namespace usd {

struct PrototypeKey {
  std::shared_ptr<vrdx::Geometry> geometry;
  std::vector<std::shared_ptr<vrdx::Material>> materials;

  /// Same geometry object (or both none) and the same material objects in
  /// the same positions; without geometry the materials are not compared.
  bool operator==(const PrototypeKey& other) const;
  bool operator!=(const PrototypeKey& other) const { return !(*this == other); }
  bool operator<(const PrototypeKey& other) const;
};

} // namespace usd

#endif // VRD_CODECS_USD_USDPROTOTYPEKEY_H
