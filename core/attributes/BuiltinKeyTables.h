//===- core/attributes/BuiltinKeyTables.h - The built-in key tables -------===//
//
// The five constant tables of built-in attribute keys with their type codes,
// which the shape-tree export walks. Names are generated at compile time from
// the identifiers of vrdx/BuiltinAttributeKeys.h ("_" becomes "."), so the
// tables, the getters and the dispatch share one list.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_ATTRIBUTES_BUILTINKEYTABLES_H
#define VRD_CORE_ATTRIBUTES_BUILTINKEYTABLES_H

#include "vrdx/BuiltinAttributeKeys.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace vrdx {

/// Type code of a built-in key table entry. Not vrd::Attributable::PrimitiveType
/// (there 1 string, 2 float, 3 bool): never convert one into the other.
enum class BuiltinKeyType : int32_t {
  None = -1, ///< identity keys, answered as integers by the shape view
  String = 0,
  Float = 1,
  Bool = 2,
  StringArray = 3, ///< used by the shape-tree export for a shape's own arrays
  FloatArray = 4,
  BoolArray = 5,
};

/// One table entry: the key exactly as rules and hosts spell it.
struct BuiltinKey {
  const wchar_t* name;
  BuiltinKeyType type;
};

namespace builtin_keys_detail {

template <std::size_t N> struct KeyText { wchar_t text[N]; };

// An identifier of the key lists turned into its key: "material_bumpmap_rw"
// becomes L"material.bumpmap.rw".
template <std::size_t N> constexpr KeyText<N> keyFromIdentifier(const char (&id)[N]) {
  KeyText<N> key{};
  for (std::size_t i = 0; i < N; ++i)
    key.text[i] = id[i] == '_' ? L'.' : static_cast<wchar_t>(id[i]);
  return key;
}

// Storage of every generated key text, one member per full identifier.
struct KeyTexts {
#define VRD_KEY_TEXT(id) KeyText<sizeof(#id)> id = keyFromIdentifier(#id);
#define VRD_MATERIAL_KEY_TEXT(id) VRD_KEY_TEXT(material_##id)
  VRDX_BUILTIN_SHAPE_GETTER_BOOL_KEYS(VRD_KEY_TEXT, VRD_MATERIAL_KEY_TEXT)
  VRDX_BUILTIN_SHAPE_GETTER_FLOAT_KEYS(VRD_KEY_TEXT, VRD_MATERIAL_KEY_TEXT)
  VRDX_BUILTIN_SHAPE_GETTER_STRING_KEYS(VRD_KEY_TEXT, VRD_MATERIAL_KEY_TEXT)
#undef VRD_MATERIAL_KEY_TEXT
#undef VRD_KEY_TEXT
};

inline constexpr KeyTexts keyTexts{};

/// Length of the prefix "material.", which material keys drop.
inline constexpr std::size_t materialPrefixLength = sizeof("material.") - 1;

} // namespace builtin_keys_detail

/// The full key of identifier \p id, as a const wchar_t*.
#define VRD_BUILTIN_KEY(id) (::vrdx::builtin_keys_detail::keyTexts.id.text)

