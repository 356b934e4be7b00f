//===- codecs/unreal/BaseMaterialConverter.cpp - Standard parent materials ===//
#include "codecs/unreal/BaseMaterialConverter.h"

#include "codecs/common/MaterialTextures.h"
#include "codecs/common/TextureConversions.h"
#include "codecs/unreal/ds/Colors.h"
#include "codecs/unreal/ds/SceneFactory.h"
#include "codecs/unreal/ds/String.h"

#include "vrdx/Material.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"

#include <algorithm>
#include <cstring>

namespace unreal {

namespace {

// Side in pixels of the textures made by createDefaultTexture.
constexpr uint32_t DEFAULT_SIDE = 64;

const wchar_t* const TRANSLUCENT_PARENT =
    L"/DatasmithContent/Materials/StdTranslucent/M_StdTranslucent.M_StdTranslucent";
const wchar_t* const OPAQUE_PARENT = L"/DatasmithContent/Materials/StdOpaque/M_StdOpaque_POM.M_StdOpaque_POM";

constexpr uint8_t QUALITY_HIGH = 0;
constexpr uint8_t MATERIAL_TYPE_CUSTOM = 4;
constexpr int ROUGHNESS_CHANNEL = 1;
constexpr int METALLIC_CHANNEL = 2;

// One channel of a map as a GREY8 texture of its size.
std::shared_ptr<vrdx::Texture> channelTexture(const std::shared_ptr<vrdx::Texture>& source, int channel,
                                              const std::wstring& name) {
  // A missing map passes through as null, and addTextureProperty later turns that into no property
  // at all.
  if (!source)
    return nullptr;
  const auto format = source->getFormat();
  // The width is widened first, so the product is computed in 64 bits.
  const uint64_t pixels = static_cast<uint64_t>(source->getWidth()) * source->getHeight();
  const uint64_t bytesPerPixel = vrdx::Texture::getBytesPerPixel(format);
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[pixels]());
  const auto value =
      common::material::createTextureBufferAccessor(source->getBuffer(), source->getBufferSize(), channel, format);
  // The accessor is addressed by the byte offset of a pixel, not by its index: in an RGB8 map
  // pixel 10 starts at byte 30. The channel was fixed when the accessor was made.
  for (uint64_t i = 0; i < pixels; ++i)
    bytes[i] = truncatedByte(255.0 * value(i * bytesPerPixel));
  return common::createRawTexture(bytes, source->getWidth(), source->getHeight(), vrdx::Texture::GREY8, name);
}

// Packs the opacity into the red component of a colour property; the other three components are
// constants. An opacity of 0.25 is written as (R=0.250000,G=1.520000,B=5.000000,A=1.000000).
ds::TSharedRef<ds::IDatasmithKeyValueProperty> opacityAndRefraction(double opacity) {
  const ds::FLinearColor c(static_cast<float>(opacity), 1.52f, 5.0f, 1.0f);
  auto property = ds::FDatasmithSceneFactory::CreateKeyValueProperty(L"OpacityAndRefraction");
  property->SetPropertyType(ds::EDatasmithKeyValuePropertyType::Color);
  property->SetValue(*ds::FString::PrintfImpl("(R=%f,G=%f,B=%f,A=%f)", c.R, c.G, c.B, c.A));
  return property;
}

} // namespace

ds::TSharedRef<ds::IDatasmithBaseMaterialElement>
UnrealBaseMaterialConverter::convert(const std::shared_ptr<vrdx::Material>& material, const ChannelSet&,
                                     const std::wstring& name, bool, int) {
  return convertInstance(material, name);
}

