//===- codecs/fbx/fbxio/FormatError.h - Structural errors of FBX input -----===//
#ifndef VRD_CODECS_FBX_FBXIO_FORMATERROR_H
#define VRD_CODECS_FBX_FBXIO_FORMATERROR_H

#include <stdexcept>
#include <string>

namespace fbxio {

/// Thrown by the readers for input that is not well-formed FBX; the text
/// names the fault and, for binary input, the byte offset.
class FormatError : public std::runtime_error {
public:
  explicit FormatError(const std::string& reason) : std::runtime_error(reason) {}
};

} // namespace fbxio

#endif
