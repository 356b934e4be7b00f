//===- codecs/fbx/fbxio/DocumentReader.h - Either form of FBX by its bytes -===//
#ifndef VRD_CODECS_FBX_FBXIO_DOCUMENTREADER_H
#define VRD_CODECS_FBX_FBXIO_DOCUMENTREADER_H

#include "codecs/fbx/fbxio/Document.h"

#include <string_view>

namespace fbxio {

enum class FileForm { NotFbx, Binary, Ascii };

/// The form the bytes announce: the binary magic, or an ASCII FBX start.
FileForm detectForm(std::string_view bytes);

/// Reads binary or ASCII FBX as detectForm finds it; FormatError for
/// anything else and for malformed input.
Document readDocument(std::string_view bytes);

} // namespace fbxio

#endif
