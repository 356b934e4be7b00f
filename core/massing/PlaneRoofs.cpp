//===- core/massing/PlaneRoofs.cpp - Roofs over the highest face ----------===//
//
// A plane roof is built over one face, the highest one facing up, and
// replaces the whole geometry. The pyramid roof tapers that face. Its angle
// is held to the limits of the other plane roofs and its height must be
// positive: an angle of 90 degrees or more would raise the apex to 1e16 or
// turn the pyramid over, which no rule asks for.
//
//===----------------------------------------------------------------------===//
#include "core/massing/PlaneRoofs.h"

#include "core/massing/FormattedNumber.h"
#include "core/massing/RoofTolerances.h"
#include "core/massing/SkeletonRoofs.h"
#include "core/massing/Taper.h"
#include "core/processor/BuiltinDispatch.h"
#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"

#include "util/FaceHoleMap.h"
#include "util/GeometryUtils.h"
#include "util/Matrix.h"
#include "util/Mesh.h"
#include "util/MeshFace.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace massing {
namespace {

using util::Matrix;
using util::Vector3;

/// The plane roofs' angle limits in radians: |a| below the first is flat,
/// above pi/2 less the first is too steep.
constexpr double kMinRoofAngle = 1e-8;
constexpr double kMaxRoofAngle = 1.5707963167948966;
/// Where the search for the highest face starts (-FLT_MAX).
constexpr double kLowestHeight = -3.4028234663852886e38;

/// The pyramid over the base face: the height as given, or tan(angle)
/// times the distance from the face's centroid to the middle of its first
/// edge, both in the shape's world frame.
bool pyramidRoof(Processor& p, double value, bool byHeight) {
  Shape& shape = *p.mShapeStack.top(true);
  const GeometryAssetProxyRef keep = shape.mGeometry;
  shape.updateTrackedVertices();
  RoofBaseFace base;
  if (!findRoofBaseFace(shape, base)) {
    p.reportWarning(L"Roof failed (no faces).");
    return false;
  }
  const double angle = value * kDegreesToRadians;
  if (byHeight && !(value > 0.0)) {
    p.reportWarning(formattedNumber("Pyramid roof: height too small (%f), ignoring.", value));
    return false;
  }
  if (!byHeight && !(std::fabs(angle) >= kMinRoofAngle)) {
    p.reportWarning(formattedNumber("Pyramid roof: angle too small (%f degrees), ignoring.", value));
    return false;
  }
  if (!byHeight && angle > kMaxRoofAngle) {
    p.reportWarning(formattedNumber("Pyramid roof: angle too big (%f degrees), ignoring.", value));
    return false;
  }

  double height = value;
  if (!byHeight) {
    Matrix<double> world;
    util::multiplyMatrix4(world, shape.getPivotMatrix(), shape.getScopeMatrix());
    util::multiplyMatrix4InPlace(world, keep->computeScopeTransform(shape.mScopeSize));
    const util::Mesh& mesh = *keep->mMeshes[base.mMesh];
    const util::MeshFace& face = mesh.mFaces[base.mFace];
    const uint32_t n = face.getCornerCount();
    Vector3<double> centre(0, 0, 0), first, second;
    for (uint32_t i = 0; i < n; ++i) {
      Vector3<double> point;
      world.transformPoint(point, mesh.mVertexCoords[face.mVertexIndices[i]]);
      centre = centre + point;
      if (i == 0)
        first = point;
      if (i == 1)
        second = point;
    }
    centre = centre * (1.0 / n);
    height = std::tan(angle) * (centre - (first + second) * 0.5).length();
  }
  taperFace(p, height, base.mMesh, base.mFace, true);
  return true;
}

void roofPyramid(Processor& p, int32_t kind, double value) {
  if (!pyramidRoof(p, value, kind == ROOF_BY_HEIGHT))
    p.reportWarning(L"roofPyramid failed.");
}

} // namespace

bool findRoofBaseFace(const Shape& shape, RoofBaseFace& out) {
  const GeometryAssetProxy& proxy = *shape.mGeometry;
  OuterFace first;
  if (!findFirstOuterFace(proxy, first) || !first.mUsable)
    return false;
  out = {first.mMesh, first.mFace};
  const Matrix<double> placement = proxy.computeScopeTransform(shape.mScopeSize);
  double best = kLowestHeight;
  for (size_t m = 0; m < proxy.mMeshes.size(); ++m) {
    if (proxy.mMeshes[m] == nullptr)
      continue;
    const util::Mesh placed(*proxy.mMeshes[m], placement);
    const util::FaceHoleMap holes(placed.mHoles);
    for (uint32_t f = 0; f < placed.mFaces.size(); ++f) {
      const util::MeshFace& face = placed.mFaces[f];
      const Vector3<double>& n = face.mNormal;
      if (holes.isHole(f) || !(n.y > 0.0) || std::fabs(n.y) < std::fabs(n.x) || std::fabs(n.y) < std::fabs(n.z) ||
          face.mVertexIndices.empty())
        continue;
      double y = 0.0;
      for (uint32_t corner : face.mVertexIndices)
        y += placed.mVertexCoords[corner].y;
      y /= static_cast<double>(face.mVertexIndices.size());
      if (y > best) {
        best = y;
        out = {m, f};
      }
    }
  }
  return proxy.mMeshes[out.mMesh]->mFaces[out.mFace].getCornerCount() >= 3;
}

void installPlaneRoofRows() {
  BuiltinDispatch::install("roofPyramid", "RoofValueType,float",
                           [](Processor& p, BuiltinArguments& a, BuiltinResult&) { roofPyramid(p, a.i(0), a.f(1)); });
  BuiltinDispatch::install("roofPyramid", "float", [](Processor& p, BuiltinArguments& a, BuiltinResult&) {
    roofPyramid(p, ROOF_BY_ANGLE, a.f(0));
  });
}

} // namespace massing
