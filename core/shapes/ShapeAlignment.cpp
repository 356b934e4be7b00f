//===- core/shapes/ShapeAlignment.cpp - Scopes fitted to geometry ---------===//
#include "core/shapes/Shape.h"

#include "util/FaceMeasures.h"
#include "util/OrientedFrame.h"
#include "util/math/AxisFrames.h"
#include "util/math/LinearCofactors.h"
#include "util/math/MathTolerances.h"
#include "util/mesh/MeshTolerances.h"
#include "util/polygon/ConvexHull.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Vec = util::Vector3<double>;

/// Face and edge codes of the alignment kernel.
enum FaceCode : int32_t { FACE_ANY = -4, FACE_LARGEST = -3, FACE_LOWEST = -2 };
// In modes 2 and 3 an edge below EDGE_LOWEST asks for the longest edge, while in mode 1 a negative
// edge given with a chosen face counts back from its last one.
enum EdgeCode : int32_t { EDGE_LOWEST = -1 };

/// Edges shorter than this are passed over for the next one of the face;
/// one still shorter than kEdgeFrameMinLength gives no direction at all.
using util::kEdgeFrameMinLength;
using util::kSelectorEdgeMinLength;
/// A face or edge replaces the best one so far only when larger by this
/// factor, so the first of near-equal ones is kept.
using util::kSelectorMargin;
/// A pivot axis with less than this left across the normal does not count.
using util::kReferenceAxisMinLength;
/// Beyond this |n.x| the point frame crosses the normal with y, not x.
constexpr double kNormalAlongX = 0.999999;
/// A rectangle side whose first component is below this runs along the
/// second axis: its sign is read from that one.
constexpr double kVerticalSide = 1e-6;

/// \p value modulo \p n, never negative. \pre n > 0
int32_t wrap(int64_t value, int64_t n) {
  // The C++ remainder takes the sign of the dividend, so -1 % 4 is -1 and needs n added to become
  // 3, while 5 % 4 is 1 already.
  const int64_t r = value % n;
  return int32_t(r < 0 ? r + n : r);
}

// Takes v by value, so the caller's vector keeps its length. The fallback is what keeps a failed
// normalization, such as that of a zero cross product, out of the frames built below.
Vec unitOr(Vec v, const Vec& fallback) {
  return v.normalize() ? v : fallback;
}

// Normals go through the cofactors because the plain matrix would tilt them under uneven scaling.
// With x doubled, the tangent (1,-1,0) becomes (2,-1,0) and the normal (1,1,0) becomes (1,2,0)
// before normalizing, so their dot product is still 0.
Vec normalThrough(const util::Matrix<double>& cofactors, const Vec& n) {
  Vec out;
  cofactors.transformDirection(out, n);
  out.normalize();
  return out;
}

/// The inverse of a turn followed by a move: the transposed turn, then the
/// move turned back and negated.
util::Matrix<double> inverseOfRigid(const util::Matrix<double>& m) {
  // Holds for a pure turn plus move only: a scale in m would not be undone by the transpose.
  util::Matrix<double> out;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      out.at(i, j) = m.at(j, i);
  // Elements 12 to 14 hold the move. For a turn that takes x to y followed by a move of (1,0,0),
  // the inverse move is (0,1,0), which brings (1,0,0) back to the origin.
  for (int i = 0; i < 3; ++i)
    out.at(i, 3) = -(m.at(0, i) * m[12] + m.at(1, i) * m[13] + m.at(2, i) * m[14]);
  return out;
}

Vec pointThrough(const util::Matrix<double>& m, const Vec& p) {
  Vec out;
  return m.transformPoint(out, p);
}

