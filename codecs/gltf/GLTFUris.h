//===- codecs/gltf/GLTFUris.h - Buffer and image uris of glTF documents ----===//
//
// A glTF document names its external buffers and images by uris relative to
// itself. They are outside input: the decoder and the resolve-map provider
// take them through the same test, so both name the same file, and neither
// reaches a file outside the asset's folder or another URI scheme.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_GLTF_GLTFURIS_H
#define VRD_CODECS_GLTF_GLTFURIS_H

#include <optional>
#include <string>

namespace gltf {

/// The prefix of a buffer kept inline as base64 ("data:application/
/// octet-stream;base64" or "data:application/gltf-buffer;base64"), or null.
const char* embeddedBufferPrefix(const std::string& uri);

/// Whether the uri is an inline PNG or JPEG image.
bool isEmbeddedImageUri(const std::string& uri);

/// The percent-decoded uri (UTF-8) when it names a file beside the asset or
/// below its folder; nothing when the decoded text holds "..", a
/// backslash or a NUL, begins with "/", or starts with a scheme or a drive
/// letter ("name:").
std::optional<std::string> containedRelativeUri(const std::string& uri);

} // namespace gltf

#endif // VRD_CODECS_GLTF_GLTFURIS_H
