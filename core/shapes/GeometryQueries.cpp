//===- core/shapes/GeometryQueries.cpp - Measures and tests of a shape's geometry ===//
#include "core/shapes/GeometryQueries.h"

#include "core/shapes/Shape.h"

#include "util/FaceListUtils.h"
#include "util/FaceMeasures.h"
#include "util/GeometryUtils.h"
#include "util/Material.h"
#include "util/MeshEdges.h"
#include "util/StringConversion.h"
#include "util/mesh/MeshTolerances.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>

namespace {

/// Maps a mesh's points and normals into scope space without copying it.
/// The scope transform is affine, so a face's area scales by the length of
/// its unit normal under the cofactor matrix, and the normal turns with it.
class ScopeFrame {
public:
  // The transform is taken from the scope size once, so a frame describes the shape as it is at
  // construction and does not follow a later scope change.
  explicit ScopeFrame(const Shape& shape) : mTransform(shape.mGeometry->computeScopeTransform(shape.mScopeSize)) {
    // Cofactors need no division by the determinant, so they stay defined when the scope is flat
    // along an axis, where an inverse would not exist.
    util::cofactorMatrix4(mTransform, mCofactors);
  }

  util::Vector3<double> point(const util::Mesh& mesh, uint32_t vertex) const {
    util::Vector3<double> p;
    return mTransform.transformPoint(p, mesh.mVertexCoords[vertex]);
  }