/// The longest edge (by squared length) of face \p face, or of every face
/// when \p face is negative; the scan starts at 0, so the first of equal
/// edges wins.
void findLongestEdge(const util::Mesh& mesh, int32_t& face, int32_t& edge) {
  // Starting at 0 with a strict comparison means an edge of no length can't win. If nothing wins,
  // the result is edge 0 of the given face, or of face 0 when the whole mesh was searched.
  double best = 0.0;
  const uint32_t first = face < 0 ? 0 : uint32_t(face);
  const uint32_t last = face < 0 ? uint32_t(mesh.mFaces.size()) : first + 1;
  int32_t bestFace = face < 0 ? 0 : face, bestEdge = 0;
  // The second bound covers a face index past the end: the loop then does not run, and the index
  // is handed back unchanged with edge 0.
  for (uint32_t f = first; f < last && f < mesh.mFaces.size(); ++f) {
    const util::IndexList& corners = mesh.mFaces[f].mVertexIndices;
    for (uint32_t k = 0; k < corners.size(); ++k) {
      // The modulo closes the loop, so the last edge runs from the last corner back to corner 0.
      const double squared =
          (mesh.mVertexCoords[corners[(k + 1) % corners.size()]] - mesh.mVertexCoords[corners[k]]).lengthSquared();
      // The margin multiplies a squared length, so it is looser when read as a ratio of plain
      // lengths.
      if (squared > best * kSelectorMargin) {
        best = squared;
        bestFace = int32_t(f);
        bestEdge = int32_t(k);
      }
    }
  }
  face = bestFace;
  edge = bestEdge;
}

/// The face of largest area; a later face wins only when clearly larger.
int32_t findLargestFace(const util::Mesh& mesh) {
  // Faces without area can't beat the starting 0, so a mesh made of nothing else, or of no faces,
  // answers 0. Callers must still check that index against the face count.
  double best = 0.0;
  int32_t chosen = 0;
  for (uint32_t f = 0; f < mesh.mFaces.size(); ++f) {
    const util::MeshFace& face = mesh.mFaces[f];
    const double area = util::computeFaceArea(mesh.mVertexCoords, face, face.mNormal);
    if (area > best * kSelectorMargin) {
      best = area;
      chosen = int32_t(f);
    }
  }
  return chosen;
}

} // namespace

// Fits the scope to the box of the geometry as it stands and leaves the mesh coordinates alone.
// With the pivot and the scope rotation at zero, the box corner can serve directly as the scope
// position.
void Shape::alignScopeToGeometry(Shape& shape, int32_t mode) {
  // The face and edge alignments take the kernel's own arguments (the
  // six-argument overload); this form fits new roots only.
  if (mode != 1)
    throw std::invalid_argument("Shape::alignScopeToGeometry(shape, mode): mode " + std::to_string(mode) +
                                " is no root fitting; align to faces with the kernel's arguments");
  const util::BoundingBox box = shape.mGeometry->getBoundingBox();
  shape.mPivotPosition = util::Vector3<double>(0.0, 0.0, 0.0);
  shape.mPivotOrientation = util::Vector3<double>(0.0, 0.0, 0.0);
  shape.mScopeRotation = util::Vector3<double>(0.0, 0.0, 0.0);
  // A geometry without vertices has the empty box (min above max): its scope
  // collapses onto the origin instead of spanning -DBL_MAX.
  if (box[0] > box[3] || box[1] > box[4] || box[2] > box[5]) {
    shape.mScopePosition = util::Vector3<double>(0.0, 0.0, 0.0);
    shape.mScopeSize = util::Vector3<double>(0.0, 0.0, 0.0);
    return;
  }
  // The box stores its three minima first, then its three maxima: from (1,2,3) to (4,6,8) gives
  // position (1,2,3) and size (3,4,5).
  shape.mScopePosition = util::Vector3<double>(box[0], box[1], box[2]);
  shape.mScopeSize = util::Vector3<double>(box[3] - box[0], box[4] - box[1], box[5] - box[2]);
}

