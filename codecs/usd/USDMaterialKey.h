//===- codecs/usd/USDMaterialKey.h - One USD material per value and UV flags ===//
//
// A material is written once per distinct pair of material value and UV
// flags: the same material on prototypes with other texture coordinates
// reads other primvars. Keys with equal materials (two null ones are equal)
// order by their seven flag bytes, unsigned, from the first; otherwise a
// null material comes first and two materials order by their own order.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDMATERIALKEY_H
#define VRD_CODECS_USD_USDMATERIALKEY_H

#include <array>
#include <cstdint>
#include <memory>

namespace vrdx {
class Material;
}

namespace usd {

/// One byte per UV slot ("uv0", "uv4" … "uv9"), set when the prototype
/// mesh wrote the slot's primvar.
using UVFlags = std::array<uint8_t, 7>;

struct MaterialKey {
  std::shared_ptr<vrdx::Material> material;
  UVFlags flags{};
};

/// Orders materials by value; a null material first.
struct MaterialValueOrder {
  bool operator()(const std::shared_ptr<vrdx::Material>& a, const std::shared_ptr<vrdx::Material>& b) const;
};

/// Equal by value; two null materials are equal.
bool sameMaterialValue(const std::shared_ptr<vrdx::Material>& a, const std::shared_ptr<vrdx::Material>& b);

struct MaterialKeyOrder {
  bool operator()(const MaterialKey& a, const MaterialKey& b) const;
};

} // namespace usd

#endif // VRD_CODECS_USD_USDMATERIALKEY_H
