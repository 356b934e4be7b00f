//===- codecs/citygml/AppearanceMemberIndex.cpp - Members by what they match ===//
#include "codecs/citygml/AppearanceMemberIndex.h"

#include "codecs/citygml/AppearanceMembers.h"

#include <cmath>

namespace gml {

namespace {

// Keeps two ordered maps from what an appearance member matches to the member itself. Lookup and
// insertion take the same route: a valid diffuse texture selects the texture map, and otherwise
// the material's compared values form the key. Both must choose alike, or a recorded member would
// not be found again.
bool anyNaN(const std::vector<double>& values) {
  for (const double value : values)
    if (std::isnan(value))
      return true;
  return false;
}

} // namespace

// On false, the output is left untouched and must not be used as a key.
bool AppearanceMemberIndex::valuesOf(const std::shared_ptr<vrdx::Material>& material, Values& values) {
  // The member made of a material holds exactly what its match compares.
  const BasicMaterialAppearanceMemberNode probe(material);
  // NaN is neither less nor greater than anything, so in a key it would break the ordering the map
  // depends on.
  if (anyNaN(probe.mDiffuseColor) || anyNaN(probe.mEmissiveColor) || anyNaN(probe.mSpecularColor) ||
      std::isnan(probe.mShininess) || std::isnan(probe.mTransparency) || std::isnan(probe.mAmbientIntensity))
    return false;
  values = Values(probe.mMaterialName, probe.mDiffuseColor, probe.mEmissiveColor, probe.mSpecularColor,
                  probe.mShininess, probe.mTransparency, probe.mAmbientIntensity);
  return true;
}

std::shared_ptr<AppearanceMemberNode>
AppearanceMemberIndex::find(const std::shared_ptr<vrdx::Material>& material) const {
  if (!material)
    return nullptr;
  if (const std::shared_ptr<vrdx::Texture> texture = firstValidDiffuseTexture(*material)) {
    const auto found = mTextures.find(texture);
    // A textured material stops here even on a miss; its plain values are never tried.
    return found != mTextures.end() ? found->second : nullptr;
  }
  Values values;
  if (!valuesOf(material, values))
    return nullptr;
  const auto found = mMaterials.find(values);
  return found != mMaterials.end() ? found->second : nullptr;
}

void AppearanceMemberIndex::insert(const std::shared_ptr<vrdx::Material>& material,
                                   const std::shared_ptr<AppearanceMemberNode>& member) {
  if (!material || !member)
    return;
  if (const std::shared_ptr<vrdx::Texture> texture = firstValidDiffuseTexture(*material)) {
    // emplace keeps an existing entry, so the first member recorded for a texture stays.
    mTextures.emplace(texture, member);
    return;
  }
  Values values;
  if (valuesOf(material, values))
    mMaterials.emplace(std::move(values), member);
}

} // namespace gml
