//===- util/HoleListNormalization.h - Cleaning a hole list ----------------===//
#ifndef UTIL_HOLELISTNORMALIZATION_H
#define UTIL_HOLELISTNORMALIZATION_H

#include "util/MeshFace.h"

#include <cstddef>
#include <cstdint>

/// Rewrites a hole list of groups (outer face, hole faces, 0xFFFFFFFF) for a
/// mesh of \p faceCount faces into \p out: one group per outer face that
/// keeps a hole, in the order the outer faces first appear, groups of one
/// outer face merged. Dropped: groups whose outer index is out of range,
/// holes out of range, equal to their outer face or repeated for it, and
/// empty groups (a terminator right after another). A list of fewer than 2
/// entries, or one that does not end with the terminator, gives nothing.
void normalizeHolesArray(const uint32_t* holes, size_t count, size_t faceCount, util::IndexList& out);

#endif // UTIL_HOLELISTNORMALIZATION_H
