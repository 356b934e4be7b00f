//===- codecs/fbx/FBXEncoder.h - The FBX geometry encoder -----------------===//
#ifndef VRD_CODECS_FBX_FBXENCODER_H
#define VRD_CODECS_FBX_FBXENCODER_H

#include "codecs/common/EncoderBase.h"

#include <cstddef>
#include <string>

namespace fbx {

/// Writes the generated models as FBX files. The encoder base keeps its
/// description and checks the initial shapes' attributes (it declares
/// none). Not implemented yet: init, encode and finish throw.
class FBXEncoder : public common::EncoderBase<FBXEncoder> {
public:
  FBXEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks);
  ~FBXEncoder() override;

  void init(vrdx::GenerateContext& context) override;
  void encode(vrdx::GenerateContext& context, size_t initialShapeIndex) override;
  void finish(vrdx::GenerateContext& context) override;
};

} // namespace fbx

#endif // VRD_CODECS_FBX_FBXENCODER_H
