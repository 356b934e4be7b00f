//===- core/splits/AxisSplit.h - split along a scope axis -----------------===//
#ifndef VRD_CORE_SPLITS_AXISSPLIT_H
#define VRD_CORE_SPLITS_AXISSPLIT_H

#include "core/splits/SplitPieces.h"

class Processor;

namespace splits {

/// Cuts the current shape along scope axis \p axis (0 x, 1 y, 2 z) into the
/// parts of \p pattern and runs each non-empty part's successor on a child
/// holding its piece. With \p adjust a child's scope is its piece's box;
/// without, it keeps the parent's scope, cut to the part's interval. The
/// current shape is not changed; problems are warnings.
void splitXYZ(Processor& processor, int axis, bool adjust, GC::SSplitNode& pattern);
/// The same with the children handed to \p derive.
void splitXYZ(Processor& processor, int axis, bool adjust, GC::SSplitNode& pattern, const ChildDeriver& derive);

} // namespace splits

#endif // VRD_CORE_SPLITS_AXISSPLIT_H