// Chooses the parent first, because that choice decides which properties follow: both kinds get
// tint, metallic, roughness and normal amounts, then the translucent one gets its opacity and the
// opaque one its maps.
ds::TSharedRef<ds::IDatasmithMaterialInstanceElement>
UnrealBaseMaterialConverter::convertInstance(const std::shared_ptr<vrdx::Material>& material,
                                             const std::wstring& name) {
  auto instance = ds::FDatasmithSceneFactory::CreateMaterialInstance(name.c_str());
  // Both materials are needed from here on: the merged one supplies the values, the given one only
  // the test for a diffuse map.
  const std::shared_ptr<vrdx::Material> working = mergeDiffuseAndOpacity(material);
  instance->SetQuality(QUALITY_HIGH);
  instance->SetMaterialType(MATERIAL_TYPE_CUSTOM);

  // The merge gives an opacity map a diffuse texture; whether the material
  // is translucent is still told by the diffuse map it came with.
  const bool translucent = working->opacity() < 1.0 && !firstValidTexture(material->diffuseMap());
  instance->SetCustomMaterialPathName(translucent ? TRANSLUCENT_PARENT : OPAQUE_PARENT);

  instance->AddProperty(makeTintColorProperty(working->diffuseColor()));
  instance->AddProperty(makeFloatProperty(L"MetallicAmount", working->metallic()));
  instance->AddProperty(makeFloatProperty(L"RoughnessAmount", working->roughness()));
  instance->AddProperty(makeFloatProperty(L"NormalMapAmount", 1.0));
  // The translucent instance ends here, so its colour, normal, metallic, roughness and emissive
  // maps are neither exported nor referenced.
  if (translucent) {
    instance->AddProperty(opacityAndRefraction(working->opacity()));
    return instance;
  }

  addTextureProperty(*this, instance, L"ColorMap", working->diffuseMap());
  addTextureProperty(*this, instance, L"NormalMap", working->normalMap());
  // The pair comes back as roughness, then metallic, while the properties are added the other way
  // round. Both textures have the same type, so swapping the names here would still compile.
  const auto [roughness, metallic] = extractChannelTextures(*working);
  addTextureProperty(*this, instance, L"MetallicMap", metallic);
  addTextureProperty(*this, instance, L"RoughnessMap", roughness);
  std::shared_ptr<vrdx::Texture> emissive = firstValidTexture(working->emissiveMap());
  if (!emissive)
    emissive = defaultWhiteEmissiveTexture();
  const auto [amount, filter] = createLuminanceFilter(emissive, working->emissiveColor());
  // A null filter stands for a black emissive colour. Map and amount are then both left out, so
  // the instance has neither or both.
  if (filter) {
    addTextureProperty(*this, instance, L"LuminanceFilterMap", filter);
    instance->AddProperty(makeFloatProperty(L"LuminanceAmount", amount));
  }
  return instance;
}

std::shared_ptr<vrdx::Texture> createDefaultTexture(const std::array<uint8_t, 3>& color, const std::wstring& name) {
  constexpr uint64_t BYTES = DEFAULT_SIDE * DEFAULT_SIDE * 3;
  std::unique_ptr<uint8_t[]> pixels(new uint8_t[BYTES]);
  // Bytes run pixel by pixel, so i % 3 picks red, green and blue in turn over the 64 * 64 * 3 =
  // 12288 bytes.
  for (uint64_t i = 0; i < BYTES; ++i)
    pixels[i] = color[i % 3];
  return common::createRawTexture(pixels, DEFAULT_SIDE, DEFAULT_SIDE, vrdx::Texture::RGB8, name);
}

const std::shared_ptr<vrdx::Texture>& defaultWhiteEmissiveTexture() {
  // The language guarantees a single initialisation even when several threads arrive at once. All
  // callers share this one object, so a change to it would show in every material that uses it.
  static const std::shared_ptr<vrdx::Texture> texture = createDefaultTexture({255, 255, 255}, L"defaultEmissiveTex");
  return texture;
}

// The two maps are handled independently. One image used for both is read twice, once per channel,
// and gives two separate textures.
std::pair<std::shared_ptr<vrdx::Texture>, std::shared_ptr<vrdx::Texture>>
extractChannelTextures(const vrdx::Material& material) {
  std::shared_ptr<vrdx::Texture> roughness =
      channelTexture(firstValidTexture(material.roughnessMap()), ROUGHNESS_CHANNEL, L"roughnessMap");
  std::shared_ptr<vrdx::Texture> metallic =
      channelTexture(firstValidTexture(material.metallicMap()), METALLIC_CHANNEL, L"metallicMap");
  return {std::move(roughness), std::move(metallic)};
}

