//===- util/BuiltinShaderKeyTable.h - Keys of the built-in shader ---------===//
#ifndef UTIL_BUILTINSHADERKEYTABLE_H
#define UTIL_BUILTINSHADERKEYTABLE_H

#include "vrd/Export.h"

#include <cstddef>
#include <cstdint>

namespace util {

/// How a row of the built-in key table defines its key.
enum BuiltinKeyTableType : int32_t {
  BKT_NONE = 0,
  BKT_BOOL = 1,
  BKT_BOOL_ARRAY = 2,
  BKT_FLOAT = 3,
  BKT_FLOAT_ARRAY = 4,
  BKT_STRING = 5,
  BKT_NONE_TOO = 6,
  BKT_TEXTURE_ARRAY = 7
};

/// The rows of the built-in key table by name.
enum BuiltinKeyRow : size_t {
  ROW_BUMPVALUE,
  ROW_METALLIC,
  ROW_OPACITY,
  ROW_OPACITYMAP_CUTOFF,
  ROW_REFLECTIVITY,
  ROW_ROUGHNESS,
  ROW_SHININESS,
  ROW_AMBIENTCOLOR,
  ROW_DIFFUSECOLOR,
  ROW_EMISSIVECOLOR,
  ROW_SPECULARCOLOR,
  ROW_DOUBLESIDED,
  ROW_BUMPMAPTRAFO,
  ROW_COLORMAPTRAFO,
  ROW_DIRTMAPTRAFO,
  ROW_EMISSIVEMAPTRAFO,
  ROW_METALLICMAPTRAFO,
  ROW_NORMALMAPTRAFO,
  ROW_OCCLUSIONMAPTRAFO,
  ROW_OPACITYMAPTRAFO,
  ROW_ROUGHNESSMAPTRAFO,
  ROW_SPECULARMAPTRAFO,
  ROW_NAME,
  ROW_OPACITYMAP_MODE,
  ROW_SHADER, // defines no key: a material's shader name is the definition's own name
  ROW_BUMPMAP,
  ROW_DIFFUSEMAP,
  ROW_EMISSIVEMAP,
  ROW_METALLICMAP,
  ROW_NORMALMAP,
  ROW_OCCLUSIONMAP,
  ROW_OPACITYMAP,
  ROW_ROUGHNESSMAP,
  ROW_SPECULARMAP,
  BUILTIN_KEY_ROW_COUNT
};

/// One row: the element count is read only for the array types; scalar rows
/// get one element.
struct BuiltinShaderKeyRow {
  uint64_t mRow;
  const wchar_t* mName;
  int32_t mType;
  uint64_t mCount;
};

VRD_API extern const BuiltinShaderKeyRow BuiltinShaderKeyTable[BUILTIN_KEY_ROW_COUNT];

/// The key id of each row in the built-in shader, filled once at start-up
/// (all 0 before; the "shader" row keeps 0). Code addresses built-in keys
/// through this, never by name.
VRD_API extern uint64_t BuiltinShaderKeyIds[BUILTIN_KEY_ROW_COUNT];

} // namespace util

#endif // UTIL_BUILTINSHADERKEYTABLE_H
