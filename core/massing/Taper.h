//===- core/massing/Taper.h - A face made a pyramid ------------------------===//
#ifndef VRD_CORE_MASSING_TAPER_H
#define VRD_CORE_MASSING_TAPER_H

#include <cstddef>
#include <cstdint>

class GeometryAssetProxy;
class Processor;

namespace massing {

/// Where the first face that is not a hole face lies.
struct OuterFace {
  size_t mMesh = 0;
  uint32_t mFace = 0;
  /// The face has more than two corners.
  bool mUsable = false;
};

/// The first face of \p proxy (meshes in order, faces in order) that is not
/// a hole face; false when no mesh has one.
bool findFirstOuterFace(const GeometryAssetProxy& proxy, OuterFace& out);

/// Replaces the current shape's geometry by a pyramid over face \p face of
/// mesh \p mesh: the face reversed as the bottom, a triangle per edge up to
/// the apex |\p height| above the face's centroid along its normal. A
/// negative height mirrors the pyramid through the scope. With \p pyramid
/// the faces carry roof tags, the bottom its own vertices and no texture
/// coordinates. \pre the face exists and has at least three corners
void taperFace(Processor& processor, double height, size_t mesh, uint32_t face, bool pyramid);

/// taper(float).
void installTaperRows();

} // namespace massing

#endif // VRD_CORE_MASSING_TAPER_H
