//===- tests/core/massing/RoofFixture.h - Footprints for roofs and taper --===//
#ifndef VRD_TESTS_CORE_MASSING_ROOFFIXTURE_H
#define VRD_TESTS_CORE_MASSING_ROOFFIXTURE_H

#include "core/derivation/AutoTags.h"
#include "core/massing/MassingRows.h"

#include "support/ShapeOpsFixture.h"

#include "util/mesh/GeometryAssetProxy.h"

#include <gtest/gtest.h>

#include "util/Mesh.h"
#include "util/MeshFace.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace massingtest {

using util::Vector3;

/// A footprint mesh in the xz plane facing +y: one face per corner list,
/// each corner its own vertex, with \p holes as the hole list.
inline util::Mesh* footprint(const std::vector<std::vector<Vector3<double>>>& faces,
                             const util::IndexList& holes = {}) {
  std::vector<Vector3<double>> coords;
  std::vector<util::MeshFace> records;
  for (const auto& corners : faces) {
    util::IndexList indices;
    for (const Vector3<double>& c : corners) {
      indices.push_back(static_cast<uint32_t>(coords.size()));
      coords.push_back(c);
    }
    records.emplace_back(indices);
  }
  auto* mesh = new util::Mesh("lot", coords, records, holes);
  mesh->updateFaceNormals();
  return mesh;
}

/// The rectangle [x0, x1] x [z0, z1] at y = 0, facing +y.
inline std::vector<Vector3<double>> rectangle(double x0, double z0, double x1, double z1) {
  return {{x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}};
}

/// The signed volume of the faces, fanned from each face's first corner.
inline double volume(const util::Mesh& m) {
  double v = 0.0;
  for (const util::MeshFace& face : m.mFaces)
    for (size_t k = 1; k + 1 < face.mVertexIndices.size(); ++k)
      v += m.mVertexCoords[face.mVertexIndices[0]].dot(
               m.mVertexCoords[face.mVertexIndices[k]].cross(m.mVertexCoords[face.mVertexIndices[k + 1]])) /
           6.0;
  return v;
}

/// Face \p face of \p m carries the auto-tag of value \p autoTag.
inline bool tagged(const util::Mesh& m, const util::MeshFace& face, size_t autoTag) {
  if (face.mTagSet == util::kNoIndex)
    return false;
  const util::TagSet& set = m.mTagSets[face.mTagSet];
  return std::find(set.begin(), set.end(), AutoTags::getNames().mTags[autoTag]) != set.end();
}

inline double highestY(const util::Mesh& m) {
  double y = -1e300;
  for (const Vector3<double>& v : m.mVertexCoords)
    y = std::max(y, v.y);
  return y;
}

/// A processor's shape with the massing rows installed.
class RoofShapeTest : public ::testing::Test {
protected:
  RoofShapeTest() {
    static std::once_flag installed;
    std::call_once(installed, [] { massing::installMassingRows(); });
  }

  /// The shape's geometry becomes \p meshes, its scope their box.
  void setGeometry(const std::vector<util::Mesh*>& meshes) {
    Shape& shape = mOps.shape();
    shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("lot", meshes)));
    shape.fitScopeToGeometry(false);
  }
  void setGeometry(util::Mesh* mesh) { setGeometry(std::vector<util::Mesh*>{mesh}); }

  /// Mesh \p k of the shape's geometry.
  const util::Mesh& result(size_t k = 0) { return *mOps.shape().mGeometry->mMeshes.at(k); }

  vrdtest::ShapeOpsFixture mOps;
};

} // namespace massingtest

#endif // VRD_TESTS_CORE_MASSING_ROOFFIXTURE_H
