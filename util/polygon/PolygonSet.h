//===- util/polygon/PolygonSet.h - Polygon sets on the integer grid --------===//
//
// Booleans of planar regions run on exact integer sets: a coordinate c
// becomes rint(c · 8192) (halves to even), and an integer k becomes the
// double k · 2^-13 again. Every ring of a set repeats its first point at the
// end; readers skip that point.
//
// The grid is bounded: the boolean library subtracts coordinates in 32 bits,
// so every coordinate stays within ±kGridLimit and differences stay within
// int32. toPolygonSet refuses anything else; the functions below treat a set
// outside the range as a failure.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLYGON_POLYGONSET_H
#define UTIL_POLYGON_POLYGONSET_H

#include "util/Material.h"
#include "util/Mesh.h"
#include "util/Vector.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace util {

namespace BoostPolygonUtils {

/// Grid steps per unit.
constexpr double kGridScale = 8192.0;
/// One grid step in units (exactly 2^-13).
constexpr double kGridStep = 0.0001220703125;
/// Square units per squared grid step (exactly 2^-26).
constexpr double kGridAreaToUnits = 1.4901161193847656e-8;
/// The largest grid coordinate magnitude: 2^30 - 2^16 (|c| <= 131064).
constexpr int32_t kGridLimit = (1 << 30) - (1 << 16);
/// The perturbation magnitude the shape operations pass: rint(8.192).
constexpr int kDefaultPerturbation = 8;

struct GridPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const GridPoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const GridPoint& o) const { return !(*this == o); }
};

/// A closed ring: the last point repeats the first.
using GridRing = std::vector<GridPoint>;

struct GridPolygon {
  GridRing mOuter;
  std::vector<GridRing> mHoles;
};

using PolygonSet = std::vector<GridPolygon>;

enum BooleanType : int { kUnion = 0, kDifference = 1, kIntersection = 2 };

/// One polygon of the outer ring and the holes (in order, directions kept),
/// each converted to the grid and closed; an empty outer ring gives an empty
/// set. Answers null when a coordinate is not finite or leaves the grid.
std::unique_ptr<PolygonSet> toPolygonSet(const std::vector<Vector2<double>>& outer,
                                         const std::vector<std::vector<Vector2<double>>>* holes = nullptr);

/// Type 0 union, 1 a minus b, 2 intersection, any other a copy of \p a (b not
/// read). A std::runtime_error of the library retries with b's outer rings
/// moved by up to \p magnitude grid steps; after three failures the answer is
/// empty. \p failed (when given) is set on every call: true only when the
/// answer is empty because every attempt failed or an operand left the grid.
/// Other exceptions pass through.
PolygonSet booleanOp(const PolygonSet& a, const PolygonSet& b, int type, int magnitude, bool* failed = nullptr);

/// A flat mesh at height \p z: one face per ring (outer normal (0, 0, 1),
/// holes (0, 0, -1)), unshared vertices, a hole-list group per polygon with
/// holes. The caller owns it.
std::unique_ptr<Mesh> toMesh(const std::string& name, const Material& material, const PolygonSet& set, double z);

namespace detail {

/// Runs before every library boolean of booleanOp with its type and working
/// operands; whatever it throws counts as thrown by the library. Per thread;
/// a test seam, empty in production.
using BooleanCallHook = std::function<void(int type, const PolygonSet& a, const PolygonSet& b)>;
void setBooleanCallHook(BooleanCallHook hook);

} // namespace detail

} // namespace BoostPolygonUtils

/// The area the set covers (overlaps counted once) in squared grid steps;
/// multiply by kGridAreaToUnits for square units. 0 for a set off the grid.
double polygonSetArea(const BoostPolygonUtils::PolygonSet& set);

} // namespace util

#endif // UTIL_POLYGON_POLYGONSET_H
