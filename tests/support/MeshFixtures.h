//===- support/MeshFixtures.h - Small meshes the kernel's tests share -----===//
#ifndef VRD_TESTS_SUPPORT_MESHFIXTURES_H
#define VRD_TESTS_SUPPORT_MESHFIXTURES_H

#include "util/Mesh.h"

#include <vector>

namespace vrdtest {

/// The axis-aligned box from \p lo to \p hi: eight vertices (bit 0 of the
/// index +x, bit 1 +y, bit 2 +z), six outward quads in the order -z, +z, -y,
/// +y, -x, +x, face normals set.
inline util::Mesh boxMesh(const util::Vector3<double>& lo, const util::Vector3<double>& hi) {
  std::vector<util::Vector3<double>> coords;
  for (int i = 0; i < 8; ++i)
    coords.emplace_back((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
  std::vector<util::MeshFace> faces{util::MeshFace({0, 2, 3, 1}), util::MeshFace({4, 5, 7, 6}),
                                    util::MeshFace({0, 1, 5, 4}), util::MeshFace({2, 6, 7, 3}),
                                    util::MeshFace({0, 4, 6, 2}), util::MeshFace({1, 3, 7, 5})};
  util::Mesh mesh("box", coords, faces);
  mesh.updateFaceNormals();
  return mesh;
}

/// One face over \p outline (corners in order), face normal set.
inline util::Mesh polygonMesh(const std::vector<util::Vector3<double>>& outline) {
  util::IndexList corners;
  for (uint32_t i = 0; i < outline.size(); ++i)
    corners.push_back(i);
  util::Mesh mesh("polygon", outline, std::vector<util::MeshFace>{util::MeshFace(corners)});
  mesh.updateFaceNormals();
  return mesh;
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_MESHFIXTURES_H
