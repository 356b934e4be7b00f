//===- codecs/unreal/UnrealIcon.h - The plug-in's icon --------------------===//
#ifndef VRD_CODECS_UNREAL_UNREALICON_H
#define VRD_CODECS_UNREAL_UNREALICON_H

namespace unreal {

/// A 64 x 64 RGBA PNG image as base64 text, for the encoder's description
/// (made by make_icon.py).
const char* pluginIcon();

} // namespace unreal

#endif // VRD_CODECS_UNREAL_UNREALICON_H
