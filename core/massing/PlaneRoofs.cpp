//===- core/massing/PlaneRoofs.cpp - Roofs over the highest face ----------===//
//
// A plane roof is built over one face, the highest one facing up, and
// replaces the whole geometry. Gable and hip roofs give every footprint
// edge a large quad in its roof plane (a slope, or a vertical wall at a
// gable end) and cut each quad by the planes of all the others; what is
// left is the roof surface. The pyramid roof tapers that face. Its angle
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
#include "util/ToIntChecked.h"
#include "util/cutting/PlaneCut.h"
#include "util/skeleton/RoofFaces.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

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

/// The roofs' plane type: what the rule's roof types map onto.
enum PlaneRoofType : int32_t { PLANE_PYRAMID = 0, PLANE_HIP = 1, PLANE_GABLE = 2 };
/// Overhang moves along edges steeper or more oblique than this only.
constexpr double kMinOverhangRatio = 8e-4;
/// Welding and small-face limits of the cut roof (relative to the roof's
/// extents for the hip roof, which works in a normalised copy).
constexpr double kRoofWeld = 0.01;
constexpr double kRoofMinFaceArea = 1e-6;
constexpr double kMinNormalisedExtent = 4e-4;

/// The face list index of the gable end (gable index + \p offset) mod
/// \p n, or -1 when the remainder is negative (it matches no edge) or the
/// index is kNoGableEnd.
int32_t gableFace(int32_t gableIndex, int32_t offset, int32_t n) {
  if (gableIndex == kNoGableEnd)
    return -1;
  const int64_t r = (static_cast<int64_t>(gableIndex) + offset) % n;
  return r < 0 ? -1 : static_cast<int32_t>(r) + 1;
}

/// Continues the slope from \p from through \p moved by \p overhang
/// measured along the slope.
void extendAlongSlope(const Vector3<double>& from, Vector3<double>& moved, double angle, double overhang) {
  const double dy = from.y - moved.y;
  if (std::fabs(dy) < kMinOverhangRatio)
    return;
  moved = moved + (moved - from) * (std::sin(angle) * overhang / dy);
}

/// Moves \p moved on along the line from \p from until it has passed the
/// plane with normal \p across by \p overhang.
void extendAcrossPlane(const Vector3<double>& from, Vector3<double>& moved, const Vector3<double>& across,
                       double overhang) {
  Vector3<double> u = moved - from;
  double length = 0.0;
  if (!u.normalize(length) || length < 1e-25)
    u = Vector3<double>(0, 1, 0);
  const double f = u.dot(across);
  if (std::fabs(f) < kMinOverhangRatio)
    return;
  moved = moved + u * (overhang / f);
}

/// The outward horizontal normal of \p face's first edge.
Vector3<double> gableNormal(const std::vector<Vector3<double>>& coords, const util::MeshFace& face) {
  const Vector3<double>& c0 = coords[face.mVertexIndices[0]];
  const Vector3<double>& c1 = coords[face.mVertexIndices[1]];
  Vector3<double> s(c0.z - c1.z, 0.0, c1.x - c0.x);
  if (s.length() <= 1e-25)
    return Vector3<double>(0, 1, 0);
  s.normalize();
  return s;
}

/// Moves the corners next to the gable walls past them by \p overhang.
void applyGableOverhang(std::vector<Vector3<double>>& coords, std::vector<util::MeshFace>& faces,
                        const std::vector<bool>& isGable, double overhang) {
  const size_t count = faces.size();
  if (count < 2)
    return;
  const size_t slopes = count - 1;
  for (size_t d = 1; d < count; ++d) {
    util::MeshFace& face = faces[d];
    const size_t corners = face.mVertexIndices.size();
    if (corners < 3)
      continue;
    const size_t previous = (count - 3 + d) % slopes + 1;
    const size_t next = d % slopes + 1;
    if (isGable[previous]) {
      const Vector3<double> s = gableNormal(coords, faces[previous]);
      extendAcrossPlane(coords[face.mVertexIndices[1]], coords[face.mVertexIndices[0]], s, overhang);
    }
    if (isGable[next]) {
      const Vector3<double> s = gableNormal(coords, faces[next]);
      extendAcrossPlane(coords[face.mVertexIndices[0]], coords[face.mVertexIndices[1]], s, overhang);
      extendAcrossPlane(coords[face.mVertexIndices[3 % corners]], coords[face.mVertexIndices[2]], s, overhang);
    }
  }
}

