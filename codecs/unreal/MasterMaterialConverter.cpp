//===- codecs/unreal/MasterMaterialConverter.cpp - Shaders' own parents ---===//
#include "codecs/unreal/MasterMaterialConverter.h"

#include "codecs/unreal/MaterialExpressions.h"
#include "codecs/unreal/ds/SceneFactory.h"

#include "vrdx/Material.h"
#include "vrdx/Texture.h"

#include <array>
#include <utility>
#include <vector>

namespace unreal {

namespace {

constexpr uint8_t MASTER_QUALITY_HIGH = 0;
constexpr uint8_t MASTER_TYPE_CUSTOM = 4;

const wchar_t* const MASTER_PBR_SHADER = L"PlenwickPBRShader";

// The identity transform, which also stands in for the components a
// shader's transform lacks.
constexpr std::array<double, 5> NO_TRANSFORM = {1.0, 1.0, 0.0, 0.0, 0.0};

std::vector<double> mapTransform(const vrdx::Material& material, const std::wstring& map) {
  std::wstring key = map;
  for (wchar_t& c : key)
    if (c >= L'A' && c <= L'Z')
      c = static_cast<wchar_t>(c - L'A' + L'a');
  std::vector<double> transform;
  if (material.hasKey(key + L"Trafo"))
    transform = getTextureTrafo(material, map);
  for (std::size_t i = transform.size(); i < NO_TRANSFORM.size(); ++i)
    transform.push_back(NO_TRANSFORM[i]);
  return transform;
}

} // namespace

ds::TSharedRef<ds::IDatasmithBaseMaterialElement>
UnrealMasterMaterialConverter::convert(const std::shared_ptr<vrdx::Material>& material, const ChannelSet&,
                                       const std::wstring& name, bool hasAtlas, int) {
  return convertInstance(material, name, hasAtlas);
}

ds::TSharedRef<ds::IDatasmithMaterialInstanceElement>
UnrealMasterMaterialConverter::convertInstance(const std::shared_ptr<vrdx::Material>& material,
                                               const std::wstring& name, bool hasAtlas) {
  const double pbr = material->shader() == MASTER_PBR_SHADER ? 1.0 : 0.0;
  const std::shared_ptr<vrdx::Material> working = hasAtlas ? material : mergeDiffuseAndOpacity(material);

  std::vector<std::pair<std::wstring, double>> scalars = {
      {L"Opacity", working->opacity()},   {L"Reflectivity", working->reflectivity()},
      {L"BumpValue", working->bumpValue()}, {L"Shininess", working->shininess()},
      {L"IsPbr", pbr},                     {L"Metallic", working->metallic()},
      {L"Roughness", working->roughness()}, {L"OcclusionMapChannel", 0.0},
      {L"RoughnessMapChannel", 1.0},       {L"MetallicMapChannel", 2.0},
  };
  const std::array<std::wstring, 6> maps = {L"ColorMap",     L"OpacityMap",  L"MetallicMap",
                                            L"RoughnessMap", L"EmissiveMap", L"NormalMap"};
  for (const std::wstring& map : maps) {
    const std::vector<double> transform = mapTransform(*material, map);
    for (std::size_t i = 0; i < transformSuffixes().size(); ++i)
      scalars.emplace_back(map + transformSuffixes()[i], transform[i]);
  }
  const std::shared_ptr<vrdx::Texture> opacity = firstValidTexture(working->opacityMap());
  scalars.emplace_back(L"OpacitySource",
                       opacity && vrdx::Texture::getBytesPerPixel(opacity->getFormat()) == 4 ? 1.0 : 0.0);

  std::vector<ds::TSharedRef<ds::IDatasmithKeyValueProperty>> properties;
  for (const auto& [key, value] : scalars)
    properties.push_back(makeFloatProperty(key, value));

  const std::pair<const wchar_t*, const std::vector<double>*> colors[] = {
      {L"Color", &working->diffuseColor()},
      {L"Specular", &working->specularColor()},
      {L"Ambient", &working->ambientColor()},
      {L"EmissiveColor", &working->emissiveColor()},
  };
  for (const auto& [key, color] : colors)
    properties.push_back(makeColorProperty(key, *color));

  const std::pair<const wchar_t*, const std::vector<std::shared_ptr<vrdx::Texture>>*> textures[] = {
      {L"ColorMap", &working->diffuseMap()},      {L"BumpMap", &working->bumpMap()},
      {L"NormalMap", &working->normalMap()},      {L"SpecularMap", &working->specularMap()},
      {L"OpacityMap", &working->opacityMap()},    {L"MetallicMap", &working->metallicMap()},
      {L"RoughnessMap", &working->roughnessMap()}, {L"OcclusionMap", &working->occlusionMap()},
      {L"EmissiveMap", &working->emissiveMap()},
  };
  for (const auto& [key, array] : textures) {
    const std::shared_ptr<vrdx::Texture> texture = firstValidTexture(*array);
    if (!texture)
      continue;
    const std::wstring element = exportTexture(texture, key, hasAtlas ? 1 : 0, 0);
    auto property = ds::FDatasmithSceneFactory::CreateKeyValueProperty(key);
    property->SetPropertyType(ds::EDatasmithKeyValuePropertyType::Texture);
    property->SetValue(element.c_str());
    properties.push_back(property);
  }

  auto instance = ds::FDatasmithSceneFactory::CreateMaterialInstance(name.c_str());
  for (const auto& property : properties)
    instance->AddProperty(property);
  instance->SetQuality(MASTER_QUALITY_HIGH);
  instance->SetMaterialType(MASTER_TYPE_CUSTOM);
  instance->SetCustomMaterialPathName(working->shader().c_str());
  return instance;
}

} // namespace unreal