// Turns the pivot to the given angles without moving the geometry in object space: the meshes are
// rewritten in the turned axes, the scope is refitted there, and the pivot is put on the fitted
// corner.
void Shape::reframeToAxes(const util::Vector3<double>& angles, bool collapseEmpty) {
  // Must be read before the pivot changes, since reexpressTrimPlanes needs the frame the planes
  // were stated in. Without planes the matrix is not worth computing.
  const util::Matrix<double> oldPivot = mTrimPlanes.empty() ? util::Matrix<double>() : getPivotMatrix();
  util::Matrix<double> turn;
  util::rotationMatrixXYZ(turn, angles.x, angles.y, angles.z);
  util::Matrix<double> toNew;
  // Read from right to left, the product takes scope coordinates to the pivot, then to the object,
  // then into the new axes. The transposed turn is its inverse, as a rotation has no scale.
  util::multiplyMatrix4(toNew, turn.transposed(), getPivotMatrix());
  util::multiplyMatrix4InPlace(toNew, getScopeMatrix());
  if (collapseEmpty && isGeometryEmpty()) {
    // At this point toNew ends at the scope, so its move is the old scope origin seen in the new
    // axes. An empty shape thus keeps its place though it has no box to fit.
    mScopePosition = util::Vector3<double>(toNew[12], toNew[13], toNew[14]);
    mScopeRotation = util::Vector3<double>(0.0, 0.0, 0.0);
    mScopeSize = util::Vector3<double>(0.0, 0.0, 0.0);
  } else {
    // Adds the step from the mesh's own coordinates to a scope of the current size, so mScopeSize
    // must still hold the old value here.
    util::multiplyMatrix4InPlace(toNew, mGeometry->computeScopeTransform(mScopeSize));
    setGeometryProxy(GeometryAssetProxyRef(GeometryAssetProxy::transformedCopy(*mGeometry, toNew).release()));
    mScopePosition = util::Vector3<double>(0.0, 0.0, 0.0);
    mScopeRotation = util::Vector3<double>(0.0, 0.0, 0.0);
    fitScopeToGeometry(false);
  }
  // The fitted corner is in turned axes, while the pivot position is in object axes. If the turn
  // takes x to y, corner (2,0,0) gives pivot (0,2,0). The scope position may be cleared only
  // afterwards, because it is the input.
  turn.transformDirection(mPivotPosition, mScopePosition);
  mScopePosition = util::Vector3<double>(0.0, 0.0, 0.0);
  mPivotOrientation = angles;
  reexpressTrimPlanes(oldPivot);
}

void Shape::alignScopeToWorldAxes(const util::Matrix<double>& world) {
  util::Vector3<double> angles;
  // The transposed world rotation is its inverse. As pivot orientation it cancels the world turn,
  // which leaves the scope parallel to the world axes.
  world.transposed().toEulerAnglesDeg(angles);
  reframeToAxes(angles);
}

void Shape::alignScopeToAxes(int32_t selector, const util::Matrix<double>& world) {
  enum { X, Y, Z, OBJECT_X, OBJECT_Y, OBJECT_Z, OBJECT_XYZ, WORLD_X, WORLD_Y, WORLD_Z, WORLD_XYZ };
  // Checked first because the axis index below is found by subtraction and would leave 0 to 2 for
  // a selector out of range.
  if (selector < X || selector > WORLD_XYZ)
    throw std::runtime_error("unsupported axis!");
  if (selector == WORLD_XYZ) {
    alignScopeToWorldAxes(world);
    return;
  }
  // These are the object's own axes, and OBJECT_XYZ passes them on unchanged.
  util::Vector3<double> x(1.0, 0.0, 0.0), y(0.0, 1.0, 0.0), z(0.0, 0.0, 1.0);
  if (selector != OBJECT_XYZ) {
    const bool inWorld = selector <= Z || selector >= WORLD_X;
    // Folds the three single-axis groups onto 0 to 2: WORLD_Y is 8 and 8 - 7 gives 1, OBJECT_Y is
    // 4 and 4 - 3 gives 1. Plain X, Y and Z count as world axes.
    const int k = selector <= Z ? selector : selector >= WORLD_X ? selector - WORLD_X : selector - OBJECT_X;
    util::Matrix<double> frame;
    // Builds the current scope axes in the space the kept axis belongs to, world or object, before
    // keepAxisFrame derives the new three from them.
    util::multiplyMatrix4(frame, inWorld ? world : util::Matrix<double>(), getPivotMatrix());
    util::rotateMatrix4XYZ(frame, mScopeRotation);
    util::keepAxisFrame(frame, k, x, y, z);
    if (inWorld) {
      const util::Matrix<double> back = world.transposed();
      // The pivot orientation is stated in object axes, so world results are turned back. The
      // temporary copy keeps the input apart from the output being written.
      back.transformDirection(x, util::Vector3<double>(x));
      back.transformDirection(y, util::Vector3<double>(y));
      back.transformDirection(z, util::Vector3<double>(z));
    }
  }
  util::Vector3<double> angles;
  util::computeOrientedFrame(x, y, z, angles.x, angles.y, angles.z);
  reframeToAxes(angles);
}

void Shape::alignScopeToGeometryFrame(int32_t upType, int32_t mode, int32_t face, int32_t edge,
                                      const util::Matrix<double>& world) {
  // The transform is worked out before the overload moves the pivot, and the overload later bakes
  // it into the meshes.
  alignScopeToGeometry(upType, mode, face, edge, world, computeTrackingTransform());
}

