//===- codecs/shapebuffer/ShapeBufferDecoder.h - MultiPatch buffers as geometry ===//
#ifndef VRD_CODECS_SHAPEBUFFER_SHAPEBUFFERDECODER_H
#define VRD_CODECS_SHAPEBUFFER_SHAPEBUFFERDECODER_H

#include "vrdx/GeometryDecoder.h"

namespace shapebuffer {

/// Reads one MultiPatch shape buffer into a geometry of one mesh
/// ("mesh_from_multipatch") with one material per material block. Record
/// points (x, y) with height z become vertices (x, z, -y). Embedded textures
/// are not decoded here: texture N of the record is resolved as the key
/// "img<N>" anchored under the buffer's key, which the shape-buffer
/// resolve-map provider lists and the "shp" stream adaptor opens.
///
/// A buffer of another shape type, or a record without heights, gives a
/// warning line and no content (a geometry needs a mesh; the data backend
/// then reports the warnings). Malformed records throw
/// vrdx::StatusException 11 from the record reader, parts whose point or
/// texture-coordinate ranges leave the record's arrays throw
/// std::runtime_error "MultiPatchDecoder: invalid part <p>", and a record
/// without any face the mesh builder's error. Keeps no state.
class ShapeBufferDecoder : public vrdx::GeometryDecoder {
public:
  ~ShapeBufferDecoder() override;
  /// Appends one geometry to \p results, or nothing after a warning line.
  void decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream, vrd::Cache* cache,
              const std::wstring& key, const vrdx::ResolveMap* resolveMap, std::wstring& warnings) override;
};

} // namespace shapebuffer

#endif // VRD_CODECS_SHAPEBUFFER_SHAPEBUFFERDECODER_H
