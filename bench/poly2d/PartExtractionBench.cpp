//===- bench/poly2d/PartExtractionBench.cpp - Graph and faces vs GEOS -----===//
//
// Entering a multipolygon into the edge graph and extracting every interior
// face again, against GEOS's GEOSPolygonize_r on the same rings given as line
// strings (the same work: node, trace faces, assign holes). Both sides build
// their structures from the coordinates inside the timed loop.
//  - BM_*Footprint/0: one 1k-vertex footprint with 3 holes;
//  - BM_*Footprint/1: a 10k-vertex multipolygon of 4 polygons with 100 holes;
//  - BM_*Holes/h: a 1k-vertex outer ring with h square holes (10, 100, 1000):
//    nesting compares every pair of rings, so this records the growth.
//
//===----------------------------------------------------------------------===//
#include "util/poly2d/EdgeGraph.h"
#include "util/poly2d/PartExtraction.h"

#include "Footprints.h"

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using util::Vector2;
using util::poly2d::MultiPolygon;
using util::poly2d::Polygon;
using vrdbench::makeInput;

// Transformer that hands each point back at its stored position, so the graph gets the input
// coordinates unchanged. It keeps a bare pointer to the polygon: setPolygon has to run before
// transform, and the polygon must outlive its use here.
class Identity final : public util::poly2d::PolygonPointTransformer {
public:
  void setPolygon(const Polygon& polygon) override { mPolygon = &polygon; }
  Vector2<double> transform(uint32_t index) override { return mPolygon->mPosition2D->mData[index]; }

private:
  const Polygon* mPolygon = nullptr;
};

// Builds a fresh graph per call, enters the polygons, selects their interior half-edges and traces
// those back into faces. The answer is the number of polygons traced.
size_t extractAll(const MultiPolygon& input) {
  util::poly2d::EdgeGraph graph;
  util::poly2d::InputSpaceVertices vertices;
  size_t points = 0;
  for (const auto& polygon : input.mPolygons) {
    vertices.addColumnsFrom(polygon->mPoints);
    points += polygon->mPoints.elementCount();
  }
  // Reserving up front keeps container growth out of the insertion work. A ring has as many edges
  // as points and each edge has two half-edges, so 1000 points reserve 2000 half-edges.
  graph.mPoints.reserveElements(points);
  graph.mCorners.reserveElements(points);
  graph.mHalfEdges.reserveElements(2 * points);
  vertices.mVertices.reserveElements(points);
  Identity identity;
  for (uint32_t i = 0; i < input.mPolygons.size(); ++i)
    graph.addPolygon(*input.mPolygons[i], i, identity, vertices);
  // Starts with nothing selected, then copies the interior flag of every half-edge. The size comes
  // from the graph, so this must follow the last addPolygon.
  util::poly2d::PropertyDataBitVector<uint64_t> selection(false);
  selection.resize(graph.halfEdgeCount());
  for (size_t h = 0; h < graph.halfEdgeCount(); ++h)
    selection.set(h, graph.mInterior->get(h));
  std::vector<uint32_t> sources;
  const auto part = util::poly2d::traceSelectedFaces(graph, vertices, selection, sources);
  // A null result counts as zero faces.
  return part == nullptr ? 0 : part->mPolygons.size();
}

// Passes every ring, outer or hole, as a separate closed line. The lines don't say which side is
// inside, so GEOS also forms a polygon within each hole: one outline with 3 separate holes gives
// 4, and the count need not equal that of extractAll.
size_t polygonizeAll(GEOSContextHandle_t context, const MultiPolygon& input) {
  std::vector<GEOSGeometry*> lines;
  for (const auto& polygon : input.mPolygons)
    for (const auto& ring : polygon->mRings) {
      GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(context, ring.count + 1, 2);
      // Runs one step past the last point to close the line. For a square with count 4, k = 4
      // wraps to index 0 and repeats the first corner.
      for (uint32_t k = 0; k <= ring.count; ++k) {
        const Vector2<double>& p = polygon->mPosition2D->mData[ring.first + k % ring.count];
        GEOSCoordSeq_setXY_r(context, sequence, k, p.x, p.y);
      }
      // The line string takes ownership of the sequence, so only the line is destroyed later.
      lines.push_back(GEOSGeom_createLineString_r(context, sequence));
    }
  // GEOSPolygonize_r leaves the input lines with the caller, hence the loop that destroys them
  // below.
  GEOSGeometry* result = GEOSPolygonize_r(context, lines.data(), static_cast<unsigned>(lines.size()));
  const int count = result == nullptr ? 0 : GEOSGetNumGeometries_r(context, result);
  GEOSGeom_destroy_r(context, result);
  for (GEOSGeometry* line : lines)
    GEOSGeom_destroy_r(context, line);
  return static_cast<size_t>(count);
}

MultiPolygon footprint(int64_t which) {
  // Case 1 gives each of the 4 polygons 25 holes and 2500 vertices: 100 on the holes and 2400 on
  // the outer circle.
  return which == 0 ? makeInput(1, 1000, 3) : makeInput(4, 10000, 100);
}

void BM_ExtractFootprint(benchmark::State& state) {
  const MultiPolygon input = footprint(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(extractAll(input));
}
BENCHMARK(BM_ExtractFootprint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GeosPolygonizeFootprint(benchmark::State& state) {
  const MultiPolygon input = footprint(state.range(0));
  // One context serves all iterations, so its setup isn't timed. It is finished only after
  // polygonizeAll has destroyed its geometries.
  GEOSContextHandle_t context = GEOS_init_r();
  for (auto _ : state)
    benchmark::DoNotOptimize(polygonizeAll(context, input));
  GEOS_finish_r(context);
}
BENCHMARK(BM_GeosPolygonizeFootprint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ExtractHoles(benchmark::State& state) {
  const auto holes = static_cast<size_t>(state.range(0));
  // Adding 4 vertices per hole cancels what makeInput subtracts, so the outer ring stays at 1000:
  // with 1000 holes, 5000 - 4000.
  const MultiPolygon input = makeInput(1, 1000 + 4 * holes, holes);
  for (auto _ : state)
    benchmark::DoNotOptimize(extractAll(input));
}
BENCHMARK(BM_ExtractHoles)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_GeosPolygonizeHoles(benchmark::State& state) {
  const auto holes = static_cast<size_t>(state.range(0));
  const MultiPolygon input = makeInput(1, 1000 + 4 * holes, holes);
  GEOSContextHandle_t context = GEOS_init_r();
  for (auto _ : state)
    benchmark::DoNotOptimize(polygonizeAll(context, input));
  GEOS_finish_r(context);
}
BENCHMARK(BM_GeosPolygonizeHoles)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
