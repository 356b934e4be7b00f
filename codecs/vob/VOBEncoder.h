//===- codecs/vob/VOBEncoder.h - The VOB geometry encoder -----------------===//
#ifndef VRD_CODECS_VOB_VOBENCODER_H
#define VRD_CODECS_VOB_VOBENCODER_H

#include "codecs/common/EncoderBase.h"
#include "codecs/vob/vxp/Handle.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vrdx {
class Material;
class Mesh;
} // namespace vrdx

namespace vob {

struct VOBEncoderState;

/// Writes the generated models as ".vob" files of the plug-in's export
/// layer, straight into the "outputPath" folder; textures, statistics and
/// error reports go through the host's callbacks. Files are split per
/// initial shape, by memory budget or written once at the end.
class VOBEncoder : public common::EncoderBase<VOBEncoder> {
public:
  VOBEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks);
  ~VOBEncoder() override;

  void init(vrdx::GenerateContext& context) override;
  void encode(vrdx::GenerateContext& context, size_t initialShapeIndex) override;
  void finish(vrdx::GenerateContext& context) override;

private:
  void readOptions(VOBEncoderState& s) const;
  bool errorFallback() const;
  /// Fetches what is pending and writes it as one file, under the export
  /// lock; every layer object is freed again on every path.
  void exportObject(VOBEncoderState& s, const wchar_t* initialShapeName);
  void writeStatistics(VOBEncoderState& s) const;
  /// Only with the export lock held, between the object's creation and the
  /// write.
  vxp::Handle writeMaterial(VOBEncoderState& s, const std::shared_ptr<vrdx::Material>& material) const;
  vxp::Handle writeMesh(VOBEncoderState& s, const vrdx::Mesh& mesh, int32_t materialIndex) const;

  std::unique_ptr<VOBEncoderState> mState;
};

} // namespace vob

#endif // VRD_CODECS_VOB_VOBENCODER_H
