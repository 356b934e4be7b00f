//===- bench/mesh/ReduceGeometryBench.cpp - Reduction by vertex collapse --===//
//
// GeometryAssetProxy::reduceGeometry(0.5) on a closed triangulated torus of
// about 10^5 vertices, against CGAL's Surface_mesh_simplification
// edge_collapse with Count_ratio_stop_predicate(0.5) on the same triangles
// (another cost, the same job). Both sides copy their input outside the
// timing. Target: within 1.5 times CGAL.
//
//===----------------------------------------------------------------------===//
#include "util/Mesh.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Surface_mesh_simplification/Policies/Edge_collapse/Count_ratio_stop_predicate.h>
#include <CGAL/Surface_mesh_simplification/edge_collapse.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using util::Mesh;
using util::MeshFace;
using V = util::Vector3<double>;
using Kernel = CGAL::Simple_cartesian<double>;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;

// n x m vertices around a torus of radii 3 and 1, two outward triangles per quad.
const Mesh& torus(int n, int m) {
  static std::unique_ptr<Mesh> mesh;
  if (mesh)
    return *mesh;
  mesh = std::make_unique<Mesh>("torus");
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      const double a = 2 * M_PI * i / n, b = 2 * M_PI * j / m;
      mesh->mVertexCoords.emplace_back((3 + std::cos(b)) * std::cos(a), std::sin(b), (3 + std::cos(b)) * std::sin(a));
    }
  auto at = [&](int i, int j) { return uint32_t(((i + n) % n) * m + (j + m) % m); };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      mesh->mFaces.emplace_back(util::IndexList{at(i, j), at(i + 1, j), at(i, j + 1)});
      mesh->mFaces.emplace_back(util::IndexList{at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  mesh->updateFaceNormals();
  return *mesh;
}

constexpr int kRing = 500, kTube = 200;

// FNV-1a over the corner lists and coordinates of the result, cut to 48
// bits: changes to the reduction's speed must leave it as it was.
double fingerprint(const Mesh& mesh) {
  uint64_t h = 14695981039346656037ull;
  const auto mix = [&h](uint64_t x) {
    for (int b = 0; b < 8; ++b, x >>= 8)
      h = (h ^ (x & 0xFF)) * 1099511628211ull;
  };
  for (const MeshFace& f : mesh.mFaces) {
    mix(f.mVertexIndices.size());
    for (uint32_t v : f.mVertexIndices)
      mix(v);
  }
  for (const V& p : mesh.mVertexCoords)
    for (double c : {p.x, p.y, p.z}) {
      uint64_t bits;
      std::memcpy(&bits, &c, sizeof bits);
      mix(bits);
    }
  return double(h >> 16);
}

void BM_ReduceGeometry(benchmark::State& state) {
  const Mesh& source = torus(kRing, kTube);
  uint64_t removed = 0;
  double result = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    GeometryAssetProxy proxy("torus", new Mesh(source));
    state.ResumeTiming();
    removed = proxy.reduceGeometry(0.5);
    state.PauseTiming();
    result = fingerprint(*proxy.mMeshes.front());
    state.ResumeTiming();
  }
  state.counters["vertices"] = double(source.mVertexCoords.size());
  state.counters["removed"] = double(removed);
  state.counters["fingerprint"] = result;
}

void BM_CgalEdgeCollapse(benchmark::State& state) {
  const Mesh& source = torus(kRing, kTube);
  int64_t collapsed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SurfaceMesh sm;
    std::vector<SurfaceMesh::Vertex_index> vertices;
    vertices.reserve(source.mVertexCoords.size());
    for (const V& p : source.mVertexCoords)
      vertices.push_back(sm.add_vertex(Kernel::Point_3(p.x, p.y, p.z)));
    for (const MeshFace& f : source.mFaces)
      sm.add_face(vertices[f.mVertexIndices[0]], vertices[f.mVertexIndices[1]], vertices[f.mVertexIndices[2]]);
    state.ResumeTiming();
    CGAL::Surface_mesh_simplification::Count_ratio_stop_predicate<SurfaceMesh> stop(0.5);
    collapsed = CGAL::Surface_mesh_simplification::edge_collapse(sm, stop);
  }
  state.counters["vertices"] = double(source.mVertexCoords.size());
  state.counters["collapsed"] = double(collapsed);
}

} // namespace

BENCHMARK(BM_ReduceGeometry)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CgalEdgeCollapse)->Unit(benchmark::kMillisecond)->Iterations(3);
