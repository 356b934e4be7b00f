//===- core/materials/MaterialAttributeTable.cpp - Material attribute names ===//
#include "core/materials/MaterialAttributeTable.h"

#include "util/BuiltinShaderKeyTable.h"

namespace vrd {

// The first number picks the shader key and the third the element within it: color.r, color.g and
// color.b are elements 0, 1 and 2 of key row 8. Names may share a target, as color.a and opacity
// both do with key row 2, so setting one sets the other. Positions matter too, because the index
// stores them and ATTRIBUTE_ROW_SHADER is compared with them; keep the numbering when adding or
// moving rows.
const MaterialAttributeRow MaterialAttributeTable[MATERIAL_ATTRIBUTE_ROW_COUNT] = {
    {7, 4, 2, L"ambient.b"},         // 0
    {7, 4, 1, L"ambient.g"},         // 1
    {7, 4, 0, L"ambient.r"},         // 2
    {0, 3, 0, L"bumpValue"},         // 3
    {12, 4, 4, L"bumpmap.rw"},       // 4
    {12, 4, 0, L"bumpmap.su"},       // 5
    {12, 4, 1, L"bumpmap.sv"},       // 6
    {12, 4, 2, L"bumpmap.tu"},       // 7
    {12, 4, 3, L"bumpmap.tv"},       // 8
    {2, 3, 0, L"color.a"},           // 9
    {8, 4, 2, L"color.b"},           // 10
    {8, 4, 1, L"color.g"},           // 11
    {8, 4, 0, L"color.r"},           // 12
    {13, 4, 4, L"colormap.rw"},      // 13
    {13, 4, 0, L"colormap.su"},      // 14
    {13, 4, 1, L"colormap.sv"},      // 15
    {13, 4, 2, L"colormap.tu"},      // 16
    {13, 4, 3, L"colormap.tv"},      // 17
    {14, 4, 4, L"dirtmap.rw"},       // 18
    {14, 4, 0, L"dirtmap.su"},       // 19
    {14, 4, 1, L"dirtmap.sv"},       // 20
    {14, 4, 2, L"dirtmap.tu"},       // 21
    {14, 4, 3, L"dirtmap.tv"},       // 22
    {9, 4, 2, L"emissive.b"},        // 23
    {9, 4, 1, L"emissive.g"},        // 24
    {9, 4, 0, L"emissive.r"},        // 25
    {15, 4, 4, L"emissivemap.rw"},   // 26
    {15, 4, 0, L"emissivemap.su"},   // 27
    {15, 4, 1, L"emissivemap.sv"},   // 28
    {15, 4, 2, L"emissivemap.tu"},   // 29
    {15, 4, 3, L"emissivemap.tv"},   // 30
    {1, 3, 0, L"metallic"},          // 31
    {16, 4, 4, L"metallicmap.rw"},   // 32
    {16, 4, 0, L"metallicmap.su"},   // 33
    {16, 4, 1, L"metallicmap.sv"},   // 34
    {16, 4, 2, L"metallicmap.tu"},   // 35
    {16, 4, 3, L"metallicmap.tv"},   // 36
    {17, 4, 4, L"normalmap.rw"},     // 37
    {17, 4, 0, L"normalmap.su"},     // 38
    {17, 4, 1, L"normalmap.sv"},     // 39
    {17, 4, 2, L"normalmap.tu"},     // 40
    {17, 4, 3, L"normalmap.tv"},     // 41
    {18, 4, 4, L"occlusionmap.rw"},  // 42
    {18, 4, 0, L"occlusionmap.su"},  // 43
    {18, 4, 1, L"occlusionmap.sv"},  // 44
    {18, 4, 2, L"occlusionmap.tu"},  // 45
    {18, 4, 3, L"occlusionmap.tv"},  // 46
    {2, 3, 0, L"opacity"},           // 47
    {3, 3, 0, L"opacitymap.cutoff"}, // 48
    {19, 4, 4, L"opacitymap.rw"},    // 49
    {19, 4, 0, L"opacitymap.su"},    // 50
    {19, 4, 1, L"opacitymap.sv"},    // 51
    {19, 4, 2, L"opacitymap.tu"},    // 52
    {19, 4, 3, L"opacitymap.tv"},    // 53
    {4, 3, 0, L"reflectivity"},      // 54
    {5, 3, 0, L"roughness"},         // 55
    {20, 4, 4, L"roughnessmap.rw"},  // 56
    {20, 4, 0, L"roughnessmap.su"},  // 57
    {20, 4, 1, L"roughnessmap.sv"},  // 58
    {20, 4, 2, L"roughnessmap.tu"},  // 59
    {20, 4, 3, L"roughnessmap.tv"},  // 60
    {6, 3, 0, L"shininess"},         // 61
    {10, 4, 2, L"specular.b"},       // 62
    {10, 4, 1, L"specular.g"},       // 63
    {10, 4, 0, L"specular.r"},       // 64
    {21, 4, 4, L"specularmap.rw"},   // 65
    {21, 4, 0, L"specularmap.su"},   // 66
    {21, 4, 1, L"specularmap.sv"},   // 67
    {21, 4, 2, L"specularmap.tu"},   // 68
    {21, 4, 3, L"specularmap.tv"},   // 69
    {11, 1, 0, L"doubleSided"},      // 70
    {25, 7, 0, L"bumpmap"},          // 71
    {26, 7, 0, L"colormap"},         // 72
    {26, 7, 1, L"dirtmap"},          // 73
    {27, 7, 0, L"emissivemap"},      // 74
    {28, 7, 0, L"metallicmap"},      // 75
    {22, 5, 0, L"name"},             // 76
    {29, 7, 0, L"normalmap"},        // 77
    {30, 7, 0, L"occlusionmap"},     // 78
    {31, 7, 0, L"opacitymap"},       // 79
    {23, 5, 0, L"opacitymap.mode"},  // 80
    {32, 7, 0, L"roughnessmap"},     // 81
    {24, 0, 0, L"shader"},           // 82
    {33, 7, 0, L"specularmap"},      // 83
};

namespace {

// Never destroyed: plug-ins and worker threads may still read them while the
// process exits.
template <typename T> T& table() {
  // There is one instance per type, made on first use, and the language makes that first
  // construction thread-safe. Later changes to the table are not guarded. Two aliases for the same
  // type would share a single table.
  static T* instance = new T();
  return *instance;
}

using AttributeIndex = std::unordered_map<std::wstring, MaterialAttributeInfo>;
using DeferredSet = std::unordered_set<std::wstring>;
using FloatSetters = std::unordered_map<std::wstring, MaterialFloatSetter>;
using BoolSetters = std::unordered_map<std::wstring, MaterialBoolSetter>;
using StringSetters = std::unordered_map<std::wstring, MaterialStringSetter>;
using TextureSetters = std::unordered_map<std::wstring, MaterialTextureSetter>;

uint64_t keyIdOf(const MaterialAttributeRow& row) {
  // mKeyRow is a position in the built-in key table, not the key itself, and must lie within that
  // table.
  return util::BuiltinShaderKeyIds[row.mKeyRow];
}

MaterialFloatSetter makeFloatSetter(const MaterialAttributeRow& row) {
  // The key is looked up once here and captured by value, so the setter does not refer back to the
  // row.
  const uint64_t key = keyIdOf(row);
  if (row.mType == util::BKT_FLOAT)
    return [key](util::Material& material, double value) { material.setFloat(key, value); };
  // For color.g the setter writes element 1 of the array and leaves red and blue alone.
  const uint64_t element = row.mElement;
  return [key, element](util::Material& material, double value) { material.setFloatArrayItem(key, element, value); };
}

} // namespace

// This and the getters below return an empty table until buildMaterialAttributeTables has run. The
// references stay valid for the whole process.
const AttributeIndex& getMaterialAttributeIndex() {
  return table<AttributeIndex>();
}
const DeferredSet& getDeferredMaterialAttributes() {
  return table<DeferredSet>();
}
const FloatSetters& getMaterialFloatSetters() {
  return table<FloatSetters>();
}
const BoolSetters& getMaterialBoolSetters() {
  return table<BoolSetters>();
}
const StringSetters& getMaterialStringSetters() {
  return table<StringSetters>();
}
const TextureSetters& getMaterialTextureSetters() {
  return table<TextureSetters>();
}

// Names carry the "material." prefix here. An empty setter just removes the entry. The result is
// the setter that was there, or an empty one, so a caller can wrap it or put it back later.
MaterialStringSetter replaceMaterialStringSetter(const std::wstring& name, MaterialStringSetter setter) {
  StringSetters& setters = table<StringSetters>();
  MaterialStringSetter previous;
  const auto found = setters.find(name);
  if (found != setters.end()) {
    previous = std::move(found->second);
    // The old entry has to go first, because emplace does not overwrite an existing name.
    setters.erase(found);
  }
  if (setter)
    setters.emplace(name, std::move(setter));
  return previous;
}

// Setters are filed under the full name, such as "material.color.r", while the index and the
// deferred set use the bare name. As emplace keeps what is already there, a setter that exists
// under a name survives this function.
void buildMaterialAttributeTables() {
  const std::wstring prefix = L"material.";
  for (size_t r = 0; r < MATERIAL_ATTRIBUTE_ROW_COUNT; ++r) {
    const MaterialAttributeRow& row = MaterialAttributeTable[r];
    const std::wstring full = prefix + row.mName;
    switch (row.mType) {
    case util::BKT_FLOAT:
    case util::BKT_FLOAT_ARRAY: table<FloatSetters>().emplace(full, makeFloatSetter(row)); break;
    case util::BKT_BOOL: {
      // Captured by value, since the setter outlives this pass of the loop.
      const uint64_t key = keyIdOf(row);
      table<BoolSetters>().emplace(full, [key](util::Material& material, bool value) { material.setBool(key, value); });
      break;
    }
    case util::BKT_TEXTURE_ARRAY: {
      const uint64_t key = keyIdOf(row);
      // Textures can share a key as well: colormap and dirtmap are elements 0 and 1 of key row 26,
      // and the element keeps them apart.
      const uint64_t element = row.mElement;
      table<TextureSetters>().emplace(
          full, [key, element](util::Material& material, const std::shared_ptr<const util::Texture>& texture,
                               const std::wstring& uri) { material.setTextureArrayItem(key, element, texture, uri); });
      break;
    }
    // Rows of the remaining types get no setter here; the string setters follow by hand, because
    // mode and shader go through methods of their own and not through a plain key.
    default: break;
    }
  }
  StringSetters& strings = table<StringSetters>();
  const uint64_t nameKey = util::BuiltinShaderKeyIds[util::ROW_NAME];
  strings.emplace(L"material.name", [nameKey](util::Material& material, const std::wstring& value) {
    material.setString(nameKey, value);
  });
  strings.emplace(L"material.opacitymap.mode",
                  [](util::Material& material, const std::wstring& value) { material.opacitymap_mode(value); });
  strings.emplace(L"material.shader",
                  [](util::Material& material, const std::wstring& value) { material.shader(value); });

  AttributeIndex& index = table<AttributeIndex>();
  for (size_t r = 0; r < MATERIAL_ATTRIBUTE_ROW_COUNT; ++r)
    if (r != ATTRIBUTE_ROW_SHADER)
      index.emplace(MaterialAttributeTable[r].mName, MaterialAttributeInfo{r, {}});
  // This must come after the loop. Run earlier, operator[] would create the entry without its row
  // number, and the later emplace would not correct it.
  index[L"opacitymap.mode"].mAllowedValues = {L"blend", L"mask", L"opaque"};

  table<DeferredSet>().insert(L"shader");
}

} // namespace vrd
