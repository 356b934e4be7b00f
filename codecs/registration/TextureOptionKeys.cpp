//===- codecs/registration/TextureOptionKeys.cpp - Texture encoders' option texts ===//
#include "codecs/registration/TextureOptionKeys.h"

namespace codecs {

// Supplies the LERC encoder's option texts and version choices as function-local statics. Each
// value is built once, even when threads race for the first call, and callers share a reference to
// it. Static initialisers elsewhere can therefore use the texts without depending on
// initialisation order.
#define VRD_TEXTURE_TEXT(function, text)                                                                               \
  const std::wstring& function() {                                                                                     \
    static const std::wstring value(text);                                                                             \
    return value;                                                                                                      \
  }

VRD_TEXTURE_TEXT(getLercTextureNameKey, L"textureName")
VRD_TEXTURE_TEXT(getLercTextureNameDefault, L"texture.ext")
VRD_TEXTURE_TEXT(getTextureMaxErrorKey, L"textureMaxError")
VRD_TEXTURE_TEXT(getLercTextureFlipHKey, L"textureFlipH")
VRD_TEXTURE_TEXT(getLercVersionKey, L"lercVersion")

#undef VRD_TEXTURE_TEXT

const vrdx::StringEnum& getLercVersionEnum() {
  // Ids count from 0 while the names count from 1, so id 1 selects LERC_V2.
  static const vrdx::StringEnum::PodItem items[] = {{0, L"LERC_V1", L"Lerc Version 1"},
                                                    {1, L"LERC_V2", L"Lerc Version 2"}};
  static const vrdx::StringEnum value(items);
  return value;
}

} // namespace codecs
