//===- codecs/usd/USDPrototypeKey.cpp - One prototype per geometry and materials ===//
#include "codecs/usd/USDPrototypeKey.h"

#include "vrdx/Geometry.h"
#include "vrdx/Material.h"
#include "vrdx/URI.h"

#include <functional>
#include <string>

namespace usd {

namespace {

const std::wstring& uriText(const vrdx::Geometry& geometry, const std::wstring& none) {
  const std::shared_ptr<vrdx::URI> uri = geometry.getURI();
  return uri ? uri->wstring() : none;
}

} // namespace

bool PrototypeKey::operator==(const PrototypeKey& other) const {
  if (!geometry || !other.geometry)
    return !geometry && !other.geometry;
  return geometry == other.geometry && materials == other.materials;
}

bool PrototypeKey::operator<(const PrototypeKey& other) const {
  if (!geometry || !other.geometry)
    return !geometry && other.geometry;
  static const std::wstring none;
  // The URI is held by the geometry, so the references stay valid for the comparison.
  const int byUri = uriText(*geometry, none).compare(uriText(*other.geometry, none));
  if (byUri != 0)
    return byUri < 0;
  if (materials.size() != other.materials.size())
    return materials.size() < other.materials.size();
  for (size_t i = 0; i < materials.size(); ++i) {
    const std::shared_ptr<vrdx::Material>& a = materials[i];
    const std::shared_ptr<vrdx::Material>& b = other.materials[i];
    if (a == b)
      continue;
    if (!a || !b)
      return !a;
    if (*a < *b)
      return true;
    if (*b < *a)
      return false;
  }
  if (geometry != other.geometry)
    return std::less<const vrdx::Geometry*>()(geometry.get(), other.geometry.get());
  // Distinct materials that the material order holds equal still make distinct keys.
  for (size_t i = 0; i < materials.size(); ++i)
    if (materials[i] != other.materials[i])
      return std::less<const vrdx::Material*>()(materials[i].get(), other.materials[i].get());
  return false;
}

} // namespace usd
