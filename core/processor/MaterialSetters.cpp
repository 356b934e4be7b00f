//===- core/processor/MaterialSetters.cpp - Rules writing the shape's material ===//
//
// A rule writes its shape's material one string-valued attribute at a time
// or from a list of names and texts. The list is collected by kind first and
// written as one private copy of the own values, each changed map copied and
// rehashed once and the result interned once: a list of twenty attributes
// costs one interning, not twenty. "shader" renames the shader of what the
// batch wrote, so it is applied after the batch.
//
//===----------------------------------------------------------------------===//
#include "core/processor/Processor.h"

#include "core/decoders/StringToFloat.h"
#include "core/derivation/AssetAccess.h"
#include "core/derivation/AssetBackend.h"
#include "core/derivation/DerivationContext.h"
#include "core/materials/MaterialAttributeTable.h"
#include "core/shapes/Shape.h"

#include "util/BuiltinShaderKeyTable.h"
#include "util/Material.h"
#include "util/StringConversion.h"

#include <algorithm>
#include <stdexcept>

namespace {

using Container = util::detail::MaterialContainer;
using TexturePtr = std::shared_ptr<const util::Texture>;

const std::wstring MATERIAL_PREFIX = L"material.";

/// The attributes of one list, by kind, in list order.
struct MaterialBatch {
  struct Item {
    uint64_t mKey;
    uint64_t mElement;
  };
  std::vector<std::pair<uint64_t, double>> mFloats;
  std::vector<std::pair<Item, double>> mFloatItems;
  std::vector<std::pair<uint64_t, uint8_t>> mBools;
  std::vector<std::pair<uint64_t, std::wstring>> mStrings;
  std::vector<std::pair<Item, TexturePtr>> mTextureItems;
  std::vector<std::pair<Item, std::wstring>> mTextureURIs;
  std::vector<std::pair<std::wstring, std::wstring>> mDeferred;

