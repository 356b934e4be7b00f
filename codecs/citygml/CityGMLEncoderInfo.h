//===- codecs/citygml/CityGMLEncoderInfo.h - The CityGML encoder's description ===//
#ifndef VRD_CODECS_CITYGML_CITYGMLENCODERINFO_H
#define VRD_CODECS_CITYGML_CITYGMLENCODERINFO_H

#include <string>

namespace vrd {
class AttributeMapBuilder;
class EncoderInfo;
} // namespace vrd

namespace citygml {

/// "com.ostrell.vrd.codecs.CityGMLEncoder".
const std::wstring& encoderId();

/// The description: id, texts, ".gml", icon, the seven default options with
/// their annotations and the validator. Owned by the caller (the factory).
const vrd::EncoderInfo* buildCityGMLEncoderInfo();

/// The seven default options, in writing order.
void writeCityGMLEncoderDefaults(vrd::AttributeMapBuilder& options);

/// Test hook: when set, runs at the start of every description build (a
/// throwing hook makes the encoder factory's creation fail).
using EncoderInfoBuildHook = void (*)();
void setEncoderInfoBuildHook(EncoderInfoBuildHook hook);

} // namespace citygml

#endif // VRD_CODECS_CITYGML_CITYGMLENCODERINFO_H
