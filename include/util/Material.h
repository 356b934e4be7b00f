//===- util/Material.h - Interned material values -------------------------===//
#ifndef UTIL_MATERIAL_H
#define UTIL_MATERIAL_H

#include "util/InternHandle.h"
#include "util/Shader.h"
#include "util/Texture.h"
#include "vrd/Export.h"
#include "vrdx/BuiltinAttributeKeys.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace util {

class Mesh;

namespace detail {

/// One value set of a material: typed values by key id of its shader, blind
/// data by name, one set flag per element (1 set explicitly, 0 copied or
/// padded), a shader-set flag and the stored hash. Maps are shared between
/// copies and replaced by private copies before a write (copy on write).
/// Interned value sets are immutable.
class VRD_API MaterialContainer {
public:
  /// One typed value table: each key's elements are a run of mData. Hash,
  /// equality and order depend only on keys and elements, never on positions.
  template <typename K, typename V> class VRD_API Map {
  public:
    using Index = std::map<K, std::pair<uint64_t, uint64_t>>; // key -> (start, count)

    /// Appends \p count default elements for a new key.
    void addKey(const K& key, uint64_t count);
    /// Writes \p count values from the key's start, adding the key with
    /// \p count elements when absent and moving it to a longer run at the end
    /// when it holds fewer elements.
    void set(const K& key, const V* values, uint64_t count, bool rehash);
    /// Moves a key holding fewer than \p count elements to a new run of
    /// \p count elements; new elements come from \p fill (\p fillCount values
    /// for positions 0, 1, ...) where it has them, else the type's default.
    void grow(const K& key, uint64_t count, const V* fill = nullptr, uint64_t fillCount = 0);
    /// The key's first element, or null; \p count receives the element count.
    const V* find(const K& key, uint64_t* count = nullptr) const;
    V* findMutable(const K& key, uint64_t* count = nullptr);
    void updateHash();
    bool operator==(const Map& other) const;
    bool operator<(const Map& other) const;
    bool empty() const { return mIndex.empty(); }

    Index mIndex;
    std::vector<V> mData;
    uint64_t mHash = 0;
  };

  using ByteMap = Map<uint64_t, uint8_t>;
  using IntMap = Map<uint64_t, int32_t>;
  using FloatMap = Map<uint64_t, double>;
  using StringMap = Map<uint64_t, std::wstring>;
  using TextureMap = Map<uint64_t, std::shared_ptr<const Texture>>;
  using BlindDataMap = Map<std::wstring, void*>;

  /// An empty value set on \p shader (the shared empty maps).
  explicit MaterialContainer(const Shader& shader);
  MaterialContainer(const MaterialContainer& other) = default;
  MaterialContainer& operator=(const MaterialContainer& other) = default;
  virtual ~MaterialContainer();

  // Single-value writes: element 0 of the key, flag 1.
  void setBool(uint64_t key, uint8_t value);
  void setInt(uint64_t key, int32_t value);
  void setFloat(uint64_t key, double value);
  void setString(uint64_t key, const std::wstring& value);
  void setTexture(uint64_t key, const std::shared_ptr<const Texture>& value);
  /// Blind data under \p name (one element, no set flag).
  void setBlindData(const std::wstring& name, void* value);

  // Run writes from the key's start; flags 1 (bools, ints) or \p flag.
  void setBools(uint64_t key, const uint8_t* values, uint64_t count);
  void setInts(uint64_t key, const int32_t* values, uint64_t count);
  void setFloats(uint64_t key, const double* values, uint64_t count, uint8_t flag);
  void setStrings(uint64_t key, const std::wstring* values, uint64_t count, uint8_t flag);
  void setTextures(uint64_t key, const std::shared_ptr<const Texture>* values, uint64_t count, uint8_t flag);

