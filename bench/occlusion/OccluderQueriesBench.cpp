//===- bench/occlusion/OccluderQueriesBench.cpp - Occluder queries --------===//
//
// The inter-shape occluder's mesh queries and registration in one run:
//
// - 10^4 inside and overlaps queries with closed query boxes against 10^3
//   registered shapes (100 trees of 10 boxes, sparse): the octree path, the
//   loop over all records with the same per-record code (the speed-up is
//   quoted against it), and CGAL with an AABB tree built once per occluder
//   mesh (Side_of_triangle_mesh and Polygon_mesh_processing::do_intersect).
// - Registering the 100 trees against the bare triangulation of their
//   meshes.
//
// Counters: found (how many queries answered true; equal between the
// octree path and the loop).
//
//===----------------------------------------------------------------------===//
#include "bench/occlusion/CgalOccluderPeer.h"
#include "core/occlusion/InterOccluder.h"
#include "core/occlusion/OccluderQueries.h"

#include "util/BBoxOctree.h"
#include "util/GeometryUtils.h"
#include "util/Triangulator.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using V = util::Vector3<double>;
using M = util::Matrix<double>;
namespace oq = occluder_queries;

// The per-shape vectors of Scene are flat: shape k of tree t sits at t * kTreeSize + k, so shape 7
// of tree 3 is element 37. scene() fills them in that order and registerTrees reads them back with
// the same formula.
constexpr int kTrees = 100;
constexpr int kTreeSize = 10;
constexpr int kQueries = 10000;
// The float literal is widened, so the value is about 0.00100000005 and not the double nearest to
// 0.001.
const double kTolerance = static_cast<double>(0.001f);

// Builds a unit cube whose corner k takes x from bit 0, y from bit 1 and z from bit 2, so corner 5
// is (1, 0, 1). The six quads are wound counterclockwise seen from outside, and the face normals
// are computed only once the faces are in place.
util::Mesh cubeMesh() {
  std::vector<V> coords;
  for (int k = 0; k < 8; ++k)
    coords.emplace_back(k & 1, (k >> 1) & 1, (k >> 2) & 1);
  std::vector<util::MeshFace> faces;
  for (const util::IndexList& q :
       std::vector<util::IndexList>{{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}})
    faces.emplace_back(q);
  util::Mesh mesh("cube", coords, faces);
  mesh.updateFaceNormals();
  return mesh;
}

// The quads of cubeMesh in the same order, each cut along the diagonal from its first to its third
// corner: 0, 2, 3, 1 becomes (0, 2, 3) and (0, 3, 1). The indices rely on the bit numbering of the
// corners, so a change there must be made in cubeMesh and surfaceOf too.
const util::IndexList kCubeTriangles{0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                     2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};

// One set of input for all the benchmarks here. mMeshes, mLocal, mWorld and mPeerOccluders run in
// parallel by shape, and mQueries and mPeerQueries by query.
struct Scene {
  std::vector<util::Mesh> mMeshes; // one per shape
  std::vector<V> mOrigins;         // one per tree
  std::vector<M> mLocal;           // per shape, in its tree's frame
  std::vector<M> mWorld;           // per shape
  std::vector<std::unique_ptr<util::TriangleMesh>> mQueries;
  // Corners already in world coordinates, so the CGAL side needs no transforms.
  std::vector<vrdbench::PeerSurface> mPeerQueries, mPeerOccluders;
};

// Maps the unit cube to a rotated box with edges of 0.5 to 2. Corner 0 lands on the translation,
// so the box turns about that corner and can reach past the range from 0 to extent.
M randomBox(std::mt19937_64& rng, double extent) {
  std::uniform_real_distribution<double> angle(-180, 180), size(0.5, 2.0), place(0, extent);
  M rotation, scale, out;
  util::rotationMatrixXYZ(rotation, angle(rng), angle(rng), angle(rng));
  scale[0] = size(rng), scale[5] = size(rng), scale[10] = size(rng);
  util::multiplyMatrix4(out, rotation, scale);
  out[12] = place(rng), out[13] = place(rng), out[14] = place(rng);
  return out;
}