/// A material's key for material identifier \p id: the material table's key
/// without "material." (L"ambient.b" for ambient_b).
#define VRD_BUILTIN_MATERIAL_KEY(id)                                                                                   \
  (VRD_BUILTIN_KEY(material_##id) + ::vrdx::builtin_keys_detail::materialPrefixLength)

#define VRD_BUILTIN_STRING_ENTRY(id) {VRD_BUILTIN_KEY(id), ::vrdx::BuiltinKeyType::String},
#define VRD_BUILTIN_FLOAT_ENTRY(id) {VRD_BUILTIN_KEY(id), ::vrdx::BuiltinKeyType::Float},
#define VRD_BUILTIN_BOOL_ENTRY(id) {VRD_BUILTIN_KEY(id), ::vrdx::BuiltinKeyType::Bool},
#define VRD_BUILTIN_MATERIAL_STRING_ENTRY(id) VRD_BUILTIN_STRING_ENTRY(material_##id)
#define VRD_BUILTIN_MATERIAL_FLOAT_ENTRY(id) VRD_BUILTIN_FLOAT_ENTRY(material_##id)
#define VRD_BUILTIN_MATERIAL_BOOL_ENTRY(id) VRD_BUILTIN_BOOL_ENTRY(material_##id)

/// Keys used only by the shape-tree export, in this order.
inline constexpr BuiltinKey internalKeys[] = {
    {L"_internal_mShapeSymbol", BuiltinKeyType::String},
    {L"_internal_mBBox", BuiltinKeyType::Float},
};

// clang-format off
/// Bool, then float, then string keys, each run sorted by code unit.
inline constexpr BuiltinKey initialShapeKeys[] = {
    VRDX_BUILTIN_INITIAL_SHAPE_FLOAT_KEYS(VRD_BUILTIN_FLOAT_ENTRY)
    VRDX_BUILTIN_INITIAL_SHAPE_STRING_KEYS(VRD_BUILTIN_STRING_ENTRY)
};

inline constexpr BuiltinKey materialKeys[] = {
    VRDX_BUILTIN_MATERIAL_BOOL_KEYS(VRD_BUILTIN_MATERIAL_BOOL_ENTRY)
    VRDX_BUILTIN_MATERIAL_FLOAT_KEYS(VRD_BUILTIN_MATERIAL_FLOAT_ENTRY)
    VRDX_BUILTIN_MATERIAL_STRING_KEYS(VRD_BUILTIN_MATERIAL_STRING_ENTRY, VRD_BUILTIN_MATERIAL_STRING_ENTRY,
                                      VRD_BUILTIN_MATERIAL_STRING_ENTRY)
};

inline constexpr BuiltinKey shapeKeys[] = {
    VRDX_BUILTIN_SHAPE_BOOL_KEYS(VRD_BUILTIN_BOOL_ENTRY)
    VRDX_BUILTIN_SHAPE_FLOAT_KEYS_FIRST(VRD_BUILTIN_FLOAT_ENTRY)
    VRDX_BUILTIN_SHAPE_FLOAT_KEYS_LAST(VRD_BUILTIN_FLOAT_ENTRY)
    VRDX_BUILTIN_SHAPE_STRING_KEYS(VRD_BUILTIN_STRING_ENTRY)
};
// clang-format on

/// The identity keys, then keys used only by the shape-tree export; in this
/// order.
inline constexpr BuiltinKey specialKeys[] = {
    {L".ID", BuiltinKeyType::None},
    {L".parentID", BuiltinKeyType::None},
    {L".shapeSymbol0", BuiltinKeyType::None},
    {L".shapeSymbol1", BuiltinKeyType::None},
    {L".attributesUsageTree", BuiltinKeyType::String},
    {L".perChildAttributeUsagePath", BuiltinKeyType::String},
    {L".attributesCoverage", BuiltinKeyType::String},
};

#undef VRD_BUILTIN_MATERIAL_BOOL_ENTRY
#undef VRD_BUILTIN_MATERIAL_FLOAT_ENTRY
#undef VRD_BUILTIN_MATERIAL_STRING_ENTRY
#undef VRD_BUILTIN_BOOL_ENTRY
#undef VRD_BUILTIN_FLOAT_ENTRY
#undef VRD_BUILTIN_STRING_ENTRY

/// One table with the number under which the shape-tree export files its
/// entries (group 4, a shape's own rule attributes, has no table).
struct BuiltinKeyTable {
  int32_t group;
  const BuiltinKey* keys;
  std::size_t count;
};

/// The five tables in group order; 124 entries in all.
inline constexpr BuiltinKeyTable builtinKeyTables[] = {
    {0, internalKeys, std::size(internalKeys)}, {1, initialShapeKeys, std::size(initialShapeKeys)},
    {2, materialKeys, std::size(materialKeys)}, {3, shapeKeys, std::size(shapeKeys)},
    {5, specialKeys, std::size(specialKeys)},
};

static_assert(std::size(internalKeys) == 2 && std::size(initialShapeKeys) == 8 && std::size(materialKeys) == 84 &&
                  std::size(shapeKeys) == 23 && std::size(specialKeys) == 7,
              "the shape-tree export sizes its records by these counts");

} // namespace vrdx

#endif // VRD_CORE_ATTRIBUTES_BUILTINKEYTABLES_H
