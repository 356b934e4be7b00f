//===- core/massing/ShedRidgeRoofs.cpp - Faces lifted onto one or two planes ===//
//
// Each face is laid flat in its frame (turned about its normal), so that
// the near side has the smallest y and the far side the largest; the top is
// the face split at the ridge line and lifted onto the near and far planes,
// the walls stand on every outline and hole edge up to the top.
//
//===----------------------------------------------------------------------===//
#include "core/massing/ShedRidgeRoofs.h"

#include "core/derivation/AutoTags.h"
#include "core/massing/RoofAutoTags.h"
#include "core/massing/RoofTolerances.h"
#include "core/massing/SkeletonRoofs.h"
#include "core/processor/BuiltinDispatch.h"
#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"
#include "core/tracking/GTNode.h"
#include "core/tracking/MeshTracker.h"

#include "util/FaceHoleMap.h"
#include "util/GeometryUtils.h"
#include "util/Matrix.h"
#include "util/Mesh.h"
#include "util/MeshFace.h"
#include "util/ToIntChecked.h"
#include "util/mesh/GeometryAssetProxy.h"
#include "util/mesh/MeshRemapper.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace massing {
namespace {

using util::IndexList;
using util::Matrix;
using util::MeshFace;
using util::Vector3;

// In degrees. Refusing smaller angles, zero and negative ones included, keeps the sum of the two
// slopes in planesOf above zero where it is a divisor.
constexpr double kMinAngle = 1e-10;
/// 1e-10 as a single-precision value: a face thinner across is not roofed.
constexpr double kMinExtent = 1.000000013351432e-10;
/// Ridge split, lift and weld tolerance.
constexpr double kTolerance = 8e-4;
// The largest finite single-precision value. As a ridge position it puts the whole face on one
// side; negated, it starts the maxima so that the first vertex replaces it.
constexpr double kFarAway = 3.4028234663852886e38;
/// The roof planes of one flat face: near z = zN + (y - t) u, far
/// z = zF + (m - y) p; the far plane above y = r.
struct Planes {
  // t and m are the smallest and largest y of the face, u and p the near and far slopes, zN and zF
  // the plane heights at y = t and y = m, and r the y of the ridge.
  double t, m, u, p, zN, zF, r;
  double height(double y) const { return y > r ? zF + (m - y) * p : zN + (y - t) * u; }
};

// Without a height, the slopes come from the angles and the ridge falls where the planes meet.
// With a height, the angles merely tell which planes exist (90 means none) and the slopes follow
// from the height and the depth of the face.
Planes planesOf(const std::vector<Vector3<double>>& coords, double t, double m, double farAngle, double nearAngle,
                const std::optional<double>& height) {
  // An absent plane keeps its height of -kFarAway. That value does not reach the roof, because r
  // is then set so that height() picks the other plane.
  Planes planes{t, m, 0.0, 0.0, -kFarAway, -kFarAway, 0.0};
  const bool hasFar = farAngle < 90.0;
  const bool hasNear = nearAngle < 90.0;
  if (!height) {
    planes.p = hasFar ? std::tan(farAngle * kDegreesToRadians) : 0.0;
    planes.u = hasNear ? std::tan(nearAngle * kDegreesToRadians) : 0.0;
    for (const Vector3<double>& v : coords) {
      // The term is the height the plane needs at y = m to pass through this vertex. Taking the
      // largest keeps the plane on or above the vertices of a sloping face.
      if (hasFar)
        planes.zF = std::max(planes.zF, v.z - (m - v.y) * planes.p);
      if (hasNear)
        planes.zN = std::max(planes.zN, v.z - (v.y - t) * planes.u);
    }
    // Solves zF + (m - r) p = zN + (r - t) u for r. With t = 0, m = 10, both slopes 1 and both
    // heights 0, r is 10 / 2 = 5; raising zF to 2 moves it to 6, where both planes reach 6.
    planes.r = hasFar && hasNear ? (planes.p * m + planes.u * t + planes.zF - planes.zN) / (planes.u + planes.p)
               : hasFar          ? -kFarAway
                                 : kFarAway;
    return planes;
  }
  // A single plane rises by the height over the full depth: height 3 over a depth of 10 gives
  // slope 0.3.
  if (!hasFar) {
    planes.r = kFarAway;
    planes.u = *height / (m - t);
  } else if (!hasNear) {
    planes.r = -kFarAway;
    planes.p = *height / (m - t);
  } else {
    // Two planes meet halfway, so each climbs the height over half the depth: with t = 0, m = 10
    // and height 3, r is 5 and both slopes are 0.6.
    planes.r = (t + m) / 2.0;
    planes.u = planes.p = *height / (planes.r - t);
  }
  // Here the ridge is already fixed, so a vertex raises just the plane that covers its side.
  for (const Vector3<double>& v : coords) {
    if (v.y > planes.r)
      planes.zF = std::max(planes.zF, v.z - (m - v.y) * planes.p);
    else
      planes.zN = std::max(planes.zN, v.z - (v.y - t) * planes.u);
  }
  // With equal slopes and the ridge in the middle, equal base heights make the planes meet at r.
  // Different ones would leave a step along the ridge.
  if (hasFar && hasNear)
    planes.zN = planes.zF = std::max(planes.zN, planes.zF);
  return planes;
}

/// Turns \p face so that it starts with its lowest edge: the smallest lower
/// end, then the smallest upper end, then the first.
void startAtLowestEdge(MeshFace& face, const std::vector<Vector3<double>>& coords) {
  const uint32_t n = face.getCornerCount();
  uint32_t best = 0;
  double bestLow = HUGE_VAL, bestHigh = HUGE_VAL;
  for (uint32_t e = 0; e < n; ++e) {
    const double a = coords[face.mVertexIndices[e]].z, b = coords[face.mVertexIndices[(e + 1) % n]].z;
    const double low = std::min(a, b), high = std::max(a, b);
    // Both comparisons are strict, so among equal edges the first one stays. An edge from 0 to 0
    // beats one from 0 to 3.
    if (low < bestLow || (low == bestLow && high < bestHigh)) {
      best = e;
      bestLow = low;
      bestHigh = high;
    }
  }
  if (best == 0)
    return;
  std::rotate(face.mVertexIndices.begin(), face.mVertexIndices.begin() + best, face.mVertexIndices.end());
  // Normal indices are turned only when there is one per corner; otherwise there is nothing to
  // keep in step.
  if (face.mNormalIndices.size() == n)
    std::rotate(face.mNormalIndices.begin(), face.mNormalIndices.begin() + best, face.mNormalIndices.end());
  // The layers must turn with the corners, or edge and vertex data would move to other corners. A
  // left turn by best equals a right turn by n - best: with n = 4 and best = 1, one step left or
  // three right.
  face.mIndexLayers.rotate(n - best);
}

// The settings shared by the faces of one call. Without mEdge the frame comes from the face normal
// alone; without mHeight the angles set the slopes.
struct FaceRoofer {
  double mFarAngle, mNearAngle;
  std::optional<int32_t> mEdge;
  std::optional<double> mHeight;
  Matrix<double> mTurn;

