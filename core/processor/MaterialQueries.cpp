//===- core/processor/MaterialQueries.cpp - Rules reading the shape's material ===//
//
// Every query takes the current shape once per element it reads, noting a
// dependency on shape state, and chooses the material per element by the
// shape's set flags. Key ids come from the built-in key table, filled at
// start-up: a query costs a flag look-up and a value look-up by id.
//
//===----------------------------------------------------------------------===//
#include "core/processor/MaterialQueries.h"

#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"

#include "util/BuiltinShaderKeyTable.h"
#include "util/FormatColorHex.h"
#include "util/Material.h"
#include "util/Mesh.h"

#include <stdexcept>
#include <utility>

namespace {

using K = MaterialQueryKind;

// The five transform queries of a map, in builtin order rw, su, sv, tu, tv,
// read elements 4, 0, 1, 2, 3.
#define VRD_MAP_TRAFO_ROWS(MAP, ROW)                                                                                   \
  MaterialQueryRow{"material$" MAP "$rw", K::FLOAT, util::ROW, 4},                                                     \
      MaterialQueryRow{"material$" MAP "$su", K::FLOAT, util::ROW, 0},                                                 \
      MaterialQueryRow{"material$" MAP "$sv", K::FLOAT, util::ROW, 1},                                                 \
      MaterialQueryRow{"material$" MAP "$tu", K::FLOAT, util::ROW, 2}, MaterialQueryRow {                              \
    "material$" MAP "$tv", K::FLOAT, util::ROW, 3                                                                      \
  }

// Each row gives the builtin name, how to answer it, the key's row in the key table and the
// element to read. Elements are positions within a key's run: colors keep r, g, b at 0, 1, 2
// although the names are listed b, g, r, and colormap and dirtmap are elements 0 and 1 of the same
// diffuse map key. Likewise color$a and opacity read the same value. The element of the COLOR_RGB
// row is not used, nor are the key and element of the SHADER row. The table is constexpr because
// its fields become template arguments in makeHandlers.
constexpr std::array<MaterialQueryRow, kMaterialQueryCount> kRows = {{
    {"material$ambient$b", K::FLOAT, util::ROW_AMBIENTCOLOR, 2},
    {"material$ambient$g", K::FLOAT, util::ROW_AMBIENTCOLOR, 1},
    {"material$ambient$r", K::FLOAT, util::ROW_AMBIENTCOLOR, 0},
    {"material$bumpmap", K::URI, util::ROW_BUMPMAP, 0},
    VRD_MAP_TRAFO_ROWS("bumpmap", ROW_BUMPMAPTRAFO),
    {"material$bumpValue", K::FLOAT, util::ROW_BUMPVALUE, 0},
    {"material$colormap", K::URI, util::ROW_DIFFUSEMAP, 0},
    VRD_MAP_TRAFO_ROWS("colormap", ROW_COLORMAPTRAFO),
    {"material$color$a", K::FLOAT, util::ROW_OPACITY, 0},
    {"material$color$b", K::FLOAT, util::ROW_DIFFUSECOLOR, 2},
    {"material$color$g", K::FLOAT, util::ROW_DIFFUSECOLOR, 1},
    {"material$color$r", K::FLOAT, util::ROW_DIFFUSECOLOR, 0},
    {"material$color$rgb", K::COLOR_RGB, util::ROW_DIFFUSECOLOR, 0},
    {"material$dirtmap", K::URI, util::ROW_DIFFUSEMAP, 1},
    VRD_MAP_TRAFO_ROWS("dirtmap", ROW_DIRTMAPTRAFO),
    {"material$doubleSided", K::BOOL, util::ROW_DOUBLESIDED, 0},
    {"material$emissivemap", K::URI, util::ROW_EMISSIVEMAP, 0},
    VRD_MAP_TRAFO_ROWS("emissivemap", ROW_EMISSIVEMAPTRAFO),
    {"material$emissive$b", K::FLOAT, util::ROW_EMISSIVECOLOR, 2},
    {"material$emissive$g", K::FLOAT, util::ROW_EMISSIVECOLOR, 1},
    {"material$emissive$r", K::FLOAT, util::ROW_EMISSIVECOLOR, 0},
    {"material$metallic", K::FLOAT, util::ROW_METALLIC, 0},
    {"material$metallicmap", K::URI, util::ROW_METALLICMAP, 0},
    VRD_MAP_TRAFO_ROWS("metallicmap", ROW_METALLICMAPTRAFO),
    {"material$name", K::STRING, util::ROW_NAME, 0},
    {"material$normalmap", K::URI, util::ROW_NORMALMAP, 0},
    VRD_MAP_TRAFO_ROWS("normalmap", ROW_NORMALMAPTRAFO),
    {"material$occlusionmap", K::URI, util::ROW_OCCLUSIONMAP, 0},
    VRD_MAP_TRAFO_ROWS("occlusionmap", ROW_OCCLUSIONMAPTRAFO),
    {"material$opacity", K::FLOAT, util::ROW_OPACITY, 0},
    {"material$opacitymap", K::URI, util::ROW_OPACITYMAP, 0},
    {"material$opacitymap$cutoff", K::FLOAT, util::ROW_OPACITYMAP_CUTOFF, 0},
    {"material$opacitymap$mode", K::STRING, util::ROW_OPACITYMAP_MODE, 0},
    VRD_MAP_TRAFO_ROWS("opacitymap", ROW_OPACITYMAPTRAFO),
    {"material$reflectivity", K::FLOAT, util::ROW_REFLECTIVITY, 0},
    {"material$roughness", K::FLOAT, util::ROW_ROUGHNESS, 0},
    {"material$roughnessmap", K::URI, util::ROW_ROUGHNESSMAP, 0},
    VRD_MAP_TRAFO_ROWS("roughnessmap", ROW_ROUGHNESSMAPTRAFO),
    {"material$shader", K::SHADER, util::ROW_SHADER, 0},
    {"material$shininess", K::FLOAT, util::ROW_SHININESS, 0},
    {"material$specularmap", K::URI, util::ROW_SPECULARMAP, 0},
    VRD_MAP_TRAFO_ROWS("specularmap", ROW_SPECULARMAPTRAFO),
    {"material$specular$b", K::FLOAT, util::ROW_SPECULARCOLOR, 2},
    {"material$specular$g", K::FLOAT, util::ROW_SPECULARCOLOR, 1},
    {"material$specular$r", K::FLOAT, util::ROW_SPECULARCOLOR, 0},
}};

#undef VRD_MAP_TRAFO_ROWS

/// The material of the first mesh of the shape's geometry; the shape's own
/// when the geometry holds none.
const util::Material& geometryMaterial(const Shape& shape) {
  // Both a missing geometry and null mesh entries are tolerated; a geometry whose entries are all
  // null ends at the shape's own material. The result is a reference into the mesh or the shape,
  // so it must not outlive them.
  if (shape.mGeometry)
    for (const util::Mesh* mesh : shape.mGeometry->mMeshes)
      if (mesh != nullptr)
        return mesh->mMaterial;
  return shape.mMaterial;
}

/// The shape's material where its own values flag (key, element) as set,
/// else the geometry's. An element beyond the stored flags is not set.
const util::Material& chooseMaterial(const Shape& shape, uint64_t key, uint64_t element) {
  uint64_t count = 0;
  const uint8_t* flags = shape.mMaterial.getValues().findSetFlags(key, &count);
  // The choice is made per element, not per key. With flags {1, 0} on the diffuse map key,
  // colormap (element 0) comes from the shape and dirtmap (element 1) from the geometry. The bound
  // is tested before the flag is read.
  if (flags != nullptr && element < count && flags[element] == 1)
    return shape.mMaterial;
  return geometryMaterial(shape);
}

// Goes through the shape stack on each call instead of taking a shape, so the dependency is noted
// for each element read. There must be a current shape, as the top is dereferenced without a test.
const util::Material& materialFor(Processor& processor, uint64_t key, uint64_t element) {
  return chooseMaterial(*processor.mShapeStack.top(true), key, element);
}

// Translates the key row to its id at run time, because the ids are filled at start-up and are not
// compile-time constants. The same element both selects the material and indexes the value.
double floatElement(Processor& processor, std::size_t keyRow, uint64_t element) {
  const uint64_t key = util::BuiltinShaderKeyIds[keyRow];
  return materialFor(processor, key, element).getFloatItem(key, element);
}

/// Item \p item of \p key in the own values, else in the defaults, where
/// the run is long enough; null when neither holds it.
template <typename V>
const V* findItem(const util::Material& material,
                  const V* (util::detail::MaterialContainer::*find)(uint64_t, uint64_t*) const, uint64_t key,
                  uint64_t item) {
  uint64_t count = 0;
  const V* run = (material.getValues().*find)(key, &count);
  // An own run that is too short counts as not holding the item. With one own string and item 1,
  // the test 1 < 1 fails and the defaults are searched.
  if (run != nullptr && item < count)
    return run + item;
  // Reuses count for the second look-up. The null test below comes first, so a count left from the
  // own values has no effect when the defaults lack the key.
  run = (material.getDefaults().*find)(key, &count);
  return run != nullptr && item < count ? run + item : nullptr;
}

// Answers in two stages from one chosen material: the texture object is examined first, solely to
// recognise the unknown-texture placeholder, and otherwise the stored URI string is returned. The
// item is the map's position within its key.
GC::StringPtr textureURI(Processor& processor, std::size_t keyRow, uint64_t item) {
  const uint64_t key = util::BuiltinShaderKeyIds[keyRow];
  const util::Material& material = materialFor(processor, key, item);
  const auto* texture = findItem(material, &util::detail::MaterialContainer::findTextures, key, item);
  // The entry in the run can itself be null, so both the pointer to it and the entry are tested
  // before the name is read.
  if (texture != nullptr && *texture != nullptr && (*texture)->getName() == *getUnknownTextureText())
    return getUnknownTextureText();
  const std::wstring* uri = findItem(material, &util::detail::MaterialContainer::findStrings, key, item);
  // A missing URI becomes an empty string, so callers get a valid pointer in either case.
  return std::make_shared<std::wstring>(uri != nullptr ? *uri : std::wstring());
}

// The shader has its own set marker, mShaderSet, in place of per-element flags, so this query
// bypasses chooseMaterial.
GC::StringPtr shaderName(Processor& processor) {
  const Shape& shape = *processor.mShapeStack.top(true);
  const util::detail::MaterialContainer& own = shape.mMaterial.getValues();
  // The fallback reads the geometry material's own values; its defaults are not consulted here.
  const util::detail::MaterialContainer& chosen = own.mShaderSet != 0 ? own : geometryMaterial(shape).getValues();
  return std::make_shared<std::wstring>(chosen.mShader.getName());
}

// Turns one table row into a plain function. Kind, key row and element are template parameters, so
// the branch is settled at compile time and the handler carries no state. It takes no arguments
// from the call, and fills mFloat, mInt or mObject according to the kind.
template <MaterialQueryKind Kind, std::size_t KeyRow, uint64_t Element>
void answer(Processor& processor, BuiltinArguments&, BuiltinResult& result) {
  if constexpr (Kind == K::FLOAT) {
    result.mFloat = floatElement(processor, KeyRow, Element);
  } else if constexpr (Kind == K::BOOL) {
    const uint64_t key = util::BuiltinShaderKeyIds[KeyRow];
    result.mInt = materialFor(processor, key, Element).getBoolItem(key, Element) ? 1 : 0;
  } else if constexpr (Kind == K::URI) {
    result.mObject = textureURI(processor, KeyRow, Element);
  } else if constexpr (Kind == K::STRING) {
    const uint64_t key = util::BuiltinShaderKeyIds[KeyRow];
    result.mObject = std::make_shared<std::wstring>(materialFor(processor, key, Element).getStringItem(key, Element));
  } else if constexpr (Kind == K::SHADER) {
    result.mObject = shaderName(processor);
  } else {
    // COLOR_RGB is the remaining kind. The channels are fetched separately, so each picks its own
    // material: with flags {1, 0, 1} red and blue come from the shape and green from the geometry.
    const double r = floatElement(processor, KeyRow, 0);
    const double g = floatElement(processor, KeyRow, 1);
    const double b = floatElement(processor, KeyRow, 2);
    const std::string text = util::formatColorHex(r, g, b);
    // Widens the text character by character, which is enough for plain ASCII hex digits.
    result.mObject = std::make_shared<std::wstring>(text.begin(), text.end());
  }
}

// Expands the indices 0 to kMaterialQueryCount - 1 into one instance of answer per row, so handler
// i always belongs to kRows[i]. The install loop relies on this pairing.
template <std::size_t... I>
constexpr std::array<BuiltinHandler, kMaterialQueryCount> makeHandlers(std::index_sequence<I...>) {
  return {{&answer<kRows[I].mKind, kRows[I].mKeyRow, kRows[I].mElement>...}};
}

} // namespace

