//===- codecs/unreal/UnrealTextureAtlases.h - The atlases of one group ----===//
#ifndef VRD_CODECS_UNREAL_UNREALTEXTUREATLASES_H
#define VRD_CODECS_UNREAL_UNREALTEXTUREATLASES_H

#include <memory>
#include <string>
#include <vector>

namespace vrdx {
class Mesh;
}

namespace unreal {

/// The texture atlases of one group of meshes: so far only what they are
/// made from, the name and the meshes with texture coordinates; the atlas
/// look-ups do not exist yet.
class UnrealTextureAtlases {
public:
  UnrealTextureAtlases(std::wstring name, std::vector<std::shared_ptr<vrdx::Mesh>> meshes)
      : mName(std::move(name)), mMeshes(std::move(meshes)) {}

  const std::wstring& name() const { return mName; }
  const std::vector<std::shared_ptr<vrdx::Mesh>>& meshes() const { return mMeshes; }

  /// Throws vrdx::StatusException 1 "not implemented:
  /// unreal::UnrealTextureAtlases".
  [[noreturn]] void requireAtlases() const;

private:
  std::wstring mName;
  std::vector<std::shared_ptr<vrdx::Mesh>> mMeshes;
};

} // namespace unreal

#endif // VRD_CODECS_UNREAL_UNREALTEXTUREATLASES_H
