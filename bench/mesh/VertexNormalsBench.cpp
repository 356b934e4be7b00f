//===- bench/mesh/VertexNormalsBench.cpp - Vertex normals, orientation ----===//
//
// computeVertexNormals at 30 and 180 degrees on a bumpy grid of 1M quads,
// against CGAL's Polygon_mesh_processing::compute_vertex_normals on a
// Surface_mesh of the same faces (CGAL's own weights; the Surface_mesh and
// its property maps are built outside the timing) and a bare per-vertex
// accumulation loop as the floor. Target: at most 1.5 times CGAL at 180.
//
// computeVertexNormals(30) on cones of 10^3 to 10^5 segments: every corner
// at the apex walks the apex's whole face list, so the time grows with the
// square of N; CGAL on the same cone beside it (up to 10^4).
//
// orientFacesOutward on cylinders of 10^3 to 10^6 segments (each cap next to
// N quads), against CGAL's orient_polygon_soup on the same polygons (up to
// 10^5). Target:
// near-linear, at most 15 times per decade.
//
//===----------------------------------------------------------------------===//
#include "util/GeometryUtils.h"
#include "util/Mesh.h"
#include "util/mesh/PrimitiveMeshes.h"

#include <CGAL/Polygon_mesh_processing/compute_normal.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

using util::Mesh;
using util::MeshFace;
using V = util::Vector3<double>;
using Kernel = CGAL::Simple_cartesian<double>;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;

// side x side quads over a height field with ridges, so that the 30-degree
// test both joins and separates neighbours.
std::unique_ptr<Mesh> bumpyGrid(uint32_t side) {
  auto mesh = std::make_unique<Mesh>("grid");
  for (uint32_t j = 0; j <= side; ++j)
    for (uint32_t i = 0; i <= side; ++i)
      mesh->mVertexCoords.push_back(V(i, 0.8 * std::sin(0.7 * i) * std::cos(0.9 * j) + ((i / 7 + j / 5) % 2), j));
  mesh->mFaces.reserve(size_t(side) * side);
  for (uint32_t j = 0; j < side; ++j)
    for (uint32_t i = 0; i < side; ++i) {
      const uint32_t v = j * (side + 1) + i;
      mesh->mFaces.emplace_back(util::IndexList{v, v + side + 1, v + side + 2, v + 1});
    }
  mesh->updateFaceNormals();
  return mesh;
}

const Mesh& cachedGrid() {
  static const std::unique_ptr<Mesh> grid = bumpyGrid(1000);
  return *grid;
}

const Mesh& cachedCone(uint64_t segments) {
  static std::map<uint64_t, std::unique_ptr<Mesh>> cones;
  auto& cone = cones[segments];
  if (!cone)
    cone = std::make_unique<util::ConeMesh>("cone", segments);
  return *cone;
}

const Mesh& cachedCylinder(uint64_t segments) {
  static std::map<uint64_t, std::unique_ptr<Mesh>> cylinders;
  auto& cylinder = cylinders[segments];
  if (!cylinder)
    cylinder = std::make_unique<util::CylinderMesh>("cylinder", segments);
  return *cylinder;
}

SurfaceMesh toSurfaceMesh(const Mesh& mesh) {
  SurfaceMesh sm;
  std::vector<SurfaceMesh::Vertex_index> vertices;
  vertices.reserve(mesh.mVertexCoords.size());
  for (const V& p : mesh.mVertexCoords)
    vertices.push_back(sm.add_vertex(Kernel::Point_3(p.x, p.y, p.z)));
  std::vector<SurfaceMesh::Vertex_index> corners;
  for (const MeshFace& face : mesh.mFaces) {
    corners.clear();
    for (uint32_t v : face.mVertexIndices)
      corners.push_back(vertices[v]);
    sm.add_face(corners);
  }
  return sm;
}

