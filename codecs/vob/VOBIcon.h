//===- codecs/vob/VOBIcon.h - The plug-in's icon --------------------------===//
#ifndef VRD_CODECS_VOB_VOBICON_H
#define VRD_CODECS_VOB_VOBICON_H

namespace vob {

/// A 64 x 64 RGBA PNG image as base64 text, for the encoder's description.
const char* pluginIcon();

} // namespace vob

#endif // VRD_CODECS_VOB_VOBICON_H