  /// The face's area in scope space and, in \p normal, its unit normal there.
  double faceArea(const util::Mesh& mesh, const util::MeshFace& face, util::Vector3<double>& normal) const {
    util::Vector3<double> n = face.mNormal;
    // Written as a negation so that a NaN normal is recomputed too, not just a zero one. Only the
    // local copy changes; the mesh keeps its stored normal.
    if (!(n.lengthSquared() > 0.0))
      util::computeFaceNormal(mesh.mVertexCoords, &face, n);
    const double area = util::computeFaceArea(mesh.mVertexCoords, face, n);
    mCofactors.transformDirection(normal, n);
    // The length has to be read before normalizing, as it is the area factor. With scope scales 2,
    // 3 and 4 along x, y and z the cofactors are 12, 8 and 6, so a face with normal z and area 5
    // measures 30.
    const double scale = normal.length();
    normal.normalize();
    return area * scale;
  }

private:
  util::Matrix<double> mTransform;
  util::Matrix<double> mCofactors;
};

// Null entries in the mesh list are skipped here, so the callbacks can take a reference.
template <typename F> void forEachMesh(const GeometryAssetProxy& proxy, F&& f) {
  for (const util::Mesh* mesh : proxy.mMeshes)
    if (mesh != nullptr)
      f(*mesh);
}

// A mesh that holds vertices but no face, line or point record counts as empty for the tests
// below.
bool hasRecords(const util::Mesh& mesh) {
  return !mesh.mFaces.empty() || !mesh.mLines.empty() || !mesh.mPoints.empty();
}

util::Vector3<double> unitDifference(const util::Vector3<double>& from, const util::Vector3<double>& to) {
  util::Vector3<double> e = to - from;
  e.normalize();
  return e;
}

// The planarity test of the mesh kernel, on scope-space corners.
bool isFacePlanarInScope(const ScopeFrame& frame, const util::Mesh& mesh, const util::MeshFace& face,
                         double toleranceDegrees) {
  const size_t n = face.mVertexIndices.size();
  if (n < 3)
    return false;
  // Three corners span one plane, so no tolerance can fail them.
  if (n == 3)
    return true;
  util::Vector3<double> normal;
  // Called for the scope-space normal; the returned area is not needed.
  frame.faceArea(mesh, face, normal);
  // Indices wrap around, and the loop asks for i + n - 1 instead of i - 1 so that the unsigned
  // index cannot go below zero: with five corners, the one before corner 0 is 4.
  auto at = [&](size_t i) { return frame.point(mesh, face.mVertexIndices[i % n]); };
  for (size_t i = 0; i < n; ++i) {
    const util::Vector3<double> e1 = unitDifference(at(i + n - 1), at(i));
    const util::Vector3<double> e2 = unitDifference(at(i), at(i + 1));
    // At a nearly straight corner the cross product of the two edges is close to zero and its
    // direction is mostly rounding noise, so the corner says nothing about the plane.
    if (util::angleBetweenUnitVectors(e1, e2) * util::kRadiansToDegrees < util::kPlanarTestMinTurnDegrees)
      continue;
    util::Vector3<double> k = e1.cross(e2);
    k.normalize();
    const double g = util::angleBetweenUnitVectors(k, normal) * util::kRadiansToDegrees;
    // A reflex corner turns the other way and its cross product points against the face normal, so
    // the smaller of g and 180 - g counts. An angle of 178 degrees is a deviation of 2, which
    // fails a tolerance of 1 and passes a tolerance of 2.
    if (toleranceDegrees < std::min(g, 180.0 - g))
      return false;
  }
  return true;
}

// The rectangle test of the mesh kernel, on scope-space corners.
bool isFaceRectangularInScope(const ScopeFrame& frame, const util::Mesh& mesh, uint32_t f, double toleranceDegrees) {
  const util::MeshFace& face = mesh.mFaces[f];
  if (face.mVertexIndices.size() != 4 || mesh.getHoleCount(f) > 0)
    return false;
  const double bound = toleranceDegrees * util::kDegreesToRadians;
  auto at = [&](size_t i) { return frame.point(mesh, face.mVertexIndices[i % 4]); };
  for (size_t c = 0; c < 4; ++c) {
    const util::Vector3<double> e1 = unitDifference(at(c + 3), at(c));
    const util::Vector3<double> e2 = unitDifference(at(c), at(c + 1));
    // Both edges run in the direction of travel, so this is the turn at the corner, not the inner
    // angle. An inner angle of 88 degrees turns by 92 and deviates by 2, just as one of 92 does.
    // The added constant keeps rounding from failing exact right angles at tolerance zero.
    if (std::fabs(util::angleBetweenUnitVectors(e1, e2) - util::kHalfPi) > bound + util::kRightAngleRounding)
      return false;
  }
  return true;
}

/// Every face of every mesh with records passes \p test; meshes with lines
/// or points only fail; false without a tested mesh.
template <typename Test> bool allFacesPass(const Shape& shape, Test test) {
  const ScopeFrame frame(shape);
  bool tested = false;
  for (const util::Mesh* mesh : shape.mGeometry->mMeshes) {
    if (mesh == nullptr || !hasRecords(*mesh))
      continue;
    if (mesh->mFaces.empty())
      return false;
    for (uint32_t f = 0; f < mesh->mFaces.size(); ++f)
      if (!test(frame, *mesh, f))
        return false;
    tested = true;
  }
  return tested;
}

bool faceHasUVs(const util::MeshFace& face, uint64_t uvSet) {
  if (face.mVertexIndices.empty())
    return false;
  // The wildcard is sorted out before the cast to 32 bits, so it is never taken for a layer
  // number.
  if (uvSet != geometryqueries::kAnyUVSet)
    return face.mIndexLayers.hasLayer(static_cast<uint32_t>(uvSet));
  for (uint32_t k = 0; k < util::FaceIndexLayers::kUVLayerCount; ++k)
    if (face.mIndexLayers.hasLayer(k))
      return true;
  return false;
}

} // namespace

// Sums all faces in scope space, then corrects for holes. An outer face of 100 with a hole of 10
// first adds up to 110, and taking off twice the hole leaves 90.
double Shape::getGeometryArea() const {
  const ScopeFrame frame(*this);
  double area = 0.0;
  util::Vector3<double> normal;
  forEachMesh(*mGeometry, [&](const util::Mesh& mesh) {
    for (const util::MeshFace& face : mesh.mFaces)
      area += frame.faceArea(mesh, face, normal);
    // Holes are faces of their own: once to take them out of the sum, once
    // to cut them from their outer face.
    for (size_t k = 0; k < mesh.mHoles.size();) {
      // The hole list is a run of groups: an outer face, its holes, then kNoIndex. In {0, 1, 2,
      // kNoIndex, 5, 6}, faces 1 and 2 are holes of 0, and 6 is a hole of 5. The last group may
      // end with the list instead of a separator.
      size_t j = k + 1;
      for (; j < mesh.mHoles.size() && mesh.mHoles[j] != util::kNoIndex; ++j)
        area -= 2.0 * frame.faceArea(mesh, mesh.mFaces[mesh.mHoles[j]], normal);
      k = j + 1;
    }
  });
  return area;
}

