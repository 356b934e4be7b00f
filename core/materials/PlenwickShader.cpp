//===- core/materials/PlenwickShader.cpp - The built-in material shader ---===//
#include "core/materials/PlenwickShader.h"

#include "core/materials/DefaultMaterialInstall.h"
#include "core/materials/MaterialAttributeTable.h"
#include "core/materials/MaterialStringForm.h"
#include "util/BuiltinShaderKeyTable.h"
#include "util/Material.h"
#include "util/Shader.h"
#include "util/SimpleTexture.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace vrd {

namespace {

std::atomic<size_t> gDefineCalls{0};

// The defaults by attribute row; every list ends with a row past the table.
struct FloatDefault {
  int32_t mRow;
  double mValue;
};
struct BoolDefault {
  int32_t mRow;
  uint8_t mValue;
};
struct StringDefault {
  int32_t mRow;
  const wchar_t* mValue;
};

constexpr int32_t END_ROW = static_cast<int32_t>(MATERIAL_ATTRIBUTE_ROW_COUNT);

// "color.a" has no entry: it is the key of "opacity".
const FloatDefault FLOAT_DEFAULTS[] = {
    {0, 0.0},  // ambient.b
    {1, 0.0},  // ambient.g
    {2, 0.0},  // ambient.r
    {3, 1.0},  // bumpValue
    {4, 0.0},  // bumpmap.rw
    {5, 1.0},  // bumpmap.su
    {6, 1.0},  // bumpmap.sv
    {7, 0.0},  // bumpmap.tu
    {8, 0.0},  // bumpmap.tv
    {10, 1.0}, // color.b
    {11, 1.0}, // color.g
    {12, 1.0}, // color.r
    {13, 0.0}, // colormap.rw
    {14, 1.0}, // colormap.su
    {15, 1.0}, // colormap.sv
    {16, 0.0}, // colormap.tu
    {17, 0.0}, // colormap.tv
    {18, 0.0}, // dirtmap.rw
    {19, 1.0}, // dirtmap.su
    {20, 1.0}, // dirtmap.sv
    {21, 0.0}, // dirtmap.tu
    {22, 0.0}, // dirtmap.tv
    {23, 0.0}, // emissive.b
    {24, 0.0}, // emissive.g
    {25, 0.0}, // emissive.r
    {26, 0.0}, // emissivemap.rw
    {27, 1.0}, // emissivemap.su
    {28, 1.0}, // emissivemap.sv
    {29, 0.0}, // emissivemap.tu
    {30, 0.0}, // emissivemap.tv
    {31, 0.0}, // metallic
    {32, 0.0}, // metallicmap.rw
    {33, 1.0}, // metallicmap.su
    {34, 1.0}, // metallicmap.sv
    {35, 0.0}, // metallicmap.tu
    {36, 0.0}, // metallicmap.tv
    {37, 0.0}, // normalmap.rw
    {38, 1.0}, // normalmap.su
    {39, 1.0}, // normalmap.sv
    {40, 0.0}, // normalmap.tu
    {41, 0.0}, // normalmap.tv
    {42, 0.0}, // occlusionmap.rw
    {43, 1.0}, // occlusionmap.su
    {44, 1.0}, // occlusionmap.sv
    {45, 0.0}, // occlusionmap.tu
    {46, 0.0}, // occlusionmap.tv
    {47, 1.0}, // opacity
    {48, 0.5}, // opacitymap.cutoff
    {49, 0.0}, // opacitymap.rw
    {50, 1.0}, // opacitymap.su
    {51, 1.0}, // opacitymap.sv
    {52, 0.0}, // opacitymap.tu
    {53, 0.0}, // opacitymap.tv
    {54, 0.0}, // reflectivity
    {55, 1.0}, // roughness
    {56, 0.0}, // roughnessmap.rw
    {57, 1.0}, // roughnessmap.su
    {58, 1.0}, // roughnessmap.sv
    {59, 0.0}, // roughnessmap.tu
    {60, 0.0}, // roughnessmap.tv
    {61, 1.0}, // shininess
    {62, 0.0}, // specular.b
    {63, 0.0}, // specular.g
    {64, 0.0}, // specular.r
    {65, 0.0}, // specularmap.rw
    {66, 1.0}, // specularmap.su
    {67, 1.0}, // specularmap.sv
    {68, 0.0}, // specularmap.tu
    {69, 0.0}, // specularmap.tv
    {END_ROW, 0.0},
};

const BoolDefault BOOL_DEFAULTS[] = {
    {70, 1}, // doubleSided
    {END_ROW, 0},
};

const StringDefault STRING_DEFAULTS[] = {
    {76, L"PlenwickMaterial"}, // name
    {80, L"blend"},            // opacitymap.mode
    {END_ROW, L""},
};

util::ShaderKeyType keyTypeOf(int32_t tableType) {
  switch (tableType) {
  case util::BKT_BOOL:
  case util::BKT_BOOL_ARRAY: return util::KT_BOOL;
  case util::BKT_FLOAT:
  case util::BKT_FLOAT_ARRAY: return util::KT_FLOAT;
  case util::BKT_STRING: return util::KT_STRING;
  default: return util::KT_TEXTURE;
  }
}

bool definesKey(int32_t tableType) {
  return tableType != util::BKT_NONE && tableType != util::BKT_NONE_TOO;
}

uint64_t elementCountOf(const util::BuiltinShaderKeyRow& row) {
  const bool isArray =
      row.mType == util::BKT_BOOL_ARRAY || row.mType == util::BKT_FLOAT_ARRAY || row.mType == util::BKT_TEXTURE_ARRAY;
  return isArray ? row.mCount : 1;
}

// Every element is written, so every default flag is 1.
void writeNeutralValues(util::Material& material) {
  for (const util::BuiltinShaderKeyRow& row : util::BuiltinShaderKeyTable) {
    const uint64_t key = util::BuiltinShaderKeyIds[row.mRow];
    const size_t count = elementCountOf(row);
    switch (row.mType) {
    case util::BKT_BOOL: material.setBool(key, false); break;
    case util::BKT_BOOL_ARRAY: material.setBoolArray(key, std::vector<uint8_t>(count, 0)); break;
    case util::BKT_FLOAT: material.setFloat(key, 0.0); break;
    case util::BKT_FLOAT_ARRAY: material.setFloatArray(key, std::vector<double>(count, 0.0)); break;
    case util::BKT_STRING: material.setString(key, std::wstring()); break;
    case util::BKT_TEXTURE_ARRAY:
      material.setTextureArray(key, std::vector<std::shared_ptr<const util::Texture>>(count, getBuiltinEmptyTexture()),
                               std::vector<std::wstring>(count));
      break;
    default: break;
    }
  }
}

void writeDefaults(util::Material& material) {
  for (const FloatDefault* entry = FLOAT_DEFAULTS; entry->mRow < END_ROW; ++entry) {
    const MaterialAttributeRow& row = MaterialAttributeTable[entry->mRow];
    const uint64_t key = util::BuiltinShaderKeyIds[row.mKeyRow];
    if (row.mType == util::BKT_FLOAT)
      material.setFloat(key, entry->mValue);
    else
      material.setFloatArrayItem(key, row.mElement, entry->mValue);
  }
  for (const BoolDefault* entry = BOOL_DEFAULTS; entry->mRow < END_ROW; ++entry) {
    const MaterialAttributeRow& row = MaterialAttributeTable[entry->mRow];
    if (row.mType == util::BKT_BOOL)
      material.setBool(util::BuiltinShaderKeyIds[row.mKeyRow], entry->mValue != 0);
  }
  for (const StringDefault* entry = STRING_DEFAULTS; entry->mRow < END_ROW; ++entry) {
    const MaterialAttributeRow& row = MaterialAttributeTable[entry->mRow];
    if (row.mType == util::BKT_STRING)
      material.setString(util::BuiltinShaderKeyIds[row.mKeyRow], entry->mValue);
  }
}

void buildPlenwickShader() {
  util::Shader shader(L"PlenwickShader");
  for (const util::BuiltinShaderKeyRow& row : util::BuiltinShaderKeyTable)
    if (definesKey(row.mType))
      util::BuiltinShaderKeyIds[row.mRow] = shader.addKey(row.mName, keyTypeOf(row.mType), elementCountOf(row));

  util::Material material(shader);
  writeNeutralValues(material);
  writeDefaults(material);

  buildMaterialAttributeTables();
  buildMaterialStringFormCatalog();

  // Assigned into the existing default objects: plug-ins loaded before this
  // may already hold references to them.
  installDefaultShader(material.getValues().mShader);
  installDefaultValues(material);
}

} // namespace

const std::shared_ptr<const util::Texture>& getBuiltinEmptyTexture() {
  static const auto* empty = new std::shared_ptr<const util::Texture>(std::make_shared<const util::SimpleTexture>());
  return *empty;
}

void definePlenwickShader() {
  ++gDefineCalls;
  // The catalogue is filled by appending: a second run would double it.
  static std::once_flag once;
  std::call_once(once, buildPlenwickShader);
}

size_t getDefinePlenwickShaderCallCount() {
  return gDefineCalls.load();
}

} // namespace vrd
