//===- codecs/fbx/FBXConstants.h - Ids and texts of the FBX extensions ----===//
#ifndef VRD_CODECS_FBX_FBXCONSTANTS_H
#define VRD_CODECS_FBX_FBXCONSTANTS_H

#include <string>

namespace fbx {

/// ".fbx", the extension of the decoder and the encoder.
const std::wstring& fileExtension();

namespace adaptor {
const std::wstring& id();
const std::wstring& name();
const std::wstring& description();
} // namespace adaptor

namespace decoder {
const std::wstring& id();
const std::wstring& name();
const std::wstring& description();
} // namespace decoder

namespace encoder {
const std::wstring& id();
const std::wstring& name();
const std::wstring& description();
} // namespace encoder

namespace resolveMapProvider {
const std::wstring& id();
const std::wstring& name();
const std::wstring& description();
} // namespace resolveMapProvider

} // namespace fbx

#endif // VRD_CODECS_FBX_FBXCONSTANTS_H