/// The base face in the initial shape's frame: its corners and unit normal.
struct PlacedFace {
  std::vector<Vector3<double>> mCorners;
  Vector3<double> mNormal;
  std::string mName;
};

PlacedFace placeBaseFace(const Shape& shape, const RoofBaseFace& base) {
  const GeometryAssetProxy& proxy = *shape.mGeometry;
  Matrix<double> world;
  util::multiplyMatrix4(world, shape.getPivotMatrix(), shape.getScopeMatrix());
  util::multiplyMatrix4InPlace(world, proxy.computeScopeTransform(shape.mScopeSize));
  const util::Mesh& mesh = *proxy.mMeshes[base.mMesh];
  const util::MeshFace& face = mesh.mFaces[base.mFace];
  PlacedFace out;
  out.mName = mesh.mName;
  for (uint32_t corner : face.mVertexIndices) {
    Vector3<double> point;
    world.transformPoint(point, mesh.mVertexCoords[corner]);
    out.mCorners.push_back(point);
  }
  // Normals go through the cofactor matrix: the inverse transposed times
  // the determinant's sign, so that a mirroring placement turns them too.
  const double det = world.at(0, 0) * (world.at(1, 1) * world.at(2, 2) - world.at(1, 2) * world.at(2, 1)) -
                     world.at(0, 1) * (world.at(1, 0) * world.at(2, 2) - world.at(1, 2) * world.at(2, 0)) +
                     world.at(0, 2) * (world.at(1, 0) * world.at(2, 1) - world.at(1, 1) * world.at(2, 0));
  util::invertMatrix4(world).transposed().transformDirection(out.mNormal, face.mNormal);
  if (det < 0.0)
    out.mNormal = out.mNormal * -1.0;
  out.mNormal.normalize();
  return out;
}

/// The edge quads of the roof over \p base: face 0 the reversed footprint,
/// face j + 1 the slope (or gable wall) of edge j.
util::Mesh edgeQuads(const PlacedFace& base, double angle, double diagonal, const std::vector<bool>& gableEdge,
                     bool separateSlopes) {
  const std::vector<Vector3<double>>& p = base.mCorners;
  const uint32_t n = static_cast<uint32_t>(p.size());
  const Vector3<double>& N = base.mNormal;
  const double S = 1.0 / std::tan(angle);
  const double U = diagonal / std::cos(angle);
  std::vector<Vector3<double>> coords(p);
  const uint32_t first = separateSlopes ? n : 0;
  if (separateSlopes)
    coords.insert(coords.end(), p.begin(), p.end());
  std::vector<util::MeshFace> faces;
  util::IndexList bottom{1, 0};
  for (uint32_t i = n - 1; i >= 2; --i)
    bottom.push_back(i);
  faces.emplace_back(bottom);
  for (uint32_t j = 0; j < n; ++j) {
    const uint32_t a = first + j, b = first + (j + 1) % n;
    Vector3<double> e = p[(j + 1) % n] - p[j];
    e.normalize();
    Vector3<double> d = N.cross(e);
    d.normalize();
    const Vector3<double> E = e * diagonal;
    const Vector3<double> G = (N + d * S) * U;
    const uint32_t next = static_cast<uint32_t>(coords.size());
    if (gableEdge[j]) {
      coords.push_back(coords[b] + N * U);
      coords.push_back(coords[a] + N * U);
      faces.emplace_back(util::IndexList{a, b, next, next + 1});
    } else if (separateSlopes) {
      coords.push_back(coords[b] + G + E);
      coords.push_back(coords[a] + G - E);
      faces.emplace_back(util::IndexList{a, b, next, next + 1});
    } else {
      coords.push_back(coords[a] - E);
      coords.push_back(coords[b] + E);
      coords.push_back(coords[b] + G + E);
      coords.push_back(coords[a] + G - E);
      faces.emplace_back(util::IndexList{next, next + 1, next + 2, next + 3});
    }
  }
  util::Mesh mesh(base.mName, coords, faces);
  mesh.updateFaceNormals();
  return mesh;
}

