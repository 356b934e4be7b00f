//===- codecs/usd/USDIcon.h - The plug-in's icon --------------------------===//
#ifndef VRD_CODECS_USD_USDICON_H
#define VRD_CODECS_USD_USDICON_H

namespace usd {

/// A 64 x 64 RGBA PNG image as base64 text, for the encoder's description.
const char* pluginIcon();

} // namespace usd

#endif // VRD_CODECS_USD_USDICON_H
