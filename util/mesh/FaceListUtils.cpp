//===- util/mesh/FaceListUtils.cpp - Rotation, steepest face, line-plane --===//
#include "util/FaceListUtils.h"

#include "util/GeometryUtils.h"
#include "util/Mesh.h"
#include "util/mesh/MeshTolerances.h"

#include <algorithm>
#include <cmath>

namespace util {

// Reorders a mesh's primitives and answers separate geometric questions; no state is shared
// between them. Rotation brings the tail of the primitive list to the front, then renumbers the
// hole entries and rebuilds the material runs, since both refer to primitives by position. The
// free functions find the steepest record under a transform, copy an index list shifted by one
// corner, and cut a line with a plane.
void Mesh::rotatePrimitives(uint64_t k) {
  std::vector<MeshFace>& primitives = primitiveList();
  const uint64_t c = primitives.size();
  if (k == 0 || c < 2)
    return;
  // With c = 5 and k = 7 the shift is 2: old primitive 3 becomes 0, as (7 + 3) % 5 also gives for
  // a hole entry.
  const uint64_t shift = k % c;
  std::rotate(primitives.begin(), primitives.end() - static_cast<ptrdiff_t>(shift), primitives.end());
  for (uint32_t& entry : mHoles)
    if (entry != kNoIndex)
      entry = static_cast<uint32_t>((k + entry) % c);
  if (mMaterials.empty())
    return;
  std::vector<Material> materials;
  IndexList starts;
  uint32_t last = 0;
  for (uint64_t i = 0; i < c; ++i) {
    const uint32_t index = faceMaterialIndex(static_cast<uint32_t>((c - shift + i) % c));
    if (materials.empty() || !(mMaterials[index].getValues() == mMaterials[last].getValues())) {
      materials.push_back(mMaterials[index]);
      starts.push_back(static_cast<uint32_t>(i));
      last = index;
    }
  }
  if (materials.size() == 1) {
    setMaterial(materials[0]);
  } else {
    mMaterials = std::move(materials);
    mMaterialStarts = std::move(starts);
  }
}

void findSteepestFace(const Matrix<double>& transform, const std::vector<MeshFace>& records, double& slope,
                      Vector3<double>& direction) {
  slope = 0.0;
  direction = Vector3<double>(0, 0, 0);
  Matrix<double> cofactors;
  // Cofactors keep a normal perpendicular to its face under uneven scaling.
  cofactorMatrix4(transform, cofactors);
  for (const MeshFace& record : records) {
    Vector3<double> normal;
    cofactors.transformDirection(normal, record.mNormal);
    normal.normalize();
    const double horizontal = std::sqrt(normal.x * normal.x + normal.z * normal.z);
    Vector3<double> h(0, 0, 1);
    if (!(horizontal < kHorizontalDirectionMin)) {
      h = Vector3<double>(normal.x, 0, normal.z);
      h.normalize();
    }
    // Perpendicular vectors are exactly 90 degrees apart: the chord form
    // answers 1 ulp above pi/2 there, which would give a horizontal record
    // a slope of 1e-14 and a direction.
    double t = normal.dot(h) == 0.0 ? 90.0 : angleBetweenUnitVectors(normal, h) * kRadiansToDegrees;
    if (t > 90.0) {
      t = 180.0 - t;
      h = -h;
    }
    // t runs from the normal to its horizontal part: normal (0.6, 0.8, 0) has t = 53.13, so the
    // slope is 36.87 degrees.
    const double s = 90.0 - t;
    if (s > slope) {
      slope = s;
      direction = h;
    }
  }
}

// The face must already have room for all of source, and source must not be its own list, whose
// entries would be overwritten before they are read.
void copyIndicesRotated(const IndexList& source, MeshFace& face) {
  const size_t a = source.size();
  if (a == 0)
    return;
  face.mVertexIndices[0] = source[a - 1];
  for (size_t i = 1; i < a; ++i)
    face.mVertexIndices[i] = source[i - 1];
}

bool intersectLinePlane(Vector3<double>& out, const Vector3<double>& n, double d, const Vector3<double>& p0,
                        const Vector3<double>& p1) {
  const Vector3<double> direction = p1 - p0;
  const double m = n.dot(direction);
  if (-kLinePlaneParallel < m && m < kLinePlaneParallel)
    return false;
  // The plane is n·p + d = 0. t is not limited to 0..1, so the hit may lie beyond p0 or p1.
  const double t = (-d - n.dot(p0)) / m;
  out = p0 + direction * t;
  return true;
}

} // namespace util
