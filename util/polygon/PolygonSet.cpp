//===- util/polygon/PolygonSet.cpp - Grid conversion, booleans, area -------===//
//
// The only translation unit that includes Boost.Polygon (about 3 s to
// compile); everything else sees the plain ring records of PolygonSet.h.
//
//===----------------------------------------------------------------------===//
#include "util/polygon/PolygonSet.h"

#include "util/polygon/PolygonRandom.h"

#include "util/ToIntChecked.h"

#include <boost/polygon/polygon.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

// Our grid points are read by the library in place.
namespace boost {
namespace polygon {

template <> struct geometry_concept<util::BoostPolygonUtils::GridPoint> { typedef point_concept type; };

template <> struct point_traits<util::BoostPolygonUtils::GridPoint> {
  typedef int32_t coordinate_type;
  static coordinate_type get(const util::BoostPolygonUtils::GridPoint& p, orientation_2d orientation) {
    return orientation == HORIZONTAL ? p.x : p.y;
  }
};

} // namespace polygon
} // namespace boost

namespace util {

namespace BoostPolygonUtils {

namespace {

namespace bp = boost::polygon;
using LibraryPolygon = bp::polygon_with_holes_data<int32_t>;
using LibrarySet = bp::polygon_set_data<int32_t>;

thread_local detail::BooleanCallHook tBooleanCallHook;

bool isOnGrid(int64_t k) {
  return k >= -kGridLimit && k <= kGridLimit;
}

bool isOnGrid(const GridRing& ring) {
  return std::all_of(ring.begin(), ring.end(), [](const GridPoint& p) { return isOnGrid(p.x) && isOnGrid(p.y); });
}

bool isOnGrid(const PolygonSet& set) {
  for (const GridPolygon& polygon : set) {
    if (!isOnGrid(polygon.mOuter))
      return false;
    for (const GridRing& hole : polygon.mHoles)
      if (!isOnGrid(hole))
        return false;
  }
  return true;
}

/// The ring's points without the closing repeat.
size_t openSize(const GridRing& ring) {
  return ring.empty() ? 0 : ring.size() - 1;
}

std::optional<GridRing> toGridRing(const std::vector<Vector2<double>>& points) {
  GridRing ring;
  ring.reserve(points.size() + 1);
  for (const Vector2<double>& p : points) {
    const auto x = toIntChecked<int32_t>(std::rint(p.x * kGridScale), -kGridLimit, kGridLimit);
    const auto y = toIntChecked<int32_t>(std::rint(p.y * kGridScale), -kGridLimit, kGridLimit);
    if (!x || !y)
      return std::nullopt;
    ring.push_back({*x, *y});
  }
  if (!ring.empty())
    ring.push_back(ring.front());
  return ring;
}

/// Twice the signed area of a closed integer ring, exact (int64 sums of
/// products of 31-bit coordinates overflow).
__int128 ringDoubleArea(const GridRing& ring) {
  const size_t n = openSize(ring);
  __int128 sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const GridPoint& p = ring[i];
    const GridPoint& q = ring[(i + 1) % n];
    sum += static_cast<__int128>(p.x) * q.y - static_cast<__int128>(q.x) * p.y;
  }
  return sum;
}

/// Adds the ring's edges; the library counts an outer ring +1 and a hole -1
/// inside, whatever their direction (the direction comes from the exact
/// area instead of the library's long double one).
void insertRing(LibrarySet& set, const GridRing& ring, bool isHole) {
  const size_t n = openSize(ring);
  const bp::direction_1d winding = ringDoubleArea(ring) > 0 ? bp::COUNTERCLOCKWISE : bp::CLOCKWISE;
  set.insert_vertex_sequence(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(n), winding, isHole);
}

size_t edgeCount(const PolygonSet& polygons) {
  size_t count = 0;
  for (const GridPolygon& polygon : polygons) {
    count += openSize(polygon.mOuter);
    for (const GridRing& hole : polygon.mHoles)
      count += openSize(hole);
  }
  return count;
}

/// The set's rings as library edges, not yet merged: the boolean scan
/// merges them together with the other operand's, in one pass.
LibrarySet toLibrarySet(const PolygonSet& polygons) {
  LibrarySet set;
  set.reserve(edgeCount(polygons));
  for (const GridPolygon& polygon : polygons) {
    insertRing(set, polygon.mOuter, false);
    for (const GridRing& hole : polygon.mHoles)
      insertRing(set, hole, true);
  }
  return set;
}

/// The library closes its rings; a ring that comes back open is closed here.
template <typename Iterator> GridRing readRing(Iterator begin, Iterator end) {
  GridRing ring;
  for (; begin != end; ++begin)
    ring.push_back({bp::x(*begin), bp::y(*begin)});
  if (!ring.empty() && ring.front() != ring.back())
    ring.push_back(ring.front());
  return ring;
}

PolygonSet fromLibrarySet(const LibrarySet& set) {
  std::vector<LibraryPolygon> polygons;
  set.get(polygons);
  PolygonSet result;
  result.reserve(polygons.size());
  for (const LibraryPolygon& polygon : polygons) {
    GridPolygon out;
    out.mOuter = readRing(polygon.begin(), polygon.end());
    for (auto hole = polygon.begin_holes(); hole != polygon.end_holes(); ++hole)
      out.mHoles.push_back(readRing(hole->begin(), hole->end()));
    result.push_back(std::move(out));
  }
  return result;
}

/// The deterministic perturbation, drawn from the 2D perturbations' generator
/// started afresh for every booleanOp, so a retry is reproducible.
class PerturbationGenerator {
public:
  /// An offset in [-|magnitude|, |magnitude|] grid steps.
  int64_t draw(int magnitude) {
    const double q = static_cast<double>(mRandom.fraction());
    return static_cast<int64_t>(std::rint((2.0 * q - 1.0) * magnitude));
  }

private:
  PolygonRandom mRandom;
};

int32_t clampToGrid(int64_t k) {
  return static_cast<int32_t>(std::clamp<int64_t>(k, -kGridLimit, kGridLimit));
}

/// The outer rings of \p set, each point moved by two draws (x, then y) and
/// united one ring after another; holes are dropped.
PolygonSet perturb(const PolygonSet& set, PerturbationGenerator& generator, int magnitude) {
  LibrarySet united;
  for (const GridPolygon& polygon : set) {
    GridRing moved;
    const size_t n = openSize(polygon.mOuter);
    moved.reserve(n + 1);
    for (size_t i = 0; i < n; ++i) {
      const int64_t dx = generator.draw(magnitude);
      const int64_t dy = generator.draw(magnitude);
      moved.push_back({clampToGrid(polygon.mOuter[i].x + dx), clampToGrid(polygon.mOuter[i].y + dy)});
    }
    if (!moved.empty())
      moved.push_back(moved.front());
    LibrarySet ring;
    insertRing(ring, moved, false);
    using namespace bp::operators;
    united = united | ring;
  }
  return fromLibrarySet(united);
}

PolygonSet runLibraryBoolean(int type, const PolygonSet& a, const PolygonSet& b) {
  if (tBooleanCallHook)
    tBooleanCallHook(type, a, b);
  const LibrarySet left = toLibrarySet(a);
  const LibrarySet right = toLibrarySet(b);
  // The library's set operators first merge each operand on its own (one
  // scan each), then run the boolean scan; that scan merges unmerged
  // operands just as well, so it runs once, on the raw edges.
  using Boolean = bp::arbitrary_boolean_op<int32_t>;
  const int op = type == kUnion        ? Boolean::BOOLEAN_OR
                 : type == kDifference ? Boolean::BOOLEAN_NOT
                                       : Boolean::BOOLEAN_AND;
  LibrarySet result;
  Boolean().execute(result, left.begin(), left.end(), right.begin(), right.end(), op);
  return fromLibrarySet(result);
}

__int128 absolute(__int128 v) {
  return v < 0 ? -v : v;
}

} // namespace

namespace detail {

void setBooleanCallHook(BooleanCallHook hook) {
  tBooleanCallHook = std::move(hook);
}

} // namespace detail

std::unique_ptr<PolygonSet> toPolygonSet(const std::vector<Vector2<double>>& outer,
                                         const std::vector<std::vector<Vector2<double>>>* holes) {
  auto set = std::make_unique<PolygonSet>();
  if (outer.empty())
    return set;
  GridPolygon polygon;
  auto outerRing = toGridRing(outer);
  if (!outerRing)
    return nullptr;
  polygon.mOuter = std::move(*outerRing);
  if (holes != nullptr) {
    polygon.mHoles.reserve(holes->size());
    for (const auto& hole : *holes) {
      auto holeRing = toGridRing(hole);
      if (!holeRing)
        return nullptr;
      polygon.mHoles.push_back(std::move(*holeRing));
    }
  }
  set->push_back(std::move(polygon));
  return set;
}

PolygonSet booleanOp(const PolygonSet& a, const PolygonSet& b, int type, int magnitude, bool* failed) {
  if (failed != nullptr)
    *failed = false;
  if (type != kUnion && type != kDifference && type != kIntersection)
    return a;
  if (!isOnGrid(a) || !isOnGrid(b)) {
    if (failed != nullptr)
      *failed = true;
    return {};
  }
  PerturbationGenerator generator;
  PolygonSet workingB = b;
  for (int attempt = 0; attempt < 3; ++attempt) {
    try {
      return runLibraryBoolean(type, a, workingB);
    } catch (const std::runtime_error&) {
      if (attempt < 2) // a perturbation after the last attempt would go unused
        workingB = perturb(b, generator, magnitude);
    }
  }
  if (failed != nullptr)
    *failed = true;
  return {};
}

std::unique_ptr<Mesh> toMesh(const std::string& name, const Material& material, const PolygonSet& set, double z) {
  size_t faceCount = 0, vertexCount = 0;
  for (const GridPolygon& polygon : set) {
    faceCount += 1 + polygon.mHoles.size();
    vertexCount += openSize(polygon.mOuter);
    for (const GridRing& hole : polygon.mHoles)
      vertexCount += openSize(hole);
  }
  std::vector<Vector3<double>> coords;
  std::vector<MeshFace> faces;
  IndexList holes;
  coords.reserve(vertexCount);
  faces.reserve(faceCount);
  auto addFace = [&](const GridRing& ring, const Vector3<double>& normal) {
    MeshFace face;
    face.mNormal = normal;
    const size_t n = openSize(ring);
    face.mVertexIndices.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      face.mVertexIndices.push_back(static_cast<uint32_t>(coords.size()));
      coords.push_back({ring[i].x * kGridStep, ring[i].y * kGridStep, z});
    }
    faces.push_back(std::move(face));
    return static_cast<uint32_t>(faces.size() - 1);
  };
  for (const GridPolygon& polygon : set) {
    const uint32_t outer = addFace(polygon.mOuter, {0, 0, 1});
    if (polygon.mHoles.empty())
      continue;
    holes.push_back(outer);
    for (const GridRing& hole : polygon.mHoles)
      holes.push_back(addFace(hole, {0, 0, -1}));
    holes.push_back(kNoIndex);
  }
  std::vector<Vector3<double>> normals;
  std::vector<std::vector<Vector2<double>>> uvSets;
  return Mesh::createBySwapping(name, coords, normals, uvSets, faces, material, holes);
}

} // namespace BoostPolygonUtils

double polygonSetArea(const BoostPolygonUtils::PolygonSet& set) {
  using namespace BoostPolygonUtils;
  if (!isOnGrid(set))
    return 0.0;
  const PolygonSet normalised = fromLibrarySet(toLibrarySet(set));
  __int128 twiceArea = 0;
  for (const GridPolygon& polygon : normalised) {
    twiceArea += absolute(ringDoubleArea(polygon.mOuter));
    for (const GridRing& hole : polygon.mHoles)
      twiceArea -= absolute(ringDoubleArea(hole));
  }
  return static_cast<double>(twiceArea) / 2.0;
}

} // namespace util
