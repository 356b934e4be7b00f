//===- codecs/unreal/MaterialUtilities.h - Shared material and texture helpers ===//
#ifndef VRD_CODECS_UNREAL_MATERIALUTILITIES_H
#define VRD_CODECS_UNREAL_MATERIALUTILITIES_H

#include "codecs/unreal/ds/PbrMaterial.h"
#include "codecs/unreal/ds/SharedPointers.h"

#include "vrdx/EncodePreparator.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vrdx {
class Texture;
}

namespace unreal {

class UnrealTextureAtlases;

/// The atlases of \p instances: the first mesh of every instance that is
/// not of a prototype (prototype index -1), when one of its uv sets holds
/// coordinates, in list order.
std::shared_ptr<UnrealTextureAtlases>
createTextureAtlases(const std::wstring& name, const std::vector<vrdx::EncodePreparator::FinalizedInstance>& instances);

/// The Datasmith uv channel of a uv set: 0 -> 0, 1 -> 0, 2 -> 1, 3 -> 0,
/// 4 -> 3, 5 -> 2, 6 -> 4, 7 -> 5, 8 -> 6, 9 -> 7, any other -> 0.
int32_t toDatasmithUvChannel(int32_t uvSet);

/// A 64 x 64 RGBA8 texture whose every pixel is \p color (bytes in that
/// order), on a memory URI with the extension ".raw" and the texture-name
/// query \p name.
std::shared_ptr<vrdx::Texture> buildColorTexture(const std::wstring& name, const std::array<uint8_t, 4>& color);
/// The plug-in's default diffuse texture: built by the first call with its
/// arguments (the plug-in passes "defaultDiffuseTex" and white); every call
/// answers that same texture.
const std::shared_ptr<vrdx::Texture>& makeColorTexture(const std::wstring& name, const std::array<uint8_t, 4>& color);

/// A function-call expression (kind 4) of \p material whose input i is fed
/// by output 0 of the i-th expression (a null entry leaves it unconnected),
/// then given the function path \p path.
ds::IDatasmithMaterialExpression*
addFunctionCallExpression(const ds::TSharedRef<ds::IDatasmithUEPbrMaterialElement>& material, const std::wstring& path,
                          const std::vector<ds::IDatasmithMaterialExpression*>& inputs);
/// A generic expression (kind 5) whose input i is fed by the given output of
/// the i-th expression (null entries unconnected), then given the
/// expression name \p name.
ds::IDatasmithMaterialExpression*
addGenericExpression(const ds::TSharedRef<ds::IDatasmithUEPbrMaterialElement>& material, const std::wstring& name,
                     const std::vector<std::pair<ds::IDatasmithMaterialExpression*, int32_t>>& inputs);
/// The same with output 0 of every expression.
ds::IDatasmithMaterialExpression*
addGenericExpression(const ds::TSharedRef<ds::IDatasmithUEPbrMaterialElement>& material, const std::wstring& name,
                     const std::vector<ds::IDatasmithMaterialExpression*>& inputs);

} // namespace unreal

#endif // VRD_CODECS_UNREAL_MATERIALUTILITIES_H
