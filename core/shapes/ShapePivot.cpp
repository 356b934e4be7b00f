//===- core/shapes/ShapePivot.cpp - Moving the pivot to a scope corner ----===//
#include "core/shapes/Shape.h"

#include "util/OrientedFrame.h"
#include "util/mesh/PrimitiveMeshes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

namespace {

/// A signed old scope axis: index 0, 1, 2 and sign +1 or -1.
struct SignedAxis {
  int mAxis;
  int mSign;
};

/// Per corner the new x, y, z axes for the axis order xyz: each frame is
/// right-handed and holds the box in its positive octant.
constexpr SignedAxis kCornerAxes[8][3] = {
    {{0, 1}, {1, 1}, {2, 1}},  {{2, 1}, {1, 1}, {0, -1}},  {{0, -1}, {1, 1}, {2, -1}},  {{2, -1}, {1, 1}, {0, 1}},
    {{2, 1}, {1, -1}, {0, 1}}, {{0, -1}, {1, -1}, {2, 1}}, {{2, -1}, {1, -1}, {0, -1}}, {{0, 1}, {1, -1}, {2, -1}},
};

/// Corner k of the unit cube in units of the scope box: the corners of the
/// bottom face in order, then those of the top face read backwards, so
/// that corner 4 + i lies above corner i. The cube is made once per
/// process; threads arriving during its construction wait for it.
util::Vector3<double> cornerPosition(int k) {
  static const util::CubeMeshNoTex cube("tempcubeforsetpivot", util::Vector3<double>(0.0, 0.0, 0.0),
                                        util::Vector3<double>(1.0, 1.0, 1.0));
  const util::IndexList& bottom = cube.mFaces[0].mVertexIndices;
  const util::IndexList& top = cube.mFaces[1].mVertexIndices;
  return cube.mVertexCoords[k < 4 ? bottom[k] : top[3 - (k - 4)]];
}

/// A mesh box thinner than this is flat on that axis.
constexpr double kFlatExtent = 1e-8;

/// The corner at unit position \p unit (each coordinate 0 or 1).
int cornerAt(const util::Vector3<double>& unit) {
  for (int k = 0; k < 8; ++k)
    if (cornerPosition(k) == unit)
      return k;
  return 0;
}

} // namespace

void Shape::setPivotToCorner(int32_t mode, int32_t corner) {
  const int k = ((corner % 8) + 8) % 8;

  // The raw box: the proxy's own box flattens axes far thicker than this.
  util::BoundingBox box = {DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX};
  for (const util::Mesh* mesh : mGeometry->mMeshes)
    if (mesh != nullptr)
      for (const util::Vector3<double>& v : mesh->mVertexCoords)
        for (int i = 0; i < 3; ++i) {
          box[i] = std::min(box[i], v[i]);
          box[3 + i] = std::max(box[3 + i], v[i]);
        }
  for (int i = 0; i < 3; ++i)
    if (box[3 + i] >= box[i] && box[3 + i] - box[i] < kFlatExtent)
      mScopeSize[i] = 0.0;

  // A negative size mirrors the box against its scope axes: corner k then
  // lies where the unmirrored box has another corner, whose frame holds the
  // box in its positive octant, and the geometry stays mirrored in it.
  util::Vector3<double> unit = cornerPosition(k);
  util::Matrix<double> mirror;
  for (int i = 0; i < 3; ++i)
    if (mScopeSize[i] < 0.0) {
      unit[i] = 1.0 - unit[i];
      mirror[5 * i] = -1.0;
    }
  const int frameCorner = cornerAt(unit);
  // yzx takes (c, a, b) of the xyz row (a, b, c), every other order (b, c, a).
  SignedAxis axes[3];
  for (int j = 0; j < 3; ++j)
    axes[j] = kCornerAxes[frameCorner][mode == 1 ? j : mode == 2 ? (j + 2) % 3 : (j + 1) % 3];

  util::Matrix<double> cornerMap;
  getPivotScopeMatrixScaled(cornerMap);
  const util::Matrix<double> oldPivot = getPivotMatrix();
  util::Matrix<double> scopeFrame;
  util::multiplyMatrix4(scopeFrame, oldPivot, getScopeMatrix());
  const util::Matrix<double> unitPlacement = mGeometry->computeScopeTransform(util::Vector3<double>(1.0, 1.0, 1.0));

  util::Vector3<double> pivot;
  cornerMap.transformPoint(pivot, cornerPosition(k));

  util::Vector3<double> newAxes[3], size, scale, offset;
  for (int j = 0; j < 3; ++j) {
    util::Vector3<double> old(0.0, 0.0, 0.0);
    old[axes[j].mAxis] = axes[j].mSign;
    scopeFrame.transformDirection(newAxes[j], old);
    size[j] = std::fabs(mScopeSize[axes[j].mAxis]);
    scale[j] = mGeometry->mFrameScale[axes[j].mAxis];
    const double w = mGeometry->mFrameOffset[axes[j].mAxis];
    // Read from the pivot corner, the sub-box runs the other way when the
    // new axis and the geometry's placement along the old one disagree.
    const bool reversed = (axes[j].mSign > 0) != (mirror[5 * axes[j].mAxis] > 0.0);
    offset[j] = reversed ? 1.0 - w - scale[j] : w;
  }

  mPivotPosition = pivot;
  util::computeOrientedFrame(newAxes[0], newAxes[1], newAxes[2], mPivotOrientation.x, mPivotOrientation.y,
                             mPivotOrientation.z);
  mScopePosition = util::Vector3<double>(0.0, 0.0, 0.0);
  mScopeRotation = util::Vector3<double>(0.0, 0.0, 0.0);
  mScopeSize = size;

  // Only the turn of the bake matters: the new proxy's scope transform maps
  // the turned box onto the reordered sub-box again.
  util::Matrix<double> bake;
  util::multiplyMatrix4(bake, util::invertMatrix4(getPivotMatrix()), scopeFrame);
  util::multiplyMatrix4InPlace(bake, mirror);
  util::multiplyMatrix4InPlace(bake, unitPlacement);
  std::unique_ptr<GeometryAssetProxy> turned = GeometryAssetProxy::transformedCopy(*mGeometry, bake);
  turned->mFrameScale = scale;
  turned->mFrameOffset = offset;
  setGeometryProxy(GeometryAssetProxyRef(turned.release()));
  reexpressTrimPlanes(oldPivot);
}