// Works in three steps: resolve the face and edge codes to real indices, let one of the alignTo
// helpers set the pivot, then rewrite the meshes in the new pivot frame and refit the scope. Empty
// geometry leaves the shape untouched.
void Shape::alignScopeToGeometry(int32_t upType, int32_t mode, int32_t face, int32_t edge,
                                 const util::Matrix<double>& world, const util::Matrix<double>& geometryToObject) {
  if (isGeometryEmpty())
    return;
  const util::Matrix<double> oldPivot = mTrimPlanes.empty() ? util::Matrix<double>() : getPivotMatrix();

  // The choice works on one mesh; the shape keeps all of its own.
  std::unique_ptr<util::Mesh> merged;
  const util::Mesh* chosen = nullptr;
  for (const util::Mesh* mesh : mGeometry->mMeshes) {
    if (mesh == nullptr)
      continue;
    if (chosen == nullptr) {
      chosen = mesh;
    } else {
      // The first mesh is used in place, and a copy is made when a second one turns up. Appending
      // to that copy keeps the shape's own meshes as they were.
      if (!merged)
        merged = std::make_unique<util::Mesh>(*chosen);
      merged->append(*mesh, false, false);
      chosen = merged.get();
    }
  }
  const util::Mesh& mesh = *chosen;

  if (mesh.mPoints.empty() && mesh.mLines.empty()) {
    int32_t type = upType;
    if (mode == 2) {
      int32_t ignored = 0;
      // The edge goes in as a throwaway here because mode 2 still has to read its negative codes
      // further down.
      mesh.normalizeFaceEdgeIndex(type, face, ignored);
    } else if (mode != 1 && mode != 3) {
      mesh.normalizeFaceEdgeIndex(type, face, edge);
    }
    std::unique_ptr<util::Mesh> inWorld, inObject;
    // The copies are made on first use and at most once. "Lowest" is judged in world space, while
    // area and length are judged in object space, where the scaling of geometryToObject already
    // counts.
    auto worldCopy = [&]() -> const util::Mesh& {
      if (!inWorld) {
        util::Matrix<double> toWorld;
        util::multiplyMatrix4(toWorld, world, geometryToObject);
        inWorld = std::make_unique<util::Mesh>(mesh, toWorld);
      }
      return *inWorld;
    };
    auto objectCopy = [&]() -> const util::Mesh& {
      if (!inObject)
        inObject = std::make_unique<util::Mesh>(mesh, geometryToObject);
      return *inObject;
    };
    if (mode == 1 || mode == 3) {
      if (face == FACE_LOWEST) {
        uint32_t lowest = 0;
        worldCopy().findLowestFace(lowest);
        face = int32_t(lowest);
      } else if (face == FACE_LARGEST) {
        face = findLargestFace(objectCopy());
      } else if (face < 0 && !(mode == 3 && face == FACE_ANY)) {
        // One search settles both face and edge. Mode 3 with FACE_ANY is kept out of this branch,
        // so that the edge step below can choose among the edges of the whole mesh.
        uint32_t f = 0, g = 0;
        worldCopy().findLowestEdge(f, g);
        face = int32_t(f);
        edge = int32_t(g);
      }
      if (mode == 1 && face >= 0 && uint32_t(face) < mesh.mFaces.size()) {
        const uint32_t corners = mesh.mFaces[face].getCornerCount();
        // On a quad, edge 5 becomes 1 and edge -1 becomes 3. A face without corners gets 0, as
        // wrap needs a positive count.
        edge = corners > 0 ? wrap(edge, corners) : 0;
      }
    }
    if (mode == 2 || mode == 3) {
      if (edge == EDGE_LOWEST) {
        if (face == FACE_ANY) {
          uint32_t f = 0, g = 0;
          worldCopy().findLowestEdge(f, g);
          face = int32_t(f);
          edge = int32_t(g);
        } else {
          uint32_t g = 0;
          worldCopy().findLowestEdgeOfFace(uint32_t(face), g);
          edge = int32_t(g);
        }
      } else if (edge < EDGE_LOWEST) {
        // A face still negative here makes the search cover the whole mesh and is replaced by the
        // face of the edge found.
        findLongestEdge(objectCopy(), face, edge);
      }
    }
    // A code left negative keeps the old pivot, but the bake and the refit below run all the same.
    if (face >= 0 && edge >= 0)
      alignToFaceEdge(mesh, geometryToObject, uint32_t(face), uint32_t(edge), type);
  } else {
    const std::vector<util::MeshFace>& records = mesh.mPoints.empty() ? mesh.mLines : mesh.mPoints;
    if (mesh.mLines.empty()) {
      alignToPointRecord(mesh.mVertexCoords, geometryToObject, records[0], true, upType);
    } else {
      // Modes 2 and 3 take the first record. Otherwise the edge argument picks one and wraps
      // round, so -1 of five records is index 4.
      const size_t index = mode == 2 || mode == 3 ? 0 : size_t(wrap(edge, int64_t(records.size())));
      if (mesh.mPoints.empty())
        alignToEdgeRecord(mesh.mVertexCoords, geometryToObject, records[index], upType);
      else
        alignToPointRecord(mesh.mVertexCoords, geometryToObject, records[index], true, upType);
    }
  }
  // The name mesh may refer to this copy, so it must not be used from here on.
  merged.reset();

  util::Matrix<double> bake;
  // Needs the pivot just set by the helpers: mesh coordinates go to the object first, then into
  // that pivot. The shape stays where it was while its coordinates become relative to the new
  // frame.
  util::multiplyMatrix4(bake, inverseOfRigid(getPivotMatrix()), geometryToObject);
  // A private proxy is re-based in place; a shared one is copied first.
  GeometryAssetProxy::detach(mGeometry);
  for (util::Mesh* m : mGeometry->mMeshes)
    if (m != nullptr)
      m->transform(bake);
  mScopePosition = Vec(0.0, 0.0, 0.0);
  mScopeRotation = Vec(0.0, 0.0, 0.0);
  fitScopeToGeometry(false);
  reexpressTrimPlanes(oldPivot);
}

