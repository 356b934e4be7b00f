//===- codecs/usd/USDMaterialWriter.h - Materials as preview-surface networks ===//
//
// A core material becomes a Material prim under /Materials in the
// materials layer: a preview-surface shader whose inputs are constants or
// connected to texture samplers, each reading its texture coordinates
// through a primvar reader and, for a transformed map, a 2D transform.
// Textures are exported before the network that names them. Colour inputs
// stay colour-typed: a one-channel map reaches them through the sampler's
// "rgb" output, which repeats its one channel.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDMATERIALWRITER_H
#define VRD_CODECS_USD_USDMATERIALWRITER_H

#include "codecs/usd/USDMaterialKey.h"
#include "codecs/usd/usdio/Stage.h"

#include "vrdx/Texture.h"

#include <memory>
#include <string>
#include <vector>

namespace vrdx {
class Material;
}

namespace usd {

class USDEncoderState;

/// The path of the USD material of (\p material, \p flags), exporting its
/// textures and writing its network on first use.
usdio::Path findOrCreateMaterial(USDEncoderState& state, const std::shared_ptr<vrdx::Material>& material,
                                 const UVFlags& flags);
/// findOrCreateMaterial for each of \p materials, in order.
void findOrCreateMaterials(USDEncoderState& state, const std::vector<std::shared_ptr<vrdx::Material>>& materials,
                           const UVFlags& flags);

/// The network of \p material at \p path in \p stage: the Material prim.
usdio::Prim writeShaderNetwork(USDEncoderState& state, usdio::Stage& stage, const usdio::Path& path,
                               const vrdx::Material& material, const UVFlags& flags);

/// The sampler output that feeds \p input from \p texture ("rgb", "r", …);
/// warns where it falls back to the first channel.
std::string chooseChannel(const vrdx::Texture& texture, const std::string& input);
/// \p channel as the format gives it, empty where it cannot; a colour input
/// takes "rgb" from a one-channel format too.
std::string checkChannel(const std::string& channel, vrdx::Texture::PixelFormat format, bool colourInput);

} // namespace usd

#endif // VRD_CODECS_USD_USDMATERIALWRITER_H
