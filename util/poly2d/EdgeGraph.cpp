//===- util/poly2d/EdgeGraph.cpp - Half-edge graph of the area split -----===//
#include "util/poly2d/EdgeGraph.h"

#include "util/HashCombine.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace util {
namespace poly2d {

static uint64_t coordinateBits(double value) {
  if (value == 0)
    value = 0; // -0.0 equals +0.0, so it must hash alike
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Equality of doubles and equality of bits differ for the two zeros, which coordinateBits unifies;
// otherwise a point at -0.0 could be entered a second time beside one at +0.0.
size_t EdgeGraph::PositionHash::operator()(const Vector2<double>& position) const {
  return static_cast<size_t>(hashCombine(hashMix(coordinateBits(position.x)), coordinateBits(position.y)));
}

template <typename Column, typename Value>
static Column* addOwned(PropertyDataSet& set, uint32_t id, const char* name, const Value& defaultValue) {
  // The unique_ptr holds the column until it is registered; after that the set owns it and the
  // returned pointer only gives access.
  auto column = std::make_unique<Column>(defaultValue);
  set.addColumn(column.get(), id, name, true);
  return column.release();
}

// The index takes its nodes from mPointIndexMemory, which is declared before it and therefore
// built earlier and destroyed later.
EdgeGraph::EdgeGraph() : mPointIndex(0, PositionHash(), std::equal_to<Vector2<double>>(), &mPointIndexMemory) {
  mPosition = addOwned<PropertyDataVector<Vector2<double>>>(mPoints, kPositionId, "position", Vector2<double>(0, 0));
  mPointConnectivity = addOwned<PropertyDataVector<PointConnectivity>>(mPoints, kPointConnectivityId, "connectivity",
                                                                       PointConnectivity{kNone});
  mCornerInputVertex =
      addOwned<PropertyDataVector<unsigned int>>(mCorners, kCornerInputVertexId, "input space vertex", kNone);
  mHalfEdgeConnectivity = addOwned<PropertyDataVector<HalfEdgeConnectivity>>(
      mHalfEdges, kHalfEdgeConnectivityId, "connectivity",
      HalfEdgeConnectivity{std::numeric_limits<double>::quiet_NaN(), kNone, kNone, kNone, kNone});
  mInterior = addOwned<PropertyDataBitVector<uint64_t>>(mHalfEdges, kInteriorId, "interior", false);
  mPointIndex.max_load_factor(1.0f);
}

double EdgeGraph::pi() {
  static const double value = std::atan2(0.0, -1.0);
  return value;
}

// With dx as first argument, +y gives 0, +x gives pi/2, -y gives pi and -x gives -pi/2.
double EdgeGraph::edgeAngle(const Vector2<double>& origin, const Vector2<double>& target) {
  return std::atan2(target.x - origin.x, target.y - origin.y);
}

// Maps 0 to pi, pi to 0 and pi/2 to -pi/2, so the result stays within the range of atan2.
double EdgeGraph::twinAngle(double angle) {
  return angle <= 0 ? angle + pi() : angle - pi();
}

// Sorts 0, pi/2, pi, -pi/2 in this sequence. Equal angles answer false both ways, which lets
// insertIntoRotation keep their order of entry.
bool EdgeGraph::comesBefore(double a, double b) {
  const bool aUpper = a >= 0, bUpper = b >= 0; // -0.0 >= 0 holds: counted as 0
  if (aUpper != bUpper)
    return aUpper;
  return a < b;
}

} // namespace poly2d
} // namespace util
