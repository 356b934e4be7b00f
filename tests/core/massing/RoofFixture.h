//===- tests/core/massing/RoofFixture.h - Footprints for roofs and taper --===//
#ifndef VRD_TESTS_CORE_MASSING_ROOFFIXTURE_H
#define VRD_TESTS_CORE_MASSING_ROOFFIXTURE_H

#include "core/derivation/AutoTags.h"

#include "util/Mesh.h"
#include "util/MeshFace.h"

#include <algorithm>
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

} // namespace massingtest

#endif // VRD_TESTS_CORE_MASSING_ROOFFIXTURE_H
