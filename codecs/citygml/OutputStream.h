//===- codecs/citygml/OutputStream.h - The document's output stream -------===//
#ifndef VRD_CODECS_CITYGML_OUTPUTSTREAM_H
#define VRD_CODECS_CITYGML_OUTPUTSTREAM_H

#include "codecs/common/OutputStreams.h"

#include <cstddef>

namespace gml {

/// The document reaches the host in blocks of OUTPUT_BUFFER_BYTES - 1 bytes.
inline constexpr size_t OUTPUT_BUFFER_BYTES = 1024;

/// The byte stream over the host's callbacks that a document is written to.
/// It stops offering bytes at the first refused write and keeps that status
/// (buffer().firstFailure()); the owner flushes before closing the output
/// and raises it.
class OutputStream : public common::SimpleOutputCallbackOStream<char, 0> {
public:
  OutputStream(vrd::SimpleOutputCallbacks* callbacks, uint64_t handle)
      : common::SimpleOutputCallbackOStream<char, 0>(callbacks, handle, OUTPUT_BUFFER_BYTES) {}
};

} // namespace gml

#endif // VRD_CODECS_CITYGML_OUTPUTSTREAM_H
