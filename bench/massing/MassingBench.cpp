//===- bench/massing/MassingBench.cpp - Skeleton offsets against CGAL -----===//
//
// createOffsetMesh, shrink and grow, on random stars with and without holes,
// against CGAL's offset of the same rings; the toolbox's offset, skeleton and
// convex part against the CGAL calls they stand on; createSkeletonRoof, hip
// and gable, against CGAL's interior skeleton of the same ring, its floor;
// createEnvelope at 45 degrees against the same skeleton, the nearest
// construction of the same surface.
// Each pair runs the same input in the same process: compare the pairs'
// times.
//
//===----------------------------------------------------------------------===//
#include "CgalMassingPeer.h"

#include "CoreToolbox/PolygonOps.h"
#include "util/FaceHoleMap.h"
#include "util/envelope/Envelope.h"
#include "util/skeleton/OffsetMesh.h"
#include "util/skeleton/SkeletonRoof.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

constexpr double kPi = 3.141592653589793;

/// A star of \p n corners, radius 100, corner radii 40 to 100, and \p holes
/// small squares (clockwise) on a circle of radius 20.
struct Star {
  cgal::Ring mOuter;
  std::vector<cgal::Ring> mHoles;
  util::Mesh mMesh{"star"};
  // The outline alone, as three floats per corner: x, a constant 1, then y. Corner i starts at 3 *
  // i, and floatRing and the toolbox benchmarks rely on that stride.
  std::vector<float> mXZ;
};

