//===- codecs/fbx/fbxio/Base64.h - Content bytes in ASCII FBX --------------===//
#ifndef VRD_CODECS_FBX_FBXIO_BASE64_H
#define VRD_CODECS_FBX_FBXIO_BASE64_H

#include <optional>
#include <string>
#include <string_view>

namespace fbxio {

/// RFC 4648 base64 with padding.
std::string encodeBase64(std::string_view bytes);

/// Decodes base64, ignoring whitespace; nullopt for any other character or
/// a bad length.
std::optional<std::string> decodeBase64(std::string_view text);

} // namespace fbxio

#endif
