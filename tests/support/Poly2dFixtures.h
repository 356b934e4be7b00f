//===- support/Poly2dFixtures.h - Small multipolygons for graph tests -----===//
//
// Polygons built from ring coordinates, optionally carrying two extra columns
// whose values name each vertex (so a test can tell where an output vertex
// came from), and an identity transformer to enter them into an edge graph.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_SUPPORT_POLY2DFIXTURES_H
#define VRD_TESTS_SUPPORT_POLY2DFIXTURES_H

#include "util/poly2d/EdgeGraph.h"
#include "util/poly2d/InputSpaceVertices.h"
#include "util/poly2d/Polygon.h"
#include "util/poly2d/PolygonPointTransformer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace vrdtest {

using Ring2d = std::vector<util::Vector2<double>>;

/// Column ids of the carried test columns.
constexpr uint32_t kNamingColumnId = 30000;  // Vector3<double>: (polygon, ring, vertex)
constexpr uint32_t kDerivedColumnId = 30002; // Vector2<double>: (2x + 1, 3y - 1)

inline util::Vector2<double> derivedValue(const util::Vector2<double>& p) {
  return {2 * p.x + 1, 3 * p.y - 1};
}

/// A polygon with the given rings; with \p namingColumns it also carries the
/// two test columns, naming its vertices as polygon \p index.
inline std::unique_ptr<util::poly2d::Polygon> makePolygon(const std::vector<Ring2d>& rings, bool namingColumns = false,
                                                          uint32_t index = 0) {
  using namespace util::poly2d;
  auto polygon = std::make_unique<Polygon>();
  PropertyDataVector<util::Vector3<double>>* naming = nullptr;
  PropertyDataVector<util::Vector2<double>>* derived = nullptr;
  if (namingColumns) {
    naming = new PropertyDataVector<util::Vector3<double>>(util::Vector3<double>(-1, -1, -1));
    polygon->mPoints.addColumn(naming, kNamingColumnId, "naming", true);
    derived = new PropertyDataVector<util::Vector2<double>>(util::Vector2<double>(0, 0));
    polygon->mPoints.addColumn(derived, kDerivedColumnId, "derived", true);
  }
  for (uint32_t r = 0; r < rings.size(); ++r) {
    const size_t first = polygon->mPoints.elementCount();
    polygon->mPoints.resizeElements(first + rings[r].size());
    for (size_t k = 0; k < rings[r].size(); ++k) {
      polygon->mPosition2D->mData[first + k] = rings[r][k];
      if (naming != nullptr) {
        naming->mData[first + k] = util::Vector3<double>(index, r, static_cast<double>(k));
        derived->mData[first + k] = derivedValue(rings[r][k]);
      }
    }
    polygon->mRings.push_back(
        util::poly2d::RingRange{static_cast<uint32_t>(first), static_cast<uint32_t>(rings[r].size())});
  }
  return polygon;
}

/// Points as they are: the graph's space is the input space.
class IdentityTransformer final : public util::poly2d::PolygonPointTransformer {
public:
  void setPolygon(const util::poly2d::Polygon& polygon) override { mPolygon = &polygon; }
  util::Vector2<double> transform(uint32_t index) override { return mPolygon->mPosition2D->mData[index]; }

private:
  const util::poly2d::Polygon* mPolygon = nullptr;
};

/// An edge graph and vertex store holding a multipolygon.
struct GraphFixture {
  util::poly2d::EdgeGraph graph;
  util::poly2d::InputSpaceVertices vertices;
  bool inserted = true;

  explicit GraphFixture(const util::poly2d::MultiPolygon& input) {
    for (const auto& polygon : input.mPolygons)
      vertices.addColumnsFrom(polygon->mPoints);
    IdentityTransformer transformer;
    for (uint32_t i = 0; i < input.mPolygons.size(); ++i)
      inserted = graph.addPolygon(*input.mPolygons[i], i, transformer, vertices) && inserted;
  }
};

// A star-shaped ring around c: n vertices at jittered even angles, radii in
// [r0, r1]; clockwise when asked. With at least 12 vertices no gap between
// two angles exceeds 45 degrees, so the disk of radius 0.9 r0 lies inside.
inline Ring2d starRing(std::mt19937_64& rng, util::Vector2<double> c, size_t n, double r0, double r1, bool clockwise) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double step = 2 * std::acos(-1.0) / double(n);
  Ring2d ring;
  for (size_t k = 0; k < n; ++k) {
    const double angle = step * (double(k) + 0.5 * unit(rng)), r = r0 + (r1 - r0) * unit(rng);
    ring.push_back({c.x + r * std::cos(angle), c.y + r * std::sin(angle)});
  }
  if (clockwise)
    std::reverse(ring.begin(), ring.end());
  return ring;
}

/// A selection of every interior half-edge of \p graph.
inline std::unique_ptr<util::poly2d::PropertyDataBitVector<uint64_t>>
interiorSelection(const util::poly2d::EdgeGraph& graph) {
  auto selection = std::make_unique<util::poly2d::PropertyDataBitVector<uint64_t>>(false);
  selection->resize(graph.halfEdgeCount());
  for (size_t h = 0; h < graph.halfEdgeCount(); ++h)
    selection->set(h, graph.mInterior->get(h));
  return selection;
}

/// Python: parts(lines) reads polygonsText lines into one shapely geometry
/// (each polygon cleaned with buffer(0), all united). Needs Polygon and
/// unary_union imported.
constexpr const char* kPolygonsTextReader = R"(
def parts(lines):
    polys, rings = [], None
    for line in lines:
        if line == 'P':
            rings = []
            polys.append(rings)
        elif line.startswith('R'):
            v = [float(t) for t in line.split()[1:]]
            rings.append(list(zip(v[0::2], v[1::2])))
    return unary_union([Polygon(r[0], r[1:]).buffer(0) for r in polys if r and len(r[0]) >= 3])
)";

/// The polygons as text: one "P" line per polygon, one "R x y x y ..." line
/// per ring (17 digits), for python oracles.
inline std::string polygonsText(const util::poly2d::MultiPolygon& polygons) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text.precision(17);
  for (const auto& polygon : polygons.mPolygons) {
    text << "P\n";
    for (const auto& ring : polygon->mRings) {
      text << "R";
      for (uint32_t k = 0; k < ring.count; ++k) {
        const auto& p = polygon->mPosition2D->mData[ring.first + k];
        text << ' ' << p.x << ' ' << p.y;
      }
      text << '\n';
    }
  }
  return text.str();
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_POLY2DFIXTURES_H
