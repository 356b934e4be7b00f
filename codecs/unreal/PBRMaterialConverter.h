//===- codecs/unreal/PBRMaterialConverter.h - Graphs of the built-in shaders ===//
//
// A material of the built-in shaders as an expression-graph material: its
// maps (or the default textures) sampled at their own transformed UV
// channels, times its colours and factors, into base colour, opacity,
// normal, metallic, roughness and emissive colour. The parent label names
// one of the master materials by blend mode and atlas use.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_UNREAL_PBRMATERIALCONVERTER_H
#define VRD_CODECS_UNREAL_PBRMATERIALCONVERTER_H

#include "codecs/unreal/MaterialExpressions.h"

#include <memory>
#include <string>

namespace unreal {

class UnrealPBRMaterialConverter : public AbstractUnrealMaterialConverter {
public:
  using AbstractUnrealMaterialConverter::AbstractUnrealMaterialConverter;

  /// convertGraph with every argument.
  ds::TSharedRef<ds::IDatasmithBaseMaterialElement> convert(const std::shared_ptr<vrdx::Material>& material,
                                                            const ChannelSet& channels, const std::wstring& name,
                                                            bool hasAtlas, int blendMode) override;
  /// The graph material of \p material. The blend mode is resolved on
  /// \p material and the map transforms read from it; maps, colours and
  /// factors come from the merged material (\p material itself with
  /// \p hasAtlas, whose samplers then read the atlas coordinates and export
  /// their textures directly).
  PbrMaterialRef convertGraph(const std::shared_ptr<vrdx::Material>& material, const ChannelSet& channels,
                              const std::wstring& name, bool hasAtlas, int blendMode);
};

/// "M_Opaque", "M_Masked" or "M_Translucent" for blend modes 0, 1 and 2 (no
/// prefix for any other), then "Atlas" with \p hasAtlas, then "Master".
std::wstring masterLabel(int blendMode, bool hasAtlas);

} // namespace unreal

#endif // VRD_CODECS_UNREAL_PBRMATERIALCONVERTER_H
