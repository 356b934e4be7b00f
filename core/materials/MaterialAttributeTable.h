//===- core/materials/MaterialAttributeTable.h - Material attribute names -===//
#ifndef VRD_CORE_MATERIALS_MATERIALATTRIBUTETABLE_H
#define VRD_CORE_MATERIALS_MATERIALATTRIBUTETABLE_H

#include "util/Material.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vrd {

/// One attribute as rules name it: one element of one built-in key. The type
/// uses the key table's codes (1 bool, 3 float, 4 float item, 5 string, 7
/// texture item, 0 none).
struct MaterialAttributeRow {
  int32_t mKeyRow;
  int32_t mType;
  uint64_t mElement;
  const wchar_t* mName;
};

constexpr size_t MATERIAL_ATTRIBUTE_ROW_COUNT = 84;
/// "color.a" names the key of "opacity"; "shader" names the shader itself.
constexpr size_t ATTRIBUTE_ROW_COLOR_A = 9;
constexpr size_t ATTRIBUTE_ROW_SHADER = 82;

/// Ordered by name within the float, bool and string-valued groups.
extern const MaterialAttributeRow MaterialAttributeTable[MATERIAL_ATTRIBUTE_ROW_COUNT];

struct MaterialAttributeInfo {
  uint64_t mRow = 0;
  /// The only texts a rule may set; empty allows any text.
  std::vector<std::wstring> mAllowedValues;
};

using MaterialFloatSetter = std::function<void(util::Material&, double)>;
using MaterialBoolSetter = std::function<void(util::Material&, bool)>;
using MaterialStringSetter = std::function<void(util::Material&, const std::wstring&)>;
using MaterialTextureSetter =
    std::function<void(util::Material&, const std::shared_ptr<const util::Texture>&, const std::wstring&)>;

// Filled once on the start-up thread and read without locks afterwards.
// Look-ups are exact and case-sensitive: bare names for the index and the
// deferred set, "material." names for the setters.
const std::unordered_map<std::wstring, MaterialAttributeInfo>& getMaterialAttributeIndex();
const std::unordered_set<std::wstring>& getDeferredMaterialAttributes();
const std::unordered_map<std::wstring, MaterialFloatSetter>& getMaterialFloatSetters();
const std::unordered_map<std::wstring, MaterialBoolSetter>& getMaterialBoolSetters();
const std::unordered_map<std::wstring, MaterialStringSetter>& getMaterialStringSetters();
const std::unordered_map<std::wstring, MaterialTextureSetter>& getMaterialTextureSetters();

/// Tests only, while no rule runs: puts \p setter in place of the string
/// setter of the "material." name \p name and answers the one it replaced
/// (empty when there was none); an empty \p setter removes the name.
MaterialStringSetter replaceMaterialStringSetter(const std::wstring& name, MaterialStringSetter setter);

/// Start-up only, once, after the built-in keys exist.
void buildMaterialAttributeTables();

} // namespace vrd

#endif // VRD_CORE_MATERIALS_MATERIALATTRIBUTETABLE_H
