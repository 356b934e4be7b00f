//===- util/TrimPlane.h - The plane through one edge of a face ------------===//
#ifndef UTIL_TRIMPLANE_H
#define UTIL_TRIMPLANE_H

#include "util/Mesh.h"
#include "vrd/Export.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace util {

/// A quad (four vertices, one face) standing in the plane through the edge
/// from mEdgeStart to mEdgeEnd, made by the trim operation.
class VRD_API TrimPlane : public Mesh {
public:
  Vector3<double> mEdgeStart;
  Vector3<double> mEdgeEnd;
  /// Set by classify: the plane applies to horizontal trimming.
  uint8_t mHorizontal = 0;
  /// Set by classify: the plane applies to vertical trimming.
  uint8_t mVertical = 0;
  /// Set by the trim operation when the face's other corners lie on both
  /// sides of the plane.
  uint8_t mCrossing = 0;

  /// The quad with its edge end points; every flag clear.
  TrimPlane(const std::string& name, const std::vector<Vector3<double>>& coords, const MeshFace& face,
            const Vector3<double>& edgeStart, const Vector3<double>& edgeEnd);
  TrimPlane(const TrimPlane&) = default;
  /// The transformed copy: end points mapped as points, the horizontal and
  /// vertical flags classified anew, mCrossing kept.
  TrimPlane(const TrimPlane& other, const Matrix<double>& transform);
  TrimPlane& operator=(const TrimPlane&) = default;
  ~TrimPlane() override;

  /// A TrimPlane: the transformed copy with both end points transformed, the
  /// horizontal and vertical flags classified anew, mCrossing copied.
  std::unique_ptr<Mesh> clone(const Matrix<double>& transform) const override;

  /// Sets mHorizontal or mVertical from the edge's slope; never clears a
  /// flag. Level edges (|dy| < 1e-8) are horizontal, plumb ones vertical,
  /// others vertical when less than 50 degrees from the vertical.
  void classify();
};

} // namespace util

#endif // UTIL_TRIMPLANE_H