/// Cuts every edge face by the planes of all the others; false as soon as
/// one is left without corners.
bool cutEdgeFaces(util::Mesh& mesh, uint32_t n) {
  for (uint32_t i = 1; i <= n; ++i)
    for (uint32_t k = 1; k <= n; ++k) {
      if (k == i)
        continue;
      const util::Mesh reference(mesh);
      util::cutMeshByPlane(mesh, i, reference, k, true);
      if (mesh.mFaces[i].mVertexIndices.empty())
        return false;
    }
  return true;
}

/// Replaces the shape's geometry by \p mesh under \p proxyName and re-bases
/// pivot and scope on its bottom face.
void replaceByRoof(Shape& shape, std::unique_ptr<util::Mesh> mesh, const char* proxyName) {
  shape.setGeometryProxy(
      GeometryAssetProxyRef(new GeometryAssetProxy(proxyName, std::vector<util::Mesh*>{mesh.release()})));
  shape.alignScopeToGeometry(-1, 0, 0, 0, Matrix<double>(), Matrix<double>());
}

bool angleInRange(Processor& p, double value, const char* kind) {
  const double a = value * kDegreesToRadians;
  if (std::fabs(a) < kMinRoofAngle) {
    p.reportWarning(formattedNumber((std::string(kind) + " roof: angle too small (%f degrees), ignoring.").c_str(), value));
    return false;
  }
  if (a > kMaxRoofAngle) {
    p.reportWarning(formattedNumber((std::string(kind) + " roof: angle too big (%f degrees), ignoring.").c_str(), value));
    return false;
  }
  return true;
}

/// The tracked vertices brought up to date and the base face found; false
/// with "Roof failed (no faces)." without one.
bool takeBaseFace(Processor& p, Shape& shape, RoofBaseFace& base) {
  shape.updateTrackedVertices();
  if (findRoofBaseFace(shape, base))
    return true;
  p.reportWarning(L"Roof failed (no faces).");
  return false;
}

bool gableRoof(Processor& p, Shape& shape, const PlacedFace& base, double value, double eave, double gable,
               int32_t gableIndex) {
  if (!angleInRange(p, value, "Gable"))
    return false;
  const double a = value * kDegreesToRadians;
  const int32_t n = static_cast<int32_t>(base.mCorners.size());
  const int32_t gableA = gableFace(gableIndex, 0, n), gableB = gableFace(gableIndex, 2, n);
  std::vector<bool> gableEdge(n, false);
  if (gableA > 0)
    gableEdge[gableA - 1] = true;
  if (gableB > 0)
    gableEdge[gableB - 1] = true;
  util::Mesh mesh = edgeQuads(base, a, shape.mScopeSize.length(), gableEdge, false);
  if (!cutEdgeFaces(mesh, static_cast<uint32_t>(n))) {
    p.reportWarning(L"Gable roof: applying offset failed, retrying without offset.");
    return Roof2(p, 2, value, false, eave, gable);
  }
  mesh.removeUnusedVertices();
  mesh.mergeVertices(kRoofWeld, 0, 0, false, nullptr, false, nullptr);
  mesh.removeSmallFaces(kRoofMinFaceArea, false);
  if (mesh.mFaces.size() < static_cast<size_t>(n) + 1) {
    p.reportWarning(L"Gable roof failed (tiny face?).");
    return false;
  }

  std::vector<Vector3<double>> coords = mesh.mVertexCoords;
  std::vector<util::MeshFace> faces = mesh.mFaces;
  std::vector<bool> isGable(faces.size(), false);
  if (gableA > 0)
    isGable[gableA] = true;
  if (gableB > 0)
    isGable[gableB] = true;
  // The bottom and the gable walls keep their vertices while the slopes'
  // corners move.
  for (size_t f = 0; f < faces.size(); ++f) {
    if (f != 0 && !isGable[f])
      continue;
    for (uint32_t& corner : faces[f].mVertexIndices) {
      coords.push_back(coords[corner]);
      corner = static_cast<uint32_t>(coords.size() - 1);
    }
  }
  if (eave != 0.0) {
    const size_t count = faces.size(), slopes = count - 1;
    for (size_t i = 1; i < count; ++i) {
      if (isGable[i])
        continue;
      const util::IndexList& c = faces[i].mVertexIndices;
      extendAlongSlope(coords[c.back()], coords[c[0]], a, eave);
      if (isGable[i % slopes + 1])
        extendAlongSlope(coords[c[2]], coords[c[1]], a, eave);
    }
  }
  if (gable != 0.0)
    applyGableOverhang(coords, faces, isGable, gable);
  if (eave != 0.0 || gable != 0.0)
    cgal::removeCrossingNotches(coords, faces, 1);
  auto result = std::make_unique<util::Mesh>(base.mName, coords, faces);
  result->updateFaceNormals();
  // The bottom's and the walls' fresh copies left their old vertices unused
  // where no slope shares them.
  result->removeUnusedVertices();
  replaceByRoof(shape, std::move(result), "gable roof");
  return true;
}

