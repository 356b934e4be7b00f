//===- bench/mesh/CleanupBench.cpp - The clean-up steps on large and hub meshes ===//
//
// 1. The content model's clean-up sequence (inconsistent faces, edge collapse
//    and zero angles alternating, hole repair, the normal count, compaction)
//    on a 1000 x 1000 quad grid, clean and with 1 % of its edges split 1e-4
//    from one end in both faces. Peer: CGAL's repair_polygon_soup on the same
//    soup; floor: building the edge-use map once. Target: within 1.5 times
//    CGAL.
// 2. removeDuplicateFaces (mode 2) on 1M quads of which 10 % repeat another
//    (rotated or reversed). Peer: CGAL's
//    merge_duplicate_polygons_in_polygon_soup. Target: within 1.5 times CGAL.
// 3. A hub: N triangles around one vertex (N = 10^3 to 10^5), through
//    removeDuplicateFaces with every triangle doubled, and through
//    removeZeroLengthEdges with half of the fan on a second centre 1e-4 away.
//    Hashed against the plain pairwise forms. Target: at most 15 times per
//    decade.
//
// Mesh copies made before each run are not timed. Freed memory stays in the
// heap and the large runs do their work once untimed first, so the figures
// are of warm iterations, not of first-touch page faults.
//
//===----------------------------------------------------------------------===//
#include "util/Mesh.h"
#include "util/MeshEdges.h"
#include "util/meshrepair/PairwiseSearch.h"

#include "bench/support/WarmHeap.h"
#include "tests/support/CleanupSequence.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/repair_polygon_soup.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

using util::IndexList;
using util::Mesh;
using util::MeshFace;
using V = util::Vector3<double>;
using Point = CGAL::Exact_predicates_inexact_constructions_kernel::Point_3;
using Polygons = std::vector<std::vector<std::size_t>>;

constexpr uint32_t kGridSide = 1000;

Mesh grid(uint32_t side) {
  std::vector<V> coords;
  coords.reserve(size_t(side + 1) * (side + 1));
  for (uint32_t j = 0; j <= side; ++j)
    for (uint32_t i = 0; i <= side; ++i)
      coords.emplace_back(i, j, 0);
  std::vector<MeshFace> faces;
  faces.reserve(size_t(side) * side);
  for (uint32_t j = 0; j < side; ++j)
    for (uint32_t i = 0; i < side; ++i) {
      const uint32_t v = j * (side + 1) + i;
      faces.emplace_back(IndexList{v, v + 1, v + side + 2, v + side + 1}, V(0, 0, 1));
    }
  return Mesh("grid", coords, faces);
}

// Splits 1 % of the horizontal inner edges 1e-4 from their left end, in
// both faces along them.
Mesh gridWithSlivers(uint32_t side) {
  Mesh mesh = grid(side);
  std::mt19937 random(7);
  for (uint32_t j = 1; j < side; ++j)
    for (uint32_t i = 0; i < side; ++i) {
      if (random() % 100 != 0)
        continue;
      const uint32_t a = j * (side + 1) + i;
      const uint32_t x = mesh.addVertex(mesh.mVertexCoords[a] + V(1e-4, 0, 0));
      IndexList& above = mesh.mFaces[j * side + i].mVertexIndices;       // a, a+1, ...
      IndexList& below = mesh.mFaces[(j - 1) * side + i].mVertexIndices; // ..., a+1, a
      above.insert(above.begin() + 1, x);
      below.insert(below.begin() + 3, x);
    }
  return mesh;
}

const Mesh& cached(int which) {
  static std::map<int, std::unique_ptr<Mesh>> meshes;
  auto& mesh = meshes[which];
  if (!mesh)
    mesh = std::make_unique<Mesh>(which == 0 ? grid(kGridSide) : gridWithSlivers(kGridSide));
  return *mesh;
}

void soupOf(const Mesh& mesh, std::vector<Point>& points, Polygons& polygons) {
  points.clear();
  polygons.clear();
  for (const V& p : mesh.mVertexCoords)
    points.emplace_back(p.x, p.y, p.z);
  for (const MeshFace& face : mesh.mFaces)
    polygons.emplace_back(face.mVertexIndices.begin(), face.mVertexIndices.end());
}

