//===- bench/occlusion/OcclusionGeometryBench.cpp - Occlusion geometry ----===//
//
// The geometry under the occlusion queries against CGAL in the same run:
//
// - BBoxOctree::query of 10^4 small boxes over 10^5 entries (a depth-5 tree
//   built once) against box_intersection_d of the same two sets, which sorts
//   them in every call, and the linear scan as the floor.
// - isPointInsideMesh on a closed box of 10092 triangles against
//   Side_of_triangle_mesh, its tree build included: one point per mesh and
//   10^3 points per mesh.
// - OBB::distance against Polytope_distance_d on 1000 random box pairs.
// - TriangleMesh::intersects of two nested icospheres of 1280 triangles each
//   (boxes overlap, surfaces do not) against
//   Polygon_mesh_processing::do_intersect of the two surfaces, and the plain
//   n·m loop the pruned search replaces.
//
// Counters: found (equal between peers where both count the same thing).
//
//===----------------------------------------------------------------------===//
#include "bench/occlusion/CgalOcclusionPeers.h"
#include "support/MeshFixtures.h"
#include "support/TriangleMeshFixtures.h"
#include "util/BBoxOctree.h"
#include "util/OBB.h"
#include "util/TriangleMesh.h"
#include "util/Triangulator.h"
#include "util/mesh/TrianglePairSearch.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

using namespace vrdbench;
using V = util::Vector3<double>;

// A box keeps its minima in elements 0 to 2 and its maxima in 3 to 5.
struct BoxSets {
  std::vector<util::BoundingBox> entries, queries;
};

// Built once from a fixed seed, so the octree, the scan and CGAL count pairs over identical boxes.
// The entries are drawn before the queries, so changing their number changes the queries as well.
const BoxSets& boxSets() {
  static const BoxSets sets = [] {
    BoxSets s;
    std::mt19937_64 rng(110);
    std::uniform_real_distribution<double> pos(-100.0, 100.0), small(0.1, 2.0), query(1.0, 5.0);
    // The distribution comes by non-const reference because drawing from it is not a const
    // operation.
    auto make = [&](std::uniform_real_distribution<double>& size) {
      util::BoundingBox b;
      for (int a = 0; a < 3; ++a) {
        b[a] = pos(rng);
        // The maximum is derived from the minimum, so no box is inverted. Entries can reach to 102
        // and queries to 105, beyond the range of the positions.
        b[a + 3] = b[a] + size(rng);
      }
      return b;
    };
    for (int i = 0; i < 100000; ++i)
      s.entries.push_back(make(small));
    for (int i = 0; i < 10000; ++i)
      s.queries.push_back(make(query));
    return s;
  }();
  return sets;
}

using BoxTree = util::BBoxOctree<uint32_t, double>;

// Each box must be covered by the tree before it is added, hence the order of the two calls: the
// tree starts small at the origin while the entries lie up to 102 away. The stored value is the
// entry's index.
void fill(BoxTree& tree, const BoxSets& sets) {
  for (uint32_t i = 0; i < sets.entries.size(); ++i) {
    tree.ensureContains(sets.entries[i]);
    tree.add(sets.entries[i], i);
  }
}

// Sums the hits of each query, which gives the number of overlapping pairs. The caller owns the
// result vector, so its storage is reused from query to query and from one iteration to the next.
size_t queryAll(const BoxTree& tree, const BoxSets& sets, std::vector<uint32_t>& found) {
  size_t total = 0;
  for (const auto& q : sets.queries) {
    // Without this, hits left from earlier queries could be counted again.
    found.clear();
    tree.query(q, found);
    total += found.size();
  }
  return total;
}

void BM_OctreeQuery(benchmark::State& state) {
  const BoxSets& sets = boxSets();
  BoxTree tree(5, V(0, 0, 0), 1.0);
  // The tree is filled before the timed loop, so this measures the queries alone.
  fill(tree, sets);
  std::vector<uint32_t> found;
  size_t total = 0;
  for (auto _ : state) {
    total = queryAll(tree, sets, found);
    benchmark::DoNotOptimize(total);
  }
  state.counters["found"] = double(total);
}
BENCHMARK(BM_OctreeQuery)->Unit(benchmark::kMillisecond);