void Shape::alignToFaceEdge(const util::Mesh& mesh, const util::Matrix<double>& geometryToObject, uint32_t face,
                            uint32_t edge, int32_t type) {
  // Another type or a face out of range returns before anything is written, which leaves the pivot
  // as it was.
  if (face >= mesh.mFaces.size() || (type != 1 && type != 2 && type != -1 && type != -2))
    return;
  const util::MeshFace& record = mesh.mFaces[face];
  const uint32_t n = record.getCornerCount();
  if (n == 0)
    return;
  edge %= n;
  auto corner = [&](uint32_t k) {
    return pointThrough(geometryToObject, mesh.mVertexCoords[record.mVertexIndices[k % n]]);
  };
  // Two indices are kept apart: start may move on to find a usable direction, while edge still
  // decides which corner the pivot sits on.
  uint32_t start = edge;
  Vec q = corner(start + 1) - corner(start);
  double length = q.length();
  // At most n - 1 further edges are tried, so a face collapsed to one point ends the loop instead
  // of circling.
  for (uint32_t tried = 1; length < kSelectorEdgeMinLength && tried < n; ++tried) {
    start = (start + 1) % n;
    q = corner(start + 1) - corner(start);
    length = q.length();
  }
  q = length < kEdgeFrameMinLength ? Vec(1.0, 0.0, 0.0) : q * (1.0 / length);
  const util::Matrix<double> cofactors = util::linearCofactorMatrix(geometryToObject);
  const Vec normal = normalThrough(cofactors, record.mNormal);
  // With edge (1,0,0) and normal (0,0,1), p is (0,1,0), in the face and across the edge, and w is
  // (0,0,1). Crossing again makes w square to the edge even if the stored normal is not.
  const Vec p = normal.cross(q);
  const Vec w = unitOr(q.cross(p), Vec(0.0, 1.0, 0.0));
  Vec x, y, z;
  uint32_t origin = edge;
  // The number tells which axis follows the normal, y for 1 and z for 2, and a negative type
  // points that axis the other way. The signs keep the frames right-handed. Type -1 runs x
  // backwards along the edge, so its origin is the edge's far corner.
  switch (type) {
  case 2: x = q, y = p, z = w; break;
  case 1: x = q, y = w, z = p * -1.0; break;
  case -2: x = p, y = q, z = w * -1.0; break;
  default: x = q * -1.0, y = w * -1.0, z = p * -1.0, origin = edge + 1; break;
  }
  mPivotPosition = corner(origin);
  util::computeOrientedFrame(x, y, z, mPivotOrientation.x, mPivotOrientation.y, mPivotOrientation.z);
}

