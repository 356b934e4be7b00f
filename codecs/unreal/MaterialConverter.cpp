//===- codecs/unreal/MaterialConverter.cpp - Common ground of the converters ===//
#include "codecs/unreal/MaterialConverter.h"

#include "codecs/common/MaterialTextures.h"
#include "codecs/common/TextureConversions.h"
#include "codecs/unreal/ds/Colors.h"
#include "codecs/unreal/ds/SceneFactory.h"
#include "codecs/unreal/ds/String.h"

#include "util/ToIntChecked.h"

#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace unreal {

bool TextureKeyLess::operator()(const TextureKey& a, const TextureKey& b) const {
  if (a.first != b.first)
    return a.first < b.first;
  if (!a.second || !b.second)
    return !a.second && b.second;
  return *a.second < *b.second;
}

AbstractUnrealMaterialConverter::AbstractUnrealMaterialConverter(
    ds::TSharedRef<ds::IDatasmithScene> scene, TextureNameMap* textureNames, std::wstring assetsPath,
    const vrdx::NamePreparator& namePreparator, vrdx::NamePreparator::NamespaceInfoPtr textureElementNamespace,
    vrdx::NamePreparator::NamespaceInfoPtr textureFileNamespace)
    : mScene(std::move(scene)), mTextureNames(textureNames), mAssetsPath(std::move(assetsPath)),
      mNamePreparator(namePreparator), mTextureElementNamespace(std::move(textureElementNamespace)),
      mTextureFileNamespace(std::move(textureFileNamespace)) {}

AbstractUnrealMaterialConverter::~AbstractUnrealMaterialConverter() = default;

int blendModeFromString(const std::optional<std::wstring>& text) {
  if (!text)
    return BLEND_NOT_SET;
  if (*text == L"opaque")
    return BLEND_OPAQUE;
  if (*text == L"mask")
    return BLEND_MASK;
  if (*text == L"blend")
    return BLEND_BLEND;
  return BLEND_NOT_SET;
}

int resolveBlendMode(const vrdx::Material& material, int blendMode) {
  if (blendMode != BLEND_NOT_SET)
    return blendMode;
  const int own = blendModeFromString(common::findOpacityMapModeString(material));
  if (own != BLEND_NOT_SET)
    return own;
  return blendModeFromString(common::getOpacityMapMode(material));
}

std::pair<int, std::shared_ptr<vrdx::Texture>>
firstValidTexture(const std::vector<std::shared_ptr<vrdx::Texture>>& textures,
                  const std::shared_ptr<vrdx::Texture>& fallback) {
  for (std::size_t i = 0; i < textures.size(); ++i)
    if (textures[i] && textures[i]->isValid())
      return {static_cast<int>(i), textures[i]};
  return {-1, fallback};
}

std::shared_ptr<vrdx::Texture> firstValidTexture(const std::vector<std::shared_ptr<vrdx::Texture>>& textures) {
  return firstValidTexture(textures, nullptr).second;
}

std::shared_ptr<vrdx::Material> mergeDiffuseAndOpacity(const std::shared_ptr<vrdx::Material>& material) {
  const std::shared_ptr<vrdx::Texture> diffuse = firstValidTexture(material->diffuseMap());
  const std::shared_ptr<vrdx::Texture> opacity = firstValidTexture(material->opacityMap());
  if (!diffuse && !opacity)
    return material;
  if (diffuse && diffuse->getFormat() == vrdx::Texture::RGBA8 && opacity && *diffuse == *opacity)
    return material;
  if (diffuse && diffuse->getFormat() == vrdx::Texture::RGB8 && !opacity)
    return material;

  common::TextureSetInfo spec;
  spec.format = vrdx::Texture::RGBA8;
  if (diffuse && opacity)
    spec.name = diffuse->getURI()->getBaseName() + L"_" + opacity->getURI()->getBaseName();
  else
    spec.name = (diffuse ? diffuse : opacity)->getURI()->getBaseName();
  spec.width = std::max(diffuse ? diffuse->getWidth() : 0u, opacity ? opacity->getWidth() : 0u);
  spec.height = std::max(diffuse ? diffuse->getHeight() : 0u, opacity ? opacity->getHeight() : 0u);
  // Without an opacity texture the combiner would drop an RGBA8 diffuse's
  // alpha; the diffuse then gives its own.
  const std::shared_ptr<vrdx::Texture>& alphaSource =
      opacity ? opacity : (diffuse->getFormat() == vrdx::Texture::RGBA8 ? diffuse : opacity);
  const std::shared_ptr<vrdx::Texture> combined = common::combineDiffuseOpacity(spec, diffuse, alphaSource);

  vrdx::MaterialBuilder builder(material);
  builder.diffuseMap({combined}, {L"diffuseMap"});
  if (opacity)
    builder.opacityMap({combined}, {L"opacityMap"});
  return builder.createShared();
}

std::vector<double> getTextureTrafo(const vrdx::Material& material, const std::wstring& mapName) {
  std::wstring key = mapName;
  for (wchar_t& c : key)
    if (c >= L'A' && c <= L'Z')
      c = static_cast<wchar_t>(c - L'A' + L'a');
  return material.getFloatArray(key + L"Trafo");
}

ds::TSharedRef<ds::IDatasmithKeyValueProperty> makeFloatProperty(const std::wstring& name, double value) {
  auto property = ds::FDatasmithSceneFactory::CreateKeyValueProperty(name.c_str());
  property->SetPropertyType(ds::EDatasmithKeyValuePropertyType::Float);
  property->SetValue(*ds::FString::SanitizeFloat(value, 1));
  return property;
}

uint8_t truncatedByte(double x) {
  if (x >= 255.0)
    return 255;
  if (!(x > 0.0))
    return 0;
  return util::toIntChecked<uint8_t>(x).value_or(0);
}

float linearColorComponent(double c) {
  // Wrapping the integer part to its low byte would make 1.5 darker than 1.0
  // and -0.1 bright, and NaN has no integer part at all.
  return ds::FLinearColor::sRGBToLinearTable[truncatedByte(c * 255.0)];
}

ds::TSharedRef<ds::IDatasmithKeyValueProperty> makeColorProperty(const std::wstring& name,
                                                                 const std::vector<double>& color) {
  if (color.size() < 3)
    throw std::invalid_argument("makeColorProperty: a colour needs three components");
  auto property = ds::FDatasmithSceneFactory::CreateKeyValueProperty(name.c_str());
  property->SetPropertyType(ds::EDatasmithKeyValuePropertyType::Color);
  const ds::FString text = ds::FString::PrintfImpl("(R=%f,G=%f,B=%f,A=%f)", linearColorComponent(color[0]),
                                                   linearColorComponent(color[1]),
                                                   linearColorComponent(color[2]), 1.0);
  property->SetValue(*text);
  return property;
}

ds::TSharedRef<ds::IDatasmithKeyValueProperty> makeTintColorProperty(const std::vector<double>& color) {
  if (color.size() < 3)
    throw std::invalid_argument("makeTintColorProperty: a colour needs three components");
  return makeColorProperty(L"TintColor", color);
}

} // namespace unreal