void BM_OctreeBuildAndQuery(benchmark::State& state) {
  const BoxSets& sets = boxSets();
  std::vector<uint32_t> found;
  size_t total = 0;
  for (auto _ : state) {
    // Rebuilding in each iteration makes this the fairer match for CGAL, which also starts from
    // the bare boxes in every call.
    BoxTree tree(5, V(0, 0, 0), 1.0);
    fill(tree, sets);
    total = queryAll(tree, sets, found);
    benchmark::DoNotOptimize(total);
  }
  state.counters["found"] = double(total);
}
BENCHMARK(BM_OctreeBuildAndQuery)->Unit(benchmark::kMillisecond);

void BM_LinearScanQuery(benchmark::State& state) {
  const BoxSets& sets = boxSets();
  size_t total = 0;
  for (auto _ : state) {
    total = 0;
    for (const auto& q : sets.queries)
      for (const auto& e : sets.entries)
        total += util::boxesOverlap(q, e);
    benchmark::DoNotOptimize(total);
  }
  state.counters["found"] = double(total);
}
BENCHMARK(BM_LinearScanQuery)->Unit(benchmark::kMillisecond);

void BM_CgalBoxIntersection(benchmark::State& state) {
  const BoxSets& sets = boxSets();
  // The conversion to the peer's box type happens once, outside the timing.
  const std::vector<PeerBox> entries(sets.entries.begin(), sets.entries.end());
  const std::vector<PeerBox> queries(sets.queries.begin(), sets.queries.end());
  size_t total = 0;
  for (auto _ : state) {
    total = cgalBoxIntersections(entries, queries);
    benchmark::DoNotOptimize(total);
  }
  state.counters["found"] = double(total);
}
BENCHMARK(BM_CgalBoxIntersection)->Unit(benchmark::kMillisecond);

// One mesh in two forms: the TriangleMesh for our test, plain arrays for CGAL. queries and
// peerQueries hold the same points in the same order.
struct MeshInput {
  std::unique_ptr<util::TriangleMesh> mesh;
  std::vector<PeerPoint> points;
  std::vector<PeerTriangle> triangles;
  std::vector<V> queries;
  std::vector<PeerPoint> peerQueries;
};

const MeshInput& boxGrid() {
  static const MeshInput input = [] {
    MeshInput in;
    util::Triangulator triangulator;
    // The 10092 triangles come from 29: six sides of 29 * 29 squares with two triangles each, 6 *
    // 841 * 2.
    in.mesh = util::createTriangleMesh(triangulator, vrdtest::boxGridMesh(29), 0);
    in.points = vrdtest::pointArrays(*in.mesh->mPositions);
    in.triangles = vrdtest::triangleArrays(*in.mesh->mIndices);
    std::mt19937_64 rng(112);
    // The coordinates go 0.25 beyond the range from 0 to 1 at both ends, to get points on either
    // side of the surface.
    std::uniform_real_distribution<double> c(-0.25, 1.25);
    for (int i = 0; i < 1000; ++i)
      in.queries.emplace_back(c(rng), c(rng), c(rng));
    in.peerQueries = vrdtest::pointArrays(in.queries);
    return in;
  }();
  return input;
}

