//===- codecs/gltf/GLTFResolveMapProvider.h - Buffer images as entries ----===//
#ifndef VRD_CODECS_GLTF_GLTFRESOLVEMAPPROVIDER_H
#define VRD_CODECS_GLTF_GLTFRESOLVEMAPPROVIDER_H

#include "vrdx/ResolveMapProvider.h"

#include <cstdint>
#include <memory>
#include <string>

namespace gltfio {
struct BufferView;
}

namespace gltf {

/// Lists the images a ".gltf" or ".glb" keeps in its buffers: key "img<i>"
/// for image i, mapped to a "gltf" composite URI naming the byte range of
/// the buffer file beside the asset or of the GLB's binary chunk, which the
/// glTF adaptor opens. Images in files, inline images and images that cannot
/// be placed get no entry and one warning record each. Keeps no state.
class GLTFResolveMapProvider : public vrdx::ResolveMapProvider {
public:
  ~GLTFResolveMapProvider() override;

  /// The map of the asset at \p uri, owned by the caller. The extension is
  /// compared exactly (vrdx::StatusException 1 for any other); an asset that
  /// cannot be opened throws 8 after "Could not open stream for <uri>"; an
  /// unreadable document throws the document layer's exception.
  const vrd::ResolveMap* createResolveMap(const std::shared_ptr<vrdx::URI>& uri) const override;

  /// "/" offset "/" length "/" name + the MIME type's extension (".png",
  /// ".jpg"), offset = \p baseOffset + the view's byteOffset.
  static std::wstring makeResourcePath(const gltfio::BufferView& view, uint64_t baseOffset, const std::string& mimeType,
                                       const std::wstring& name);
};

} // namespace gltf

#endif // VRD_CODECS_GLTF_GLTFRESOLVEMAPPROVIDER_H
