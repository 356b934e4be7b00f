//===- bench/mesh/ComponentsBench.cpp - Splitting a mesh into pieces ------===//
//
// util::Mesh::splitConnectedComponents on Q quads (10^3 to 10^6) laid out as
// C separate square grids (1 to 10^4 pieces), against CGAL's
// Polygon_mesh_processing::split_connected_components on a Surface_mesh of
// the same faces (the Surface_mesh is built outside the timing; both sides
// time the labelling and the copies of the pieces). Target: within 1.5
// times CGAL and near-linear growth.
//
//===----------------------------------------------------------------------===//
#include "util/Mesh.h"

#include <CGAL/Polygon_mesh_processing/connected_components.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>

#include <benchmark/benchmark.h>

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

// C grids of about Q / C quads each, side by side along x.
std::unique_ptr<Mesh> grids(uint64_t quads, uint64_t pieces) {
  auto mesh = std::make_unique<Mesh>("grids");
  const uint32_t side = uint32_t(std::max(1.0, std::round(std::sqrt(double(quads) / double(pieces)))));
  for (uint64_t c = 0; c < pieces; ++c) {
    const uint32_t first = uint32_t(mesh->mVertexCoords.size());
    const double x0 = double(c) * (side + 2);
    for (uint32_t j = 0; j <= side; ++j)
      for (uint32_t i = 0; i <= side; ++i)
        mesh->mVertexCoords.push_back(V(x0 + i, j, 0));
    for (uint32_t j = 0; j < side; ++j)
      for (uint32_t i = 0; i < side; ++i) {
        const uint32_t v = first + j * (side + 1) + i;
        MeshFace face(util::IndexList{v, v + 1, v + side + 2, v + side + 1});
        face.mNormal = V(0, 0, 1);
        mesh->mFaces.push_back(face);
      }
  }
  return mesh;
}

const Mesh& cachedGrids(uint64_t quads, uint64_t pieces) {
  static std::map<std::pair<uint64_t, uint64_t>, std::unique_ptr<Mesh>> meshes;
  auto& mesh = meshes[{quads, pieces}];
  if (!mesh)
    mesh = grids(quads, pieces);
  return *mesh;
}

void BM_SplitConnectedComponents(benchmark::State& state) {
  const Mesh& mesh = cachedGrids(uint64_t(state.range(0)), uint64_t(state.range(1)));
  size_t pieces = 0;
  for (auto _ : state) {
    std::vector<std::unique_ptr<Mesh>> out;
    mesh.splitConnectedComponents(out);
    pieces = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["pieces"] = double(pieces);
  state.counters["faces"] = double(mesh.mFaces.size());
}

void BM_CgalSplitConnectedComponents(benchmark::State& state) {
  const Mesh& mesh = cachedGrids(uint64_t(state.range(0)), uint64_t(state.range(1)));
  SurfaceMesh sm;
  std::vector<SurfaceMesh::Vertex_index> vertices;
  for (const V& p : mesh.mVertexCoords)
    vertices.push_back(sm.add_vertex(Kernel::Point_3(p.x, p.y, p.z)));
  for (const MeshFace& f : mesh.mFaces)
    sm.add_face(vertices[f.mVertexIndices[0]], vertices[f.mVertexIndices[1]], vertices[f.mVertexIndices[2]],
                vertices[f.mVertexIndices[3]]);
  size_t pieces = 0;
  for (auto _ : state) {
    std::vector<SurfaceMesh> out;
    CGAL::Polygon_mesh_processing::split_connected_components(sm, out);
    pieces = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["pieces"] = double(pieces);
  state.counters["faces"] = double(mesh.mFaces.size());
}

void sizes(benchmark::internal::Benchmark* b) {
  for (int64_t quads : {1000, 10000, 100000, 1000000})
    for (int64_t pieces : {1, 100, 10000})
      if (pieces * 4 <= quads)
        b->Args({quads, pieces});
}

} // namespace

BENCHMARK(BM_SplitConnectedComponents)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalSplitConnectedComponents)->Apply(sizes)->Unit(benchmark::kMillisecond);