// Splits the emissive colour into a brightness and a tint, so that amount times filter gives back
// the texture times the colour. With colour (0.5, 0.25, 0) the amount is 0.5 and the factors are
// 1, 0.5 and 0: a pixel (200, 100, 50) becomes (200, 50, 0).
std::pair<double, std::shared_ptr<vrdx::Texture>> createLuminanceFilter(const std::shared_ptr<vrdx::Texture>& texture,
                                                                       const std::vector<double>& color) {
  // An empty colour also passes this test and leaves the texture untouched, so the code below can
  // rely on at least one component.
  if (std::all_of(color.begin(), color.end(), [](double c) { return c == 1.0; }))
    return {1.0, texture};
  // A null texture is given a format that fails the next test, so it is returned there before
  // anything dereferences it.
  const auto format = texture ? texture->getFormat() : vrdx::Texture::GREY8;
  if (format != vrdx::Texture::RGB8 && format != vrdx::Texture::RGBA8)
    return {1.0, texture};
  double m = color.empty() ? 0.0 : color[0];
  for (double c : color)
    if (c > m)
      m = c;
  // Has to come before the factors are computed, since they divide by m.
  if (m == 0.0)
    return {0.0, nullptr};

  const uint32_t bytesPerPixel = vrdx::Texture::getBytesPerPixel(format);
  const uint64_t size = texture->getBufferSize();
  const uint8_t* source = texture->getBuffer();
  // The fourth byte of an RGBA8 pixel is alpha, not colour: kept as it is.
  double factor[4] = {1.0, 1.0, 1.0, 1.0};
  // With m the largest component and positive, no factor exceeds 1, so the tint can only lower a
  // byte. A colour of fewer than three components leaves the remaining factors at 1.
  for (std::size_t j = 0; j < 3 && j < color.size(); ++j)
    factor[j] = color[j] / m;
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
  // The channel follows from the byte index alone, which takes the pixels as tightly packed,
  // without padding between rows. In RGBA8 byte 7 has 7 % 4 = 3, the alpha of the second pixel.
  for (uint64_t i = 0; i < size; ++i)
    bytes[i] = truncatedByte(source[i] * factor[i % bytesPerPixel]);
  // The result takes over the texture name of the source, so the source must have a URI.
  return {m, common::createRawTexture(bytes, texture->getWidth(), texture->getHeight(), format,
                                      texture->getURI()->getQueryValue(vrdx::URI::QUERY_TEXTURE_NAME))};
}

// Exports the texture through the converter and stores the returned element name, not the pixels,
// as the property value. An empty texture returns before the export, so it leaves no element
// behind either.
void addTextureProperty(AbstractUnrealMaterialConverter& converter,
                        const ds::TSharedRef<ds::IDatasmithMaterialInstanceElement>& instance,
                        const std::wstring& key, const std::shared_ptr<vrdx::Texture>& texture) {
  if (!texture)
    return;
  auto property = ds::FDatasmithSceneFactory::CreateKeyValueProperty(key.c_str());
  const std::wstring element = converter.exportTexture(texture, key, 0, 0);
  property->SetPropertyType(ds::EDatasmithKeyValuePropertyType::Texture);
  property->SetValue(element.c_str());
  instance->AddProperty(property);
}

// Lets callers pass a material's texture list directly. Without a valid texture in the list, the
// overload above receives null and adds nothing.
void addTextureProperty(AbstractUnrealMaterialConverter& converter,
                        const ds::TSharedRef<ds::IDatasmithMaterialInstanceElement>& instance,
                        const std::wstring& key, const std::vector<std::shared_ptr<vrdx::Texture>>& textures) {
  addTextureProperty(converter, instance, key, firstValidTexture(textures));
}

} // namespace unreal