bool hipRoof(Processor& p, Shape& shape, const PlacedFace& base, double value) {
  if (!angleInRange(p, value, "Hip"))
    return false;
  const double a = value * kDegreesToRadians;
  const uint32_t n = static_cast<uint32_t>(base.mCorners.size());
  util::Mesh mesh = edgeQuads(base, a, shape.mScopeSize.length(), std::vector<bool>(n, false), true);
  if (!cutEdgeFaces(mesh, n)) {
    p.reportWarning(L"Hip roof: empty mesh encountered, ignoring, no roof built...(concave face?)");
    return false;
  }
  mesh.removeUnusedVertices();
  const util::BoundingBox& box = *mesh.getBoundingBox();
  Matrix<double> normalise;
  for (int axis = 0; axis < 3; ++axis) {
    const double extent = box[axis + 3] - box[axis];
    const double scale = extent >= kMinNormalisedExtent ? 1.0 / extent : 1.0;
    normalise.at(axis, axis) = scale;
    normalise.at(axis, 3) = -box[axis] * scale;
  }
  std::unique_ptr<util::Mesh> unit = mesh.cloneGeometry(normalise, false);
  unit->mergeVertices(kRoofWeld, n, n, false, nullptr, false, nullptr);
  unit->removeSmallFaces(kRoofMinFaceArea, false);
  unit->transform(util::invertMatrix4(normalise));
  unit->updateFaceNormals();
  auto result = std::make_unique<util::Mesh>(base.mName, unit->mVertexCoords, unit->mFaces);
  result->updateFaceNormals();
  replaceByRoof(shape, std::move(result), "hip roof");
  return true;
}

/// The pyramid over the base face: the height as given, or tan(angle)
/// times the distance from the face's centroid to the middle of its first
/// edge, both in the shape's world frame.
bool pyramidRoof(Processor& p, double value, bool byHeight) {
  Shape& shape = *p.mShapeStack.top(true);
  RoofBaseFace base;
  if (!takeBaseFace(p, shape, base))
    return false;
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
  if (!byHeight && !angleInRange(p, value, "Pyramid"))
    return false;

  double height = value;
  if (!byHeight) {
    const std::vector<Vector3<double>> corners = placeBaseFace(shape, base).mCorners;
    Vector3<double> centre(0, 0, 0);
    for (const Vector3<double>& point : corners)
      centre = centre + point;
    centre = centre * (1.0 / static_cast<double>(corners.size()));
    height = std::tan(angle) * (centre - (corners[0] + corners[1]) * 0.5).length();
  }
  taperFace(p, height, base.mMesh, base.mFace, true);
  return true;
}

