//===- codecs/fbx/FBXMaterialConversion.h - Materials as FBX materials ----===//
#ifndef VRD_CODECS_FBX_FBXMATERIALCONVERSION_H
#define VRD_CODECS_FBX_FBXMATERIALCONVERSION_H

#include <memory>
#include <vector>

namespace vrd {
class SimpleOutputCallbacks;
}
namespace vrdx {
class Material;
}

namespace fbx {

struct FBXEncoderState;

/// Adds one Lambert or Phong material to the open scene for every material
/// of \p materials that the file does not hold yet, with its textures;
/// without includeMaterials, the one default material once per file.
/// Textures written beside the model go through \p output.
void createMaterials(FBXEncoderState& state, const std::vector<std::shared_ptr<vrdx::Material>>& materials,
                     vrd::SimpleOutputCallbacks* output);

} // namespace fbx

#endif // VRD_CODECS_FBX_FBXMATERIALCONVERSION_H
