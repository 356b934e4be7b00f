//===- codecs/gltf/GLTFDecoder.h - glTF and GLB assets as geometry ---------===//
#ifndef VRD_CODECS_GLTF_GLTFDECODER_H
#define VRD_CODECS_GLTF_GLTFDECODER_H

#include "vrdx/GeometryDecoder.h"

#include <cstdint>

namespace gltf {

/// Reads a ".glb" or ".gltf" (the extension compared exactly) into one
/// geometry with one mesh per drawn triangle primitive and node path, the
/// node hierarchy's world transform applied, over every scene in document
/// order. External buffers resolve relative to the asset's key; a buffer
/// uri that names anything outside the asset's folder, another scheme or an
/// absolute path is refused ("Invalid buffer.uri value: <uri>").
///
/// Everything that ends a decode is an exception: the document layer's
/// "Invalid glTF document. See nested exception for details." with the
/// cause nested, the required-extension text (after one error record),
/// "glTF decoder: could not resolve <uri>", accessor and uv-set failures
/// (GLTFPrimitives.h), "glTF decoder: more than 1000000 primitive
/// instances", a node reached twice in one scene, the mesh builder's and
/// the geometry builder's refusals. Steps over (unsupported used extensions,
/// undefined uv sets) append one warning line each.
class GLTFDecoder : public vrdx::GeometryDecoder {
public:
  /// No document yields more drawn primitive instances than this.
  static constexpr uint64_t MAX_PRIMITIVE_INSTANCES = 1000000;

  ~GLTFDecoder() override;
  void decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream, vrd::Cache* cache,
              const std::wstring& key, const vrdx::ResolveMap* resolveMap, std::wstring& warnings) override;
};

} // namespace gltf

#endif // VRD_CODECS_GLTF_GLTFDECODER_H
