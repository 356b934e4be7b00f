//===- codecs/gltf/gltfio/Failure.h - The errors of the document layer -----===//
#ifndef VRD_CODECS_GLTF_GLTFIO_FAILURE_H
#define VRD_CODECS_GLTF_GLTFIO_FAILURE_H

#include <stdexcept>
#include <string>

namespace gltfio::detail {

/// Throws the cause of a refused document (a reader nests it in
/// "Invalid glTF document. ...").
[[noreturn]] inline void fail(const std::string& text) {
  throw std::runtime_error(text);
}

} // namespace gltfio::detail

#endif // VRD_CODECS_GLTF_GLTFIO_FAILURE_H
