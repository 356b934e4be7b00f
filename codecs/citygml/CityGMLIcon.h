//===- codecs/citygml/CityGMLIcon.h - The plug-in's icon ------------------===//
#ifndef VRD_CODECS_CITYGML_CITYGMLICON_H
#define VRD_CODECS_CITYGML_CITYGMLICON_H

namespace citygml {

/// A 64 x 64 RGBA PNG image as base64 text, for the encoder's description.
const char* pluginIcon();

} // namespace citygml

#endif // VRD_CODECS_CITYGML_CITYGMLICON_H