  /// Item writes: element \p index becomes \p value with flag 1. A key absent
  /// from the map is added with its shader count of default elements (flags
  /// 0); a key holding fewer elements than \p index needs grows to its shader
  /// count, the new elements taken from \p defaults where they hold the key,
  /// with flags 0. Throws std::invalid_argument "invalid shader key index"
  /// for a key id the shader lacks and "invalid shader key element index" for
  /// an index at or beyond the key's shader count.
  void setFloatItem(uint64_t key, uint64_t index, double value, const MaterialContainer* defaults = nullptr);
  void setStringItem(uint64_t key, uint64_t index, const std::wstring& value,
                     const MaterialContainer* defaults = nullptr);
  void setTextureItem(uint64_t key, uint64_t index, const std::shared_ptr<const Texture>& value,
                      const MaterialContainer* defaults = nullptr);

  /// Applies an override value set: absent keys copied whole with their
  /// flags, present keys only where the override's flags are set; blind data
  /// copied; the override's shader taken when its shader-set flag is 1.
  void applyOverrides(const MaterialContainer& overrides);

  const uint8_t* findBools(uint64_t key, uint64_t* count = nullptr) const { return mBools->find(key, count); }
  const int32_t* findInts(uint64_t key, uint64_t* count = nullptr) const { return mInts->find(key, count); }
  const double* findFloats(uint64_t key, uint64_t* count = nullptr) const { return mFloats->find(key, count); }
  const std::wstring* findStrings(uint64_t key, uint64_t* count = nullptr) const { return mStrings->find(key, count); }
  const std::shared_ptr<const Texture>* findTextures(uint64_t key, uint64_t* count = nullptr) const {
    return mTextures->find(key, count);
  }
  void* const* findBlindData(const std::wstring& name, uint64_t* count = nullptr) const {
    return mBlindData->find(name, count);
  }
  const uint8_t* findSetFlags(uint64_t key, uint64_t* count = nullptr) const { return mSetFlags->find(key, count); }

  /// The key's element count in the shader. Throws std::invalid_argument
  /// "invalid shader key index" for a key id not below the key count.
  uint64_t getShaderKeyCount(uint64_t key) const;

  void updateHash();
  bool operator==(const MaterialContainer& other) const;
  bool operator!=(const MaterialContainer& other) const { return !(*this == other); }
  /// Not less than itself; else by hash, then shader, maps, shader-set flag.
  bool operator<(const MaterialContainer& other) const;

  Shader mShader;
  std::shared_ptr<const ByteMap> mBools;
  std::shared_ptr<const IntMap> mInts;
  std::shared_ptr<const FloatMap> mFloats;
  std::shared_ptr<const StringMap> mStrings;
  std::shared_ptr<const TextureMap> mTextures;
  std::shared_ptr<const BlindDataMap> mBlindData;
  std::shared_ptr<const ByteMap> mSetFlags;
  uint8_t mShaderSet = 0;
  uint64_t mHash = 0;

private:
  template <typename V>
  void writeRun(std::shared_ptr<const Map<uint64_t, V>>& map, uint64_t key, const V* values, uint64_t count,
                uint8_t flag);
  template <typename V>
  void writeItem(std::shared_ptr<const Map<uint64_t, V>>& map, const Map<uint64_t, V>* defaultsMap, uint64_t key,
                 uint64_t index, const V& value);
};

using MaterialHandle = InternHandle<MaterialContainer>;

/// The process-wide default value set: empty on the default shader until
/// start-up installs the built-in defaults.
VRD_API MaterialHandle getDefaultValueSet();
/// Core start-up only: makes \p values the process-wide default value set.
void installDefaultValueSet(const MaterialHandle& values);

} // namespace detail

/// A material value: the interned own values and the interned defaults it
/// was constructed with. Reads look in the own values, then the defaults;
/// writes intern a changed copy of the own values (copy on write) and leave
/// the material unchanged when they throw. Not synchronised: one object is
/// written by one thread at a time.
class VRD_API Material {
public:
  /// No own values on \p shader; the current process-wide default values.
  explicit Material(const Shader& shader);
  Material(const Material& other);
  /// Takes both source references first, so self-assignment is safe.
  Material& operator=(const Material& other);
  /// Releases the defaults, then the own values.
  ~Material();

