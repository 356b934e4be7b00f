//===- util/poly2d/AreaSplit.h - Cutting a multipolygon into given areas -===//
//
// Cuts a multipolygon into consecutive parts of requested areas along lines
// perpendicular to a direction: part 1 lies before the first cut line, part 2
// between the first and the second, and so on. Every part carries the input's
// vertex columns, interpolated where a cut makes new vertices, and the source
// values of the polygons it stems from. The cut positions are solved in
// closed form while a sweep over the half-edge graph integrates the area.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLY2D_AREASPLIT_H
#define UTIL_POLY2D_AREASPLIT_H

#include "util/poly2d/EdgeGraph.h"
#include "util/poly2d/Polygon.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace util {
namespace poly2d {

struct CutArea {
  double area;
  /// The area is a fraction of the input's total area.
  bool relative;
};

/// Appends the parts to \p parts and answers true; on failure answers false
/// and, when \p error is given, sets it to the reason. Parts appended before
/// a failure stay. \p direction is used as given (callers pass a unit vector).
bool AreaSplit(const MultiPolygon& input, const Vector2<double> direction, const std::vector<CutArea>& requests,
               std::vector<std::unique_ptr<MultiPolygon>>& parts, std::wstring* error);

/// Called with each part's selection of half-edges just before it is
/// extracted (a seam for tests).
using SelectionHook = std::function<void(const EdgeGraph&, PropertyDataBitVector<uint64_t>&)>;

bool AreaSplit(const MultiPolygon& input, const Vector2<double> direction, const std::vector<CutArea>& requests,
               std::vector<std::unique_ptr<MultiPolygon>>& parts, std::wstring* error, const SelectionHook& hook);

/// Copies sourceId and sourceSubId of input polygon sources[i] into output
/// polygon i; an index past the input leaves both 0.
void copySourceValues(const MultiPolygon& input, MultiPolygon& part, const std::vector<uint32_t>& sources);

} // namespace poly2d
} // namespace util

#endif // UTIL_POLY2D_AREASPLIT_H
