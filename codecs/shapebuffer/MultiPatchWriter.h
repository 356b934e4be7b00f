//===- codecs/shapebuffer/MultiPatchWriter.h - MultiPatch records of polygon meshes ===//
//
// The polygon meshes of a feature (or of an initial shape) as one MultiPatch
// record: the plain triangles of a mesh as one triangles part, every other
// face as a closed outer ring followed by an inner ring per hole, one
// material per mesh. Points are written on the model's x/z plane: (x, y, z)
// becomes (x, -z) with height y; normals (nx, ny, nz) become (nx, -nz, ny).
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_SHAPEBUFFER_MULTIPATCHWRITER_H
#define VRD_CODECS_SHAPEBUFFER_MULTIPATCHWRITER_H

#include "codecs/shapebuffer/RecordStatistics.h"

#include <memory>
#include <vector>

namespace vrdx {
class Geometry;
class Material;
} // namespace vrdx

namespace shapebuffer {

class TextureSource;

using MaterialLists = std::vector<std::vector<std::shared_ptr<vrdx::Material>>>;

/// Writes the record of every mesh of \p geometries whose first face has
/// more than two vertices, each with the first material of its geometry's
/// list in \p materialLists, into \p buffer (emptied when no part results).
/// Faces with fewer than three vertices are left to the polyline and point
/// records. Coordinates are multiplied by \p scale unless it is exactly 1.
/// \p stats (may be null) receives the geometry statistics (content type 1)
/// and the material statistics (2). Throws boost::numeric::bad_numeric_cast
/// ("negative overflow", "positive overflow") for a normal or texture
/// coordinate beyond the float range, std::length_error for counts beyond
/// the record's 32-bit fields, and what \p textures throws.
void writeMultiPatch(const std::vector<std::shared_ptr<vrdx::Geometry>>& geometries, const MaterialLists& materialLists,
                     double scale, TextureSource& textures, Bytes& buffer, StatisticsList* stats);

} // namespace shapebuffer

#endif // VRD_CODECS_SHAPEBUFFER_MULTIPATCHWRITER_H
