//===- codecs/unreal/BaseMaterialConverter.h - Standard parent materials --===//
//
// Every material as an instance of one of the two standard materials of the
// Datasmith content, opaque or translucent, parameterised by colour, amount
// and texture properties. No expression graph is built.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_UNREAL_BASEMATERIALCONVERTER_H
#define VRD_CODECS_UNREAL_BASEMATERIALCONVERTER_H

#include "codecs/unreal/MaterialConverter.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace unreal {

class UnrealBaseMaterialConverter : public AbstractUnrealMaterialConverter {
public:
  using AbstractUnrealMaterialConverter::AbstractUnrealMaterialConverter;

  /// convertInstance(material, name); the other arguments are not read.
  ds::TSharedRef<ds::IDatasmithBaseMaterialElement> convert(const std::shared_ptr<vrdx::Material>& material,
                                                            const ChannelSet& channels, const std::wstring& name,
                                                            bool hasAtlas, int blendMode) override;
  /// The instance of the translucent parent (opacity below 1 and no diffuse
  /// texture on \p material itself) or of the opaque one, with its
  /// properties; every value but that diffuse test is read from the merged
  /// material (mergeDiffuseAndOpacity).
  ds::TSharedRef<ds::IDatasmithMaterialInstanceElement> convertInstance(const std::shared_ptr<vrdx::Material>& material,
                                                                        const std::wstring& name);
};

/// A 64 x 64 RGB8 texture whose every pixel is \p color, on a ".raw" memory
/// URI with the texture-name query \p name.
std::shared_ptr<vrdx::Texture> createDefaultTexture(const std::array<uint8_t, 3>& color, const std::wstring& name);

/// The white "defaultEmissiveTex" that stands in for a missing emissive map
/// (built on first use, never changed).
const std::shared_ptr<vrdx::Texture>& defaultWhiteEmissiveTexture();

/// (roughness, metallic): GREY8 textures of the green channel of the
/// roughness map and the blue channel of the metallic map (grey formats by
/// their value, floats stretched over their range), named "roughnessMap" and
/// "metallicMap"; empty where the map has no valid texture.
std::pair<std::shared_ptr<vrdx::Texture>, std::shared_ptr<vrdx::Texture>>
extractChannelTextures(const vrdx::Material& material);

/// (amount, texture) of the luminance filter: (1, \p texture) for a white
/// colour or a texture neither RGB8 nor RGBA8; (0, none) for a black one;
/// else (m, \p texture tinted by colour / m) where m is the largest
/// component. An RGBA8 texture keeps its alpha bytes.
std::pair<double, std::shared_ptr<vrdx::Texture>> createLuminanceFilter(const std::shared_ptr<vrdx::Texture>& texture,
                                                                       const std::vector<double>& color);

/// Adds to \p instance the texture property \p key naming the texture
/// element of \p texture (role \p key, not direct, flag cleared); nothing
/// for an empty texture.
void addTextureProperty(AbstractUnrealMaterialConverter& converter,
                        const ds::TSharedRef<ds::IDatasmithMaterialInstanceElement>& instance,
                        const std::wstring& key, const std::shared_ptr<vrdx::Texture>& texture);
/// The same with the first valid texture of \p textures.
void addTextureProperty(AbstractUnrealMaterialConverter& converter,
                        const ds::TSharedRef<ds::IDatasmithMaterialInstanceElement>& instance,
                        const std::wstring& key, const std::vector<std::shared_ptr<vrdx::Texture>>& textures);

} // namespace unreal

#endif // VRD_CODECS_UNREAL_BASEMATERIALCONVERTER_H
