//===- core/shapeops/Offset.h - Moving face outlines within their planes ---===//
//
// offset replaces every face of the current shape by the faces the
// straight-skeleton offset kernel builds for it: border faces between the
// old outline and the new one, then the faces inside the new outline. Tags
// and tracked vertices of the source rings are carried over to the border
// faces by walking each ring along the kernel's border faces.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_SHAPEOPS_OFFSET_H
#define VRD_CORE_SHAPEOPS_OFFSET_H

#include "util/MeshFace.h"
#include "util/Vector.h"

#include <cstdint>
#include <memory>
#include <vector>

class Processor;
class Shape;
namespace util {
class Mesh;
}

namespace ShapeOps {

/// Answers of offset.
enum OffsetResult : int32_t { OFFSET_REPLACED = 0, OFFSET_FAILED = -1, OFFSET_TOO_SMALL = -2 };

/// Offsets every face of \p shape's geometry by \p distance (negative
/// inward). OFFSET_FAILED leaves the geometry as it was; the caller reports
/// it. OFFSET_TOO_SMALL (|distance| < 8e-4) did nothing and reports nothing.
int32_t offset(Processor& processor, Shape& shape, double distance);

/// For every ring of \p source (one face per ring), the result vertices the
/// border faces of \p result put along it, in order; hole rings are read
/// with each face's first edge reversed when \p reverseHoles.
void collectRingVertexChains(const std::vector<util::MeshFace>& result, const std::vector<util::MeshFace>& source,
                             bool reverseHoles, std::vector<util::IndexList>& chains);

/// Carries the face tags, edge and vertex tags and layer-0 tracker ids of the
/// planar source face mesh \p source over to the kernel's result \p result.
/// On success \p result is a new mesh; on failure it is null and false is
/// answered.
bool transferOffsetFaceData(std::unique_ptr<util::Mesh>& result, const util::Mesh& source, double distance);

/// \p out: the x and y of every point of \p points.
void toPoints2d(const std::vector<util::Vector3<double>>& points, std::vector<util::Vector2<double>>& out);

} // namespace ShapeOps

#endif // VRD_CORE_SHAPEOPS_OFFSET_H
