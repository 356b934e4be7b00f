//===- codecs/gltf/gltfio/Document.cpp - Names and sizes of glTF enums -----===//
#include "codecs/gltf/gltfio/Document.h"

namespace gltfio {

namespace {

struct TypeRow {
  Accessor::Type type;
  const char* name;
  uint32_t components;
};

// NONE has no row, so each lookup falls through to its own fallback. A component count does not
// identify a type: VEC4 and MAT2 both have 4.
constexpr TypeRow TYPE_ROWS[] = {
    {Accessor::Type::SCALAR, "SCALAR", 1}, {Accessor::Type::VEC2, "VEC2", 2}, {Accessor::Type::VEC3, "VEC3", 3},
    {Accessor::Type::VEC4, "VEC4", 4},     {Accessor::Type::MAT2, "MAT2", 4}, {Accessor::Type::MAT3, "MAT3", 9},
    {Accessor::Type::MAT4, "MAT4", 16},
};

// Indexed by the value of Material::AlphaMode, so the order here must follow the enumerators.
constexpr const char* ALPHA_MODE_NAMES[] = {"OPAQUE", "MASK", "BLEND"};

} // namespace

uint32_t componentCount(Accessor::Type type) {
  for (const TypeRow& row : TYPE_ROWS)
    if (row.type == type)
      return row.components;
  return 0;
}

const char* typeName(Accessor::Type type) {
  for (const TypeRow& row : TYPE_ROWS)
    if (row.type == type)
      return row.name;
  return "";
}

Accessor::Type typeFromName(const std::string& name) {
  for (const TypeRow& row : TYPE_ROWS)
    if (name == row.name)
      return row.type;
  return Accessor::Type::NONE;
}

// Takes the plain integer because a document may hold a number that is no enumerator. Such a
// number, 5124 for one, gives 0, which checkAccessor reports as an invalid componentType.
uint32_t componentSize(int32_t componentType) {
  switch (componentType) {
  case Accessor::BYTE:
  case Accessor::UNSIGNED_BYTE: return 1;
  case Accessor::SHORT:
  case Accessor::UNSIGNED_SHORT: return 2;
  case Accessor::UNSIGNED_INT:
  case Accessor::FLOAT: return 4;
  default: return 0;
  }
}

const char* alphaModeName(Material::AlphaMode mode) {
  // There is no range test, so mode must be one of the three enumerators.
  return ALPHA_MODE_NAMES[static_cast<int>(mode)];
}

bool alphaModeFromName(const std::string& name, Material::AlphaMode& mode) {
  for (int i = 0; i < 3; ++i)
    if (name == ALPHA_MODE_NAMES[i]) {
      mode = static_cast<Material::AlphaMode>(i);
      return true;
    }
  // mode keeps its former value for an unknown text.
  return false;
}

} // namespace gltfio