// Emits the corners in cubeMesh's bit order, which is what lets kCubeTriangles index them.
vrdbench::PeerSurface surfaceOf(const M& box) {
  vrdbench::PeerSurface s;
  for (int k = 0; k < 8; ++k) {
    V p;
    box.transformPoint(p, V(k & 1, (k >> 1) & 1, (k >> 2) & 1));
    s.mPoints.push_back({p.x, p.y, p.z});
  }
  for (size_t t = 0; t < kCubeTriangles.size(); t += 3)
    s.mTriangles.push_back({kCubeTriangles[t], kCubeTriangles[t + 1], kCubeTriangles[t + 2]});
  return s;
}

// Built on the first call and then shared. The seed is fixed and one generator feeds everything,
// so adding or moving a draw changes all the shapes and queries after it.
const Scene& scene() {
  static const Scene s = [] {
    Scene out;
    std::mt19937_64 rng(134);
    std::uniform_real_distribution<double> place(0, 1000), unit(0, 1);
    for (int t = 0; t < kTrees; ++t) {
      out.mOrigins.emplace_back(place(rng), place(rng), place(rng));
      for (int k = 0; k < kTreeSize; ++k) {
        out.mMeshes.push_back(cubeMesh());
        out.mLocal.push_back(randomBox(rng, 20.0));
        // Local boxes start within 20 of their tree's origin along each axis, while the origins
        // spread over 1000, which keeps the trees sparse.
        out.mWorld.push_back(oq::translatedBy(out.mOrigins.back(), out.mLocal.back()));
        out.mPeerOccluders.push_back(surfaceOf(out.mWorld.back()));
      }
    }
    for (int q = 0; q < kQueries; ++q) {
      M box;
      if (unit(rng) < 0.5) {
        // Within a registered box.
        M inner;
        // Maps the unit cube to 0.1 to 0.9 on each axis. On the shortest possible edge, 0.5, that
        // leaves a gap of 0.05, far more than kTolerance, so the query lies clearly inside its
        // box.
        inner[0] = inner[5] = inner[10] = 0.8;
        inner[12] = inner[13] = inner[14] = 0.1;
        // The inner matrix applies first, in the registered box's own unit coordinates, and the
        // world placement second.
        util::multiplyMatrix4(box, out.mWorld[size_t(rng() % out.mWorld.size())], inner);
      } else {
        box = randomBox(rng, 1000.0);
      }
      out.mPeerQueries.push_back(surfaceOf(box));
      auto positions = std::make_unique<util::TriangleMesh::Points>();
      for (const auto& p : out.mPeerQueries.back().mPoints)
        positions->emplace_back(p[0], p[1], p[2]);
      out.mQueries.push_back(std::make_unique<util::TriangleMesh>(
          std::move(positions), nullptr, nullptr, std::make_unique<util::IndexList>(kCubeTriangles), nullptr));
    }
    return out;
  }();
  return s;
}

// Returns the result of the last registration, which gives BM_RegisterTrees a value to keep alive.
uint64_t registerTrees(InterOccluder& occluder, const Scene& s) {
  uint64_t last = 0;
  for (int t = 0; t < kTrees; ++t) {
    InterOccluder::MeshLists meshes;
    InterOccluder::Transforms transforms;
    for (int k = 0; k < kTreeSize; ++k) {
      // Each shape gets a list of one mesh, given as a pointer into the scene; the scene is static
      // and its vectors no longer grow, so the pointer stays valid.
      meshes.push_back({&s.mMeshes[size_t(t * kTreeSize + k)]});
      transforms.push_back(s.mLocal[size_t(t * kTreeSize + k)]);
    }
    last = occluder.addShapeTree(meshes, transforms, transforms, std::vector<double>(kTreeSize, 0.0),
                                 std::vector<Occluder::Label>(kTreeSize), s.mOrigins[size_t(t)], "tree");
  }
  return last;
}

// The octree and the loop benchmarks share this one instance and so search the same records. It is
// never deleted and lives until the process ends.
InterOccluder& filledOccluder() {
  static InterOccluder* occluder = [] {
    auto* o = new InterOccluder();
    registerTrees(*o, scene());
    return o;
  }();
  return *occluder;
}

