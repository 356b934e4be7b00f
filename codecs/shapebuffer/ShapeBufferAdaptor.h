//===- codecs/shapebuffer/ShapeBufferAdaptor.h - Streams on textures inside shape buffers ===//
#ifndef VRD_CODECS_SHAPEBUFFER_SHAPEBUFFERADAPTOR_H
#define VRD_CODECS_SHAPEBUFFER_SHAPEBUFFERADAPTOR_H

#include "vrdx/StreamAdaptor.h"

namespace shapebuffer {

/// Opens "shp" composite URIs, whose path "/offset/size/name" addresses a
/// byte range of the buffer named by the nested URI (as the shape-buffer
/// resolve-map provider writes them). Keeps no state.
class ShapeBufferAdaptor : public vrdx::StreamAdaptor {
public:
  ~ShapeBufferAdaptor() override;

  /// A new binary stream holding exactly the bytes [offset, offset + size)
  /// of the nested buffer, independent of it; give it back with
  /// destroyStream. Never allocates more than the buffer holds. Failures log
  /// one error line and throw vrdx::StatusException: 30 for a malformed or
  /// negative path, 8 when the buffer cannot be opened, 12 ("Error while
  /// seeking to embedded resource data at URI <uri>") for an offset beyond
  /// the buffer, 11 ("Error while reading from URI <uri>. Read <n> bytes
  /// instead of <size> bytes.") for a range beyond it.
  std::istream* createStream(const std::shared_ptr<vrdx::URI>& uri) const override;
  void destroyStream(std::istream* stream) const override;
};

} // namespace shapebuffer

#endif // VRD_CODECS_SHAPEBUFFER_SHAPEBUFFERADAPTOR_H
