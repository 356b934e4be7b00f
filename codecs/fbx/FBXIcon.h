//===- codecs/fbx/FBXIcon.h - The plug-in's icon --------------------------===//
#ifndef VRD_CODECS_FBX_FBXICON_H
#define VRD_CODECS_FBX_FBXICON_H

namespace fbx {

/// A 64 x 64 RGBA PNG image as base64 text, for the decoder's and the
/// encoder's descriptions.
const char* pluginIcon();

} // namespace fbx

#endif // VRD_CODECS_FBX_FBXICON_H