// The seed depends only on the two arguments, so both benchmarks of a pair build the same star:
// 100 corners with 10 holes seed with 3110 in each.
Star makeStar(size_t n, size_t holes) {
  std::mt19937_64 engine(n * 31 + holes);
  auto uniform = [&](double lo, double hi) {
    // The shift keeps the top 53 bits, as many as a double holds exactly, and the factor is 1 /
    // 2^53, so the fraction lies in [0, 1). Doing this by hand keeps the sequence the same across
    // standard libraries, whose distributions may differ.
    return lo + (hi - lo) * (static_cast<double>(engine() >> 11) * (1.0 / 9007199254740992.0));
  };
  Star s;
  for (size_t i = 0; i < n; ++i) {
    // Each corner stays inside its own sector, so the angles strictly increase and the outline
    // runs counter-clockwise without crossing itself. With 100 corners a sector is 3.6 degrees,
    // and corner 0 falls between 0.72 and 2.88.
    const double a = (static_cast<double>(i) + uniform(0.2, 0.8)) * 2.0 * kPi / static_cast<double>(n);
    const double r = uniform(40.0, 100.0);
    s.mOuter.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  for (size_t h = 0; h < holes; ++h) {
    const double a = 2.0 * kPi * static_cast<double>(h) / static_cast<double>(holes);
    // A square reaches at most 20 + 2 * sqrt(2), about 22.8, from the centre, which keeps it
    // inside the corner radii of 40 and more. Ten holes have centres about 12.4 apart, so they
    // don't touch.
    const double cx = 20.0 * std::cos(a), cy = 20.0 * std::sin(a);
    s.mHoles.push_back({{cx - 2, cy - 2}, {cx - 2, cy + 2}, {cx + 2, cy + 2}, {cx + 2, cy - 2}});
  }
  std::vector<util::Vector3<double>> coords;
  std::vector<util::MeshFace> faces;
  util::IndexList holeList;
  // Appends a ring as one face with vertices of its own. The index is read from the size of coords
  // before the point is added, so the two stay in step.
  auto add = [&](const cgal::Ring& ring) {
    util::IndexList corners;
    for (const auto& p : ring) {
      corners.push_back(static_cast<uint32_t>(coords.size()));
      coords.emplace_back(p.x, p.y, 0.0);
    }
    faces.emplace_back(corners);
  };
  add(s.mOuter);
  // Face 0 is the outline and the holes follow as faces 1, 2 and so on. The list names the outline
  // first, then its holes, then the end mark: two holes give 0, 1, 2, kNoIndex, and no holes leave
  // it empty.
  for (const cgal::Ring& hole : s.mHoles) {
    if (holeList.empty())
      holeList.push_back(0);
    // Read before add, while the size of faces is still the index the hole is about to get.
    holeList.push_back(static_cast<uint32_t>(faces.size()));
    add(hole);
  }
  if (!holeList.empty())
    holeList.push_back(util::kNoIndex);
  s.mMesh = util::Mesh("star", coords, faces, holeList);
  for (const auto& p : s.mOuter)
    s.mXZ.insert(s.mXZ.end(), {static_cast<float>(p.x), 1.0f, static_cast<float>(p.y)});
  return s;
}

/// The outline as the toolbox sees it: rounded to single precision.
cgal::Ring floatRing(const Star& s) {
  cgal::Ring rounded;
  // Slots 0 and 2 of each triple hold the plane coordinates; the constant in slot 1 is skipped.
  // Corner 2, for example, comes from entries 6 and 8.
  for (size_t i = 0; i < s.mOuter.size(); ++i)
    rounded.emplace_back(s.mXZ[3 * i], s.mXZ[3 * i + 2]);
  return rounded;
}

/// The distance: 5 inward (-5) or outward (5).
double distanceOf(const benchmark::State& state) {
  return state.range(2) == 0 ? -5.0 : 5.0;
}

void BM_CreateOffsetMesh(benchmark::State& state) {
  const Star s = makeStar(static_cast<size_t>(state.range(0)), static_cast<size_t>(state.range(1)));
  const util::FaceHoleMap holes(s.mMesh.mHoles);
  const double d = distanceOf(state);
  // Star and hole map are built before the loop, so only the offset of face 0 is timed.
  for (auto _ : state)
    benchmark::DoNotOptimize(cgal::createOffsetMesh(s.mMesh, holes, 0, d));
}

// The timed call also converts the rings into CGAL polygons, since offsetWithHoles does that on
// every call.
void BM_CgalOffsetWithHoles(benchmark::State& state) {
  const Star s = makeStar(static_cast<size_t>(state.range(0)), static_cast<size_t>(state.range(1)));
  const double d = distanceOf(state);
  for (auto _ : state)
    benchmark::DoNotOptimize(massing_peer::offsetWithHoles(s.mOuter, s.mHoles, d));
}

// Twelve runs, from three sizes, two hole counts and two directions. The order of the arguments is
// fixed by their readers: makeStar takes the first two and distanceOf the third.
void offsetArgs(benchmark::internal::Benchmark* b) {
  for (int64_t n : {100, 1000, 10000})
    for (int64_t holes : {0, 10})
      for (int64_t grow : {0, 1})
        b->Args({n, holes, grow});
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_CreateOffsetMesh)->Apply(offsetArgs);
BENCHMARK(BM_CgalOffsetWithHoles)->Apply(offsetArgs);

void BM_ToolboxComputeOffset(benchmark::State& state) {
  const Star s = makeStar(static_cast<size_t>(state.range(0)), 0);
  // The result is released inside the loop, so memory stays level over many iterations and the
  // release is part of the measured time.
  for (auto _ : state)
    CoreToolbox::PolygonOps::deleteVector(CoreToolbox::PolygonOps::computeOffset(5.0f, s.mXZ.data(), s.mOuter.size()));
}

void BM_CgalInteriorOffsetPolygons(benchmark::State& state) {
  const Star s = makeStar(static_cast<size_t>(state.range(0)), 0);
  // Rounding happens once, outside the timing, and gives CGAL the same single-precision corners
  // the toolbox reads.
  const cgal::Ring rounded = floatRing(s);
  for (auto _ : state)
    benchmark::DoNotOptimize(massing_peer::interiorOffsetPolygons(rounded, 5.0));
}

void BM_ToolboxComputeSkeleton(benchmark::State& state) {
  Star s = makeStar(static_cast<size_t>(state.range(0)), 0);
  // The toolbox reads the ring backwards: hand it clockwise.
  std::vector<float> clockwise;
  // Testing before the decrement lets an unsigned index count down to 0 without wrapping: three
  // corners are visited as 2, 1, 0.
  for (size_t i = s.mOuter.size(); i-- > 0;)
    clockwise.insert(clockwise.end(), {s.mXZ[3 * i], 1.0f, s.mXZ[3 * i + 2]});
  for (auto _ : state)
    CoreToolbox::PolygonOps::deleteVector(CoreToolbox::PolygonOps::computeSkeleton(clockwise.data(), s.mOuter.size()));
}

void BM_CgalInteriorSkeleton(benchmark::State& state) {
  const Star s = makeStar(static_cast<size_t>(state.range(0)), 0);
  // Stays counter-clockwise, as CGAL requires, although the toolbox side gets the same corners
  // reversed.
  const cgal::Ring rounded = floatRing(s);
  for (auto _ : state)
    benchmark::DoNotOptimize(massing_peer::interiorSkeletonFaces(rounded));
}

void BM_ToolboxConvexify(benchmark::State& state) {
  const Star s = makeStar(static_cast<size_t>(state.range(0)), 0);
  // Two floats per corner here, not the triples of mXZ.
  std::vector<float> xy;
  for (const auto& p : s.mOuter)
    xy.insert(xy.end(), {static_cast<float>(p.x), static_cast<float>(p.y)});
  for (auto _ : state)
    CoreToolbox::PolygonOps::deleteVector(CoreToolbox::PolygonOps::convexify(xy.data(), s.mOuter.size()));
}

void BM_CgalApproxConvexLargestPart(benchmark::State& state) {
  const Star s = makeStar(static_cast<size_t>(state.range(0)), 0);
  cgal::Ring rounded;
  for (const auto& p : s.mOuter)
    rounded.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
  for (auto _ : state)
    benchmark::DoNotOptimize(massing_peer::largestApproxConvexPart(rounded));
}

void BM_CreateSkeletonRoof(benchmark::State& state) {
  const Star s = makeStar(static_cast<size_t>(state.range(0)), 0);
  const util::FaceHoleMap holes(s.mMesh.mHoles);
  const auto type = state.range(1) == 0 ? cgal::RoofType::Hip : cgal::RoofType::Gable;
  std::vector<uint64_t> walls;
  for (auto _ : state)
    benchmark::DoNotOptimize(cgal::createSkeletonRoof(s.mMesh, holes, 0, type, 45.0, false, 0.0, 0.0, walls));
}

void BM_CgalRoofSkeleton(benchmark::State& state) {
  const Star s = makeStar(static_cast<size_t>(state.range(0)), 0);
  // The kernel hands CGAL the ring from corner 1 on.
  cgal::Ring ring(s.mOuter.begin() + 1, s.mOuter.end());
  // The first corner moves to the end, so corners 0, 1, 2, 3 become 1, 2, 3, 0: the same polygon
  // and winding, with another start.
  ring.push_back(s.mOuter.front());
  for (auto _ : state)
    benchmark::DoNotOptimize(massing_peer::interiorSkeletonFaces(ring));
}

void roofArgs(benchmark::internal::Benchmark* b) {
  for (int64_t n : {100, 1000, 10000})
    for (int64_t gable : {0, 1})
      b->Args({n, gable});
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_CreateSkeletonRoof)->Apply(roofArgs);
// The skeleton has no hip or gable choice, so one run per size serves as the floor for both roof
// types.
BENCHMARK(BM_CgalRoofSkeleton)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ToolboxComputeOffset)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalInteriorOffsetPolygons)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToolboxComputeSkeleton)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalInteriorSkeleton)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToolboxConvexify)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalApproxConvexLargestPart)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