namespace geometryqueries {

// Adds up signed pyramids from the origin to each face, a third of base area times height. For a
// unit cube with a corner at the origin, the three faces through the origin give 0 and the other
// three give 1 each, so the sum 3 becomes 1. The result is a volume only for a closed surface with
// consistently outward normals.
double volume(const Shape& shape) {
  const ScopeFrame frame(shape);
  double sum = 0.0;
  util::Vector3<double> normal;
  forEachMesh(*shape.mGeometry, [&](const util::Mesh& mesh) {
    for (const util::MeshFace& face : mesh.mFaces) {
      if (face.getCornerCount() < 3)
        continue;
      const double area = frame.faceArea(mesh, face, normal);
      // The face's plane has the same signed distance from the origin at each of its points, so
      // the first corner is enough. The normal was filled in by the faceArea call above.
      sum += normal.dot(frame.point(mesh, face.mVertexIndices[0])) * area;
    }
  });
  return sum * 0.3333333333333333;
}

// One kind of record decides per mesh: points give no length, lines give their own length, and
// faces give the edges that no second face shares.
double boundaryLength(const Shape& shape) {
  const ScopeFrame frame(shape);
  double sum = 0.0;
  forEachMesh(*shape.mGeometry, [&](const util::Mesh& mesh) {
    if (!mesh.mPoints.empty())
      return;
    if (!mesh.mLines.empty()) {
      for (const util::MeshFace& line : mesh.mLines)
        if (line.getCornerCount() >= 2)
          sum += (frame.point(mesh, line.mVertexIndices[1]) - frame.point(mesh, line.mVertexIndices[0])).length();
      return;
    }
    // A key packs the two vertex indices of an edge into its upper and lower 32 bits. A lone unit
    // square has four edges used once and yields 4; a closed surface yields 0.
    for (const auto& [key, uses] : *mesh.getEdgeMap())
      if (uses == 1)
        sum += (frame.point(mesh, uint32_t(key >> 32)) - frame.point(mesh, uint32_t(key))).length();
  });
  return sum;
}

// Works per mesh and returns the largest value found, or 0 when no face has two corners above each
// other.
double lowerHeight(const Shape& shape) {
  const ScopeFrame frame(shape);
  double result = 0.0;
  forEachMesh(*shape.mGeometry, [&](const util::Mesh& mesh) {
    // The kernel's lower height on scope-space corners.
    double low = util::kLargestFloat, top = util::kLargestFloat;
    bool found = false;
    for (const util::MeshFace& face : mesh.mFaces) {
      const uint32_t n = face.getCornerCount();
      for (uint32_t i = 0; i < n; ++i) {
        const util::Vector3<double> a = frame.point(mesh, face.mVertexIndices[i]);
        for (uint32_t j = i + 1; j < n; ++j) {
          const util::Vector3<double> b = frame.point(mesh, face.mVertexIndices[j]);
          low = std::min(low, a.y);
          if (std::fabs(a.x - b.x) < util::kAboveEachOtherDistance &&
              std::fabs(a.z - b.z) < util::kAboveEachOtherDistance) {
            found = true;
            // The upper end of each vertical pair competes for the minimum: pairs reaching up to 3
            // and 5 leave 3.
            top = std::min(top, std::max(a.y, b.y));
          }
        }
      }
    }
    // Without a vertical pair, top still holds its huge start value and the difference would be
    // meaningless.
    if (found)
      result = std::max(result, top - low);
  });
  return result;
}

// An edge shared by faces is one entry of the edge map, so two triangles with a common edge count
// 5. Line records are added on top.
uint64_t countEdges(const GeometryAssetProxy& proxy) {
  uint64_t count = 0;
  forEachMesh(proxy, [&](const util::Mesh& mesh) { count += mesh.getEdgeMap()->size() + mesh.mLines.size(); });
  return count;
}

// Walks the groups as getGeometryArea does, counting the entries after each outer face: {0, 1, 2,
// kNoIndex, 5, 6} gives 3.
uint64_t countHoles(const GeometryAssetProxy& proxy) {
  uint64_t count = 0;
  forEachMesh(proxy, [&](const util::Mesh& mesh) {
    for (size_t k = 0; k < mesh.mHoles.size();) {
      size_t j = k + 1;
      for (; j < mesh.mHoles.size() && mesh.mHoles[j] != util::kNoIndex; ++j)
        ++count;
      k = j + 1;
    }
  });
  return count;
}

bool isPlanar(const Shape& shape, double toleranceDegrees) {
  return allFacesPass(shape, [&](const ScopeFrame& frame, const util::Mesh& mesh, uint32_t f) {
    return isFacePlanarInScope(frame, mesh, mesh.mFaces[f], toleranceDegrees);
  });
}

// Angles are taken after scaling to the scope, so an uneven scope size can change the answer for
// the same mesh.
bool isRectangular(const Shape& shape, double toleranceDegrees) {
  return allFacesPass(shape, [&](const ScopeFrame& frame, const util::Mesh& mesh, uint32_t f) {
    return isFaceRectangularInScope(frame, mesh, f, toleranceDegrees);
  });
}

// Each mesh has to be closed by itself; two open halves in separate meshes do not make a closed
// surface. Geometry without any records is not closed.
bool isClosedSurface(const GeometryAssetProxy& proxy) {
  bool tested = false;
  for (const util::Mesh* mesh : proxy.mMeshes) {
    if (mesh == nullptr || !hasRecords(*mesh))
      continue;
    if (!mesh->isClosedSurface())
      return false;
    tested = true;
  }
  return tested;
}

bool isConcave(const GeometryAssetProxy& proxy) {
  for (const util::Mesh* mesh : proxy.mMeshes)
    if (mesh != nullptr && mesh->isConcave())
      return true;
  return false;
}

bool hasUVs(const GeometryAssetProxy& proxy, uint64_t uvSet) {
  // The range check has to come before faceHasUVs, which narrows the set to 32 bits: 4294967296
  // would otherwise be looked up as set 0.
  if (uvSet != kAnyUVSet && uvSet >= util::Mesh::kUVSetCount)
    return false;
  // The first face stands for its mesh; later faces are not looked at.
  for (const util::Mesh* mesh : proxy.mMeshes)
    if (mesh != nullptr && !mesh->mFaces.empty() && faceHasUVs(mesh->mFaces.front(), uvSet))
      return true;
  return false;
}

// The index refers to the proxy's mesh list with null entries counted. If no mesh lacks the set,
// the result is the length of that list, so callers must compare before indexing.
size_t firstMeshWithoutUVs(const GeometryAssetProxy& proxy, uint64_t uvSet) {
  size_t i = 0;
  for (const util::Mesh* mesh : proxy.mMeshes) {
    if (mesh != nullptr && (uvSet >= mesh->mUVSets.size() || mesh->mUVSets[uvSet].empty()))
      return i;
    ++i;
  }
  return i;
}

// Gives one name per non-null mesh in list order, duplicates included, so positions shift against
// the mesh list after a null entry.
std::vector<std::wstring> groupNames(const GeometryAssetProxy& proxy) {
  std::vector<std::wstring> names;
  forEachMesh(proxy, [&](const util::Mesh& mesh) { names.push_back(util::toUTF16FromUTF8(mesh.mName)); });
  return names;
}

std::vector<std::wstring> materialNames(const GeometryAssetProxy& proxy) {
  // Materials are compared by their values, not their addresses, so equal materials on several
  // meshes are listed once. Two materials that differ elsewhere but share a name still list it
  // twice.
  struct ByValues {
    bool operator()(const util::Material* a, const util::Material* b) const { return a->getValues() < b->getValues(); }
  };
  // Holds pointers into the proxy's meshes, which must stay unchanged while the names are
  // collected.
  std::set<const util::Material*, ByValues> seen;
  std::vector<std::wstring> names;
  auto visit = [&](const util::Material& material) {
    if (!seen.insert(&material).second)
      return;
    const uint64_t nameKey = util::Material::getKeyIds(material.getValues())[util::Material::KEY_NAME];
    const std::wstring* name = material.getStringPtr(nameKey);
    names.push_back(name != nullptr ? *name : std::wstring());
  };
  forEachMesh(proxy, [&](const util::Mesh& mesh) {
    // The mesh's single material counts only when its material list is empty.
    if (!mesh.mMaterials.empty())
      for (const util::Material& material : mesh.mMaterials)
        visit(material);
    else
      visit(mesh.mMaterial);
  });
  return names;
}

} // namespace geometryqueries