  /// A copy that holds references to its value sets exactly where this
  /// material does (InternHandle::sameCounting()).
  Material sameCounting() const { return Material(*this, SameCounting{}); }
  /// Borrows each value set that this material shares with \p keeper
  /// (InternHandle::borrow()).
  void borrowShared(const Material& keeper);

  /// Same own values and defaults (a handle comparison).
  bool operator==(const Material& other) const { return mValues == other.mValues && mDefaults == other.mDefaults; }
  bool operator!=(const Material& other) const { return !(*this == other); }

  const detail::MaterialContainer& getValues() const { return mValues.get(); }
  const detail::MaterialContainer& getDefaults() const { return mDefaults.get(); }
  const detail::MaterialHandle& getValuesHandle() const { return mValues; }

  // Reads of element 0 (own values, then defaults; null when neither holds
  // the key), and of the whole key with its count.
  const uint8_t* findBool(uint64_t key) const;
  const double* getFloatPtr(uint64_t key) const;
  const std::wstring* getStringPtr(uint64_t key) const;
  const double* findFloats(uint64_t key, uint64_t* count = nullptr) const;
  const std::wstring* findStrings(uint64_t key, uint64_t* count = nullptr) const;
  const std::shared_ptr<const Texture>* findTextures(uint64_t key, uint64_t* count = nullptr) const;

  void setBool(uint64_t key, bool value);
  void setFloat(uint64_t key, double value);
  void setString(uint64_t key, const std::wstring& value);
  /// Makes \p values, interned once, the own values; the defaults stay. For
  /// writers that change many keys in one private copy of getValues().
  void setValues(const detail::MaterialContainer& values);
  /// Element \p index of the key, own values first, then defaults. A value set
  /// whose run of the key is too short (a single-value write leaves one
  /// element) is passed over like one without the key; when neither has the
  /// element, the type's default (0.0, false, "").
  double getFloatItem(uint64_t key, uint64_t index) const;
  bool getBoolItem(uint64_t key, uint64_t index) const;
  const std::wstring& getStringItem(uint64_t key, uint64_t index) const;

  // The built-in float attributes, one getter per array element and one
  // setter per attribute, addressed through BuiltinShaderKeyIds (getters read
  // as getFloatItem; element setters write as setFloatArrayItem, the others as
  // setFloat).
#define UTIL_DECLARE_ITEM_ACCESSORS(X, id, row, element)                                                               \
  double id() const;                                                                                                   \
  void id(double value);
#define UTIL_DECLARE_VALUE_SETTER(X, id, row) void id(double value);
  VRDX_BUILTIN_MATERIAL_FLOAT_ATTRIBUTES(UTIL_DECLARE_ITEM_ACCESSORS, UTIL_DECLARE_VALUE_SETTER, _)
#undef UTIL_DECLARE_VALUE_SETTER
#undef UTIL_DECLARE_ITEM_ACCESSORS

  /// The first of a colour's three elements: the own values' run when it holds
  /// all three, else the defaults' when they do, else null; three elements
  /// may always be read through a non-null answer.
  const double* ambientColor() const;
  const double* diffuseColor() const;
  const double* emissiveColor() const;
  const double* specularColor() const;
  /// The built-in "diffuseColor" as setFloatArray writes it.
  void diffuseColor(const std::vector<double>& values);
  void doubleSided(bool value);
  void name(const std::wstring& value);

