//===- tests/core/shapeops/FlatFaces.h - Flat faces in a shape ------------===//
//
// Meshes of flat faces with holes and a linear uv field, put into the
// fixture's shape with the scope fitted around them, their areas, and their
// faces handed to a shapely oracle.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CORE_SHAPEOPS_FLATFACES_H
#define VRD_TESTS_CORE_SHAPEOPS_FLATFACES_H

#include "core/shapes/Shape.h"
#include "util/FaceHoleMap.h"
#include "util/FaceMeasures.h"
#include "util/Mesh.h"
#include "util/Shader.h"
#include "util/mesh/GeometryAssetProxy.h"

#include "support/PythonOracle.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace flatfaces {

using Ring = std::vector<util::Vector2<double>>; // (x, z) in the ground plane

/// A mesh of flat faces at y = 0, one per outer ring with its holes (given
/// in the opposite turn), uv set 0 the ground coordinates over ten.
inline util::Mesh flatMesh(const std::vector<std::pair<Ring, std::vector<Ring>>>& polygons) {
  std::vector<util::Vector3<double>> coords;
  std::vector<util::MeshFace> faces;
  util::IndexList holes;
  std::vector<std::vector<util::Vector2<double>>> uvs(util::Mesh::kUVSetCount);
  auto face = [&](const Ring& ring) {
    util::IndexList corners;
    for (const util::Vector2<double>& p : ring) {
      corners.push_back(static_cast<uint32_t>(coords.size()));
      coords.push_back({p.x, 0, p.y});
      uvs[0].push_back({p.x / 10, p.y / 10});
    }
    util::MeshFace f(corners);
    f.mIndexLayers.setLayer(0, corners.data(), static_cast<uint32_t>(corners.size()));
    faces.push_back(f);
    return static_cast<uint32_t>(faces.size() - 1);
  };
  for (const auto& [outer, inner] : polygons) {
    const uint32_t o = face(outer);
    if (inner.empty())
      continue;
    holes.push_back(o);
    for (const Ring& hole : inner)
      holes.push_back(face(hole));
    holes.push_back(util::kNoIndex);
  }
  util::Mesh mesh("flat", coords, {}, uvs, faces, util::Material(util::Shader::getDefaultShader()), holes);
  mesh.updateFaceNormals();
  return mesh;
}

inline void setMeshes(Shape& shape, const std::vector<util::Mesh>& meshes) {
  std::vector<util::Mesh*> owned;
  util::Vector3<double> low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};
  for (const util::Mesh& mesh : meshes) {
    owned.push_back(new util::Mesh(mesh));
    for (const util::Vector3<double>& v : mesh.mVertexCoords) {
      low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
      high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
    }
  }
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("g", owned)));
  shape.mScopeSize = {high.x - low.x, high.y - low.y, high.z - low.z};
}

inline double faceArea(const util::Mesh& mesh, uint32_t i) {
  return util::computeFaceArea(mesh.mVertexCoords, mesh.mFaces[i], mesh.mFaces[i].mNormal);
}

inline double netArea(const util::Mesh& mesh) {
  const util::FaceHoleMap holes(mesh.mHoles);
  double area = 0;
  for (uint32_t i = 0; i < mesh.mFaces.size(); ++i)
    area += holes.isHole(i) ? -faceArea(mesh, i) : faceArea(mesh, i);
  return area;
}

/// The faces of \p meshes in the ground plane, for the oracle: the count of
/// outer faces, then per outer face its ring count and rings (corner count,
/// then x z of every corner; the outer ring first).
inline void appendGroundPolygons(std::string& out, const std::vector<const util::Mesh*>& meshes) {
  std::vector<double> numbers;
  uint32_t outers = 0;
  for (const util::Mesh* mesh : meshes) {
    const util::FaceHoleMap holes(mesh->mHoles);
    for (uint32_t i = 0; i < mesh->mFaces.size(); ++i)
      outers += holes.isHole(i) ? 0 : 1;
  }
  numbers.push_back(outers);
  for (const util::Mesh* mesh : meshes) {
    const util::FaceHoleMap holes(mesh->mHoles);
    for (uint32_t i = 0; i < mesh->mFaces.size(); ++i) {
      if (holes.isHole(i))
        continue;
      std::vector<uint32_t> rings{i};
      if (const util::IndexList* list = holes.getHoles(i))
        rings.insert(rings.end(), list->begin(), list->end());
      numbers.push_back(static_cast<double>(rings.size()));
      for (uint32_t r : rings) {
        numbers.push_back(static_cast<double>(mesh->mFaces[r].getCornerCount()));
        for (uint32_t v : mesh->mFaces[r].mVertexIndices) {
          numbers.push_back(mesh->mVertexCoords[v].x);
          numbers.push_back(mesh->mVertexCoords[v].z);
        }
      }
    }
  }
  vrdtest::appendOracleNumbers(out, numbers);
}

/// Python that reads lines of appendGroundPolygons records: lines() yields
/// a number iterator per line, ring(it) one ring, polygons(it) one record
/// as the union of its faces.
constexpr const char* kGroundPolygonReader = R"(
import sys
from shapely.geometry import Polygon
from shapely.ops import unary_union
def lines():
    for line in sys.stdin:
        if line.split():
            yield iter(float(x) for x in line.split())
def ring(it):
    return [(next(it), next(it)) for _ in range(int(next(it)))]
def polygons(it):
    faces = []
    for _ in range(int(next(it))):
        rings = [ring(it) for _ in range(int(next(it)))]
        faces.append(Polygon(rings[0], rings[1:]))
    return unary_union(faces) if faces else Polygon()
)";

} // namespace flatfaces

#endif // VRD_TESTS_CORE_SHAPEOPS_FLATFACES_H
