//===- tests/core/occlusion/OccluderScenes.h - Random occluder scenes -----===//
#ifndef TESTS_CORE_OCCLUSION_OCCLUDERSCENES_H
#define TESTS_CORE_OCCLUSION_OCCLUDERSCENES_H

#include "OccluderMeshes.h"

#include "util/GeometryUtils.h"
#include "util/Matrix.h"
#include "util/Mesh.h"
#include "util/TriangleMesh.h"

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace occluder_scenes {

using V = util::Vector3<double>;
using M = util::Matrix<double>;

inline util::Mesh meshOf(const char* name, std::vector<V> coords, const std::vector<util::IndexList>& faces) {
  std::vector<util::MeshFace> meshFaces;
  for (const util::IndexList& f : faces)
    meshFaces.emplace_back(f);
  util::Mesh mesh(name, std::move(coords), meshFaces);
  mesh.updateFaceNormals();
  return mesh;
}

/// A closed tetrahedron, outward faces.
inline util::Mesh tetrahedronMesh() {
  return meshOf("tetrahedron", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
}

/// A closed icosahedron of radius 0.5 around (0.5, 0.5, 0.5), outward faces.
inline util::Mesh icosphereMesh() {
  // The raw vertices lie sqrt(1 + t * t), about 1.902, from the origin; s, about 0.263, brings
  // that to 0.5, so the shifted solid fits in the unit cube.
  const double t = (1.0 + std::sqrt(5.0)) / 2.0, s = 0.5 / std::sqrt(1.0 + t * t);
  std::vector<V> c{{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                   {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
  for (V& p : c)
    p = V(0.5 + p.x * s, 0.5 + p.y * s, 0.5 + p.z * s);
  return meshOf("icosphere", c, {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                                 {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                                 {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}});
}

/// One registered shape of a scene.
struct Record {
  // Points at a mesh member of the SceneMaker, which must outlive the record.
  const util::Mesh* mMesh;
  M mTransform;
  M mBoxTransform;
  double mArea;
  std::wstring mLabel; // empty: unlabelled
};

/// The four kinds of occluder geometry and the random scene maker.
class SceneMaker {
public:
  // Every draw advances the one generator, so adding or reordering draws changes all that follows
  // for a given seed.
  explicit SceneMaker(uint64_t seed) : mRng(seed) {}

  std::vector<Record> makeScene(size_t count, double extent) {
    std::vector<Record> out;
    for (size_t k = 0; k < count; ++k) {
      Record r;
      const int kind = pick(4);
      r.mMesh = kind == 0 ? &mCube : kind == 1 ? &mTetrahedron : kind == 2 ? &mIcosphere : &mSquare;
      r.mTransform = randomTransform(extent);
      // Some boxes sit against the previous box: a shared face or a gap
      // within three tolerances.
      if (kind == 0 && !out.empty() && out.back().mMesh == &mCube && pick(3) == 0) {
        // Sharing rotation and scale with the previous cube makes the facing faces the same size
        // and parallel.
        r.mTransform = out.back().mTransform;
        const double gap = pick(2) == 0 ? 0.0 : uniform(0.0, 3.0 * occluder_meshes::kTolerance);
        // Elements 0 to 2 are the image of the unit x edge, so their length is the box's size
        // along its own x axis.
        const double length = V(r.mTransform[0], r.mTransform[1], r.mTransform[2]).length();
        // Moves by one edge plus the gap along that axis: with length 2 and gap 0.001 the factor
        // is 1.0005 and the shift 2.001.
        for (size_t i = 0; i < 3; ++i)
          r.mTransform[12 + i] += r.mTransform[i] * (1.0 + gap / length);
      }
      // Copied only after the shift, so that the box stays with its mesh.
      r.mBoxTransform = r.mTransform;
      r.mArea = uniform(0.0, 10.0);
      const int label = pick(3);
      r.mLabel = label == 0 ? L"" : label == 1 ? L"a" : L"b";
      out.push_back(r);
    }
    return out;
  }

  M randomTransform(double extent) {
    M rotation;
    util::rotationMatrixXYZ(rotation, uniform(-180, 180), uniform(-180, 180), uniform(-180, 180));
    M scale;
    // Factors of 0.5 or more keep the matrix invertible and unmirrored, so outward faces stay
    // outward.
    scale[0] = uniform(0.5, 2.0), scale[5] = uniform(0.5, 2.0), scale[10] = uniform(0.5, 2.0);
    M out;
    // The scale acts first, along the cube's own axes, so the result is a rotated box without
    // shear.
    util::multiplyMatrix4(out, rotation, scale);
    // Set after the product, so it is neither rotated nor scaled. It places the cube's (0, 0, 0)
    // corner; the rest of the box may reach outside [0, extent].
    out[12] = uniform(0, extent), out[13] = uniform(0, extent), out[14] = uniform(0, extent);
    return out;
  }

  /// The triangles of \p mesh under \p transform, as a query.
  static std::unique_ptr<util::TriangleMesh> placedQuery(const util::TriangleMesh& triangles, const M& transform) {
    auto positions = std::make_unique<util::TriangleMesh::Points>();
    for (const V& p : *triangles.mPositions) {
      V q;
      positions->push_back(transform.transformPoint(q, p));
    }
    // The indices are copied, so the query owns its data and the source mesh stays unchanged.
    return std::make_unique<util::TriangleMesh>(std::move(positions), nullptr, nullptr,
                                                std::make_unique<util::IndexList>(*triangles.mIndices), nullptr);
  }

  // The distribution includes both ends, hence n - 1: pick(3) gives 0, 1 or 2. n must be at least
  // 1.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(mRng); }
  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(mRng); }

  const util::Mesh mCube = occluder_meshes::unitCubeMesh();
  const util::Mesh mSquare = occluder_meshes::unitSquareMesh();
  const util::Mesh mTetrahedron = tetrahedronMesh();
  const util::Mesh mIcosphere = icosphereMesh();

private:
  std::mt19937_64 mRng;
};

} // namespace occluder_scenes

#endif // TESTS_CORE_OCCLUSION_OCCLUDERSCENES_H
