//===- codecs/registration/TextureOptionKeys.h - Texture encoders' option texts ===//
//
// The option keys, defaults and labels that the texture encoders' default
// writers and annotators share with the encoder descriptions' creator parts.
// Each accessor builds its value on first use and answers it afterwards.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_REGISTRATION_TEXTUREOPTIONKEYS_H
#define VRD_CODECS_REGISTRATION_TEXTUREOPTIONKEYS_H

#include "vrdx/StringEnum.h"

#include <string>

namespace codecs {

/// "textureName".
const std::wstring& getTextureNameKey();
/// "textureMaxDimension".
const std::wstring& getTextureMaxDimensionKey();
/// "texture.jpg", the JPEG encoders' default name (also with alpha).
const std::wstring& getTextureNameDefaultJPG();
/// "texture.png".
const std::wstring& getTextureNameDefaultPNG();
/// "Texture Name".
const std::wstring& getTextureNameLabel();
/// "textureName", the LERC encoder's own key.
const std::wstring& getLercTextureNameKey();
/// "texture.ext".
const std::wstring& getLercTextureNameDefault();
/// "textureMaxError".
const std::wstring& getTextureMaxErrorKey();
/// "textureFlipH", the LERC encoder's own key.
const std::wstring& getLercTextureFlipHKey();
/// "lercVersion".
const std::wstring& getLercVersionKey();
/// LERC_V1 (id 0, "Lerc Version 1"), LERC_V2 (id 1, "Lerc Version 2").
const vrdx::StringEnum& getLercVersionEnum();

} // namespace codecs

#endif // VRD_CODECS_REGISTRATION_TEXTUREOPTIONKEYS_H
