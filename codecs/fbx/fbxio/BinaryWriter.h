//===- codecs/fbx/fbxio/BinaryWriter.h - Binary FBX 7400 and 7500 ----------===//
#ifndef VRD_CODECS_FBX_FBXIO_BINARYWRITER_H
#define VRD_CODECS_FBX_FBXIO_BINARYWRITER_H

#include "codecs/fbx/fbxio/Document.h"

#include <functional>
#include <string>
#include <string_view>

namespace fbxio {

struct BinaryWriteOptions {
  /// Writes the 64-bit layout of 7500 even when 7400 would do.
  bool forceVersion7500 = false;
};

/// Receives the file's bytes in order; the writer never goes back.
using ByteSink = std::function<void(std::string_view)>;

/// Writes the document as binary FBX: version 7400, or 7500 when the file
/// would exceed 4 GiB (or when forced). The document's own version field is
/// not used. Every record's end offset is known before its first byte is
/// written. Answers the version written.
uint32_t writeBinaryDocument(const Document& document, const ByteSink& sink, const BinaryWriteOptions& options = {});

/// The same, into a string.
std::string writeBinaryDocument(const Document& document, const BinaryWriteOptions& options = {});

} // namespace fbxio

#endif
