//===- support/MeshFixtures.h - Small meshes the kernel's tests share -----===//
#ifndef VRD_TESTS_SUPPORT_MESHFIXTURES_H
#define VRD_TESTS_SUPPORT_MESHFIXTURES_H

#include "util/Mesh.h"

#include <array>
#include <cmath>
#include <map>
#include <utility>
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

/// The unit box with its own four corners per side: 24 vertices that
/// coincide in eights, so it closes only once welded. Sides as boxMesh.
inline util::Mesh boxWithSplitCorners() {
  const util::Mesh box = boxMesh(util::Vector3<double>(0, 0, 0), util::Vector3<double>(1, 1, 1));
  std::vector<util::Vector3<double>> coords;
  std::vector<util::MeshFace> faces;
  for (const util::MeshFace& face : box.mFaces) {
    util::IndexList corners;
    for (const uint32_t v : face.mVertexIndices) {
      corners.push_back(static_cast<uint32_t>(coords.size()));
      coords.push_back(box.mVertexCoords[v]);
    }
    faces.emplace_back(corners);
  }
  return util::Mesh("split box", coords, faces);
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

/// A mesh of one face per corner list and the hole list, face normals set.
inline util::Mesh meshOf(const std::vector<util::Vector3<double>>& coords, const std::vector<util::IndexList>& faces,
                         const util::IndexList& holes = {}) {
  std::vector<util::MeshFace> records;
  for (const util::IndexList& f : faces)
    records.emplace_back(f);
  util::Mesh mesh("m", coords, records, holes);
  mesh.updateFaceNormals();
  return mesh;
}

/// The corner lists of the faces, in face order.
inline std::vector<util::IndexList> cornersOf(const util::Mesh& mesh) {
  std::vector<util::IndexList> out;
  for (const util::MeshFace& face : mesh.mFaces)
    out.push_back(face.mVertexIndices);
  return out;
}

/// The unit square in z = 0 as n x n quads sharing their vertices, face
/// normals +z.
inline util::Mesh quadGridMesh(int n) {
  std::vector<util::Vector3<double>> coords;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      coords.emplace_back(double(i) / n, double(j) / n, 0.0);
  std::vector<util::IndexList> faces;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const uint32_t a = static_cast<uint32_t>(j * (n + 1) + i);
      faces.push_back({a, a + 1, a + static_cast<uint32_t>(n) + 2, a + static_cast<uint32_t>(n) + 1});
    }
  return meshOf(coords, faces);
}

/// The closed unit cube with every side cut into n x n outward quads that
/// share their vertices.
inline util::Mesh boxGridMesh(int n) {
  std::vector<util::Vector3<double>> coords;
  std::map<std::array<int, 3>, uint32_t> index;
  auto vertex = [&](std::array<int, 3> p) {
    const auto found = index.find(p);
    if (found != index.end())
      return found->second;
    coords.emplace_back(double(p[0]) / n, double(p[1]) / n, double(p[2]) / n);
    return index[p] = static_cast<uint32_t>(coords.size() - 1);
  };
  std::vector<util::IndexList> faces;
  for (int axis = 0; axis < 3; ++axis) {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
          std::array<std::array<int, 3>, 4> quad;
          const int du[4] = {0, 1, 1, 0}, dv[4] = {0, 0, 1, 1};
          for (int k = 0; k < 4; ++k) {
            quad[k][axis] = side * n;
            quad[k][u] = i + du[k];
            quad[k][v] = j + dv[k];
          }
          util::IndexList face;
          for (int k = 0; k < 4; ++k)
            face.push_back(vertex(quad[side == 1 ? k : 3 - k]));
          faces.push_back(face);
        }
  }
  return meshOf(coords, faces);
}

/// The unit icosahedron with every triangle cut into four \p levels times,
/// new vertices pushed onto the sphere.
inline util::Mesh icosphereMesh(int levels) {
  const double t = (1 + std::sqrt(5.0)) / 2;
  std::vector<util::Vector3<double>> coords{{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                                            {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
  for (auto& p : coords)
    p = p * (1 / p.length());
  std::vector<util::IndexList> faces{{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                     {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                     {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                     {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  for (int level = 0; level < levels; ++level) {
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> middle;
    auto mid = [&](uint32_t a, uint32_t b) {
      const auto key = std::make_pair(std::min(a, b), std::max(a, b));
      const auto found = middle.find(key);
      if (found != middle.end())
        return found->second;
      util::Vector3<double> p = (coords[a] + coords[b]) * 0.5;
      coords.push_back(p * (1 / p.length()));
      return middle[key] = static_cast<uint32_t>(coords.size() - 1);
    };
    std::vector<util::IndexList> next;
    for (const util::IndexList& f : faces) {
      const uint32_t a = mid(f[0], f[1]), b = mid(f[1], f[2]), c = mid(f[2], f[0]);
      next.push_back({f[0], a, c});
      next.push_back({f[1], b, a});
      next.push_back({f[2], c, b});
      next.push_back({a, b, c});
    }
    faces.swap(next);
  }
  return meshOf(coords, faces);
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_MESHFIXTURES_H