void roofPyramid(Processor& p, int32_t kind, double value) {
  if (!pyramidRoof(p, value, kind == ROOF_BY_HEIGHT))
    p.reportWarning(L"roofPyramid failed.");
}

} // namespace

bool planeRoof(Processor& p, int32_t type, double value, bool byHeight, double eave, double gable,
               int32_t gableIndex, bool checkIndex) {
  Shape& shape = *p.mShapeStack.top(true);
  if (checkIndex) {
    const GeometryAssetProxy& proxy = *shape.mGeometry;
    bool applicable = GeometryAssetProxy::countFaces(proxy) == 1;
    for (const util::Mesh* mesh : proxy.mMeshes)
      applicable = applicable && (mesh == nullptr || mesh->mHoles.empty());
    OuterFace outer;
    if (applicable && findFirstOuterFace(proxy, outer)) {
      const util::Mesh& mesh = *proxy.mMeshes[outer.mMesh];
      applicable = !mesh.hasReflexCorner(mesh.mFaces[outer.mFace]);
    } else {
      applicable = false;
    }
    if (!applicable) {
      p.reportWarning(L"Gable roof: can not apply index!");
      return Roof2(p, 2, value, false, eave, gable);
    }
  }
  if (type == PLANE_PYRAMID)
    return pyramidRoof(p, value, byHeight);
  RoofBaseFace base;
  if (!takeBaseFace(p, shape, base))
    return false;
  const PlacedFace placed = placeBaseFace(shape, base);
  if (type == PLANE_HIP)
    return hipRoof(p, shape, placed, value);
  if (type == PLANE_GABLE)
    return gableRoof(p, shape, placed, value, eave, gable, gableIndex);
  char text[64];
  std::snprintf(text, sizeof text, "Roof : unknown type %d", type);
  p.reportWarning(std::wstring(text, text + std::char_traits<char>::length(text)));
  return false;
}

namespace {

/// The rule's RoofType (gable 0, hip 1, pyramid 2) as a plane roof type.
int32_t planeTypeOf(int32_t ruleType) {
  switch (ruleType) {
  case 0:
    return PLANE_GABLE;
  case 1:
    return PLANE_HIP;
  case 2:
    return PLANE_PYRAMID;
  default:
    return -1;
  }
}

/// A gable index as an int, truncated toward zero; one that does not
/// convert selects no gable end, as a negative remainder does.
int32_t gableIndexOf(double index) {
  return util::toIntChecked<int32_t>(std::trunc(index)).value_or(kNoGableEnd);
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
  BuiltinDispatch::install("roof", "RoofType,float", [](Processor& p, BuiltinArguments& a, BuiltinResult&) {
    if (!planeRoof(p, planeTypeOf(a.i(0)), a.f(1), false, 0.0, 0.0, 0, false))
      p.reportWarning(L"roof failed.");
  });
  BuiltinDispatch::install("roof", "RoofTypeGable,float,float", [](Processor& p, BuiltinArguments& a, BuiltinResult&) {
    if (!planeRoof(p, PLANE_GABLE, a.f(1), false, 0.0, 0.0, gableIndexOf(a.f(2)), false))
      p.reportWarning(L"roof failed.");
  });
  BuiltinDispatch::install("roofGable", "float,float,float,bool,float",
                           [](Processor& p, BuiltinArguments& a, BuiltinResult&) {
                             if (!planeRoof(p, PLANE_GABLE, a.f(0), false, a.f(1), a.f(2), gableIndexOf(a.f(4)), true))
                               p.reportWarning(L"roofGable failed.");
                           });
  BuiltinDispatch::install("roofPyramid", "RoofValueType,float",
                           [](Processor& p, BuiltinArguments& a, BuiltinResult&) { roofPyramid(p, a.i(0), a.f(1)); });
  BuiltinDispatch::install("roofPyramid", "float", [](Processor& p, BuiltinArguments& a, BuiltinResult&) {
    roofPyramid(p, ROOF_BY_ANGLE, a.f(0));
  });
}

} // namespace massing
