//===- util/poly2d/InputSpaceVertices.cpp - Vertex attributes of the split ===//
#include "util/poly2d/InputSpaceVertices.h"

#include <algorithm>
#include <limits>
#include <typeinfo>

namespace util {
namespace poly2d {

// Keeps the input vertices of a split as parallel columns and computes the attributes of vertices
// created by cuts. Rings are appended first, each vertex tagged with where it came from. Cuts then
// queue descriptions in a second column set, and one later pass turns the queued ones into
// vertices. Because numbers are handed out before those vertices exist, no ring may be appended
// between queuing and materialising, or the promised numbers would shift.
InputSpaceVertices::InputSpaceVertices()
    : mInputVertexId(MultiPolygonVertexIdentifier{kNone, kNone, kNone}),
      mInterpolationDesc(InterpolatedVertexDesc{kNone, kNone, std::numeric_limits<double>::quiet_NaN()}) {
  // The column is a member of this object, so it is registered with false, unlike the heap column
  // that Polygon releases to its set with true.
  mVertices.addColumn(&mInputVertexId, kInputVertexIdId, "input vertex id", false);
  mInterpolations.addColumn(&mInterpolationDesc, kInterpolationDescId, "interpolation desc", false);
}

uint32_t InputSpaceVertices::appendRing(const Polygon& polygon, uint32_t polygonIndex, uint32_t ringIndex) {
  // Read before the append grows the columns: it is both the answer and the offset at which the
  // identifiers are written.
  const size_t base = vertexCount();
  const RingRange& ring = polygon.mRings[ringIndex];
  mVertices.appendElementRangeFrom(polygon.mPoints, ring.first, size_t(ring.first) + ring.count);
  // Here k counts within the ring, not within the polygon's points: a ring with first 4 and count
  // 3 copies elements 4 to 6 and names them 0, 1, 2.
  for (uint32_t k = 0; k < ring.count; ++k)
    mInputVertexId.mData[base + k] = MultiPolygonVertexIdentifier{polygonIndex, ringIndex, k};
  return static_cast<uint32_t>(base);
}

uint32_t InputSpaceVertices::addInterpolated(uint32_t from, uint32_t to, double t) {
  const size_t k = mInterpolations.elementCount();
  mInterpolations.pushBackDefaultElement();
  mInterpolationDesc.mData[k] = InterpolatedVertexDesc{from, to, t};
  // Only descriptions not yet materialised count towards the number. With 10 vertices, 2
  // descriptions materialised and one more pending, k is 3 and the new vertex will be 10 + 3 - 2 =
  // 11.
  return static_cast<uint32_t>(vertexCount() + k - mMaterialized);
}

namespace {

// Equal ends give that value exactly; otherwise rounding never leaves the
// interval between them.
double clampedInterpolation(double a, double b, double t) {
  if (a == b)
    return a;
  const double v = a * (1 - t) + b * t;
  const double lo = std::min(a, b), hi = std::max(a, b);
  return v < lo ? lo : (v > hi ? hi : v);
}

float clampedInterpolation(float a, float b, double t) {
  if (a == b)
    return a;
  // Computed in double, but clamped after narrowing, since the conversion to float may itself
  // round past an end.
  const auto v = static_cast<float>(static_cast<double>(a) * (1 - t) + static_cast<double>(b) * t);
  const float lo = std::min(a, b), hi = std::max(a, b);
  return v < lo ? lo : (v > hi ? hi : v);
}

template <typename T> T interpolate(const T& a, const T& b, double t) {
  return clampedInterpolation(a, b, t);
}
template <> Vector2<double> interpolate(const Vector2<double>& a, const Vector2<double>& b, double t) {
  return {clampedInterpolation(a.x, b.x, t), clampedInterpolation(a.y, b.y, t)};
}
template <> Vector3<double> interpolate(const Vector3<double>& a, const Vector3<double>& b, double t) {
  return {clampedInterpolation(a.x, b.x, t), clampedInterpolation(a.y, b.y, t), clampedInterpolation(a.z, b.z, t)};
}
template <> Vector2<float> interpolate(const Vector2<float>& a, const Vector2<float>& b, double t) {
  return {clampedInterpolation(a.x, b.x, t), clampedInterpolation(a.y, b.y, t)};
}
template <> Vector3<float> interpolate(const Vector3<float>& a, const Vector3<float>& b, double t) {
  return {clampedInterpolation(a.x, b.x, t), clampedInterpolation(a.y, b.y, t), clampedInterpolation(a.z, b.z, t)};
}
template <>
MultiPolygonVertexIdentifier interpolate(const MultiPolygonVertexIdentifier& a, const MultiPolygonVertexIdentifier& b,
                                         double) {
  // The ring index has meaning only within one polygon, so it survives only when the polygons
  // agree too. Ends {3, 1, 4} and {3, 1, 5} give {3, 1, kNone}; {3, 0, 2} and {3, 1, 5} give {3,
  // kNone, kNone}.
  const bool samePolygon = a.polygon == b.polygon;
  return {samePolygon ? a.polygon : kNone, samePolygon && a.ring == b.ring ? a.ring : kNone, kNone};
}

// Fills the new elements [c, c + count) of \p column when it has the class
// PropertyDataVector<T>; answers whether it had.
template <typename T>
bool fillInterpolated(PropertyData& column, const std::vector<InputSpaceVertices::InterpolatedVertexDesc>& descs,
                      size_t m, size_t c, size_t count) {
  // The exact class comparison is what makes the static_cast below valid.
  if (typeid(column) != typeid(PropertyDataVector<T>))
    return false;
  auto& data = static_cast<PropertyDataVector<T>&>(column).mData;
  // Ascending order lets a description use a vertex queued before it. With c = 10, a second
  // description from 10 to 4 reads element 10, which the first round has just written.
  for (size_t j = 0; j < count; ++j) {
    const InputSpaceVertices::InterpolatedVertexDesc& desc = descs[m + j];
    // Ends not yet filled (never queued by the split) leave the default.
    if (desc.from < c + j && desc.to < c + j)
      data[c + j] = interpolate(data[desc.from], data[desc.to], desc.t);
  }
  return true;
}

} // namespace

void InputSpaceVertices::materialize() {
  const size_t m = mMaterialized, q = mInterpolations.elementCount(), c = vertexCount();
  if (q == m)
    return;
  mVertices.resizeElements(c + q - m);
  const auto& descs = mInterpolationDesc.mData;
  for (const PropertyDataSet::Entry& entry : mVertices.entries()) {
    PropertyData& column = *entry.column;
    // The chain stops at the first class that matches; a column of some other class keeps the
    // defaults it got from the resize.
    fillInterpolated<double>(column, descs, m, c, q - m) ||
        fillInterpolated<Vector2<double>>(column, descs, m, c, q - m) ||
        fillInterpolated<Vector3<double>>(column, descs, m, c, q - m) ||
        fillInterpolated<Vector2<float>>(column, descs, m, c, q - m) ||
        fillInterpolated<Vector3<float>>(column, descs, m, c, q - m) ||
        fillInterpolated<MultiPolygonVertexIdentifier>(column, descs, m, c, q - m);
  }
  // Descriptions are kept after use, so this mark is what stops the next call from creating the
  // same vertices again.
  mMaterialized = q;
}

} // namespace poly2d
} // namespace util
