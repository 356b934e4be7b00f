//===- codecs/unreal/PBRMaterialConverter.cpp - Graphs of the built-in shaders ===//
#include "codecs/unreal/PBRMaterialConverter.h"

#include "codecs/unreal/MaterialUtilities.h"
#include "codecs/unreal/ds/SceneFactory.h"

#include "vrdx/Material.h"

#include <utility>
#include <vector>

namespace unreal {

namespace {

// Builds one material element per call as a graph of samplers, parameters and multiplications.
// convertGraph() first settles the blend mode, which decides the parent label, the sidedness and
// whether there is an opacity branch. It then creates the samplers and feeds their products into
// the element, the normal map going in unmultiplied. Texture coordinates are mostly wired at the
// end, since they differ by mode: a chain shared between samplers with an atlas, a transformed UV
// for each map without one. convert() just forwards and returns the result as the base element
// type.
const wchar_t* const GRAPH_PBR_SHADER = L"PlenwickPBRShader";

using Input = std::pair<Expression*, int32_t>;

// Output indices of a sampler and of the vertex colour.
constexpr int32_t SAMPLER_RGB = 0;
// Roughness is read from green and metallic from blue, so one texture can carry both; their
// fallback is in fact the same default texture.
constexpr int32_t SAMPLER_GREEN = 2;
constexpr int32_t SAMPLER_BLUE = 3;
constexpr int32_t SAMPLER_ALPHA = 4;

void feed(Expression* source, ds::IDatasmithExpressionInput& input, int32_t output = 0) {
  source->ConnectExpression(input, output);
}

} // namespace

std::wstring masterLabel(int blendMode, bool hasAtlas) {
  std::wstring label;
  switch (blendMode) {
  case BLEND_OPAQUE: label = L"M_Opaque"; break;
  case BLEND_MASK: label = L"M_Masked"; break;
  case BLEND_BLEND: label = L"M_Translucent"; break;
  default: break;
  }
  if (hasAtlas)
    label += L"Atlas";
  return label + L"Master";
}

ds::TSharedRef<ds::IDatasmithBaseMaterialElement>
UnrealPBRMaterialConverter::convert(const std::shared_ptr<vrdx::Material>& material, const ChannelSet& channels,
                                    const std::wstring& name, bool hasAtlas, int blendMode) {
  return convertGraph(material, channels, name, hasAtlas, blendMode);
}

PbrMaterialRef UnrealPBRMaterialConverter::convertGraph(const std::shared_ptr<vrdx::Material>& material,
                                                        const ChannelSet& channels, const std::wstring& name,
                                                        bool hasAtlas, int blendMode) {
  PbrMaterialRef element = ds::FDatasmithSceneFactory::CreateUEPbrMaterial(name.c_str());
  // Merging is left out with an atlas, so working and material are then the same object. Without
  // one they can differ, which is why the code below keeps using both. material is dereferenced in
  // either case and must not be null.
  const std::shared_ptr<vrdx::Material> working = hasAtlas ? material : mergeDiffuseAndOpacity(material);
  // From here on only the resolved mode b counts; using the blendMode argument further down could
  // make label, sidedness and opacity disagree.
  const int b = resolveBlendMode(*material, blendMode);
  element->SetParentLabel(masterLabel(b, hasAtlas).c_str());
  element->SetBlendMode(b);
  element->SetTwoSided(b == BLEND_OPAQUE || b == BLEND_MASK);

  // A value of 1 makes exportTexture() bypass its cache of element names.
  const uint8_t direct = hasAtlas ? 1 : 0;
  // Samples the first valid texture of a list, or the fallback, so a map that is missing still
  // yields a node. The role matters beyond naming: it selects the texture mode and the colour
  // space of the exported element.
  const auto sampler = [&](const std::vector<std::shared_ptr<vrdx::Texture>>& textures,
                           const std::shared_ptr<vrdx::Texture>& fallback, const wchar_t* role) {
    return addTextureExpression(*this, element, firstValidTexture(textures, fallback).second, role, direct, 0);
  };

  // The index is kept beside the texture because buildDiffuseUV() needs to know whether entry 0
  // was chosen.
  const auto [colorIndex, colorTexture] = firstValidTexture(working->diffuseMap(), defaultDiffuseTexture());
  Expression* color = addTextureExpression(*this, element, colorTexture, L"ColorMap", direct, 0);
  Expression* tint = nullptr;
  if (hasAtlas) {
    // With an atlas the tint comes from the mesh's vertex colours, and the material's own diffuse
    // colour is not read.
    tint = addGenericExpression(element, L"VertexColor", std::vector<Expression*>{});
  } else {
    tint = addColorParameter(element, working->diffuseColor(), L"Color");
    feed(buildDiffuseUV(element, *material, colorIndex == 0, channels), color->GetInputCoordinate());
  }
  feed(addGenericExpression(element, L"Multiply", {Input{color, SAMPLER_RGB}, Input{tint, 0}}), element->GetBaseColor());

  // Stays null for modes without opacity; the coordinate wiring at the end tests for that.
  Expression* opacity = nullptr;
  if (b == BLEND_MASK || b == BLEND_BLEND) {
    opacity = sampler(working->opacityMap(), defaultDiffuseTexture(), L"OpacityMap");
    // A translucent atlas material takes its factor from the vertex alpha and gets no Opacity
    // parameter; the other cases use the material's scalar. A map alpha of 0.5 with a factor of
    // 0.5 gives an opacity of 0.25.
    const Input factor = hasAtlas && b == BLEND_BLEND ? Input{tint, SAMPLER_ALPHA}
                                                      : Input{addScalarParameter(element, working->opacity(),
                                                                                 L"Opacity"),
                                                              0};
    feed(addGenericExpression(element, L"Multiply", {Input{opacity, SAMPLER_ALPHA}, factor}), element->GetOpacity());
  }

  Expression* normal = sampler(working->normalMap(), defaultNormalTexture(), L"NormalMap");
  feed(normal, element->GetNormal());

  Expression* metallicMap = sampler(working->metallicMap(), defaultMetallicRoughnessTexture(), L"MetallicMap");
  Expression* roughnessMap = sampler(working->roughnessMap(), defaultMetallicRoughnessTexture(), L"RoughnessMap");
  Expression* metallic = addScalarParameter(element, working->metallic(), L"Metallic");
  feed(addGenericExpression(element, L"Multiply", {Input{metallicMap, SAMPLER_BLUE}, Input{metallic, 0}}),
       element->GetMetallic());
  // Only the graph PBR shader supplies a roughness of its own. For other shaders it is derived
  // from reflectivity: 0.3 becomes a roughness of 0.7.
  const double roughnessValue =
      working->shader() == GRAPH_PBR_SHADER ? working->roughness() : 1.0 - working->reflectivity();
  Expression* roughness = addScalarParameter(element, roughnessValue, L"Roughness");
  feed(addGenericExpression(element, L"Multiply", {Input{roughnessMap, SAMPLER_GREEN}, Input{roughness, 0}}),
       element->GetRoughness());

  Expression* emissiveMap = sampler(working->emissiveMap(), defaultEmissiveTexture(), L"EmissiveMap");
  Expression* emissive = addColorParameter(element, working->emissiveColor(), L"EmissiveColor");
  feed(addGenericExpression(element, L"Multiply", {Input{emissiveMap, SAMPLER_RGB}, Input{emissive, 0}}),
       element->GetEmissiveColor());

  if (hasAtlas) {
    // Channel 1 of an atlas mesh scales and channel 2 offsets the repeated
    // coordinates into the atlas.
    Expression* t0 = addTextureCoordinate(element, 0);
    // Frac must come before the scaling, so that repeats stay inside the texture's own tile. For
    // coordinate 2.25, scale 0.5 and offset 0.25: 0.25 * 0.5 + 0.25 = 0.375.
    Expression* frac = addGenericExpression(element, L"Frac", std::vector<Expression*>{t0});
    Expression* t1 = addTextureCoordinate(element, 1);
    Expression* scaled = addGenericExpression(element, L"Multiply", std::vector<Expression*>{frac, t1});
    Expression* t2 = addTextureCoordinate(element, 2);
    Expression* atlas = addGenericExpression(element, L"Add", std::vector<Expression*>{scaled, t2});
    for (Expression* s : {color, normal, metallicMap, emissiveMap})
      feed(atlas, s->GetInputCoordinate());
  } else {
    if (opacity != nullptr)
      feed(buildMapUV(element, UVMap::Opacity, channels, getTextureTrafo(*material, L"OpacityMap")),
           opacity->GetInputCoordinate());
    const std::pair<UVMap, Expression*> maps[] = {
        {UVMap::Normal, normal},
        {UVMap::Roughness, roughnessMap},
        {UVMap::Metallic, metallicMap},
        {UVMap::Emissive, emissiveMap},
    };
    // Runs parallel to maps: entry i names the transform for the sampler at i. Reorder or extend
    // both arrays and the loop bound together.
    const wchar_t* const names[] = {L"NormalMap", L"RoughnessMap", L"MetallicMap", L"EmissiveMap"};
    for (std::size_t i = 0; i < 4; ++i)
      feed(buildMapUV(element, maps[i].first, channels, getTextureTrafo(*material, names[i])),
           maps[i].second->GetInputCoordinate());
  }
  return element;
}

} // namespace unreal
