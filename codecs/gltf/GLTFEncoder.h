//===- codecs/gltf/GLTFEncoder.h - Generated models as glTF 2.0 ------------===//
#ifndef VRD_CODECS_GLTF_GLTFENCODER_H
#define VRD_CODECS_GLTF_GLTFENCODER_H

#include "codecs/common/EncoderBase.h"

#include <memory>
#include <string>

namespace vrd {
class AttributeMap;
}

struct GLTFEncodeState;

/// Writes the leaf shapes of the initial shapes as GLB files, or as .gltf
/// documents with .bin buffers, one file per initial shape or per memory
/// budget; one node per instance, shared meshes for instanced assets.
class GLTFEncoder : public common::EncoderBase<GLTFEncoder> {
public:
  GLTFEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks);
  ~GLTFEncoder() override;

  void init(vrdx::GenerateContext& context) override;
  using vrdx::Encoder::encode;
  void encode(vrdx::GenerateContext& context, size_t initialShapeIndex) override;
  void finish(vrdx::GenerateContext& context) override;

private:
  void writeOutput(GLTFEncodeState& state, const wchar_t* initialShapeName);

  std::unique_ptr<GLTFEncodeState> mState;
};

#endif // VRD_CODECS_GLTF_GLTFENCODER_H
