//===- core/splits/UVSplit.h - split along a texture coordinate -----------===//
#ifndef VRD_CORE_SPLITS_UVSPLIT_H
#define VRD_CORE_SPLITS_UVSPLIT_H

#include <cstdint>

#include "core/splits/SplitPieces.h"

class Processor;

namespace splits {

/// The uv set a rule's float names: rounded, ties to even; an empty answer
/// for anything outside 0 to 9 (NaN included).
bool uvSetOfSplit(double value, uint64_t& set);

/// Cuts the current shape's faces along u (\p direction 0) or v (1) of the
/// uv set \p uvSetValue names into the parts of \p pattern, in uv units or,
/// with \p unitSpace, in lengths along the surface. Every non-empty part's
/// successor runs on a child whose scope is fitted to its piece.
void splitUV(Processor& processor, double uvSetValue, bool unitSpace, int direction, GC::SSplitNode& pattern);
/// The same with the children handed to \p derive.
void splitUV(Processor& processor, double uvSetValue, bool unitSpace, int direction, GC::SSplitNode& pattern,
             const ChildDeriver& derive);

} // namespace splits

#endif // VRD_CORE_SPLITS_UVSPLIT_H