// The sequence and its peers run on the clean grid (0) and the one with 1 %
// slivers (1).
void onCleanAndSliveredGrids(benchmark::internal::Benchmark* b) {
  b->ArgName("slivers")->Arg(0)->Arg(1)->MinTime(3)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_ContentCleanup(benchmark::State& state) {
  const Mesh& source = cached(int(state.range(0)));
  {
    Mesh warmUp(source);
    vrdtest::runContentCleanupSequence(warmUp);
  }
  for (auto _ : state) {
    state.PauseTiming();
    Mesh mesh(source);
    state.ResumeTiming();
    vrdtest::runContentCleanupSequence(mesh);
    benchmark::DoNotOptimize(mesh.mFaces.data());
  }
}
BENCHMARK(BM_ContentCleanup)->Apply(onCleanAndSliveredGrids);

void BM_CgalRepairSoup(benchmark::State& state) {
  const Mesh& source = cached(int(state.range(0)));
  std::vector<Point> points;
  Polygons polygons;
  soupOf(source, points, polygons);
  CGAL::Polygon_mesh_processing::repair_polygon_soup(points, polygons);
  for (auto _ : state) {
    state.PauseTiming();
    soupOf(source, points, polygons);
    state.ResumeTiming();
    CGAL::Polygon_mesh_processing::repair_polygon_soup(points, polygons);
    benchmark::DoNotOptimize(polygons.data());
  }
}
BENCHMARK(BM_CgalRepairSoup)->Apply(onCleanAndSliveredGrids);

void BM_EdgeUseMapFloor(benchmark::State& state) {
  const Mesh& source = cached(int(state.range(0)));
  for (auto _ : state) {
    util::EdgeUseMap map = util::buildEdgeMap(source.mFaces);
    benchmark::DoNotOptimize(map.size());
  }
}
BENCHMARK(BM_EdgeUseMapFloor)->Apply(onCleanAndSliveredGrids);

// The grid with 10 % of its quads repeated at the end, rotated or reversed.
const Mesh& gridWithDuplicates() {
  static std::unique_ptr<Mesh> mesh;
  if (!mesh) {
    mesh = std::make_unique<Mesh>(grid(kGridSide));
    std::mt19937 random(11);
    const size_t n = mesh->mFaces.size();
    for (size_t f = 0; f < n; f += 10) {
      MeshFace copy = mesh->mFaces[f];
      if (random() % 2 == 0)
        copy.reverse();
      copy.rotateStart(random() % 4);
      mesh->mFaces.push_back(copy);
    }
  }
  return *mesh;
}

void BM_RemoveDuplicateFaces(benchmark::State& state) {
  const Mesh& source = gridWithDuplicates();
  Mesh(source).removeDuplicateFaces(2, false, nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    Mesh mesh(source);
    state.ResumeTiming();
    benchmark::DoNotOptimize(mesh.removeDuplicateFaces(2, false, nullptr));
  }
}
BENCHMARK(BM_RemoveDuplicateFaces)->MinTime(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CgalMergeDuplicatePolygons(benchmark::State& state) {
  const Mesh& source = gridWithDuplicates();
  std::vector<Point> points;
  Polygons polygons;
  soupOf(source, points, polygons);
  CGAL::Polygon_mesh_processing::merge_duplicate_polygons_in_polygon_soup(
      points, polygons, CGAL::parameters::require_same_orientation(false));
  for (auto _ : state) {
    state.PauseTiming();
    soupOf(source, points, polygons);
    state.ResumeTiming();
    benchmark::DoNotOptimize(CGAL::Polygon_mesh_processing::merge_duplicate_polygons_in_polygon_soup(
        points, polygons, CGAL::parameters::require_same_orientation(false)));
  }
}
BENCHMARK(BM_CgalMergeDuplicatePolygons)->MinTime(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// N triangles around vertex 0; with \p twoCentres every other one uses
// vertex 1, 1e-4 away, and one triangle joins the two centres. The rim grows
// with N so that its edges stay 0.01 long: only the hub edge is short (on a
// rim of radius 1 the rim edges fall below the collapse length from about
// 8000 triangles on, and the whole rim would collapse).
Mesh fan(uint32_t n, bool doubled, bool twoCentres) {
  std::vector<V> coords{{0, 0, 0}, {1e-4, 0, 0}};
  std::vector<MeshFace> faces;
  const double radius = std::max(1.0, 0.01 * n / 6.283185307179586);
  for (uint32_t k = 0; k < n; ++k) {
    const double a = k * 6.283185307179586 / n;
    coords.emplace_back(radius * std::cos(a), radius * std::sin(a), 0);
  }
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t centre = twoCentres ? k % 2 : 0;
    faces.emplace_back(IndexList{centre, 2 + k, 2 + (k + 1) % n}, V(0, 0, 1));
    if (doubled)
      faces.emplace_back(IndexList{2 + k, 2 + (k + 1) % n, centre}, V(0, 0, 1));
  }
  if (twoCentres)
    faces.emplace_back(IndexList{0, 1, 2}, V(0, 0, 1));
  return Mesh("fan", coords, faces);
}

uint64_t duplicateFaces(Mesh& mesh) {
  return mesh.removeDuplicateFaces(2, false, nullptr);
}
uint64_t zeroLengthEdges(Mesh& mesh) {
  return mesh.removeZeroLengthEdges(8e-4);
}

// The hub through \p step, hashed or pairwise; \p twoCentres as for fan().
template <uint64_t (*Step)(Mesh&), bool TwoCentres, bool Pairwise> void BM_Hub(benchmark::State& state) {
  const Mesh source = fan(uint32_t(state.range(0)), !TwoCentres, TwoCentres);
  util::setPairwiseSearch(Pairwise);
  {
    Mesh warmUp(source);
    Step(warmUp);
  }
  for (auto _ : state) {
    state.PauseTiming();
    Mesh mesh(source);
    state.ResumeTiming();
    benchmark::DoNotOptimize(Step(mesh));
  }
  util::setPairwiseSearch(false);
}

// Hubs of 1k, 10k, ... faces up to \p Largest (the pairwise forms stop
// sooner: they are quadratic), timed in real milliseconds.
template <int64_t Largest> void hubSizes(benchmark::internal::Benchmark* b) {
  b->RangeMultiplier(10)->Range(1000, Largest)->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK_TEMPLATE(BM_Hub, duplicateFaces, false, false)->Name("BM_HubDuplicateFaces")->Apply(hubSizes<100000>);
BENCHMARK_TEMPLATE(BM_Hub, duplicateFaces, false, true)->Name("BM_HubDuplicateFacesPairwise")->Apply(hubSizes<10000>);
BENCHMARK_TEMPLATE(BM_Hub, zeroLengthEdges, true, false)->Name("BM_HubZeroLengthEdges")->Apply(hubSizes<100000>);
BENCHMARK_TEMPLATE(BM_Hub, zeroLengthEdges, true, true)->Name("BM_HubZeroLengthEdgesPairwise")->Apply(hubSizes<10000>);

} // namespace
