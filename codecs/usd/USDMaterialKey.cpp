//===- codecs/usd/USDMaterialKey.cpp - One USD material per value and UV flags ===//
#include "codecs/usd/USDMaterialKey.h"

#include "vrdx/Material.h"

namespace usd {

bool MaterialValueOrder::operator()(const std::shared_ptr<vrdx::Material>& a,
                                    const std::shared_ptr<vrdx::Material>& b) const {
  if (!a || !b)
    return !a && b;
  return *a < *b;
}

bool sameMaterialValue(const std::shared_ptr<vrdx::Material>& a, const std::shared_ptr<vrdx::Material>& b) {
  if (!a || !b)
    return !a && !b;
  return *a == *b;
}

bool MaterialKeyOrder::operator()(const MaterialKey& a, const MaterialKey& b) const {
  if (sameMaterialValue(a.material, b.material))
    return a.flags < b.flags; // std::array of uint8_t: unsigned bytes from the first
  return MaterialValueOrder()(a.material, b.material);
}

} // namespace usd