  /// Adds face \p j of \p source's top and walls to \p tops and \p walls.
  void roof(const util::Mesh& source, const util::FaceHoleMap& holes, uint32_t j, util::Mesh& tops,
            util::Mesh& walls) const {
    const std::unique_ptr<util::Mesh> flat = source.extractFaceAsMesh(holes, j, nullptr);
    Matrix<double> frame;
    if (mEdge) {
      const auto n = static_cast<int32_t>(source.mFaces[j].getCornerCount());
      // Wraps the index into 0 to n - 1, negative values included: with four corners, -1 gives 3
      // and 5 gives 1.
      util::Mesh::computeFaceFrameAtCorner(frame, source, j, ((*mEdge % n) + n) % n);
    } else {
      util::makeFrameFromNormal(frame, source.mFaces[j].mNormal, 0);
    }
    Matrix<double> toFlat;
    // The turn acts on top of the face frame, so a turn of 180 degrees swaps the near and far
    // sides.
    util::multiplyMatrix4(toFlat, mTurn, frame);
    flat->transform(toFlat);
    const Matrix<double> back = util::invertMatrix4(toFlat);

    double t = HUGE_VAL, m = -HUGE_VAL;
    for (const Vector3<double>& v : flat->mVertexCoords) {
      t = std::min(t, v.y);
      m = std::max(m, v.y);
    }
    // The height case divides by m - t, so a face this thin leaves before that, with neither top
    // nor walls. Its reversed bottom still stays in the result.
    if (m - t < kMinExtent)
      return;
    const Planes planes = planesOf(flat->mVertexCoords, t, m, mFarAngle, mNearAngle, mHeight);

    const auto nFlat = static_cast<uint32_t>(flat->mVertexCoords.size());
    util::Mesh top(*flat);
    top.clearTags();
    // A ridge on or beyond the border needs no split, and neither does a single plane, whose r is
    // kFarAway or its negative.
    const bool split = t + kTolerance <= planes.r && planes.r <= m - kTolerance;
    std::vector<double> distances;
    if (split) {
      // The plane is y = r, so a distance is negative on the near side. The values are computed
      // before the split and therefore belong to the original vertices, which is how the wall loop
      // indexes them.
      util::Mesh::computePlaneDistances(top.mVertexCoords, std::array<double, 4>{0.0, 1.0, 0.0, -planes.r}, distances,
                                        kTolerance);
      top.splitByDistances(distances);
    }
    // Vertices are raised, not lowered. One within the tolerance of its plane keeps its exact z,
    // which the wall loop relies on when it tests for unequal z.
    for (Vector3<double>& v : top.mVertexCoords) {
      const double h = planes.height(v.y);
      if (h - v.z >= kTolerance)
        v.z = h;
    }
    const MeshFace& outline = flat->mFaces[0];
    // The top's own table was cleared, so the outline's tag set is entered again and gets a new
    // index. An index outside the flat mesh's table counts as no tags.
    const uint32_t topTags = outline.mTagSet == util::kNoIndex || outline.mTagSet >= flat->mTagSets.size()
                                 ? util::kNoIndex
                                 : top.mTagSets.findOrAdd(flat->mTagSets[outline.mTagSet]);
    for (MeshFace& face : top.mFaces) {
      startAtLowestEdge(face, top.mVertexCoords);
      face.mTagSet = topTags;
      face.mIndexLayers.removeLayer(util::FaceIndexLayers::kEdgeTagLayer);
      face.mIndexLayers.removeLayer(util::FaceIndexLayers::kVertexTagLayer);
    }

    // Walls: the flat vertices, then the top's.
    std::vector<Vector3<double>> wallCoords = flat->mVertexCoords;
    // The split appends its vertices after the original ones, so nFlat + v is the lifted copy of
    // flat vertex v.
    wallCoords.insert(wallCoords.end(), top.mVertexCoords.begin(), top.mVertexCoords.end());
    util::MeshRemapper remap(flat->mTagSets);
    const std::vector<util::Tag>& autoTags = AutoTags::getNames().mTags;
    std::vector<MeshFace> wallFaces;
    for (uint32_t k = 0; k < flat->mFaces.size(); ++k) {
      const MeshFace& ring = flat->mFaces[k];
      const uint32_t n = ring.getCornerCount();
      for (uint32_t e = 0; e < n; ++e) {
        const uint32_t a = ring.mVertexIndices[e], b = ring.mVertexIndices[(e + 1) % n];
        // The wall runs along the bottom from a to b and back over the top. Both ends lifted gives
        // a quad, one lifted a triangle. On a 45 degree ridge roof over y = 0 to 10, an edge
        // across the full depth has neither end lifted, and the ridge vertex at y = 5 makes it a
        // triangle.
        IndexList polygon{a, b};
        if (top.mVertexCoords[b].z != flat->mVertexCoords[b].z)
          polygon.push_back(nFlat + b);
        // Negative only when the ends lie strictly on opposite sides. An end on the ridge gives
        // zero and is a wall corner already, if it was lifted.
        if (split && distances[a] * distances[b] < 0.0) {
          const uint32_t ridge = ridgeVertex(flat->mVertexCoords[a], flat->mVertexCoords[b], planes.r, top, nFlat);
          if (ridge != util::kNoIndex)
            polygon.push_back(nFlat + ridge);
        }
        if (top.mVertexCoords[a].z != flat->mVertexCoords[a].z)
          polygon.push_back(nFlat + a);
        // Nothing was lifted along this edge, so there is no area to close.
        if (polygon.size() < 3)
          continue;
        MeshFace wall(polygon);
        remap.copyFaceLayers(wall, ring, e, e, (e + 1) % n, &outline);
        // Ring 0 is the outline; the rings after it are holes and get the inner tag.
        wall.mTagSet =
            remap.mTable.addTag(wall.mTagSet, autoTags[k == 0 ? kAutoTagRoofSideOuter : kAutoTagRoofSideInner]);
        wallFaces.push_back(std::move(wall));
      }
    }

    util::Mesh topMesh(flat->mName, top.mVertexCoords, top.mFaces, flat->mHoles);
    topMesh.mTagSets = top.mTagSets;
    topMesh.transform(back);
    tops.append(topMesh, false, false);
    if (!wallFaces.empty()) {
      util::Mesh wallMesh(flat->mName, wallCoords, wallFaces);
      // The coordinates hold the full flat and top sets, of which the walls use a part.
      wallMesh.removeUnusedVertices();
      wallMesh.transform(back);
      wallMesh.mTagSets = remap.mTable;
      walls.append(wallMesh, false, false);
    }
  }