  bool empty() const {
    return mFloats.empty() && mFloatItems.empty() && mBools.empty() && mStrings.empty() && mTextureItems.empty();
  }
};

/// A private copy of \p map, made at the first write.
template <typename V> class MapCopy {
public:
  explicit MapCopy(const std::shared_ptr<const Container::Map<uint64_t, V>>& map) : mSource(map) {}
  Container::Map<uint64_t, V>& get() {
    if (mCopy == nullptr)
      mCopy = std::make_shared<Container::Map<uint64_t, V>>(*mSource);
    return *mCopy;
  }
  bool written() const { return mCopy != nullptr; }
  /// Rehashes the copy and puts it in \p target's place.
  void store(std::shared_ptr<const Container::Map<uint64_t, V>>& target) {
    if (mCopy == nullptr)
      return;
    mCopy->updateHash();
    target = std::move(mCopy);
  }

private:
  const std::shared_ptr<const Container::Map<uint64_t, V>>& mSource;
  std::shared_ptr<Container::Map<uint64_t, V>> mCopy;
};

/// Scalar writes: a key absent from the map gets one element (and one flag);
/// the value is written and flagged.
template <typename V>
void writeScalars(const std::vector<std::pair<uint64_t, V>>& values, Container::Map<uint64_t, V>& map,
                  Container::ByteMap& flags) {
  for (const auto& [key, value] : values) {
    if (map.find(key) == nullptr)
      map.addKey(key, 1);
    map.findMutable(key)[0] = value;
    if (flags.find(key) == nullptr)
      flags.addKey(key, 1);
    flags.findMutable(key)[0] = 1;
  }
}

/// Item writes: each key the map lacks is first copied whole from
/// \p defaults (flags 0), else added with its shader count of \p pad; then
/// each element is written and flagged. A run shorter than the element
/// grows to the shader count from the defaults, so no write lands past it.
template <typename V>
void writeItems(const std::vector<std::pair<MaterialBatch::Item, V>>& values, Container::Map<uint64_t, V>& map,
                const Container::Map<uint64_t, V>& defaults, const V& pad, const Container& shaderOf,
                Container::ByteMap& flags) {
  for (const auto& entry : values) {
    const uint64_t key = entry.first.mKey;
    uint64_t count = 0;
    if (map.find(key) != nullptr)
      continue;
    if (const V* run = defaults.find(key, &count)) {
      map.set(key, run, count, false);
      flags.grow(key, count);
    }
  }
  for (const auto& [item, value] : values) {
    uint64_t stored = 0;
    if (map.find(item.mKey, &stored) == nullptr) {
      stored = shaderOf.getShaderKeyCount(item.mKey);
      map.addKey(item.mKey, stored);
      std::fill_n(map.findMutable(item.mKey), stored, pad);
    }
    if (item.mElement >= stored) {
      const uint64_t count = shaderOf.getShaderKeyCount(item.mKey);
      if (item.mElement >= count)
        throw std::invalid_argument("invalid shader key element index");
      uint64_t fillCount = 0;
      const V* fill = defaults.find(item.mKey, &fillCount);
      map.grow(item.mKey, count, fill, fill != nullptr ? fillCount : 0);
      V* run = map.findMutable(item.mKey);
      for (uint64_t i = std::max(stored, fill != nullptr ? fillCount : 0); i < count; ++i)
        run[i] = pad;
      stored = count;
    }
    map.findMutable(item.mKey)[item.mElement] = value;
    flags.grow(item.mKey, stored);
    flags.findMutable(item.mKey)[item.mElement] = 1;
  }
}

/// Writes \p batch into \p material as one copy of its own values, interned
/// once. Throws, leaving the material unchanged, for a key the shader lacks.
void writeBatch(util::Material& material, const MaterialBatch& batch) {
  if (batch.empty())
    return;
  Container values(material.getValues());
  const Container& defaults = material.getDefaults();
  auto flags = std::make_shared<Container::ByteMap>(*values.mSetFlags);

  MapCopy<double> floats(values.mFloats);
  if (!batch.mFloats.empty())
    writeScalars(batch.mFloats, floats.get(), *flags);
  if (!batch.mFloatItems.empty())
    writeItems(batch.mFloatItems, floats.get(), *defaults.mFloats, 0.0, values, *flags);
  MapCopy<uint8_t> bools(values.mBools);
  if (!batch.mBools.empty())
    writeScalars(batch.mBools, bools.get(), *flags);
  MapCopy<std::wstring> strings(values.mStrings);
  if (!batch.mStrings.empty())
    writeScalars(batch.mStrings, strings.get(), *flags);
  MapCopy<TexturePtr> textures(values.mTextures);
  if (!batch.mTextureItems.empty()) {
    writeItems(batch.mTextureItems, textures.get(), *defaults.mTextures, util::Material::getEmptyTexture(), values,
               *flags);
    writeItems(batch.mTextureURIs, strings.get(), *defaults.mStrings, std::wstring(), values, *flags);
  }

  floats.store(values.mFloats);
  bools.store(values.mBools);
  strings.store(values.mStrings);
  textures.store(values.mTextures);
  flags->updateHash();
  values.mSetFlags = std::move(flags);
  values.updateHash();
  material.setValues(values);
}

} // namespace

AssetBackend& Processor::assetBackend() {
  if (mAssetBackend != nullptr)
    return *mAssetBackend;
  if (mOwnAssetBackend == nullptr) {
    if (mDerivationContext == nullptr)
      throw std::runtime_error("SPU: no derivation context");
    mOwnAssetBackend = std::make_unique<DataBackendAssets>(mDerivationContext->mCache, mDerivationContext->mResolveMap);
  }
  return *mOwnAssetBackend;
}

