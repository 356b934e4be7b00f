//===- core/materials/MaterialStringForm.cpp - Materials as name/value texts ===//
#include "core/materials/MaterialStringForm.h"

#include "core/materials/MaterialAttributeTable.h"
#include "util/BuiltinShaderKeyTable.h"
#include "util/format/FloatString.h"

namespace vrd {

namespace {

// Turns a material into a flat list of texts, each name followed by its value. The build step
// sorts the attribute table by type into parallel name and key lists; materialToSRLStrings picks
// positions from those lists, fetches the values from the material in one call and pairs them with
// the names again. Both work on this one process-wide catalogue, so the build must come first. The
// object is never deleted, which keeps it usable during static destruction.
MaterialStringFormCatalog& catalog() {
  static auto* instance = new MaterialStringFormCatalog();
  return *instance;
}

SharedText makeText(const std::wstring& text) {
  return std::make_shared<std::wstring>(text);
}

// The comparisons are exact, and -0.0 equals 0.0, so negative zero also gets the shared zero text;
// 0.5 gets a new text of its own.
SharedText floatText(const MaterialStringFormCatalog& c, double value) {
  if (value == 0.0)
    return c.mZero;
  if (value == 1.0)
    return c.mOne;
  std::wstring text;
  util::appendFloatString(text, value);
  return makeText(text);
}

SharedText stringText(const MaterialStringFormCatalog& c, const std::wstring& value) {
  return value.empty() ? c.mEmpty : makeText(value);
}

// Keeps the order of the positions, so that results can be matched by index later. Each position
// must be below all.size(); nothing checks it here.
template <typename T> std::vector<T> pick(const std::vector<T>& all, const std::vector<size_t>& positions) {
  std::vector<T> chosen;
  chosen.reserve(positions.size());
  for (size_t p : positions)
    chosen.push_back(all[p]);
  return chosen;
}

std::vector<size_t> everyPosition(size_t count) {
  std::vector<size_t> positions(count);
  for (size_t i = 0; i < count; ++i)
    positions[i] = i;
  return positions;
}

} // namespace

const MaterialStringFormCatalog& getMaterialStringFormCatalog() {
  return catalog();
}

void buildMaterialStringFormCatalog() {
  MaterialStringFormCatalog& c = catalog();
  for (size_t r = 0; r < MATERIAL_ATTRIBUTE_ROW_COUNT; ++r) {
    // The alpha row shares its key with "opacity" and would list the same value twice. The shader
    // row is left out because the shader name is no keyed value: collectValues returns it
    // separately and it is appended last.
    if (r == ATTRIBUTE_ROW_COLOR_A || r == ATTRIBUTE_ROW_SHADER)
      continue;
    const MaterialAttributeRow& row = MaterialAttributeTable[r];
    const SharedText name = makeText(row.mName);
    // The ids are assigned while the built-in shader adds its keys, so this must run after that
    // step.
    const uint64_t key = util::BuiltinShaderKeyIds[row.mKeyRow];
    // Each case appends to a name list and its key list together; the two must stay equally long,
    // since one position indexes both.
    switch (row.mType) {
    case util::BKT_FLOAT:
      c.mFloatNames.push_back(name);
      c.mFloatKeys.push_back(key);
      break;
    case util::BKT_FLOAT_ARRAY:
      c.mItemNames.push_back(name);
      c.mItems.emplace_back(key, row.mElement);
      break;
    case util::BKT_BOOL:
      c.mBoolNames.push_back(name);
      c.mBoolKeys.push_back(key);
      break;
    case util::BKT_STRING:
      c.mStringNames.push_back(name);
      c.mStringKeys.push_back(key);
      break;
    case util::BKT_TEXTURE_ARRAY:
      c.mTextureNames.push_back(name);
      c.mTextureItems.emplace_back(key, row.mElement);
      break;
    default: break;
    }
  }
  c.mShaderName = makeText(L"shader");
  // Formatted by the same function as other numbers, so the shared texts cannot differ in style
  // from the rest.
  std::wstring zero, one;
  util::appendFloatString(zero, 0.0);
  util::appendFloatString(one, 1.0);
  c.mZero = makeText(zero);
  c.mOne = makeText(one);
  c.mTrue = makeText(L"true");
  c.mFalse = makeText(L"false");
  c.mEmpty = makeText(L"");
}

void materialToSRLStrings(const util::Material& material, bool setOnly, std::vector<SharedText>& out) {
  const MaterialStringFormCatalog& c = catalog();
  std::vector<size_t> floatSet, itemSet, boolSet, stringSet, textureSet;
  bool withShader = true;
  if (setOnly) {
    // The five lists receive positions in the catalogue lists, not key ids; the return value tells
    // whether the shader is listed too.
    withShader = material.collectSetKeys(c.mFloatKeys, c.mItems, c.mBoolKeys, c.mStringKeys, c.mTextureItems, floatSet,
                                         itemSet, boolSet, stringSet, textureSet) != 0;
  } else {
    floatSet = everyPosition(c.mFloatKeys.size());
    itemSet = everyPosition(c.mItems.size());
    boolSet = everyPosition(c.mBoolKeys.size());
    stringSet = everyPosition(c.mStringKeys.size());
    textureSet = everyPosition(c.mTextureItems.size());
  }

  std::vector<double> floats, items;
  std::vector<uint8_t> bools;
  std::vector<std::wstring> strings, uris;
  // Texture items read as their URIs, which the texture key keeps as strings.
  const std::wstring shaderName = material.collectValues(
      pick(c.mFloatKeys, floatSet), pick(c.mItems, itemSet), pick(c.mBoolKeys, boolSet), pick(c.mStringKeys, stringSet),
      pick(c.mTextureItems, textureSet), floats, items, bools, strings, uris);

  out.clear();
  out.reserve(2 * (floatSet.size() + itemSet.size() + boolSet.size() + stringSet.size() + textureSet.size() +
                   (withShader ? 1 : 0)));
  // Here i counts the fetched values and floatSet[i] is the catalogue position. With floatSet {2,
  // 5}, i = 1 pairs mFloatNames[5] with floats[1]. The loops below work alike.
  for (size_t i = 0; i < floatSet.size(); ++i) {
    out.push_back(c.mFloatNames[floatSet[i]]);
    out.push_back(floatText(c, floats[i]));
  }
  for (size_t i = 0; i < itemSet.size(); ++i) {
    out.push_back(c.mItemNames[itemSet[i]]);
    out.push_back(floatText(c, items[i]));
  }
  for (size_t i = 0; i < boolSet.size(); ++i) {
    out.push_back(c.mBoolNames[boolSet[i]]);
    out.push_back(bools[i] != 0 ? c.mTrue : c.mFalse);
  }
  for (size_t i = 0; i < stringSet.size(); ++i) {
    out.push_back(c.mStringNames[stringSet[i]]);
    out.push_back(stringText(c, strings[i]));
  }
  for (size_t i = 0; i < textureSet.size(); ++i) {
    out.push_back(c.mTextureNames[textureSet[i]]);
    out.push_back(stringText(c, uris[i]));
  }
  if (withShader) {
    out.push_back(c.mShaderName);
    out.push_back(stringText(c, shaderName));
  }
}

} // namespace vrd
