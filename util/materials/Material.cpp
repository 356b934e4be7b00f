//===- util/materials/Material.cpp - Interned material values -------------===//
#include "util/Material.h"

#include "util/BuiltinShaderKeyTable.h"
#include "util/LegacyTextures.h"

#include "util/RuntimeErrorST.h"
#include "util/SimpleTexture.h"

#include <mutex>
#include <stdexcept>

namespace util {

// Both members are handles to interned value sets. The defaults are taken once, here: a material
// built before installDefaultValueSet runs goes on reading the earlier defaults, and copies take
// over the handle of their source.
Material::Material(const Shader& shader)
    : mValues(detail::MaterialContainer(shader)), mDefaults(detail::getDefaultValueSet()) {}

Material::Material(const Material& other) = default;

Material& Material::operator=(const Material& other) = default;

Material::~Material() = default;

// Each handle borrows only from an equal one, so no value read through this material changes. The
// two are tested apart: materials with different values may still share their defaults.
void Material::borrowShared(const Material& keeper) {
  if (mValues == keeper.mValues)
    mValues.borrow(keeper.mValues);
  if (mDefaults == keeper.mDefaults)
    mDefaults.borrow(keeper.mDefaults);
}

// Every setter goes through here. The change is made on a private copy, which is then interned, so
// other materials holding the old set do not see it. If the change throws, mValues is still the
// old handle and the material is unchanged. During the change mValues still shows the old state,
// which putArray relies on for the shader's key counts.
template <typename F> void Material::write(F&& change) {
  detail::MaterialContainer values(mValues.get());
  change(values);
  mValues = detail::MaterialHandle(values);
}

void Material::setValues(const detail::MaterialContainer& values) {
  mValues = detail::MaterialHandle(values);
}

// Own values hide the defaults as a whole run here and in the find methods below: a key present
// with one element answers that run, even if the default run is longer. The pointer leads into the
// value set, so it must not be kept across a write to this material, which may release that set.
const uint8_t* Material::findBool(uint64_t key) const {
  const uint8_t* value = mValues->findBools(key);
  return value != nullptr ? value : mDefaults->findBools(key);
}

const double* Material::getFloatPtr(uint64_t key) const {
  return findFloats(key);
}

const std::wstring* Material::getStringPtr(uint64_t key) const {
  return findStrings(key);
}

// The count belongs to whichever run is returned. A caller that indexes past the first element has
// to pass count and check against it, since an own run may be shorter than the default one.
const double* Material::findFloats(uint64_t key, uint64_t* count) const {
  const double* values = mValues->findFloats(key, count);
  return values != nullptr ? values : mDefaults->findFloats(key, count);
}

const std::wstring* Material::findStrings(uint64_t key, uint64_t* count) const {
  const std::wstring* values = mValues->findStrings(key, count);
  return values != nullptr ? values : mDefaults->findStrings(key, count);
}

const std::shared_ptr<const Texture>* Material::findTextures(uint64_t key, uint64_t* count) const {
  const std::shared_ptr<const Texture>* values = mValues->findTextures(key, count);
  return values != nullptr ? values : mDefaults->findTextures(key, count);
}

// Element \p index of a key's run in the own values, else in the defaults; null
// when neither run reaches that far.
template <typename V, typename Find>
static const V* findItem(const detail::MaterialContainer& values, const detail::MaterialContainer& defaults, Find find,
                         uint64_t key, uint64_t index) {
  // The fallback is decided per element, unlike in findFloats. With an own run of 1 element and a
  // default run of 3, index 0 comes from the own values, index 2 from the defaults, and index 3
  // gives null.
  uint64_t count = 0;
  const V* run = (values.*find)(key, &count);
  if (run != nullptr && index < count)
    return run + index;
  run = (defaults.*find)(key, &count);
  return run != nullptr && index < count ? run + index : nullptr;
}

// Written out rather than through findItem: the named float getters are the
// hottest material reads.
double Material::getFloatItem(uint64_t key, uint64_t index) const {
  uint64_t count = 0;
  const double* run = mValues->findFloats(key, &count);
  if (run != nullptr && index < count)
    return run[index];
  run = mDefaults->findFloats(key, &count);
  return run != nullptr && index < count ? run[index] : 0.0;
}

// Any non-zero byte reads as true, which matters because setBoolByte can store values other than 0
// and 1. A missing element reads as false.
bool Material::getBoolItem(uint64_t key, uint64_t index) const {
  const uint8_t* value =
      findItem<uint8_t>(mValues.get(), mDefaults.get(), &detail::MaterialContainer::findBools, key, index);
  return value != nullptr && *value != 0;
}

// A missing element yields a static empty string, so the reference is valid in that case too.
// Otherwise it points into the value set and must not be used after this material is written.
const std::wstring& Material::getStringItem(uint64_t key, uint64_t index) const {
  static const std::wstring empty;
  const std::wstring* value =
      findItem<std::wstring>(mValues.get(), mDefaults.get(), &detail::MaterialContainer::findStrings, key, index);
  return value != nullptr ? *value : empty;
}

// Defines a getter and a setter overload of the same name for one element of a key. The getter
// answers 0.0 when neither own values nor defaults reach the element. The setter goes through
// setFloatArrayItem, so the key's other elements keep the values they had.
#define UTIL_DEFINE_ITEM_ACCESSORS(X, id, row, element)                                                                \
  double Material::id() const {                                                                                        \
    return getFloatItem(BuiltinShaderKeyIds[ROW_##row], element);                                                      \
  }                                                                                                                    \
  void Material::id(double value) {                                                                                    \
    setFloatArrayItem(BuiltinShaderKeyIds[ROW_##row], element, value);                                                 \
  }
// Defines a setter only, and it writes through setFloat, which hands the key a single value at
// element 0 rather than one chosen element.
#define UTIL_DEFINE_VALUE_SETTER(X, id, row)                                                                           \
  void Material::id(double value) {                                                                                    \
    setFloat(BuiltinShaderKeyIds[ROW_##row], value);                                                                   \
  }
// Expands to the member definitions for the listed float attributes; the macros are undefined
// right after, so they exist for this one expansion.
VRDX_BUILTIN_MATERIAL_FLOAT_ATTRIBUTES(UTIL_DEFINE_ITEM_ACCESSORS, UTIL_DEFINE_VALUE_SETTER, _)
#undef UTIL_DEFINE_VALUE_SETTER
#undef UTIL_DEFINE_ITEM_ACCESSORS

// A run of three elements, so that a caller may read all of them.
static const double* findColor(const detail::MaterialContainer& values, const detail::MaterialContainer& defaults,
                               size_t row) {
  // Asking for element 2 proves that the run has at least three elements, and stepping back by 2
  // gives its start. An own run with only 1 or 2 elements is passed over for the defaults, so the
  // three components always come from one run. Null means that neither run is long enough.
  const double* last =
      findItem<double>(values, defaults, &detail::MaterialContainer::findFloats, BuiltinShaderKeyIds[row], 2);
  return last != nullptr ? last - 2 : nullptr;
}

const double* Material::ambientColor() const {
  return findColor(mValues.get(), mDefaults.get(), ROW_AMBIENTCOLOR);
}
const double* Material::diffuseColor() const {
  return findColor(mValues.get(), mDefaults.get(), ROW_DIFFUSECOLOR);
}
const double* Material::emissiveColor() const {
  return findColor(mValues.get(), mDefaults.get(), ROW_EMISSIVECOLOR);
}
const double* Material::specularColor() const {
  return findColor(mValues.get(), mDefaults.get(), ROW_SPECULARCOLOR);
}

// Goes through putArray, so the vector may be shorter or longer than the key's element count.
void Material::diffuseColor(const std::vector<double>& values) {
  setFloatArray(BuiltinShaderKeyIds[ROW_DIFFUSECOLOR], values);
}

void Material::doubleSided(bool value) {
  setBool(BuiltinShaderKeyIds[ROW_DOUBLESIDED], value);
}

void Material::name(const std::wstring& value) {
  setString(BuiltinShaderKeyIds[ROW_NAME], value);
}

// Stores the byte as given, while setBool reduces its argument to 0 or 1. Bytes 1 and 2 both read
// as true in getBoolItem but are different stored values.
void Material::setBoolByte(uint64_t key, uint8_t value) {
  write([&](detail::MaterialContainer& values) { values.setBool(key, value); });
}

void Material::setInt(uint64_t key, int32_t value) {
  write([&](detail::MaterialContainer& values) { values.setInt(key, value); });
}

// Writers never store an empty texture pointer: readers would dereference it.
static const std::shared_ptr<const Texture>& orEmpty(const std::shared_ptr<const Texture>& texture) {
  return texture != nullptr ? texture : Material::getEmptyTexture();
}

// The texture and its URI live under the same key id in two separate maps. Both are written in one
// change, so no interned set holds the new texture with the old URI.
void Material::setTexture(uint64_t key, const std::shared_ptr<const Texture>& texture, const std::wstring& uri) {
  write([&](detail::MaterialContainer& values) {
    values.setTexture(key, orEmpty(texture));
    values.setString(key, uri);
  });
}

// Only the pointer is stored; what it points to is neither copied nor freed here.
void Material::setBlindData(const std::wstring& name, void* value) {
  write([&](detail::MaterialContainer& values) { values.setBlindData(name, value); });
}

void Material::setIntArray(uint64_t key, const std::vector<int32_t>& values) {
  write([&](detail::MaterialContainer& target) { putArray(target, key, values, int32_t{0}); });
}

void Material::setStringArray(uint64_t key, const std::vector<std::wstring>& values) {
  write([&](detail::MaterialContainer& target) { putArray(target, key, values, std::wstring()); });
}

void Material::setBool(uint64_t key, bool value) {
  write([&](detail::MaterialContainer& values) { values.setBool(key, value ? 1 : 0); });
}

void Material::setFloat(uint64_t key, double value) {
  write([&](detail::MaterialContainer& values) { values.setFloat(key, value); });
}

void Material::setString(uint64_t key, const std::wstring& value) {
  write([&](detail::MaterialContainer& values) { values.setString(key, value); });
}

// The mode is checked before anything is written, so an illegal one throws and leaves the material
// as it was. The comparison is exact: "Blend" is refused.
void Material::opacitymap_mode(const std::wstring& mode) {
  if (mode != L"blend" && mode != L"mask" && mode != L"opaque")
    throw std::runtime_error("illegal value");
  setString(BuiltinShaderKeyIds[ROW_OPACITYMAP_MODE], mode);
}

void Material::shader(const std::wstring& name) {
  // These lines assign members directly instead of using a container setter, so the hash has to be
  // refreshed by hand before write interns the copy. mShaderSet = 1 is what lets applyOverrides
  // carry this shader over to another material.
  write([&](detail::MaterialContainer& values) {
    values.mShader.setName(name);
    values.mShaderSet = 1;
    values.updateHash();
  });
}

// The array is fitted to the element count the shader gives the key. For a count of 3 and a stored
// run {0.1, 0.2, 0.3}, passing {0.5} stores {0.5, 0.2, 0.3}; with no stored run it stores {0.5, 0,
// 0}, and a fourth value would be dropped. Defaults are not consulted, and all elements end up
// flagged as set.
void Material::setFloatArray(uint64_t key, const std::vector<double>& values) {
  write([&](detail::MaterialContainer& target) { putArray(target, key, values, 0.0); });
}

void Material::setBoolArray(uint64_t key, const std::vector<uint8_t>& values) {
  write([&](detail::MaterialContainer& target) { putArray(target, key, values, uint8_t{0}); });
}

void Material::setTextureArray(uint64_t key, const std::vector<std::shared_ptr<const Texture>>& textures,
                               const std::vector<std::wstring>& uris) {
  // Works on a copy because the caller's vector is const and null entries have to be replaced
  // before they reach the value set.
  std::vector<std::shared_ptr<const Texture>> stored(textures);
  for (auto& texture : stored)
    texture = orEmpty(texture);
  write([&](detail::MaterialContainer& target) {
    // Textures and URIs are fitted separately, so the two vectors may differ in length: surplus
    // textures keep their stored URI or get an empty one.
    putArray(target, key, stored, getEmptyTexture());
    putArray(target, key, uris, std::wstring());
  });
}

// Writes one element and keeps the rest readable as before. Once the key exists in the own values
// its run hides the default run in findFloats, so the defaults are copied in first. The shader
// must know the key and the index must be within its run, otherwise writeItem throws and nothing
// is changed.
void Material::setFloatArrayItem(uint64_t key, uint64_t index, double value) {
  write([&](detail::MaterialContainer& target) {
    uint64_t count = 0;
    // The defaults are wanted only while the key has no own run; copying them later would
    // overwrite values already set.
    const double* defaults = target.findFloats(key) == nullptr ? mDefaults->findFloats(key, &count) : nullptr;
    // Flag 0 marks the copied elements as not set, so applyOverrides does not push them onto a
    // present key. This must precede setFloatItem: with defaults {1, 1, 1}, index 1 and value 0.5
    // the run becomes {1, 0.5, 1} with only element 1 flagged by this call. The other order would
    // lose the 0.5.
    if (defaults != nullptr)
      target.setFloats(key, defaults, count, 0);
    target.setFloatItem(key, index, value, &mDefaults.get());
  });
}

// The same scheme as setFloatArrayItem, applied first to the texture and then to its URI.
void Material::setTextureArrayItem(uint64_t key, uint64_t index, const std::shared_ptr<const Texture>& texture,
                                   const std::wstring& uri) {
  write([&](detail::MaterialContainer& target) {
    uint64_t count = 0;
    const auto* textures = target.findTextures(key) == nullptr ? mDefaults->findTextures(key, &count) : nullptr;
    if (textures != nullptr)
      target.setTextures(key, textures, count, 0);
    target.setTextureItem(key, index, orEmpty(texture), &mDefaults.get());
    // Set flags are kept per key, not per map, so the texture and the URI share them. Copying
    // default URIs writes 0 over the flags, including the one just set for the texture;
    // setStringItem afterwards sets the flag at index to 1 again.
    const std::wstring* uris = target.findStrings(key) == nullptr ? mDefaults->findStrings(key, &count) : nullptr;
    if (uris != nullptr)
      target.setStrings(key, uris, count, 0);
    target.setStringItem(key, index, uri, &mDefaults.get());
  });
}

// Held through a pointer that is never freed, so the reference stays usable while static objects
// are destroyed at exit. All materials share this one object, and it also serves as the padding in
// setTextureArray.
const std::shared_ptr<const Texture>& Material::getEmptyTexture() {
  static const auto* empty = new std::shared_ptr<const Texture>(std::make_shared<const SimpleTexture>());
  return *empty;
}

// Clearing stores the empty texture and an empty URI rather than removing the key. The element is
// flagged as set, so a cleared texture also overrides when this set is merged into another.
void Material::clearTextureItem(uint64_t key, uint64_t index) {
  setTextureArrayItem(key, index, getEmptyTexture(), std::wstring());
}

void Material::removeNonColormapTextures() {
  // The reference is to a static vector, not to the value set, so it stays valid although each
  // clearTextureItem call replaces mValues.
  const std::vector<uint64_t>& ids = getKeyIds(mValues.get());
  // Starts at 1 to spare the colormap in slot 0. Slot 2, the dirtmap, uses the same key but
  // element 1, so clearing it leaves element 0 alone.
  for (size_t slot = 1; slot < LEGACY_TEXTURE_SLOT_COUNT; ++slot) {
    const LegacyTextureSlot& s = getLegacyTextureSlot(slot);
    clearTextureItem(ids[s.textureKey], s.element);
  }
}

// Builds exactly n elements, taking each from the first source that reaches it: the new values,
// then the run stored in the target, then the pad. The result goes to a separate vector, so the
// stored run can be read while the new one is put together.
template <typename V>
static void fitArray(const detail::MaterialContainer::Map<uint64_t, V>& targetMap, uint64_t key, uint64_t n,
                     const std::vector<V>& values, const V& pad, std::vector<V>& out) {
  uint64_t stored = 0;
  // When the key is absent, stored is forced to 0, so the loop cannot index the null pointer.
  const V* current = targetMap.find(key, &stored);
  if (current == nullptr)
    stored = 0;
  out.resize(n);
  for (uint64_t i = 0; i < n; ++i) {
    if (i < values.size())
      out[i] = values[i];
    else if (stored > values.size() && i < stored)
      out[i] = current[i];
    else
      out[i] = pad;
  }
}

// The putArray overloads differ only in the map they fit against and the setter they call.
// getShaderKeyCount throws for a key the shader does not have, before the target is touched.
void Material::putArray(detail::MaterialContainer& target, uint64_t key, const std::vector<uint8_t>& values,
                        uint8_t pad) const {
  std::vector<uint8_t> out;
  fitArray(*target.mBools, key, mValues->getShaderKeyCount(key), values, pad, out);
  target.setBools(key, out.data(), out.size());
}

void Material::putArray(detail::MaterialContainer& target, uint64_t key, const std::vector<int32_t>& values,
                        int32_t pad) const {
  std::vector<int32_t> out;
  fitArray(*target.mInts, key, mValues->getShaderKeyCount(key), values, pad, out);
  target.setInts(key, out.data(), out.size());
}

void Material::putArray(detail::MaterialContainer& target, uint64_t key, const std::vector<double>& values,
                        double pad) const {
  std::vector<double> out;
  fitArray(*target.mFloats, key, mValues->getShaderKeyCount(key), values, pad, out);
  target.setFloats(key, out.data(), out.size(), 1);
}

void Material::putArray(detail::MaterialContainer& target, uint64_t key, const std::vector<std::wstring>& values,
                        const std::wstring& pad) const {
  std::vector<std::wstring> out;
  fitArray(*target.mStrings, key, mValues->getShaderKeyCount(key), values, pad, out);
  target.setStrings(key, out.data(), out.size(), 1);
}

void Material::putArray(detail::MaterialContainer& target, uint64_t key,
                        const std::vector<std::shared_ptr<const Texture>>& values,
                        const std::shared_ptr<const Texture>& pad) const {
  std::vector<std::shared_ptr<const Texture>> out;
  fitArray(*target.mTextures, key, mValues->getShaderKeyCount(key), values, pad, out);
  target.setTextures(key, out.data(), out.size(), 1);
}

// Overrides win over the base, which itself stays unchanged because the result is a separate
// material. The result keeps the defaults of the base; those of the overrides play no part.
Material Material::withOverrides(const Material& base, const detail::MaterialContainer& overrides) {
  const bool noValues = overrides.mBools->empty() && overrides.mInts->empty() && overrides.mFloats->empty() &&
                        overrides.mStrings->empty() && overrides.mTextures->empty() && overrides.mBlindData->empty();
  // With no values to merge and the same shader, the base is returned as it is, which spares
  // copying and interning a set.
  if (noValues && overrides.mShader == base.mValues->mShader)
    return base;
  Material result(base);
  result.write([&](detail::MaterialContainer& values) { values.applyOverrides(overrides); });
  return result;
}

// The element at \p index of a key (own values, then defaults).
template <typename V, typename Find> static const V& lookUpItem(Find find, uint64_t key, uint64_t index) {
  uint64_t count = 0;
  const V* values = find(key, &count);
  if (values == nullptr)
    throw std::invalid_argument("invalid shader key index");
  if (index >= count)
    throw std::invalid_argument("invalid shader key element index");
  return values[index];
}

// Reads many values in one call and returns the shader's name. Each output vector is cleared and
// filled in the order of its request list, so output i answers request i. A missing key or element
// throws, which leaves the vectors handled so far filled and the later ones untouched.
std::wstring Material::collectValues(const std::vector<uint64_t>& floatKeys,
                                     const std::vector<std::pair<uint64_t, uint64_t>>& floatItems,
                                     const std::vector<uint64_t>& boolKeys, const std::vector<uint64_t>& stringKeys,
                                     const std::vector<std::pair<uint64_t, uint64_t>>& stringItems,
                                     std::vector<double>& floatValues, std::vector<double>& floatItemValues,
                                     std::vector<uint8_t>& boolValues, std::vector<std::wstring>& stringValues,
                                     std::vector<std::wstring>& stringItemValues) const {
  const auto floats = [this](uint64_t key, uint64_t* count) { return findFloats(key, count); };
  const auto strings = [this](uint64_t key, uint64_t* count) { return findStrings(key, count); };
  // Spelled out here because findBool gives no count, and lookUpItem needs one for its range
  // check.
  const auto bools = [this](uint64_t key, uint64_t* count) {
    const uint8_t* values = mValues->findBools(key, count);
    return values != nullptr ? values : mDefaults->findBools(key, count);
  };
  floatValues.clear();
  for (const uint64_t key : floatKeys)
    floatValues.push_back(lookUpItem<double>(floats, key, 0));
  floatItemValues.clear();
  for (const auto& [key, index] : floatItems)
    floatItemValues.push_back(lookUpItem<double>(floats, key, index));
  boolValues.clear();
  for (const uint64_t key : boolKeys)
    boolValues.push_back(lookUpItem<uint8_t>(bools, key, 0));
  stringValues.clear();
  for (const uint64_t key : stringKeys)
    stringValues.push_back(lookUpItem<std::wstring>(strings, key, 0));
  stringItemValues.clear();
  for (const auto& [key, index] : stringItems)
    stringItemValues.push_back(lookUpItem<std::wstring>(strings, key, index));
  return mValues->mShader.getName();
}

// Reports which of the requested keys are flagged as set in the own values; defaults are not
// looked at. The outputs hold positions in the request lists, not key ids: for keys {7, 9, 12}
// with only 9 set, the result is {1}. The return value tells whether the shader itself was set.
uint8_t Material::collectSetKeys(const std::vector<uint64_t>& floatKeys,
                                 const std::vector<std::pair<uint64_t, uint64_t>>& floatItems,
                                 const std::vector<uint64_t>& boolKeys, const std::vector<uint64_t>& stringKeys,
                                 const std::vector<std::pair<uint64_t, uint64_t>>& stringItems,
                                 std::vector<size_t>& floatSet, std::vector<size_t>& floatItemSet,
                                 std::vector<size_t>& boolSet, std::vector<size_t>& stringSet,
                                 std::vector<size_t>& stringItemSet) const {
  const detail::MaterialContainer& values = mValues.get();
  const auto isSet = [&values](uint64_t key, uint64_t index) {
    uint64_t count = 0;
    const uint8_t* flags = values.findSetFlags(key, &count);
    // A present key is not enough: elements copied from the defaults carry flag 0 and are not
    // reported.
    return flags != nullptr && index < count && flags[index] == 1;
  };
  const auto collectKeys = [&isSet](const std::vector<uint64_t>& keys, std::vector<size_t>& positions) {
    positions.clear();
    for (size_t i = 0; i < keys.size(); ++i)
      if (isSet(keys[i], 0))
        positions.push_back(i);
  };
  const auto collectItems = [&isSet](const std::vector<std::pair<uint64_t, uint64_t>>& items,
                                     std::vector<size_t>& positions) {
    positions.clear();
    for (size_t i = 0; i < items.size(); ++i)
      if (isSet(items[i].first, items[i].second))
        positions.push_back(i);
  };
  collectKeys(floatKeys, floatSet);
  collectItems(floatItems, floatItemSet);
  collectKeys(boolKeys, boolSet);
  collectKeys(stringKeys, stringSet);
  collectItems(stringItems, stringItemSet);
  return values.mShaderSet;
}

// Maps the KEY_ constants to shader key ids. The names are resolved once, with the shader of the
// first caller; later calls ignore their argument and get the same vector. Callers therefore
// depend on these names having the same ids in the shaders they use.
const std::vector<uint64_t>& Material::getKeyIds(const detail::MaterialContainer& values) {
  // The position of a name is the value of its KEY_ constant, so the list and the constants have
  // to change together.
  static const wchar_t* const names[KEY_ID_COUNT] = {L"name",
                                                     L"diffuseMap",
                                                     L"bumpMap",
                                                     L"specularMap",
                                                     L"opacityMap",
                                                     L"normalMap",
                                                     L"colormapTrafo",
                                                     L"bumpmapTrafo",
                                                     L"dirtmapTrafo",
                                                     L"specularmapTrafo",
                                                     L"opacitymapTrafo",
                                                     L"normalmapTrafo",
                                                     L"ambientColor",
                                                     L"diffuseColor",
                                                     L"specularColor",
                                                     L"opacity",
                                                     L"shininess",
                                                     L"reflectivity",
                                                     L"bumpValue",
                                                     L"metallic",
                                                     L"roughness",
                                                     L"emissiveColor",
                                                     L"emissiveMap",
                                                     L"metallicMap",
                                                     L"roughnessMap",
                                                     L"occlusionMap",
                                                     L"emissivemapTrafo",
                                                     L"metallicmapTrafo",
                                                     L"roughnessmapTrafo",
                                                     L"occlusionmapTrafo",
                                                     L"opacityMap.mode",
                                                     L"opacityMap.cutoff",
                                                     L"doubleSided"};
  static std::vector<uint64_t> ids;
  static std::once_flag once;
  // A throw leaves the flag unset, so the next call tries again.
  std::call_once(once, [&values] {
    // Filled on the side and moved into ids at the end, so a throw halfway leaves ids empty
    // instead of partly filled for the retry.
    std::vector<uint64_t> resolved;
    for (const wchar_t* name : names)
      resolved.push_back(values.mShader.getKeyIndex(name));
    ids = std::move(resolved);
  });
  return ids;
}

} // namespace util
