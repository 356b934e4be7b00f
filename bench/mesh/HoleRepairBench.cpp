//===- bench/mesh/HoleRepairBench.cpp - Repairing many holes --------------===//
//
// util::Mesh::fixHoles on one outer 2000-gon with H small square holes laid
// out on a grid inside it (all legal, already facing against the outer
// face, so every run repeats the same work and leaves the mesh unchanged),
// on the octree path the repair picks and on the all-pairs path forced on.
// The peer does the same checks with GEOS on the same projected rings: the
// outer ring prepared, GEOSPreparedContainsProperly per hole, and the
// overlap test of each hole against the kept ones through a GEOSSTRtree
// (GEOSIntersects on the candidates); geometry creation included.
// Target: the octree path within 2 times GEOS.
//
//===----------------------------------------------------------------------===//
#include "util/meshrepair/HoleRepair.h"

#include "util/FaceMeasures.h"
#include "util/Mesh.h"

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

using util::Mesh;
using util::MeshFace;
using V = util::Vector3<double>;

constexpr uint32_t kOuterCorners = 2000;
constexpr double kRadius = 1000.0;

// The outer 2000-gon and H holes on a square grid inside its inner square.
std::unique_ptr<Mesh> holedMesh(uint32_t holes) {
  auto mesh = std::make_unique<Mesh>("holes");
  MeshFace outer;
  for (uint32_t i = 0; i < kOuterCorners; ++i) {
    const double a = 2.0 * M_PI * i / kOuterCorners;
    outer.mVertexIndices.push_back(i);
    mesh->mVertexCoords.push_back(V(kRadius * std::cos(a), kRadius * std::sin(a), 0));
  }
  outer.mNormal = V(0, 0, 1);
  mesh->mFaces.push_back(outer);
  mesh->mHoles.push_back(0);
  const uint32_t side = uint32_t(std::ceil(std::sqrt(double(holes))));
  const double cell = 1.4 * kRadius / side, size = 0.4 * cell;
  for (uint32_t h = 0; h < holes; ++h) {
    const double x = -0.7 * kRadius + cell * (h % side), y = -0.7 * kRadius + cell * (h / side);
    const uint32_t first = uint32_t(mesh->mVertexCoords.size());
    for (const auto& c : {std::make_pair(0.0, 0.0), {0.0, size}, {size, size}, {size, 0.0}}) // clockwise
      mesh->mVertexCoords.push_back(V(x + c.first, y + c.second, 0));
    MeshFace hole(util::IndexList{first, first + 1, first + 2, first + 3});
    hole.mNormal = V(0, 0, -1);
    mesh->mHoles.push_back(uint32_t(mesh->mFaces.size()));
    mesh->mFaces.push_back(hole);
  }
  mesh->mHoles.push_back(util::kNoIndex);
  return mesh;
}

const Mesh& cachedMesh(uint32_t holes) {
  static std::map<uint32_t, std::unique_ptr<Mesh>> meshes;
  auto& mesh = meshes[holes];
  if (!mesh)
    mesh = holedMesh(holes);
  return *mesh;
}

void runFixHoles(benchmark::State& state, int force) {
  Mesh mesh(cachedMesh(uint32_t(state.range(0))));
  util::HoleRepairTrace trace;
  trace.mForce = force;
  util::setHoleRepairTrace(&trace);
  uint64_t illegal = 0, removed = 0, inverted = 0;
  for (auto _ : state) {
    mesh.fixHoles(illegal, removed, inverted, false, true);
    benchmark::DoNotOptimize(removed);
  }
  util::setHoleRepairTrace(nullptr);
  if (removed + inverted + illegal != 0)
    state.SkipWithError("the fixture was not already repaired");
  state.counters["octreeGroups"] = double(trace.mOctreeGroups) / double(state.iterations());
}

void BM_FixHolesOctree(benchmark::State& state) {
  runFixHoles(state, 0);
}
void BM_FixHolesAllPairs(benchmark::State& state) {
  runFixHoles(state, 1);
}

GEOSGeometry* ring(GEOSContextHandle_t context, const Mesh& mesh, const MeshFace& face) {
  const uint32_t n = face.getCornerCount();
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(context, n + 1, 2);
  for (uint32_t i = 0; i <= n; ++i) {
    const V& p = mesh.mVertexCoords[face.mVertexIndices[i % n]];
    GEOSCoordSeq_setXY_r(context, seq, i, p.x, p.y);
  }
  return GEOSGeom_createPolygon_r(context, GEOSGeom_createLinearRing_r(context, seq), nullptr, 0);
}

void BM_GeosHoles(benchmark::State& state) {
  const Mesh& mesh = cachedMesh(uint32_t(state.range(0)));
  GEOSContextHandle_t context = GEOS_init_r();
  size_t kept = 0;
  for (auto _ : state) {
    GEOSGeometry* outer = ring(context, mesh, mesh.mFaces[0]);
    const GEOSPreparedGeometry* prepared = GEOSPrepare_r(context, outer);
    GEOSSTRtree* tree = GEOSSTRtree_create_r(context, 10);
    std::vector<GEOSGeometry*> holes;
    kept = 0;
    for (size_t f = 1; f < mesh.mFaces.size(); ++f) {
      GEOSGeometry* hole = ring(context, mesh, mesh.mFaces[f]);
      holes.push_back(hole);
      if (GEOSPreparedContainsProperly_r(context, prepared, hole) != 1)
        continue;
      struct Query {
        GEOSContextHandle_t context;
        GEOSGeometry* hole;
        bool hit;
      } query{context, hole, false};
      GEOSSTRtree_query_r(
          context, tree, hole,
          [](void* item, void* data) {
            auto* q = static_cast<Query*>(data);
            if (!q->hit && GEOSIntersects_r(q->context, q->hole, static_cast<GEOSGeometry*>(item)) == 1)
              q->hit = true;
          },
          &query);
      if (!query.hit) {
        GEOSSTRtree_insert_r(context, tree, hole, hole);
        ++kept;
      }
    }
    GEOSSTRtree_destroy_r(context, tree);
    GEOSPreparedGeom_destroy_r(context, prepared);
    GEOSGeom_destroy_r(context, outer);
    for (GEOSGeometry* hole : holes)
      GEOSGeom_destroy_r(context, hole);
  }
  GEOS_finish_r(context);
  if (kept != mesh.mFaces.size() - 1)
    state.SkipWithError("GEOS rejected a hole");
}

} // namespace

BENCHMARK(BM_FixHolesOctree)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FixHolesAllPairs)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosHoles)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
