//===- support/UVStrip.h - A strip whose u is not proportional to x -------===//
//
// 100 quads over x in [0, 10], z in [0, 1], with u = x^2 / 100 and v = z at
// the vertices in uv set 0: u is piecewise linear per triangle, so the
// length along the strip at any u has a closed form.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_SUPPORT_UVSTRIP_H
#define VRD_TESTS_SUPPORT_UVSTRIP_H

#include "util/Mesh.h"

#include <cstdint>
#include <vector>

namespace vrdtest {

inline util::Mesh uvStrip() {
  std::vector<util::Vector3<double>> coords;
  std::vector<util::Vector2<double>> uvs;
  for (int i = 0; i <= 100; ++i)
    for (int k = 0; k < 2; ++k) {
      const double x = i / 10.0;
      coords.emplace_back(x, 0, k);
      uvs.emplace_back(x * x / 100.0, k);
    }
  std::vector<util::MeshFace> faces;
  for (uint32_t i = 0; i < 100; ++i) {
    const uint32_t corners[] = {2 * i, 2 * i + 1, 2 * i + 3, 2 * i + 2};
    util::MeshFace face{util::IndexList(corners, corners + 4)};
    face.mIndexLayers.setLayer(0, corners, 4);
    faces.push_back(face);
  }
  util::Mesh mesh("strip", coords, faces);
  mesh.mUVSets[0] = uvs;
  mesh.updateFaceNormals();
  return mesh;
}

/// The strip's x at coordinate \p u, interpolated linearly between the
/// vertices as the triangles do.
inline double uvStripX(double u) {
  for (int i = 0; i < 100; ++i) {
    const double x0 = i / 10.0, x1 = (i + 1) / 10.0;
    const double u0 = x0 * x0 / 100.0, u1 = x1 * x1 / 100.0;
    if (u <= u1 || i == 99)
      return x0 + (u - u0) / (u1 - u0) * (x1 - x0);
  }
  return 10.0;
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_UVSTRIP_H