void BM_OctreeInsideOverlaps(benchmark::State& state) {
  const Scene& s = scene();
  const InterOccluder& occluder = filledOccluder();
  const V origin;
  int64_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const auto& q : s.mQueries) {
      // Each query can add one here and one for overlaps, so found is at most 20000.
      found += occluder.inside(*q, origin, kTolerance, 0, Occluder::emptyLabel());
      found += occluder.overlaps(*q, true, origin, kTolerance, 0, Occluder::emptyLabel());
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = double(found);
}
BENCHMARK(BM_OctreeInsideOverlaps)->Unit(benchmark::kMillisecond);

// Every record, its box compared with the query's, then the same per-record
// tests: what the two octree levels save.
void BM_LoopInsideOverlaps(benchmark::State& state) {
  const Scene& s = scene();
  const InterOccluder& occluder = filledOccluder();
  struct Record {
    const oq::MeshPairs* mMeshes;
    M mPlacement;
    util::BoundingBox mBox;
  };
  // The records are prepared before the timed loop, so the loop's figure holds only the searching.
  std::vector<Record> records;
  for (const auto& tree : occluder.getShapeTrees())
    for (const auto& shape : tree.second->mShapes) {
      Record r{&shape->mMeshes, oq::translatedBy(tree.second->mOrigin, shape->mTransform), oq::emptyBox()};
      // Grows the box over the placed vertices of the shape's first mesh, which is its only one as
      // registerTrees sets it up.
      for (const V& p : *shape->mMeshes[0].first->mPositions) {
        V w;
        r.mPlacement.transformPoint(w, p);
        for (size_t a = 0; a < 3; ++a) {
          r.mBox[a] = std::min(r.mBox[a], w[a]);
          r.mBox[a + 3] = std::max(r.mBox[a + 3], w[a]);
        }
      }
      records.push_back(r);
    }
  int64_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const auto& q : s.mQueries) {
      // The box for the inside test is widened by 0.001001, the tolerance plus a small margin, so
      // that the box comparison leaves room for the tolerance given to shapeHolds. The overlap
      // test uses the plain box.
      const util::BoundingBox grown = oq::queryBox(*q, V(), kTolerance + 1e-6), plain = oq::queryBox(*q, V(), 0.0);
      for (const Record& r : records)
        if (util::boxesOverlap(grown, r.mBox) && oq::shapeHolds(*q, *r.mMeshes, r.mPlacement, kTolerance)) {
          ++found;
          // Stopping at the first match counts queries and not matching records, as the octree
          // path does.
          break;
        }
      for (const Record& r : records)
        if (util::boxesOverlap(plain, r.mBox) && oq::shapeOverlaps(*q, true, *r.mMeshes, r.mPlacement, kTolerance)) {
          ++found;
          break;
        }
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = double(found);
}
BENCHMARK(BM_LoopInsideOverlaps)->Unit(benchmark::kMillisecond);

void BM_CgalInsideOverlaps(benchmark::State& state) {
  const Scene& s = scene();
  // Static because the library may call this function several times while it settles the iteration
  // count; the trees are built once and stay out of the timing.
  static const vrdbench::CgalOccluderPeer peer(s.mPeerOccluders);
  int64_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const auto& q : s.mPeerQueries) {
      // No tolerance is passed, so this count need not equal that of the other two.
      found += peer.inside(q);
      found += peer.overlaps(q);
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = double(found);
}
BENCHMARK(BM_CgalInsideOverlaps)->Unit(benchmark::kMillisecond);

void BM_RegisterTrees(benchmark::State& state) {
  const Scene& s = scene();
  for (auto _ : state) {
    // A fresh occluder for each iteration, so its construction and destruction are timed along
    // with the 100 registrations.
    InterOccluder occluder;
    benchmark::DoNotOptimize(registerTrees(occluder, s));
  }
}
BENCHMARK(BM_RegisterTrees)->Unit(benchmark::kMillisecond);

void BM_BareTriangulation(benchmark::State& state) {
  const Scene& s = scene();
  // One triangulator serves all 1000 meshes, while each resulting mesh is freed within the timed
  // loop.
  util::Triangulator triangulator;
  for (auto _ : state)
    for (const util::Mesh& mesh : s.mMeshes)
      benchmark::DoNotOptimize(util::createTriangleMesh(triangulator, mesh, 0));
}
BENCHMARK(BM_BareTriangulation)->Unit(benchmark::kMillisecond);

} // namespace