  /// Writes the built-in "opacityMap.mode" when \p mode is exactly "blend",
  /// "mask" or "opaque"; otherwise throws std::runtime_error "illegal value"
  /// and changes nothing.
  void opacitymap_mode(const std::wstring& mode);
  /// Renames the shader of the own values (keys and ids stay) and marks it
  /// set, also when the name is already \p name.
  void shader(const std::wstring& name);
  /// Element 0 of the key, the byte stored as given.
  void setBoolByte(uint64_t key, uint8_t value);
  void setInt(uint64_t key, int32_t value);
  /// Element 0 of the key's textures and of its strings (the texture's URI);
  /// an empty \p texture stores the shared empty texture.
  void setTexture(uint64_t key, const std::shared_ptr<const Texture>& texture, const std::wstring& uri);
  /// Blind data under \p name, replacing an earlier pointer; no shader key.
  void setBlindData(const std::wstring& name, void* value);
  /// The key's shader count of values through putArray (pad 0.0), all set.
  void setFloatArray(uint64_t key, const std::vector<double>& values);
  /// The same for bytes (pad 0), stored as given.
  void setBoolArray(uint64_t key, const std::vector<uint8_t>& values);
  /// The same for ints (pad 0) and strings (pad "").
  void setIntArray(uint64_t key, const std::vector<int32_t>& values);
  void setStringArray(uint64_t key, const std::vector<std::wstring>& values);
  /// Textures and URIs each fitted to the key's count through putArray (pad:
  /// the shared empty texture, ""), all set.
  void setTextureArray(uint64_t key, const std::vector<std::shared_ptr<const Texture>>& textures,
                       const std::vector<std::wstring>& uris);
  /// One element; an array the own values lack is first copied from the
  /// defaults with flags 0, so only this element is flagged.
  void setFloatArrayItem(uint64_t key, uint64_t index, double value);
  /// The same for a texture and its URI.
  void setTextureArrayItem(uint64_t key, uint64_t index, const std::shared_ptr<const Texture>& texture,
                           const std::wstring& uri);
  /// The shared empty texture and "" at that item.
  void clearTextureItem(uint64_t key, uint64_t index);
  /// Clears every built-in texture item but the colour map (diffuseMap 0).
  void removeNonColormapTextures();
  /// Clears the texture items whose uv set \p mesh lacks (ten built-in items,
  /// each through removeTextureWithoutUVs). Defined with the mesh kernel.
  void removeTexturesWithoutUVs(const Mesh& mesh);
  /// Clears item \p index of texture key \p key (copy on write) when \p mesh
  /// has faces, its uv sets 0 and \p uvSet are both empty and the item holds
  /// a valid texture. Defined with the mesh kernel.
  void removeTextureWithoutUVs(uint64_t key, uint64_t index, const Mesh& mesh, uint32_t uvSet);

  /// Writes the key's shader count n of elements into \p target with flags
  /// 1: the first n values; fewer are completed by \p target's own elements
  /// where it holds more, else by \p pad. Throws std::invalid_argument
  /// "invalid shader key index" for a key id the own values' shader lacks.
  void putArray(detail::MaterialContainer& target, uint64_t key, const std::vector<uint8_t>& values, uint8_t pad) const;
  void putArray(detail::MaterialContainer& target, uint64_t key, const std::vector<int32_t>& values, int32_t pad) const;
  void putArray(detail::MaterialContainer& target, uint64_t key, const std::vector<double>& values, double pad) const;
  void putArray(detail::MaterialContainer& target, uint64_t key, const std::vector<std::wstring>& values,
                const std::wstring& pad) const;
  void putArray(detail::MaterialContainer& target, uint64_t key,
                const std::vector<std::shared_ptr<const Texture>>& values,
                const std::shared_ptr<const Texture>& pad) const;

  /// \p base with \p overrides applied to its own values; \p base itself when
  /// the override holds no values and the same shader.
  static Material withOverrides(const Material& base, const detail::MaterialContainer& overrides);

