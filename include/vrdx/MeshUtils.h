//===- vrdx/MeshUtils.h - Helpers on the flat arrays of meshes ------------===//
#ifndef VRDX_MESHUTILS_H
#define VRDX_MESHUTILS_H

#include "vrd/Export.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vrdx {

class Mesh;

namespace MeshUtils {

// A matrix is 16 doubles stored column by column: (x, y, z) maps to
// (m[0]x + m[4]y + m[8]z + m[12], m[1]x + m[5]y + m[9]z + m[13],
//  m[2]x + m[6]y + m[10]z + m[14]); m[3], m[7], m[11] and m[15] take no part.
// Both functions throw std::invalid_argument and change nothing when the
// matrix holds fewer than 16 values or the array's length is not a multiple
// of 3.

/// Replaces every triple of \p coords by its image under \p matrix.
VRD_API void transformCoords(std::vector<double>& coords, const std::vector<double>& matrix);

/// Replaces every triple of \p normals by its image under the normal matrix
/// of \p matrix (the inverse transposed; for a singular matrix its undivided
/// cofactor matrix, which keeps the directions), normalised; an image of
/// length at most 1e-25 becomes (0, 1, 0).
VRD_API void transformNormals(std::vector<double>& normals, const std::vector<double>& matrix);

/// A copy of \p mesh whose faces, with their holes, are cut into triangles,
/// after the repairs every mesh gets on its way into the core. \p faceMap
/// (optional) is replaced by one entry per triangle: the face it came from.
/// Never throws: when anything fails, answers \p mesh itself and \p faceMap
/// maps each of its faces to itself.
VRD_API std::shared_ptr<Mesh> createTriangulatedMesh(const std::shared_ptr<Mesh>& mesh, std::vector<uint32_t>* faceMap);

} // namespace MeshUtils
} // namespace vrdx

#endif // VRDX_MESHUTILS_H
