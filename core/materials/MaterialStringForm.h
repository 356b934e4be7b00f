//===- core/materials/MaterialStringForm.h - Materials as name/value texts -===//
#ifndef VRD_CORE_MATERIALS_MATERIALSTRINGFORM_H
#define VRD_CORE_MATERIALS_MATERIALSTRINGFORM_H

#include "util/Material.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vrd {

using SharedText = std::shared_ptr<std::wstring>;

/// The attributes of the string form and the constant texts every result
/// shares. Items are (key id, element) pairs.
struct MaterialStringFormCatalog {
  std::vector<SharedText> mFloatNames;
  std::vector<uint64_t> mFloatKeys;
  std::vector<SharedText> mItemNames;
  std::vector<std::pair<uint64_t, uint64_t>> mItems;
  std::vector<SharedText> mBoolNames;
  std::vector<uint64_t> mBoolKeys;
  std::vector<SharedText> mStringNames;
  std::vector<uint64_t> mStringKeys;
  std::vector<SharedText> mTextureNames;
  std::vector<std::pair<uint64_t, uint64_t>> mTextureItems;
  SharedText mShaderName;
  SharedText mZero, mOne, mTrue, mFalse, mEmpty;
};

/// Filled once at start-up, then read-only.
const MaterialStringFormCatalog& getMaterialStringFormCatalog();

/// Start-up only, once, after the attribute tables: a second run would list
/// every attribute twice.
void buildMaterialStringFormCatalog();

/// Replaces \p out by name, value, name, value, ... of every catalogue entry
/// and the shader name, or with \p setOnly of the entries flagged set in the
/// material's own values (the shader only when it was renamed). Names and
/// the texts "0", "1", "true", "false", "" are shared, not copied.
void materialToSRLStrings(const util::Material& material, bool setOnly, std::vector<SharedText>& out);

} // namespace vrd

#endif // VRD_CORE_MATERIALS_MATERIALSTRINGFORM_H
