//===- codecs/registration/TextureOptionKeys.h - Texture encoders' option texts ===//
//
// The LERC encoder's own option keys and default name, which the encoder
// descriptions' creator part writes; the other image encoders' vocabulary is
// the codec layer's (codecs/common/TextureOptionCatalogue.h). Each accessor
// builds its value on first use and answers it afterwards.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_REGISTRATION_TEXTUREOPTIONKEYS_H
#define VRD_CODECS_REGISTRATION_TEXTUREOPTIONKEYS_H

#include "vrdx/StringEnum.h"

#include <string>

namespace codecs {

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
