//===- util/mesh/TrianglePairSearch.h - Meeting triangles of two lists ----===//
//
// Whether some triangle of one list meets (intersectTriangles) some triangle
// of another. The plain form tries every pair; the pruned form skips, per
// triangle of the first list, the parts of a box tree over the second list
// whose every point lies at least 1e-7 (unnormalised, with room for the
// rounding of the distances) on one side of that triangle's plane: there all
// three corners keep their distances and the triangle test rejects the pair
// at its first step, so both forms give the same answer.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_MESH_TRIANGLEPAIRSEARCH_H
#define UTIL_MESH_TRIANGLEPAIRSEARCH_H

#include "util/MeshFace.h"
#include "util/Vector.h"

#include <vector>

namespace util {

bool anyTrianglePairMeetsPlain(const std::vector<Vector3<double>>& vs, const IndexList& is,
                               const std::vector<Vector3<double>>& us, const IndexList& js);

bool anyTrianglePairMeetsPruned(const std::vector<Vector3<double>>& vs, const IndexList& is,
                                const std::vector<Vector3<double>>& us, const IndexList& js);

} // namespace util

#endif // UTIL_MESH_TRIANGLEPAIRSEARCH_H
