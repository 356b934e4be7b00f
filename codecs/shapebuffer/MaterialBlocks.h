//===- codecs/shapebuffer/MaterialBlocks.h - Material blocks of MultiPatch records ===//
#ifndef VRD_CODECS_SHAPEBUFFER_MATERIALBLOCKS_H
#define VRD_CODECS_SHAPEBUFFER_MATERIALBLOCKS_H

#include "codecs/shapebuffer/RecordStatistics.h"

#include <memory>
#include <string>
#include <vector>

namespace common {
namespace mpr {
class MultiPatchRecord;
}
} // namespace common

namespace vrdx {
class Material;
class URI;
} // namespace vrdx

namespace shapebuffer {

class TextureSource;

/// One block per material (diffuse colour, the first diffuse texture as
/// encoded by \p textures, transparency, shininess, back-face culling) with
/// the byte offsets of the blocks, and the shape type's material flag.
/// Nothing for an empty list; a null material writes the defaults of a new
/// one. \p stats (may be null) receives the material statistics (content
/// type 2). Errors of \p textures pass on.
void createMaterialBlocks(common::mpr::MultiPatchRecord& record,
                          const std::vector<std::shared_ptr<vrdx::Material>>& materials, TextureSource& textures,
                          StatisticsList* stats);

/// The texture's name in the statistics: the URI's "name" query value, or
/// else the file name of its path without the extension.
std::wstring textureStatisticsName(const vrdx::URI& uri);

} // namespace shapebuffer

#endif // VRD_CODECS_SHAPEBUFFER_MATERIALBLOCKS_H
