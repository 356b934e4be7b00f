//===- codecs/obj/OBJEncoder.h - Generated models as Wavefront OBJ files --===//
#ifndef VRD_CODECS_OBJ_OBJENCODER_H
#define VRD_CODECS_OBJ_OBJENCODER_H

#include "codecs/common/EncoderBase.h"

#include <memory>
#include <string>

namespace vrd {
class AttributeMap;
}

struct OBJEncoderState;

/// Writes the leaf shapes of each initial shape into OBJ files, split by a
/// memory budget or per initial shape, and at the end one MTL library with
/// every material the files use (through the MTL encoder).
class OBJEncoder : public common::EncoderBase<OBJEncoder> {
public:
  OBJEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks);
  ~OBJEncoder() override;

  void init(vrdx::GenerateContext& context) override;
  using vrdx::Encoder::encode;
  void encode(vrdx::GenerateContext& context, size_t initialShapeIndex) override;
  void finish(vrdx::GenerateContext& context) override;

private:
  void readOptions();
  void writeFile(OBJEncoderState& state, const wchar_t* initialShapeName);
  void writeMaterials(OBJEncoderState& state);
  const vrd::AttributeMap* createMTLOptions(const std::wstring& baseName, bool collectTextures, int existingFiles,
                                            bool writeLog) const;
  bool errorFallback() const;

  std::unique_ptr<OBJEncoderState> mState;
};

#endif // VRD_CODECS_OBJ_OBJENCODER_H
