//===- codecs/unreal/TextureElements.h - Texture files and their elements -===//
//
// A converter's texture becomes one file in the scene's assets folder and one
// texture element of the scene, shared by every material that uses the same
// texture in the same mode (AbstractUnrealMaterialConverter::exportTexture).
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_UNREAL_TEXTUREELEMENTS_H
#define VRD_CODECS_UNREAL_TEXTUREELEMENTS_H

#include "vrd/Status.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vrd {
class FileOutputCallbacks;
}
namespace vrdx {
class Texture;
}

namespace unreal {

class AbstractUnrealMaterialConverter;

/// 3 for the role "NormalMap", 0 for every other role.
uint8_t textureModeOfRole(const std::wstring& role);

/// Writes \p texture's file into the converter's assets folder (created as
/// one directory when missing; a file URI is copied, any other texture is
/// written through file output callbacks on the folder), adds a texture
/// element "T_<file stem>" (unique) naming the file by its full path with
/// "/" only, and answers the element's name. Never reads or fills the
/// cache. Throws what the file system throws, vrdx::StatusException 30 for
/// an invalid memory texture, and the creation's status (with an error line)
/// when the callbacks cannot be made.
std::wstring writeTextureElement(AbstractUnrealMaterialConverter& converter, const std::wstring& role, uint8_t mode,
                                 uint8_t flag, const std::shared_ptr<vrdx::Texture>& texture);

/// How the callbacks on the assets folder are made: folder and status out.
using AssetCallbacksFactory = vrd::FileOutputCallbacks* (*)(const wchar_t* folder, vrd::Status* status);
/// Replaces the factory (null restores vrd::FileOutputCallbacks::create) and
/// answers the one before. For tests that need the creation to fail.
AssetCallbacksFactory setAssetCallbacksFactory(AssetCallbacksFactory factory);

} // namespace unreal

#endif // VRD_CODECS_UNREAL_TEXTUREELEMENTS_H