void runComputeVertexNormals(benchmark::State& state, const Mesh& source, double angle) {
  Mesh mesh = source;
  for (auto _ : state) {
    mesh.computeVertexNormals(angle);
    benchmark::DoNotOptimize(mesh.mVertexNormals.data());
  }
  state.counters["faces"] = double(mesh.mFaces.size());
  state.counters["normals"] = double(mesh.mVertexNormals.size());
}

void runCgalVertexNormals(benchmark::State& state, const Mesh& source) {
  SurfaceMesh sm = toSurfaceMesh(source);
  auto normals = sm.add_property_map<SurfaceMesh::Vertex_index, Kernel::Vector_3>("v:normal").first;
  for (auto _ : state) {
    CGAL::Polygon_mesh_processing::compute_vertex_normals(sm, normals);
    benchmark::DoNotOptimize(&normals[*sm.vertices().begin()]);
  }
  state.counters["faces"] = double(sm.number_of_faces());
}

void BM_ComputeVertexNormalsGrid(benchmark::State& state) {
  runComputeVertexNormals(state, cachedGrid(), double(state.range(0)));
}

void BM_CgalComputeVertexNormalsGrid(benchmark::State& state) {
  runCgalVertexNormals(state, cachedGrid());
}

// The floor: face normals summed per vertex, then normalised.
void BM_BareAccumulationGrid(benchmark::State& state) {
  const Mesh& mesh = cachedGrid();
  std::vector<V> sums(mesh.mVertexCoords.size());
  for (auto _ : state) {
    std::fill(sums.begin(), sums.end(), V());
    for (const MeshFace& face : mesh.mFaces)
      for (uint32_t v : face.mVertexIndices)
        sums[v] += face.mNormal;
    for (V& sum : sums)
      sum.normalize();
    benchmark::DoNotOptimize(sums.data());
  }
  state.counters["faces"] = double(mesh.mFaces.size());
}

void BM_ComputeVertexNormalsCone(benchmark::State& state) {
  runComputeVertexNormals(state, cachedCone(uint64_t(state.range(0))), 30);
}

void BM_CgalComputeVertexNormalsCone(benchmark::State& state) {
  runCgalVertexNormals(state, cachedCone(uint64_t(state.range(0))));
}

void BM_OrientFacesOutwardCylinder(benchmark::State& state) {
  Mesh mesh = cachedCylinder(uint64_t(state.range(0)));
  const util::Matrix<double> identity;
  for (auto _ : state) {
    mesh.orientFacesOutward(identity);
    benchmark::DoNotOptimize(mesh.mFaces.data());
  }
  state.counters["faces"] = double(mesh.mFaces.size());
}

void BM_CgalOrientPolygonSoupCylinder(benchmark::State& state) {
  const Mesh& mesh = cachedCylinder(uint64_t(state.range(0)));
  std::vector<std::array<double, 3>> points;
  for (const V& p : mesh.mVertexCoords)
    points.push_back({p.x, p.y, p.z});
  std::vector<std::vector<size_t>> polygons;
  for (const MeshFace& face : mesh.mFaces)
    polygons.emplace_back(face.mVertexIndices.begin(), face.mVertexIndices.end());
  for (auto _ : state) {
    // The soup is consistent already, so it stays the same from run to run.
    benchmark::DoNotOptimize(CGAL::Polygon_mesh_processing::orient_polygon_soup(points, polygons));
  }
  state.counters["faces"] = double(polygons.size());
}

BENCHMARK(BM_ComputeVertexNormalsGrid)->Arg(30)->Arg(180)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalComputeVertexNormalsGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareAccumulationGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeVertexNormalsCone)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// CGAL's vertex normals are quadratic on the cone too (each base vertex
// recomputes the N-gon base's normal): 10^5 would take hours.
BENCHMARK(BM_CgalComputeVertexNormalsCone)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrientFacesOutwardCylinder)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
// CGAL's soup orientation grows faster than linearly with the cap size: 10^6
// takes minutes.
BENCHMARK(BM_CgalOrientPolygonSoupCylinder)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

} // namespace
