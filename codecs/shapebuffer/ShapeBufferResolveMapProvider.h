//===- codecs/shapebuffer/ShapeBufferResolveMapProvider.h - Embedded textures as resolve-map entries ===//
#ifndef VRD_CODECS_SHAPEBUFFER_SHAPEBUFFERRESOLVEMAPPROVIDER_H
#define VRD_CODECS_SHAPEBUFFER_SHAPEBUFFERRESOLVEMAPPROVIDER_H

#include "vrdx/ResolveMapProvider.h"

#include <memory>
#include <string>

namespace vrd {
class ResolveMapBuilder;
}

namespace common::mpr {
class MultiPatchRecord;
}

namespace shapebuffer {

/// Lists the textures embedded in a MultiPatch shape buffer: key "img<N>"
/// for the N-th texture property of the record (counting every one, also
/// those whose entry fails), mapped to a "shp" composite URI into the
/// buffer that the shape-buffer stream adaptor opens. Keeps no state.
class ShapeBufferResolveMapProvider : public vrdx::ResolveMapProvider {
public:
  ~ShapeBufferResolveMapProvider() override;

  /// The map of the buffer at \p uri, owned by the caller; empty for another
  /// shape type or a record without materials. Opening fails with
  /// vrdx::StatusException 8, a malformed record with 11.
  const vrd::ResolveMap* createResolveMap(const std::shared_ptr<vrdx::URI>& uri) const override;

  /// Adds one entry per texture property of \p record, read from the buffer
  /// at \p bufferURI, to \p builder. The URI's path is "/offset/size/name"
  /// (offset of the texture's data bytes in the buffer, their count, and
  /// "<base>_<N><extension>" with the buffer's base name for file paths,
  /// "img" otherwise); raw textures get "format", "height" and "width"
  /// queries, compressed ones "flipH=false" and, with an alpha plane,
  /// "alphaMaskOffset". An entry that cannot be made logs the warning
  /// "Unable to create resolve map entry <key> for shape buffer at <uri>:
  /// <reason>" and the next one is tried.
  static void addEmbeddedTextures(vrd::ResolveMapBuilder& builder, const std::shared_ptr<vrdx::URI>& bufferURI,
                                  const common::mpr::MultiPatchRecord& record);
};

} // namespace shapebuffer

#endif // VRD_CODECS_SHAPEBUFFER_SHAPEBUFFERRESOLVEMAPPROVIDER_H