// The tracking transform acts on a point first and the given frame second; swapping the factors
// would apply the frame to untransformed coordinates.
util::Matrix<double> Shape::computeWorldOrientedTransform(const util::Matrix<double>& frame) const {
  util::Matrix<double> out;
  return util::multiplyMatrix4(out, frame, computeTrackingTransform());
}

double Shape::getGeometryHeight(const util::Matrix<double>& frame) const {
  const util::Matrix<double> transform = computeWorldOrientedTransform(frame);
  // With no mesh to measure, these start values make the difference negative, which the last line
  // turns into 0.
  double low = DBL_MAX, high = -DBL_MAX;
  forEachMesh(*mGeometry, [&](const util::Mesh& mesh) {
    const util::BoundingBox box = mesh.getBoundingBoxInFrame(transform);
    // Entries 1 and 4 of the box are its lowest and highest y, the axis along which height is
    // measured.
    low = std::min(low, box[1]);
    high = std::max(high, box[4]);
  });
  const double height = high - low;
  return height > 0.0 ? height : 0.0;
}

double Shape::getGeometryAngle(int32_t selector, const util::Matrix<double>& frame) const {
  enum : int32_t { MAX_SLOPE = 0, AZIMUTH = 1, ZENITH = 2 };
  // An unknown selector answers -1 before any geometry is visited.
  if (selector != MAX_SLOPE && selector != AZIMUTH && selector != ZENITH)
    return -1.0;
  const util::Matrix<double> transform = computeWorldOrientedTransform(frame);
  double maxSlope = 0.0;
  util::Vector3<double> direction(0, 0, 0);
  forEachMesh(*mGeometry, [&](const util::Mesh& mesh) {
    // Points take precedence over lines and lines over faces, so a mesh is measured by one kind of
    // record.
    const std::vector<util::MeshFace>& records =
        !mesh.mPoints.empty() ? mesh.mPoints : (mesh.mLines.empty() ? mesh.mFaces : mesh.mLines);
    double slope;
    util::Vector3<double> d;
    util::findSteepestFace(transform, records, slope, d);
    // The strict comparison keeps the first of equally steep meshes, and leaves the direction at
    // zero when everything is level.
    if (slope > maxSlope) {
      maxSlope = slope;
      direction = d;
    }
  });
  if (selector == MAX_SLOPE)
    return maxSlope;
  // The complement of the slope: 30 degrees gives 60, and level or empty geometry gives 90.
  if (selector == ZENITH)
    return 90.0 - maxSlope;
  // Without a sloped record there is no direction to measure: north.
  if (direction.lengthSquared() == 0.0)
    return 0.0;
  // The angle between two vectors has no side and ends at 180, so the sign of x picks the half of
  // the circle. Direction (1, 0, 0) gives 90, and (-1, 0, 0) gives 360 - 90 = 270.
  const double angle =
      util::angleBetweenUnitVectors(util::Vector3<double>(0, 0, -1), direction) * util::kRadiansToDegrees;
  return direction.x < 0.0 ? 360.0 - angle : angle;
}
