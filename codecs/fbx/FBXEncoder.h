//===- codecs/fbx/FBXEncoder.h - The FBX geometry encoder -----------------===//
#ifndef VRD_CODECS_FBX_FBXENCODER_H
#define VRD_CODECS_FBX_FBXENCODER_H

#include "codecs/common/EncoderBase.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vrd {
class InitialShape;
}
namespace vrdx {
class Material;
}
namespace fbxio {
struct Mesh;
struct Model;
} // namespace fbxio

namespace fbx {

struct FBXEncoderState;
class VrdFbxStream;

/// Writes the generated models as binary or ASCII FBX files through the
/// host's output callbacks, split per initial shape or by a memory budget.
/// The encoder base keeps its description and checks the initial shapes'
/// attributes (it declares none).
class FBXEncoder : public common::EncoderBase<FBXEncoder> {
public:
  FBXEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks);
  ~FBXEncoder() override;

  void init(vrdx::GenerateContext& context) override;
  using vrdx::Encoder::encode;
  void encode(vrdx::GenerateContext& context, size_t initialShapeIndex) override;
  void finish(vrdx::GenerateContext& context) override;

  /// The run state; null before init and after finish.
  FBXEncoderState* state() const { return mState.get(); }

  /// For tests: called with the initial shape's index where encode starts
  /// deriving, so within its error fallback; may throw.
  void setEncodeHook(std::function<void(size_t)> hook) { mEncodeHook = std::move(hook); }

  /// Builds nodes of the current file's scene from what the preparator
  /// holds; opens the file's manager and scene first when none is open.
  void writeScene(FBXEncoderState& state, vrdx::GenerateContext& context, const vrd::InitialShape* initialShape);
  /// Writes the current scene as one output and resets the per-file state.
  void exportScene(FBXEncoderState& state, const wchar_t* initialShapeName);

private:
  void readOptions(FBXEncoderState& state) const;
  bool errorFallback() const;
  void resetAfterFailure(FBXEncoderState& state) const;
  fbxio::Model& createNode(FBXEncoderState& state, fbxio::Model& parent, const std::wstring& name, const char* failure);
  void createMeshNode(FBXEncoderState& state, fbxio::Model& parent, const std::string& nodeName, fbxio::Mesh& mesh,
                      const std::shared_ptr<vrdx::Material>& material);
  void collectStatistics(FBXEncoderState& state, VrdFbxStream& stream) const;

  std::unique_ptr<FBXEncoderState> mState;
  std::function<void(size_t)> mEncodeHook;
};

} // namespace fbx

#endif // VRD_CODECS_FBX_FBXENCODER_H