  /// Element 0 of each key, or the element at each (key, index), own values
  /// first, then defaults; answers the own values' shader name. Throws
  /// std::invalid_argument "invalid shader key index" for a key in neither
  /// and "invalid shader key element index" for an index beyond the key.
  std::wstring collectValues(const std::vector<uint64_t>& floatKeys,
                             const std::vector<std::pair<uint64_t, uint64_t>>& floatItems,
                             const std::vector<uint64_t>& boolKeys, const std::vector<uint64_t>& stringKeys,
                             const std::vector<std::pair<uint64_t, uint64_t>>& stringItems,
                             std::vector<double>& floatValues, std::vector<double>& floatItemValues,
                             std::vector<uint8_t>& boolValues, std::vector<std::wstring>& stringValues,
                             std::vector<std::wstring>& stringItemValues) const;
  /// For each list, the positions whose element has flag 1 in the own values;
  /// answers the own values' shader-set flag. Defaults are not read.
  uint8_t collectSetKeys(const std::vector<uint64_t>& floatKeys,
                         const std::vector<std::pair<uint64_t, uint64_t>>& floatItems,
                         const std::vector<uint64_t>& boolKeys, const std::vector<uint64_t>& stringKeys,
                         const std::vector<std::pair<uint64_t, uint64_t>>& stringItems, std::vector<size_t>& floatSet,
                         std::vector<size_t>& floatItemSet, std::vector<size_t>& boolSet,
                         std::vector<size_t>& stringSet, std::vector<size_t>& stringItemSet) const;

  /// Indices into getKeyIds().
  enum KeyIdsByName : size_t {
    KEY_NAME,
    KEY_DIFFUSEMAP,
    KEY_BUMPMAP,
    KEY_SPECULARMAP,
    KEY_OPACITYMAP,
    KEY_NORMALMAP,
    KEY_COLORMAPTRAFO,
    KEY_BUMPMAPTRAFO,
    KEY_DIRTMAPTRAFO,
    KEY_SPECULARMAPTRAFO,
    KEY_OPACITYMAPTRAFO,
    KEY_NORMALMAPTRAFO,
    KEY_AMBIENTCOLOR,
    KEY_DIFFUSECOLOR,
    KEY_SPECULARCOLOR,
    KEY_OPACITY,
    KEY_SHININESS,
    KEY_REFLECTIVITY,
    KEY_BUMPVALUE,
    KEY_METALLIC,
    KEY_ROUGHNESS,
    KEY_EMISSIVECOLOR,
    KEY_EMISSIVEMAP,
    KEY_METALLICMAP,
    KEY_ROUGHNESSMAP,
    KEY_OCCLUSIONMAP,
    KEY_EMISSIVEMAPTRAFO,
    KEY_METALLICMAPTRAFO,
    KEY_ROUGHNESSMAPTRAFO,
    KEY_OCCLUSIONMAPTRAFO,
    KEY_OPACITYMAP_MODE,
    KEY_OPACITYMAP_CUTOFF,
    KEY_DOUBLESIDED,
    KEY_ID_COUNT
  };
  /// The ids of the 33 built-in key names, resolved once per process on the
  /// shader of the first \p values that asks; later calls answer that table
  /// whatever they pass. Throws "unknown shader key: <name>" when the shader
  /// lacks a name, and the next call tries again.
  static const std::vector<uint64_t>& getKeyIds(const detail::MaterialContainer& values);

  /// Ten flags, one per uv set: 1 when the material's texture of that set
  /// (diffuseMap 0, bumpMap, diffuseMap 1, specularMap, opacityMap,
  /// normalMap, emissiveMap, occlusionMap, roughnessMap, metallicMap) is
  /// valid. Throws what getKeyIds throws.
  void getTexturedUVSets(std::vector<int32_t>& flags) const;

  /// The shared empty texture that array writes fill with.
  static const std::shared_ptr<const Texture>& getEmptyTexture();

private:
  struct SameCounting {};
  Material(const Material& other, SameCounting)
      : mValues(other.mValues.sameCounting()), mDefaults(other.mDefaults.sameCounting()) {}
  template <typename F> void write(F&& change);

  detail::MaterialHandle mValues;
  detail::MaterialHandle mDefaults;
};

} // namespace util

#endif // UTIL_MATERIAL_H
