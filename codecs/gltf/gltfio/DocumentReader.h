//===- codecs/gltf/gltfio/DocumentReader.h - Reading glTF and GLB ----------===//
//
// Both readers parse the JSON, fill the model with the standard's defaults
// for absent properties, and check every index and byte range of the
// document (DocumentChecks.h) before handing it out, so that code walking
// the result never leaves its arrays. Every failure is a std::runtime_error
// "Invalid glTF document. See nested exception for details." with the cause
// nested (std::rethrow_if_nested reaches it).
//
// No size read from the input drives an allocation: the GLB reader compares
// every declared length with the bytes present before copying any.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_GLTF_GLTFIO_DOCUMENTREADER_H
#define VRD_CODECS_GLTF_GLTFIO_DOCUMENTREADER_H

#include "codecs/gltf/gltfio/Document.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace gltfio {

extern const char* const INVALID_DOCUMENT_TEXT;

/// A ".gltf" JSON text. Buffers keep no data: loading what their "uri"
/// names is the caller's.
Document readJsonDocument(std::string_view text);

/// A ".glb" container: the JSON chunk and, as the data of buffer 0, the
/// first byteLength bytes of the binary chunk. The binary chunk must be
/// there and its length must be buffer 0's byteLength rounded up to 4.
Document readGlbDocument(std::string_view bytes);

/// Offset of the binary chunk's data in a GLB whose header is valid: 28 + J.
/// Throws like the readers when the header is not.
uint64_t glbBinaryDataOffset(std::string_view bytes);

/// All bytes of \p stream, read in pieces (the buffer grows only as data
/// arrives). Throws std::runtime_error on a read error.
std::string readWholeStream(std::istream& stream);

} // namespace gltfio

#endif // VRD_CODECS_GLTF_GLTFIO_DOCUMENTREADER_H
