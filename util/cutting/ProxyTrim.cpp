//===- util/cutting/ProxyTrim.cpp - A shape's geometry trimmed by a plane -===//
//
// The proxy is detached only when the plane really cuts: a plane that keeps
// or drops every mesh whole leaves the (possibly shared) proxy untouched, so
// trimming a shape by planes that miss it costs no copy.
//
//===----------------------------------------------------------------------===//
#include "util/cutting/PlaneCut.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <array>
#include <cmath>

namespace {

constexpr double kOnPlane = 8e-4;

enum class Side { Kept, Behind, Mixed };

Side sideOf(const util::Mesh& mesh, const util::Vector3<double>& n, double d) {
  bool positive = false, negative = false;
  for (const util::Vector3<double>& v : mesh.mVertexCoords) {
    const double distance = n.dot(v) + d;
    if (std::fabs(distance) < kOnPlane)
      continue;
    (distance > 0.0 ? positive : negative) = true;
  }
  if (positive && negative)
    return Side::Mixed;
  return negative ? Side::Behind : Side::Kept;
}

} // namespace

int GeometryAssetProxy::trimByPlane(GeometryAssetProxyRef& holder, const util::Vector3<double>& n, double d) {
  bool cut = false;
  bool first = true;
  Side common = Side::Behind;
  for (const util::Mesh* mesh : holder->mMeshes) {
    if (mesh == nullptr)
      continue;
    const Side side = sideOf(*mesh, n, d);
    if (side == Side::Mixed || (!first && side != common)) {
      cut = true;
      break;
    }
    common = side;
    first = false;
  }
  if (!cut)
    return common == Side::Behind ? 1 : 0;
  detach(holder);
  const std::array<double, 4> plane{n.x, n.y, n.z, d};
  for (util::Mesh* mesh : holder->mMeshes)
    if (mesh != nullptr)
      util::trimMeshByPlanes(*mesh, plane);
  holder->removeEmptyMeshes();
  return 2;
}
