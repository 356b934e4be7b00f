//===- codecs/unreal/MasterMaterialConverter.h - Shaders' own parents -----===//
//
// A material of a shader of its own as an instance of a parent material
// named after that shader: every built-in attribute a parent may take up
// (amounts, map transforms, colours, textures) travels as a key-value
// property. No expression graph is built.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_UNREAL_MASTERMATERIALCONVERTER_H
#define VRD_CODECS_UNREAL_MASTERMATERIALCONVERTER_H

#include "codecs/unreal/MaterialConverter.h"

#include <memory>
#include <string>

namespace unreal {

class UnrealMasterMaterialConverter : public AbstractUnrealMaterialConverter {
public:
  using AbstractUnrealMaterialConverter::AbstractUnrealMaterialConverter;

  /// convertInstance(material, name, hasAtlas); the channel set and the
  /// blend mode are not read.
  ds::TSharedRef<ds::IDatasmithBaseMaterialElement> convert(const std::shared_ptr<vrdx::Material>& material,
                                                            const ChannelSet& channels, const std::wstring& name,
                                                            bool hasAtlas, int blendMode) override;
  /// The instance whose custom material path is the shader's name. Amounts,
  /// colours and textures come from the merged material (the material
  /// itself with \p hasAtlas, whose textures are then exported directly);
  /// "IsPbr" and the map transforms from \p material. A transform the
  /// shader lacks, or lacks components of, reads them from (1, 1, 0, 0, 0).
  ds::TSharedRef<ds::IDatasmithMaterialInstanceElement>
  convertInstance(const std::shared_ptr<vrdx::Material>& material, const std::wstring& name, bool hasAtlas);
};

} // namespace unreal

#endif // VRD_CODECS_UNREAL_MASTERMATERIALCONVERTER_H