const std::array<MaterialQueryRow, kMaterialQueryCount>& getMaterialQueryRows() {
  return kRows;
}

// The string is created on the first call, and initialising a local static is thread-safe. Callers
// share this one object, so changing its text through the pointer would change it for everyone.
const std::shared_ptr<std::wstring>& getUnknownTextureText() {
  static const std::shared_ptr<std::wstring> text = std::make_shared<std::wstring>(L"builtin:unknowntexture.png");
  return text;
}

void installMaterialQueryRows(std::array<BuiltinHandler, kBuiltinCount>& rows) {
  // Built at compile time, so installing does no more than look up slots and copy handlers.
  static constexpr std::array<BuiltinHandler, kMaterialQueryCount> handlers =
      makeHandlers(std::make_index_sequence<kMaterialQueryCount>());
  for (std::size_t i = 0; i < kMaterialQueryCount; ++i) {
    // The type list is empty because these queries take no arguments.
    const uint32_t index = BuiltinDispatch::findRow(kRows[i].mName, "");
    // Tested before the write, since kBuiltinCount is one past the last slot. Rows handled before
    // a failing one stay installed.
    if (index == kBuiltinCount)
      throw std::logic_error(std::string("no builtin row ") + kRows[i].mName + "()");
    rows[index] = handlers[i];
  }
}