void BM_PointInsideMesh(benchmark::State& state) {
  const MeshInput& in = boxGrid();
  // There are 1000 query points and the loop does not check the bound, so an argument of the
  // benchmark must not exceed 1000.
  const size_t n = size_t(state.range(0));
  size_t inside = 0;
  for (auto _ : state) {
    inside = 0;
    for (size_t i = 0; i < n; ++i)
      inside += util::isPointInsideMesh(in.queries[i], *in.mesh);
    benchmark::DoNotOptimize(inside);
  }
  state.counters["found"] = double(inside);
  state.counters["triangles"] = double(in.triangles.size());
}
BENCHMARK(BM_PointInsideMesh)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_CgalSideOfTriangleMesh(benchmark::State& state) {
  const MeshInput& in = boxGrid();
  // Takes the same leading points as BM_PointInsideMesh, so the two found counters can be
  // compared. The limit of 1000 holds here too.
  const std::vector<PeerPoint> queries(in.peerQueries.begin(), in.peerQueries.begin() + state.range(0));
  size_t inside = 0;
  for (auto _ : state) {
    inside = cgalPointsInside(in.points, in.triangles, queries);
    benchmark::DoNotOptimize(inside);
  }
  state.counters["found"] = double(inside);
}
BENCHMARK(BM_CgalSideOfTriangleMesh)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Each box appears as a matrix for OBB and as eight corners for CGAL, both derived from the same
// transform.
struct BoxPair {
  util::Matrix<double> a, b;
  std::vector<PeerPoint> ca, cb;
};

// Four normal draws scaled to length one give a uniformly distributed rotation quaternion. The
// result is affine, with the edges in columns 0 to 2 and corner 0 in the translation.
util::Matrix<double> randomBoxTransform(std::mt19937_64& rng) {
  std::normal_distribution<double> g(0.0, 1.0);
  std::uniform_real_distribution<double> extent(0.1, 3.0), at(-4.0, 4.0);
  double w = g(rng), x = g(rng), y = g(rng), z = g(rng);
  const double n = std::sqrt(w * w + x * x + y * y + z * z);
  w /= n, x /= n, y /= n, z /= n;
  // The rotation, one matrix column per line. With w = z = 0.7071 and x = y = 0 the first line
  // gives (0, 1, 0): a quarter turn about z takes the x axis to the y axis.
  const double r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z),     2 * (x * z - w * y),
                       2 * (x * y - w * z),     1 - 2 * (x * x + z * z), 2 * (y * z + w * x),
                       2 * (x * z + w * y),     2 * (y * z - w * x),     1 - 2 * (x * x + y * y)};
  util::Matrix<double> m;
  for (int c = 0; c < 3; ++c) {
    const double e = extent(rng);
    for (int k = 0; k < 3; ++k)
      m[4 * c + k] = r[3 * c + k] * e;
    m[4 * c + 3] = 0.0;
  }
  m[12] = at(rng), m[13] = at(rng), m[14] = at(rng), m[15] = 1.0;
  return m;
}

// Adds the edge vectors picked by the bits of i to the translation. Corner 5, binary 101, is the
// translation plus columns 0 and 2.
std::vector<PeerPoint> boxCorners(const util::Matrix<double>& m) {
  std::vector<PeerPoint> out;
  for (int i = 0; i < 8; ++i) {
    const double a = i & 1, b = (i >> 1) & 1, c = (i >> 2) & 1;
    out.push_back({m[12] + a * m[0] + b * m[4] + c * m[8], m[13] + a * m[1] + b * m[5] + c * m[9],
                   m[14] + a * m[2] + b * m[6] + c * m[10]});
  }
  return out;
}

const std::vector<BoxPair>& boxPairs() {
  static const std::vector<BoxPair> pairs = [] {
    std::vector<BoxPair> out;
    std::mt19937_64 rng(111);
    for (int i = 0; i < 1000; ++i) {
      // Braces evaluate their elements from left to right, so a is drawn before b and the pairs
      // are reproducible.
      BoxPair p{randomBoxTransform(rng), randomBoxTransform(rng), {}, {}};
      p.ca = boxCorners(p.a);
      p.cb = boxCorners(p.b);
      out.push_back(p);
    }
    return out;
  }();
  return pairs;
}

// The found counter holds the sum of the distances here, not a count. Building both OBBs from
// their matrices is part of the timed work.
void BM_ObbDistance(benchmark::State& state) {
  const auto& pairs = boxPairs();
  double sum = 0;
  for (auto _ : state) {
    sum = 0;
    for (const BoxPair& p : pairs)
      sum += util::OBB<double>(p.a).distance(util::OBB<double>(p.b));
    benchmark::DoNotOptimize(sum);
  }
  state.counters["found"] = sum;
}
BENCHMARK(BM_ObbDistance)->Unit(benchmark::kMicrosecond);

