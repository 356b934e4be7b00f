//===- core/shapes/ShapeTrim.cpp - Cutting geometry by the trim planes ----===//
//
// Planes are kept in pivot coordinates and applied in scope coordinates, to
// geometry baked into the scope: a plane that misses the geometry's box
// costs nothing, and the shape keeps its (possibly shared) proxy until a
// plane really cuts.
//
//===----------------------------------------------------------------------===//
#include "core/shapes/Shape.h"
#include "core/shapes/TrimPlanes.h"

#include "util/GeometryUtils.h"
#include "util/mesh/GeometryAssetProxy.h"
#include "vrdx/LogFormatter.h"

#include <algorithm>
#include <string>

namespace {

using util::Vector3;

constexpr const char* kEmptyName = "empty asset after trim";

// A plane counts when its own direction is switched on for the shape; one with neither flag set
// does not apply.
bool applies(const Shape& shape, const util::TrimPlane& plane) {
  return (shape.mTrimHorizontal && plane.mHorizontal) || (shape.mTrimVertical && plane.mVertical);
}

} // namespace

// Returns 0 when the shape is unchanged, 1 when nothing is left and 2 when it was cut. Planes that
// do not cross their face cut one at a time; crossing planes follow in groups, since one of them
// alone would also cut parts that belong to the face.
int Shape::trim(size_t groupWalkLimit) {
  if (mTrimPlanes.empty() || isGeometryEmpty())
    return 0;
  const util::Matrix<double> Si = util::invertMatrix4(getScopeMatrix());
  // Normals go through the cofactors, which keep them perpendicular to their plane.
  util::Matrix<double> cofactors;
  util::cofactorMatrix4(Si, cofactors);
  const util::Matrix<double> G = mGeometry->computeScopeTransform(mScopeSize);
  const util::BoundingBox box = mGeometry->getBoundingBox();
  Vector3<double> a, b, lo, hi;
  G.transformPoint(a, Vector3<double>(box[0], box[1], box[2]));
  G.transformPoint(b, Vector3<double>(box[3], box[4], box[5]));
  for (int k = 0; k < 3; ++k) {
    // A negative scope size swaps the ends of an axis, so the corners are sorted again.
    lo[k] = std::min(a[k], b[k]);
    hi[k] = std::max(a[k], b[k]);
  }

  GeometryAssetProxyRef work;
  // The baked copy is made at the first plane that reaches the box and then reused, so that later
  // cuts add to earlier ones.
  const auto makeWork = [&] {
    if (!work)
      work = GeometryAssetProxyRef(GeometryAssetProxy::transformedCopy(*mGeometry, G).release());
  };
  bool changed = false;
  bool empty = false;
  size_t applicable = 0, cuts = 0;
  for (const std::shared_ptr<const util::TrimPlane>& plane : mTrimPlanes) {
    if (plane->mCrossing) {
      ++cuts;
      continue;
    }
    if (!applies(*this, *plane))
      continue;
    ++applicable;
    const util::MeshFace& quad = plane->mFaces[0];
    Vector3<double> n;
    cofactors.transformDirection(n, quad.mNormal);
    const double length = n.length();
    n = length > 1e-25 ? n * (1.0 / length) : Vector3<double>(0.0, 1.0, 0.0);
    const Vector3<double>& q = plane->mVertexCoords[quad.mVertexIndices[0]];
    // The point of the plane nearest the pivot origin, for a unit normal: normal (0, 1, 0) and
    // corner (3, 2, 7) give (0, 2, 0).
    Vector3<double> c = quad.mNormal * quad.mNormal.dot(q);
    Si.transformPoint(c, c);
    const double d = -n.dot(c);
    Vector3<double> near, far;
    for (int k = 0; k < 3; ++k) {
      // The box corners with the smallest and the largest signed distance. The positive side is
      // kept: with normal (0, 1, 0) and d = -2, a box from y = 3 up has near distance 1 and needs
      // no cut, while one ending at y = 1 is gone entirely.
      near[k] = n[k] >= 0.0 ? lo[k] : hi[k];
      far[k] = n[k] >= 0.0 ? hi[k] : lo[k];
    }
    if (n.dot(near) + d > 0.0)
      continue;
    if (n.dot(far) + d < 0.0) {
      empty = true;
      break;
    }
    makeWork();
    const int r = GeometryAssetProxy::trimByPlane(work, n, d);
    if (r == 1) {
      empty = true;
      break;
    }
    changed |= r == 2;
  }

  if (!empty && cuts > 0) {
    std::vector<std::vector<std::unique_ptr<util::TrimPlane>>> groups;
    if (applicable > 0) {
      const size_t limit = groupWalkLimit > 0 ? groupWalkLimit : 2 * mTrimPlanes.size();
      if (!TrimPlanes::collectTrimPlaneGroups(
              mTrimPlanes, [this](const util::TrimPlane& plane) { return applies(*this, plane); }, Si, groups,
              limit)) {
        vrdx::LogFormatter(vrd::LOG_ERROR, std::string("Internal error in trimmer."));
        // The shape keeps its old proxy here, as cuts made so far are only in the working copy.
        return 0;
      }
    } else if (cuts == mTrimPlanes.size() && mTrimHorizontal && mTrimVertical) {
      // With crossing planes alone there is no plain neighbour to decide for a group, so all of
      // them form one, and only when both directions are switched on.
      std::vector<std::unique_ptr<util::TrimPlane>> all;
      for (const std::shared_ptr<const util::TrimPlane>& plane : mTrimPlanes)
        all.push_back(std::make_unique<util::TrimPlane>(*plane, Si));
      groups.push_back(std::move(all));
    }
    if (!groups.empty()) {
      makeWork();
      std::vector<util::TrimPlaneSet> sets;
      for (const auto& group : groups) {
        util::TrimPlaneSet set;
        for (const auto& plane : group)
          set.push_back(plane.get());
        sets.push_back(std::move(set));
      }
      // Combines the results of the meshes: equal results stand, and mixed ones count as a cut.
      // One emptied mesh (1) beside an untouched one (0) gives 2, so the shape is not taken for
      // empty.
      int r = 1;
      bool first = true;
      for (util::Mesh* mesh : work->mMeshes) {
        if (mesh == nullptr)
          continue;
        const int meshResult = mesh->trimByTrimPlanes(sets);
        if (first)
          r = meshResult;
        else if (meshResult != r)
          r = 2;
        first = false;
      }
      if (r != 0)
        work->removeEmptyMeshes();
      if (r == 1)
        empty = true;
      changed |= r == 2;
    }
  }

  if (empty) {
    auto* proxy = new GeometryAssetProxy(kEmptyName, new util::Mesh(kEmptyName));
    setGeometryProxy(GeometryAssetProxyRef(proxy));
    mScopeSize = Vector3<double>(0.0, 0.0, 0.0);
    return 1;
  }
  if (!changed)
    return 0;
  setGeometryProxy(std::move(work));
  // The working copy is in scope coordinates, as the fit expects; true keeps mirrored axes
  // mirrored.
  fitScopeToGeometry(true);
  return 2;
}