void Shape::alignToEdgeRecord(const std::vector<util::Vector3<double>>& coords,
                              const util::Matrix<double>& geometryToObject, const util::MeshFace& line, int32_t type) {
  if ((type != 1 && type != 2) || line.mVertexIndices.size() < 2)
    return;
  const Vec first = pointThrough(geometryToObject, coords[line.mVertexIndices[0]]);
  Vec x = pointThrough(geometryToObject, coords[line.mVertexIndices[1]]) - first;
  double length = 0.0;
  // A line whose ends coincide has no direction of its own and takes the object's x axis.
  if (!x.normalize(length))
    x = Vec(1.0, 0.0, 0.0);
  const util::Matrix<double> cofactors = util::linearCofactorMatrix(geometryToObject);
  Vec normal;
  cofactors.transformDirection(normal, line.mNormal);
  Vec y, z;
  if (type == 1) {
    // For x (1,0,0) and normal (0,1,0) this gives z (0,0,1) and y (0,1,0). The second cross
    // product squares y to the line, and the fallbacks cover a normal that is zero or runs along
    // the line.
    z = unitOr(x.cross(normal), Vec(0.0, 1.0, 0.0));
    y = unitOr(z.cross(x), Vec(0.0, 1.0, 0.0));
  } else {
    y = unitOr(normal.cross(x), Vec(0.0, 1.0, 0.0));
    z = unitOr(x.cross(y), Vec(0.0, 1.0, 0.0));
  }
  util::computeOrientedFrame(x, y, z, mPivotOrientation.x, mPivotOrientation.y, mPivotOrientation.z);
  mPivotPosition = first;
  // The scope becomes a segment along x, with no height or depth.
  mScopeSize = Vec(length, 0.0, 0.0);
  mScopePosition = Vec(0.0, 0.0, 0.0);
  mScopeRotation = Vec(0.0, 0.0, 0.0);
}

void Shape::alignToPointRecord(const std::vector<util::Vector3<double>>& coords,
                               const util::Matrix<double>& geometryToObject, const util::MeshFace& point,
                               bool keepPivotAxes, int32_t type, const util::Vector3<double>* direction) {
  if (point.mVertexIndices.empty())
    return;
  const util::Matrix<double> cofactors = util::linearCofactorMatrix(geometryToObject);
  const Vec n = normalThrough(cofactors, point.mNormal);
  Vec x, y, z;
  if (keepPivotAxes) {
    if (type != 1 && type != 2)
      return;
    util::Matrix<double> pivotTurn;
    util::rotateMatrix4XYZ(pivotTurn, mPivotOrientation);
    // Turns a unit axis by the current pivot and removes its part along n. With n (0,0,1), a
    // turned axis (0.6,0,0.8) leaves (0.6,0,0).
    auto across = [&](const Vec& axis) {
      Vec v;
      pivotTurn.transformDirection(v, axis);
      return v - n * n.dot(v);
    };
    Vec x0 = across(Vec(1.0, 0.0, 0.0));
    // Keeping the old x direction avoids a needless spin about the normal. If x nearly runs along
    // n, too little is left to normalize, and the pivot's z or y axis is used instead.
    if (x0.length() > kReferenceAxisMinLength) {
      x0.normalize();
      x = x0;
      if (type == 1)
        y = n, z = x0.cross(n);
      else
        y = n.cross(x0), z = n;
    } else if (type == 1) {
      z = unitOr(across(Vec(0.0, 0.0, 1.0)), Vec(0.0, 1.0, 0.0));
      x = n.cross(z), y = n;
    } else {
      y = unitOr(across(Vec(0.0, 1.0, 0.0)), Vec(0.0, 1.0, 0.0));
      x = y.cross(n), z = n;
    }
  } else {
    if (type != 2)
      return;
    z = n;
    if (direction != nullptr) {
      x = normalThrough(cofactors, *direction);
    } else {
      // The helper axis must not be parallel to n, or the cross product vanishes. For n (0,0,1) it
      // is x, which gives x (0,1,0) and y (-1,0,0).
      const Vec e = std::fabs(n.x) > kNormalAlongX ? Vec(0.0, 1.0, 0.0) : Vec(1.0, 0.0, 0.0);
      x = unitOr(n.cross(e), Vec(0.0, 1.0, 0.0));
    }
    y = unitOr(n.cross(x), Vec(0.0, 1.0, 0.0));
  }
  util::computeOrientedFrame(x, y, z, mPivotOrientation.x, mPivotOrientation.y, mPivotOrientation.z);
  mPivotPosition = pointThrough(geometryToObject, coords[point.mVertexIndices[0]]);
  mScopeSize = Vec(0.0, 0.0, 0.0);
  mScopePosition = Vec(0.0, 0.0, 0.0);
  mScopeRotation = Vec(0.0, 0.0, 0.0);
}