void BM_CgalPolytopeDistance(benchmark::State& state) {
  const auto& pairs = boxPairs();
  double sum = 0;
  for (auto _ : state) {
    sum = 0;
    for (const BoxPair& p : pairs)
      sum += cgalPolytopeDistance(p.ca, p.cb);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["found"] = sum;
}
BENCHMARK(BM_CgalPolytopeDistance)->Unit(benchmark::kMicrosecond);

// outer owns its points and indices; the inner sphere stays as bare arrays because intersects
// takes it in that form. po and to describe the outer surface for CGAL, pi and ti the inner one.
struct NestedSpheres {
  std::unique_ptr<util::TriangleMesh> outer;
  std::vector<V> innerPoints;
  util::IndexList innerIndices;
  std::vector<PeerPoint> po, pi;
  std::vector<PeerTriangle> to, ti;
};

const NestedSpheres& nestedSpheres() {
  static const NestedSpheres input = [] {
    NestedSpheres n;
    // Level 3 gives 20 * 4^3 = 1280 triangles.
    const util::Mesh sphere = vrdtest::icosphereMesh(3);
    auto points = std::make_unique<util::TriangleMesh::Points>(sphere.mVertexCoords);
    auto indices = std::make_unique<util::IndexList>();
    for (const util::IndexList& f : vrdtest::cornersOf(sphere))
      indices->insert(indices->end(), f.begin(), f.end());
    for (const V& p : *points)
      n.innerPoints.push_back(V(p.z, p.x, p.y) * 0.6 + V(0.1, 0, 0));
    // The indices must be copied, and the inner points computed, before the next statement moves
    // both sources into the outer mesh.
    n.innerIndices = *indices;
    n.outer = std::make_unique<util::TriangleMesh>(std::move(points), nullptr, nullptr, std::move(indices), nullptr);
    n.po = vrdtest::pointArrays(*n.outer->mPositions);
    n.to = vrdtest::triangleArrays(*n.outer->mIndices);
    n.pi = vrdtest::pointArrays(n.innerPoints);
    n.ti = vrdtest::triangleArrays(n.innerIndices);
    return n;
  }();
  return input;
}

// The surfaces do not meet, so no early hit can end the search, and all 1280 * 1280 = 1638400
// pairs have to be ruled out.
void BM_MeshIntersects(benchmark::State& state) {
  const NestedSpheres& n = nestedSpheres();
  bool hit = false;
  for (auto _ : state) {
    hit = n.outer->intersects(n.innerPoints, n.innerIndices);
    benchmark::DoNotOptimize(hit);
  }
  state.counters["found"] = hit;
  state.counters["pairs"] = double(n.to.size() * n.ti.size());
}
BENCHMARK(BM_MeshIntersects)->Unit(benchmark::kMillisecond);

void BM_MeshIntersectsPlainLoop(benchmark::State& state) {
  const NestedSpheres& n = nestedSpheres();
  bool hit = false;
  for (auto _ : state) {
    // Gets the same four arrays as the pruned search, so the difference in time is what the
    // pruning saves.
    hit = util::anyTrianglePairMeetsPlain(*n.outer->mPositions, *n.outer->mIndices, n.innerPoints, n.innerIndices);
    benchmark::DoNotOptimize(hit);
  }
  state.counters["found"] = hit;
}
BENCHMARK(BM_MeshIntersectsPlainLoop)->Unit(benchmark::kMillisecond);

void BM_CgalDoIntersect(benchmark::State& state) {
  const NestedSpheres& n = nestedSpheres();
  bool hit = false;
  for (auto _ : state) {
    // CGAL builds both surface meshes inside the call, so their construction is timed in each
    // iteration.
    hit = cgalSurfacesIntersect(n.po, n.to, n.pi, n.ti);
    benchmark::DoNotOptimize(hit);
  }
  state.counters["found"] = hit;
}
BENCHMARK(BM_CgalDoIntersect)->Unit(benchmark::kMillisecond);

} // namespace
