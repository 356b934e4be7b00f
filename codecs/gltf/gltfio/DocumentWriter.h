//===- codecs/gltf/gltfio/DocumentWriter.h - Writing glTF and GLB ----------===//
//
// Properties that hold their glTF default are left out, as are empty
// arrays; integers stay JSON integers; numbers are written by the JSON
// library (shortest round trip, locale-free). Text that is not valid UTF-8
// is written with U+FFFD in place of each bad sequence.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_GLTF_GLTFIO_DOCUMENTWRITER_H
#define VRD_CODECS_GLTF_GLTFIO_DOCUMENTWRITER_H

#include "codecs/gltf/gltfio/Document.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gltfio {

/// Takes the next piece of a file; false stops the writer.
using ByteSink = std::function<bool(const uint8_t* data, size_t size)>;

/// The document as JSON text: indented by \p indent spaces, or compact when
/// \p indent is negative. No buffer check: a text for any purpose.
std::string toJsonText(const Document& document, int indent);

/// The ".gltf" text (indented by 2) after checkBuffersForSave for JSON
/// output; a failing check throws and nothing is produced.
std::string writeGltfText(const Document& document);

/// The document as a GLB (compact JSON, buffer 0 as the binary chunk) after
/// checkBuffersForSave for GLB output, in the six pieces of writeGlbChunks.
/// Throws std::length_error when the file would pass 4 GiB, before any
/// piece. Returns false when the sink stopped it.
bool writeGlb(const Document& document, const ByteSink& sink);

/// A GLB from its JSON text and binary data, in six pieces: the 12-byte
/// header with the JSON chunk's header, the text, its space padding, the
/// binary chunk's header, the data, its zero padding (padding pieces may be
/// empty). Throws std::length_error when the total length does not fit in
/// 32 bits, before any piece.
bool writeGlbChunks(std::string_view jsonText, const std::vector<uint8_t>& binary, const ByteSink& sink);

} // namespace gltfio

#endif // VRD_CODECS_GLTF_GLTFIO_DOCUMENTWRITER_H
