//===- codecs/unreal/MaterialExpressions.cpp - Pieces of expression graphs ===//
#include "codecs/unreal/MaterialExpressions.h"

#include "codecs/unreal/BaseMaterialConverter.h"
#include "codecs/unreal/MaterialUtilities.h"

#include "vrdx/Material.h"

#include <stdexcept>

namespace unreal {

// The extern declarations in the header give these constants external linkage; a const at
// namespace scope would otherwise be private to this source.
const wchar_t* const BREAK_OUT_FLOAT2_PATH =
    L"/Engine/Functions/Engine_MaterialFunctions02/Utility/BreakOutFloat2Components";
const wchar_t* const MAKE_FLOAT2_PATH = L"/Engine/Functions/Engine_MaterialFunctions02/Utility/MakeFloat2";
const wchar_t* const CUSTOM_ROTATOR_PATH = L"/Engine/Functions/Engine_MaterialFunctions02/Texturing/CustomRotator";

namespace {

using Type = ds::EDatasmithMaterialExpressionType;

// The values index the transform array, IDENTITY and transformSuffixes() alike, so the order of
// all of them must change together.
enum Suffix { SU = 0, SV = 1, TU = 2, TV = 3, RW = 4 };

// The identity transform, which also fills the components a short array
// lacks.
constexpr double IDENTITY[5] = {1.0, 1.0, 0.0, 0.0, 0.0};

// Lets callers pass an array of any length: {2, 3} reads as su 2, sv 3, tu 0, tv 0, rw 0, and an
// empty one as the identity.
double component(const std::vector<double>& transform, Suffix s) {
  return static_cast<std::size_t>(s) < transform.size() ? transform[s] : IDENTITY[s];
}

Expression* named(const PbrMaterialRef& material, Type type, const std::wstring& name) {
  Expression* e = material->AddMaterialExpression(type);
  e->SetName(name.c_str());
  return e;
}

// The UV channel of one map, the name of the switch that selects it, and the prefix of its
// transform constants.
struct MapRow {
  int32_t channel;
  const wchar_t* boolName;
  const wchar_t* prefix;
};

// The rows stand in the order of the UVMap enumerators, whose value is the index: Roughness is 3
// and reads the row of channel 6. A new enumerator needs its row at the same position.
const MapRow& mapRow(UVMap map) {
  static const MapRow rows[] = {
      {2, L"CustomNormalMapUVUsed", L"NormalMap"},       {3, L"CustomOpacityMapUVUsed", L"OpacityMap"},
      {4, L"CustomEmissiveMapUVUsed", L"EmissiveMap"},   {6, L"CustomRoughnessMapUVUsed", L"RoughnessMap"},
      {7, L"CustomMetallicMapUVUsed", L"MetallicMap"},
  };
  return rows[static_cast<int>(map)];
}

} // namespace

// Built on the first call, so it does not depend on the initialisation order of other sources, and
// the reference stays valid afterwards.
const std::array<std::wstring, 5>& transformSuffixes() {
  static const std::array<std::wstring, 5> suffixes = {L"SU", L"SV", L"TU", L"TV", L"RW"};
  return suffixes;
}

Expression* addTextureCoordinate(const PbrMaterialRef& material, int32_t index) {
  Expression* e = material->AddMaterialExpression(Type::TextureCoordinate);
  e->SetCoordinateIndex(index);
  return e;
}

Expression* addScalarParameter(const PbrMaterialRef& material, double value, const std::wstring& name) {
  Expression* e = named(material, Type::ConstantScalar, name);
  e->SetScalar(static_cast<float>(value));
  return e;
}

Expression* addColorParameter(const PbrMaterialRef& material, const std::vector<double>& color,
                              const std::wstring& name) {
  // Checked before anything is created, so a short colour leaves no stray expression in the
  // material.
  if (color.size() < 3)
    throw std::invalid_argument("addColorParameter: a colour needs three components");
  Expression* e = named(material, Type::ConstantColor, name);
  e->SetColor(ds::FLinearColor(linearColorComponent(color[0]), linearColorComponent(color[1]),
                               linearColorComponent(color[2]), 1.0f));
  return e;
}

Expression* addBoolParameter(const PbrMaterialRef& material, bool value, const std::wstring& name) {
  Expression* e = named(material, Type::ConstantBool, name);
  e->SetBool(value);
  return e;
}

// The sampler goes into the material's expression list first; the export then works on the
// converter's scene and name cache and yields the name that links the two.
Expression* addTextureExpression(AbstractUnrealMaterialConverter& converter, const PbrMaterialRef& material,
                                 const std::shared_ptr<vrdx::Texture>& texture, const std::wstring& role,
                                 uint8_t direct, uint8_t flag) {
  Expression* e = named(material, Type::Texture, role);
  const std::wstring element = converter.exportTexture(texture, role, direct, flag);
  e->SetTexturePathName(element.c_str());
  return e;
}

// Traced with (u, v) = (0.25, 0.5), su 2, sv 1, tu 0.1, tv 0.2, rw 0: scaling and the sign flip
// give (0.5, -0.5), the rotation changes nothing, the offsets give (0.6, -0.3), and the last flip
// gives (0.6, 0.3).
Expression* buildTransformedUV(const PbrMaterialRef& material, Expression* coordinates, const std::wstring& prefix,
                               const std::vector<double>& transform) {
  const std::array<std::wstring, 5>& suffix = transformSuffixes();
  // In the pairs below, the number after an expression picks its output: 0 is u and 1 is v of the
  // broken-out coordinates.
  Expression* b1 = addFunctionCallExpression(material, BREAK_OUT_FLOAT2_PATH, {coordinates});
  // V is negated before scaling and rotation and again at the end, so the two flips cancel for an
  // identity transform; removing just one would mirror the map.
  Expression* n1 = addScalarParameter(material, -1.0, L"");
  Expression* vNeg = addGenericExpression(material, L"Multiply", {{b1, 1}, {n1, 0}});
  // Each expression is made in a statement of its own. C++ does not fix the order in which
  // function arguments are evaluated, so nesting these calls could alter the creation order.
  Expression* su = addScalarParameter(material, component(transform, SU), prefix + suffix[SU]);
  Expression* us = addGenericExpression(material, L"Multiply", {{b1, 0}, {su, 0}});
  Expression* sv = addScalarParameter(material, component(transform, SV), prefix + suffix[SV]);
  Expression* vs = addGenericExpression(material, L"Multiply", {{vNeg, 0}, {sv, 0}});
  Expression* m = addFunctionCallExpression(material, MAKE_FLOAT2_PATH, {us, vs});
  // Both inputs are null, so no constant made here sets the rotation centre.
  Expression* centre = addFunctionCallExpression(material, MAKE_FLOAT2_PATH, {nullptr, nullptr});
  // The angle is stored in turns, not degrees: 90 becomes 0.25. Whoever overrides the RW constant
  // must supply turns too.
  Expression* rw = addScalarParameter(material, component(transform, RW) / 360.0, prefix + suffix[RW]);
  Expression* r = addFunctionCallExpression(material, CUSTOM_ROTATOR_PATH, {m, centre, rw});
  Expression* b2 = addFunctionCallExpression(material, BREAK_OUT_FLOAT2_PATH, {r});
  // The offsets are added after the rotation, so they are neither scaled nor turned.
  Expression* tu = addScalarParameter(material, component(transform, TU), prefix + suffix[TU]);
  Expression* x = addGenericExpression(material, L"Add", {{b2, 0}, {tu, 0}});
  Expression* tv = addScalarParameter(material, component(transform, TV), prefix + suffix[TV]);
  Expression* y0 = addGenericExpression(material, L"Add", {{b2, 1}, {tv, 0}});
  Expression* n2 = addScalarParameter(material, -1.0, L"");
  Expression* y = addGenericExpression(material, L"Multiply", {{y0, 0}, {n2, 0}});
  return addFunctionCallExpression(material, MAKE_FLOAT2_PATH, {x, y});
}

Expression* buildDiffuseUV(const PbrMaterialRef& material, const vrdx::Material& source, bool colorMapFirst,
                           const ChannelSet& channels) {
  Expression* t0 = addTextureCoordinate(material, 0);
  Expression* t1 = addTextureCoordinate(material, 1);
  // True selects channel 0, the reverse of the flags in buildMapUV, where true selects the map's
  // own channel. Channels {0, 1} with colorMapFirst false give false and so channel 1; without
  // channel 1 in the set the flag is true whatever colorMapFirst says.
  const bool used = channels.count(1) == 0 || colorMapFirst;
  Expression* flag = addBoolParameter(material, used, L"DiffuseMapUVUsed");
  Expression* s = addGenericExpression(material, L"StaticSwitch", {t0, t1, flag});
  return buildTransformedUV(material, s, L"ColorMap", getTextureTrafo(source, L"ColorMap"));
}

// Both coordinate expressions are made whatever the set holds; only the flag differs. For Normal,
// {0, 2} sets it and picks channel 2, while {0} clears it and falls back to channel 0.
Expression* buildMapUV(const PbrMaterialRef& material, UVMap map, const ChannelSet& channels,
                       const std::vector<double>& transform) {
  const MapRow& row = mapRow(map);
  Expression* tc = addTextureCoordinate(material, row.channel);
  Expression* flag = addBoolParameter(material, channels.count(row.channel) != 0, row.boolName);
  Expression* t0 = addTextureCoordinate(material, 0);
  Expression* s = addGenericExpression(material, L"StaticSwitch", {tc, t0, flag});
  return buildTransformedUV(material, s, row.prefix, transform);
}

// There is no static here, unlike in the functions below: the reference is passed straight on, so
// makeColorTexture has to return one that outlives this call.
const std::shared_ptr<vrdx::Texture>& defaultDiffuseTexture() {
  return makeColorTexture(L"defaultDiffuseTex", {255, 255, 255, 255});
}

// Read as a tangent-space normal, 128 maps to about 0 and 255 to 1, so the surface stays
// practically flat.
const std::shared_ptr<vrdx::Texture>& defaultNormalTexture() {
  static const std::shared_ptr<vrdx::Texture> texture = createDefaultTexture({128, 128, 255}, L"defaultNormalTex");
  return texture;
}

const std::shared_ptr<vrdx::Texture>& defaultMetallicRoughnessTexture() {
  static const std::shared_ptr<vrdx::Texture> texture =
      createDefaultTexture({0, 255, 255}, L"defaultMetallicRoughnessTex");
  return texture;
}

// Every call hands out the same texture object, so a change made through the pointer would show in
// all graphs that use the default.
const std::shared_ptr<vrdx::Texture>& defaultEmissiveTexture() {
  static const std::shared_ptr<vrdx::Texture> texture = createDefaultTexture({0, 0, 0}, L"defaultEmissiveTex");
  return texture;
}

} // namespace unreal
