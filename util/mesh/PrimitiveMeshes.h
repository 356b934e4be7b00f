//===- util/mesh/PrimitiveMeshes.h - Built-in primitive meshes ------------===//
//
// Meshes of one fixed shape each, made by their constructors. y is up; the
// quad and the disk lie in y = 0 around the origin (side and diameter 1);
// cylinder, cone and sphere stand on y = 0 around the y axis (radius 0.5,
// height 1); donut and cube fill (0, 0, 0)-(1, 1, 1). Faces wind counter-
// clockwise seen from outside. Ring angles and uv steps are produced by
// repeated addition, so the coordinates are reproducible bit for bit.
// Segment counts below 3 (sphere rings below 2) are raised; a mesh whose
// vertex, uv or face count would exceed 0xFFFFFFFE throws std::length_error
// before anything is allocated. None adds members: copies are plain meshes.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_MESH_PRIMITIVEMESHES_H
#define UTIL_MESH_PRIMITIVEMESHES_H

#include "util/Mesh.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace util {

class QuadMesh : public Mesh {
public:
  explicit QuadMesh(const std::string& name);
};

class DiskMesh : public Mesh {
public:
  DiskMesh(const std::string& name, uint64_t segments);
};

class CylinderMesh : public Mesh {
public:
  CylinderMesh(const std::string& name, uint64_t segments);
};

class ConeMesh : public Mesh {
public:
  ConeMesh(const std::string& name, uint64_t segments);
};

class SphereMesh : public Mesh {
public:
  /// (segments, rings).
  SphereMesh(const std::string& name, const std::pair<uint64_t, uint64_t>& counts);
};

/// A box with a square shaft through it: 16 vertices, 12 faces, the two
/// shaft openings listed as holes of the bottom and the top.
class DonutMesh : public Mesh {
public:
  DonutMesh();
};

/// The unit cube "basicCubeMesh" with zero face normals, placed by setBox.
class BasicCubeMesh : public Mesh {
public:
  BasicCubeMesh();
  /// Position i := unit-cube position i · size (per component) + origin;
  /// face normals are left alone.
  void setBox(const Vector3<double>& origin, const Vector3<double>& size);
};

/// The unit cube with outward face normals, every vertex v then placed at
/// v · scale + translation (per component); the normals and the corner order
/// stay the table's, also under a negative scale. No uv coordinates.
class CubeMeshNoTex : public Mesh {
public:
  CubeMeshNoTex(const std::string& name, const Vector3<double>& translation, const Vector3<double>& scale);
};

/// The unit cube (0, 0, 0)-(1, 1, 1) with outward face normals and uv set 0
/// (0, 0), (1, 0), (1, 1), (0, 1): every side shows the whole texture once,
/// corner 0 of each face at (0, 0).
class CubeMesh : public CubeMeshNoTex {
public:
  explicit CubeMesh(const std::string& name);
};

/// One vertex and one point record; the built-in asset provider fills it.
class PointMesh : public Mesh {
public:
  explicit PointMesh(const std::string& name) : Mesh(name) {}
};

/// The name every donut gets; set by the built-in asset provider before its
/// first donut (set once: later calls keep the first name).
void setDonutMeshName(const std::string& name);
std::string getDonutMeshName();

// Process-wide unit-cube tables (built once): the eight corners of
// (0, 0, 0)-(1, 1, 1) and its six outward faces, once with zero normals and
// once with their outward unit normals.
const std::vector<Vector3<double>>& getUnitCubePositions();
const std::vector<MeshFace>& getUnitCubeFaces();
const std::vector<MeshFace>& getUnitCubeFacesWithNormals();

} // namespace util

#endif // UTIL_MESH_PRIMITIVEMESHES_H