  /// The vertex the split made where the edge from \p a to \p b crosses
  /// y = \p r: the first one appended there, or kNoIndex.
  static uint32_t ridgeVertex(const Vector3<double>& a, const Vector3<double>& b, double r, const util::Mesh& top,
                              uint32_t firstNew) {
    // The ends lie on opposite sides of r, so b.y - a.y is not zero. From (0, 0) to (4, 10) with r
    // = 5, s is 0.5 and x is 2.
    const double s = (r - a.y) / (b.y - a.y);
    const double x = a.x + (b.x - a.x) * s;
    // Compares x and y alone, because the top's vertices are already lifted in z. Starting at
    // firstNew skips the original vertices.
    for (uint32_t v = firstNew; v < top.mVertexCoords.size(); ++v)
      if (std::fabs(top.mVertexCoords[v].x - x) < 1e-6 && std::fabs(top.mVertexCoords[v].y - r) < 1e-6)
        return v;
    return util::kNoIndex;
  }
};

} // namespace

void shedRidgeRoof(Processor& p, double farAngle, double nearAngle, double turn, std::optional<int32_t> edge,
                   std::optional<double> height) {
  // The refusals here and below return before the geometry is replaced.
  if (farAngle < kMinAngle || nearAngle < kMinAngle) {
    p.reportWarning(L"Failed (angle too small).");
    return;
  }
  // 90 stands for no plane on that side, so one of the two may be 90 but not both.
  if (farAngle > 90.0 || nearAngle > 90.0 || (farAngle == 90.0 && nearAngle == 90.0)) {
    p.reportWarning(L"Failed (angle too large).");
    return;
  }
  // Written as a negation so that NaN is refused too.
  if (height && !(*height > 0.0)) {
    p.reportWarning(L"Failed (height too small).");
    return;
  }
  Shape& shape = *p.mShapeStack.top(true);
  const GeometryAssetProxyRef keep = shape.mGeometry;
  if (!shape.hasFaces()) {
    p.reportWarning(L"Failed (no faces).");
    return;
  }
  shape.updateTrackedVertices();
  // Size and position are put back after the new geometry is set, then fitted; the rotation is the
  // part that changes on purpose.
  const Vector3<double> savedSize = shape.mScopeSize;
  const Vector3<double> savedPosition = shape.mScopePosition;
  Vector3<double> newRotation = shape.mScopeRotation;
  const Matrix<double> scope = shape.getScopeMatrix();
  const Matrix<double> placement = keep->computeScopeTransform(shape.mScopeSize);
  FaceRoofer roofer{farAngle, nearAngle, edge, height, Matrix<double>()};
  roofer.mTurn.rotateEuler(0.0, 0.0, turn);

  const std::vector<util::Tag>& autoTags = AutoTags::getNames().mTags;
  // A zero vector means no face has been seen yet.
  Vector3<double> firstNormal(0, 0, 0);
  Matrix<double> toFrame;
  bool frameMade = false;
  std::vector<util::Mesh*> results;
  for (const util::Mesh* source : keep->mMeshes) {
    if (source == nullptr || source->isEmpty())
      continue;
    auto copy = std::make_unique<util::Mesh>(*source, placement);
    copy->deleteTags(autoTags[kAutoTagRoof], 0);
    util::Mesh tops(source->mName), walls(source->mName);
    const util::FaceHoleMap holes(copy->mHoles);
    for (uint32_t j = 0; j < copy->mFaces.size(); ++j) {
      // Holes are roofed together with the outer face they belong to.
      if (holes.isHole(j) || copy->mFaces[j].getCornerCount() < 3)
        continue;
      if (firstNormal.x == 0.0 && firstNormal.y == 0.0 && firstNormal.z == 0.0)
        firstNormal = copy->mFaces[j].mNormal;
      roofer.roof(*copy, holes, j, tops, walls);
    }
    // Faces are roofed one by one, so tops and walls of neighbours have separate vertices until
    // they are welded here.
    if (copy->mFaces.size() > 1) {
      tops.mergeVertices(kTolerance, 0, 0, false, nullptr, false, nullptr);
      walls.mergeVertices(kTolerance, 0, 0, false, nullptr, false, nullptr);
      walls.removeDuplicateFaces(kSameOrientation, false, nullptr);
    }
    // Must follow the roofing, which reads the unreversed faces, and precede the appends, or the
    // tops and walls would be flipped and tagged as bottom as well.
    copy->reverseFaces();
    copy->addTag(autoTags[kAutoTagRoofBottom], 1);
    if (!tops.mFaces.empty()) {
      tops.addTag(autoTags[kAutoTagRoofTop], 1);
      copy->append(tops, false, false);
    }
    if (!walls.mFaces.empty())
      copy->append(walls, false, false);
    // The frame is made once, from the first normal found, and then used for the later meshes too,
    // so they keep their places relative to one another.
    if (!frameMade) {
      Vector3<double> direction;
      scope.transformDirection(direction, firstNormal);
      Matrix<double> frame;
      shape.computeDirectionFrame(direction, newRotation, &frame);
      // Goes from the old scope to the space around it and from there into the new frame.
      util::multiplyMatrix4(toFrame, util::invertMatrix4(frame), scope);
      frameMade = true;
    }
    copy->transform(toFrame);
    // Ownership leaves the unique_ptr here and is handed on with the list to the new proxy.
    results.push_back(copy.release());
  }
  if (shape.mGTNode && shape.mGTNode->mMeshTracker)
    for (size_t k = 0; k < results.size(); ++k)
      MeshTracker::updateMesh(shape.mGTNode->mMeshTracker, k, *results[k]);
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("Roof", results)));
  shape.mScopeSize = savedSize;
  shape.mScopePosition = savedPosition;
  shape.mScopeRotation = newRotation;
  // Comes last, since it fits the scope to the new geometry under the new rotation.
  shape.fitScopeToGeometry(false);
}

