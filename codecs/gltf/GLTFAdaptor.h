//===- codecs/gltf/GLTFAdaptor.h - Streams on images inside glTF buffers ---===//
#ifndef VRD_CODECS_GLTF_GLTFADAPTOR_H
#define VRD_CODECS_GLTF_GLTFADAPTOR_H

#include "vrdx/StreamAdaptor.h"

namespace gltf {

/// Opens "gltf" composite URIs, whose path "/offset/size/name" addresses a
/// byte range of the buffer file or GLB named by the nested URI (as the
/// glTF resolve-map provider writes them). Keeps no state.
class GLTFAdaptor : public vrdx::StreamAdaptor {
public:
  ~GLTFAdaptor() override;

  /// A new binary stream holding exactly the bytes [offset, offset + size)
  /// of the nested resource; give it back with destroyStream. The buffer
  /// grows as bytes arrive, never to a size the resource does not hold.
  /// Failures log one error line and throw vrdx::StatusException: 30 for a
  /// malformed or negative path, 8 when the resource cannot be opened, 12
  /// ("Error while seeking to embedded resource data at URI <uri>") for an
  /// offset beyond the resource, 1 ("Error while reading embedded resource
  /// buffer at URI <uri>") for a range running past its end.
  std::istream* createStream(const std::shared_ptr<vrdx::URI>& uri) const override;
  void destroyStream(std::istream* stream) const override;
};

} // namespace gltf

#endif // VRD_CODECS_GLTF_GLTFADAPTOR_H
