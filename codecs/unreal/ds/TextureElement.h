//===- codecs/unreal/ds/TextureElement.h - A texture file of the scene ----===//
#ifndef VRD_CODECS_UNREAL_DS_TEXTUREELEMENT_H
#define VRD_CODECS_UNREAL_DS_TEXTUREELEMENT_H

#include "codecs/unreal/ds/Element.h"

#include <cstdint>
#include <string>

namespace unreal::ds {

/// A texture of the scene: the file it reads and how it is used. Every
/// setting is stored as given and starts at 0 (false); the layer gives the
/// values no meaning of its own.
class IDatasmithTextureElement : public IDatasmithElement {
public:
  using IDatasmithElement::IDatasmithElement;

  const wchar_t* GetFile() const { return mFile.c_str(); }
  void SetFile(const wchar_t* file) { mFile = file != nullptr ? file : L""; }
  /// 0 for colour data, 3 for a normal map.
  uint8_t GetTextureMode() const { return mTextureMode; }
  void SetTextureMode(uint8_t mode) { mTextureMode = mode; }
  /// The two settings the converters set from one flag of their own.
  bool GetFirstFlagSetting() const { return mFirstFlag; }
  void SetFirstFlagSetting(bool value) { mFirstFlag = value; }
  bool GetSecondFlagSetting() const { return mSecondFlag; }
  void SetSecondFlagSetting(bool value) { mSecondFlag = value; }
  /// 2 for data that is not colour (roughness, metallic, occlusion).
  uint8_t GetColorSpace() const { return mColorSpace; }
  void SetColorSpace(uint8_t colorSpace) { mColorSpace = colorSpace; }

private:
  std::wstring mFile;
  uint8_t mTextureMode = 0;
  bool mFirstFlag = false;
  bool mSecondFlag = false;
  uint8_t mColorSpace = 0;
};

} // namespace unreal::ds

#endif // VRD_CODECS_UNREAL_DS_TEXTUREELEMENT_H
