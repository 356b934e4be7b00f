//===- core/tracking/GTNSubdivision.h - A shape taken apart ---------------===//
//
// The node of a shape whose geometry a split or component operation took
// apart: it keeps the geometry as it was, in world space, as the root
// geometry of the trackers of the pieces below it, and the shape's
// material, so that restore can put the pieces back together.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_TRACKING_GTNSUBDIVISION_H
#define VRD_CORE_TRACKING_GTNSUBDIVISION_H

#include "core/tracking/GTNode.h"

#include "util/Material.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <memory>

class GTNSubdivision : public GTNode {
public:
  /// Holds \p tracker (may be null) and \p geometry, which must not be
  /// shared with any shape.
  GTNSubdivision(MeshTrackerPtr tracker, GeometryAssetProxyRef geometry, const util::Material& material,
                 bool restoreUnused);
  ~GTNSubdivision() override;

  /// Null when \p shape has no tracking node. Otherwise updates the shape's
  /// tracked vertices and appends to its node a subdivision holding the
  /// node's tracker, a private copy of the shape's geometry in world space
  /// (every mesh transformed by the shape's world transform), the shape's
  /// material and \p restoreUnused; the shape keeps its node.
  static std::shared_ptr<GTNode> create(Shape& shape, bool restoreUnused);

  bool restore(int strategy, const std::vector<Result>& childResults, Result& out, std::wstring& warning) override;
  /// Every child must hold a tracker whose root meshes, root vertices and
  /// root faces exist in mGeometry.
  bool check(std::ostream& out) const override;

  /// Private; mesh i is root mesh i of the trackers below.
  GeometryAssetProxyRef mGeometry;
  util::Material mMaterial;
  /// Whether restore also puts back the root elements no piece covers.
  bool mRestoreUnused = false;
};

#endif // VRD_CORE_TRACKING_GTNSUBDIVISION_H