/// The envelope of a star (argument n) or, for 0, of the 10 x 10 square
/// with vertical sides up to 50 (three levels), every slope 45 otherwise.
void BM_CreateEnvelope(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  // For 0 the four-corner star is only a start: outline and mesh are replaced below, while mXZ
  // keeps the star's values and isn't read here.
  Star s = makeStar(n == 0 ? 4 : n, 0);
  if (n == 0) {
    s.mOuter = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    s.mMesh = util::Mesh("box", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
                         std::vector<util::MeshFace>{util::MeshFace(util::IndexList{0, 1, 2, 3})});
  }
  // Has to follow the swap of the mesh, because the normal of face 0 is passed to createEnvelope.
  s.mMesh.updateFaceNormals();
  const size_t corners = s.mMesh.mFaces[0].getCornerCount();
  // At 45 degrees height grows as fast as the distance from an edge, so a limit of 1000 lies far
  // above a star of radius 100. The vertical sides of the square do run up to their limit of 50.
  const double angle = n == 0 ? 90.0 : 45.0;
  const double maxHeight = n == 0 ? 50.0 : 1000.0;
  std::vector<util::EnvelopeHeightGroup> groups(1);
  groups[0].mAngles = {angle};
  // One slot per corner of the face, counted after the square has replaced the star: 4 for
  // argument 0, otherwise n.
  const std::vector<uint32_t> slots(corners, 0);
  const util::FaceHoleMap holes(s.mMesh.mHoles);
  const util::EnvelopeTagLists tags;
  for (auto _ : state) {
    // A fresh string for each call keeps warnings from piling up across iterations.
    std::wstring warnings;
    benchmark::DoNotOptimize(util::createEnvelope(s.mMesh, 0, holes, maxHeight, groups, {0.0}, {angle}, slots,
                                                  s.mMesh.mFaces[0].mNormal, tags, &warnings));
  }
}

void BM_CgalEnvelopeSkeleton(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  Star s = makeStar(n == 0 ? 4 : n, 0);
  // Only the outline needs replacing, since the skeleton call never reads the mesh.
  if (n == 0)
    s.mOuter = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  for (auto _ : state)
    benchmark::DoNotOptimize(massing_peer::interiorSkeletonFaces(s.mOuter));
}

BENCHMARK(BM_CreateEnvelope)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalEnvelopeSkeleton)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
