//===- codecs/unreal/MaterialConverter.h - Common ground of the converters ===//
//
// What every conversion of a material into a Datasmith material element
// shares: the converters' base with the texture elements' state, the blend
// modes, and the helpers on texture arrays, map transforms and key-value
// properties that the converters, the exporter and the atlases use.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_UNREAL_MATERIALCONVERTER_H
#define VRD_CODECS_UNREAL_MATERIALCONVERTER_H

#include "codecs/unreal/ds/KeyValueProperty.h"
#include "codecs/unreal/ds/MaterialInstance.h"
#include "codecs/unreal/ds/Scene.h"
#include "codecs/unreal/ds/SharedPointers.h"

#include "vrdx/NamePreparator.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vrdx {
class Material;
class Texture;
} // namespace vrdx

namespace unreal {

/// Blend modes of the material requests. 3 is never produced.
constexpr int BLEND_OPAQUE = 0;
constexpr int BLEND_MASK = 1;
constexpr int BLEND_BLEND = 2;
constexpr int BLEND_NOT_SET = 4;

/// The Datasmith UV channels a mesh provides for one material.
using ChannelSet = std::set<int32_t>;

/// A texture element's cache key: (texture mode, texture).
using TextureKey = std::pair<uint8_t, std::shared_ptr<vrdx::Texture>>;
/// The mode first, then the texture's content order (an empty texture first).
struct TextureKeyLess {
  bool operator()(const TextureKey& a, const TextureKey& b) const;
};
/// Texture element names by key, kept by the material exporter for one run.
using TextureNameMap = std::map<TextureKey, std::wstring, TextureKeyLess>;

/// The base of the converters of one material into one material element. It
/// holds what texture elements need (exportTexture, TextureElements.cpp);
/// none of it is owned: the exporter outlives every converter.
class AbstractUnrealMaterialConverter {
public:
  AbstractUnrealMaterialConverter(ds::TSharedRef<ds::IDatasmithScene> scene, TextureNameMap* textureNames,
                                  std::wstring assetsPath, const vrdx::NamePreparator& namePreparator,
                                  vrdx::NamePreparator::NamespaceInfoPtr textureElementNamespace,
                                  vrdx::NamePreparator::NamespaceInfoPtr textureFileNamespace);
  AbstractUnrealMaterialConverter(const AbstractUnrealMaterialConverter&) = delete;
  AbstractUnrealMaterialConverter& operator=(const AbstractUnrealMaterialConverter&) = delete;
  virtual ~AbstractUnrealMaterialConverter();

  /// The material element of \p material; the caller adds it to the scene.
  /// Each converter reads the arguments it needs.
  virtual ds::TSharedRef<ds::IDatasmithBaseMaterialElement> convert(const std::shared_ptr<vrdx::Material>& material,
                                                                    const ChannelSet& channels,
                                                                    const std::wstring& name, bool hasAtlas,
                                                                    int blendMode) = 0;

  /// The name of the texture element of \p texture in \p role, made (file in
  /// the assets folder, element in the scene) unless the cache has it;
  /// \p direct set bypasses the cache. See TextureElements.h.
  std::wstring exportTexture(const std::shared_ptr<vrdx::Texture>& texture, const std::wstring& role, uint8_t direct,
                             uint8_t flag);

  const ds::TSharedRef<ds::IDatasmithScene>& getScene() const { return mScene; }
  const std::wstring& getAssetsPath() const { return mAssetsPath; }
  const vrdx::NamePreparator& getNamePreparator() const { return mNamePreparator; }
  const vrdx::NamePreparator::NamespaceInfoPtr& getTextureElementNamespace() const {
    return mTextureElementNamespace;
  }
  const vrdx::NamePreparator::NamespaceInfoPtr& getTextureFileNamespace() const { return mTextureFileNamespace; }

protected:
  ds::TSharedRef<ds::IDatasmithScene> mScene;
  TextureNameMap* mTextureNames;
  std::wstring mAssetsPath;
  const vrdx::NamePreparator& mNamePreparator;
  vrdx::NamePreparator::NamespaceInfoPtr mTextureElementNamespace;
  vrdx::NamePreparator::NamespaceInfoPtr mTextureFileNamespace;
};

/// Not set -> 4, "opaque" -> 0, "mask" -> 1, "blend" -> 2, any other text
/// (compared exactly) -> 4.
int blendModeFromString(const std::optional<std::wstring>& text);

/// \p blendMode unless it is 4; then the material's own opacity-map mode when
/// it sets one; else the mode common::getOpacityMapMode derives (0, 1 or 2).
int resolveBlendMode(const vrdx::Material& material, int blendMode);

/// The position and the first present, valid texture of \p textures, or
/// (-1, \p fallback).
std::pair<int, std::shared_ptr<vrdx::Texture>>
firstValidTexture(const std::vector<std::shared_ptr<vrdx::Texture>>& textures,
                  const std::shared_ptr<vrdx::Texture>& fallback);
/// The first present, valid texture, or an empty pointer.
std::shared_ptr<vrdx::Texture> firstValidTexture(const std::vector<std::shared_ptr<vrdx::Texture>>& textures);

/// \p material itself when its diffuse texture needs no merge (no diffuse and
/// no opacity texture, an RGBA8 diffuse that is its opacity texture, an RGB8
/// diffuse without one); else a copy whose diffuse map (and opacity map, when
/// it had one) is one texture of the larger size, RGB from the diffuse and
/// alpha from the opacity texture, named "<diffuse>_<opacity>" after the
/// URIs' base names (one name when one texture is missing). An RGBA8 diffuse
/// without an opacity texture keeps its own alpha; a grey diffuse alone has
/// no alpha to give and becomes RGB8.
std::shared_ptr<vrdx::Material> mergeDiffuseAndOpacity(const std::shared_ptr<vrdx::Material>& material);

/// A copy of the float array "<map name in ASCII lower case>Trafo" ("ColorMap"
/// reads "colormapTrafo"): su, sv, tu, tv, rw.
std::vector<double> getTextureTrafo(const vrdx::Material& material, const std::wstring& mapName);

/// A float property (type 2) whose value is the number's text with one
/// fractional digit at least.
ds::TSharedRef<ds::IDatasmithKeyValueProperty> makeFloatProperty(const std::wstring& name, double value);

/// The integer part of \p x clamped to [0, 255]; NaN gives 0.
uint8_t truncatedByte(double x);

/// The linear value of a colour component: the sRGB table at the integer
/// part of c × 255, clamped to [0, 255] (NaN reads entry 0).
float linearColorComponent(double c);

/// The colour property \p name (type 1) of the first three components,
/// "(R=%f,G=%f,B=%f,A=%f)" of their linear values (linearColorComponent)
/// with alpha 1. Throws std::invalid_argument for fewer than three
/// components.
ds::TSharedRef<ds::IDatasmithKeyValueProperty> makeColorProperty(const std::wstring& name,
                                                                 const std::vector<double>& color);

/// The colour property "TintColor" (type 1) of the first three components,
/// "(R=%f,G=%f,B=%f,A=%f)" with alpha 1. Throws std::invalid_argument for
/// fewer than three components.
ds::TSharedRef<ds::IDatasmithKeyValueProperty> makeTintColorProperty(const std::vector<double>& color);

} // namespace unreal

#endif // VRD_CODECS_UNREAL_MATERIALCONVERTER_H