bool Processor::setMaterialStringAttribute(const std::wstring& name, const std::wstring& value) {
  const auto& textureSetters = vrd::getMaterialTextureSetters();
  const auto texture = textureSetters.find(name);
  if (texture != textureSetters.end()) {
    if (mDerivationContext == nullptr)
      throw std::runtime_error("SPU: no derivation context");
    const TexturePtr storage = AssetAccess::getTexture(mDerivationContext->mAssetCaches, assetBackend(), *this, value);
    Shape* shape = mShapeStack.top(false);
    if (mAccessRecorder != nullptr)
      mAccessRecorder->recordNonAttribute();
    texture->second(shape->mMaterial, storage, value);
    return true;
  }
  const auto& stringSetters = vrd::getMaterialStringSetters();
  const auto string = stringSetters.find(name);
  if (string == stringSetters.end())
    return false;
  string->second(mShapeStack.top(true)->mMaterial, value);
  return true;
}

void Processor::setMaterialAttributes(const std::vector<std::wstring>& names, const std::vector<std::wstring>& values) {
  if (names.size() != values.size())
    throw std::invalid_argument("material attribute names and values differ in number");
  const auto& index = vrd::getMaterialAttributeIndex();
  const auto& deferred = vrd::getDeferredMaterialAttributes();
  MaterialBatch batch;
  // Lists are mostly numbers: room for all of them saves the regrowths.
  batch.mFloats.reserve(names.size());
  batch.mFloatItems.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::wstring& name = names[i];
    const std::wstring& text = values[i];
    const auto found = index.find(name);
    if (found == index.end()) {
      if (deferred.count(name) != 0)
        batch.mDeferred.emplace_back(name, text);
      else
        reportWarning(L"Material attribute (material.)" + name + L" unknown, ignoring.");
      continue;
    }
    const vrd::MaterialAttributeInfo& info = found->second;
    const vrd::MaterialAttributeRow& row = vrd::MaterialAttributeTable[info.mRow];
    const uint64_t key = util::BuiltinShaderKeyIds[row.mKeyRow];
    switch (row.mType) {
    case util::BKT_BOOL: batch.mBools.emplace_back(key, text == L"false" || text == L"0" ? 0 : 1); break;
    case util::BKT_FLOAT: batch.mFloats.emplace_back(key, stringToFloat(text)); break;
    case util::BKT_FLOAT_ARRAY:
      batch.mFloatItems.emplace_back(MaterialBatch::Item{key, row.mElement}, stringToFloat(text));
      break;
    case util::BKT_STRING:
      if (!info.mAllowedValues.empty() &&
          std::find(info.mAllowedValues.begin(), info.mAllowedValues.end(), text) == info.mAllowedValues.end()) {
        reportError(L"Can not set material attribute " + name + L" to '" + text + L"' (illegal value)");
        break;
      }
      batch.mStrings.emplace_back(key, text);
      break;
    case util::BKT_TEXTURE_ARRAY: {
      if (mDerivationContext == nullptr)
        throw std::runtime_error("SPU: no derivation context");
      TexturePtr texture = AssetAccess::getTexture(mDerivationContext->mAssetCaches, assetBackend(), *this, text);
      batch.mTextureItems.emplace_back(MaterialBatch::Item{key, row.mElement}, std::move(texture));
      batch.mTextureURIs.emplace_back(MaterialBatch::Item{key, row.mElement}, text);
      break;
    }
    default: break;
    }
  }
  Shape* shape = mShapeStack.top(false);
  if (mAccessRecorder != nullptr)
    mAccessRecorder->recordNonAttribute();
  writeBatch(shape->mMaterial, batch);
  for (const auto& [name, text] : batch.mDeferred) {
    try {
      setMaterialStringAttribute(MATERIAL_PREFIX + name, text);
    } catch (const std::exception& e) {
      reportError(L"Can not set material attribute " + name + L" to '" + text + L"' (" +
                  util::toUTF16FromUTF8(e.what()) + L")");
    }
  }
}
