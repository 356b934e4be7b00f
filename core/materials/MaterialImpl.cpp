//===- core/materials/MaterialImpl.cpp - The implementation of vrdx::Material ===//
#include "core/materials/MaterialImpl.h"

#include "core/materials/CoreShader.h"
#include "core/textures/TextureImpl.h"
#include "core/textures/UnknownKeyMessage.h"
#include "util/BuiltinShaderKeyTable.h"
#include "util/StringConversion.h"

#include <set>
#include <stdexcept>
#include <typeinfo>

namespace vrdx {

using util::BuiltinShaderKeyIds;

// Key function: the one type_info of vrdx::Material lives in the core.
Material::~Material() = default;

// Gives the constructor the util::Shader behind a public shader object. A null pointer and a
// shader of another class both fail the cast, so the constructor throws before any member is set.
static const util::Shader& coreShaderOf(const std::shared_ptr<Shader>& shader) {
  const auto* core = dynamic_cast<const CoreShader*>(shader.get());
  if (core == nullptr)
    throw std::invalid_argument("a material needs a shader made by the core");
  return core->getShader();
}

MaterialImpl::MaterialImpl()
    : mMaterial(util::Shader(util::Shader::getDefaultShader())),
      mShaderObject(std::make_shared<CoreShader>(util::Shader::getDefaultShader())) {}

// The caller's shader object is kept as it is, so getShader answers the very pointer passed in.
MaterialImpl::MaterialImpl(const std::shared_ptr<Shader>& shader)
    : mMaterial(coreShaderOf(shader)), mShaderObject(shader) {}

// Only a util::Shader is at hand here, so a new CoreShader is wrapped around it. Two materials
// made from the same values thus answer different objects from getShader.
MaterialImpl::MaterialImpl(const util::Material& material)
    : mMaterial(material), mShaderObject(std::make_shared<CoreShader>(material.getValues().mShader)) {}

// The caller's caches are read under its mutex: it may be shared already.
MaterialImpl::MaterialImpl(const MaterialImpl& other)
    : Material(other), AttributableSetter(other), BuiltinMaterialAttributesBuilder(other), mMaterial(other.mMaterial),
      mShaderObject(other.mShaderObject) {
  std::lock_guard<std::mutex> lock(other.mCacheMutex);
  // Texture entries are shared pointers, so for keys already read the copy answers the same
  // texture objects as its source. Caches not listed here are filled again on demand.
  mKeyNames = other.mKeyNames;
  mTextureCache = other.mTextureCache;
  mTextureArrayCache = other.mTextureArrayCache;
}

MaterialImpl::~MaterialImpl() = default;

// Turns a key name into the index that addresses it in the own values and in the defaults alike.
// It takes no lock, so it may be called while mCacheMutex is held.
uint64_t MaterialImpl::resolveKey(const std::wstring& key) const {
  return mMaterial.getValues().mShader.getKeyIndex(key);
}

// Lists the built-in keys first, then the shader's other keys. With built-ins a and b and shader
// keys b and c the result is a, b, c.
const std::vector<std::wstring>& MaterialImpl::getKeys() const {
  std::lock_guard<std::mutex> lock(mCacheMutex);
  // An empty list means not yet filled. Once filled it is not changed again, which keeps the
  // returned reference usable after the lock is released.
  if (mKeyNames.empty()) {
    fillBuiltinKeys(mKeyNames);
    // A copy of the built-in names taken before the loop, since the loop appends to the vector it
    // was made from.
    const std::set<std::wstring> builtin(mKeyNames.begin(), mKeyNames.end());
    for (std::wstring& name : mMaterial.getValues().mShader.getKeyNames())
      if (builtin.count(name) == 0)
        mKeyNames.push_back(std::move(name));
  }
  return mKeyNames;
}

// A built-in key counts as present whatever the shader defines.
bool MaterialImpl::hasKey(const std::wstring& key) const {
  return getBuiltinType(key) != vrd::Attributable::PT_UNDEFINED || mMaterial.getValues().mShader.hasKey(key);
}

// The built-in type wins when a name is both a built-in and a shader key, the same precedence that
// getBool, getFloat and getString use.
uint8_t MaterialImpl::getType(const std::wstring& key) const {
  const vrd::Attributable::PrimitiveType builtin = getBuiltinType(key);
  if (builtin != vrd::Attributable::PT_UNDEFINED)
    return static_cast<uint8_t>(builtin);
  const uint64_t id = resolveKey(key);
  const auto& [type, count] = (*mMaterial.getValues().mShader.getDefinition().mKeyTypes)[id];
  // The element count decides between the single and the array type: an int key with count 1 is
  // PT_INT, with count 2 it is PT_INT_ARRAY. A count of 0 also reads as single.
  const bool single = count < 2;
  switch (type) {
  case util::KT_INT: return single ? PT_INT : PT_INT_ARRAY;
  case util::KT_BOOL: return single ? PT_BOOL : PT_BOOL_ARRAY;
  case util::KT_FLOAT: return single ? PT_FLOAT : PT_FLOAT_ARRAY;
  case util::KT_STRING: return single ? PT_STRING : PT_STRING_ARRAY;
  case util::KT_TEXTURE: return single ? PT_TEXTURE : PT_TEXTURE_ARRAY;
  }
  // Reached when the shader's type code matches none of the cases above.
  return PT_UNDEFINED;
}

// A key of the shader that holds no value of the asked type would otherwise
// be read through a null pointer.
template <typename V> static const V& valueOrThrow(const V* value, const char* typeName, const std::wstring& key) {
  if (value == nullptr)
    throw std::domain_error(formatUnknownKeyMessage(typeName, key));
  return *value;
}

// The found flag is needed because false is a valid built-in value and cannot signal a miss.
// Built-ins answer 1 or 0, while a shader key answers its stored byte.
uint8_t MaterialImpl::getBool(const std::wstring& key) const {
  bool found = false;
  const bool builtin = getBuiltinBool(key, found);
  if (found)
    return builtin ? 1 : 0;
  return valueOrThrow(mMaterial.findBool(resolveKey(key)), "bool", key);
}

// Does the fallback by hand: an own value of 5 hides a default of 3, and without an own value the
// answer is 3. If neither set holds an int, it throws std::domain_error.
int32_t MaterialImpl::getInt(const std::wstring& key) const {
  const uint64_t id = resolveKey(key);
  const int32_t* value = mMaterial.getValues().findInts(id);
  if (value == nullptr)
    value = mMaterial.getDefaults().findInts(id);
  return valueOrThrow(value, "int", key);
}

double MaterialImpl::getFloat(const std::wstring& key) const {
  bool found = false;
  const double builtin = getBuiltinFloat(key, found);
  if (found)
    return builtin;
  return valueOrThrow(mMaterial.getFloatPtr(resolveKey(key)), "float", key);
}

// The reference that comes back with found still false is ignored, and the shader key is read
// instead.
const std::wstring& MaterialImpl::getString(const std::wstring& key) const {
  bool found = false;
  const std::wstring& builtin = getBuiltinString(key, found);
  if (found)
    return builtin;
  return valueOrThrow(mMaterial.getStringPtr(resolveKey(key)), "string", key);
}

// The cached copy of a key's run, own values first, then defaults; empty
// when neither holds values of that type. Called under mCacheMutex.
template <typename V, typename Find>
static const std::vector<V>& cachedRun(std::unordered_map<std::wstring, std::vector<V>>& cache,
                                       const util::Material& material, Find find, const std::wstring& key,
                                       uint64_t id) {
  uint64_t count = 0;
  const V* run = (material.getValues().*find)(id, &count);
  // The fallback covers the whole run, not single elements. Own values holding one float hide a
  // default run of three, so the result has one element. The second call also replaces the count.
  if (run == nullptr)
    run = (material.getDefaults().*find)(id, &count);
  // Stays empty when no run was found, and is cached all the same, so the next read of that key is
  // answered from the cache.
  std::vector<V> values;
  if (run != nullptr)
    values.assign(run, run + count);
  // The caller has found the key absent under the same lock, so this inserts a new entry. The map
  // is node-based, and later insertions do not move the vector returned here.
  return cache.emplace(key, std::move(values)).first->second;
}

// Defines one array getter. A cached key is answered before the shader is asked, and resolveKey
// runs before anything is inserted, so a throw from it leaves the cache as it was. The lock is
// held through the fill, so two threads asking for the same key get one vector.
#define VRD_DEFINE_ARRAY_GETTER(getter, V, cache, finder)                                                              \
  const std::vector<V>& MaterialImpl::getter(const std::wstring& key) const {                                          \
    std::lock_guard<std::mutex> lock(mCacheMutex);                                                                     \
    const auto found = cache.find(key);                                                                                \
    if (found != cache.end())                                                                                          \
      return found->second;                                                                                            \
    return cachedRun<V>(cache, mMaterial, &util::detail::MaterialContainer::finder, key, resolveKey(key));             \
  }
VRD_DEFINE_ARRAY_GETTER(getBoolArray, uint8_t, mBoolArrayCache, findBools)
VRD_DEFINE_ARRAY_GETTER(getIntArray, int32_t, mIntArrayCache, findInts)
VRD_DEFINE_ARRAY_GETTER(getFloatArray, double, mFloatArrayCache, findFloats)
VRD_DEFINE_ARRAY_GETTER(getStringArray, std::wstring, mStringArrayCache, findStrings)
#undef VRD_DEFINE_ARRAY_GETTER

const std::vector<std::wstring>& MaterialImpl::getBlindDataKeys() const {
  std::lock_guard<std::mutex> lock(mCacheMutex);
  // Only the own values are listed; the defaults are not consulted. While there are no names the
  // list stays empty and the index is walked again on each call.
  if (mBlindDataKeys.empty())
    for (const auto& entry : mMaterial.getValues().mBlindData->mIndex)
      mBlindDataKeys.push_back(entry.first);
  return mBlindDataKeys;
}

// Searches the listed names one by one, so only a name taken from the own values' index reaches
// the dereference; other names throw std::invalid_argument.
void* MaterialImpl::getBlindData(const std::wstring& key) const {
  for (const std::wstring& name : getBlindDataKeys())
    if (name == key)
      return *mMaterial.getValues().findBlindData(name);
  throw std::invalid_argument("unknown blind data key: " + util::toOSNarrowFromUTF16(key));
}

std::shared_ptr<Shader> MaterialImpl::getShader() const {
  return mShaderObject;
}

// Asks for the texture run without a count and wraps its first element, so for an array key this
// is the texture at index 0.
std::shared_ptr<Texture> MaterialImpl::getTexture(const std::wstring& key) const {
  std::lock_guard<std::mutex> lock(mCacheMutex);
  const auto found = mTextureCache.find(key);
  if (found != mTextureCache.end())
    return found->second;
  const auto& storage = valueOrThrow(mMaterial.findTextures(resolveKey(key)), "texture", key);
  // Caching the wrapper makes repeated reads answer the same object. getTextureArray has a
  // separate cache, so its element 0 is another wrapper around the same storage.
  return mTextureCache.emplace(key, std::make_shared<TextureImpl>(storage)).first->second;
}

const std::vector<std::shared_ptr<Texture>>& MaterialImpl::getTextureArray(const std::wstring& key) const {
  std::lock_guard<std::mutex> lock(mCacheMutex);
  const auto found = mTextureArrayCache.find(key);
  if (found != mTextureArrayCache.end())
    return found->second;
  uint64_t count = 0;
  // A null result is not an error here, unlike in getTexture: the key gets an empty array, which
  // is cached too.
  const std::shared_ptr<const util::Texture>* storage = mMaterial.findTextures(resolveKey(key), &count);
  std::vector<std::shared_ptr<Texture>> textures;
  if (storage != nullptr) {
    textures.reserve(count);
    for (uint64_t i = 0; i < count; ++i)
      textures.push_back(std::make_shared<TextureImpl>(storage[i]));
  }
  return mTextureArrayCache.emplace(key, std::move(textures)).first->second;
}

// Takes no lock itself. getTextureArray locks mCacheMutex, which is not recursive, so locking it
// here as well would deadlock.
std::shared_ptr<Texture> MaterialImpl::getTexture(const std::wstring& key, size_t index) const {
  const auto& textures = getTextureArray(key);
  // With two textures, index 2 throws; with an empty array, index 0 already does.
  if (index >= textures.size())
    throw std::out_of_range("invalid vector subscript");
  return textures[index];
}

// The storage behind a texture object; an empty pointer stands for the empty
// texture and is never dereferenced.
static std::shared_ptr<const util::Texture> storageOf(const std::shared_ptr<Texture>& texture) {
  if (texture == nullptr)
    return util::Material::getEmptyTexture();
  // Only a TextureImpl has the storage that util::Material keeps, so a Texture of another class is
  // refused.
  const auto* core = dynamic_cast<const TextureImpl*>(texture.get());
  if (core == nullptr)
    throw std::invalid_argument("a material texture must be made by the core");
  return core->getStorage();
}

// The key and the texture are both converted before mMaterial is called, so a refused argument
// changes nothing.
void MaterialImpl::setTexture(const std::wstring& key, const std::shared_ptr<Texture>& texture,
                              const std::wstring& uri) {
  mMaterial.setTexture(resolveKey(key), storageOf(texture), uri);
}

void MaterialImpl::setTextureArray(const std::wstring& key, const std::vector<std::shared_ptr<Texture>>& textures,
                                   const std::vector<std::wstring>& uris) {
  const uint64_t id = resolveKey(key);
  std::vector<std::shared_ptr<const util::Texture>> storage;
  storage.reserve(textures.size());
  // All textures are converted before the single write below. If the third of three is refused,
  // the first two have not been stored either.
  for (const auto& texture : textures)
    storage.push_back(storageOf(texture));
  mMaterial.setTextureArray(id, storage, uris);
}

void MaterialImpl::setTextureArrayItem(const std::wstring& key, size_t index, const std::shared_ptr<Texture>& texture,
                                       const std::wstring& uri) {
  mMaterial.setTextureArrayItem(resolveKey(key), index, storageOf(texture), uri);
}

// The pointer cast turns an object of another class into plain inequality, whereas operator< uses
// a reference cast. Shader objects and caches take no part in the comparison.
bool MaterialImpl::operator==(const ComparableContent& other) const {
  const auto* material = dynamic_cast<const MaterialImpl*>(&other);
  return material != nullptr && material->mMaterial.getValues() == mMaterial.getValues();
}

bool MaterialImpl::equals(const ComparableContent& other) const {
  return *this == other;
}

// Defined through operator==, as equals is, so the three cannot disagree; an object of another
// class is unequal.
bool MaterialImpl::operator!=(const ComparableContent& other) const {
  return !(*this == other);
}

bool MaterialImpl::operator<(const ComparableContent& other) const {
  const auto& material = dynamic_cast<const MaterialImpl&>(other);
  return mMaterial.getValues() < material.mMaterial.getValues();
}

// Passes the byte on unchanged. Like the other key setters below, it treats the name as a shader
// key; trying the built-in attributes first is the builder's task.
void MaterialImpl::setBool(const std::wstring& key, uint8_t value) {
  mMaterial.setBoolByte(resolveKey(key), value);
}

void MaterialImpl::setInt(const std::wstring& key, int32_t value) {
  mMaterial.setInt(resolveKey(key), value);
}

void MaterialImpl::setFloat(const std::wstring& key, double value) {
  mMaterial.setFloat(resolveKey(key), value);
}

void MaterialImpl::setString(const std::wstring& key, const std::wstring& value) {
  mMaterial.setString(resolveKey(key), value);
}

void MaterialImpl::setBoolArray(const std::wstring& key, const std::vector<uint8_t>& values) {
  mMaterial.setBoolArray(resolveKey(key), values);
}

void MaterialImpl::setIntArray(const std::wstring& key, const std::vector<int32_t>& values) {
  mMaterial.setIntArray(resolveKey(key), values);
}

void MaterialImpl::setFloatArray(const std::wstring& key, const std::vector<double>& values) {
  mMaterial.setFloatArray(resolveKey(key), values);
}

void MaterialImpl::setStringArray(const std::wstring& key, const std::vector<std::wstring>& values) {
  mMaterial.setStringArray(resolveKey(key), values);
}

// The name is passed on as it is, without resolveKey, because blind data is found by name and not
// by shader key index.
void MaterialImpl::setBlindData(const std::wstring& key, void* value) {
  mMaterial.setBlindData(key, value);
}

// Named built-in attributes: each reads and writes one element of a built-in
// key through its BuiltinShaderKeyIds entry.
#define VRD_DEFINE_ITEM(X, id, row, element)                                                                           \
  double MaterialImpl::id() const {                                                                                    \
    return mMaterial.getFloatItem(BuiltinShaderKeyIds[util::ROW_##row], element);                                      \
  }                                                                                                                    \
  void MaterialImpl::id(double value) {                                                                                \
    mMaterial.id(value);                                                                                               \
  }
// The form for keys with a single value: the getter reads element 0, where the form above takes
// the element from the list.
#define VRD_DEFINE_VALUE(X, id, row)                                                                                   \
  double MaterialImpl::id() const {                                                                                    \
    return mMaterial.getFloatItem(BuiltinShaderKeyIds[util::ROW_##row], 0);                                            \
  }                                                                                                                    \
  void MaterialImpl::id(double value) {                                                                                \
    mMaterial.id(value);                                                                                               \
  }
// Expands one getter and setter pair per float attribute. The final argument only fills the X
// parameter, which neither form uses.
VRDX_BUILTIN_MATERIAL_FLOAT_ATTRIBUTES(VRD_DEFINE_ITEM, VRD_DEFINE_VALUE, _)
#undef VRD_DEFINE_VALUE
#undef VRD_DEFINE_ITEM

bool MaterialImpl::doubleSided() const {
  // Follows the pattern of the float getters, reading element 0 through the row's key id.
  return mMaterial.getBoolItem(BuiltinShaderKeyIds[util::ROW_DOUBLESIDED], 0);
}

void MaterialImpl::doubleSided(bool value) {
  mMaterial.doubleSided(value);
}

// Defines a getter only, with item choosing the element of the key. In this class uris are written
// together with their textures, by the texture setters.
#define VRD_DEFINE_URI_GETTER(T, id, row, item)                                                                        \
  const std::wstring& MaterialImpl::id() const {                                                                       \
    return mMaterial.getStringItem(BuiltinShaderKeyIds[util::ROW_##row], item);                                        \
  }
#define VRD_DEFINE_STRING_ACCESSORS(V, id, row)                                                                        \
  const std::wstring& MaterialImpl::id() const {                                                                       \
    return mMaterial.getStringItem(BuiltinShaderKeyIds[util::ROW_##row], 0);                                           \
  }                                                                                                                    \
  void MaterialImpl::id(const std::wstring& value) {                                                                   \
    mMaterial.id(value);                                                                                               \
  }
#define VRD_NOTHING(D, id)
// "shader" has no key: it is the own values' shader name, defined below.
#define VRD_DEFINE_STRING_VALUE(V, id, row) VRD_DEFINE_STRING_VALUE_##row(id)
// The row name is pasted onto the macro name, so the row NAME selects this definition and ends in
// accessors for ROW_NAME. A string row added to the list needs a matching macro here, or the
// expansion does not compile.
#define VRD_DEFINE_STRING_VALUE_NAME(id) VRD_DEFINE_STRING_ACCESSORS(_, id, NAME)
#define VRD_DEFINE_STRING_VALUE_OPACITYMAP_MODE(id) VRD_DEFINE_STRING_ACCESSORS(_, id, OPACITYMAP_MODE)
// Expands to nothing, so the list adds no second definition beside the handwritten shader
// accessors.
#define VRD_DEFINE_STRING_VALUE_SHADER(id)
VRDX_BUILTIN_MATERIAL_STRING_ATTRIBUTES(VRD_DEFINE_URI_GETTER, VRD_DEFINE_STRING_VALUE, VRD_NOTHING, _, _, _)
#undef VRD_DEFINE_STRING_VALUE_SHADER
#undef VRD_DEFINE_STRING_VALUE_OPACITYMAP_MODE
#undef VRD_DEFINE_STRING_VALUE_NAME
#undef VRD_DEFINE_STRING_VALUE
#undef VRD_NOTHING
#undef VRD_DEFINE_STRING_ACCESSORS
#undef VRD_DEFINE_URI_GETTER

const std::wstring& MaterialImpl::shader() const {
  return mMaterial.getValues().mShader.getName();
}

void MaterialImpl::shader(const std::wstring& value) {
  mMaterial.shader(value);
}

// Each element is read as the component getters read it, so a colour the own
// values hold only in part is completed from the defaults.
const std::vector<double>& MaterialImpl::colorCache(std::vector<double>& cache, size_t row) const {
  std::lock_guard<std::mutex> lock(mCacheMutex);
  // The cache passed in is one of this object's four colour members. A filled one holds three
  // elements, so empty can only mean not read yet, and the fill happens once.
  if (cache.empty()) {
    const uint64_t key = BuiltinShaderKeyIds[row];
    cache = {mMaterial.getFloatItem(key, 0), mMaterial.getFloatItem(key, 1), mMaterial.getFloatItem(key, 2)};
  }
  return cache;
}

// The getter always answers three elements, while the setter hands over the vector at whatever
// length it has. Both use the built-in key id of the row, so no name is looked up.
#define VRD_DEFINE_COLOR(id, cache, row)                                                                               \
  const std::vector<double>& MaterialImpl::id() const {                                                                \
    return colorCache(cache, util::ROW_##row);                                                                         \
  }                                                                                                                    \
  void MaterialImpl::id(const std::vector<double>& values) {                                                           \
    mMaterial.setFloatArray(BuiltinShaderKeyIds[util::ROW_##row], values);                                             \
  }
// Each line ties one attribute to its own cache and row. Pairing a cache with two rows would make
// the second colour answer the values of whichever was read first.
VRD_DEFINE_COLOR(ambientColor, mAmbientColorCache, AMBIENTCOLOR)
VRD_DEFINE_COLOR(diffuseColor, mDiffuseColorCache, DIFFUSECOLOR)
VRD_DEFINE_COLOR(emissiveColor, mEmissiveColorCache, EMISSIVECOLOR)
VRD_DEFINE_COLOR(specularColor, mSpecularColorCache, SPECULARCOLOR)
#undef VRD_DEFINE_COLOR

#define VRD_DEFINE_TEXTURES(id)                                                                                        \
  const std::vector<std::shared_ptr<Texture>>& MaterialImpl::id() const {                                              \
    static const std::wstring key(L"" #id);                                                                            \
    return getTextureArray(key);                                                                                       \
  }                                                                                                                    \
  void MaterialImpl::id(const std::vector<std::shared_ptr<Texture>>& textures,                                         \
                        const std::vector<std::wstring>& uris) {                                                       \
    static const std::wstring key(L"" #id);                                                                            \
    setTextureArray(key, textures, uris);                                                                              \
  }
VRDX_BUILTIN_MATERIAL_TEXTURE_ARRAYS(VRD_DEFINE_TEXTURES)
#undef VRD_DEFINE_TEXTURES

} // namespace vrdx
