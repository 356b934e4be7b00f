//===- codecs/fbx/FBXTextureReference.h - Texture paths read from FBX files ===//
#ifndef VRD_CODECS_FBX_FBXTEXTUREREFERENCE_H
#define VRD_CODECS_FBX_FBXTEXTUREREFERENCE_H

#include <string>

namespace fbx {

/// Whether a texture path read from the FBX file of \p assetKey stays inside
/// the key space of the asset's resolve map: false for a scheme ("file:",
/// "http:"), an absolute path (leading "/" or "\", a drive letter) and ".."
/// segments that climb above the root the asset's key starts from.
bool isContainedReference(const std::wstring& assetKey, const std::wstring& reference);

} // namespace fbx

#endif // VRD_CODECS_FBX_FBXTEXTUREREFERENCE_H