namespace {

/// The edge index of a shed row: rounded half to even; a value no int holds
/// takes edge 0.
int32_t shedEdge(double index) {
  // For example 0.5 gives 0 and 1.5 gives 2, while NaN or 1e12 falls back to 0.
  return util::toIntChecked<int32_t>(std::nearbyint(index)).value_or(0);
}

// The far angle of 90 leaves one plane. By height, 45 just marks the near plane as present. A
// negative angle slopes the other way: -30 becomes 30 degrees with the frame turned by 180.
void shed(Processor& p, int32_t kind, double value, double index) {
  if (kind == ROOF_BY_HEIGHT)
    shedRidgeRoof(p, 90.0, 45.0, 0.0, shedEdge(index), value);
  else
    shedRidgeRoof(p, 90.0, std::fabs(value), value < 0.0 ? 180.0 : 0.0, shedEdge(index), std::nullopt);
}

// The same angle on both sides. By height, the two 45s only say that both planes exist. No edge is
// passed, so the face normal alone fixes the ridge direction.
void ridge(Processor& p, int32_t kind, double value) {
  if (kind == ROOF_BY_HEIGHT)
    shedRidgeRoof(p, 45.0, 45.0, 0.0, std::nullopt, value);
  else
    shedRidgeRoof(p, value, value, 0.0, std::nullopt, std::nullopt);
}

} // namespace

// The getters must match the type string position by position: in the RoofValueType forms the kind
// is argument 0 and the value argument 1. Forms without an edge index use edge 0.
void installShedRidgeRoofRows() {
  BuiltinDispatch::install("roofShed", "float", [](Processor& p, BuiltinArguments& a, BuiltinResult&) {
    shed(p, ROOF_BY_ANGLE, a.f(0), 0);
  });
  BuiltinDispatch::install("roofShed", "float,float", [](Processor& p, BuiltinArguments& a, BuiltinResult&) {
    shed(p, ROOF_BY_ANGLE, a.f(0), a.f(1));
  });
  BuiltinDispatch::install("roofShed", "RoofValueType,float",
                           [](Processor& p, BuiltinArguments& a, BuiltinResult&) { shed(p, a.i(0), a.f(1), 0); });
  BuiltinDispatch::install("roofShed", "RoofValueType,float,float",
                           [](Processor& p, BuiltinArguments& a, BuiltinResult&) { shed(p, a.i(0), a.f(1), a.f(2)); });
  BuiltinDispatch::install("roofRidge", "RoofValueType,float",
                           [](Processor& p, BuiltinArguments& a, BuiltinResult&) { ridge(p, a.i(0), a.f(1)); });
}

} // namespace massing
