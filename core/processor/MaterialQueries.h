//===- core/processor/MaterialQueries.h - Rules reading the shape's material ===//
//
// The "material$..." builtins answer one element of the current shape's
// material each. An element a rule has set on the shape (its own values
// flag it) comes from the shape's material; every other element from the
// material of the first mesh of the shape's geometry, or from the shape's
// own material when the geometry has no mesh.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_PROCESSOR_MATERIALQUERIES_H
#define VRD_CORE_PROCESSOR_MATERIALQUERIES_H

#include "core/processor/BuiltinDispatch.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

/// What a query answers.
enum class MaterialQueryKind : uint8_t {
  FLOAT,    ///< a float element
  BOOL,     ///< a bool element, true when its byte is not 0
  URI,      ///< the URI text of a texture item
  STRING,   ///< a string element
  SHADER,   ///< the name of the material's shader
  COLOR_RGB ///< "#rrggbb" of the key's elements 0, 1, 2
};

/// One query builtin: its name and the element it reads, a row of the
/// built-in key table (util::BuiltinKeyRow) and an element index.
struct MaterialQueryRow {
  const char* mName;
  MaterialQueryKind mKind;
  std::size_t mKeyRow;
  uint64_t mElement;
};

constexpr std::size_t kMaterialQueryCount = 85;

/// The query rows in builtin order.
const std::array<MaterialQueryRow, kMaterialQueryCount>& getMaterialQueryRows();

/// "builtin:unknowntexture.png", one object for the process: what a map
/// query answers for an item holding the unknown texture.
const std::shared_ptr<std::wstring>& getUnknownTextureText();

/// Puts the query handlers into \p rows (once, when the table is made).
/// Queries of one key and element share one handler.
void installMaterialQueryRows(std::array<BuiltinHandler, kBuiltinCount>& rows);

#endif // VRD_CORE_PROCESSOR_MATERIALQUERIES_H
