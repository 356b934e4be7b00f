//===- bench/boolean/FaceTriangulationBench.cpp - Faces into triangles ----===//
//
// BoolMesh::triangulateFaces over 10^4 faces of about 50 corners (a star
// of 40 corners, a hole of 6 and an interior curve of 3 points, 2
// segments), against the bare CGAL constrained triangulation with the same
// domain marking on the same projected rings and constraints: the ratio is
// the stand-in's and the structure's overhead (projection, ordering, face
// records and edge links). Items are faces.
//
//===----------------------------------------------------------------------===//
#include "bench/boolean/CgalFaceTriangulationPeer.h"
#include "util/FaceMeasures.h"
#include "util/Mesh.h"
#include "util/boolean/BoolMesh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr uint32_t kFaces = 10000;
constexpr double kPi = 3.14159265358979323846;

struct Prepared {
  util::BoolMesh mesh;
  std::vector<vrdbench::PlanarFace> planar;
};

// Star-shaped rings around the origin, radii r0..r1 of R = 0.1 (model
// units), on the integer grid of the scaled coordinates.
void addRing(std::mt19937& rng, std::vector<util::Vector3<double>>& coords, util::IndexList& corners, int n, double r0,
             double r1, bool clockwise, double offset) {
  std::uniform_real_distribution<double> radius(r0, r1);
  for (int k = 0; k < n; ++k) {
    const double a = 2 * kPi * (clockwise ? n - k : k) / n;
    const double r = radius(rng) * 1e5;
    corners.push_back(uint32_t(coords.size()));
    coords.emplace_back((std::round(r * std::cos(a)) + offset) * 1e-6, std::round(r * std::sin(a)) * 1e-6, 0.0);
  }
}

Prepared prepare() {
  std::mt19937 rng(50);
  std::vector<util::Vector3<double>> coords;
  std::vector<util::MeshFace> faces;
  util::IndexList holes;
  for (uint32_t f = 0; f < kFaces; ++f) {
    const double offset = 3e5 * f;
    util::IndexList outer, hole;
    addRing(rng, coords, outer, 40, 0.6, 1.0, false, offset);
    addRing(rng, coords, hole, 6, 0.1, 0.2, true, offset);
    holes.push_back(uint32_t(faces.size()));
    holes.push_back(uint32_t(faces.size() + 1));
    holes.push_back(util::kNoIndex);
    faces.emplace_back(outer);
    faces.emplace_back(hole);
  }
  util::Mesh mesh("bench", coords, faces, holes);
  mesh.updateFaceNormals();
  Prepared out{util::BoolMesh(mesh, 0), {}};
  util::BoolMesh& bm = out.mesh;
  std::vector<util::BooleanIntersectionPoint> points;
  std::vector<util::BooleanIntersectionSegment> segments;
  std::uniform_real_distribution<double> angle(0, 2 * kPi);
  for (uint32_t f = 0; f < bm.mFaces.size(); ++f) {
    bm.mFaces[f].mCandidate = true;
    const double a = angle(rng);
    for (int k = 0; k < 3; ++k) {
      util::BooleanIntersectionPoint p;
      p.mKind[0] = util::kBooleanFace;
      p.mElement[0] = f;
      p.mPosition = {std::round(0.4e5 * std::cos(a + 0.3 * k)) + 3e5 * f, std::round(0.4e5 * std::sin(a + 0.3 * k)),
                     0.0};
      points.push_back(p);
      bm.attachPoint(util::kBooleanFace, f, uint32_t(points.size() - 1));
      if (k > 0) {
        util::BooleanIntersectionSegment s;
        s.mPointA = uint32_t(points.size() - 2);
        s.mPointB = uint32_t(points.size() - 1);
        s.mFace[0] = f;
        segments.push_back(s);
      }
    }
  }
  bm.insertFacePointsAndSegments(points, segments);
  // The same rings and constraints as the triangulation sees them.
  std::vector<uint32_t> position(bm.mVertices.size());
  for (const util::BoolMesh::Face& face : bm.mFaces) {
    vrdbench::PlanarFace planar;
    planar.mHasHoles = face.mHasHoles;
    for (uint32_t k = 0; k < face.mCorners.size(); ++k) {
      const util::Vector3<double>& q = bm.mVertices[face.mCorners[k]].mPosition;
      position[face.mCorners[k]] = k;
      planar.mPoints.emplace_back(q.x, q.y);
    }
    for (uint32_t e : face.mEdges)
      planar.mEdges.emplace_back(position[bm.mEdges[e].mFirst], position[bm.mEdges[e].mSecond]);
    out.planar.push_back(std::move(planar));
  }
  return out;
}

const Prepared& prepared() {
  static const Prepared p = prepare();
  return p;
}

void BM_TriangulateFaces(benchmark::State& state) {
  const Prepared& p = prepared();
  for (auto _ : state) {
    state.PauseTiming();
    util::BoolMesh copy = p.mesh;
    state.ResumeTiming();
    if (!copy.triangulateFaces(false, true))
      state.SkipWithError("triangulation failed");
    benchmark::DoNotOptimize(copy.mFaces.size());
    state.PauseTiming();
    { util::BoolMesh gone = std::move(copy); }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations() * kFaces));
}

void BM_TriangulateFacesCgal(benchmark::State& state) {
  const Prepared& p = prepared();
  for (auto _ : state)
    benchmark::DoNotOptimize(vrdbench::cgalTriangulateFaces(p.planar));
  state.SetItemsProcessed(int64_t(state.iterations() * kFaces));
}

BENCHMARK(BM_TriangulateFaces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangulateFacesCgal)->Unit(benchmark::kMillisecond);

} // namespace
