//===- codecs/unreal/UnrealEncoderInfo.h - The Unreal encoder's description ===//
#ifndef VRD_CODECS_UNREAL_UNREALENCODERINFO_H
#define VRD_CODECS_UNREAL_UNREALENCODERINFO_H

#include <string>

namespace vrd {
class EncoderInfo;
}

namespace unreal {

/// "com.ostrell.vrd.unreal.encoder".
const std::wstring& encoderId();

/// "Encodes geometry into the Datasmith (<version text>) format.", the
/// version text being the Datasmith layer's own.
std::wstring encoderDescription();

/// A new description, owned by the caller (the factory): id, name,
/// description, extension, icon, the 18 defaults with their annotations and
/// the shared validator.
const vrd::EncoderInfo* buildUnrealEncoderInfo();

} // namespace unreal

#endif // VRD_CODECS_UNREAL_UNREALENCODERINFO_H