// Turns the scope about one of its own axes until the others follow the smallest rectangle round
// the projected geometry. Values outside 0 to 5 do nothing.
void Shape::alignScopeToGeometryBBox(int32_t axes) {
  // Per AlignBBoxAxes value (xy, yx, xz, zx, yz, zy): the plane's normal
  // axis and the axis that is to follow the rectangle's long side.
  static constexpr int kNormalAxis[6] = {2, 2, 1, 1, 0, 0};
  static constexpr int kFirstAxis[6] = {0, 1, 0, 2, 1, 2};
  if (axes < 0 || axes > 5)
    return;
  const int a = kNormalAxis[axes], k = kFirstAxis[axes];
  // Taking the next two axes in cyclic order keeps (e, f, a) right-handed: for a = 1 they are 2
  // and 0.
  const int e = (a + 1) % 3, f = (a + 2) % 3;

  const util::Matrix<double> placement = mGeometry->computeScopeTransform(mScopeSize);
  std::vector<util::Vector2<double>> points;
  for (const util::Mesh* mesh : mGeometry->mMeshes) {
    if (mesh == nullptr)
      continue;
    const std::vector<util::MeshFace>& records = !mesh->mPoints.empty()  ? mesh->mPoints
                                                 : !mesh->mLines.empty() ? mesh->mLines
                                                                         : mesh->mFaces;
    std::vector<bool> seen(mesh->mVertexCoords.size(), false);
    for (const util::MeshFace& record : records)
      for (uint32_t v : record.mVertexIndices) {
        // Corners shared between records are projected once, and vertices that no record uses do
        // not influence the rectangle.
        if (v >= seen.size() || seen[v])
          continue;
        seen[v] = true;
        const Vec p = pointThrough(placement, mesh->mVertexCoords[v]);
        points.push_back({p[e], p[f]});
      }
  }
  std::vector<bool> onHull;
  util::markConvexHullCorners(points, onHull);
  std::vector<util::Vector2<double>> hull;
  for (size_t i = 0; i < points.size(); ++i)
    if (onHull[i])
      hull.push_back(points[i]);
  util::Vector2<double> u = {0.0, 0.0};
  util::minAreaRectangleDirection(hull, u);

  // The pair (d, c) is always the direction of axis e. If the long side belongs to f, it is turned
  // by a quarter: u (0,1) gives (-1,0), which the sign step below makes (1,0), leaving f on (0,1).
  double d = k == e ? u.x : -u.y, c = k == e ? u.y : u.x;
  if (d == 0.0 && c == 0.0) {
    // No two distinct hull points give a direction: the scope keeps its axes.
    d = 1.0;
  } else if (std::fabs(d) < kVerticalSide ? c < 0.0 : d < 0.0) {
    // Opposite directions describe the same rectangle side, so the sign is free. Negating both
    // picks the one nearer the old axis: (-0.6,-0.8) becomes (0.6,0.8).
    d = -d;
    c = -c;
  }
  Vec inScope[3] = {Vec(0.0, 0.0, 0.0), Vec(0.0, 0.0, 0.0), Vec(0.0, 0.0, 0.0)};
  // Axis f is e turned by a quarter within the plane and a stays put, so the three remain square
  // and right-handed.
  inScope[e][e] = d, inScope[e][f] = c;
  inScope[f][e] = -c, inScope[f][f] = d;
  inScope[a][a] = 1.0;
  util::Matrix<double> scopeFrame;
  util::multiplyMatrix4(scopeFrame, getPivotMatrix(), getScopeMatrix());
  Vec axesInObject[3];
  for (int i = 0; i < 3; ++i)
    scopeFrame.transformDirection(axesInObject[i], inScope[i]);
  util::Vector3<double> angles;
  util::computeOrientedFrame(axesInObject[0], axesInObject[1], axesInObject[2], angles.x, angles.y, angles.z);
  // Passing false sends even empty geometry through the ordinary bake and fit.
  reframeToAxes(angles, false);
}
