//===- util/skeleton/OffsetMesh.h - Straight-skeleton offsets of a face ---===//
#ifndef UTIL_SKELETON_OFFSETMESH_H
#define UTIL_SKELETON_OFFSETMESH_H

#include "util/FaceHoleMap.h"
#include "util/Mesh.h"

#include <cstdint>
#include <memory>

namespace cgal {

/// Offsets face 0 of \p source (lying in a plane z = const) with its holes
/// from \p holes by \p distance through straight skeletons: inward by
/// |distance| for distance <= 0, outward otherwise. The mesh holds the
/// border faces (one per contour edge: the outer ring's, then each hole's
/// in hole order) followed by the inside faces (the offset outlines, with a
/// hole list), the source's name and material, no normals and no uvs.
/// Null when a ring is not simple (cgal::isSimpleRing), when the distance is
/// not finite, or when both attempts give an unusable skeleton. \p faceIndex
/// is not read: callers pass the face as face 0.
/// \throws util::RuntimeErrorST "skeleton computation failed!" for a skeleton
/// vertex at unbounded time.
std::unique_ptr<util::Mesh> createOffsetMesh(const util::Mesh& source, const util::FaceHoleMap& holes,
                                             uint32_t faceIndex, double distance);

} // namespace cgal

#endif // UTIL_SKELETON_OFFSETMESH_H
