//===- codecs/unreal/MaterialExpressions.h - Pieces of expression graphs --===//
//
// The expressions from which the graph materials are built: texture
// coordinates, named constants, texture samplers, the graph that applies a
// map's transform to texture coordinates, the switches that pick a map's UV
// channel, and the default textures that stand in for missing maps. An
// element lists its expressions in creation order, so every builder creates
// them in a fixed order.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_UNREAL_MATERIALEXPRESSIONS_H
#define VRD_CODECS_UNREAL_MATERIALEXPRESSIONS_H

#include "codecs/unreal/MaterialConverter.h"
#include "codecs/unreal/ds/PbrMaterial.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace unreal {

using PbrMaterialRef = ds::TSharedRef<ds::IDatasmithUEPbrMaterialElement>;
using Expression = ds::IDatasmithMaterialExpression;

/// Paths of the engine functions the graphs call.
extern const wchar_t* const BREAK_OUT_FLOAT2_PATH;
extern const wchar_t* const MAKE_FLOAT2_PATH;
extern const wchar_t* const CUSTOM_ROTATOR_PATH;

/// The suffixes of a map transform's components by index: "SU", "SV", "TU",
/// "TV", "RW" (su, sv, tu, tv, rw).
const std::array<std::wstring, 5>& transformSuffixes();

/// A texture coordinate expression of UV channel \p index.
Expression* addTextureCoordinate(const PbrMaterialRef& material, int32_t index);
/// A scalar constant named \p name (empty: unnamed), stored as a float.
Expression* addScalarParameter(const PbrMaterialRef& material, double value, const std::wstring& name);
/// A colour constant named \p name: the linear values of the first three
/// components (linearColorComponent) and alpha 1. Throws
/// std::invalid_argument for fewer than three components.
Expression* addColorParameter(const PbrMaterialRef& material, const std::vector<double>& color,
                              const std::wstring& name);
/// A boolean constant named \p name.
Expression* addBoolParameter(const PbrMaterialRef& material, bool value, const std::wstring& name);
/// A texture sampler named \p role whose texture is the element that
/// \p converter's exportTexture gives for (texture, role, direct, flag).
Expression* addTextureExpression(AbstractUnrealMaterialConverter& converter, const PbrMaterialRef& material,
                                 const std::shared_ptr<vrdx::Texture>& texture, const std::wstring& role,
                                 uint8_t direct, uint8_t flag);

/// The coordinates of \p coordinates (u, v) transformed by \p transform
/// (su, sv, tu, tv, rw; missing components from 1, 1, 0, 0, 0): (r.u + tu,
/// -(r.v + tv)) where r is (u su, -v sv) turned by rw / 360 turns. The
/// constants are named \p prefix + suffix; the whole graph is always built.
Expression* buildTransformedUV(const PbrMaterialRef& material, Expression* coordinates, const std::wstring& prefix,
                               const std::vector<double>& transform);

/// The colour map's transformed coordinates: channel 0 unless the channel
/// set holds 1 and the colour texture is not the first of the material's
/// diffuse map (then channel 1), switched by "DiffuseMapUVUsed".
Expression* buildDiffuseUV(const PbrMaterialRef& material, const vrdx::Material& source, bool colorMapFirst,
                           const ChannelSet& channels);

/// The maps with a UV channel of their own.
enum class UVMap { Normal, Opacity, Emissive, Roughness, Metallic };
/// The map's transformed coordinates: its own channel (normal 2, opacity 3,
/// emissive 4, roughness 6, metallic 7) when the channel set holds it, else
/// channel 0, switched by "Custom<Map>UVUsed"; constants prefixed "<Map>".
Expression* buildMapUV(const PbrMaterialRef& material, UVMap map, const ChannelSet& channels,
                       const std::vector<double>& transform);

/// The default textures of the graphs, each 64 x 64 on a ".raw" memory URI
/// named by its texture-name query, built on first use: "defaultDiffuseTex"
/// RGBA8 white, "defaultNormalTex" RGB8 (128, 128, 255),
/// "defaultMetallicRoughnessTex" RGB8 (0, 255, 255) and a black RGB8
/// "defaultEmissiveTex" (not the white one of the base materials).
const std::shared_ptr<vrdx::Texture>& defaultDiffuseTexture();
const std::shared_ptr<vrdx::Texture>& defaultNormalTexture();
const std::shared_ptr<vrdx::Texture>& defaultMetallicRoughnessTexture();
const std::shared_ptr<vrdx::Texture>& defaultEmissiveTexture();

} // namespace unreal

#endif // VRD_CODECS_UNREAL_MATERIALEXPRESSIONS_H
