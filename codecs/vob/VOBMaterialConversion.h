//===- codecs/vob/VOBMaterialConversion.h - One material as a VOB material ===//
#ifndef VRD_CODECS_VOB_VOBMATERIALCONVERSION_H
#define VRD_CODECS_VOB_VOBMATERIALCONVERSION_H

#include "codecs/vob/vxp/Handle.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace vrdx {
class Material;
class Texture;
} // namespace vrdx

namespace vob {

/// The reference a layer gives to \p texture, the \p position-th texture of
/// the material; writing the texture file, if any, is the caller's.
using TextureReference = std::function<std::wstring(const std::shared_ptr<vrdx::Texture>& texture, size_t position)>;

/// A layer material of \p material's colours, shine, opacity and IOR 1, with
/// (\p withLayers) one layer per valid texture, referred to by \p reference.
/// Only with the export lock held.
vxp::Handle convertMaterial(const std::shared_ptr<vrdx::Material>& material, bool withLayers,
                            const TextureReference& reference);

} // namespace vob

#endif // VRD_CODECS_VOB_VOBMATERIALCONVERSION_H
