//===- bench/mesh/WeldBench.cpp - Welding exploded meshes -----------------===//
//
// util::Mesh::mergeVertices on meshes exploded to one vertex per face corner,
// at 1e-8 (exact duplicates) and at 8e-4 (the kernel's usual length): set 0
// is an icosphere of 327,680 triangles (983,040 corners), set 1 a 1000 x 1000
// quad grid (4,000,000 corners). The weld includes its vetoes and clean-up.
// Peer: CGAL's merge_duplicate_points_in_polygon_soup on the same soup
// (exact duplicates only; the exploded inputs hold only exact duplicates, so
// both end with the same vertex count). Floor: a plain hash-grid weld that
// renumbers the corners. The copy each run starts from is not timed.
// Target: at most 2 times CGAL at 1e-8.
//
// Counters: vertices (left after the weld), peakMB and extraMB.
//
//===----------------------------------------------------------------------===//
#include "util/Mesh.h"

#include "bench/support/HashGridMerge.h"
#include "bench/support/PeakResidentSet.h"
#include "tests/support/MeshFixtures.h"

#include <CGAL/Polygon_mesh_processing/repair_polygon_soup.h>
#include <CGAL/Simple_cartesian.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using util::IndexList;
using util::Mesh;
using util::MeshFace;
using V = util::Vector3<double>;

const double kTolerances[] = {1e-8, 8e-4};

Mesh explode(const Mesh& mesh) {
  std::vector<V> coords;
  std::vector<MeshFace> faces;
  faces.reserve(mesh.mFaces.size());
  for (const MeshFace& face : mesh.mFaces) {
    IndexList corners;
    for (uint32_t v : face.mVertexIndices) {
      corners.push_back(uint32_t(coords.size()));
      coords.push_back(mesh.mVertexCoords[v]);
    }
    faces.emplace_back(corners, face.mNormal);
  }
  return Mesh("exploded", coords, faces);
}

Mesh explodedQuadGrid(int n) {
  std::vector<V> coords;
  std::vector<MeshFace> faces;
  coords.reserve(size_t(4) * n * n);
  faces.reserve(size_t(n) * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const uint32_t a = uint32_t(coords.size());
      coords.insert(coords.end(), {V(i, j, 0), V(i + 1, j, 0), V(i + 1, j + 1, 0), V(i, j + 1, 0)});
      faces.emplace_back(IndexList{a, a + 1, a + 2, a + 3}, V(0, 0, 1));
    }
  return Mesh("grid", coords, faces);
}

const Mesh& inputSet(int64_t which) {
  static const Mesh sphere = explode(vrdtest::icosphereMesh(7));
  static const Mesh grid = explodedQuadGrid(1000);
  return which == 0 ? sphere : grid;
}

// Runs \p weld on the input set once per iteration; it answers the vertex
// count left and pauses the timing while it copies.
template <typename Weld> void runWeld(benchmark::State& state, Weld weld) {
  const Mesh& input = inputSet(state.range(0));
  const double tolerance = kTolerances[state.range(1)];
  vrdbench::PeakResidentSet rss;
  size_t vertices = 0;
  for (auto _ : state)
    vertices = weld(state, input, tolerance);
  state.counters["vertices"] = double(vertices);
  rss.report(state);
}

void BM_MergeVertices(benchmark::State& state) {
  runWeld(state, [](benchmark::State& s, const Mesh& input, double tolerance) {
    s.PauseTiming();
    Mesh mesh = input;
    s.ResumeTiming();
    mesh.mergeVertices(tolerance, 0, 0, false, nullptr, false, nullptr);
    return mesh.mVertexCoords.size();
  });
}
BENCHMARK(BM_MergeVertices)
    ->ArgNames({"set", "tolerance"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// ---- Peer: CGAL's polygon-soup repair ------------------------------------------

void BM_CgalMergeDuplicatePoints(benchmark::State& state) {
  using Point = CGAL::Simple_cartesian<double>::Point_3;
  const Mesh& input = inputSet(state.range(0));
  std::vector<Point> points;
  points.reserve(input.mVertexCoords.size());
  for (const V& p : input.mVertexCoords)
    points.emplace_back(p.x, p.y, p.z);
  std::vector<std::vector<size_t>> polygons;
  for (const MeshFace& face : input.mFaces)
    polygons.emplace_back(face.mVertexIndices.begin(), face.mVertexIndices.end());
  vrdbench::PeakResidentSet rss;
  size_t vertices = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Point> p = points;
    std::vector<std::vector<size_t>> f = polygons;
    state.ResumeTiming();
    CGAL::Polygon_mesh_processing::merge_duplicate_points_in_polygon_soup(p, f);
    vertices = p.size();
  }
  state.counters["vertices"] = double(vertices);
  rss.report(state);
}
BENCHMARK(BM_CgalMergeDuplicatePoints)->ArgName("set")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- Floor: a hash-grid weld ----------------------------------------------------

void BM_HashGridWeld(benchmark::State& state) {
  runWeld(state, [](benchmark::State& s, const Mesh& input, double tolerance) {
    s.PauseTiming();
    std::vector<V> coords = input.mVertexCoords;
    std::vector<MeshFace> faces = input.mFaces;
    s.ResumeTiming();
    std::vector<uint32_t> remap;
    const uint64_t merged = vrdbench::mergeWithHashGrid(coords, tolerance, remap);
    std::vector<V> kept(coords.size() - merged);
    for (size_t i = 0; i < coords.size(); ++i)
      kept[remap[i]] = coords[i];
    for (MeshFace& face : faces)
      for (uint32_t& v : face.mVertexIndices)
        v = remap[v];
    benchmark::DoNotOptimize(faces.data());
    return kept.size();
  });
}
BENCHMARK(BM_HashGridWeld)
    ->ArgNames({"set", "tolerance"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace
