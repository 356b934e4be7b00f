//===- util/materials/MaterialContainer.cpp - Material value sets ---------===//
#include "util/Material.h"

#include "util/HashCombine.h"
#include "util/materials/InternFactoryImpl.h"

#include <algorithm>
#include <stdexcept>

namespace util {
namespace detail {

// Emits the factory's member functions for material value sets here, where the template
// definitions from InternFactoryImpl.h are visible. The factory finds entries through the
// container's mHash and operator== defined below.
template class InternFactory<MaterialContainer>;

// The shared empty map of each map type, held until exit.
template <typename M> static const std::shared_ptr<const M>& emptyMap() {
  // Sharing one empty map lets a new container start without allocating maps, and lets sameMap and
  // compareMaps settle two untouched maps by pointer alone.
  static const auto* empty = new std::shared_ptr<const M>(std::make_shared<const M>());
  return *empty;
}

// The map pointers are never null, and the rest of the code dereferences them without a test. The
// hash is computed last, since it reads all of them.
MaterialContainer::MaterialContainer(const Shader& shader)
    : mShader(shader), mBools(emptyMap<ByteMap>()), mInts(emptyMap<IntMap>()), mFloats(emptyMap<FloatMap>()),
      mStrings(emptyMap<StringMap>()), mTextures(emptyMap<TextureMap>()), mBlindData(emptyMap<BlindDataMap>()),
      mSetFlags(emptyMap<ByteMap>()) {
  updateHash();
}

MaterialContainer::~MaterialContainer() = default;

// The number of elements the shader declares for a key, which may be more than a stored run
// currently has. Key ids index the type table directly, hence the range check first.
uint64_t MaterialContainer::getShaderKeyCount(uint64_t key) const {
  const ShaderContainer& definition = mShader.getDefinition();
  if (key >= definition.mKeyCount)
    throw std::invalid_argument("invalid shader key index");
  return (*definition.mKeyTypes)[key].second;
}

// Writes the first count elements of a key and gives them one flag. Maps are shared between
// containers and treated as immutable, so both the value map and the flag map are copied, changed
// and then swapped in. An exception while preparing the copies leaves the container as it was.
template <typename V>
void MaterialContainer::writeRun(std::shared_ptr<const Map<uint64_t, V>>& map, uint64_t key, const V* values,
                                 uint64_t count, uint8_t flag) {
  auto copy = std::make_shared<Map<uint64_t, V>>(*map);
  copy->set(key, values, count, true);
  // The run length is read back from the map instead of being taken as count, so the flag run
  // covers the whole value run. Only the first count flags are written.
  uint64_t elementCount = 0;
  copy->find(key, &elementCount);
  auto flags = std::make_shared<ByteMap>(*mSetFlags);
  flags->grow(key, elementCount);
  std::fill_n(flags->findMutable(key), count, flag);
  flags->updateHash();
  map = std::move(copy);
  mSetFlags = std::move(flags);
  // Comes after both maps are in place, because the container hash is combined from their hashes.
  updateHash();
}

// Writes one element, creating or lengthening the run to the shader's element count when needed.
// For a key with 3 elements that holds 1, writing index 2 grows the run to 3 and then stores the
// value; index 3 throws. Checks and copying come before the members are assigned, so a throw
// changes nothing.
template <typename V>
void MaterialContainer::writeItem(std::shared_ptr<const Map<uint64_t, V>>& map, const Map<uint64_t, V>* defaultsMap,
                                  uint64_t key, uint64_t index, const V& value) {
  auto copy = std::make_shared<Map<uint64_t, V>>(*map);
  uint64_t stored = 0;
  if (copy->find(key, &stored) == nullptr) {
    const uint64_t count = getShaderKeyCount(key);
    if (index >= count)
      throw std::invalid_argument("invalid shader key element index");
    copy->addKey(key, count);
    stored = count;
  } else if (index >= stored) {
    // After a single-value write the key holds fewer elements than its
    // shader gives it; writing past them would land in the next key.
    const uint64_t count = getShaderKeyCount(key);
    if (index >= count)
      throw std::invalid_argument("invalid shader key element index");
    // Growing may take the new elements from the defaults. Without this the longer own run would
    // hide default values that were readable before, because reads prefer the own run wherever it
    // reaches.
    uint64_t fillCount = 0;
    const V* fill = defaultsMap != nullptr ? defaultsMap->find(key, &fillCount) : nullptr;
    copy->grow(key, count, fill, fill != nullptr ? fillCount : 0);
    stored = count;
  }
  copy->findMutable(key)[index] = value;
  copy->updateHash();
  auto flags = std::make_shared<ByteMap>(*mSetFlags);
  // The flag run must be as long as the value run before it is indexed; it can be missing or
  // shorter at this point.
  flags->grow(key, stored);
  flags->findMutable(key)[index] = 1;
  flags->updateHash();
  map = std::move(copy);
  mSetFlags = std::move(flags);
  updateHash();
}

void MaterialContainer::setBool(uint64_t key, uint8_t value) {
  writeRun(mBools, key, &value, 1, 1);
}
void MaterialContainer::setInt(uint64_t key, int32_t value) {
  writeRun(mInts, key, &value, 1, 1);
}
void MaterialContainer::setFloat(uint64_t key, double value) {
  writeRun(mFloats, key, &value, 1, 1);
}
void MaterialContainer::setString(uint64_t key, const std::wstring& value) {
  writeRun(mStrings, key, &value, 1, 1);
}
void MaterialContainer::setTexture(uint64_t key, const std::shared_ptr<const Texture>& value) {
  writeRun(mTextures, key, &value, 1, 1);
}

// Blind data is keyed by name and has no set flags, so applyOverrides merges it without asking
// whether it was set.
void MaterialContainer::setBlindData(const std::wstring& name, void* value) {
  auto copy = std::make_shared<BlindDataMap>(*mBlindData);
  copy->set(name, &value, 1, true);
  mBlindData = std::move(copy);
  updateHash();
}

void MaterialContainer::setBools(uint64_t key, const uint8_t* values, uint64_t count) {
  writeRun(mBools, key, values, count, 1);
}
void MaterialContainer::setInts(uint64_t key, const int32_t* values, uint64_t count) {
  writeRun(mInts, key, values, count, 1);
}
void MaterialContainer::setFloats(uint64_t key, const double* values, uint64_t count, uint8_t flag) {
  writeRun(mFloats, key, values, count, flag);
}
void MaterialContainer::setStrings(uint64_t key, const std::wstring* values, uint64_t count, uint8_t flag) {
  writeRun(mStrings, key, values, count, flag);
}
void MaterialContainer::setTextures(uint64_t key, const std::shared_ptr<const Texture>* values, uint64_t count,
                                    uint8_t flag) {
  writeRun(mTextures, key, values, count, flag);
}

void MaterialContainer::setFloatItem(uint64_t key, uint64_t index, double value, const MaterialContainer* defaults) {
  writeItem(mFloats, defaults != nullptr ? defaults->mFloats.get() : nullptr, key, index, value);
}
void MaterialContainer::setStringItem(uint64_t key, uint64_t index, const std::wstring& value,
                                      const MaterialContainer* defaults) {
  writeItem(mStrings, defaults != nullptr ? defaults->mStrings.get() : nullptr, key, index, value);
}
void MaterialContainer::setTextureItem(uint64_t key, uint64_t index, const std::shared_ptr<const Texture>& value,
                                       const MaterialContainer* defaults) {
  writeItem(mTextures, defaults != nullptr ? defaults->mTextures.get() : nullptr, key, index, value);
}

// Merges one override map: absent keys whole with the override's flags,
// present keys only where the override's flags are set. Answers whether
// anything changed.
template <typename V>
static bool mergeOverrideMap(std::shared_ptr<const MaterialContainer::Map<uint64_t, V>>& map,
                             const MaterialContainer::Map<uint64_t, V>& overrides,
                             const MaterialContainer::ByteMap& overrideFlags, MaterialContainer::ByteMap& flags) {
  if (overrides.empty())
    return false;
  auto copy = std::make_shared<MaterialContainer::Map<uint64_t, V>>(*map);
  bool changed = false;
  for (const auto& [key, run] : overrides.mIndex) {
    const uint64_t n = run.second;
    const V* source = overrides.mData.data() + run.first;
    uint64_t flagCount = 0;
    const uint8_t* sourceFlags = overrideFlags.find(key, &flagCount);
    if (sourceFlags == nullptr)
      flagCount = 0;
    uint64_t present = 0;
    // An absent key is taken whole, including elements whose flag is 0, since there is nothing of
    // its own to keep. The flags come along, so elements that were only filled in remain marked as
    // such.
    if (copy->find(key, &present) == nullptr) {
      copy->set(key, source, n, false);
      flags.grow(key, n);
      if (flagCount != 0)
        std::copy_n(sourceFlags, std::min(n, flagCount), flags.findMutable(key));
      changed = true;
      continue;
    }
    // A present key shorter than the override grows first instead of being
    // written past its run.
    copy->grow(key, n);
    flags.grow(key, std::max(n, present));
    V* target = copy->findMutable(key);
    uint8_t* targetFlags = flags.findMutable(key);
    // Only flagged elements replace the present ones: {1, 2, 3} overridden by {9, 8, 7} with flags
    // {0, 1, 0} becomes {1, 8, 3}. An override without flags has flagCount 0 and leaves a present
    // key's values alone.
    for (uint64_t i = 0; i < n && i < flagCount; ++i) {
      if (sourceFlags[i] != 0) {
        targetFlags[i] = 1;
        target[i] = source[i];
        changed = true;
      }
    }
  }
  if (changed) {
    copy->updateHash();
    map = std::move(copy);
  }
  return changed;
}

// Merges another set into this one, with the other set winning. A single working copy of the flags
// is passed through all the typed merges, because flags are kept per key across the maps. It is
// installed only if something was applied.
void MaterialContainer::applyOverrides(const MaterialContainer& overrides) {
  auto flags = std::make_shared<ByteMap>(*mSetFlags);
  const ByteMap& overrideFlags = *overrides.mSetFlags;
  bool applied = false;
  applied |= mergeOverrideMap(mBools, *overrides.mBools, overrideFlags, *flags);
  applied |= mergeOverrideMap(mInts, *overrides.mInts, overrideFlags, *flags);
  applied |= mergeOverrideMap(mFloats, *overrides.mFloats, overrideFlags, *flags);
  applied |= mergeOverrideMap(mStrings, *overrides.mStrings, overrideFlags, *flags);
  applied |= mergeOverrideMap(mTextures, *overrides.mTextures, overrideFlags, *flags);
  if (!overrides.mBlindData->empty()) {
    auto blindData = std::make_shared<BlindDataMap>(*mBlindData);
    for (const auto& [name, run] : overrides.mBlindData->mIndex)
      blindData->set(name, overrides.mBlindData->mData.data() + run.first, run.second, false);
    blindData->updateHash();
    mBlindData = std::move(blindData);
    applied = true;
  }
  // The shader is replaced only if it was set explicitly in the overrides; one that merely came
  // from their construction is ignored.
  if (overrides.mShaderSet == 1) {
    mShader = overrides.mShader;
    mShaderSet = 1;
    applied = true;
  }
  if (applied) {
    flags->updateHash();
    mSetFlags = std::move(flags);
    updateHash();
  }
}

// Must run after every change to a member, and after the changed map has refreshed its own hash.
// The intern table looks up by mHash, so with a stale value an equal set would not be found and
// would be stored twice. The order of the steps is part of the result.
void MaterialContainer::updateHash() {
  uint64_t h = hashCombine(0, mShader.getDefinition().mHash);
  h = hashCombine(h, mBools->mHash);
  h = hashCombine(h, mInts->mHash);
  h = hashCombine(h, mFloats->mHash);
  h = hashCombine(h, mStrings->mHash);
  h = hashCombine(h, mTextures->mHash);
  h = hashCombine(h, mBlindData->mHash);
  h = hashCombine(h, mSetFlags->mHash);
  mHash = hashCombine(h, mShaderSet);
}

template <typename M> static bool sameMap(const std::shared_ptr<const M>& a, const std::shared_ptr<const M>& b) {
  // Containers copied from one another usually share their unchanged maps, so the pointer test
  // often spares the element comparison.
  return a == b || *a == *b;
}

bool MaterialContainer::operator==(const MaterialContainer& other) const {
  if (this == &other)
    return true;
  // The hash comes first to reject most unequal sets cheaply. Equal hashes prove nothing, so all
  // members are still compared.
  return mHash == other.mHash && mShader == other.mShader && sameMap(mBools, other.mBools) &&
         sameMap(mInts, other.mInts) && sameMap(mFloats, other.mFloats) && sameMap(mStrings, other.mStrings) &&
         sameMap(mTextures, other.mTextures) && sameMap(mBlindData, other.mBlindData) &&
         sameMap(mSetFlags, other.mSetFlags) && mShaderSet == other.mShaderSet;
}

// -1, 0 or 1 for two maps by the map order.
template <typename M> static int compareMaps(const std::shared_ptr<const M>& a, const std::shared_ptr<const M>& b) {
  if (a == b)
    return 0;
  if (*a < *b)
    return -1;
  return *b < *a ? 1 : 0;
}

// A consistent order for sorting, not a meaningful one: the hash decides first, and shader and
// maps count only when hashes are equal.
bool MaterialContainer::operator<(const MaterialContainer& other) const {
  if (this == &other)
    return false;
  if (mHash != other.mHash)
    return mHash < other.mHash;
  if (mShader != other.mShader) {
    // Two shaders can be unequal while neither definition is less than the other; the decision
    // then falls to the maps.
    if (ShaderContainer::less(mShader.getDefinition(), other.mShader.getDefinition()))
      return true;
    if (ShaderContainer::less(other.mShader.getDefinition(), mShader.getDefinition()))
      return false;
  }
  // The first map that differs decides, so the sequence in this list is part of the order.
  for (const int order :
       {compareMaps(mBools, other.mBools), compareMaps(mInts, other.mInts), compareMaps(mFloats, other.mFloats),
        compareMaps(mStrings, other.mStrings), compareMaps(mTextures, other.mTextures),
        compareMaps(mBlindData, other.mBlindData), compareMaps(mSetFlags, other.mSetFlags)}) {
    if (order != 0)
      return order < 0;
  }
  return mShaderSet < other.mShaderSet;
}

// Never destroyed: materials in static objects of any library may be
// released during exit.
static MaterialHandle& defaultValueSetHolder() {
  // Created on first use from the default shader with no values, so until a set is installed the
  // fallback lookups find nothing.
  static auto* holder = new MaterialHandle(MaterialContainer(Shader::getDefaultShader()));
  return *holder;
}

MaterialHandle getDefaultValueSet() {
  return defaultValueSetHolder();
}

// Affects materials constructed afterwards; existing ones hold their own handle to the earlier
// set, which stays alive through them.
void installDefaultValueSet(const MaterialHandle& values) {
  defaultValueSetHolder() = values;
}

} // namespace detail
} // namespace util
