//===- vrdx/TrimPlane.h - A shape's trim plane for extensions -------------===//
#ifndef VRDX_TRIMPLANE_H
#define VRDX_TRIMPLANE_H

#include "vrd/Export.h"

#include <memory>
#include <vector>

namespace vrdx {

class Mesh;

/// One trim plane of a generated shape: its mesh, the footprint edge it was
/// made for and how that edge was classified. Made by the core; immutable.
class VRD_API TrimPlane {
public:
  struct Payload {
    /// The edge's two end points, x, y, z each, in the core's order.
    std::vector<double> mOrigEdgeCoords;
    /// The edge is level, or at least 50 degrees from the vertical.
    bool mIsHorizontal = false;
    /// The edge is plumb or less than 50 degrees from the vertical.
    bool mIsVertical = false;
    /// The plane was clipped by its neighbouring planes.
    bool mIsLimited = false;
    std::shared_ptr<Mesh> mMesh;
  };

  TrimPlane(const TrimPlane&) = delete;
  TrimPlane& operator=(const TrimPlane&) = delete;
  virtual ~TrimPlane();

  bool isHorizontal() const { return mPayload->mIsHorizontal; }
  bool isVertical() const { return mPayload->mIsVertical; }
  bool isLimited() const { return mPayload->mIsLimited; }
  /// Six values: the edge's first end point, then its second.
  const std::vector<double>& getOrigEdgeCoords() const { return mPayload->mOrigEdgeCoords; }
  /// The plane's geometry; it lives at least as long as the plane.
  std::shared_ptr<Mesh> getMesh() const { return mPayload->mMesh; }

protected:
  /// Takes over \p payload.
  explicit TrimPlane(Payload* payload);

  Payload* mPayload;
};

} // namespace vrdx

#endif // VRDX_TRIMPLANE_H
